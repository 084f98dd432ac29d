// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>

class LineEngine;
class MenuPlayer;

// A caller at a mailbox: enters the mailbox number and the PIN, each ended by "#" ("*" starts
// the entry again), then hears the unheard messages and moves through them with the keys of the
// playback menu. A wrong number or PIN leads back to the number; the third in one call ends the
// call, so nobody can try PINs one after another on one call.
class MailboxSession
{
public:
    static constexpr int MaxFailedLogins = 3;

    explicit MailboxSession(const MenuPlayer& menu) : m_menu(menu) {}

    void boxNumberKey(LineEngine& engine, int line, QChar key) const;
    void pinKey(LineEngine& engine, int line, QChar key) const;
    // The playback keys (node types 11 to 15): the next, the same, the previous, the last or the
    // first message plays; the list wraps round at both ends.
    void playMessage(LineEngine& engine, int line, int nodeType) const;
    // Node type 16: the message being heard is marked heard, and the playback menu plays again.
    void markHeard(LineEngine& engine, int line) const;

private:
    void login(LineEngine& engine, int line) const;

    const MenuPlayer& m_menu;
};
