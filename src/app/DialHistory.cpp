// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialHistory.h"

#include "common/PrivateFiles.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFile>

QString DialHistory::fileName()
{
    // The same name that DataFolder::quickTel() puts under the root.
    return QStringLiteral("QuickTel.txt");
}

void DialHistory::load(const QString& path)
{
    // Cleared before opening, so a missing or unreadable file leaves an empty history instead of
    // the previous contents.
    m_numbers.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto decoded = TextCodec::decodeGbk(file.readAll());
    // Splitting on '\n' and then dropping a trailing '\r' reads both CRLF and LF files.
    // "138\r\n139\r\n" gives "138", "139" and an empty last piece, which is skipped.
    const QStringList lines = decoded.text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Without a clean decode the last piece may be a number cut at the bad bytes.
        if (!decoded.ok && i == lines.size() - 1)
            break;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            m_numbers << line;
    }
}

bool DialHistory::save(const QString& path, QString* error)
{
    // The stored list itself is cut, so numbers() also holds at most MaxSaved entries after a
    // save.
    if (m_numbers.size() > MaxSaved)
        m_numbers.resize(MaxSaved);
    // An empty history writes nothing, so an existing file is left as it was.
    if (m_numbers.isEmpty())
        return true;
    QByteArray bytes;
    for (const QString& number : std::as_const(m_numbers)) {
        const auto encoded = TextCodec::encodeGbk(number);
        if (!encoded.ok)
            continue;
        bytes += encoded.bytes;
        bytes += "\r\n";
    }
    QString reason;
    if (PrivateFiles::saveWhole(path, bytes, &reason))
        return true;
    if (error)
        *error = QStringLiteral("无法保存拨号记录 %1：%2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

void DialHistory::use(const QString& number)
{
    // removeOne drops only the first equal entry, so duplicates read from the file beyond the
    // first one stay in the list.
    m_numbers.removeOne(number);
    m_numbers.prepend(number);
}
