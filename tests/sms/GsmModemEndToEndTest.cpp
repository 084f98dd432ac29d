// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road through libgammu's AT driver to a modem on a pseudo-terminal: what the modem
// receives when we send, what we store when it delivers, and how SIM problems and a silent modem
// come out.
#include "SmsRig.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"
#include "sms/GammuLibrary.h"
#include "sms/SlotEngine.h"
#include "sms/SmsGateway.h"
#include "sms/SmsLogs.h"
#include "sms/SmsQueue.h"
#include "sms/SmsRecords.h"
#include "sms/SmsText.h"
#include "support/FakeGsmModem.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test here drives the real GammuLibrary against a FakeGsmModem, so every slot setting has to
// be in place before engineOn() builds the engine from it.
class GsmModemEndToEndTest : public SmsRig
{
protected:
    GsmModemEndToEndTest()
    {
        // The "at" connection makes libgammu speak AT commands over the pseudo-terminal that
        // startModem() assigns to slot.port.
        slot.connection = QStringLiteral("at");
        general.sendingTimeout = 10;
    }

    // Starts a fake modem in the data folder and points slot.port at its pseudo-terminal. A failed
    // start is recorded as a test failure, but the modem is still returned so the caller's later
    // assertions can report what went wrong.
    std::unique_ptr<FakeGsmModem> startModem(const FakeGsmModem::Setup& setup)
    {
        auto modem = std::make_unique<FakeGsmModem>(data.path(), setup);
        if (!modem->isRunning())
            ADD_FAILURE() << modem->startError().toStdString();
        slot.port = modem->port();
        return modem;
    }
    // The engine reads slot and general when it is built, so changes to either, such as the PIN in
    // SimProblems, must come before this call.
    std::unique_ptr<SlotEngine> engineOn(GsmConnection& phone)
    {
        return std::make_unique<SlotEngine>(phone, slot, general, ini, logs, records, clock);
    }

    // A single real library serves every connection made in a test.
    GammuLibrary library;
};

TEST_F(GsmModemEndToEndTest, SendsReceivesAndReportsErrors)
{
    auto modem = startModem({});
    auto phone = library.createConnection();
    auto engine = engineOn(*phone);
    // If the connection fails, the message shows the engine's status text and the modem's whole
    // command log.
    ASSERT_TRUE(engine->connectPhone())
        << engine->status().text.toStdString() << modem->log().join(QLatin1Char(' ')).toStdString();
    // The model name in the status comes from the fake modem's answer to the identification
    // queries.
    EXPECT_EQ(engine->status().text, QStringLiteral("已连接手机:Acme M35"));

    // Three UCS-2 parts, each with our reference and its number, together the whole text.
    const QString text = QString(60, QChar(0x5916)) + QStringLiteral("~") + QString(89, QChar(0x5356));
    const SmsQueue queue(data.path());
    // The queue belongs to the data folder, and position 1 makes this message the first one that
    // sendNext() takes.
    ASSERT_TRUE(queue.enqueue(QStringLiteral("13800138000"), text, clock.now(), 1, nullptr, nullptr));
    EXPECT_EQ(engine->sendNext(queue), SendOutcome::Sent);
    const QList<QJsonObject> sent = modem->sent();
    // The text is 150 characters: 60, then "~", then 89. In UCS-2 that is 67 + 67 + 16, so it
    // takes three parts.
    ASSERT_EQ(sent.size(), 3);
    QString joined;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent.at(i).value(QStringLiteral("number")).toString(), QStringLiteral("13800138000"));
        // Under GSM 03.38, bits 2–3 of the data coding scheme select the alphabet, and 0x08 in
        // those bits is UCS-2.
        EXPECT_EQ(sent.at(i).value(QStringLiteral("dcs")).toInt() & 0x0C, 0x08);
        const QString udh = sent.at(i).value(QStringLiteral("udh")).toString();
        // Under 3GPP 23.040, "050003" opens a concatenation header: header length 5, element 00,
        // element length 3.
        EXPECT_EQ(udh.left(6), QStringLiteral("050003"));
        // Hex characters 6–7 hold the message reference, which must be the same in all three
        // parts.
        EXPECT_EQ(udh.mid(6, 2), sent.at(0).value(QStringLiteral("udh")).toString().mid(6, 2));
        // The total and then the part number follow. For the second part (i = 1) the tail is
        // "0302".
        EXPECT_EQ(udh.mid(8), QStringLiteral("03%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        joined += sent.at(i).value(QStringLiteral("text")).toString();
    }
    // The "~" in the queued text goes out as whatever SmsText::fromOneLine turns it into, so the
    // parts, joined, must match that rather than the raw string.
    EXPECT_EQ(joined, SmsText::fromOneLine(text));

    // A long message in two parts, the second first, and a delivery report.
    ASSERT_TRUE(modem->deliver(QStringLiteral("+8613900139000"), QStringLiteral("到了吗"), 42, 2, 2));
    ASSERT_TRUE(modem->deliver(QStringLiteral("+8613900139000"), QStringLiteral("外卖"), 42, 2, 1));
    ASSERT_TRUE(modem->report(QStringLiteral("13800138000")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            engine->poll();
            // Two rows are expected: the message sent above and the reassembled incoming one. The
            // report adds no row.
            return contents().size() == 2;
        },
        10000));
    // The country prefix is gone from the stored number, and the parts are joined as part 1 then
    // part 2.
    EXPECT_EQ(contents().at(1), QStringLiteral("|13900139000|外卖到了吗|接收"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            engine->poll();
            // After storing, the engine deletes what it read from the modem, including the
            // delivery report, so the modem's storage drains to zero.
            return modem->stored() == 0;
        },
        5000));

    // The network refuses: the attempt is recorded and counted.
    ASSERT_TRUE(modem->failNextSend(38));
    QString path;
    ASSERT_TRUE(
        queue.enqueue(QStringLiteral("13800138000"), QStringLiteral("x"), clock.now(), 2, &path, nullptr));
    // The refusal is counted as a failed attempt but the message stays queued, so the file at path
    // still exists and can be read back below.
    EXPECT_EQ(engine->sendNext(queue), SendOutcome::Failed);
    EXPECT_EQ(contents().last(), QStringLiteral("|13800138000|x|发送失败"));
    QueuedSms sms;
    ASSERT_TRUE(SmsQueue::read(path, &sms, nullptr));
    EXPECT_EQ(sms.attempts, 1);

    // The modem is pulled out: the next question finds it gone, instead of a slot that says
    // "connected" while every call fails.
    ASSERT_TRUE(modem->unplug());
    // Any call to the phone can discover the loss; here phoneInfo() is the one that turns the slot
    // to Disconnected.
    engine->phoneInfo();
    EXPECT_EQ(engine->status().state, SlotStatus::State::Disconnected);
    EXPECT_EQ(engine->status().text, QStringLiteral("连接断开"));
}

