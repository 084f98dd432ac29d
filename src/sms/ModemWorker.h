// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/GsmLibrary.h"
#include "sms/SlotEngine.h"
#include "sms/SmsSettings.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

class Clock;
class IniFile;
class SmsLogs;
class SmsRecords;

Q_DECLARE_METATYPE(PhoneInfo)

// One modem slot on a thread of its own: every call on the slot's connection is made here.
// Jobs arrive as queued calls of the public slots, results leave as queued signals. The gateway
// creates it, moves it to its thread and calls start(); abort() is the one method called from
// another thread.
class ModemWorker : public QObject
{
    Q_OBJECT
public:
    ModemWorker(GsmLibrary& library, SlotSettings slot, GatewaySettings general, IniFile& ini, SmsLogs& logs,
                Clock& clock, QString databasePath);
    ~ModemWorker() override;

    // Thread-safe: ends a connect or send in progress and keeps the worker from starting another.
    void abort();

public slots:
    void start();
    // Ends the connection and the timers; the gateway calls it blocking before the thread quits.
    void stop();
    // Sends the first file of the queue in `folder`; answers with sendFinished.
    void sendNext(const QString& folder);
    // Reads what the phone reports about itself; answers with phoneInfoRead while it answers.
    // Also done after each connect and every half minute.
    void readPhoneInfo();

signals:
    void statusChanged(const SlotStatus& status);
    void sendFinished(int slot, int outcome);
    void phoneInfoRead(int slot, const PhoneInfo& info);
    void messageStored(int slot);

private:
    void connectOrRetry();
    void afterStatus(const SlotStatus& status);

    GsmLibrary& m_library;
    SlotSettings m_slot;
    GatewaySettings m_general;
    IniFile& m_ini;
    SmsLogs& m_logs;
    Clock& m_clock;
    QString m_databasePath;
    QString m_connectionName;
    std::unique_ptr<GsmConnection> m_phone;
    std::unique_ptr<SmsRecords> m_records;
    std::unique_ptr<SlotEngine> m_engine;
    QTimer* m_pollTimer = nullptr;
    QTimer* m_aliveTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    std::atomic<bool> m_stopping{false};
};
