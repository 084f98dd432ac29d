// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeLineView.h"

#include "telephony/LineEngine.h"

namespace {

// Empty for a value outside the four buttons.
QString buttonName(CallButton button)
{
    switch (button) {
    case CallButton::Answer:
        return QStringLiteral("answer");
    case CallButton::HangUp:
        return QStringLiteral("hangup");
    case CallButton::NoRecord:
        return QStringLiteral("norecord");
    case CallButton::Reject:
        return QStringLiteral("reject");
    }
    return QString();
}

} // namespace

void FakeLineView::attach(LineEngine* engine, int line)
{
    m_engine = engine;
    m_line = line;
}

void FakeLineView::addCustomer(const QString& number, int custId, const QString& name)
{
    m_customers.insert(number, {custId, name});
}

void FakeLineView::showInFront()
{
    actions.append(QStringLiteral("show"));
    visible = true;
    // Showing the window runs the lookup, as the real window does.
    LookupCaller();
}

void FakeLineView::hideWindow()
{
    actions.append(QStringLiteral("hide"));
    visible = false;
}

void FakeLineView::closeWindow()
{
    actions.append(QStringLiteral("close"));
    visible = false;
}

void FakeLineView::setCaption(const QString& text)
{
    actions.append(QStringLiteral("caption ") + text);
    caption = text;
}

void FakeLineView::showFirstPage()
{
    actions.append(QStringLiteral("firstPage"));
}

void FakeLineView::setButtonEnabled(CallButton button, bool on)
{
    actions.append(QStringLiteral("%1 %2").arg(buttonName(button), on ? "enabled" : "disabled"));
    enabled[button] = on;
}

void FakeLineView::setButtonVisible(CallButton button, bool on)
{
    actions.append(QStringLiteral("%1 %2").arg(buttonName(button), on ? "shown" : "hidden"));
    shown[button] = on;
}

// Every call is counted and logged, even before attach(); without an engine nothing is reported.
void FakeLineView::LookupCaller()
{
    ++lookups;
    actions.append(QStringLiteral("lookup"));
    if (!m_engine)
        return;
    const LineRecord& r = m_engine->line(m_line);
    // A set lookup error clears both rows and reports the unknown customer id -999 together with
    // the error text.
    if (!m_lookupError.isEmpty()) {
        nameRow.clear();
        locationRow.clear();
        m_engine->callerLookedUp(m_line, -999, m_lookupError);
        return;
    }
    // Matched against the line's PhoneNumber exactly as it is stored.
    const auto found = m_customers.constFind(r.PhoneNumber);
    // As the real lookup: a number of two characters or less never identifies a customer.
    if (r.PhoneNumber.size() > 2 && found != m_customers.cend()) {
        nameRow = found->second;
        m_engine->callerLookedUp(m_line, found->first, QString());
    } else {
        // Unknown callers get -999 and no error. The location row gets the same text whether or
        // not the caller is known, and is left cleared only when the lookup failed.
        nameRow = QStringLiteral("未知");
        m_engine->callerLookedUp(m_line, -999, QString());
    }
    locationRow = QStringLiteral("未知");
}

QString FakeLineView::LocateNumber(const QString& number)
{
    actions.append(QStringLiteral("locate ") + number);
    // The number is only logged; the answer is the one set by setLocation, which is empty until
    // then.
    return m_location;
}

void FakeEngineDisplay::setLineButton(int line, const QString& text, int iconIndex)
{
    buttonHistory.append(QStringLiteral("%1:%2/%3").arg(line).arg(text).arg(iconIndex));
}

void FakeEngineDisplay::setStatusText(const QString& text)
{
    statusHistory.append(text);
}
