// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"
#include "common/IniFile.h"
#include "sms/SmsGateway.h"
#include "sms/SmsQueue.h"
#include "support/FakeGsmLibrary.h"
#include "support/TempDataFolder.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

SlotStatus status(SlotStatus::State state, bool send)
{
    SlotStatus s;
    s.state = state;
    s.send = send;
    return s;
}

TEST(SmsGatewayRules, TheFirstSlotThatCanSendSends)
{
    using S = SlotStatus::State;
    struct Case
    {
        SlotStatus one, two;
        int slot;
    };
    const QList<Case> cases = {
        {status(S::Ready, true), status(S::Ready, true), 1},
        {status(S::Disconnected, true), status(S::Ready, true), 2},
        {status(S::Connecting, true), status(S::Ready, true), 2},
        {status(S::NoSim, true), status(S::Ready, true), 2},
        {status(S::Ready, false), status(S::Ready, true), 2},
        {status(S::Ready, false), status(S::Unreachable, true), 0},
        {status(S::NotStarted, false), status(S::Locked, true), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmsGateway::sendingSlot(c.one, c.two), c.slot);
}

class SmsGatewayTest : public ::testing::Test
{
protected:
    SmsGatewayTest() : ini(data.file(QStringLiteral("Quorvel.ini")))
    {
        for (const char* s : {"modem1", "modem2"}) {
            ini.writeBool(QString::fromLatin1(s), QStringLiteral("Send"), true);
            ini.writeBool(QString::fromLatin1(s), QStringLiteral("UseSendLog"), true);
        }
        ini.writeString(QStringLiteral("modem1"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0"));
        ini.writeString(QStringLiteral("modem2"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB1"));
        ini.writeInt(QStringLiteral("general"), QStringLiteral("SendInterval"), 0);
    }
    TempDataFolder data;
    SystemClock clock;
    IniFile ini;
    FakeGsmLibrary library;
};

TEST_F(SmsGatewayTest, SlotTwoSendsWhileSlotOneIsMissing)
{
    FakeGsmConnection* one = library.prepare();
    FakeGsmConnection* two = library.prepare();
    one->connectResult = {GsmStatus::DeviceMissing, 0};
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    gateway.startConnections();
    ASSERT_EQ(gateway.queueMessage({QStringLiteral("13800138000"), QStringLiteral("13900139000")},
                                   QStringLiteral("您的外卖已出发"))
                  .size(),
              2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SmsQueue(data.path()).pending().isEmpty(); }, 5000));
    EXPECT_EQ(two->sentParts().size(), 2);
    EXPECT_TRUE(one->sentParts().isEmpty());
    EXPECT_EQ(gateway.slotStatus(1).state, SlotStatus::State::Unreachable);
    EXPECT_TRUE(gateway.phoneInfoAvailable());
    EXPECT_TRUE(gateway.reconnectAvailable());
    EXPECT_EQ(data.scalar(QStringLiteral("select count(*) from SmsRecordTable where CommName='/dev/ttyUSB1'")).toInt(), 2);

    QSignalSpy info(&gateway, &SmsGateway::phoneInfoRead);
    EXPECT_EQ(gateway.requestPhoneInfo(), 1);
    ASSERT_TRUE(info.wait(2000));
    EXPECT_EQ(info.at(0).at(1).toString(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(info.at(0).at(2).value<PhoneInfo>().imei, QStringLiteral("356938035643809"));
}

TEST_F(SmsGatewayTest, ShutdownAbortsAConnectToASilentModem)
{
    library.prepare()->hangOnConnect = true;
    library.prepare()->hangOnConnect = true;
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    gateway.startConnections();
    QTest::qWait(100);
    // Without the abort the fake's connect never returns and this would not come back.
    gateway.shutdown();
    EXPECT_FALSE(gateway.phoneInfoAvailable());
    EXPECT_EQ(gateway.slotStatus(1).state, SlotStatus::State::NotStarted);
}

} // namespace
