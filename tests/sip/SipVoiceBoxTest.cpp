// SPDX-License-Identifier: GPL-3.0-or-later
#include "sip/SipRig.h"

#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/WaveFile.h"
#include "support/FakeLineView.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SipVoiceBox.h"
#include "telephony/VoiceServices.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// A recording the program can keep: an 8 kHz mono 16-bit wave file whose header tells its true
// length.
void expectCleanRecording(const QString& path, double toneHz, double otherHz)
{
    // readInfo returns an empty optional on failure and fills error, which the assertion prints.
    QString error;
    const auto info = WaveFile::readInfo(path, &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->formatTag, WaveFile::Pcm);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 8000);
    EXPECT_EQ(info->bitsPerSample, 16);
    QFile file(path);
    // 44 bytes is the size of a plain PCM wave header, so the data length in the header plus 44
    // must equal the file size; a header left unpatched at close fails here.
    EXPECT_EQ(info->dataBytes + 44, file.size()) << "header length differs from the file";
    EXPECT_GT(info->durationMs, 700);
    // At least 20% of the sound must sit at the caller's frequency, and under 2% at the other
    // call's frequency.
    EXPECT_GT(toneShare(path, toneHz), 0.2) << "the caller's tone is missing";
    EXPECT_LT(toneShare(path, otherHz), 0.02) << "another call's tone leaked in";
}

} // namespace

// Expected results: a +86 or 0086 country code is dropped; landlines regain their leading 0 (the
// +86-10-6552-1234 case, dashes removed, gives 01065521234) while mobiles do not; a foreign +1
// becomes 001; text with no number, and empty text, come back unchanged.
TEST(SipVoiceBox, CallerIdentityBecomesTheNationalNumber)
{
    const struct
    {
        const char* identity;
        const char* number;
    } cases[] = {
        {"<sip:+8613812345678@gw.example;user=phone>", "13812345678"},
        {"\"Zhang\" <tel:+86-10-6552-1234>", "01065521234"},
        {"00862012345678", "02012345678"},
        {"sip:075512345678@192.168.1.5", "075512345678"},
        {"+12025550123", "0012025550123"},
        {"anonymous", "anonymous"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SipVoiceBox::nationalNumber(QString::fromUtf8(c.identity)), QString::fromUtf8(c.number))
            << c.identity;
}

TEST(SipVoiceBox, SettingsRefuseLinesThatCannotWork)
{
    TempDataFolder data;
    const struct
    {
        const char* text;
        const char* errorPart; // empty: accepted
    } cases[] = {
        {"[sip]\nlines=1\n[sip1]\ntype=account\nserver=gw\nuser=201\npassword=x\n", ""},
        {"[sip]\nlines=1\n[sip1]\ntype=direct\n", ""},
        {"[sip]\n", "lines"},
        {"[sip]\nlines=1\ntransport=tls\n[sip1]\ntype=direct\n", "transport"},
        {"[sip]\nlines=1\naddress=shop-pc\n[sip1]\ntype=direct\n", "address"},
        {"[sip]\nlines=1\n[sip1]\ntype=fxo\n", "type"},
        {"[sip]\nlines=2\n[sip1]\ntype=direct\n[sip2]\nuser=202\n", "[sip2]"},
    };
    // Each case rewrites the same conf.ini; Truncate keeps a shorter text from ending in the tail
    // of the previous case.
    for (const auto& c : cases) {
        const QString path = data.file(QStringLiteral("conf.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        IniFile ini(path);
        ini.load();
        QString error;
        const auto settings = SipSettings::read(ini, &error);
        // A case is accepted exactly when its errorPart is empty.
        EXPECT_EQ(settings.has_value(), QByteArray(c.errorPart).isEmpty()) << c.text;
        // Any string contains the empty string, so accepted cases pass this check whatever error
        // holds; refused cases must name the offending key or section.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << c.text << error.toStdString();
    }
}

TEST(SipVoiceBox, IncomingCallIsAnsweredRecordedAndLogged)
{
    SipRig rig;
    ASSERT_TRUE(rig.started);
    const QString tone = rig.data.file(QStringLiteral("tone.wav"));
    writeToneFile(tone, 1000, 1500);
    // The asserted identity wins over the From user.
    LinphoneCall* call = rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("99999"),
                                          QStringLiteral("<sip:+8613812345678@127.0.0.1>"));
    ASSERT_TRUE(call);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->line(0).IncomingFlag; }));
    // The number comes from the asserted identity put through nationalNumber, not from the From
    // user "99999".
    EXPECT_EQ(rig.engine->line(0).PhoneNumber, QStringLiteral("13812345678"));
    EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::Ringing);

    // The box acts on the engine's request flag; the wait below sees the answer on the caller's
    // side.
    rig.engine->line(0).AnswerRequest = true;
    ASSERT_TRUE(rig.waitFor([&] { return rig.network.isTalking(call); }));
    EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::Talking);
    ASSERT_TRUE(rig.network.play(call, tone));
    // Long enough for the recording to exceed the 700 ms that expectCleanRecording requires.
    QTest::qWait(1700);
    rig.network.hangUp(call); // the caller ends the talk
    // Both conditions are awaited, because the call log row is written only after the line goes
    // idle.
    ASSERT_TRUE(rig.waitFor(
        [&] { return rig.engine->line(0).LineState == LineStateCode::Idle && rig.rows().size() == 1; }));
    EXPECT_EQ(rig.rows(), QStringList{QStringLiteral("type=0 status=1 tel=13812345678 rec=1 line=1")});
    // 1400 Hz is a frequency this call never carried, so its share must stay near zero.
    expectCleanRecording(rig.recordingOf(0), 1000, 1400);
}

