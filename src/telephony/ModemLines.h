// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cuts what a modem sends in command state into its lines, however the serial port splits the
// bytes: a line ends at CR or LF, empty lines are dropped, and the part of a line that has not
// ended yet waits for the next read. A voice modem's shielded event (DLE and one character, such
// as DLE R for a ring) comes out as a line of its own: DleMark followed by the character.
class ModemLines
{
public:
    static constexpr char16_t DleMark = 0x10;
    // A line that grows beyond this without ending is noise on the line: it is dropped up to its end.
    static constexpr int MaxLineBytes = 512;

    QStringList feed(const QByteArray& bytes);
    // The next line that ends in `bytes` from `at` on, with `at` moved past it; empty when the
    // bytes ran out first (then `at` is bytes.size()). For a reader that must stop after a line,
    // because what follows it is no text (a modem's sound after CONNECT).
    QString takeLine(const QByteArray& bytes, qsizetype& at);
    // Forgets the unfinished line (the port was closed or switched to sound).
    void clear();

private:
    QByteArray m_partial;
    bool m_dle = false;
    bool m_overlong = false;
};
