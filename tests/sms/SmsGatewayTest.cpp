// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsGateway.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "sms/SmsQueue.h"
#include "support/FakeGsmLibrary.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a SlotStatus with only its state and send flag set; every other field keeps its default,
// so each case differs only in these two.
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
    // One row per case: the statuses of slot 1 and slot 2, and the slot number sendingSlot must
    // return, where 0 means no slot sends.
    struct Case
    {
        SlotStatus one, two;
        int slot;
    };
    // Slot 1 wins only when it is Ready and allowed to send. Disconnected, Connecting, NoSim or
    // send off on slot 1 passes the choice to a Ready slot 2. An Unreachable or Locked slot 2
    // gives 0 even with its send flag on.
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

// Both modems send and record their results on separate ports, and SendInterval is 0 so queued
// messages leave without a pause between them.
class SmsGatewayTest : public ::testing::Test
{
protected:
    // The ini member is built from data.file, which works because data is declared before ini and
    // members are initialised in declaration order.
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
    // The test relies on the first prepared connection going to slot 1 and the second to slot 2.
    FakeGsmConnection* one = library.prepare();
    FakeGsmConnection* two = library.prepare();
    // Slot 1's connect fails with DeviceMissing, which leaves slot 1 Unreachable and leaves slot 2
    // as the only slot that can send.
    one->connectResult = {GsmStatus::DeviceMissing, 0};
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    gateway.startConnections();
    // Two recipients give two queue files, one per number.
    ASSERT_EQ(gateway
                  .queueMessage({QStringLiteral("13800138000"), QStringLiteral("13900139000")},
                                QStringLiteral("您的外卖已出发"))
                  .paths.size(),
              2);
    // The worker sends in the background, so the test polls for up to 5 seconds until no queue
    // file is left pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SmsQueue(data.path()).pending().isEmpty(); }, 5000));
    EXPECT_EQ(two->sentParts().size(), 2);
    EXPECT_TRUE(one->sentParts().isEmpty());
    EXPECT_EQ(gateway.slotStatus(1).state, SlotStatus::State::Unreachable);
    EXPECT_TRUE(gateway.phoneInfoAvailable());
    EXPECT_TRUE(gateway.reconnectAvailable());
    // Each of the two sends is recorded under slot 2's port.
    EXPECT_EQ(data.scalar(QStringLiteral("select count(*) from SmsRecordTable where CommName='/dev/ttyUSB1'"))
                  .toInt(),
              2);

    // The spy is created before the request so that the asynchronous signal cannot be missed.
    QSignalSpy info(&gateway, &SmsGateway::phoneInfoChanged);
    // Only slot 2 is connected, so one request goes out and the signal names slot 2.
    EXPECT_EQ(gateway.requestPhoneInfo(), 1);
    ASSERT_TRUE(info.wait(2000));
    EXPECT_EQ(info.last().at(0).toInt(), 2);
    EXPECT_EQ(gateway.phoneInfo(2).imei, QStringLiteral("356938035643809"));
    EXPECT_TRUE(gateway.phoneInfo(1).imei.isEmpty());
    EXPECT_EQ(gateway.statusDetails(),
              QStringLiteral("手机1（/dev/ttyUSB0）：找不到手机端口\n"
                             "手机2（/dev/ttyUSB1）：已连接手机:Acme M35，信号 70%，网络 CHINA MOBILE"));

    // The phone of slot 2 is pulled out: found at the next look, marked and no longer offered.
    two->setGone(true);
    // The next phone-info request is what notices that the phone is gone.
    gateway.requestPhoneInfo();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gateway.slotStatus(2).state == SlotStatus::State::Disconnected; }, 2000));
    EXPECT_EQ(gateway.panelText(), QStringLiteral("连接断开"));
    EXPECT_FALSE(gateway.phoneInfoAvailable());
}

TEST_F(SmsGatewayTest, AQueueFolderThatCannotBeWrittenFallsBackToTheProgramFolder)
{
    // The queue folder cannot be created or written, so queueMessage must fall back to the program
    // folder.
    ini.writeString(QStringLiteral("general"), QStringLiteral("senddir"),
                    QStringLiteral("/nonexistent/queue/"));
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    const QStringList written =
        gateway.queueMessage({QStringLiteral("13800138000")}, QStringLiteral("x")).paths;
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.at(0).startsWith(data.path() + QStringLiteral("OUTBOX_USER")));
    // The fallback is written back into the INI file as the new senddir.
    EXPECT_EQ(ini.readString(QStringLiteral("general"), QStringLiteral("senddir")), data.path());
    EXPECT_EQ(SmsQueue(data.path()).pending(), written);
}

TEST_F(SmsGatewayTest, TheSettingsFileWithThePinIsTheUsersAlone)
{
    // Group and others are first given read access, so the gateway's constructor has something to
    // take away.
    ASSERT_TRUE(QFile::setPermissions(ini.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    // The mask 0x0077 covers Qt's group and other permission bits, so the expected result means
    // only the owner keeps any access.
    EXPECT_EQ(QFile::permissions(ini.path()) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
}

TEST_F(SmsGatewayTest, ShutdownAbortsAConnectToASilentModem)
{
    // Both fake connections block inside connect, so neither slot ever gets past connecting.
    library.prepare()->hangOnConnect = true;
    library.prepare()->hangOnConnect = true;
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    gateway.startConnections();
    // This gives the workers time to enter the blocking connect before shutdown is called.
    QTest::qWait(100);
    // Without the abort the fake's connect never returns and this would not come back.
    gateway.shutdown();
    EXPECT_FALSE(gateway.phoneInfoAvailable());
    // After the aborted connect, slot 1 is back to NotStarted.
    EXPECT_EQ(gateway.slotStatus(1).state, SlotStatus::State::NotStarted);
}

} // namespace