TEST_F(GsmModemEndToEndTest, SimProblems)
{
    {
        // This modem reports no SIM. The connect still completes, but the slot ends in the NoSim
        // state.
        auto modem = startModem({.pin = {}, .noSim = true});
        auto phone = library.createConnection();
        auto engine = engineOn(*phone);
        engine->connectPhone();
        EXPECT_EQ(engine->status().state, SlotStatus::State::NoSim);
        EXPECT_EQ(engine->status().text, QStringLiteral("手机中没有SIM卡"));
    }
    {
        // The modem expects 1234 while both the ini and the slot offer 9999. The ini key is
        // written so the test can see the engine delete it.
        auto modem = startModem({.pin = QStringLiteral("1234")});
        ini.writeString(QStringLiteral("modem1"), QStringLiteral("PIN"), QStringLiteral("9999"));
        slot.pin = QStringLiteral("9999");
        // The gammu log at the "textall" level records the full AT dialogue, which is what lets
        // the test below check that the PIN itself is absent.
        slot.useGammuLog = true;
        slot.gammuLog = data.file(QStringLiteral("gammu1.txt"));
        slot.gammuLogLevel = QStringLiteral("textall");
        auto phone = library.createConnection();
        auto engine = engineOn(*phone);
        engine->connectPhone();
        EXPECT_EQ(engine->status().state, SlotStatus::State::Locked);
        EXPECT_FALSE(ini.hasKey(QStringLiteral("modem1"), QStringLiteral("PIN")));
        EXPECT_TRUE(gatewayLog()
                        .join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Error entering PIN. Probably incorrect")));
        // The wrong PIN goes to the modem exactly once.
        EXPECT_EQ(modem->log().filter(QStringLiteral("AT+CPIN=")).size(), 1);
        // The connection log shows the dialogue, never the PIN, and is the user's alone.
        QFile connectionLog(slot.gammuLog);
        ASSERT_TRUE(connectionLog.open(QIODevice::ReadOnly));
        const QByteArray logged = connectionLog.readAll();
        EXPECT_TRUE(logged.contains("CPIN=")) << logged.size();
        EXPECT_FALSE(logged.contains("9999"));
        // The mask 0x0077 covers all of Qt's group and other permission bits, so the log must be
        // readable and writable by its owner only.
        EXPECT_EQ(connectionLog.permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
    }
}

TEST_F(GsmModemEndToEndTest, ShutdownAbortsAConnectToASilentModem)
{
    // The mute modem never answers, so libgammu's connect would hang until its own time-outs
    // expire.
    auto modem = startModem({.pin = {}, .noSim = false, .mute = true});
    // The gateway builds its slots from the ini, so slot 1 ("modem1") is described there:
    // receiving on, this port, the AT connection.
    ini.writeBool(QStringLiteral("modem1"), QStringLiteral("Receive"), true);
    ini.writeString(QStringLiteral("modem1"), QStringLiteral("Port"), modem->port());
    ini.writeString(QStringLiteral("modem1"), QStringLiteral("Connection"), QStringLiteral("at"));
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    gateway.startConnections();
    // A first command in the modem log shows the connect is under way before shutdown is called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modem->log().isEmpty(); }, 5000));
    // Without the abort libgammu would wait out its own time-outs here.
    gateway.shutdown();
    // After shutdown, the slot reads as never started, not as a failed connect.
    EXPECT_EQ(gateway.slotStatus(1).state, SlotStatus::State::NotStarted);
}

} // namespace
