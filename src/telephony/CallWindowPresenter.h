// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class EngineDisplay;
class LineView;
struct EngineSettings;

// How a line's call window comes up for a call: its caption and buttons, and whether it is shown
// in front, only filled in (ifshowform), or announced by a notice while another program is in use
// (ifoutform). Every function accepts a line without a window and then does nothing.
class CallWindowPresenter
{
public:
    // Both references must outlive the presenter.
    CallWindowPresenter(EngineDisplay& display, const EngineSettings& settings);

    static void hide(LineView* view);
    // An incoming call from `caller`: the window on its first page with the buttons of a ringing
    // call; answer and hang-up only for a headset.
    static void prepareIncoming(LineView* view, const QString& caller, bool headset);
    // Brings an incoming call to the operator.
    void presentIncoming(LineView* view, const QString& caller) const;
    // The number of a call being talked on came late.
    void showLateCaller(LineView* view, const QString& caller) const;
    // An outgoing call to `called`: prepared and brought to the operator.
    void presentOutgoing(LineView* view, const QString& called, bool headset) const;
    // A logged call shown on a free line, without the buttons that act on a live call.
    static void showLogged(LineView* view, int lineNo);

private:
    EngineDisplay& m_display;
    const EngineSettings& m_settings;
};