TEST(SipVoiceBox, DtmfOfBothMethodsReachesTheEngine)
{
    SipRig rig;
    ASSERT_TRUE(rig.started);
    LinphoneCall* call =
        rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("01087654321"));
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->line(0).IncomingFlag; }));
    EXPECT_EQ(rig.engine->line(0).PhoneNumber, QStringLiteral("01087654321"));
    rig.engine->line(0).AnswerRequest = true;
    ASSERT_TRUE(rig.waitFor([&] { return rig.network.isTalking(call); }));
    // The bool picks which of the two sending methods the network uses; both must append to the
    // same digit string, in order.
    rig.network.sendDtmf(call, '5', false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.digits.digits_ == QLatin1String("5"); }));
    rig.network.sendDtmf(call, '#', true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.digits.digits_ == QLatin1String("5#"); }));
    rig.network.hangUp(call);
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; }));
}

TEST(SipVoiceBox, TwoLinesTalkAtOnceWithTheirOwnRecordings)
{
    // Two lines, so two calls can be announced and answered at the same time.
    SipRig rig(2);
    ASSERT_TRUE(rig.started);
    const QString low = rig.data.file(QStringLiteral("low.wav"));
    const QString high = rig.data.file(QStringLiteral("high.wav"));
    writeToneFile(low, 1000, 1500);
    writeToneFile(high, 1400, 1500);
    LinphoneCall* first =
        rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("13800000001"));
    LinphoneCall* second =
        rig.network.call(QStringLiteral("202"), rig.boxPort(), QStringLiteral("13800000002"));
    ASSERT_TRUE(
        rig.waitFor([&] { return rig.engine->line(0).IncomingFlag && rig.engine->line(1).IncomingFlag; }));
    rig.engine->line(0).AnswerRequest = true;
    rig.engine->line(1).AnswerRequest = true;
    ASSERT_TRUE(rig.waitFor([&] { return rig.network.isTalking(first) && rig.network.isTalking(second); }));
    QTest::qWait(300); // the second answer must not hold the first
    ASSERT_TRUE(rig.network.isTalking(first));
    // Each caller plays its own frequency, so a recording that holds the other's sound is caught.
    rig.network.play(first, low);
    rig.network.play(second, high);
    QTest::qWait(1700);
    rig.network.hangUp(first);
    rig.network.hangUp(second);
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 2; }));
    const QStringList rows = rig.rows();
    EXPECT_TRUE(rows.contains(QStringLiteral("type=0 status=1 tel=13800000001 rec=1 line=1")))
        << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("type=0 status=1 tel=13800000002 rec=1 line=2")))
        << rows.join('\n').toStdString();
    // rows() does not fix the order of the two calls, so the recording index for each caller is
    // chosen from which row names the first caller.
    const bool firstIsRowZero = rows[0].contains(QStringLiteral("13800000001"));
    expectCleanRecording(rig.recordingOf(firstIsRowZero ? 0 : 1), 1000, 1400);
    expectCleanRecording(rig.recordingOf(firstIsRowZero ? 1 : 0), 1400, 1000);
}

