// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SlotEngine.h"

#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/PrivateFiles.h"
#include "sms/SmsLogs.h"
#include "sms/SmsQueue.h"
#include "sms/SmsRecords.h"
#include "sms/SmsText.h"

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>

namespace {

// Passed as the port to the log for queue-wide events in sendNext and countFailure, which belong
// to no single modem.
const QString GeneralPort;

// Formats the library's or network's number for the send log's failure suffix, as in ";ERROR 0,
// SMS 2".
QString codeText(const GsmResult& r)
{
    return QString::number(r.code);
}

} // namespace

// Aborted counts as gone, so an abort during a send ends in markLost and Interrupted rather than a
// counted attempt. Timeout is not listed: a send that times out is a refused part, and a connect
// that times out ends up Unreachable.
bool GsmResult::deviceGone() const
{
    switch (status) {
    case GsmStatus::DeviceMissing:
    case GsmStatus::DeviceBusy:
    case GsmStatus::DeviceDenied:
    case GsmStatus::DeviceLost:
    case GsmStatus::NotConnected:
    case GsmStatus::Aborted:
        return true;
    default:
        return false;
    }
}

SlotEngine::SlotEngine(GsmConnection& phone, SlotSettings slot, GatewaySettings general, IniFile& ini,
                       SmsLogs& logs, SmsRecords& records, Clock& clock, Hooks hooks)
    : m_phone(phone), m_slot(std::move(slot)), m_general(std::move(general)), m_ini(ini), m_logs(logs),
      m_records(records), m_clock(clock), m_hooks(std::move(hooks))
{
    // The status carries the slot number and send flag from the start, so canSend() gives the
    // right answer once the state turns Ready.
    m_status.slot = m_slot.slot;
    m_status.send = m_slot.send;
}

int SlotEngine::nextReference()
{
    // Starts anywhere, so that a restart does not reuse the references of the last run at once.
    static std::atomic<int> counter{int(QRandomGenerator::global()->bounded(256))};
    // The counter is shared by every slot's thread; fetch_add keeps two callers from getting the
    // same value, and the mask keeps the result within 0..255, wrapping from 255 to 0 (256 &
    // 0xff).
    return counter.fetch_add(1) & 0xff;
}

void SlotEngine::setStatus(SlotStatus::State state, const QString& text)
{
    // Unchanged state and text notify nobody, so a reconnect attempt that fails the same way again
    // does not re-emit the status.
    if (m_status.state == state && m_status.text == text)
        return;
    m_status.state = state;
    m_status.text = text;
    if (m_hooks.statusChanged)
        m_hooks.statusChanged(m_status);
}

void SlotEngine::log(const QString& text)
{
    m_logs.event(m_slot.port, text);
}

GsmConnectSettings SlotEngine::connectSettings()
{
    // The fields in order are device, connection, logFile, logLevel and model; the two log fields
    // stay empty unless a connection log is wanted and writable.
    GsmConnectSettings s{m_slot.port, m_slot.connection, {}, {}, m_slot.model};
    if (!m_slot.useGammuLog)
        return s;
    // Opening for append tests the path and creates the file; an empty path counts as not
    // writable.
    const auto writable = [](const QString& path) {
        QFile file(path);
        QString error;
        return !path.isEmpty() && PrivateFiles::openForWriting(file, QIODevice::Append, &error);
    };
    QString path = m_slot.gammuLog;
    // An unwritable log path is replaced by the slot's default and written back to the ini file
    // and to m_slot, so the next connect finds the new path. If the default cannot be written
    // either, the phone is still connected, only without a log.
    if (!writable(path)) {
        log(QStringLiteral("重新为缺省的设备设置连接日志"));
        path = SmsSettings::defaultSlotFile(m_general.programFolder, "gammu", m_slot.slot);
        m_ini.writeString(SmsSettings::slotSection(m_slot.slot), QStringLiteral("GammuLog"), path);
        m_slot.gammuLog = path;
        if (!writable(path)) {
            log(QStringLiteral("无法写到设备连接日志文件中"));
            return s;
        }
    }
    s.logFile = path;
    s.logLevel = m_slot.gammuLogLevel;
    return s;
}

