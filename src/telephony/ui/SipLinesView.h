// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableWidget>
#include <QTimer>

class SipVoiceBox;

// The SIP lines of conf.ini as the settings screen shows them: read-only, one row per line with
// its kind, its account (never the password) and its registration state, refreshed every second.
class SipLinesView : public QTableWidget
{
    Q_OBJECT
public:
    SipLinesView(SipVoiceBox& box, QWidget* parent = nullptr);
    void refresh();

private:
    SipVoiceBox& m_box;
    QTimer m_refresh;
};
