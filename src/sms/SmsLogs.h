// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>

class Clock;
class IniFile;

// The gateway's text logs (GBK, one line per event, 0600): the gateway log of all events and
// each slot's receive and send logs. A log file that cannot be written is moved back to its
// default path once (the INI key is rewritten) and otherwise skipped: logging never stops
// sending or receiving. Both slot workers and the user interface write here, so every write is
// serialised.
class SmsLogs
{
public:
    SmsLogs(IniFile& ini, QString programFolder, Clock& clock);

    // One gateway event: date;time;port;text, the text cut to 255 characters. `port` is empty for
    // events of the gateway as a whole.
    void event(const QString& port, const QString& text);

    // A received message: the phone's time stamp;port;number as received;text.
    void received(int slot, const QString& port, const QDateTime& phoneTime, const QString& number,
                  const QString& text);
    // A send attempt, written whole when its outcome is known: the time it began;port;number;
    // text, then ";OK" or ";ERROR code, SMS part".
    void sent(int slot, const QString& port, const QDateTime& began, const QString& number,
              const QString& text, const QString& outcome);

    static QString stamp(const QDateTime& moment);

private:
    bool append(const QString& path, const QByteArray& line);
    void appendToSlotLog(int slot, const QString& port, const char* key, const char* stem,
                         const QString& line, const char* resetText, const char* failText);

    IniFile& m_ini;
    QString m_programFolder;
    Clock& m_clock;
    QRecursiveMutex m_mutex;
};
