// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/CallWindowStack.h"

#include "telephony/CallWindowLayout.h"
#include "telephony/ui/TfrmInCall.h"

#include <QApplication>
#include <QScreen>

// Places the call windows of busy lines on one screen and tells a call window whether it may take
// the focus. add records windows in the order they come. arrange takes each recorded window that
// is still alive and is either visible or being shown. It measures the window system's frame on
// the window being shown, asks CallWindowLayout for one framed rectangle per window, and applies
// them in recorded order. mayTakeFocus looks only at the application's active window and its
// parents.
CallWindowStack::CallWindowStack(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

void CallWindowStack::add(TfrmInCall* window)
{
    m_windows.emplace_back(window);
}

void CallWindowStack::arrange(TfrmInCall* shown)
{
    // The window being shown counts even before it is visible; windows deleted elsewhere drop out
    // through their null QPointer.
    std::vector<TfrmInCall*> busy;
    for (const QPointer<TfrmInCall>& w : m_windows)
        if (w && (w == shown || w->isVisible()))
            busy.push_back(w);
    if (busy.empty())
        return;
    const QWidget* main = m_mainWindow;
    const QScreen* screen = main && main->screen() ? main->screen() : shown->screen();
    if (!screen)
        return;
    // The layout works on frames: each window's frame adds the window system's border and caption.
    const QMargins frame(shown->geometry().left() - shown->frameGeometry().left(),
                         shown->geometry().top() - shown->frameGeometry().top(),
                         shown->frameGeometry().right() - shown->geometry().right(),
                         shown->frameGeometry().bottom() - shown->geometry().bottom());
    const auto framed = [&frame](const QSize& client) {
        return client + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    };
    const QRect available = screen->availableGeometry();
    // Without a visible main window the windows gather around the middle of the available screen
    // area.
    const QPoint centre = main && main->isVisible() ? main->frameGeometry().center() : available.center();
    const QList<QRect> places = CallWindowLayout::place(
        available, framed(clientSize()), framed(shown->minimumSizeHint()), int(busy.size()), centre);
    for (size_t i = 0; i < busy.size(); ++i) {
        // Each place is a frame rectangle: the client size is the place less the frame, while
        // move() takes the frame's top-left, e.g. margins 8,30,8,8 on a 746x638 place give a
        // 730x600 client.
        const QRect client = places.at(qsizetype(i)).marginsRemoved(frame);
        busy[i]->resize(client.size());
        busy[i]->move(places.at(qsizetype(i)).topLeft());
    }
}

bool CallWindowStack::mayTakeFocus(const TfrmInCall* window) const
{
    // Walks from the active window up its parents and the first call window met decides; with no
    // active window, or none that is or belongs to a call window, the focus is free.
    for (const QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (const auto* call = qobject_cast<const TfrmInCall*>(w))
            return call == window;
    return true;
}
