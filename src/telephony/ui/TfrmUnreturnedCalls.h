// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLog.h"

#include <QDate>
#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QTableWidget;

// "未回电": today's missed calls that nobody has returned yet, newest first, with the customer and
// where the number is from; "回拨" dials the selected caller back.
class TfrmUnreturnedCalls : public QDialog
{
    Q_OBJECT
public:
    TfrmUnreturnedCalls(const QSqlDatabase& db, std::function<QDate()> today,
                        std::function<void(const QString& number)> dial, QWidget* parent = nullptr);

    // Reads the list again (a call was logged, or a number was called back).
    void reload();
    const QList<CallLogRow>& calls() const { return m_calls; }
    QTableWidget* grid() const { return m_grid; }
    // "回拨": dials the selected call's number.
    void dialSelected();

private:
    QSqlDatabase m_db;
    std::function<QDate()> m_today;
    std::function<void(const QString&)> m_dial;
    QList<CallLogRow> m_calls;
    QTableWidget* m_grid = nullptr;
};
