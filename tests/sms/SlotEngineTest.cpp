// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SlotEngine.h"
#include "SmsRig.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"
#include "sms/SmsLogs.h"
#include "sms/SmsQueue.h"
#include "sms/SmsRecords.h"
#include "support/FakeGsmLibrary.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The fixture gives slot 1 a fake phone, a PIN and log files, and seeds one customer so stored
// rows can be checked for a name.
class SlotEngineTest : public SmsRig
{
protected:
    SlotEngineTest()
    {
        slot.port = QStringLiteral("/dev/ttyUSB0");
        slot.connection = QStringLiteral("at");
        slot.pin = QStringLiteral("1234");
        slot.sendLog = data.file(QStringLiteral("send1.txt"));
        slot.receiveLog = data.file(QStringLiteral("receive1.txt"));
        general.sendDir = data.path();
        // Customer 7 owns 13800138000, which is why rows for that number carry the customer's
        // name.
        data.exec(QStringLiteral("insert into cust_info(cust_id,cust_name) values(7,'王小姐')"));
        data.addPhone(7, QStringLiteral("13800138000"), 1);
    }

    // The engine is built lazily, on first use, from the current phone and slot settings. Tests
    // that change these reset m_engine so the next call builds a fresh engine. The first hook
    // appends every status change to statuses.
    SlotEngine& engine()
    {
        if (!m_engine)
            m_engine = std::make_unique<SlotEngine>(
                phone, slot, general, ini, logs, records, clock,
                SlotEngine::Hooks{[this](const SlotStatus& s) { statuses.append(s); }, {}});
        return *m_engine;
    }
    // The queue lives in data.path(), the same folder the fixture sets as general.sendDir.
    SmsQueue queue() const { return SmsQueue(data.path()); }
    QString enqueue(const QString& text, const QString& number = QStringLiteral("13800138000"))
    {
        QString path;
        // ++m_position gives each message a higher position than the one before, starting at 1, so
        // messages are sent in the order they were enqueued.
        EXPECT_TRUE(queue().enqueue(number, text, clock.now(), ++m_position, &path, nullptr));
        return path;
    }
    // The fixture owns the fake phone, so tests set its results and inspect what it sent through
    // this member.
    FakeGsmConnection phone;
    QList<SlotStatus> statuses;
    std::unique_ptr<SlotEngine> m_engine;
    int m_position = 0;
};

TEST_F(SlotEngineTest, ConnectShowsThePhoneAndLogsIt)
{
    ASSERT_TRUE(engine().connectPhone());
    EXPECT_EQ(engine().status().state, SlotStatus::State::Ready);
    EXPECT_EQ(engine().status().text, QStringLiteral("已连接手机:Acme M35"));
    const QStringList log = gatewayLog();
    ASSERT_EQ(log.size(), 2);
    // Connecting writes exactly two gateway-log lines: one when the attempt starts, naming the
    // port, and one naming the phone and its IMEI.
    EXPECT_TRUE(log.at(0).endsWith(QStringLiteral(";/dev/ttyUSB0;开始连接")));
    EXPECT_TRUE(
        log.at(1).endsWith(QStringLiteral(";连接到 已连接手机:Acme M35 其中 IMEI 为356938035643809")));
    // Each line begins with the virtual clock's date and time.
    EXPECT_TRUE(log.at(0).startsWith(QStringLiteral("2026-01-05;09:00:00;")));
}

TEST_F(SlotEngineTest, UnreachableModemsGiveTheirReason)
{
    struct Case
    {
        GsmStatus status;
        QString text;
    };
    const QList<Case> cases = {{GsmStatus::DeviceMissing, QStringLiteral("找不到手机端口")},
                               {GsmStatus::DeviceBusy, QStringLiteral("手机端口被其他程序占用")},
                               {GsmStatus::Timeout, QStringLiteral("手机没有响应")}};
    for (const Case& c : cases) {
        // Each reason gets a fresh engine so that an earlier case's state and log suppression
        // cannot carry over.
        phone.connectResult = {c.status, 1};
        m_engine.reset();
        EXPECT_FALSE(engine().connectPhone());
        EXPECT_EQ(engine().status().state, SlotStatus::State::Unreachable);
        EXPECT_EQ(engine().status().text, c.text);
        EXPECT_TRUE(gatewayLog().last().endsWith(QStringLiteral("该设备无连接：") + c.text));
        // An unreachable slot does not touch the queue.
        EXPECT_EQ(engine().sendNext(queue()), SendOutcome::NotReady);
    }
    // Trying again while nothing changes adds nothing to the log.
    const int lines = int(gatewayLog().size());
    engine().connectPhone();
    EXPECT_EQ(gatewayLog().size(), lines);
}