QString SlotEngine::unreachableText(const GsmResult& r)
{
    // DeviceLost, NotConnected and any other status fall to the default, which shows the numeric
    // code.
    switch (r.status) {
    case GsmStatus::DeviceMissing:
        return QStringLiteral("找不到手机端口");
    case GsmStatus::DeviceBusy:
        return QStringLiteral("手机端口被其他程序占用");
    case GsmStatus::DeviceDenied:
        return QStringLiteral("没有打开手机端口的权限");
    case GsmStatus::Timeout:
        return QStringLiteral("手机没有响应");
    case GsmStatus::Aborted:
        return QStringLiteral("连接已中止");
    default:
        return QStringLiteral("无法连接手机（错误 %1）").arg(r.code);
    }
}

bool SlotEngine::connectPhone()
{
    // A modem that stays missing is tried again every few seconds: the attempts after the first
    // failure say nothing until something changes, so the log and the panel stay readable.
    const bool retrying = m_status.state == SlotStatus::State::Unreachable;
    // Status and log are set only for a first attempt; while Unreachable, a retry stays quiet
    // unless its reason differs from the last one.
    if (!retrying) {
        log(QStringLiteral("开始连接"));
        setStatus(SlotStatus::State::Connecting, QStringLiteral("正在连接手机"));
    }
    const GsmResult r = m_phone.connect(connectSettings());
    if (!r.ok()) {
        const QString text = unreachableText(r);
        if (!retrying || text != m_status.text)
            log(QStringLiteral("该设备无连接：") + text);
        setStatus(SlotStatus::State::Unreachable, text);
        return false;
    }
    // A fresh connection may log the unknown-security note once again.
    m_securityReported = false;
    // Until the SIM says otherwise the phone counts as usable.
    m_status.state = SlotStatus::State::Ready;
    checkSecurity();
    // checkSecurity may have called markLost, leaving the state Disconnected.
    if (!m_status.connected())
        return false;
    announceConnected();
    // Messages are read only with a usable SIM, not when NoSim or Locked.
    if (m_status.state == SlotStatus::State::Ready)
        receivePass();
    // Re-evaluated because receivePass calls markLost when the device goes away mid-read.
    return m_status.connected();
}

void SlotEngine::checkSecurity()
{
    SecurityState state = SecurityState::Ready;
    const GsmResult r = m_phone.securityState(&state);
    // NoSim is tested before deviceGone, so a missing SIM leaves the connection open and the slot
    // connected.
    if (r.status == GsmStatus::NoSim) {
        setStatus(SlotStatus::State::NoSim, QStringLiteral("手机中没有SIM卡"));
        log(QStringLiteral("手机中没有SIM卡"));
        return;
    }
    if (r.deviceGone()) {
        markLost();
        return;
    }
    // An unknown answer leaves the state Ready and the phone in use; the note is logged only once
    // per connection.
    if (!r.ok() || state == SecurityState::NotKnown) {
        if (!m_securityReported)
            log(QStringLiteral("Unknown security state. Probably not supported by phone"));
        m_securityReported = true;
        return;
    }
    if (state == SecurityState::PinNeeded) {
        enterPin();
    } else if (state == SecurityState::OtherCode) {
        setStatus(SlotStatus::State::Locked, QStringLiteral("SIM卡已锁定，需要PUK码或手机密码"));
        log(QStringLiteral("SIM卡已锁定，需要PUK码或手机密码"));
    }
}

void SlotEngine::enterPin()
{
    const QString locked = QStringLiteral("SIM卡需要PIN码");
    // A PIN shorter than four characters is never sent. After a refused PIN the key is cleared, so
    // later connects land here and stay Locked without trying again.
    if (m_slot.pin.size() < 4) {
        log(QStringLiteral("PIN in config file is shorter than 4 chars. Can not enter"));
        setStatus(SlotStatus::State::Locked, locked);
        return;
    }
    log(QStringLiteral("Entering PIN"));
    // Only the first four characters are sent: "123456" is entered as "1234".
    const GsmResult r = m_phone.enterPin(m_slot.pin.left(4));
    // A timeout is treated like an accepted PIN: the state stays Ready and the PIN is kept.
    if (r.ok() || r.status == GsmStatus::Timeout)
        return;
    if (r.deviceGone()) {
        markLost();
        return;
    }
    log(QStringLiteral("Error entering PIN. Probably incorrect"));
    log(QStringLiteral("Deleting PIN from config file"));
    // A wrong PIN offered again and again locks the SIM for good: it is tried once.
    m_ini.removeKey(SmsSettings::slotSection(m_slot.slot), QStringLiteral("PIN"));
    m_slot.pin.clear();
    setStatus(SlotStatus::State::Locked, QStringLiteral("PIN码错误，已从设置中删除"));
}