TEST(SipVoiceBox, CallerWhoHangsUpWhileRingingLeavesAMissedCall)
{
    SipRig rig;
    ASSERT_TRUE(rig.started);
    LinphoneCall* call =
        rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("13912345678"));
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->line(0).IncomingFlag; }));
    // The first ring is counted as soon as the call is announced.
    EXPECT_EQ(rig.engine->line(0).RingCount, 1);
    // Rings repeat while nobody answers.
    ASSERT_TRUE(
        rig.waitFor([&] { return rig.engine->line(0).RingCount == 2; }, SipVoiceBox::RingIntervalMs + 1000));
    rig.network.hangUp(call);
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; }));
    // Status 0 and rec=0: the call was never answered and has no recording.
    EXPECT_EQ(rig.rows(), QStringList{QStringLiteral("type=0 status=0 tel=13912345678 rec=0 line=1")});
    EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::Idle);
}

TEST(SipVoiceBox, CallOutEndsWithTheOtherSide)
{
    const struct
    {
        SipNetwork::Answer answer;
        const char* row;
    } cases[] = {
        {SipNetwork::Answer::Accept, "type=1 status=1 tel=88886666 rec=1 line=1"},
        // A busy call has no talk: whether a recording had started before the refusal came is
        // a race of no interest; an empty recording file is never left (checked below).
        {SipNetwork::Answer::Busy, "type=1 status=0 tel=88886666"},
    };
    for (const auto& c : cases) {
        // A fresh rig for each case, so each starts with no rows.
        SipRig rig;
        ASSERT_TRUE(rig.started);
        rig.network.setAnswer(c.answer);
        // AutoCall returns an empty string when it accepts the call.
        EXPECT_EQ(rig.engine->AutoCall(0, QStringLiteral("88886666")), QString());
        if (c.answer == SipNetwork::Answer::Accept) {
            ASSERT_TRUE(rig.waitFor(
                [&] { return rig.network.incoming() && rig.network.isTalking(rig.network.incoming()); }));
            EXPECT_EQ(rig.network.incomingUser(), QStringLiteral("88886666"));
            // CallStatus turns 1 once the other side has answered.
            ASSERT_TRUE(rig.waitFor([&] { return rig.engine->line(0).CallStatus == 1; }));
            EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::OutgoingTalk);
            QTest::qWait(500);
            rig.network.hangUp(rig.network.incoming());
        }
        ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; })) << c.row;
        ASSERT_EQ(rig.rows().size(), 1);
        // Compared by prefix because the busy row stops before rec, which may be either value
        // there.
        EXPECT_TRUE(rig.rows().first().startsWith(QString::fromUtf8(c.row)))
            << rig.rows().first().toStdString();
        const QString recording = rig.recordingOf(0);
        if (c.answer == SipNetwork::Answer::Busy) {
            // Fails only when a file exists and is at most 44 bytes, a header with no sound; no
            // file at all, or a file with sound, both pass.
            EXPECT_FALSE(QFileInfo(recording).isFile() && QFileInfo(recording).size() <= 44)
                << "an empty recording file was left";
        }
        EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::Idle);
    }
}