TEST_F(SlotEngineTest, PinRules)
{
    struct Case
    {
        const char* name;
        QString setting;
        QStringList entered;
        SlotStatus::State state;
        bool keptInIni;
        QString logged;
    };
    // Only the first four characters of the setting are entered. A setting shorter than four is
    // never sent and leaves the slot Locked with the ini untouched. A refused PIN is removed from
    // the ini.
    const QList<Case> cases = {
        {"right PIN",
         QStringLiteral("1234"),
         {QStringLiteral("1234")},
         SlotStatus::State::Ready,
         true,
         QStringLiteral("连接到 已连接手机:Acme M35 其中 IMEI 为356938035643809")},
        {"only the first four characters",
         QStringLiteral("123456"),
         {QStringLiteral("1234")},
         SlotStatus::State::Ready,
         true,
         QStringLiteral("连接到 已连接手机:Acme M35 其中 IMEI 为356938035643809")},
        {"three characters are never sent",
         QStringLiteral("123"),
         {},
         SlotStatus::State::Locked,
         true,
         QStringLiteral("PIN in config file is shorter than 4 chars. Can not enter")},
        {"a wrong PIN is sent once and removed",
         QStringLiteral("9999"),
         {QStringLiteral("9999")},
         SlotStatus::State::Locked,
         false,
         QStringLiteral("Deleting PIN from config file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gateway log is deleted for each case so that the contains() check sees only that
        // case's lines.
        QFile::remove(data.file(QStringLiteral("gatelog.txt")));
        ini.writeString(QStringLiteral("modem1"), QStringLiteral("PIN"), c.setting);
        // PinNeeded makes connectPhone() enter a PIN. pinsEntered records every PIN offered across
        // both connects.
        phone.security = SecurityState::PinNeeded;
        phone.pinsEntered.clear();
        slot.pin = c.setting;
        m_engine.reset();
        engine().connectPhone();
        engine().connectPhone(); // a reconnect never offers a refused PIN again
        EXPECT_EQ(phone.pinsEntered, c.entered);
        EXPECT_EQ(engine().status().state, c.state);
        EXPECT_EQ(ini.hasKey(QStringLiteral("modem1"), QStringLiteral("PIN")), c.keptInIni);
        EXPECT_TRUE(gatewayLog().join(QLatin1Char('\n')).contains(c.logged));
    }
}

TEST_F(SlotEngineTest, NoSimConnectsButDoesNotSend)
{
    phone.securityResult = {GsmStatus::NoSim, 0};
    enqueue(QStringLiteral("hi"));
    // The slot counts as connected even without a SIM.
    EXPECT_TRUE(engine().connectPhone());
    EXPECT_EQ(engine().status().state, SlotStatus::State::NoSim);
    EXPECT_TRUE(engine().status().connected());
    EXPECT_EQ(engine().status().text, QStringLiteral("手机中没有SIM卡"));
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::NotReady);
    // The message stays queued for when a SIM is present.
    EXPECT_EQ(queue().pending().size(), 1);
}

TEST_F(SlotEngineTest, SendsRecordsAndRemoves)
{
    engine().connectPhone();
    const QString path = enqueue(QStringLiteral("今晚7点~送到 'A'座"));
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Sent);
    ASSERT_EQ(phone.sent.size(), 1);
    // The "~" in the queued line goes to the phone as a newline, and the Chinese text forces
    // UCS-2.
    EXPECT_EQ(phone.sent.at(0).text, QStringLiteral("今晚7点\n送到 'A'座"));
    EXPECT_TRUE(phone.sent.at(0).unicode);
    // A single-part message carries no concatenation reference (-1).
    EXPECT_EQ(phone.sent.at(0).reference, -1);
    EXPECT_FALSE(QFile::exists(path));
    const QList<QStringList> r = rows();
    ASSERT_EQ(r.size(), 1);
    // The row holds the position, customer name, number, one-line text, outcome and port. The
    // stored text keeps the "~" form.
    EXPECT_EQ(r.at(0), (QStringList{QStringLiteral("1"), QStringLiteral("王小姐"),
                                    QStringLiteral("13800138000"), QStringLiteral("今晚7点~送到 'A'座"),
                                    QStringLiteral("发送成功"), QStringLiteral("/dev/ttyUSB0")}));
    EXPECT_TRUE(
        fileLines(slot.sendLog).value(0).endsWith(QStringLiteral(";13800138000;今晚7点~送到 'A'座;OK")));
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::QueueEmpty);
}

