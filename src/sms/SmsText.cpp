// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsText.h"

#include "common/Routines.h"

namespace {

// The default GSM alphabet (3GPP TS 23.038): the basic set and the extension set, whose
// characters take an escape and so two 7-bit characters.
const QString& basicSet()
{
    static const QString set =
        QString::fromUtf8("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
                          "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà");
    return set;
}

const QString& extensionSet()
{
    static const QString set = QString::fromUtf8("\f^{}\\[~]|€");
    return set;
}

// The size of the character starting at `i`, in the unit of the coding; *length gets its
// length in UTF-16 code units.
int characterCost(const QString& text, qsizetype i, bool unicode, int* length)
{
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    *length = pair ? 2 : 1;
    if (unicode)
        return *length;
    return extensionSet().contains(text.at(i)) ? 2 : 1;
}

} // namespace

namespace SmsText {

QString toOneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char('~'));
    return line;
}

QString fromOneLine(const QString& line)
{
    QString text = line;
    text.replace(QLatin1Char('~'), QLatin1Char('\n'));
    return text;
}

QString withoutCountryPrefix(const QString& number)
{
    return number.startsWith(QLatin1String("+86")) ? number.mid(3) : number;
}

int composerBytes(const QString& text)
{
    int bytes = 0;
    for (QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : (c.isLowSurrogate() ? 0 : 2);
    return bytes;
}

QString cutToBytes(const QString& text, int limit)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isLowSurrogate())
            continue;
        bytes += c.unicode() < 0x80 ? 1 : 2;
        if (bytes > limit)
            return text.left(i);
    }
    return text;
}

ImportedNumbers importNumbers(const QByteArray& file)
{
    ImportedNumbers imported;
    QByteArrayList lines = file.split('\n');
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        // Digits are ASCII in GBK and UTF-8 alike, so the line need not be decoded.
        const QString digits = DigitsOnly(QString::fromLatin1(line));
        if (digits.isEmpty())
            ++imported.discarded;
        else
            imported.numbers.append(digits);
    }
    return imported;
}

bool fitsGsmAlphabet(const QString& text)
{
    for (QChar c : text)
        if (!basicSet().contains(c) && !extensionSet().contains(c))
            return false;
    return true;
}

Split split(const QString& text, int maxParts)
{
    Split result;
    result.unicode = !fitsGsmAlphabet(text);
    maxParts = qMax(1, maxParts);
    const int single = result.unicode ? UnicodeSingle : GsmSingle;
    const int partSize = result.unicode ? UnicodePart : GsmPart;

    int total = 0;
    for (qsizetype i = 0; i < text.size();) {
        int length = 0;
        total += characterCost(text, i, result.unicode, &length);
        i += length;
    }
    // A text that fits one SMS goes without a part header, which leaves room for more.
    const int capacity = total <= single || maxParts == 1 ? single : partSize;

    QString current;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        int length = 0;
        const int cost = characterCost(text, i, result.unicode, &length);
        if (used + cost > capacity) {
            result.parts.append(current);
            if (result.parts.size() == maxParts)
                return result;
            current.clear();
            used = 0;
        }
        current += text.mid(i, length);
        used += cost;
        i += length;
    }
    result.parts.append(current);
    return result;
}

} // namespace SmsText
