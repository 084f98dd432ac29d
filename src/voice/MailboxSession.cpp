// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/MailboxSession.h"

#include "data/VoicePromptSeed.h"
#include "telephony/LineEngine.h"
#include "telephony/RecordingPaths.h"
#include "voice/MailboxAccess.h"
#include "voice/MenuPlayer.h"
#include "voice/VoiceMessageStore.h"

#include <algorithm>

namespace {

// Node types of the playback menu.
constexpr int NextMessage = 11;
constexpr int RepeatMessage = 12;
constexpr int PreviousMessage = 13;
constexpr int LastMessage = 14;
constexpr int FirstMessage = 15;

// While keying, '*' wipes what was entered so far and '#' ends the entry.
const QChar Clear = QLatin1Char('*');
const QChar Done = QLatin1Char('#');

// Built anew on each use from the engine's database and the data folder of its current record
// folder.
VoiceMessageStore messageStore(LineEngine& engine)
{
    return VoiceMessageStore(engine.database(), RecordingPaths::dataFolderOf(engine.settings().RecordFolder));
}

} // namespace

void MailboxSession::boxNumberKey(LineEngine& engine, int line, QChar key) const
{
    LineRecord& r = engine.line(line);
    if (key == Clear) {
        r.EnteredBoxNumber.clear();
    } else if (key == Done) {
        // The box number is not checked here; a wrong one shows only at login().
        m_menu.load(engine, line, ReservedLead::AskPassword, false);
        r.VoiceStep = VoiceSteps::Pin;
        r.RepeatMenu = 0;
        m_menu.playFirst(engine, line);
    } else {
        r.EnteredBoxNumber += key;
    }
}

void MailboxSession::pinKey(LineEngine& engine, int line, QChar key) const
{
    LineRecord& r = engine.line(line);
    if (key == Clear)
        r.EnteredPassword.clear();
    else if (key == Done)
        login(engine, line);
    else
        r.EnteredPassword += key;
}

void MailboxSession::login(LineEngine& engine, int line) const
{
    LineRecord& r = engine.line(line);
    // A MailboxAccess is built for each login. The line number is passed along, so only this
    // line's mailboxes can open.
    const MailboxAccess::Login result = MailboxAccess(engine.database(), engine.settings().ProgramFolder)
                                            .login(r.EnteredBoxNumber, r.EnteredPassword, r.LineNo);
    // The PIN is not kept a moment longer than its check.
    r.EnteredPassword.clear();

    if (result.boxId) {
        QString error;
        // Only unheard messages are loaded. A read failure is reported and then treated as no
        // messages, so the caller hears the "no new message" prompt.
        const auto messages = messageStore(engine).unheard(*result.boxId, &error);
        if (!messages)
            MenuPlayer::report(engine, line, QStringLiteral("读取语音留言"), error);
        r.Messages = messages.value_or(QList<TRecFile>{});
        r.MessageIndex = 0;
        r.RepeatMenu = 1;
        if (!r.Messages.isEmpty()) {
            m_menu.load(engine, line, ReservedLead::PlaybackMenu, false);
            r.VoiceStep = VoiceSteps::Menu;
            r.PlayIndex = -1;
            // The first message plays at once. MessageIndex 0 matches it, so playMessage() moves
            // on from there.
            engine.PlayPrompt(line, r.Messages.first().rec_file);
        } else {
            m_menu.load(engine, line, ReservedLead::NoNewMessage, false);
            r.VoiceStep = VoiceSteps::PlayingMessage;
            m_menu.playFirst(engine, line);
        }
        return;
    }

    if (result.refusal == MailboxAccess::Refusal::DatabaseError)
        MenuPlayer::report(engine, line, QStringLiteral("查询语音信箱"), result.detail);
    else if (result.refusal == MailboxAccess::Refusal::NoPinSet)
        engine.reportLineProblem(
            QStringLiteral("语音信箱%1没有设置密码，不能用电话收听留言，请在语音信箱管理中设置密码")
                .arg(result.detail));
    // Every refusal counts, a database error too. At MaxFailedLogins the call ends instead of
    // asking again.
    if (++r.FailedLogins >= MaxFailedLogins) {
        engine.FinishCall(line);
        return;
    }
    // The box number is wiped, so the next try starts from an empty number at the BoxNumber step.
    r.EnteredBoxNumber.clear();
    m_menu.load(engine, line, ReservedLead::WrongBoxOrPassword, false);
    r.VoiceStep = VoiceSteps::BoxNumber;
    r.RepeatMenu = 0;
    m_menu.playFirst(engine, line);
}

void MailboxSession::playMessage(LineEngine& engine, int line, int nodeType) const
{
    LineRecord& r = engine.line(line);
    // Only a caller who opened a mailbox with messages has any to move through.
    if (r.Messages.isEmpty())
        return;
    // count is at least 1 here, so count - 1 below is a valid index.
    const int count = int(r.Messages.size());
    int index = r.MessageIndex;
    switch (nodeType) {
    case NextMessage:
        // Moves wrap around: with 3 messages, next from index 2 gives 0, and previous from 0 gives
        // 2.
        index = index + 1 >= count ? 0 : index + 1;
        break;
    case RepeatMessage:
        // Repeat replays the current message, or the first one if the index ran past the end.
        index = index >= count ? 0 : index;
        break;
    case PreviousMessage:
        index = index - 1 < 0 ? count - 1 : index - 1;
        break;
    case LastMessage:
        index = count - 1;
        break;
    case FirstMessage:
        index = 0;
        break;
    default:
        return;
    }
    r.VoiceStep = VoiceSteps::PlayingMessage;
    r.PlayIndex = -1;
    r.RepeatMenu = 1;
    // The clamp keeps the index inside the list, even if MessageIndex held an out-of-range value
    // before the move.
    r.MessageIndex = std::clamp(index, 0, count - 1);
    engine.PlayPrompt(line, r.Messages.at(r.MessageIndex).rec_file);
}

void MailboxSession::markHeard(LineEngine& engine, int line) const
{
    LineRecord& r = engine.line(line);
    r.VoiceStep = VoiceSteps::Menu;
    // Marking is skipped when there is no current message, such as with an empty list; the menu
    // still plays. A marked message stays in r.Messages, so it can be replayed during this call.
    if (r.MessageIndex >= 0 && r.MessageIndex < r.Messages.size()) {
        QString error;
        if (!messageStore(engine).markHeard(r.Messages.at(r.MessageIndex).call_id, &error))
            MenuPlayer::report(engine, line, QStringLiteral("标记留言为已听"), error);
    }
    r.RepeatMenu = 1;
    m_menu.playFirst(engine, line);
}