TEST_F(SlotEngineTest, WithoutSendLogNothingIsRecorded)
{
    slot.useSendLog = false;
    engine().connectPhone();
    enqueue(QStringLiteral("ok"));
    // Each entry answers one sendPart() call in turn: {} lets "ok" through, and each refusal
    // answers one attempt at "fails".
    phone.sendResults = {{}, {GsmStatus::SendRefused, 38}, {GsmStatus::SendRefused, 38}};
    enqueue(QStringLiteral("fails"));
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Sent);
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Failed);
    // With useSendLog off, neither database rows nor the send-log file are written.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(QFile::exists(slot.sendLog));
}

TEST_F(SlotEngineTest, RetriesThenGivesUp)
{
    engine().connectPhone();
    const QString path = enqueue(QStringLiteral("x"));
    // Two consecutive refusals: the first leaves the file with one attempt counted, and the second
    // ends in deletion.
    phone.sendResults = {{GsmStatus::SendRefused, 38}, {GsmStatus::SendRefused, 38}};
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Failed);
    QueuedSms sms;
    ASSERT_TRUE(SmsQueue::read(path, &sms, nullptr));
    EXPECT_EQ(sms.attempts, 1);
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Failed);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(
        gatewayLog().last().endsWith(QStringLiteral(";;Maximal number of SMS retries reached. SMS deleted")));
    const QList<QStringList> r = rows();
    // Each failed attempt adds its own row.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(1).at(4), QStringLiteral("发送失败"));
    EXPECT_TRUE(fileLines(slot.sendLog).value(0).endsWith(QStringLiteral(";x;ERROR 38, SMS 1")));
}

TEST_F(SlotEngineTest, ConfirmedPartsAreNeverSentAgain)
{
    engine().connectPhone();
    const QString text(150, QChar(0x4E2D)); // three UCS-2 parts
    const QString path = enqueue(text);
    // Part 2 is refused the first time: the next attempt goes on with part 2 under the same
    // reference instead of starting over.
    phone.sendResults = {{}, {GsmStatus::SendRefused, 38}};
    // Part 1 succeeds and is recorded in the file, then part 2 is refused. The file keeps
    // partsSent 1 and the reference.
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Failed);
    QueuedSms sms;
    ASSERT_TRUE(SmsQueue::read(path, &sms, nullptr));
    EXPECT_EQ(sms.partsSent, 1);
    EXPECT_EQ(sms.partCount, 3);
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Sent);
    const QList<OutgoingPart> sent = phone.sent;
    // phone.sent holds only the accepted parts: part 1 from the first attempt, then parts 2 and 3
    // from the second.
    ASSERT_EQ(sent.size(), 3);
    QString joined;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent.at(i).partNumber, i + 1);
        EXPECT_EQ(sent.at(i).partCount, 3);
        EXPECT_EQ(sent.at(i).reference, sent.at(0).reference);
        joined += sent.at(i).text;
    }
    EXPECT_EQ(joined, text);
}

