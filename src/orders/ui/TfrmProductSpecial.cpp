// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmProductSpecial.h"

#include "common/ui/GridPrinter.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/ui/EditableGrid.h"
#include "orders/ui/TfrmSelProductSpec.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the editable list of special requirements, with a title, a button row and a grid over the
// catalogue model. Each button hands its work to the grid. Saving also makes an open requirement
// picker read its list again, so the new entries are offered during order entry.
TfrmProductSpecial::TfrmProductSpecial(QSqlDatabase db, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProductSpecial"));
    setWindowTitle(QStringLiteral("点菜特殊要求"));
    // release() ends the unique_ptr's hold on the model. It was created with this window as its
    // parent argument, and the raw pointer is kept from here on.
    m_model = CatalogueModels::specialRequirements(std::move(db), this).release();
    m_grid = new EditableGrid(m_model, this);
    m_grid->setObjectName(QStringLiteral("gridSpecial"));
    m_grid->horizontalHeader()->resizeSection(CatalogueModels::SpecialName, 260);

    auto* toolbar = new QHBoxLayout;
    // Each entry gives the button's object name, its caption with a mnemonic, and the member
    // called on click. The array order is the left-to-right order of the buttons.
    const struct
    {
        const char* name;
        const char* caption;
        void (TfrmProductSpecial::*slot)();
    } buttons[] = {
        {"btDelete", "删除(&D)", &TfrmProductSpecial::btDeleteClick},
        {"btPrint", "打印(&P)", &TfrmProductSpecial::btPrintClick},
        {"btSave", "保存(&S)", &TfrmProductSpecial::btSaveClick},
        {"btAdd", "新增(&A)", &TfrmProductSpecial::btAddClick},
        {"btCancel", "取消(&C)", &TfrmProductSpecial::btCancelClick},
    };
    for (const auto& b : buttons) {
        QPushButton* button = namedButton(this, b.name, QString::fromUtf8(b.caption));
        connect(button, &QPushButton::clicked, this, b.slot);
        toolbar->addWidget(button);
    }
    // The stretch keeps the buttons packed to the left.
    toolbar->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewTitle(QStringLiteral("点菜特殊要求"), this));
    layout->addLayout(toolbar);
    layout->addWidget(m_grid);
    // The first read runs only after the grid exists, so a read error is reported over a window
    // that is already built.
    reload();
}

void TfrmProductSpecial::reload()
{
    QString error;
    if (!m_model->select(&error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}

void TfrmProductSpecial::btDeleteClick()
{
    m_grid->deleteCurrent();
}

void TfrmProductSpecial::btPrintClick()
{
    // Commits a value still being typed, so the preview shows it.
    m_grid->commitOpenEditor();
    GridPrinter::previewGrid(m_grid, QStringLiteral("点菜特殊要求"), this);
}

void TfrmProductSpecial::btSaveClick()
{
    // Stops if the save fails, so the picker is not told to reload.
    if (!m_grid->save())
        return;
    // existing() does not create the picker. When none is open, nothing else happens.
    if (TfrmSelProductSpec* picker = TfrmSelProductSpec::existing())
        picker->reloadList();
}

void TfrmProductSpecial::btAddClick()
{
    // The new row is appended with the name column passed, the one the requirement is entered in.
    m_grid->appendRow(CatalogueModels::SpecialName);
}

void TfrmProductSpecial::btCancelClick()
{
    m_grid->cancel();
}
