// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderTicketSink.h"
#include "orders/RawTicketSink.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IniFile;
struct PrinterTarget;
struct TicketJob;
struct TicketLayout;

// Paper output of tickets: the system's printers and the screen preview. The screens side
// implements it with Qt's print support; the core only decides what goes where.
class TicketPaperOutput
{
public:
    struct Outcome
    {
        QString message; // for the status bar: where the ticket went, or why it did not print
        bool failed = false;
    };

    virtual ~TicketPaperOutput() = default;
    // Prints without any dialog on the system printer `printerName` (empty: the default
    // printer). Must not block the operator with a dialog.
    virtual Outcome print(const TicketJob& job, const TicketLayout& layout, int copies, const QString& printerName) = 0;
    // The screen preview with the print dialog; returns when the operator closes it.
    virtual void preview(const TicketJob& job, const TicketLayout& layout, int copies) = 0;
};

// Prints delivery tickets: after every saved order (straight to the printer) and on demand from
// the order query (preview). The settings are read from conf.ini [print] for every job. Nothing
// here can lose an order: a ticket that cannot print is reported in the status bar and the
// debug log, and the order stays as it was stored.
class TicketPrinting : public OrderTicketSink
{
public:
    struct Hooks
    {
        std::function<void(const QString&)> status; // the main window's status bar
        std::function<void(const QString&)> log;    // the debug log
    };
    using SinkFactory = std::function<std::unique_ptr<RawTicketSink>(const PrinterTarget&)>;

    TicketPrinting(QSqlDatabase db, const IniFile& conf, TicketPaperOutput& paper, Hooks hooks,
                   SinkFactory sinks = &RawTicketSink::create);
    ~TicketPrinting() override;

    // Order entry's call after each save: the ticket of that order, straight to the printer.
    void orderSaved(int orderId) override;
    // The tickets of the orders in `orderList` ("193,194"): straight to the printer (direct) or
    // into the preview. Orders that do not exist print nothing; no order at all prints nothing.
    void printOrders(const QString& orderList, bool direct);

    // The job of the current settings for `orderList`. False with the reason in *error when
    // the orders cannot be read.
    bool buildJob(const QString& orderList, TicketJob* job, QString* error) const;

private:
    void report(const QString& text, bool failure);
    void sendRaw(const TicketJob& job, const TicketLayout& layout, int copies, const PrinterTarget& target);

    QSqlDatabase m_db;
    const IniFile& m_conf;
    TicketPaperOutput& m_paper;
    Hooks m_hooks;
    SinkFactory m_sinks;
    // Raw jobs still on their way to the printer; finished ones are dropped with the next job.
    struct Pending
    {
        std::unique_ptr<RawTicketSink> sink;
        bool finished = false;
    };
    std::vector<std::unique_ptr<Pending>> m_pending;
};
