// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/LineStates.h"
#include "telephony/LineView.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <utility>

class LineEngine;

// A call window that remembers what the engine did to it. Its customer lookup answers from a
// small table of known numbers, and showing it runs the lookup, as the real window does when it
// comes up on its first page.
class FakeLineView : public LineView
{
public:
    // The line whose PhoneNumber the lookup reads and whose CustId it sets.
    void attach(LineEngine* engine, int line);
    void addCustomer(const QString& number, int custId, const QString& name);
    // Every lookup from now on fails with this database error (none when empty).
    void failLookups(const QString& error) { m_lookupError = error; }
    // What LocateNumber answers for every number.
    void setLocation(const QString& text) { m_location = text; }

    void showInFront() override;
    void hideWindow() override;
    bool isVisible() const override { return visible; }
    void closeWindow() override;
    void setCaption(const QString& text) override;
    void showFirstPage() override;
    void setButtonEnabled(CallButton button, bool enabled) override;
    void setButtonVisible(CallButton button, bool shown) override;
    void LookupCaller() override;
    QString LocateNumber(const QString& number) override;
    QString customerName() const override { return nameRow; }
    QString locationText() const override { return locationRow; }
    void resetLastOrder() override { lastOrderId = -999; }
    void resetCustomer() override
    {
        nameRow.clear();
        locationRow.clear();
    }

    // Everything the engine asked for, in order ("show", "close", "caption 来电号码...", ...).
    QStringList actions;
    bool visible = false;
    QString caption;
    std::map<CallButton, bool> enabled;
    std::map<CallButton, bool> shown;
    QString nameRow;
    QString locationRow;
    int lastOrderId = 0;
    int lookups = 0;

private:
    LineEngine* m_engine = nullptr;
    int m_line = 0;
    QMap<QString, std::pair<int, QString>> m_customers;
    QString m_location;
    QString m_lookupError;
};

// The main window's side: line buttons, status bar, notices.
class FakeEngineDisplay : public EngineDisplay
{
public:
    void setLineButton(int line, const QString& text, int iconIndex) override;
    void setStatusText(const QString& text) override;
    void showNotice(const QString& text) override { notices.append(text); }
    void showLastingNotice(const QString& text) override { lastingNotices.append(text); }
    bool isApplicationActive() const override { return active; }
    void restoreApplication() override { ++restores; }

    // "line:text/icon" for every change of a line button.
    QStringList buttonHistory;
    QStringList statusHistory;
    QStringList notices;
    QStringList lastingNotices;
    bool active = true;
    int restores = 0;
};

// Test messages show a line state by its name and number.
inline std::ostream& operator<<(std::ostream& out, LineStateCode state)
{
    return out << LineStates::text(state).toStdString() << '(' << LineStates::code(state) << ')';
}