TEST(SipVoiceBox, LineThatCannotRegisterSaysWhyWithoutItsPassword)
{
    // The network is no registrar: it refuses the registration.
    SipNetwork network(freeUdpPort());
    // Settings are built directly, with no conf.ini: one line whose server is the refusing
    // network, and no sound card.
    SipSettings settings;
    settings.sipPort = freeUdpPort();
    settings.rtpPort = freeUdpPort();
    settings.soundCard = false;
    SipLineConfig line;
    line.server = QStringLiteral("127.0.0.1:%1").arg(network.port());
    line.user = QStringLiteral("201");
    line.password = QStringLiteral("s3cret-Pw");
    settings.lines.push_back(line);
    TempDataFolder data;
    // The second argument is the box's private folder.
    SipVoiceBox box(settings, data.file(QStringLiteral("sip")));
    QStringList reports;
    box.setStatusReporter([&](const QString& text) { reports << text; });
    ASSERT_TRUE(box.start());
    // Waits up to 8000 ms for the asynchronous refusal to be reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 8000));
    EXPECT_TRUE(reports.first().startsWith(
        QStringLiteral("SIP线路0（201@127.0.0.1:%1）注册失败：").arg(network.port())))
        << reports.first().toStdString();
    // Longer than the prefix means a reason follows the separator.
    EXPECT_GT(reports.first().size(),
              QStringLiteral("SIP线路0（201@127.0.0.1:%1）注册失败：").arg(network.port()).size());
    const auto status = box.lineStatus();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_TRUE(status[0].registration.startsWith(QStringLiteral("注册失败：")))
        << status[0].registration.toStdString();
    // Every report and all three status fields the screen would show are checked for the password.
    for (const QString& shown : reports + QStringList{status[0].name, status[0].kind, status[0].registration})
        EXPECT_FALSE(shown.contains(QStringLiteral("s3cret"))) << shown.toStdString();
}

// "拒接" and the blacklist refuse a ringing call without answering it: the caller gets 603
// Decline, never a 200 OK that a carrier would bill, and the call is logged as rejected.
TEST(SipVoiceBox, RejectedCallIsDeclinedNeverAnswered)
{
    SipRig rig;
    ASSERT_TRUE(rig.started);
    rig.engine->line(0).RejectEnabled = true;
    // Puts the second caller in spec_phone, which is what makes the blacklist refuse that caller
    // without a key press.
    rig.data.exec("insert into spec_phone(tel, cust_id, cust_name, type) values('13500000002', -999, '', 2)");
    const struct
    {
        const char* caller;
        bool pressReject; // else the blacklist rejects
    } cases[] = {{"13500000001", true}, {"13500000002", false}};
    for (const auto& c : cases) {
        // The rig lasts across both cases, so each case waits for one row more than it found.
        const int rowsBefore = int(rig.rows().size());
        LinphoneCall* call =
            rig.network.call(QStringLiteral("201"), rig.boxPort(), QString::fromUtf8(c.caller));
        if (c.pressReject) { // the blacklist rejects within the poll that announces the call
            ASSERT_TRUE(rig.waitFor([&] { return rig.engine->line(0).IncomingFlag; })) << c.caller;
            rig.engine->line(0).HangUpRequest = true;
        }
        ASSERT_TRUE(rig.waitFor([&] {
            return rig.network.hasEnded(call) && int(rig.rows().size()) == rowsBefore + 1;
        })) << c.caller;
        EXPECT_FALSE(rig.network.wasAnswered(call)) << c.caller;
        // 603 is the Decline final response.
        EXPECT_EQ(rig.network.endStatus(call), 603) << c.caller;
        // Status 2 is the rejected call, with no recording.
        EXPECT_EQ(rig.rows().last(), QStringLiteral("type=0 status=2 tel=%1 rec=0 line=1").arg(c.caller));
    }
}

// Messages are handled as fast as they come, not one per timer tick: a burst of 100 OPTIONS is
// answered at once, and a flood of INVITEs for nobody (50 a second) does not hold up a real call.
TEST(SipVoiceBox, BurstsAndFloodsAreAnsweredWithoutDelayingARealCall)
{
    SipRig rig;
    ASSERT_TRUE(rig.started);
    SipWire wire;
    // Sends 100 OPTIONS at once, then waits up to 10000 ms for all 100 to get 200 replies.
    wire.sendOptions(QStringLiteral("127.0.0.1"), rig.boxPort(), 100);
    EXPECT_TRUE(
        rig.waitFor([&] { return wire.received(QStringLiteral("SIP/2.0 200")).size() == 100; }, 10000))
        << wire.received(QStringLiteral("SIP/2.0 200")).size();

    QTimer flood;
    int invites = 0;
    QObject::connect(&flood, &QTimer::timeout, [&] {
        // Two per tick: the test's event loop does not keep a 20 ms pace on a busy machine.
        for (int i = 0; i < 2; ++i, ++invites)
            wire.sendInvite(QStringLiteral("999"), QStringLiteral("127.0.0.1"), rig.boxPort());
    });
    // A 20 ms timer with two INVITEs per tick.
    flood.start(20);
    // The flood under way, however slowly a busy machine runs the test's own timer.
    ASSERT_TRUE(rig.waitFor([&] { return invites >= 40; }, 30000)) << invites;
    LinphoneCall* call =
        rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("13912345678"));
    ASSERT_TRUE(call);
    // The flood goes on until the real call rings: a box starved by it never gets there.
    EXPECT_TRUE(rig.waitFor([&] { return rig.engine->line(0).IncomingFlag; }, 10000));
    flood.stop();
    // Every INVITE of the flood was refused (no such line), none left unanswered.
    EXPECT_TRUE(rig.waitFor([&] { return wire.received(QStringLiteral("SIP/2.0 404")).size() == invites; }))
        << wire.received(QStringLiteral("SIP/2.0 404")).size() << " of " << invites;
    rig.network.hangUp(call);
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; }));
}

