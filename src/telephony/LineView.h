// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

enum class CallButton
{
    Answer,
    HangUp,
    NoRecord,
    Reject,
};

// What the line engine does to a line's call window. The window implements it; tests use a fake.
// The window reads the line's record through the engine (PhoneNumber for the lookup) and writes
// CustId back into it.
class LineView
{
public:
    virtual ~LineView() = default;

    // Shows the window in front; showing it on its first page runs the customer lookup.
    virtual void showInFront() = 0;
    virtual void hideWindow() = 0;
    virtual bool isVisible() const = 0;
    // The call is over: the window closes (it is only hidden, to be reused).
    virtual void closeWindow() = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void showFirstPage() = 0;
    virtual void setButtonEnabled(CallButton button, bool enabled) = 0;
    virtual void setButtonVisible(CallButton button, bool visible) = 0;

    // Fills the customer rows for the line's PhoneNumber and sets the line's CustId (-999 when
    // no customer matches).
    virtual void LookupCaller() = 0;
    // Province/city or area name of a number; empty when unknown.
    virtual QString LocateNumber(const QString& number) = 0;
    // The customer-name and location rows as they stand, logged with the call.
    virtual QString customerName() const = 0;
    virtual QString locationText() const = 0;
    // The window forgets the customer's last order (id -999).
    virtual void resetLastOrder() = 0;
    // The customer rows go blank: the line's next call starts with nobody.
    virtual void resetCustomer() = 0;
};

// What the line engine does to the main window around the lines.
class EngineDisplay
{
public:
    virtual ~EngineDisplay() = default;

    // The line's toolbar button; iconIndex refers to the phone image list.
    virtual void setLineButton(int line, const QString& text, int iconIndex) = 0;
    virtual void setStatusText(const QString& text) = 0;
    // A notice that does not take the focus from the program the operator is using.
    virtual void showNotice(const QString& text) = 0;
    // A warning about a fault the operator must not miss (recordings failing): it stays on the
    // screen until it is clicked.
    virtual void showLastingNotice(const QString& text) = 0;
    virtual bool isApplicationActive() const = 0;
    // Brings the main window back from minimised or hidden.
    virtual void restoreApplication() = 0;
};
