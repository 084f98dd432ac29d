// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/SmsSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

class IniFile;

// Everything the settings window edits or carries through Quorvel.ini: both modems and the
// general keys, read at once and written at once.
struct SmsConfig
{
    std::array<SlotSettings, 2> modems;
    QString receiveDir;
    QString sendDir;
    bool useGatewayLog = true;
    QString gatewayLog;
    QString smsNumber; // kept as written
    bool collectSms = false;
    int sendingRetries = 2;
    int sendingTimeout = 30;
    QList<QPair<QString, QString>> specialCosts; // "SpecialSMSNumber"n, "SpecialSMSCost"n
    QString otherCost;
    QString currency;
};

namespace SmsConfigFile {

// One entry of the connection list: what it shows, what the file stores, and what its port is.
struct ConnectionType
{
    QString caption;
    QString value;
    enum class Port
    {
        Serial,
        Address,
        None
    } port;
};
const QList<ConnectionType>& connectionTypes();
// The entry of a stored value; the first entry for a value not in the list.
int connectionIndex(const QString& value);

SmsConfig read(const IniFile& ini, const QString& programFolder);

// What the gateway cannot use, as the message that names the field; empty when all is usable.
// A PIN must be empty or 4 to 8 digits; the costs (not shown, but written back) must be numbers.
QString refusal(const SmsConfig& config);
// Ports of started modems that do not exist on this machine: allowed (a phone not plugged in yet),
// but worth a question. One line per port.
QStringList portWarnings(const SmsConfig& config);
// Both started modems on one port (the question "当前串口设置给其他串口设置一样，是否继续 ?").
bool portConflict(const SmsConfig& config);

// Writes every key at once: the file is rewritten as a whole from a copy, so either all the
// changes reach it or none, and keys the window does not know stay as they were. 0600.
bool write(IniFile& ini, const SmsConfig& config, QString* error);

} // namespace SmsConfigFile
