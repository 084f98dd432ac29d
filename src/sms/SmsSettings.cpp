// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsSettings.h"

#include "common/IniFile.h"

namespace {
// The section that holds the gateway-wide keys read by readGeneral.
const QString General = QStringLiteral("general");
}

namespace SmsSettings {

QString slotSection(int slot)
{
    // Slot 1 gives "modem1", slot 2 gives "modem2".
    return QStringLiteral("modem%1").arg(slot);
}

QString defaultSlotFile(const QString& programFolder, const char* stem, int slot)
{
    // The folder is joined without adding a separator, so it must already end with one: a folder
    // ending in "/", stem "gammu" and slot 2 give that folder plus "gammu2.txt".
    return programFolder + QString::fromLatin1(stem) + QString::number(slot) + QStringLiteral(".txt");
}

QString defaultGatewayLog(const QString& programFolder)
{
    return programFolder + QStringLiteral("gatelog.txt");
}

SlotSettings readSlot(const IniFile& ini, const QString& programFolder, int slot)
{
    // Every key falls back to a default when it is absent. The three log paths default to per-slot
    // files in the program folder, so two slots never share a log by default.
    const QString s = slotSection(slot);
    SlotSettings r;
    r.slot = slot;
    r.send = ini.readBool(s, QStringLiteral("Send"), false);
    r.receive = ini.readBool(s, QStringLiteral("Receive"), false);
    r.port = ini.readString(s, QStringLiteral("Port"), QStringLiteral("com1:"));
    r.connection = ini.readString(s, QStringLiteral("Connection"), QStringLiteral("fbus"));
    r.model = ini.readString(s, QStringLiteral("Model"));
    r.useGammuLog = ini.readBool(s, QStringLiteral("UseGammuLog"), false);
    r.gammuLog = ini.readString(s, QStringLiteral("GammuLog"), defaultSlotFile(programFolder, "gammu", slot));
    r.gammuLogLevel = ini.readString(s, QStringLiteral("GammuLogLevel"));
    r.pin = ini.readString(s, QStringLiteral("PIN"), QStringLiteral("8316"));
    r.useReceiveLog = ini.readBool(s, QStringLiteral("UseReceiveLog"), false);
    r.receiveLog =
        ini.readString(s, QStringLiteral("ReceiveLog"), defaultSlotFile(programFolder, "receive", slot));
    r.useSendLog = ini.readBool(s, QStringLiteral("UseSendLog"), false);
    r.sendLog = ini.readString(s, QStringLiteral("SendLog"), defaultSlotFile(programFolder, "send", slot));
    return r;
}

GatewaySettings readGeneral(const IniFile& ini, const QString& programFolder)
{
    GatewaySettings r;
    r.programFolder = programFolder;
    r.useGatewayLog = ini.readBool(General, QStringLiteral("UseGatewayLog"), true);
    r.gatewayLog = ini.readString(General, QStringLiteral("GatewayLog"), defaultGatewayLog(programFolder));
    // With no senddir key, the queue folder is the program folder itself.
    r.sendDir = ini.readString(General, QStringLiteral("senddir"), programFolder);
    // Each numeric key passes its default followed by a lower and an upper bound to readInt;
    // SMSNumber, for example, has default 1 and bounds 1 and 255.
    r.smsNumber = ini.readInt(General, QStringLiteral("SMSNumber"), 1, 1, 255);
    r.sendingTimeout = ini.readInt(General, QStringLiteral("SMSSendingTimeout"), 30, 1, 3600);
    r.sendingRetries = ini.readInt(General, QStringLiteral("SMSSendingRetries"), 2, 1, 1000);
    r.sendInterval = ini.readInt(General, QStringLiteral("SendInterval"), 2000, 0, 3600000);
    r.reconnectInterval = ini.readInt(General, QStringLiteral("ReconnectInterval"), 10, 1, 3600);
    return r;
}

} // namespace SmsSettings
