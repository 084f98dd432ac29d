// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The text rules every SMS goes through: how a message is kept on one line (queue files,
// records, logs), how a number loses the country's prefix, and how a text is cut into parts.
namespace SmsText {

// One line for a queue file, a record or a log: every carriage return becomes a space and every
// line feed "~".
QString toOneLine(const QString& text);
// The text to send from such a line: every "~" becomes a line feed.
QString fromOneLine(const QString& line);
// The number without a leading "+86", as records and customer look-ups keep it.
QString withoutCountryPrefix(const QString& number);

// What the composer lets the user type: 138 bytes in GBK, so 138 ASCII or 69 Chinese
// characters. A character outside ASCII counts two bytes, as GBK stores it.
inline constexpr int ComposerByteLimit = 138;
int composerBytes(const QString& text);
// The longest beginning of `text` within `limit` bytes; a surrogate pair is never split.
QString cutToBytes(const QString& text, int limit);

// "导入号码": every line of a text file reduced to its digits. Blank lines, and lines without any
// digit (which would only give a recipient no message can reach), are counted as discarded.
struct ImportedNumbers
{
    QStringList numbers;
    int discarded = 0;
};
ImportedNumbers importNumbers(const QByteArray& file);

// How much one SMS holds. Text of the default GSM alphabet is counted in 7-bit characters (the
// extension characters such as "{" or "€" cost two), any other text in UCS-2 code units.
inline constexpr int GsmSingle = 160;
inline constexpr int GsmPart = 153;
inline constexpr int UnicodeSingle = 70;
inline constexpr int UnicodePart = 67;

// True when every character is in the default GSM alphabet; Chinese text never is and so always
// goes as UCS-2.
bool fitsGsmAlphabet(const QString& text);

struct Split
{
    bool unicode = true;
    QStringList parts; // one entry per SMS; a single entry is sent without a part header
    // What is sent: the text cut to what fits into the allowed number of parts.
    QString sentText() const { return parts.join(QString()); }
};
// The parts of `text`, at most `maxParts` (at least 1) of them: a text that needs more is cut
// at its end. A character is never split (a surrogate pair stays whole). An empty text gives one
// empty part.
Split split(const QString& text, int maxParts);

} // namespace SmsText
