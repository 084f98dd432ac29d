// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/ModemWorker.h"

#include "data/Database.h"
#include "sms/SmsLogs.h"
#include "sms/SmsQueue.h"
#include "sms/SmsRecords.h"

#include <QSqlDatabase>
#include <QThread>

namespace {
// How often the connection listens for the phone's announcements of new messages.
constexpr int PollMs = 20;
// How often a connected phone is asked for its signal, which also shows that it is still there.
constexpr int AliveMs = 30000;
} // namespace

ModemWorker::ModemWorker(GsmLibrary& library, SlotSettings slot, GatewaySettings general, IniFile& ini,
                         SmsLogs& logs, Clock& clock, QString databasePath)
    : m_library(library), m_slot(std::move(slot)), m_general(std::move(general)), m_ini(ini), m_logs(logs),
      m_clock(clock), m_databasePath(std::move(databasePath)),
      m_connectionName(QStringLiteral("sms-slot-%1-%2").arg(m_slot.slot).arg(quintptr(this))),
      m_phone(library.createConnection())
{
}

ModemWorker::~ModemWorker() = default;

void ModemWorker::abort()
{
    m_stopping = true;
    m_phone->abort();
}

void ModemWorker::start()
{
    QString error;
    QSqlDatabase db = Database::openConnection(m_databasePath, m_connectionName, &error);
    if (!db.isOpen())
        m_logs.event(m_slot.port, QStringLiteral("无法打开数据库：") + error);
    m_records = std::make_unique<SmsRecords>(db);
    SlotEngine::Hooks hooks;
    hooks.statusChanged = [this](const SlotStatus& s) { afterStatus(s); };
    hooks.messageStored = [this](int slot) { emit messageStored(slot); };
    m_engine =
        std::make_unique<SlotEngine>(*m_phone, m_slot, m_general, m_ini, m_logs, *m_records, m_clock, hooks);

    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(PollMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { m_engine->poll(); });
    m_aliveTimer = new QTimer(this);
    m_aliveTimer->setInterval(AliveMs);
    connect(m_aliveTimer, &QTimer::timeout, this, &ModemWorker::readPhoneInfo);
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setInterval(m_general.reconnectInterval * 1000);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ModemWorker::connectOrRetry);
    connectOrRetry();
}

void ModemWorker::connectOrRetry()
{
    if (m_stopping)
        return;
    if (m_engine->connectPhone())
        readPhoneInfo();
}

void ModemWorker::afterStatus(const SlotStatus& status)
{
    emit statusChanged(status);
    if (m_stopping)
        return;
    const bool connected = status.connected();
    if (connected) {
        m_pollTimer->start();
        m_aliveTimer->start();
    } else {
        m_pollTimer->stop();
        m_aliveTimer->stop();
    }
    // A phone that is missing, busy or went away is tried again: a modem plugged back in comes
    // back without a restart of the program.
    if (status.state == SlotStatus::State::Unreachable || status.state == SlotStatus::State::Disconnected)
        m_reconnectTimer->start();
}

void ModemWorker::stop()
{
    m_stopping = true;
    if (m_pollTimer) {
        m_pollTimer->stop();
        m_aliveTimer->stop();
        m_reconnectTimer->stop();
    }
    if (m_engine)
        m_engine->disconnectPhone();
    // The database connection belongs to this thread: it goes before the thread ends.
    m_engine.reset();
    m_records.reset();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

void ModemWorker::sendNext(const QString& folder)
{
    SendOutcome outcome = SendOutcome::NotReady;
    if (m_engine && !m_stopping)
        outcome = m_engine->sendNext(SmsQueue(folder));
    emit sendFinished(m_slot.slot, int(outcome));
}

void ModemWorker::readPhoneInfo()
{
    if (!m_engine || m_stopping || !m_engine->status().connected())
        return;
    const PhoneInfo info = m_engine->phoneInfo();
    if (m_engine->status().connected())
        emit phoneInfoRead(m_slot.slot, info);
}
