// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallerIdParser.h"

#include <QByteArray>
#include <QRegularExpression>

namespace {

// Message types of the exchange's caller ID and the parameters of the multiple-data format.
constexpr quint8 SingleData = 0x04;
constexpr quint8 MultipleData = 0x80;
constexpr quint8 ParamDateTime = 0x01;
constexpr quint8 ParamNumber = 0x02;
constexpr quint8 ParamDialableNumber = 0x03;
constexpr quint8 ParamNoNumber = 0x04;
constexpr quint8 ParamName = 0x07;

} // namespace

QString CallerIdParser::cleanNumber(const QString& text)
{
    // Spaces, hyphens, dots and parentheses are dropped before the check. For example, "(0591)
    // 123-4567" becomes "05911234567" and "p" becomes "P". Text that is still not an optional '+'
    // followed by 1 to 30 digits gives empty.
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()]"));
    static const QRegularExpression number(QStringLiteral("^\\+?\\d{1,30}$"));
    QString n = text;
    n.remove(separators);
    if (n.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0 ||
        n.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0)
        return n.toUpper();
    return number.match(n).hasMatch() ? n : QString();
}

std::optional<CallerId> CallerIdParser::takeLine(const QString& line, bool* isCallerIdText)
{
    // The hex reading is tried only when no DATE/TIME/NMBR/NAME/MESG/DDN_NMBR key appears anywhere
    // on the line.
    bool found = false;
    std::optional<CallerId> caller = takeFormatted(line, &found);
    if (!found) {
        QString hex = line;
        hex.remove(QRegularExpression(QStringLiteral("\\s")));
        caller = takeMessage(hex, &found);
    }
    if (isCallerIdText)
        *isCallerIdText = found;
    return caller;
}

std::optional<CallerId> CallerIdParser::takeFormatted(const QString& line, bool* found)
{
    static const QRegularExpression item(QStringLiteral("\\b(DATE|TIME|DDN_NMBR|NMBR|NAME|MESG)\\s*=\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    struct Item
    {
        QString key;
        qsizetype valueStart = 0;
        qsizetype end = 0;
    };
    std::vector<Item> items;
    // Each key closes the previous item's value at its own start, and the last value runs to the
    // line's end. For example, "DATE=0321 TIME=1405 NMBR=139" gives "0321", "1405" and "139".
    for (auto it = item.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!items.empty())
            items.back().end = m.capturedStart();
        items.push_back({m.captured(1).toUpper(), m.capturedEnd(), line.size()});
    }
    *found = !items.empty();
    std::optional<CallerId> caller;
    // DATE, TIME and NAME accumulate in m_block across lines until a number arrives, so a block
    // sent one item per line still yields its date and time.
    for (const Item& i : items) {
        const QString value = line.mid(i.valueStart, i.end - i.valueStart).trimmed();
        if (i.key == QLatin1String("DATE")) {
            m_block.date = value;
        } else if (i.key == QLatin1String("TIME")) {
            m_block.time = value;
        } else if (i.key == QLatin1String("NAME")) {
            m_block.name = value;
        } else if (i.key == QLatin1String("MESG")) {
            QString hex = value;
            hex.remove(QRegularExpression(QStringLiteral("\\s")));
            bool decoded = false;
            // A MESG value that passes the message checks replaces any caller found so far on this
            // line.
            if (auto fromMessage = takeMessage(hex, &decoded))
                caller = fromMessage;
        } else if (!caller || i.key == QLatin1String("NMBR")) {
            // NMBR, or the dialable number when no NMBR comes on the line
            const QString number = cleanNumber(value);
            // NMBR always takes the caller, but DDN_NMBR only does so while no caller exists yet,
            // so NMBR wins whichever comes first. A value that is not a number leaves the caller
            // unchanged.
            if (!number.isEmpty()) {
                caller = m_block;
                caller->number = number;
            }
        }
    }
    // A name on the same line as the number belongs to it; a later one is not waited for.
    if (caller) {
        // A name already in the block wins over one decoded from a message. The block is then
        // emptied so that the next call starts clean.
        caller->name = m_block.name.isEmpty() ? caller->name : m_block.name;
        m_block = {};
    }
    return caller;
}

std::optional<CallerId> CallerIdParser::takeMessage(const QString& hex, bool* found)
{
    *found = false;
    // At least five whole byte pairs are required, which makes reading the type and length bytes
    // below safe.
    static const QRegularExpression hexDigits(QStringLiteral("^(?:[0-9A-Fa-f]{2}){5,}$"));
    if (!hexDigits.match(hex).hasMatch())
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    const int type = quint8(bytes[0]);
    const int length = quint8(bytes[1]);
    // Type, length, payload and checksum take length + 3 bytes; bytes after that are ignored.
    if ((type != SingleData && type != MultipleData) || bytes.size() < length + 3)
        return std::nullopt;
    // All bytes through the checksum must sum to zero modulo 256. For example, 04 01 30 CB sums to
    // 0x100, which is 0.
    quint8 sum = 0;
    for (int i = 0; i < length + 3; ++i)
        sum = quint8(sum + quint8(bytes[i]));
    if (sum != 0)
        return std::nullopt;
    *found = true;
    const QByteArray payload = bytes.mid(2, length);
    CallerId caller;
    // The first four characters are the date (MMDD) and the next four the time (HHMM).
    auto setDateTime = [&caller](const QByteArray& stamp) {
        caller.date = QString::fromLatin1(stamp.left(4));
        caller.time = QString::fromLatin1(stamp.mid(4, 4));
    };
    if (type == SingleData) {
        setDateTime(payload.left(8));
        caller.number = cleanNumber(QString::fromLatin1(payload.mid(8)));
    } else {
        QString dialable;
        // Each parameter is a type byte, a size byte and a value. mid() cuts a value that runs
        // past the payload, and the walk stops once fewer than two bytes remain.
        for (int at = 0; at + 2 <= payload.size();) {
            const int param = quint8(payload[at]);
            const int size = quint8(payload[at + 1]);
            const QByteArray value = payload.mid(at + 2, size);
            at += 2 + size;
            if (param == ParamDateTime)
                setDateTime(value);
            else if (param == ParamNumber || param == ParamNoNumber)
                caller.number = cleanNumber(QString::fromLatin1(value));
            else if (param == ParamDialableNumber)
                dialable = cleanNumber(QString::fromLatin1(value));
            else if (param == ParamName)
                caller.name = QString::fromLatin1(value);
        }
        // The dialable number is used only when neither the number parameter nor the no-number
        // parameter gave one.
        if (caller.number.isEmpty())
            caller.number = dialable;
    }
    if (caller.number.isEmpty())
        return std::nullopt;
    m_block = {};
    return caller;
}
