// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsConfig.h"

#include "common/IniFile.h"
#include "common/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Section name used for every key that belongs to the gateway as a whole rather than to one slot,
// both when reading and when writing.
const QString General = QStringLiteral("general");

bool isDecimal(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Where a port name points on this machine: "com3:" is the third serial port.
QString devicePath(const QString& port)
{
    // The pattern is compiled once and matches "com3", "COM3" or "com3:" in any letter case. The
    // captured digits are lowered by one, so "com3:" becomes /dev/ttyS2. Any other text, such as a
    // /dev path, is returned as given after trimming.
    static const QRegularExpression com(QStringLiteral("^com(\\d+):?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port.trimmed());
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return port.trimmed();
}

} // namespace

namespace SmsConfigFile {

const QList<ConnectionType>& connectionTypes()
{
    using P = ConnectionType::Port;
    // Built once on first use. Its order fixes the indexes that connectionIndex returns, and entry
    // 0 ("fbus") is the fallback for unknown values. Port says whether a slot's port field names a
    // serial device, an address, or nothing; portWarnings checks only the serial kind.
    static const QList<ConnectionType> types = {
        {QStringLiteral("Nokia device (FBUS)"), QStringLiteral("fbus"), P::Serial},
        {QStringLiteral("Nokia device (MBUS)"), QStringLiteral("mbus"), P::Serial},
        {QStringLiteral("Nokia device (DLR3)"), QStringLiteral("dlr3"), P::Serial},
        {QStringLiteral("Nokia device (BlueTooth)"), QStringLiteral("bluephonet"), P::Address},
        {QStringLiteral("Nokia device (Infrared)"), QStringLiteral("irdaphonet"), P::None},
        {QStringLiteral("AT device (19200)"), QStringLiteral("at19200"), P::Serial},
        {QStringLiteral("AT device (115200)"), QStringLiteral("at115200"), P::Serial},
        {QStringLiteral("AT device (BlueTooth)"), QStringLiteral("blueat"), P::Address},
        {QStringLiteral("AT device (Infrared)"), QStringLiteral("irdaat"), P::None},
    };
    return types;
}

int connectionIndex(const QString& value)
{
    // The stored value is trimmed and compared without regard to case, so " AT19200" finds index
    // 5. An empty or unknown value gives 0 and so is treated as a serial FBUS connection.
    for (int i = 0; i < connectionTypes().size(); ++i)
        if (connectionTypes().at(i).value.compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

SmsConfig read(const IniFile& ini, const QString& programFolder)
{
    SmsConfig c;
    for (int slot = 1; slot <= 2; ++slot) {
        // Slot numbers 1 and 2 map to array indexes 0 and 1.
        c.modems.at(size_t(slot - 1)) = SmsSettings::readSlot(ini, programFolder, slot);
        // An empty level reads as the library's quietest, which is what the window shows.
        SlotSettings& s = c.modems.at(size_t(slot - 1));
        if (s.gammuLogLevel.isEmpty())
            s.gammuLogLevel = QStringLiteral("errorsdate");
    }
    // readGeneral supplies the send folder, gateway log, retries and timeout. The keys it does not
    // cover are read here with their own defaults: the receive folder defaults to the program
    // folder, SMSNumber to "1" and CollectSMS to false.
    const GatewaySettings g = SmsSettings::readGeneral(ini, programFolder);
    c.receiveDir = ini.readString(General, QStringLiteral("receivedir"), programFolder);
    c.sendDir = g.sendDir;
    c.useGatewayLog = g.useGatewayLog;
    c.gatewayLog = g.gatewayLog;
    c.smsNumber = ini.readString(General, QStringLiteral("SMSNumber"), QStringLiteral("1"));
    c.collectSms = ini.readBool(General, QStringLiteral("CollectSMS"), false);
    c.sendingRetries = g.sendingRetries;
    c.sendingTimeout = g.sendingTimeout;
    // Pairs are numbered from 1, and the list ends at the first n where either key of the pair is
    // missing. For example, pairs 1 and 3 with no pair 2 give a list of one. A SpecialSMSNumber2
    // without a SpecialSMSCost2 also ends the list at 1.
    for (int n = 1;; ++n) {
        const QString number = QStringLiteral("SpecialSMSNumber%1").arg(n);
        const QString cost = QStringLiteral("SpecialSMSCost%1").arg(n);
        if (!ini.hasKey(General, number) || !ini.hasKey(General, cost))
            break;
        c.specialCosts.append({ini.readString(General, number), ini.readString(General, cost)});
    }
    c.otherCost = ini.readString(General, QStringLiteral("OtherSMSCost"));
    c.currency = ini.readString(General, QStringLiteral("SMSCurrency"));
    return c;
}

QString refusal(const SmsConfig& config)
{
    // Checks run in a fixed order and the first failure is returned: slot PINs first, then special
    // costs in list order, then the other cost. An empty PIN or an empty other cost is allowed,
    // but an empty special cost is refused because isDecimal("") is false.
    static const QRegularExpression pin(QStringLiteral("^[0-9]{4,8}$"));
    for (const SlotSettings& s : config.modems)
        if (!s.pin.isEmpty() && !pin.match(s.pin).hasMatch())
            return QStringLiteral("手机%1的“手机PIN码”必须是4到8位数字（不设置密码时请留空）。").arg(s.slot);
    for (const auto& special : config.specialCosts)
        if (!isDecimal(special.second))
            return special.second + QStringLiteral(" SMS cost is not valid");
    if (!config.otherCost.trimmed().isEmpty() && !isDecimal(config.otherCost))
        return config.otherCost + QStringLiteral(" SMS cost is not valid");
    return {};
}

QStringList portWarnings(const SmsConfig& config)
{
    QStringList lines;
    // Slots that are not started, and connections whose port is an address or nothing, are
    // skipped. The check uses the translated device path, while the message shows the port as the
    // user typed it.
    for (const SlotSettings& s : config.modems) {
        if (!s.started())
            continue;
        const ConnectionType& type = connectionTypes().at(connectionIndex(s.connection));
        if (type.port != ConnectionType::Port::Serial)
            continue;
        if (!QFileInfo::exists(devicePath(s.port)))
            lines << QStringLiteral("手机%1的串口“%2”在本机上不存在").arg(s.slot).arg(s.port);
    }
    return lines;
}

bool portConflict(const SmsConfig& config)
{
    const SlotSettings& one = config.modems.at(0);
    const SlotSettings& two = config.modems.at(1);
    // Ports are compared as typed, trimmed and without regard to case. So "COM1" and "com1"
    // conflict, but "com1" and "/dev/ttyS0" do not, because devicePath is not applied here.
    return one.started() && two.started() &&
           one.port.trimmed().compare(two.port.trimmed(), Qt::CaseInsensitive) == 0;
}

bool write(IniFile& ini, const SmsConfig& config, QString* error)
{
    // Every change goes into a copy first; only the complete copy replaces the file.
    const QString copyPath = ini.path() + QStringLiteral(".new");
    // Removes a copy left by an earlier failed save, since QFile::copy refuses to overwrite an
    // existing file. When the original does not exist, no copy is made and the edited copy starts
    // from whatever load() finds.
    QFile::remove(copyPath);
    if (QFile::exists(ini.path()) && !QFile::copy(ini.path(), copyPath)) {
        if (error)
            *error = QStringLiteral("无法保存手机设置：不能复制配置文件");
        return false;
    }
    IniFile copy(copyPath);
    // Each helper writes only while ok is still true, so the first failure skips every later
    // write. lastError() then describes that first failure.
    bool ok = copy.load();
    const auto str = [&](const QString& section, const QString& key, const QString& value) {
        ok = ok && copy.writeString(section, key, value);
    };
    const auto flag = [&](const QString& section, const QString& key, bool value) {
        ok = ok && copy.writeBool(section, key, value);
    };
    str(General, QStringLiteral("receivedir"), config.receiveDir);
    str(General, QStringLiteral("senddir"), config.sendDir);
    flag(General, QStringLiteral("UseGatewayLog"), config.useGatewayLog);
    str(General, QStringLiteral("GatewayLog"), config.gatewayLog);
    str(General, QStringLiteral("SMSNumber"), config.smsNumber);
    flag(General, QStringLiteral("CollectSMS"), config.collectSms);
    str(General, QStringLiteral("SMSSendingRetries"), QString::number(config.sendingRetries));
    str(General, QStringLiteral("SMSSendingTimeout"), QString::number(config.sendingTimeout));
    for (const SlotSettings& s : config.modems) {
        const QString section = SmsSettings::slotSection(s.slot);
        flag(section, QStringLiteral("Receive"), s.receive);
        flag(section, QStringLiteral("Send"), s.send);
        str(section, QStringLiteral("Port"), s.port);
        str(section, QStringLiteral("Connection"), s.connection);
        str(section, QStringLiteral("PIN"), s.pin);
        flag(section, QStringLiteral("UseSendLog"), s.useSendLog);
        flag(section, QStringLiteral("UseReceiveLog"), s.useReceiveLog);
        str(section, QStringLiteral("ReceiveLog"), s.receiveLog);
        str(section, QStringLiteral("SendLog"), s.sendLog);
        str(section, QStringLiteral("GammuLog"), s.gammuLog);
        str(section, QStringLiteral("GammuLogLevel"), s.gammuLogLevel);
        flag(section, QStringLiteral("UseGammuLog"), s.useGammuLog);
    }
    // After the loop, n is one past the last pair written. Removing pair n cuts off a longer list
    // left in the file: for example, a file with 3 pairs saved with 2 loses pair 3. A pair 4 would
    // stay in the file, but read stops at the gap and never reaches it.
    int n = 1;
    for (const auto& special : config.specialCosts) {
        str(General, QStringLiteral("SpecialSMSNumber%1").arg(n), special.first);
        str(General, QStringLiteral("SpecialSMSCost%1").arg(n), special.second);
        ++n;
    }
    // The list ends where the window's list ends.
    ok = ok && copy.removeKey(General, QStringLiteral("SpecialSMSNumber%1").arg(n)) &&
         copy.removeKey(General, QStringLiteral("SpecialSMSCost%1").arg(n));
    str(General, QStringLiteral("OtherSMSCost"), config.otherCost);
    str(General, QStringLiteral("SMSCurrency"), config.currency);
    QString reason;
    // If a write failed, the error comes from copy.lastError(); if only the move failed, it comes
    // from the move's reason. The copy is deleted so the next save starts clean.
    if (!ok || !PrivateFiles::moveIntoPlace(copyPath, ini.path(), &reason)) {
        if (error)
            *error = QStringLiteral("无法保存手机设置：%1").arg(ok ? reason : copy.lastError());
        QFile::remove(copyPath);
        return false;
    }
    // Reloads so that later reads through ini see the file that was just moved into place, not the
    // values loaded before the save.
    ini.load();
    return true;
}

} // namespace SmsConfigFile
