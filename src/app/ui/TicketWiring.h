// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

struct AppContext;
class QtTicketPrinter;
class TicketPrinting;
class TMainForm;

// Delivery tickets for the running program: printed through the system's printers or a raw
// receipt printer as conf.ini [print] says, reported in the main window's status bar and, when
// the debug log is on, in debug.log.
//
// Order entry gets `printing` as its OrderTicketSink and calls orderSaved() after every save; the
// order query calls printing->printOrders(ids, false) for the preview. Destroy before the main
// window.
struct TicketWiring
{
    std::unique_ptr<QtTicketPrinter> paper;
    std::unique_ptr<TicketPrinting> printing;
    ~TicketWiring();
};

std::unique_ptr<TicketWiring> startTicketPrinting(AppContext& context, TMainForm& mainForm);
