// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsGateway.h"

#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/PrivateFiles.h"
#include "sms/ModemWorker.h"
#include "sms/SmsQueue.h"
#include "sms/SmsText.h"

#include <QFile>
#include <QThread>

namespace {
// How often an idle queue is looked at when files are sent back to back.
constexpr int IdleLookMs = 500;
} // namespace

SmsGateway::SmsGateway(GsmLibrary& library, IniFile& smsIni, QString programFolder, QString databasePath,
                       Clock& clock, QObject* parent)
    : QObject(parent), m_library(library), m_ini(smsIni), m_programFolder(std::move(programFolder)),
      m_databasePath(std::move(databasePath)), m_clock(clock), m_logs(smsIni, m_programFolder, clock)
{
    // Both types travel in queued signals from the worker threads, and Qt can only queue argument
    // types it has registered.
    qRegisterMetaType<SlotStatus>();
    qRegisterMetaType<PhoneInfo>();
    // Slot numbers are set before any start so that slotStatus reports 1 and 2 even for slots that
    // never start.
    for (int i = 0; i < 2; ++i)
        m_slots[size_t(i)].status.slot = i + 1;
    connect(&m_sendTimer, &QTimer::timeout, this, &SmsGateway::dispatch);
    // The file holds the SIM's PIN: the user's alone, also when it was made by hand.
    if (QFile::exists(m_ini.path())) {
        QString error;
        // A failure to restrict the file's permissions is only logged as a gateway event;
        // construction goes on.
        if (!PrivateFiles::restrictPath(m_ini.path(), &error))
            m_logs.event(QString(), error);
    }
}

SmsGateway::~SmsGateway()
{
    // Stops the worker threads before the members they reference (library, ini, logs, clock) are
    // destroyed.
    shutdown();
}

int SmsGateway::sendingSlot(const SlotStatus& one, const SlotStatus& two)
{
    // Slot 1 always wins when both slots can send.
    if (one.canSend())
        return 1;
    if (two.canSend())
        return 2;
    return 0;
}

SlotStatus SmsGateway::slotStatus(int slot) const
{
    return m_slots.at(size_t(slot - 1)).status;
}

bool SmsGateway::phoneInfoAvailable() const
{
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [](const Slot& s) { return s.worker && s.status.connected(); });
}

bool SmsGateway::reconnectAvailable() const
{
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [](const Slot& s) { return s.worker && s.status.connected() && s.settings.send; });
}

void SmsGateway::logEvent(int slot, const QString& text)
{
    // Any slot other than 1 or 2, such as -1, is logged with an empty port.
    m_logs.event(slot == 1 || slot == 2 ? m_slots.at(size_t(slot - 1)).settings.port : QString(), text);
}

void SmsGateway::stopSlot(Slot& slot)
{
    // An idle slot is a no-op, so shutdown can be called any number of times.
    if (!slot.worker)
        return;
    // The abort first: a connect to a silent modem or a send waiting for its answer returns at
    // once, so the blocking stop below does not wait for the library's own time-outs.
    slot.worker->abort();
    // Order matters. stop runs on the worker's thread while this thread waits, then the thread's
    // event loop is ended and joined. Only then are the worker and thread deleted, so the worker
    // is never deleted while its thread could still be running it.
    QMetaObject::invokeMethod(slot.worker, &ModemWorker::stop, Qt::BlockingQueuedConnection);
    slot.thread->quit();
    slot.thread->wait();
    delete slot.worker;
    delete slot.thread;
    slot.worker = nullptr;
    slot.thread = nullptr;
    // Clears the slot's state and phone information, but status.slot keeps its number.
    slot.status.state = SlotStatus::State::NotStarted;
    slot.status.text.clear();
    slot.info = PhoneInfo{};
}

void SmsGateway::shutdown()
{
    m_sendTimer.stop();
    for (Slot& slot : m_slots)
        stopSlot(slot);
    // Cleared because the in-flight send's finish signal will come from a worker that no longer
    // exists, and it would otherwise block every later dispatch.
    m_sending = false;
}

