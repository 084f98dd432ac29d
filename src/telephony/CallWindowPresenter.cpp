// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallWindowPresenter.h"

#include "telephony/CallerLookup.h"
#include "telephony/EngineSettings.h"
#include "telephony/LineView.h"

CallWindowPresenter::CallWindowPresenter(EngineDisplay& display, const EngineSettings& settings)
    : m_display(display), m_settings(settings)
{
}

// Does nothing for a line without a window, and only hides a window that is visible.
void CallWindowPresenter::hide(LineView* v)
{
    if (v && v->isVisible())
        v->hideWindow();
}

// Sets only the caption, the page and the buttons; the window is not brought up here, since
// presentIncoming does that. No record and reject are always offered for a ringing call, while
// answer and hang-up depend on `headset`.
void CallWindowPresenter::prepareIncoming(LineView* v, const QString& caller, bool headset)
{
    if (!v)
        return;
    v->setCaption(QStringLiteral("来电号码") + caller + QStringLiteral("..."));
    v->showFirstPage();
    v->setButtonEnabled(CallButton::NoRecord, true);
    v->setButtonVisible(CallButton::NoRecord, true);
    v->setButtonEnabled(CallButton::Reject, true);
    v->setButtonVisible(CallButton::Reject, true);
    v->setButtonVisible(CallButton::Answer, headset);
    v->setButtonVisible(CallButton::HangUp, headset);
}

void CallWindowPresenter::presentIncoming(LineView* v, const QString& caller) const
{
    if (!v)
        return;
    // Three ways to bring a call up. With ifshowform the window is only filled in. With ifoutform
    // and another program in front, the window is filled in and a notice names the caller and
    // location. Otherwise the application is restored and the window is put in front.
    if (m_settings.ifshowform) {
        v->LookupCaller();
    } else if (m_settings.ifoutform && !m_display.isApplicationActive()) {
        v->LookupCaller();
        // The location is looked up from the national form of the number, with a leading +86 or
        // 0086 removed.
        const QString location = v->LocateNumber(CallerLookup::nationalNumber(caller));
        m_display.showNotice(QStringLiteral("有电话[") + caller + QStringLiteral("]呼入\n[") + location +
                             QStringLiteral("]"));
    } else {
        m_display.restoreApplication();
        v->showInFront();
    }
}

void CallWindowPresenter::showLateCaller(LineView* v, const QString& caller) const
{
    if (!v)
        return;
    // Hides the window before captioning it again, so presentIncoming brings it up afresh with the
    // number that came late.
    hide(v);
    v->setCaption(QStringLiteral("来电号码") + caller + QStringLiteral("..."));
    v->showFirstPage();
    presentIncoming(v, caller);
}

void CallWindowPresenter::presentOutgoing(LineView* v, const QString& called, bool headset) const
{
    if (!v)
        return;
    v->setCaption(QStringLiteral("正在呼叫") + called + QStringLiteral("..."));
    v->showFirstPage();
    v->setButtonEnabled(CallButton::NoRecord, true);
    v->setButtonVisible(CallButton::NoRecord, true);
    // An outgoing call cannot be rejected or answered, so those buttons go. Hang-up stays only for
    // a headset.
    v->setButtonEnabled(CallButton::Reject, false);
    v->setButtonVisible(CallButton::Reject, false);
    v->setButtonVisible(CallButton::Answer, false);
    v->setButtonVisible(CallButton::HangUp, headset);
    // Outgoing calls have no notice branch: with ifshowform the window is only filled in, and
    // otherwise it always comes to the front.
    if (m_settings.ifshowform)
        v->LookupCaller();
    else
        v->showInFront();
}

void CallWindowPresenter::showLogged(LineView* v, int lineNo)
{
    if (!v)
        return;
    v->setCaption(QString::number(lineNo) + QStringLiteral("号线路最近一次通话记录"));
    v->showFirstPage();
    // All four buttons that act on a live call are hidden, since a logged call has nothing to act
    // on.
    for (CallButton button :
         {CallButton::HangUp, CallButton::NoRecord, CallButton::Reject, CallButton::Answer})
        v->setButtonVisible(button, false);
    v->showInFront();
}
