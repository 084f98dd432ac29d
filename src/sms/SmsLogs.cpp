// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsLogs.h"

#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/PrivateFiles.h"
#include "common/TextCodec.h"
#include "sms/SmsSettings.h"

#include <QFile>

namespace {

const QString General = QStringLiteral("general");

// Each character is tried on its own, so one that GBK cannot hold becomes "?" instead of failing
// the whole line's encoding.
QByteArray encodedLine(const QString& text)
{
    // A character GBK cannot hold must not cost the whole line: it becomes "?".
    QString line;
    line.reserve(text.size());
    for (QChar c : text)
        line += TextCodec::encodeGbk(QString(c)).ok ? c : QLatin1Char('?');
    // CRLF is added before encoding, so the line ending is part of the bytes written.
    return TextCodec::encodeGbk(line + QStringLiteral("\r\n")).bytes;
}

} // namespace

SmsLogs::SmsLogs(IniFile& ini, QString programFolder, Clock& clock)
    : m_ini(ini), m_programFolder(std::move(programFolder)), m_clock(clock)
{
}

QString SmsLogs::stamp(const QDateTime& moment)
{
    // The date and time are separated by ';', so they form two fields of the semicolon-separated
    // line.
    return moment.toString(QStringLiteral("yyyy-MM-dd;HH:mm:ss"));
}

bool SmsLogs::append(const QString& path, const QByteArray& line)
{
    // An empty path counts as a failure, so the caller falls back to the default file.
    if (path.isEmpty())
        return false;
    QFile file(path);
    QString error;
    if (!PrivateFiles::openForWriting(file, QIODevice::Append, &error))
        return false;
    // A partial write or a failed flush also counts as a failure.
    return file.write(line) == line.size() && file.flush();
}

void SmsLogs::event(const QString& port, const QString& text)
{
    // The recursive mutex lets appendToSlotLog, which already holds the lock, call event.
    QMutexLocker lock(&m_mutex);
    // Settings are read from the INI on every event, so changes apply without a restart.
    if (!m_ini.readBool(General, QStringLiteral("UseGatewayLog"), true))
        return;
    const QString path = m_ini.readString(General, QStringLiteral("GatewayLog"),
                                          SmsSettings::defaultGatewayLog(m_programFolder));
    if (path.isEmpty())
        return;
    const QByteArray line =
        encodedLine(stamp(m_clock.now()) + QLatin1Char(';') + port + QLatin1Char(';') + text.left(255));
    // On failure the key is rewritten to the default path and the line is tried there once. A
    // second failure is ignored.
    if (append(path, line))
        return;
    const QString fallback = SmsSettings::defaultGatewayLog(m_programFolder);
    m_ini.writeString(General, QStringLiteral("GatewayLog"), fallback);
    append(fallback, line);
}

void SmsLogs::appendToSlotLog(int slot, const QString& port, const char* key, const char* stem,
                              const QString& line, const char* resetText, const char* failText)
{
    QMutexLocker lock(&m_mutex);
    const QString section = SmsSettings::slotSection(slot);
    const QString fallback = SmsSettings::defaultSlotFile(m_programFolder, stem, slot);
    const QByteArray bytes = encodedLine(line);
    // The configured path is tried first, with the default when the key is missing. On failure the
    // reset is logged as an event, the key is rewritten to the default, and the default is tried.
    // If that also fails, only a gateway event records it.
    if (append(m_ini.readString(section, QString::fromLatin1(key), fallback), bytes))
        return;
    event(port, QString::fromLatin1(resetText));
    m_ini.writeString(section, QString::fromLatin1(key), fallback);
    if (!append(fallback, bytes))
        event(port, QString::fromLatin1(failText));
}

void SmsLogs::received(int slot, const QString& port, const QDateTime& phoneTime, const QString& number,
                       const QString& text)
{
    appendToSlotLog(
        slot, port, "ReceiveLog", "receive",
        stamp(phoneTime) + QLatin1Char(';') + port + QLatin1Char(';') + number + QLatin1Char(';') + text,
        "Resetting ReceiveLog for modem in options to default", "CAN NOT WRITE TO RECEIVELOG FOR MODEM");
}

void SmsLogs::sent(int slot, const QString& port, const QDateTime& began, const QString& number,
                   const QString& text, const QString& outcome)
{
    // The outcome is appended straight after the text, with no separator, so the outcome text
    // supplies its own leading ';'.
    appendToSlotLog(slot, port, "SendLog", "send",
                    stamp(began) + QLatin1Char(';') + port + QLatin1Char(';') + number + QLatin1Char(';') +
                        text + outcome,
                    "Resetting SendLog for modem in options to default",
                    "CAN NOT WRITE TO SEND LOG FOR MODEM");
}