void SlotEngine::announceConnected()
{
    QString manufacturer, model, imei;
    // The && skips the model when the manufacturer fails; both are needed for the name.
    const bool named = m_phone.manufacturer(&manufacturer).ok() && m_phone.model(&model).ok();
    const QString panel = named ? QStringLiteral("已连接手机:") + manufacturer + QLatin1Char(' ') + model
                                : QStringLiteral("连接成功");
    // NoSim and Locked keep their own panel text; only a Ready slot shows the phone's name.
    if (m_status.state == SlotStatus::State::Ready)
        setStatus(SlotStatus::State::Ready, panel);
    if (!named) {
        log(QStringLiteral("手机已连接"));
        return;
    }
    if (m_phone.imei(&imei).ok())
        log(QStringLiteral("连接到 ") + panel + QStringLiteral(" 其中 IMEI 为") + imei);
    else
        log(QStringLiteral("连接到 ") + panel);
}

void SlotEngine::disconnectPhone()
{
    // Makes stop() a no-op before any connect or after an earlier disconnect, with no log line.
    if (m_status.state == SlotStatus::State::NotStarted)
        return;
    log(QStringLiteral("中断连接"));
    m_phone.disconnect();
    setStatus(SlotStatus::State::NotStarted, QString());
}

void SlotEngine::markLost()
{
    // The library connection is closed so the next connect starts afresh; the Disconnected state
    // is what makes the worker schedule a reconnect.
    m_phone.disconnect();
    setStatus(SlotStatus::State::Disconnected, QStringLiteral("连接断开"));
    log(QStringLiteral("该设备无连接"));
}

void SlotEngine::poll()
{
    if (m_status.connected() && m_phone.pollIncoming())
        receivePass();
}

bool SlotEngine::storeReceived(const IncomingSms& first, const QString& text)
{
    const QString line = SmsText::toOneLine(text);
    QString error;
    // The record gets the gateway's clock and the number without its country prefix; the receive
    // log below gets the centre's time stamp and the number as reported.
    if (!m_records.add({m_clock.now(), SmsText::withoutCountryPrefix(first.number), line, SmsStatus::Received,
                        m_slot.port},
                       &error)) {
        log(QStringLiteral("无法保存收到的短信：") + error);
        return false;
    }
    if (m_slot.useReceiveLog)
        m_logs.received(m_slot.slot, m_slot.port, first.phoneTime, first.number, line);
    if (m_hooks.messageStored)
        m_hooks.messageStored(m_slot.slot);
    return true;
}

