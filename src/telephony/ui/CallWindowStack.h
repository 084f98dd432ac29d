// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QWidget;
class QWindow;
class TfrmInCall;

// Keeps the call windows of the lines apart and in a sensible pile. Each line's window opens
// offset from the previous line's (cascaded), so two calls at once never hide each other
// exactly. A window comes to the front when it is shown, but a window whose line is still
// ringing stays above the other call windows until the call is answered or the caller gives
// up: a second call must not disappear behind the one being talked on.
class CallWindowStack : public QObject
{
    Q_OBJECT
public:
    explicit CallWindowStack(QObject* parent = nullptr);

    // Windows join in line order; a window's place in the cascade is its order of joining.
    void add(TfrmInCall* window);
    int cascadeIndex(const TfrmInCall* window) const;

    // Brings `window` to the front, then every other ringing window above it.
    void bringToFront(TfrmInCall* window);
    // Puts every visible ringing window above the other call windows (without taking the focus).
    void keepRingingOnTop();

    // The visible call windows from back to front, as this stack last arranged them.
    std::vector<TfrmInCall*> visibleOrder() const;
    TfrmInCall* frontWindow() const;

    // Where the window at `cascadeIndex` goes: `centred` moved down and right by one step per
    // index, kept on `available` (a screen's free area): a window that would leave it on one
    // side starts over from the other.
    static QPoint cascadedPosition(const QRect& centred, int cascadeIndex, const QRect& available);
    static constexpr int CascadeStep = 40;

private:
    void raiseWindow(TfrmInCall* window);
    void focusWindowChanged(QWindow* focused);

    std::vector<QPointer<TfrmInCall>> m_windows; // in line order
    std::vector<QPointer<TfrmInCall>> m_pile;    // back to front
    bool m_arranging = false;
};