TEST_F(SlotEngineTest, ARestartAfterAKillGoesOnWithTheNextPart)
{
    engine().connectPhone();
    const QString path = enqueue(QString(150, QChar(0x4E2D)));
    QueuedSms sms;
    ASSERT_TRUE(SmsQueue::read(path, &sms, nullptr));
    // What the file holds after the modem confirmed part 1 and the program was killed.
    sms.reference = 77;
    // These three fields are all the engine needs to resume under reference 77 at part 2.
    sms.partsSent = 1;
    sms.partCount = 3;
    ASSERT_TRUE(SmsQueue::rewrite(sms, nullptr));
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Sent);
    ASSERT_EQ(phone.sent.size(), 2);
    EXPECT_EQ(phone.sent.at(0).partNumber, 2);
    EXPECT_EQ(phone.sent.at(0).reference, 77);
    EXPECT_EQ(phone.sent.at(1).partNumber, 3);
}

TEST_F(SlotEngineTest, EachMultipartMessageGetsItsOwnReference)
{
    engine().connectPhone();
    // Each message of 100 characters splits into 67 + 33, so the two messages give 4 parts. Parts
    // 0 and 2 are the first parts of different messages.
    enqueue(QString(100, QChar(0x4E2D)));
    enqueue(QString(100, QChar(0x4E2D)));
    engine().sendNext(queue());
    engine().sendNext(queue());
    ASSERT_EQ(phone.sent.size(), 4);
    EXPECT_NE(phone.sent.at(0).reference, phone.sent.at(2).reference);
}

TEST_F(SlotEngineTest, APulledModemIsMarkedDisconnectedAndKeepsTheFile)
{
    engine().connectPhone();
    const QString path = enqueue(QStringLiteral("x"));
    phone.gone = true;
    // Losing the phone interrupts the send without counting an attempt, so the file keeps attempts
    // 0.
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Interrupted);
    EXPECT_EQ(engine().status().state, SlotStatus::State::Disconnected);
    EXPECT_EQ(engine().status().text, QStringLiteral("连接断开"));
    EXPECT_TRUE(gatewayLog().last().endsWith(QStringLiteral("该设备无连接")));
    QueuedSms sms;
    ASSERT_TRUE(SmsQueue::read(path, &sms, nullptr));
    EXPECT_EQ(sms.attempts, 0);
    phone.gone = false;
    EXPECT_TRUE(engine().connectPhone());
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Sent);
}

