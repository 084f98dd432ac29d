// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/MailboxTableModel.h"

#include <QComboBox>

// Replaces every row inside a model reset and clears the change marks, so rows just read count as
// unchanged until they are edited.
void MailboxTableModel::setRows(const QList<MailboxRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    m_changed.clear();
    endResetModel();
}

// The row is marked changed at once, so the next save includes it even if it is never edited. Its
// position is returned; with 3 rows it is 3.
int MailboxTableModel::appendNew(int lineNo)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    MailboxRow row;
    row.line_no = lineNo;
    row.box_name = QStringLiteral("语音信箱");
    m_rows.append(row);
    m_changed.insert(at);
    endInsertRows();
    return at;
}

void MailboxTableModel::removeNew(int row)
{
    // Only a row whose box_id is MailboxRow::NewBox can be removed this way. Stored mailboxes and
    // out-of-range positions are ignored.
    if (row < 0 || row >= m_rows.size() || m_rows[row].box_id != MailboxRow::NewBox)
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    // Change marks after the removed row move up one place. Removing row 1 from the marks {0, 1,
    // 3} leaves {0, 2}.
    QSet<int> changed;
    for (int r : std::as_const(m_changed))
        if (r != row)
            changed.insert(r > row ? r - 1 : r);
    m_changed = changed;
    endRemoveRows();
}

bool MailboxTableModel::hasNewRow() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const MailboxRow& r) { return r.box_id == MailboxRow::NewBox; });
}

// Walks the rows by position, so the result follows grid order and not the order of the set.
QList<MailboxRow> MailboxTableModel::changedRows() const
{
    QList<MailboxRow> rows;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_changed.contains(r))
            rows.append(m_rows[r]);
    return rows;
}

int MailboxTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: the valid index of any cell has no child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MailboxTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MailboxTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions{QStringLiteral("语音信箱号码"), QStringLiteral("名称"),
                                      QStringLiteral("无人留言"),     QStringLiteral("占线留言"),
                                      QStringLiteral("响铃次数"),     QStringLiteral("信箱类型"),
                                      QStringLiteral("线路")};
    // Only horizontal display captions are given; vertical headers fall back to the view's
    // default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions.size())
        return {};
    return captions[section];
}

QVariant MailboxTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MailboxRow& r = m_rows[index.row()];
    // Text columns answer DisplayRole and EditRole alike, so the editor starts from the shown
    // value.
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    switch (index.column()) {
    case PartNo:
        return text ? QVariant(r.part_no) : QVariant();
    case BoxName:
        return text ? QVariant(r.box_name) : QVariant();
    case NobodyMsg:
        // The two flag columns answer only CheckStateRole, so they show a check box and no text.
        return role == Qt::CheckStateRole ? QVariant(r.nobody_msg ? Qt::Checked : Qt::Unchecked) : QVariant();
    case BusyMsg:
        return role == Qt::CheckStateRole ? QVariant(r.busy_msg ? Qt::Checked : Qt::Unchecked) : QVariant();
    case RingNum:
        return text ? QVariant(r.ring_num) : QVariant();
    case BoxType:
        // The box type shows its text from MailboxDirectory::boxTypeText but edits as the raw
        // code. ChoiceDelegate uses that code as its drop-down index.
        if (role == Qt::DisplayRole)
            return MailboxDirectory::boxTypeText(r.box_type);
        return role == Qt::EditRole ? QVariant(r.box_type) : QVariant();
    case LineNo:
        return text ? QVariant(r.line_no) : QVariant();
    default:
        return {};
    }
}

bool MailboxTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    MailboxRow& r = m_rows[index.row()];
    // Qt::Checked is 2; the result is only used by the two check columns.
    const bool checked = value.toInt() == Qt::Checked;
    switch (index.column()) {
    // The text and number columns accept any role, including the EditRole that ChoiceDelegate
    // writes.
    case PartNo:
        r.part_no = value.toString().trimmed();
        break;
    case BoxName:
        r.box_name = value.toString().trimmed();
        break;
    case NobodyMsg:
        if (role != Qt::CheckStateRole)
            return false;
        r.nobody_msg = checked ? 1 : 0;
        break;
    case BusyMsg:
        if (role != Qt::CheckStateRole)
            return false;
        r.busy_msg = checked ? 1 : 0;
        break;
    case RingNum:
        r.ring_num = value.toInt();
        break;
    case BoxType:
        // Any value other than 1 is stored as 0.
        r.box_type = value.toInt() == 1 ? 1 : 0;
        break;
    case LineNo:
        r.line_no = value.toInt();
        break;
    default:
        return false;
    }
    // Every accepted write marks the row changed, even one that stores the value already there.
    m_changed.insert(index.row());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags MailboxTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The check columns toggle through the check box and cannot be edited as text; every other
    // column is editable.
    if (index.column() == NobodyMsg || index.column() == BusyMsg)
        return base | Qt::ItemIsUserCheckable;
    return base | Qt::ItemIsEditable;
}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    box->addItems(m_choices);
    return box;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The stored code is used directly as the drop-down position, so `m_choices` must list the
    // texts in code order.
    static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Writes the chosen position back as the code, under EditRole.
    model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
}
