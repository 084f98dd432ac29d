// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/VoiceServices.h"
#include "voice/MailboxSession.h"
#include "voice/MenuPlayer.h"
#include "voice/OutboundCalls.h"

#include <QChar>

struct TSpeechLead;

// The voice menu and the voice mailboxes of the lines, as the line engine calls them: a line in
// voice-menu mode answers with the welcome and leads the caller through the menu tree by keys; a
// line in mailbox mode answers after its rings with the greeting and the mailbox menu. Callers
// leave messages (recorded by the engine like every call, logged with call_type 2) and owners
// hear them after entering the mailbox number and PIN, or are called about them; voice jobs call
// customers and play them a recording (OutboundCalls). The state of each call lives in the
// line's record and the voice jobs are the engine's: one object serves every line.
class VoiceLineServices : public VoiceServices
{
public:
    void LoadMenuLevel(LineEngine& engine, int line, int parent, bool siblingsOfParent) override;
    void PrepareMailbox(LineEngine& engine, int line, const QString& number) override;
    void HandleDigit(LineEngine& engine, int line, const QString& digits) override;
    void ContinueAfterPlay(LineEngine& engine, int line) override;
    void SetJobState(LineEngine& engine, int line, int value) override;
    // The message notices and the voice jobs run while the engine polls.
    void engineStarted(LineEngine& engine) override;
    void engineStopped(LineEngine& engine) override;

    OutboundCalls& outbound() { return m_outbound; }

private:
    void handleKey(LineEngine& engine, int line, QChar key);
    void chooseNode(LineEngine& engine, int line, const TSpeechLead& node);
    // The caller is put through to the node's extension; the engine takes the answer.
    void transfer(LineEngine& engine, int line, const TSpeechLead& node, int voiceStep);
    // The prompt before a message has ended (or there was none): the message is recorded.
    void startMessage(LineEngine& engine, int line);

    MenuPlayer m_menu;
    MailboxSession m_mailbox{m_menu};
    OutboundCalls m_outbound;
};