TEST_F(SlotEngineTest, ReceptionStoresCompleteMessagesAndClearsThePhone)
{
    slot.useReceiveLog = true;
    const QDateTime t(QDate(2026, 1, 5), QTime(8, 1, 2));
    // phoneTime is t plus the part number in seconds, so a single-part message is timed 08:01:03,
    // as the receive log below shows.
    auto msg = [&](QString number, QString text, int ref = -1, int count = 1, int part = 1) {
        IncomingSms m;
        m.number = number;
        m.text = text;
        m.phoneTime = t.addSecs(part);
        m.reference = ref;
        m.partCount = count;
        m.partNumber = part;
        return m;
    };
    phone.inbox = {msg(QStringLiteral("+8613800138000"), QStringLiteral("第一行\r\n第二行")),
                   msg(QStringLiteral("10086"), QStringLiteral("二"), 5, 2, 2),
                   msg(QStringLiteral("10086"), QStringLiteral("一"), 5, 2, 1),
                   msg(QStringLiteral("10010"), QStringLiteral("只到了一半"), 9, 2, 1)};
    // The status report, the 8-bit message and the non-inbox draft are all left out of the rows.
    // The first two are cleared from the phone; the draft stays on it.
    IncomingSms report = msg(QStringLiteral("10000"), QString());
    report.statusReport = true;
    IncomingSms binary = msg(QStringLiteral("10000"), QStringLiteral("x"));
    binary.eightBit = true;
    IncomingSms draft = msg(QStringLiteral("10000"), QStringLiteral("draft"));
    draft.inbox = false;
    phone.inbox << report << binary << draft;

    engine().connectPhone(); // reads the phone at once
    const QList<QStringList> r = rows();
    ASSERT_EQ(r.size(), 2);
    // The CR LF in the text is stored as " ~", and the +86 prefix is removed from the number.
    EXPECT_EQ(r.at(0), (QStringList{QStringLiteral("1"), QStringLiteral("王小姐"),
                                    QStringLiteral("13800138000"), QStringLiteral("第一行 ~第二行"),
                                    QStringLiteral("接收"), QStringLiteral("/dev/ttyUSB0")}));
    // The parts of reference 5 arrived as 2 then 1 and are stored in part order.
    EXPECT_EQ(r.at(1).at(3), QStringLiteral("一二"));
    // Left on the phone: the draft and the half of a message whose other part has not arrived.
    ASSERT_EQ(phone.inbox.size(), 2);
    EXPECT_EQ(phone.inbox.at(0).text, QStringLiteral("只到了一半"));
    EXPECT_EQ(phone.inbox.at(1).text, QStringLiteral("draft"));
    EXPECT_EQ(fileLines(slot.receiveLog).value(0),
              QStringLiteral("2026-01-05;08:01:03;/dev/ttyUSB0;+8613800138000;第一行 ~第二行"));

    phone.addIncoming(msg(QStringLiteral("10010"), QStringLiteral("剩下一半"), 9, 2, 2));
    engine().poll();
    ASSERT_EQ(rows().size(), 3);
    EXPECT_EQ(rows().at(2).at(3), QStringLiteral("只到了一半剩下一半"));
    // Only the draft is left once reference 9 is complete.
    EXPECT_EQ(phone.inbox.size(), 1);

    // A part that never comes: the other is kept a day, then stored as it is and cleared.
    phone.addIncoming(msg(QStringLiteral("10010"), QStringLiteral("第一段"), 11, 3, 1));
    // After one hour the lone part of reference 11 is still kept on the phone.
    clock.advance(3600LL * 1000);
    engine().receivePass();
    EXPECT_EQ(rows().size(), 3);
    // Twenty-five hours in all is past the one-day limit, so the part is stored alone and removed.
    clock.advance(24LL * 3600 * 1000);
    engine().receivePass();
    ASSERT_EQ(rows().size(), 4);
    EXPECT_EQ(rows().at(3).at(3), QStringLiteral("第一段"));
    EXPECT_EQ(phone.inbox.size(), 1);
}

TEST_F(SlotEngineTest, GatewayLogCutsLongEvents)
{
    logs.event(QString(), QString(300, QLatin1Char('e')));
    ASSERT_EQ(gatewayLog().size(), 1);
    // The event is cut to 255 characters after the date, time and empty port fields.
    EXPECT_EQ(gatewayLog().at(0), QStringLiteral("2026-01-05;09:00:00;;") + QString(255, QLatin1Char('e')));
    // UseGatewayLog is read from the ini for each event, so turning it off takes effect at once.
    ini.writeBool(QStringLiteral("general"), QStringLiteral("UseGatewayLog"), false);
    logs.event(QString(), QStringLiteral("not written"));
    EXPECT_EQ(gatewayLog().size(), 1);
}

TEST_F(SlotEngineTest, UnwritableLogGoesBackToItsDefault)
{
    // The engine cannot write the send log at this path, so it writes the ini key back to the
    // default send1.txt and writes the line there.
    ini.writeString(QStringLiteral("modem1"), QStringLiteral("SendLog"),
                    QStringLiteral("/nonexistent/dir/send.txt"));
    engine().connectPhone();
    enqueue(QStringLiteral("x"));
    EXPECT_EQ(engine().sendNext(queue()), SendOutcome::Sent);
    EXPECT_EQ(ini.readString(QStringLiteral("modem1"), QStringLiteral("SendLog")),
              data.file(QStringLiteral("send1.txt")));
    EXPECT_EQ(fileLines(data.file(QStringLiteral("send1.txt"))).size(), 1);
    EXPECT_TRUE(
        gatewayLog().last().endsWith(QStringLiteral("Resetting SendLog for modem in options to default")));
}

} // namespace