// The box listens on its own address only, and a call it places names the line's user and that
// address in From and Contact, and offers its sound there.
TEST(SipVoiceBox, CallsOutNameTheLineAndTheConfiguredAddress)
{
    SipWire gateway;
    SipRig rig(SipRig::Options{1, QStringLiteral("127.0.0.2"), gateway.port()});
    ASSERT_TRUE(rig.started);
    gateway.sendOptions(QStringLiteral("127.0.0.1"), rig.boxPort(), 1);
    gateway.sendOptions(QStringLiteral("127.0.0.2"), rig.boxPort(), 1);
    ASSERT_TRUE(rig.waitFor([&] { return gateway.received(QStringLiteral("SIP/2.0 200")).size() == 1; }));

    EXPECT_EQ(rig.engine->AutoCall(0, QStringLiteral("88886666")), QString());
    ASSERT_TRUE(rig.waitFor([&] { return !gateway.received(QStringLiteral("INVITE ")).isEmpty(); }));
    const QString invite = gateway.received(QStringLiteral("INVITE ")).first();
    // The request URI holds the dialled number at the gateway's address and port.
    EXPECT_TRUE(invite.startsWith(QStringLiteral("INVITE sip:88886666@127.0.0.1:%1").arg(gateway.port())))
        << invite.toStdString();
    EXPECT_TRUE(sipHeader(invite, QStringLiteral("From")).contains(QStringLiteral("sip:201@127.0.0.2")))
        << invite.toStdString();
    EXPECT_TRUE(sipHeader(invite, QStringLiteral("Contact"))
                    .contains(QStringLiteral("127.0.0.2:%1").arg(rig.boxPort())))
        << invite.toStdString();
    // sipHeader with "c=" reads the connection line of the SDP body, which must name the
    // configured address.
    EXPECT_EQ(sipHeader(invite, QStringLiteral("c=")), QStringLiteral("IN IP4 127.0.0.2"))
        << invite.toStdString();
    EXPECT_EQ(gateway.received(QStringLiteral("SIP/2.0 200")).size(), 1) << "an answer came from 127.0.0.1";
}

// Numbers are dialled as digits, '*', '#' and a leading '+'; separators go, anything else (a
// host, a parameter) is refused.
TEST(SipVoiceBox, DialledNumbersAreCleanedOrRefused)
{
    // For example "0591-8765 4321" loses its dash and space to give 059187654321; "12+3" is
    // refused because '+' is accepted only as the first character.
    const struct
    {
        const char* typed;
        const char* user; // empty: refused
    } cases[] = {
        {"0591-8765 4321", "059187654321"},
        {"(0591) 8765.4321", "059187654321"},
        {"+8613812345678", "+8613812345678"},
        {"*72#", "*72#"},
        {"123@other.host", ""},
        {"123;maddr=10.0.0.9", ""},
        {"12+3", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SipVoiceBox::dialledUser(QString::fromUtf8(c.typed)), QString::fromUtf8(c.user)) << c.typed;

    SipRig rig;
    ASSERT_TRUE(rig.started);
    // Busy answers make each call end at once and write its row.
    rig.network.setAnswer(SipNetwork::Answer::Busy);
    EXPECT_EQ(rig.engine->AutoCall(0, QStringLiteral("0591-8765 4321")), QString());
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; }));
    // incomingUser is the user part the network received, so the cleaned form is what went on the
    // wire.
    EXPECT_EQ(rig.network.incomingUser(), QStringLiteral("059187654321"));
    // A refused number still gets an empty return from AutoCall and still leaves a row, but no
    // INVITE: the network keeps the previous user, and the last report names the typed text.
    EXPECT_EQ(rig.engine->AutoCall(0, QStringLiteral("123@other.host")), QString());
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 2; }));
    EXPECT_EQ(rig.network.incomingUser(), QStringLiteral("059187654321")) << "the refused number was dialled";
    ASSERT_FALSE(rig.reports.isEmpty());
    EXPECT_TRUE(rig.reports.last().contains(QStringLiteral("123@other.host")))
        << rig.reports.last().toStdString();
}