void SmsGateway::startConnections()
{
    shutdown();
    m_general = SmsSettings::readGeneral(m_ini, m_programFolder);
    for (int i = 0; i < 2; ++i) {
        Slot& slot = m_slots[size_t(i)];
        slot.settings = SmsSettings::readSlot(m_ini, m_programFolder, i + 1);
        // The status is reset to defaults and then given its slot number back, since the reset
        // clears it too.
        slot.status = SlotStatus{};
        slot.status.slot = i + 1;
        slot.status.send = slot.settings.send;
        if (!slot.settings.started())
            continue;
        slot.thread = new QThread;
        slot.thread->setObjectName(QStringLiteral("sms-slot-%1").arg(i + 1));
        slot.worker =
            new ModemWorker(m_library, slot.settings, m_general, m_ini, m_logs, m_clock, m_databasePath);
        slot.worker->moveToThread(slot.thread);
        // What a worker of an earlier start still had on its way arrives after it is gone; only
        // the current worker of the slot is heard, so a stale "send finished" never lets a second
        // send start beside the one in progress.
        ModemWorker* worker = slot.worker;
        // Compares the slot's current worker pointer with the one captured at connect time. After
        // a restart, signals still queued from the old worker fail this test and are dropped.
        const auto current = [this, worker](int n) { return m_slots.at(size_t(n - 1)).worker == worker; };
        connect(worker, &ModemWorker::statusChanged, this, [this, current](const SlotStatus& status) {
            if (current(status.slot))
                onStatus(status);
        });
        connect(worker, &ModemWorker::sendFinished, this, [this, current](int n, int outcome) {
            if (current(n))
                onSendFinished(n, outcome);
        });
        connect(worker, &ModemWorker::messageStored, this, &SmsGateway::recordsChanged);
        connect(worker, &ModemWorker::phoneInfoRead, this, [this, current](int n, const PhoneInfo& info) {
            Slot& s = m_slots.at(size_t(n - 1));
            // Information that arrives after the slot lost its phone is dropped, so phoneInfo
            // stays empty while the slot is not connected.
            if (!current(n) || !s.status.connected())
                return;
            s.info = info;
            emit phoneInfoChanged(n);
        });
        // Not the idle class: on a busy counter computer that could hold a send or a received
        // message back indefinitely. The worker mostly waits on its port anyway.
        slot.thread->start(QThread::LowPriority);
        // Queued so that start runs on the worker's own thread once that thread's event loop is
        // running.
        QMetaObject::invokeMethod(slot.worker, &ModemWorker::start, Qt::QueuedConnection);
    }
    // With a positive send interval, the timer is the sending pace. With 0, the timer only polls
    // every 500 ms, and dispatch is also triggered at once by status changes and finished sends.
    m_sendTimer.start(m_general.sendInterval > 0 ? m_general.sendInterval : IdleLookMs);
    emit menuStateChanged();
}

void SmsGateway::onStatus(const SlotStatus& status)
{
    Slot& slot = m_slots.at(size_t(status.slot - 1));
    slot.status = status;
    if (!status.connected())
        slot.info = PhoneInfo{};
    // Only non-empty text that differs from the current text replaces it, so the panel shows the
    // latest message from either slot.
    if (!status.text.isEmpty() && status.text != m_panelText) {
        m_panelText = status.text;
        emit panelTextChanged(m_panelText);
    }
    emit slotStatusChanged(status.slot);
    emit menuStateChanged();
    if (status.canSend() && m_general.sendInterval == 0)
        dispatch();
}

QString SmsGateway::queueFolder() const
{
    // Read anew on each call, so a folder reset written by queueMessage applies to the next
    // dispatch.
    return m_ini.readString(QStringLiteral("general"), QStringLiteral("senddir"), m_programFolder);
}

void SmsGateway::dispatch()
{
    // Only one send runs at a time across both slots. The flag is set before the queued call and
    // cleared only in onSendFinished.
    if (m_sending)
        return;
    const int n = sendingSlot(m_slots[0].status, m_slots[1].status);
    if (n == 0)
        return;
    m_sending = true;
    // The queue folder is read now and passed by value to the worker, which therefore never reads
    // the INI for it.
    QMetaObject::invokeMethod(m_slots.at(size_t(n - 1)).worker, "sendNext", Qt::QueuedConnection,
                              Q_ARG(QString, queueFolder()));
}

void SmsGateway::onSendFinished(int slot, int outcome)
{
    m_sending = false;
    const auto result = SendOutcome(outcome);
    if (result == SendOutcome::Sent || result == SendOutcome::Failed)
        emit recordsChanged();
    emit sendFinished(slot, outcome);
    // Only these four outcomes start the next send at once, deferred by a zero-length single shot
    // until this handler returns. Any other outcome leaves the next try to the timer. The isActive
    // check stops a finish that arrives after shutdown from starting a new send.
    const bool worked = result == SendOutcome::Sent || result == SendOutcome::Failed ||
                        result == SendOutcome::SetAside || result == SendOutcome::Interrupted;
    if (worked && m_general.sendInterval == 0 && m_sendTimer.isActive())
        QTimer::singleShot(0, this, &SmsGateway::dispatch);
}

