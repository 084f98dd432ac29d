// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmExtend_conf.h"

#include "orders/ui/PrinterChoiceBox.h"

#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/catalogue/ProductCategories.h"
#include "orders/ui/EditableGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The four record buttons of a grid page.
QHBoxLayout* recordButtons(QWidget* page, const char* prefix, EditableGrid** grid,
                           const std::function<void()>& insert, const std::function<void()>& remove)
{
    // The grid is passed as the address of the caller's grid field and is read only when a button
    // is clicked. Save and Cancel therefore reach whichever grid is current, even after
    // cbParamTypeChange replaces it. Object names are the prefix plus Add, Save, Cancel or Delete,
    // e.g. "btParamSave".
    auto* row = new QHBoxLayout;
    const QString p = QString::fromLatin1(prefix);
    QPushButton* add =
        namedButton(page, (p + QStringLiteral("Add")).toLatin1().constData(), QStringLiteral("新增"));
    QPushButton* save =
        namedButton(page, (p + QStringLiteral("Save")).toLatin1().constData(), QStringLiteral("保存"));
    QPushButton* cancel =
        namedButton(page, (p + QStringLiteral("Cancel")).toLatin1().constData(), QStringLiteral("取消"));
    QPushButton* del =
        namedButton(page, (p + QStringLiteral("Delete")).toLatin1().constData(), QStringLiteral("删除"));
    QObject::connect(add, &QPushButton::clicked, page, insert);
    QObject::connect(save, &QPushButton::clicked, page, [grid] { (*grid)->save(); });
    QObject::connect(cancel, &QPushButton::clicked, page, [grid] { (*grid)->cancel(); });
    QObject::connect(del, &QPushButton::clicked, page, remove);
    for (QPushButton* b : {add, save, cancel, del}) {
        // Turning off auto-default keeps Enter in a grid editor from clicking the first button of
        // the row.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch();
    return row;
}

} // namespace

TfrmExtend_conf::TfrmExtend_conf(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmExtend_conf"));
    setWindowTitle(QStringLiteral("信息设置"));
    resize(620, 440);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcMain"));
    // The tabs are added in the order of the Page enum, so the index from currentChanged can be
    // compared with CategoriesPage.
    m_pages->addTab(buildParametersPage(), QStringLiteral("参数设置"));
    m_pages->addTab(buildCategoriesPage(), QStringLiteral("菜谱类别"));
    m_pages->addTab(buildPrintPage(), QStringLiteral("打印设置"));
    // The categories are re-read each time their tab is opened, so changes stored elsewhere
    // appear.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == CategoriesPage)
            reloadCategories();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // The first list's grid is built here. Filling the combo selects index 0 before
    // currentIndexChanged is connected, so that selection calls nothing.
    cbParamTypeChange(0);
}

QWidget* TfrmExtend_conf::buildParametersPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* typeRow = new QHBoxLayout;
    m_paramType = new QComboBox(page);
    m_paramType->setObjectName(QStringLiteral("cbParamType"));
    // Each item keeps its list's type as data, but cbParamTypeChange picks the list by index.
    for (const CatalogueModels::ParameterList& list : CatalogueModels::parameterLists())
        m_paramType->addItem(QString::fromUtf8(list.caption), list.type);
    typeRow->addWidget(new QLabel(QStringLiteral("参数类型："), page));
    typeRow->addWidget(m_paramType);
    typeRow->addStretch();
    layout->addLayout(typeRow);
    // The lambdas capture this, not the grid, so Add appends a row to whatever grid m_paramGrid
    // holds at click time.
    layout->addLayout(recordButtons(
        page, "btParam", &m_paramGrid, [this] { m_paramGrid->appendRow(0); },
        [this] { m_paramGrid->deleteCurrent(); }));
    m_paramGridHolder = new QVBoxLayout;
    layout->addLayout(m_paramGridHolder);
    connect(m_paramType, &QComboBox::currentIndexChanged, this, &TfrmExtend_conf::cbParamTypeChange);
    return page;
}

