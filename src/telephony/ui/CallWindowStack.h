// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QSize>
#include <vector>

class QWidget;
class TfrmInCall;

// Keeps the call windows of the lines apart on the screen and decides whether a window that comes
// up may take the input focus. Whenever a call window is shown, the windows of every busy line are
// placed anew by CallWindowLayout (side by side, tiled on a small screen), in line order. A window
// that comes up while the operator works in another call window (or in one of its order windows)
// leaves the focus where it is: the operator keeps typing the order of the first call while the
// second one rings.
class CallWindowStack
{
public:
    // `mainWindow` (the one call window centres on, whose screen they share) must outlive the stack.
    explicit CallWindowStack(QWidget* mainWindow);

    // The client size a call window is made for; the stack makes it smaller only to keep the
    // calls side by side.
    static QSize clientSize() { return {730, 600}; }

    // Windows join in line order.
    void add(TfrmInCall* window);

    // Places `shown` and every other visible call window on the main window's screen.
    void arrange(TfrmInCall* shown);
    // False while the operator works in a call window other than `window`, or in a window that
    // belongs to one (an order window, a question of it).
    bool mayTakeFocus(const TfrmInCall* window) const;

private:
    QPointer<QWidget> m_mainWindow;
    std::vector<QPointer<TfrmInCall>> m_windows; // in line order
};
