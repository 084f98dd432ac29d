// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"
#include "orders/catalogue/EditableTableModel.h"
#include "orders/catalogue/ProductCategories.h"

#include <QSortFilterProxyModel>
#include <QStringList>
#include <memory>

class Clock;

// The grids of the catalogue: products, special requirements, parameter lists and categories,
// each an EditableTableModel configured with its columns, defaults and store rules.
namespace CatalogueModels {

inline constexpr const char* MissingCategoryMessage = "类别不能为空, 请选择类别";
inline constexpr const char* EmptyParamValueMessage = "参数值不能为空";

// The units the product editor offers; a new product gets the last one, "份".
const QStringList& units();

// Product grid columns, in order.
enum ProductColumn
{
    ProductName,
    ProductUnit,
    ProductPrice,
    ProductQuickCode,
    ProductGroup,
    ProductCreateDate,
    ProductRemark, // hidden
    ProductId,     // hidden
};
// Every product. New rows: create_date today (no time), unit "份", wh_amount 100, group_id 0.
// A row whose category is 0 or empty is refused with MissingCategoryMessage.
std::unique_ptr<EditableTableModel> products(QSqlDatabase db, const Clock& clock, QObject* parent = nullptr);
// Shows the categories' names in the category column.
void setCategories(EditableTableModel& products, const QList<::ProductCategory>& categories);

enum SpecialColumn
{
    SpecialName,
    SpecialType,
    SpecialPrice,
};
// Every special requirement; new rows are free of charge (special_type 0).
std::unique_ptr<EditableTableModel> specialRequirements(QSqlDatabase db, QObject* parent = nullptr);

// The parameter lists the information settings edit: caption and param_type_id.
struct ParameterList
{
    const char* caption;
    int type;
};
const QList<ParameterList>& parameterLists();
// The rows of one list (param_value, remark). New rows get the list's type and its caption as
// param_name; an empty param_value is refused.
std::unique_ptr<EditableTableModel> parameters(QSqlDatabase db, const ParameterList& list,
                                               QObject* parent = nullptr);

enum CategoryColumn
{
    CategoryId,
    CategoryName,
};
// Every category, with its name editable; a renamed category must keep a unique, non-empty name.
std::unique_ptr<EditableTableModel> categories(QSqlDatabase db, QObject* parent = nullptr);

} // namespace CatalogueModels

// The catalogue window's quick search: on a non-empty trimmed text, only products whose name or
// quick code contains it (case-insensitive) stay; an empty text shows every product. Dishes not
// stored yet always stay in view.
class ProductSearchFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ProductSearchFilter(QObject* parent = nullptr);
    void setSearchText(const QString& text);
    QString searchText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_text;
};