void TfrmExtend_conf::cbParamTypeChange(int index)
{
    // Guards against -1, which the combo reports when it has no selection, and against any index
    // past the lists.
    if (index < 0 || index >= CatalogueModels::parameterLists().size())
        return;
    auto model = CatalogueModels::parameters(m_context.db(), CatalogueModels::parameterLists().at(index));
    QString error;
    // A failed select shows the error, but the grid is still built and shown.
    if (!model->select(&error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    // The model is released from the unique_ptr only after the grid exists and is then parented to
    // it. The grid owns its model and destroys it with itself.
    auto* grid = new EditableGrid(model.get(), this);
    model.release()->setParent(grid);
    grid->setObjectName(QStringLiteral("gridParams"));
    grid->horizontalHeader()->resizeSection(0, 220);
    // The previous grid, and through parentage its model, is deleted before the new one goes into
    // the holder, so only one parameter grid is ever shown.
    if (m_paramGrid)
        delete m_paramGrid;
    m_paramGrid = grid;
    m_paramGridHolder->addWidget(grid);
}

QWidget* TfrmExtend_conf::buildCategoriesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto model = CatalogueModels::categories(m_context.db());
    m_categoryGrid = new EditableGrid(model.get(), page);
    // The category grid takes ownership of its model in the same way as the parameter grids.
    model.release()->setParent(m_categoryGrid);
    m_categoryGrid->setObjectName(QStringLiteral("gridCategories"));
    layout->addLayout(recordButtons(
        page, "btCategory", &m_categoryGrid, [this] { btCategoryAddClick(); },
        [this] { btCategoryDeleteClick(); }));
    layout->addWidget(m_categoryGrid);
    return page;
}

void TfrmExtend_conf::reloadCategories()
{
    QString error;
    if (!m_categoryGrid->editModel()->select(&error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmExtend_conf::btCategoryAddClick()
{
    // m_askName defaults to askCategoryName and can be replaced through setCategoryNameAsker. The
    // grid is re-read only when a category was added.
    if (addCategory(this, m_askName, m_context.db()))
        reloadCategories();
}

void TfrmExtend_conf::btCategoryDeleteClick()
{
    EditableTableModel* model = m_categoryGrid->editModel();
    const int row = m_categoryGrid->currentModelRow();
    // Nothing happens on an empty grid or without a current row.
    if (model->rowCount() == 0 || row < 0)
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除吗？")))
        return;
    // key() gives no value for a row without a database id. Such a row is dropped from the model
    // alone, with no database call.
    const auto id = model->key(row);
    if (!id) { // never stored
        model->removeRowAt(row, nullptr);
        return;
    }
    QString error;
    // Deleted re-reads the grid. InUse shows the fixed message and leaves the row in place. Failed
    // shows the database error.
    switch (ProductCategories::remove(m_context.db(), int(*id), &error)) {
    case ProductCategories::DeleteOutcome::Deleted:
        reloadCategories();
        break;
    case ProductCategories::DeleteOutcome::InUse:
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QString::fromUtf8(ProductCategories::InUseMessage));
        break;
    case ProductCategories::DeleteOutcome::Failed:
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        break;
    }
}

QWidget* TfrmExtend_conf::buildPrintPage()
{
    auto* page = new QWidget(this);
    // m_print keeps the values as loaded, and savePrintSettings compares the edited values with
    // it.
    m_print = PrintSettings::load(*m_context.conf);
    m_printForm = new QFormLayout(page);
    m_shop = new QLineEdit(m_print.shop, page);
    m_shop->setObjectName(QStringLiteral("edtShop"));
    m_service = new QLineEdit(m_print.service, page);
    m_service->setObjectName(QStringLiteral("edtService"));
    m_copies = new QSpinBox(page);
    m_copies->setObjectName(QStringLiteral("spCopies"));
    // The editor limits the number of copies to 0..5.
    m_copies->setRange(0, 5);
    m_copies->setValue(m_print.copies);
    m_width = new QComboBox(page);
    m_width->setObjectName(QStringLiteral("cbWidth"));
    m_width->addItems({QStringLiteral("80毫米"), QStringLiteral("75毫米"), QStringLiteral("58毫米")});
    // A stored width outside 0..2 leaves the combo without a selection (index -1) rather than
    // showing a wrong width. Example: a stored type 4 gives index -1, and savePrintSettings keeps
    // 4.
    m_width->setCurrentIndex(m_print.type >= 0 && m_print.type < 3 ? m_print.type : -1);
    m_printForm->addRow(QStringLiteral("配送单标题 (请输入公司名称)"), m_shop);
    m_printForm->addRow(QStringLiteral("配送单页脚(请输入宣传用语和电话)"), m_service);
    m_printForm->addRow(QStringLiteral("打印份数"), m_copies);
    m_printForm->addRow(QStringLiteral("打印宽度"), m_width);
    m_printer = new PrinterChoiceBox(page);
    m_printer->setObjectName(QStringLiteral("cbPrinter"));
    // The stored printer is shown as it is. Whether it can be used is checked through error() when
    // saving.
    m_printer->setValue(m_print.printer);
    m_printForm->addRow(QStringLiteral("打印机"), m_printer);
    return page;
}

void TfrmExtend_conf::savePrintSettings()
{
    PrintSettings edited;
    edited.shop = m_shop->text();
    edited.service = m_service->text();
    // cleanText is the spin box text without prefix, suffix or surrounding spaces.
    edited.copies = PrintSettings::parseCopies(m_copies->cleanText());
    edited.type = PrintSettings::parseWidth(m_width->currentIndex());
    // A width kept from the file that the list cannot show stays as it was.
    if (m_width->currentIndex() < 0)
        edited.type = m_print.type;
    // A receipt-printer address that cannot be used is not stored; the other values are.
    edited.printer = m_printer->error().isEmpty() ? m_printer->value() : m_print.printer;
    // The warning is shown, but saving goes on for the other values.
    if (!m_printer->error().isEmpty())
        Prompter::instance().message(this, QStringLiteral("错误"), m_printer->error(), QMessageBox::Warning);
    QString error;
    // A failed write is reported, and the dialog still closes.
    if (!PrintSettings::saveChanged(*m_context.conf, m_print, edited, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmExtend_conf::done(int result)
{
    // done() is the common end of accept, reject and closing the window. The print settings are
    // therefore saved however the dialog is left, Cancel included.
    savePrintSettings();
    QDialog::done(result);
}
