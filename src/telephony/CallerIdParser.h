// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// Who is calling, as a modem's caller ID tells it.
struct CallerId
{
    // Digits with a leading '+' when the exchange sent one ("+8613905912345"), or "P" (the
    // caller withheld the number) or "O" (not available).
    QString number;
    QString name;
    QString date; // MMDD as sent
    QString time; // HHMM as sent

    bool operator==(const CallerId&) const = default;
};

// Reads caller ID from the lines a modem sends between its rings, in the forms modems use:
// - formatted, one item a line: "DATE = 0321", "TIME = 1405", "NMBR = 13905912345", "NAME = ...";
// - the same items on one line: "DATE=0321 TIME=1405 NMBR=13905912345";
// - unformatted: the message of the exchange in hexadecimal (single or multiple data message
//   format), alone on its line or after "MESG =", checked by its checksum.
// The caller is known as soon as the number is: takeLine returns it at that line, with the date and
// time seen before it in the same block; a name that follows is not waited for. A number with
// visual separators loses them; anything that is neither a number nor O/P is no caller. Lines of
// other text (answers, noise) are passed over.
class CallerIdParser
{
public:
    // `isCallerIdText` (optional) tells whether the line was caller ID, even one without a number.
    std::optional<CallerId> takeLine(const QString& line, bool* isCallerIdText = nullptr);
    // A new call: what the last block left (its date, time, name) is forgotten.
    void reset() { m_block = {}; }

    // The number as the line announces it, or empty for text that is no number.
    static QString cleanNumber(const QString& text);

private:
    std::optional<CallerId> takeFormatted(const QString& line, bool* found);
    std::optional<CallerId> takeMessage(const QString& hex, bool* found);

    CallerId m_block;
};
