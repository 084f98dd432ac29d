// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/PrintSettings.h"
#include "orders/ui/CategoryNameDialog.h"

#include <QDialog>

struct AppContext;
class EditableGrid;
class PrinterChoiceBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

// The information settings "信息设置": the pick-lists "付款方式", "电话号码属性" and "部门" (page
// "参数设置"), the menu categories (page "菜谱类别") and the delivery ticket's print settings
// (page "打印设置"), which are written to conf.ini [print] when the dialog closes, each key only
// when its value changed.
class TfrmExtend_conf : public QDialog
{
    Q_OBJECT
public:
    enum Page
    {
        ParametersPage,
        CategoriesPage,
        PrintPage
    };

    explicit TfrmExtend_conf(AppContext& context, QWidget* parent = nullptr);

    // The rows of the print settings page. Further print settings (the ticket printer) are added
    // here as rows of their own; they store themselves when the dialog closes (finished()).
    QFormLayout* printSettingsForm() const { return m_printForm; }

    void setCategoryNameAsker(CategoryNameAsker ask) { m_askName = std::move(ask); }
    QTabWidget* pages() const { return m_pages; }
    QComboBox* paramTypeBox() const { return m_paramType; }
    EditableGrid* parameterGrid() const { return m_paramGrid; }
    EditableGrid* categoryGrid() const { return m_categoryGrid; }
    QLineEdit* shopBox() const { return m_shop; }
    QLineEdit* serviceBox() const { return m_service; }
    QSpinBox* copiesBox() const { return m_copies; }
    QComboBox* widthBox() const { return m_width; }
    PrinterChoiceBox* printerBox() const { return m_printer; }

    void cbParamTypeChange(int index);
    void btCategoryAddClick();
    void btCategoryDeleteClick();
    // Reads the categories again (each time their page is shown).
    void reloadCategories();

    void done(int result) override;

private:
    QWidget* buildParametersPage();
    QWidget* buildCategoriesPage();
    QWidget* buildPrintPage();
    void savePrintSettings();

    AppContext& m_context;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_paramType = nullptr;
    QVBoxLayout* m_paramGridHolder = nullptr;
    EditableGrid* m_paramGrid = nullptr;
    EditableGrid* m_categoryGrid = nullptr;
    QFormLayout* m_printForm = nullptr;
    QLineEdit* m_shop = nullptr;
    QLineEdit* m_service = nullptr;
    QSpinBox* m_copies = nullptr;
    QComboBox* m_width = nullptr;
    PrinterChoiceBox* m_printer = nullptr;
    PrintSettings m_print;
    CategoryNameAsker m_askName = askCategoryName;
};
