// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ModemLines.h"

namespace {
constexpr char Dle = 0x10;
}

// Calls takeLine until the bytes run out; an unfinished tail waits in m_partial, so feeding
// "OK\r\nRI" and then "NG\r" gives ["OK"] and then ["RING"].
QStringList ModemLines::feed(const QByteArray& bytes)
{
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size();) {
        const QString line = takeLine(bytes, at);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QString ModemLines::takeLine(const QByteArray& bytes, qsizetype& at)
{
    while (at < bytes.size()) {
        const char c = bytes[at++];
        // The byte after DLE is returned whole, even CR or LF, and m_partial is left as it was for
        // the line it interrupted.
        if (m_dle) {
            m_dle = false;
            return QString(QChar(DleMark)) + QChar::fromLatin1(c);
        }
        if (c == Dle) {
            m_dle = true;
        } else if (c == '\r' || c == '\n') {
            // An overlong line yields nothing at its end, and the flag is cleared so the next line
            // counts afresh.
            const QString line = m_overlong ? QString() : QString::fromLatin1(m_partial).trimmed();
            m_partial.clear();
            m_overlong = false;
            if (!line.isEmpty())
                return line;
        } else if (m_partial.size() < MaxLineBytes) {
            m_partial.append(c);
        } else {
            m_partial.clear();
            m_overlong = true;
        }
    }
    return {};
}

void ModemLines::clear()
{
    m_partial.clear();
    m_dle = false;
    m_overlong = false;
}
