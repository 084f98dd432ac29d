// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "common/IniFile.h"
#include "sms/SmsLogs.h"
#include "sms/SmsRecords.h"
#include "sms/SmsSettings.h"
#include "support/TempDataFolder.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

// What every test of a slot stands on: a data folder with its database and Quorvel.ini, the logs
// and records on them, a virtual clock, slot 1 sending and receiving (send results recorded) and
// up to three parts per message; and readers for what the slot left in the table and the logs.
class SmsRig : public ::testing::Test
{
protected:
    SmsRig();

    // Name|PhoneNumber|SmsContent|Status of every row, in the order stored.
    QStringList contents() const;
    // Every column the gateway writes, SmsIndex first, of every row.
    QList<QStringList> rows() const;
    // The lines of a GBK log file.
    static QStringList fileLines(const QString& path);
    QStringList gatewayLog() const { return fileLines(data.file(QStringLiteral("gatelog.txt"))); }

    TempDataFolder data;
    VirtualClock clock;
    IniFile ini;
    SmsLogs logs;
    SmsRecords records;
    SlotSettings slot;
    GatewaySettings general;
};
