// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/ui/SmsCustomerPage.h"

#include "common/ui/Prompter.h"
#include "customers/CustomerRecords.h"
#include "sms/SmsRecordLog.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {
// More than a screen's worth: the records view has the rest.
constexpr int ShownMessages = 500;
} // namespace

QWidget* smsCustomerPage(const QSqlDatabase& db, QWidget* parent, int custId)
{
    // A read-only table of four columns: time, number, status and text. Name and port are left out
    // because the page belongs to one customer.
    auto* grid = new QTableWidget(0, 4, parent);
    grid->setObjectName(QStringLiteral("gridCustomerSms"));
    grid->setHorizontalHeaderLabels({QStringLiteral("发送/接收时间"), QStringLiteral("号码"),
                                     QStringLiteral("状态"), QStringLiteral("短信内容")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 150);
    QStringList numbers;
    // A negative custId gives no numbers, so forNumbers runs no query and the grid stays empty.
    if (custId >= 0)
        for (const CustomerNumber& phone : CustomerRecords::phones(db, custId))
            numbers << phone.Tel;
    QString error;
    const QList<SmsRecordRow> rows = SmsRecordLog::forNumbers(db, numbers, ShownMessages, &error);
    // A failed query shows a message box but still returns the grid, which is then empty.
    if (!error.isEmpty())
        Prompter::instance().message(parent, QStringLiteral("错误"), error, QMessageBox::Critical);
    // The number of rows is at most ShownMessages, since forNumbers applies that as its limit.
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const SmsRecordRow& r = rows.at(i);
        const QStringList cells{r.SmsTime, r.PhoneNumber, r.Status, r.SmsContent};
        // Each cell is a new item that the table takes ownership of.
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    return grid;
}
