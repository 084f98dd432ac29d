// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TicketWiring.h"

#include "app/ui/TMainForm.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "orders/TicketPrinting.h"
#include "orders/ui/QtTicketPrinter.h"
#include "telephony/LineEngine.h"

#include <QPointer>

// The destructor is defined here, where QtTicketPrinter and TicketPrinting are complete types, as
// unique_ptr members require.
TicketWiring::~TicketWiring() = default;

std::unique_ptr<TicketWiring> startTicketPrinting(AppContext& context, TMainForm& mainForm)
{
    auto wiring = std::make_unique<TicketWiring>();
    wiring->paper = std::make_unique<QtTicketPrinter>(context.values->ProgramFolder, &mainForm);
    // The hooks hold a QPointer, so they do nothing with the window once the main window is gone.
    QPointer<TMainForm> form(&mainForm);
    TicketPrinting::Hooks hooks;
    hooks.status = [form](const QString& text) {
        if (form)
            form->setStatusText(text);
    };
    hooks.log = [form](const QString& text) {
        // Every log text goes to Qt's warning output. It goes to the engine's debug log only while
        // the main window has a line engine.
        qWarning("ticket: %s", qPrintable(text));
        if (form && form->lineEngine())
            form->lineEngine()->WriteDebugLog(text);
    };
    // `paper` is passed by reference. Because `printing` is declared after `paper`, it is
    // destroyed first, while the printer it uses still exists.
    wiring->printing = std::make_unique<TicketPrinting>(context.db(), *context.conf, *wiring->paper, std::move(hooks));
    return wiring;
}