int SlotEngine::receivePass()
{
    if (!m_slot.receive || !m_status.connected())
        return 0;
    QList<IncomingSms> all;
    // The first call passes start = true; any status that is neither Ok nor device loss, Empty
    // included, ends the pass.
    for (bool start = true;; start = false) {
        IncomingSms m;
        const GsmResult r = m_phone.nextMessage(start, &m);
        if (r.deviceGone()) {
            markLost();
            return 0;
        }
        if (!r.ok())
            break;
        // Messages outside the inbox (drafts, sent items) are the phone owner's: left alone.
        if (m.inbox)
            all.append(m);
    }
    // Stable, so messages with equal time stamps keep the order the phone gave them.
    std::stable_sort(all.begin(), all.end(),
                     [](const IncomingSms& a, const IncomingSms& b) { return a.phoneTime < b.phoneTime; });

    // The parts of a long message arrive one by one; it is stored once all of them are there and
    // until then waits on the phone.
    struct Group
    {
        QMap<int, IncomingSms> parts;
        QList<IncomingSms> extra;
    };
    QMap<QString, Group> groups;
    QList<QString> order;
    int stored = 0;
    QList<IncomingSms> toDelete;
    for (const IncomingSms& m : all) {
        // Status reports and 8-bit messages are never stored, only deleted.
        if (m.statusReport || m.eightBit) {
            toDelete.append(m);
            continue;
        }
        const bool multipart = m.reference >= 0 && m.partCount > 1;
        // Parts group by number, reference and part count joined with a control character, as
        // "num\x1f7\x1f3"; each single message gets its own "#n" key from the group count, so
        // singles never merge.
        const QString key =
            multipart ? QStringLiteral("%1\x1f%2\x1f%3").arg(m.number).arg(m.reference).arg(m.partCount)
                      : QStringLiteral("#%1").arg(order.size());
        if (!groups.contains(key))
            order.append(key);
        Group& g = groups[key];
        // A second copy of a part already held is kept aside: deleted with its group but not added
        // to the text.
        if (g.parts.contains(m.partNumber))
            g.extra.append(m);
        else
            g.parts.insert(multipart ? m.partNumber : 1, m);
    }
    for (const QString& key : order) {
        const Group& g = groups[key];
        const IncomingSms& first = g.parts.first();
        const int expected = first.reference >= 0 ? first.partCount : 1;
        // QMap keys are unique and sorted, so this proves parts 1..expected are all there.
        // Expected 3 with keys {1,3} fails on size; keys {1,2,4} fail on the last key.
        const bool complete =
            g.parts.size() == expected && g.parts.firstKey() == 1 && g.parts.lastKey() == expected;
        // A part the network lost would keep the others on the SIM for good, until it is full
        // and nothing arrives any more: after a day what came is stored as it is.
        QDateTime newest;
        for (const IncomingSms& part : g.parts)
            newest = qMax(newest, part.phoneTime);
        // An incomplete group with newest part at 10:00 waits until 10:00 the next day, then is
        // stored with what arrived. A group without valid time stamps is stored at once.
        if (!complete && newest.isValid() && newest.addDays(1) > m_clock.now())
            continue;
        QString text;
        // QMap iterates by key, so the text is joined in part order whatever order the parts were
        // read in.
        for (const IncomingSms& part : g.parts)
            text += part.text;
        // A message that could not be stored stays on the phone for the next pass.
        if (!storeReceived(first, text))
            continue;
        ++stored;
        // Parts are deleted from the phone only after their row was stored.
        toDelete.append(g.parts.values());
        toDelete.append(g.extra);
    }
    // A copy, so folder can be cleared for the delete call; the first device loss stops the
    // deleting, and the rest waits for the next pass.
    for (IncomingSms m : toDelete) {
        m.folder = 0;
        if (m_phone.deleteMessage(m).deviceGone()) {
            markLost();
            break;
        }
    }
    // Counts stored messages, not parts.
    return stored;
}

