// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/CatalogueWiring.h"

#include "app/LookupLists.h"
#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "orders/ui/TfrmExtend_conf.h"
#include "orders/ui/TfrmImportProd.h"
#include "orders/ui/TfrmProduct.h"
#include "orders/ui/TfrmProductSpecial.h"

#include <QMdiSubWindow>

namespace {

// The name under which the catalogue window is opened and later found with FindForm.
const QString ProductWindow = QStringLiteral("frmProduct");

TfrmProduct* openProductWindow(TMainForm& mainForm)
{
    QMdiSubWindow* window = mainForm.FindForm(ProductWindow);
    // Null when the catalogue window is not open, or when its widget is not a TfrmProduct.
    return window ? qobject_cast<TfrmProduct*>(window->widget()) : nullptr;
}

} // namespace

void wireCatalogue(AppContext& context, TMainForm& mainForm)
{
    TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>();
    mainForm.setHandler(MainAction::ProductManager, [&context, &mainForm] {
        mainForm.openDocument(ProductWindow, [&context] {
            auto* window = new TfrmProduct(context);
            // The window is filled once when it is created.
            window->refresh();
            return window;
        });
    });

    mainForm.setHandler(MainAction::ImportProducts, [&context, &mainForm] {
        TfrmImportProd dialog(context, &mainForm);
        execWindowModal(dialog);
        // After the import dialog closes, whatever its result, an open catalogue window reloads
        // its products.
        if (TfrmProduct* window = openProductWindow(mainForm))
            window->reloadProducts();
    });

    mainForm.setHandler(MainAction::ExtendConf, [&context, &mainForm] {
        {
            // The inner scope destroys the dialog before the catalogue window is closed and the
            // lists are reopened.
            TfrmExtend_conf dialog(context, &mainForm);
            execWindowModal(dialog);
        }
        // The categories and lists may have changed under the windows that show them.
        if (QMdiSubWindow* window = mainForm.FindForm(ProductWindow))
            window->close();
        QString error;
        if (!mainForm.lookupLists().open(&error))
            Prompter::instance().message(&mainForm, QStringLiteral("错误"), error, QMessageBox::Critical);
        // Going through trigger() applies the main window's rights check to the TodayOrders action
        // as well.
        mainForm.trigger(MainAction::TodayOrders);
    });

    // Without a workspace, no factory is registered for the "acSpec" page.
    if (workspace) {
        workspace->setViewFactory(QStringLiteral("acSpec"), [&context](QWidget* parent) {
            return new TfrmProductSpecial(context.db(), parent);
        });
    }
}
