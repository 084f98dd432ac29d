// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/ui/CategoryNameDialog.h"

#include <QWidget>
#include <functional>

struct AppContext;
class EditableGrid;
class EditableTableModel;
class ProductSearchFilter;
class QComboBox;

// The catalogue window "菜谱管理" (object name "frmProduct"): every dish in a grid that edits in
// place, with the record buttons, "新增类别(&G)", "导出(&O)" and a quick search by name or quick
// code.
class TfrmProduct : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProduct(AppContext& context, QWidget* parent = nullptr);
    ~TfrmProduct() override;

    // Reads the categories and the products again (pending edits are dropped).
    void refresh();
    // Re-reads the product list only (after an import).
    void reloadProducts();

    // Where "导出(&O)" asks for the file name; empty means cancelled. Tests preset an answer.
    void setSaveFileChooser(std::function<QString(QWidget*)> choose) { m_chooseFile = std::move(choose); }
    void setCategoryNameAsker(CategoryNameAsker ask) { m_askName = std::move(ask); }

    EditableGrid* grid() const { return m_grid; }
    EditableTableModel* model() const { return m_model; }
    QComboBox* searchBox() const { return m_search; }

    void btAddClick();
    void btDeleteClick();
    void btCancelClick();
    void btSaveClick();
    void btAddGroupClick();
    void btExportClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadCategories();

    AppContext& m_context;
    EditableTableModel* m_model = nullptr;
    ProductSearchFilter* m_filter = nullptr;
    EditableGrid* m_grid = nullptr;
    QComboBox* m_search = nullptr;
    std::function<QString(QWidget*)> m_chooseFile;
    CategoryNameAsker m_askName = askCategoryName;
};