SendOutcome SlotEngine::sendNext(const SmsQueue& queue)
{
    if (m_status.state != SlotStatus::State::Ready || !m_slot.send)
        return SendOutcome::NotReady;
    const std::optional<QString> path = queue.first();
    if (!path)
        return SendOutcome::QueueEmpty;
    QueuedSms sms;
    QString error;
    // An unreadable file is moved out so it cannot block the queue; the log names its new place
    // only when setAside returned one.
    if (!SmsQueue::read(*path, &sms, &error)) {
        const QString aside = SmsQueue::setAside(*path);
        m_logs.event(GeneralPort, QStringLiteral("短信队列文件无法读取，已移出队列：") + *path +
                                      QStringLiteral("（") + error + QStringLiteral("）") +
                                      (aside.isEmpty() ? QString() : QStringLiteral(" → ") + aside));
        return SendOutcome::SetAside;
    }

    const QDateTime began = m_clock.now();
    const QString text = SmsText::fromOneLine(sms.line);
    // A message already under way keeps the split of its first attempt, whatever the settings
    // say now, so the parts still to send fit the ones the recipient already has.
    const SmsText::Split split = SmsText::split(text, sms.started() ? sms.partCount : m_general.smsNumber);
    const int count = int(split.parts.size());
    if (!sms.started() && count > 1) {
        // The reference goes into the file before the first part leaves: a restart after a
        // kill must send the remaining parts under the one the recipient already has.
        sms.reference = nextReference();
        sms.partCount = count;
        if (!SmsQueue::rewrite(sms, &error))
            log(QStringLiteral("无法记录短信发送进度：") + error);
    }
    // Resumes after the confirmed parts: with partsSent 2 of 4, parts 3 and 4 go with partNumber 3
    // and 4.
    for (int i = sms.partsSent; i < count; ++i) {
        OutgoingPart part;
        part.number = sms.number;
        part.text = split.parts.at(i);
        part.unicode = split.unicode;
        // Only multipart messages carry a reference; a single part is sent without a header.
        part.reference = count > 1 ? sms.reference : -1;
        part.partCount = count;
        part.partNumber = i + 1;
        const GsmResult r = m_phone.sendPart(part, m_general.sendingTimeout);
        if (r.deviceGone()) {
            markLost();
            return SendOutcome::Interrupted;
        }
        if (!r.ok())
            return countFailure(sms, r, i + 1, began, sms.line);
        sms.partsSent = i + 1;
        // Progress is written after each confirmed part except the last, because the file is
        // removed once every part has gone.
        if (count > 1 && sms.partsSent < count && !SmsQueue::rewrite(sms, &error))
            log(QStringLiteral("无法记录短信发送进度：") + error);
    }
    if (m_slot.useSendLog) {
        if (!m_records.add({m_clock.now(), sms.number, sms.line, SmsStatus::Sent, m_slot.port}, &error))
            log(QStringLiteral("无法保存短信发送记录：") + error);
        m_logs.sent(m_slot.slot, m_slot.port, began, sms.number, sms.line, QStringLiteral(";OK"));
    }
    if (!SmsQueue::remove(sms.path, &error))
        log(error);
    return SendOutcome::Sent;
}

SendOutcome SlotEngine::countFailure(QueuedSms& sms, const GsmResult& result, int partNumber,
                                     const QDateTime& began, const QString& sentText)
{
    QString error;
    if (m_slot.useSendLog) {
        if (!m_records.add({m_clock.now(), sms.number, sentText, SmsStatus::Failed, m_slot.port}, &error))
            log(QStringLiteral("无法保存短信发送记录：") + error);
        m_logs.sent(m_slot.slot, m_slot.port, began, sms.number, sms.line,
                    QStringLiteral(";ERROR ") + codeText(result) + QStringLiteral(", SMS ") +
                        QString::number(partNumber));
    }
    // With sendingRetries 3, attempts go 0→1 and 1→2, and at 2 the file is removed: three tries in
    // all. Either way the outcome is Failed.
    if (sms.attempts >= m_general.sendingRetries - 1) {
        if (!SmsQueue::remove(sms.path, &error))
            log(error);
        m_logs.event(GeneralPort, QStringLiteral("Maximal number of SMS retries reached. SMS deleted"));
        return SendOutcome::Failed;
    }
    ++sms.attempts;
    // The file is rewritten with the raised count and with partsSent as sendNext left it, so the
    // next try resumes after the parts already confirmed.
    if (!SmsQueue::rewrite(sms, &error))
        log(QStringLiteral("无法记录短信发送次数：") + error);
    return SendOutcome::Failed;
}

PhoneInfo SlotEngine::phoneInfo()
{
    PhoneInfo info;
    if (!m_status.connected())
        return info;
    QList<GsmResult> results;
    // All six questions are asked even if one fails, so fields that answered are filled.
    results << m_phone.manufacturer(&info.manufacturer) << m_phone.model(&info.model)
            << m_phone.imei(&info.imei) << m_phone.firmware(&info.firmware)
            << m_phone.signalPercent(&info.signalPercent) << m_phone.network(&info.network);
    // A vanished phone is marked lost, yet the fields already read are still returned.
    if (std::any_of(results.begin(), results.end(), [](const GsmResult& r) { return r.deviceGone(); }))
        markLost();
    return info;
}
