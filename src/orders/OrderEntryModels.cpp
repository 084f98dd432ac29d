// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderEntryModels.h"

#include "orders/AmountLimits.h"

namespace {
// Captions indexed by ProductListModel::Column, so their order must follow that enum; headerData
// checks the section against ColumnCount before it reads this array.
const char16_t* const kProductCaptions[] = {u"菜名", u"单价",   u"数量",     u"特殊要求",
                                            u"点菜", u"查询码", u"菜谱标识", u"配料金额"};
// Captions indexed by BasketModel::Column: nine entries, one for each column before ColumnCount,
// in the enum's order.
const char16_t* const kBasketCaptions[] = {u"菜名", u"单价",   u"数量",     u"小计",    u"特殊要求",
                                           u"删除", u"查询码", u"菜谱标识", u"明细编号"};
} // namespace

// Replaces every row inside one model reset, so attached views drop their old rows and read the
// row count and every cell again.
void ProductListModel::setRows(const QList<ProductRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Signals every column of the row, from 0 to ColumnCount - 1. After an add resets quantity,
// requirement and surcharge, both the shown and the hidden columns are refreshed.
void ProductListModel::rowChanged(int index)
{
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

// One code for each row in row order, empty codes included, so code i belongs to row i.
QStringList ProductListModel::quickCodes() const
{
    QStringList codes;
    codes.reserve(m_rows.size());
    for (const ProductRow& r : m_rows)
        codes.append(r.quickCode);
    return codes;
}

// Every row counts, including rows never ordered, which keep the default quantity of 1. For
// example, three untouched rows sum to 3.
int ProductListModel::totalQuantity() const
{
    int sum = 0;
    for (const ProductRow& r : m_rows)
        sum += r.quantity;
    return sum;
}

// The model is a flat table: a valid parent has no children.
int ProductListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Alignment is decided before the role filter. EditRole gets the same value as DisplayRole, so a
// quantity editor starts from the current int.
QVariant ProductListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ProductRow& r = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole && (index.column() == Price || index.column() == Quantity))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Name:
        return r.name;
    case Price:
        // Money columns are given as formatted text, not as numbers.
        return r.price.format();
    case Quantity:
        return r.quantity;
    case Requirement:
        return r.requirement;
    case Order:
        // The order button's caption is the same on every row.
        return QStringLiteral("点菜");
    case QuickCode:
        return r.quickCode;
    case ProductId:
        return r.productId;
    case Surcharge:
        return r.surcharge.format();
    default:
        return {};
    }
}

// Only an EditRole write to the Quantity cell of an existing row is taken. For example, "abc"
// fails toInt and "0" gets a refusal from AmountLimits; in both cases the row keeps its old
// quantity and false is returned.
bool ProductListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Quantity ||
        index.row() >= m_rows.size())
        return false;
    bool ok = false;
    const int quantity = value.toInt(&ok);
    // The first argument is an empty name. Only whether the refusal text is empty matters here.
    if (!ok || !AmountLimits::quantityRefusal(QString(), quantity).isEmpty())
        return false;
    m_rows[index.row()].quantity = quantity;
    emit dataChanged(index, index);
    return true;
}

// Only the Quantity column becomes editable; every other column keeps the base flags.
Qt::ItemFlags ProductListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Quantity)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf16(kProductCaptions[section]);
}

// Holds a reference to the draft, not a copy of its lines, so every count and cell is read from
// the draft's lines as they are at that moment.
BasketModel::BasketModel(const OrderDraft& draft, QObject* parent)
    : QAbstractTableModel(parent), m_draft(draft)
{
}

// The model stores no rows of its own. An empty reset makes views ask the draft again for row
// count and cells, and without it they would keep a stale row count after lines are added or
// removed.
void BasketModel::refresh()
{
    beginResetModel();
    endResetModel();
}

QStringList BasketModel::quickCodes() const
{
    QStringList codes;
    for (const BasketLine& l : m_draft.lines())
        codes.append(l.quickCode);
    return codes;
}

int BasketModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_draft.lines().size());
}

int BasketModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Unlike the product list, only DisplayRole carries values. DetailId shows NotStored (-999) for a
// line not yet saved.
QVariant BasketModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_draft.lines().size())
        return {};
    const BasketLine& l = m_draft.lines().at(index.row());
    if (role == Qt::TextAlignmentRole &&
        (index.column() == Price || index.column() == Quantity || index.column() == Subtotal))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return l.productName;
    case Price:
        return l.unitPrice.format();
    case Quantity:
        return l.quantity;
    case Subtotal:
        return l.subtotal.format();
    case Requirement:
        return l.requirement;
    case Remove:
        return QStringLiteral("删除");
    case QuickCode:
        return l.quickCode;
    case ProductId:
        return l.productId;
    case DetailId:
        return l.detailId;
    default:
        return {};
    }
}

QVariant BasketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf16(kBasketCaptions[section]);
}
