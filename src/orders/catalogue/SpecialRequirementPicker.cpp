// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/SpecialRequirementPicker.h"

#include "orders/AmountLimits.h"
#include "orders/catalogue/MoneyEntry.h"

#include <QSqlError>
#include <QSqlQuery>

// Example: A (selected, chargeable, amount 3), B (not selected) and C (selected, not chargeable)
// build "A,C," and surcharge 3, and the chop leaves "A,C".
PickedRequirements pickRequirements(const QList<SpecialRequirementChoice>& rows)
{
    PickedRequirements picked;
    for (const SpecialRequirementChoice& row : rows) {
        if (!row.selected)
            continue;
        picked.text += row.name + u',';
        // A chargeable row whose amount was cleared adds nothing to the surcharge but still adds
        // its name.
        if (row.chargeable && row.amount)
            picked.surcharge += *row.amount;
    }
    if (picked.text.size() > 1)
        picked.text.chop(1);
    return picked;
}

std::optional<QList<SpecialRequirementChoice>> loadSpecialRequirementChoices(const QSqlDatabase& db,
                                                                             QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select product_special_id, product_special_name, special_type, price "
                                   "from product_special order by product_special_id"))) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<SpecialRequirementChoice> rows;
    while (query.next()) {
        SpecialRequirementChoice row;
        row.id = query.value(0).toInt();
        row.name = query.value(1).toString();
        // Any non-zero special_type counts as chargeable, and only chargeable rows read a price,
        // so other rows keep an empty amount whatever the price column holds.
        row.chargeable = query.value(2).toInt() != 0;
        if (row.chargeable)
            row.amount = Money::fromDb(query.value(3));
        rows.append(row);
    }
    return rows;
}

SpecialRequirementPicker::SpecialRequirementPicker(QSqlDatabase db, QObject* parent)
    : QAbstractTableModel(parent), m_db(std::move(db))
{
}

bool SpecialRequirementPicker::reload(QString* error)
{
    // The rows are read before the reset begins, so views keep the old list while the query runs.
    // Typed amounts and check marks go with the old rows; m_result is not touched.
    auto rows = loadSpecialRequirementChoices(m_db, error);
    beginResetModel();
    // On failure the model is still reset, to an empty list.
    m_rows = rows.value_or(QList<SpecialRequirementChoice>());
    endResetModel();
    return rows.has_value();
}

void SpecialRequirementPicker::beginChoice()
{
    for (SpecialRequirementChoice& row : m_rows)
        row.selected = false;
    // Only the "选择" column of every row is announced as changed; an empty list is skipped because
    // its last index would be row -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, SelectColumn), index(int(m_rows.size()) - 1, SelectColumn));
}

void SpecialRequirementPicker::confirm()
{
    // Overwrites the previous result with the rows as they stand now, typed amounts included.
    m_result = pickRequirements(m_rows);
}

int SpecialRequirementPicker::findByName(const QString& text) const
{
    // Scans in list order and returns the first hit, so earlier rows win over better matches
    // further down.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name.contains(text, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

int SpecialRequirementPicker::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent would mean child rows, and there are none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SpecialRequirementPicker::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SpecialRequirementPicker::data(const QModelIndex& index, int role) const
{
    // Indexes past the end, as a view may still hold right after a reset, get an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SpecialRequirementChoice& row = m_rows.at(index.row());
    switch (index.column()) {
    case SelectColumn:
        if (role == Qt::CheckStateRole)
            return row.selected ? Qt::Checked : Qt::Unchecked;
        break;
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.name;
        break;
    case ChargeableColumn:
        if (role == Qt::CheckStateRole)
            return row.chargeable ? Qt::Checked : Qt::Unchecked;
        break;
    case AmountColumn:
        // The cell shows the formatted amount but the editor gets MoneyEntry's edit text; an empty
        // amount gives an empty text in both.
        if (role == Qt::DisplayRole)
            return row.amount ? row.amount->format() : QString();
        if (role == Qt::EditRole)
            return row.amount ? MoneyEntry::editText(*row.amount) : QString();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant SpecialRequirementPicker::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case SelectColumn:
        return QStringLiteral("选择");
    case NameColumn:
        return QStringLiteral("名称");
    case ChargeableColumn:
        return QStringLiteral("需额外收费");
    case AmountColumn:
        return QStringLiteral("金额");
    default:
        return {};
    }
}

Qt::ItemFlags SpecialRequirementPicker::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // Name and "需额外收费" are never editable, and "需额外收费" shows its check box without
    // ItemIsUserCheckable, so users cannot toggle it.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == SelectColumn)
        f |= Qt::ItemIsUserCheckable;
    // This matches the chargeable test in setData, so a non-chargeable amount can be changed
    // neither by a view nor by a direct call.
    if (index.column() == AmountColumn && m_rows.at(index.row()).chargeable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool SpecialRequirementPicker::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    SpecialRequirementChoice& row = m_rows[index.row()];
    if (index.column() == SelectColumn && role == Qt::CheckStateRole) {
        // Only Qt::Checked selects; a partial check state counts as not selected.
        row.selected = value.toInt() == Qt::Checked;
    } else if (index.column() == AmountColumn && role == Qt::EditRole && row.chargeable) {
        const QString text = value.toString();
        // Blank or whitespace-only text clears the amount rather than being refused.
        if (text.trimmed().isEmpty()) {
            row.amount.reset();
        } else if (const auto amount = MoneyEntry::parse(text)) {
            // A parsed amount must still pass the price limits; a refused one emits `refused` and
            // returns false, so the previous amount stays.
            if (const QString refusal = AmountLimits::priceRefusal(QStringLiteral("金额"), *amount);
                !refusal.isEmpty()) {
                emit refused(refusal);
                return false;
            }
            row.amount = amount;
        } else {
            // Text MoneyEntry cannot parse is refused with its own message, and the cell keeps its
            // old value.
            emit refused(MoneyEntry::refusal(text));
            return false;
        }
    } else {
        // Any other column, role or non-chargeable amount is rejected silently, with no `refused`
        // signal.
        return false;
    }
    // Only the edited cell is announced as changed.
    emit dataChanged(index, index);
    return true;
}
