// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/CatalogueModels.h"

#include "common/Clock.h"
#include "common/DateText.h"

using Kind = TableColumn::Kind;

namespace CatalogueModels {

// The last entry, "份", is the same text products() gives a new row's unit.
const QStringList& units()
{
    static const QStringList list = {QStringLiteral("个"), QStringLiteral("套"), QStringLiteral("包"),
                                     QStringLiteral("箱"), QStringLiteral("盒"), QStringLiteral("部"),
                                     QStringLiteral("辆"), QStringLiteral("份")};
    return list;
}

// The column list order must match ProductColumn, because setCategories and ProductSearchFilter
// address columns by those enum values.
std::unique_ptr<EditableTableModel> products(QSqlDatabase db, const Clock& clock, QObject* parent)
{
    auto model = std::make_unique<EditableTableModel>(
        std::move(db), QStringLiteral("product"), QStringLiteral("product_id"), true,
        QList<TableColumn>{
            {QStringLiteral("product_name"), QStringLiteral("菜谱名称"), Kind::Text, true, 255, {}},
            {QStringLiteral("unit"), QStringLiteral("单位"), Kind::Text, true, 50, {}},
            {QStringLiteral("price"), QStringLiteral("价格"), Kind::Money, true, 0, {}},
            {QStringLiteral("presave8"), QStringLiteral("快速查询码*"), Kind::Text, true, 50, {}},
            {QStringLiteral("group_id"), QStringLiteral("类别"), Kind::Choice, true, 0, {}},
            {QStringLiteral("create_date"), QStringLiteral("新增日期"), Kind::Text, false, 0, {}},
            {QStringLiteral("remark"), QStringLiteral("备注"), Kind::Text, true, 0, {}},
            {QStringLiteral("product_id"), QStringLiteral("产品编号"), Kind::Integer, false, 0, {}},
        },
        parent);
    // The clock is captured by reference, so it must outlive the model. Each insert takes the
    // current date at midnight, in the database's text form.
    model->setInsertDefault(QStringLiteral("create_date"), [&clock] {
        return DateText::toDbText(QDateTime(clock.now().date(), QTime(0, 0)));
    });
    model->setInsertDefault(QStringLiteral("unit"), [] { return QStringLiteral("份"); });
    // wh_amount has no grid column but is still written on every insert.
    model->setInsertDefault(QStringLiteral("wh_amount"), [] { return 100; });
    // A new row starts with category 0, so the row check below refuses it until a category is
    // chosen.
    model->setInsertDefault(QStringLiteral("group_id"), [] { return 0; });
    // An empty message lets the row be stored. An empty group_id also converts to 0 and is refused
    // the same way.
    model->setRowCheck([](const EditableTableModel& m, int row) {
        return m.value(row, QStringLiteral("group_id")).toInt() == 0
                   ? QString::fromUtf8(MissingCategoryMessage)
                   : QString();
    });
    return model;
}

// Each category's id is stored in the column and its name is shown. The previous choices of the
// ProductGroup column are passed over in favour of this list.
void setCategories(EditableTableModel& products, const QList<::ProductCategory>& categories)
{
    QList<std::pair<QVariant, QString>> choices;
    for (const ::ProductCategory& c : categories)
        choices.append({c.id, c.name});
    products.setChoices(ProductGroup, choices);
}

// The charge column offers exactly two choices, 0 free and 1 charged, and new rows start at 0.
std::unique_ptr<EditableTableModel> specialRequirements(QSqlDatabase db, QObject* parent)
{
    auto model = std::make_unique<EditableTableModel>(
        std::move(db), QStringLiteral("product_special"), QStringLiteral("product_special_id"), true,
        QList<TableColumn>{
            {QStringLiteral("product_special_name"), QStringLiteral("名称"), Kind::Text, true, 255, {}},
            {QStringLiteral("special_type"),
             QStringLiteral("是否收费"),
             Kind::Choice,
             true,
             0,
             {{0, QStringLiteral("不收费")}, {1, QStringLiteral("收费")}}},
            {QStringLiteral("price"), QStringLiteral("默认金额"), Kind::Money, true, 0, {}},
        },
        parent);
    model->setInsertDefault(QStringLiteral("special_type"), [] { return 0; });
    return model;
}

// Type 1 is the payment list, the same param_type_id the ticket header query joins to find the
// payment name.
const QList<ParameterList>& parameterLists()
{
    static const QList<ParameterList> lists = {{"付款方式", 1}, {"电话号码属性", 4}, {"部门", 2}};
    return lists;
}

// The filter keeps only the rows of this list's param_type_id. The caption is copied into the
// lambda, so the default does not depend on `list` staying alive.
std::unique_ptr<EditableTableModel> parameters(QSqlDatabase db, const ParameterList& list, QObject* parent)
{
    auto model = std::make_unique<EditableTableModel>(
        std::move(db), QStringLiteral("sys_params"), QStringLiteral("param_id"), true,
        QList<TableColumn>{
            {QStringLiteral("param_value"), QStringLiteral("参数值"), Kind::Text, true, 100, {}},
            {QStringLiteral("remark"), QStringLiteral("备注"), Kind::Text, true, 100, {}},
        },
        parent);
    model->setFilter(QStringLiteral("param_type_id"), list.type);
    const QString caption = QString::fromUtf8(list.caption);
    model->setInsertDefault(QStringLiteral("param_name"), [caption] { return caption; });
    // A value of spaces only counts as empty.
    model->setRowCheck([](const EditableTableModel& m, int row) {
        return m.value(row, QStringLiteral("param_value")).toString().trimmed().isEmpty()
                   ? QString::fromUtf8(EmptyParamValueMessage)
                   : QString();
    });
    return model;
}

std::unique_ptr<EditableTableModel> categories(QSqlDatabase db, QObject* parent)
{
    auto model = std::make_unique<EditableTableModel>(
        std::move(db), QStringLiteral("product_group"), QStringLiteral("group_id"), false,
        QList<TableColumn>{
            {QStringLiteral("group_id"), QStringLiteral("类别编号"), Kind::Integer, false, 0, {}},
            {QStringLiteral("group_name"), QStringLiteral("类别名称"), Kind::Text, true, 50, {}},
        },
        parent);
    // Every new category gets parent_group_id −1.
    model->setInsertDefault(QStringLiteral("parent_group_id"), [] { return -1; });
    // An empty or blank name is refused first. The duplicate test then compares the untrimmed text
    // exactly and case-sensitively against every other row in the model, rows not stored yet
    // included. So "A" and " A" both pass.
    model->setRowCheck([](const EditableTableModel& m, int row) {
        const QString name = m.value(row, QStringLiteral("group_name")).toString();
        if (name.trimmed().isEmpty())
            return QString::fromUtf8(ProductCategories::EmptyNameMessage);
        for (int other = 0; other < m.rowCount(); ++other) {
            if (other != row && m.value(other, QStringLiteral("group_name")).toString() == name)
                return QString::fromUtf8(ProductCategories::DuplicateMessage);
        }
        return QString();
    });
    return model;
}

} // namespace CatalogueModels

// With dynamic filtering off, the filter is only re-run through setSearchText().
ProductSearchFilter::ProductSearchFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Editing a dish must not make it jump out of view; the search applies when it is typed.
    setDynamicSortFilter(false);
}

// The text is trimmed before comparing. The same text again skips the re-filter, and a changed one
// re-runs filterAcceptsRow() on every row.
void ProductSearchFilter::setSearchText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    invalidateRowsFilter();
}

// Matching is a case-insensitive substring test on the edit-role text of the name and quick-code
// columns. For example, "ab" matches "Crab".
bool ProductSearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QAbstractItemModel* source = sourceModel();
    // A dish being added stays in view while it is typed in, whatever the search says.
    if (const auto* rows = qobject_cast<const EditableTableModel*>(source); rows && !rows->key(sourceRow))
        return true;
    const auto contains = [&](int column) {
        return source->index(sourceRow, column, sourceParent)
            .data(Qt::EditRole)
            .toString()
            .contains(m_text, Qt::CaseInsensitive);
    };
    return contains(CatalogueModels::ProductName) || contains(CatalogueModels::ProductQuickCode);
}
