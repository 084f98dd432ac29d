// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class LineEngine;

// The automatic voice services (voice menu, mailboxes, outbound calls) as the line engine calls
// them. `line` is the engine's line index; the services read and change the line's record through
// engine.line(line) and use the engine's operations (PlayPrompt, StartTalk, FinishCall) and its
// voice box, clock and database.
class VoiceServices
{
public:
    virtual ~VoiceServices() = default;
    // False while the voice menu and the mailboxes are not built: the screens then offer no
    // switch for them.
    virtual bool available() const { return true; }

    // Loads a menu level into the line's MenuNodes and PlayList (the prompts in key order). The
    // engine asks for the top level (-1) when a call comes in on a voice-menu line and answers
    // with the welcome prompt when the level has nodes.
    virtual void LoadMenuLevel(LineEngine& engine, int line, int parent, bool siblingsOfParent) = 0;
    // A call comes in on a mailbox line: load the line's mailbox and decide MailboxArmed.
    virtual void PrepareMailbox(LineEngine& engine, int line, const QString& number) = 0;
    // DTMF keys from the caller (already trimmed).
    virtual void HandleDigit(LineEngine& engine, int line, const QString& digits) = 0;
    // A prompt ended on a line in state 3 or above.
    virtual void ContinueAfterPlay(LineEngine& engine, int line) = 0;
    // An outbound voice job call ended: 3 delivered, 4 this number failed.
    virtual void SetJobState(LineEngine& engine, int line, int value) = 0;
    // The engine's poll starts and stops: services that place calls of their own run their timers
    // on the engine's clock in between.
    virtual void engineStarted(LineEngine&) {}
    virtual void engineStopped(LineEngine&) {}
};

// No voice services: voice-menu and mailbox lines behave as plain lines.
class NullVoiceServices : public VoiceServices
{
public:
    bool available() const override { return false; }
    void LoadMenuLevel(LineEngine&, int, int, bool) override {}
    void PrepareMailbox(LineEngine&, int, const QString&) override {}
    void HandleDigit(LineEngine&, int, const QString&) override {}
    void ContinueAfterPlay(LineEngine&, int) override {}
    void SetJobState(LineEngine&, int, int) override {}
};
