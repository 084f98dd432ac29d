// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmProduct.h"

#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/catalogue/GridExport.h"
#include "orders/ui/EditableGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CatalogueModels;

namespace {

// An empty result means the operator cancelled; any other path that does not already end in
// ".xlsx" (case-insensitive) gets it appended, so "menu" becomes "menu.xlsx", "menu.csv" becomes
// "menu.csv.xlsx" and "Menu.XLSX" stays as it is.
QString chooseExportFile(QWidget* parent)
{
    QString path =
        FileChooser::instance().saveFile(parent, QStringLiteral("导出"), QStringLiteral("菜谱.xlsx"),
                                         QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("xlsx"));
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    return path;
}

} // namespace

// btExportClick takes its path through m_chooseFile, which starts as chooseExportFile.
TfrmProduct::TfrmProduct(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_chooseFile(chooseExportFile)
{
    setObjectName(QStringLiteral("frmProduct"));
    setWindowTitle(QStringLiteral("菜谱管理"));

    // release() gives up the smart pointer's hold; the model stays alive as a child of this
    // widget.
    m_model = products(m_context.db(), *m_context.clock, this).release();
    m_filter = new ProductSearchFilter(this);
    // The grid shows the model through the search filter, which the search box text drives.
    m_grid = new EditableGrid(m_model, this, m_filter);
    m_grid->setObjectName(QStringLiteral("gridProduct"));
    m_grid->setUnitColumn(ProductUnit, units());
    m_grid->setColumnHidden(ProductRemark, true);
    m_grid->setColumnHidden(ProductId, true);
    m_grid->horizontalHeader()->resizeSection(ProductName, 220);

    auto* toolbar = new QHBoxLayout;
    // Each entry gives a button's object name, its UTF-8 caption and its slot; the buttons appear
    // left to right in this order.
    const struct
    {
        const char* name;
        const char* caption;
        void (TfrmProduct::*slot)();
    } buttons[] = {
        {"btAdd", "新增(&A)", &TfrmProduct::btAddClick},
        {"btDelete", "删除(&D)", &TfrmProduct::btDeleteClick},
        {"btCancel", "取消(&C)", &TfrmProduct::btCancelClick},
        {"btSave", "保存(&S)", &TfrmProduct::btSaveClick},
        {"btAddGroup", "新增类别(&G)", &TfrmProduct::btAddGroupClick},
        {"btExport", "导出(&O)", &TfrmProduct::btExportClick},
    };
    for (const auto& b : buttons) {
        QPushButton* button = namedButton(this, b.name, QString::fromUtf8(b.caption));
        connect(button, &QPushButton::clicked, this, b.slot);
        toolbar->addWidget(button);
    }
    toolbar->addStretch();
    m_search = new QComboBox(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    makeHistoryBox(m_search);
    m_search->setMinimumWidth(200);
    m_search->lineEdit()->setPlaceholderText(QStringLiteral("快速搜索"));
    m_search->setToolTip(QStringLiteral("请输入菜名查询"));
    // Watching the line edit lets eventFilter add the search to the history when focus leaves.
    m_search->lineEdit()->installEventFilter(this);
    // Each keystroke updates the filter at once.
    connect(m_search, &QComboBox::editTextChanged, m_filter, &ProductSearchFilter::setSearchText);
    toolbar->addWidget(m_search);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewTitle(QStringLiteral("菜谱管理"), this));
    layout->addLayout(toolbar);
    layout->addWidget(m_grid);
    resize(900, 560);
}

TfrmProduct::~TfrmProduct() = default;

bool TfrmProduct::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box remembers what was searched for, once.
    if (watched == m_search->lineEdit() && event->type() == QEvent::FocusOut) {
        const QString text = m_search->currentText().trimmed();
        // Only a non-empty text with no exact, case-sensitive match already in the list is added,
        // so leaving the box twice does not add a duplicate.
        if (!text.isEmpty() && m_search->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
            // The blocker keeps addItem and setEditText from firing editTextChanged into the
            // filter; setEditText puts the typed text back in case adding the item changed the
            // current text.
            const QSignalBlocker quiet(m_search);
            m_search->addItem(text);
            m_search->setEditText(text);
        }
    }
    // The focus-out event is always passed on and never consumed here.
    return QWidget::eventFilter(watched, event);
}

void TfrmProduct::loadCategories()
{
    QString error;
    // When the category list cannot be read the model keeps the categories it had, and only the
    // error is shown.
    if (const auto categories = ProductCategories::list(m_context.db(), &error))
        setCategories(*m_model, *categories);
    else
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmProduct::refresh()
{
    // Categories are loaded before the products are selected again.
    loadCategories();
    reloadProducts();
}

void TfrmProduct::reloadProducts()
{
    QString error;
    // A failed select is reported and not retried.
    if (!m_model->select(&error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmProduct::btAddClick()
{
    m_grid->appendRow(ProductName);
}

void TfrmProduct::btDeleteClick()
{
    m_grid->deleteCurrent();
}

void TfrmProduct::btCancelClick()
{
    m_grid->cancel();
}

void TfrmProduct::btSaveClick()
{
    m_grid->save();
}

void TfrmProduct::btAddGroupClick()
{
    // Categories are reloaded only when addCategory reports success; m_askName supplies the name
    // prompt.
    if (addCategory(this, m_askName, m_context.db()))
        loadCategories();
}

void TfrmProduct::btExportClick()
{
    const QString path = m_chooseFile(this);
    // An empty path means the operator cancelled, so nothing is written and nothing is reported.
    if (path.isEmpty())
        return;
    QString error;
    // Every product, whatever the quick search hides, with the columns the grid shows.
    const QList<int> columns = {ProductName,      ProductUnit,  ProductPrice,
                                ProductQuickCode, ProductGroup, ProductCreateDate};
    // The rows come from m_model and not from the filter, so products hidden by the search are
    // exported too; ProductId and ProductRemark are not among the columns.
    if (exportGrid(*m_model, columns, {ProductPrice}, QStringLiteral("菜谱"), path, &error))
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("导出成功"));
    else
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}
