// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IniFile;

// The keys of one modem slot, section "modem1" or "modem2" of Quorvel.ini. Each worker gets its
// own copy, so no thread reads settings another thread is changing.
struct SlotSettings
{
    int slot = 1;
    bool send = false;
    bool receive = false;
    QString port;
    QString connection;
    QString model; // empty: the library asks the phone; "dummy" for its test phone
    bool useGammuLog = false;
    QString gammuLog;
    QString gammuLogLevel;
    QString pin;
    bool useReceiveLog = false;
    QString receiveLog;
    bool useSendLog = false;
    QString sendLog;

    // A connection is made for the slot only when it sends or receives.
    bool started() const { return send || receive; }
};

// The "general" keys the gateway reads.
struct GatewaySettings
{
    QString programFolder; // where default log paths point
    bool useGatewayLog = true;
    QString gatewayLog;
    QString sendDir;
    int smsNumber = 1;
    int sendingTimeout = 30;
    int sendingRetries = 2;
    // How often the queue is looked at, in ms; 0 sends the next file as soon as the last is done.
    int sendInterval = 2000;
    // How long a slot whose phone is missing or went away waits before it tries again, in s.
    int reconnectInterval = 10;
};

namespace SmsSettings {

QString slotSection(int slot);
QString defaultSlotFile(const QString& programFolder, const char* stem, int slot);
QString defaultGatewayLog(const QString& programFolder);

SlotSettings readSlot(const IniFile& ini, const QString& programFolder, int slot);
GatewaySettings readGeneral(const IniFile& ini, const QString& programFolder);

} // namespace SmsSettings