SmsGateway::Queued SmsGateway::queueMessage(const QStringList& recipients, const QString& text)
{
    // One time stamp serves every recipient, and the position i+1 keeps their file names apart.
    const QDateTime at = m_clock.now();
    Queued queued;
    // What no folder can fix (a blank number, a character GBK cannot hold) is refused before
    // anything is written, and does not reset the queue folder.
    for (int i = 0; i < recipients.size(); ++i) {
        QueuedSms probe;
        probe.number = recipients.at(i).trimmed();
        probe.line = SmsText::toOneLine(text);
        QString error;
        if (probe.number.isEmpty() || probe.number.contains(QLatin1Char('\n')) ||
            probe.number.contains(QLatin1Char('\r')))
            error = QStringLiteral("号码为空或无效");
        else
            SmsQueue::contents(probe, &error);
        if (!error.isEmpty()) {
            queued.error = QStringLiteral("第%1个收信人（%2）：%3。\n短信没有发送。")
                               .arg(i + 1)
                               .arg(recipients.at(i).simplified(), error);
            return queued;
        }
    }
    // The second pass writes the files. If a write fails in a configured folder other than the
    // program folder, senddir is rewritten to the program folder and that one recipient is retried
    // there. Files written earlier stay in the old folder until the rollback below.
    for (int i = 0; i < recipients.size(); ++i) {
        QString path, error;
        if (SmsQueue(queueFolder()).enqueue(recipients.at(i), text, at, i + 1, &path, &error)) {
            queued.paths.append(path);
            continue;
        }
        // SmsQueue adds a trailing slash, so both folders are compared in the same form.
        if (SmsQueue(queueFolder()).folder() != SmsQueue(m_programFolder).folder()) {
            logEvent(-1,
                     QStringLiteral("Resetting directory for temporary outgoing sms in options to default"));
            m_ini.writeString(QStringLiteral("general"), QStringLiteral("senddir"), m_programFolder);
            if (SmsQueue(m_programFolder).enqueue(recipients.at(i), text, at, i + 1, &path, &error)) {
                queued.paths.append(path);
                continue;
            }
        }
        logEvent(-1, QStringLiteral("CAN NOT WRITE TO DIRECTORY WITH TEMPORARY OUTGOING SMS"));
        // Rollback: every file already written for this message is deleted, and failures to delete
        // are ignored.
        for (const QString& written : std::as_const(queued.paths))
            SmsQueue::remove(written, nullptr);
        queued.error =
            QStringLiteral("第%1个收信人（%2）的短信无法加入发送队列：%3。\n本次短信没有发送给任何人，"
                           "已写入的%4个队列文件已删除。")
                .arg(i + 1)
                .arg(recipients.at(i).simplified(), error)
                .arg(queued.paths.size());
        // With the paths cleared and the error set, ok() is false and the caller sees nothing as
        // queued.
        queued.paths.clear();
        return queued;
    }
    return queued;
}

int SmsGateway::requestPhoneInfo()
{
    int asked = 0;
    for (Slot& slot : m_slots) {
        // Only slots with a worker and a connected phone are asked, so the count is what the
        // caller can expect phoneInfoChanged for.
        if (!slot.worker || !slot.status.connected())
            continue;
        QMetaObject::invokeMethod(slot.worker, &ModemWorker::readPhoneInfo, Qt::QueuedConnection);
        ++asked;
    }
    return asked;
}

PhoneInfo SmsGateway::phoneInfo(int slot) const
{
    return m_slots.at(size_t(slot - 1)).info;
}

QString SmsGateway::statusDetails() const
{
    QStringList lines;
    for (const Slot& s : m_slots) {
        if (!s.worker)
            continue;
        QString line =
            QStringLiteral("手机%1（%2）：%3").arg(s.status.slot).arg(s.settings.port, s.status.text);
        // A negative signalPercent is left out, as is an empty network name.
        if (s.status.connected() && s.info.signalPercent >= 0)
            line += QStringLiteral("，信号 %1%").arg(s.info.signalPercent);
        if (s.status.connected() && !s.info.network.isEmpty())
            line += QStringLiteral("，网络 ") + s.info.network;
        lines.append(line);
    }
    return lines.isEmpty() ? QStringLiteral("没有启用手机") : lines.join(QLatin1Char('\n'));
}
