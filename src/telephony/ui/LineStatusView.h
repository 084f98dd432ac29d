// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <vector>

// Lines that are set in conf.ini (SIP lines, modems) as the settings screen shows them: read-only,
// one row per line, refreshed every second so that a state that changes (a registration, a modem
// pulled out) is seen while the screen is open.
class LineStatusView : public QTableWidget
{
    Q_OBJECT
public:
    using Rows = std::function<std::vector<QStringList>()>;

    LineStatusView(const QString& objectName, const QStringList& headers, Rows rows,
                   QWidget* parent = nullptr);
    void refresh();

private:
    Rows m_rows;
    QTimer m_refresh;
};
