// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/DebugLog.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/PrivateFiles.h"
#include "common/TextCodec.h"
#include "telephony/EngineSettings.h"

#include <QFile>
#include <QFileInfo>

namespace {

// GBK for the log file; a character GBK cannot hold is written as '?'.
QByteArray gbkLine(QString text)
{
    QByteArray out;
    for (;;) {
        const TextCodec::EncodeResult r = TextCodec::encodeGbk(text);
        out += r.bytes;
        if (r.ok)
            return out;
        out += '?';
        qsizetype skip = r.errorIndex + 1;
        if (text.at(r.errorIndex).isHighSurrogate() && skip < text.size())
            ++skip;
        text = text.mid(skip);
    }
}

} // namespace

DebugLog::DebugLog(const EngineSettings& settings, const Clock& clock) : m_settings(settings), m_clock(clock)
{
}

QString DebugLog::path() const
{
    return m_settings.ProgramFolder + QString::fromLatin1(FileName);
}

void DebugLog::write(const QString& text) const
{
    if (m_settings.debug != 0)
        always(text);
}

void DebugLog::always(const QString& text) const
{
    QFile file(path());
    const QFileInfo info(file.fileName());
    const QIODevice::OpenMode mode =
        info.exists() && info.size() > SizeLimit ? QIODevice::Truncate : QIODevice::Append;
    // A log that cannot be written must not stop the telephone lines: the entry is lost.
    if (!PrivateFiles::openForWriting(file, mode, nullptr))
        return;
    file.write(
        gbkLine(DateText::toDbText(m_clock.now()) + QStringLiteral(" ") + text + QStringLiteral("\n")));
}