// A SIP box the box selection did not open takes no calls: they are refused at once instead of
// ringing unseen.
TEST(SipVoiceBox, BoxThatIsNotOpenedRefusesCalls)
{
    // The fourth option marks the box as not opened by the box selection.
    SipRig rig(SipRig::Options{1, QStringLiteral("127.0.0.1"), 0, false});
    ASSERT_TRUE(rig.started);
    LinphoneCall* call =
        rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("13912345678"));
    ASSERT_TRUE(rig.waitFor([&] { return rig.network.hasEnded(call); }));
    // 480 is the final response the box gives when it refuses the call.
    EXPECT_EQ(rig.network.endStatus(call), 480);
    EXPECT_FALSE(rig.network.wasAnswered(call));
}

// When the sound of a call cannot be delivered at hang-up, no recording-like file is left and
// the engine hears why; the stack keeps nothing in the system's temporary folder.
TEST(SipVoiceBox, LostRecordingIsReportedAndNothingGoesToTheTemporaryFolder)
{
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // TMPDIR points at an empty directory; the rig lives in the inner block so the box is gone
    // before TMPDIR is restored and the directory is checked.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    {
        SipRig rig;
        ASSERT_TRUE(rig.started);
        LinphoneCall* call =
            rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("13912345678"));
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->line(0).IncomingFlag; }));
        rig.engine->line(0).AnswerRequest = true;
        ASSERT_TRUE(rig.waitFor([&] { return rig.network.isTalking(call); }));
        QTest::qWait(300);
        // RecordFile is where the call's recording is delivered, and it already exists during the
        // talk.
        const QString target = rig.engine->line(0).RecordFile;
        ASSERT_TRUE(QFile::exists(target));
        // The call's own recorder file is lost (a clean-up, a failing disk).
        const QDir privateFolder(rig.data.file(QStringLiteral("sip")));
        // The box keeps one recorder file per call in its private folder; with one call exactly
        // one is expected.
        const QStringList recorders = privateFolder.entryList({QStringLiteral("line*.wav")}, QDir::Files);
        ASSERT_EQ(recorders.size(), 1);
        ASSERT_TRUE(QFile::remove(privateFolder.filePath(recorders.first())));
        rig.network.hangUp(call);
        ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; }));
        // After the loss the target must be gone, not left behind as an empty file.
        EXPECT_FALSE(QFile::exists(target)) << "an empty file passes for a recording";
        EXPECT_FALSE(rig.box->recordError(0).isEmpty());
        // The engine gets exactly one lasting notice, whose text is checked for the recording
        // failure.
        ASSERT_EQ(rig.display.lastingNotices.size(), 1);
        EXPECT_TRUE(rig.display.lastingNotices.first().contains(QStringLiteral("录音失败")));
    }
    qputenv("TMPDIR", oldTemp);
    // Checks every entry, hidden ones too, so any file the stack left in the temporary folder is
    // caught.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

// Without sound card the lines still send sound, so a gateway that ends silent calls keeps them.
TEST(SipVoiceBox, LineWithoutSoundCardStillSendsSound)
{
    SipRig rig;
    ASSERT_TRUE(rig.started);
    LinphoneCall* call =
        rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("13912345678"));
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->line(0).IncomingFlag; }));
    rig.engine->line(0).AnswerRequest = true;
    ASSERT_TRUE(rig.waitFor([&] { return rig.network.isTalking(call); }));
    // 20 ms packets: a second of talk brings about 50.
    EXPECT_TRUE(rig.waitFor([&] { return rig.network.soundPacketsReceived(call) >= 25; }, 10000))
        << rig.network.soundPacketsReceived(call);
    rig.network.hangUp(call);
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; }));
}
