// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <functional>

// What the voice menu and mailbox screens need from the running lines, handed in at wiring time.
// Unset members stand for a program without lines.
struct VoiceScreenHooks
{
    // The line numbers (line_conf.line_no) of the lines present; empty without lines.
    std::function<QList<int>()> lineNumbers;
    // The id of the next new mailbox, from the counter the line engine takes new lines' mailboxes
    // from; unset: the largest id plus one.
    std::function<int()> nextBoxId;
    // The data folder the messages' recordings are named from; unset: the program folder.
    std::function<QString()> recordingsFolder;
    // A message of today was deleted: the workspace's list of today's calls must read its rows
    // again.
    std::function<void()> todayChanged;
};
