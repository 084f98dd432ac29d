// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/TicketPrinting.h"

#include "common/IniFile.h"
#include "orders/EscPosTicket.h"
#include "orders/Ticket.h"
#include "orders/TicketLayout.h"
#include "orders/TicketSettings.h"

#include <algorithm>

// Only references to conf and paper are kept, so both must outlive this object.
TicketPrinting::TicketPrinting(QSqlDatabase db, const IniFile& conf, TicketPaperOutput& paper, Hooks hooks,
                               SinkFactory sinks)
    : m_db(std::move(db)), m_conf(conf), m_paper(paper), m_hooks(std::move(hooks)), m_sinks(std::move(sinks))
{
}

TicketPrinting::~TicketPrinting() = default;

// Always a direct print of the single saved order.
void TicketPrinting::orderSaved(int orderId)
{
    printOrders(QString::number(orderId), true);
}

// The settings are read again for each job, so shop, service and layout follow the latest settings
// page. When load() fails, job->tickets is left empty.
bool TicketPrinting::buildJob(const QString& orderList, TicketJob* job, QString* error) const
{
    const TicketSettings settings = TicketSettings::load(m_conf);
    job->shop = settings.shop;
    job->service = settings.service;
    return TicketQuery::load(m_db, TicketQuery::parseOrderList(orderList), &job->tickets, error);
}

// A failed read is reported and logged. An empty ticket list, meaning no valid or existing order,
// ends quietly with no message.
void TicketPrinting::printOrders(const QString& orderList, bool direct)
{
    TicketJob job;
    QString error;
    if (!buildJob(orderList, &job, &error)) {
        report(QStringLiteral("配送单打印失败：") + error, true);
        return;
    }
    if (job.tickets.isEmpty())
        return;
    const TicketSettings settings = TicketSettings::load(m_conf);
    const TicketLayout& layout = settings.layout();
    const int copies = settings.printedCopies();
    // The preview needs only the layout and copies; the printer setting is not consulted.
    if (!direct) {
        m_paper.preview(job, layout, copies);
        return;
    }
    const PrinterTarget target = settings.target();
    switch (target.kind) {
    case PrinterTarget::Kind::RawTcp:
    case PrinterTarget::Kind::RawDevice:
        sendRaw(job, layout, copies, target);
        return;
    case PrinterTarget::Kind::Invalid:
        // The message quotes the trimmed setting as written, not the parsed name.
        report(QStringLiteral("配送单打印失败：打印机设置“") + settings.printer.trimmed() + QStringLiteral("”无效"), true);
        return;
    case PrinterTarget::Kind::SystemNamed:
    case PrinterTarget::Kind::SystemDefault: {
        // For SystemDefault, parse() leaves the name empty, which print() takes as the default
        // printer.
        const TicketPaperOutput::Outcome outcome = m_paper.print(job, layout, copies, target.name);
        report(outcome.message, outcome.failed);
        return;
    }
    }
}

// Sinks that have already reported are freed here, not inside their own callback. That keeps a
// sink alive until it has called `done`.
void TicketPrinting::sendRaw(const TicketJob& job, const TicketLayout& layout, int copies, const PrinterTarget& target)
{
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [](const auto& p) { return p->finished; }),
                    m_pending.end());
    auto pending = std::make_unique<Pending>();
    pending->sink = m_sinks(target);
    if (!pending->sink) {
        report(QStringLiteral("配送单打印失败：无法使用打印机") + target.name, true);
        return;
    }
    // The Pending object is owned through a unique_ptr, so this pointer stays valid when the
    // vector grows. The callback captures `this` and `raw`; both live as long as this
    // TicketPrinting, which owns the sink.
    Pending* raw = pending.get();
    m_pending.push_back(std::move(pending));
    // Names the printer in the success message: the host followed by ":9100" when no port was
    // given, or the cleaned device path.
    const QString where = target.kind == PrinterTarget::Kind::RawTcp
                              ? target.name + QLatin1Char(':') + QString::number(target.port)
                              : target.name;
    raw->sink->send(EscPosTicket::build(job, layout, copies), [this, raw, where](const QString& error) {
        raw->finished = true;
        if (error.isEmpty())
            report(QStringLiteral("配送单已发送到打印机") + where, false);
        else
            report(QStringLiteral("配送单打印失败：") + error, true);
    });
}

// An empty text, such as an outcome without a message, shows nothing. Every message goes to the
// status bar; only failures go to the log.
void TicketPrinting::report(const QString& text, bool failure)
{
    if (text.isEmpty())
        return;
    if (m_hooks.status)
        m_hooks.status(text);
    if (failure && m_hooks.log)
        m_hooks.log(text);
}
