// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/CallWindowStack.h"

#include "telephony/ui/TfrmInCall.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

CallWindowStack::CallWindowStack(QObject* parent) : QObject(parent)
{
    // An operator who clicks another call window while a line rings still sees the ringing one.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &CallWindowStack::focusWindowChanged);
}

void CallWindowStack::add(TfrmInCall* window)
{
    m_windows.emplace_back(window);
}

int CallWindowStack::cascadeIndex(const TfrmInCall* window) const
{
    const auto it = std::find(m_windows.begin(), m_windows.end(), window);
    return it == m_windows.end() ? 0 : int(it - m_windows.begin());
}

void CallWindowStack::raiseWindow(TfrmInCall* window)
{
    std::erase(m_pile, window);
    std::erase_if(m_pile, [](const QPointer<TfrmInCall>& w) { return w.isNull(); });
    m_pile.emplace_back(window);
    window->raise();
}

void CallWindowStack::bringToFront(TfrmInCall* window)
{
    // The other call windows are raised again in their order first: bringing the main window
    // forward for a call must not bury them where no window manager keeps them above it.
    for (TfrmInCall* w : visibleOrder())
        if (w != window)
            raiseWindow(w);
    raiseWindow(window);
    keepRingingOnTop();
}

void CallWindowStack::keepRingingOnTop()
{
    if (m_arranging)
        return;
    m_arranging = true;
    // Ringing windows keep their order among themselves: the call that came in last stays in
    // front of an earlier one.
    const std::vector<TfrmInCall*> pile = visibleOrder();
    for (TfrmInCall* w : pile)
        if (w->isRinging())
            raiseWindow(w);
    m_arranging = false;
}

void CallWindowStack::focusWindowChanged(QWindow* focused)
{
    if (!focused)
        return;
    for (const QPointer<TfrmInCall>& w : m_windows) {
        if (w && w->windowHandle() == focused) {
            if (!w->isRinging())
                bringToFront(w);
            return;
        }
    }
}

std::vector<TfrmInCall*> CallWindowStack::visibleOrder() const
{
    std::vector<TfrmInCall*> order;
    for (const QPointer<TfrmInCall>& w : m_pile)
        if (w && w->isVisible())
            order.push_back(w);
    return order;
}

TfrmInCall* CallWindowStack::frontWindow() const
{
    const std::vector<TfrmInCall*> order = visibleOrder();
    return order.empty() ? nullptr : order.back();
}

QPoint CallWindowStack::cascadedPosition(const QRect& centred, int cascadeIndex, const QRect& available)
{
    const int step = CascadeStep * std::max(0, cascadeIndex);
    if (available.isEmpty())
        return centred.topLeft() + QPoint(step, step);
    // Along each direction the window may start anywhere from `lo` to `hi` and stay on the screen.
    // Each step moves it on by CascadeStep; past `hi` it starts over from `lo`. A window larger
    // than the screen keeps its top left corner (and its caption) on the screen.
    const auto along = [step](int from, int lo, int hi) {
        if (hi <= lo)
            return lo;
        return lo + (std::clamp(from, lo, hi) - lo + step) % (hi - lo + 1);
    };
    return {along(centred.left(), available.left(), available.right() + 1 - centred.width()),
            along(centred.top(), available.top(), available.bottom() + 1 - centred.height())};
}
