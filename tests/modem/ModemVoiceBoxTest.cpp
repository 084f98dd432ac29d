// SPDX-License-Identifier: GPL-3.0-or-later
// The modem box against a fake modem on a pseudo-terminal. The serial port is read by the event
// loop (waited for, as a real port is); every time-out of the box runs on a virtual clock.
#include "telephony/ModemVoiceBox.h"
#include "common/Clock.h"
#include "common/WaveFile.h"
#include "support/FakeLineView.h"
#include "support/FakeModem.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/VoiceServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One modem line: the fake modem, the box on its port and the virtual clock the box times with.
struct ModemRig
{
    explicit ModemRig(bool voice = true) : modem(dir.path(), FakeModem::Options{voice})
    {
        EXPECT_TRUE(modem.isRunning()) << modem.startError().toStdString();
        ModemSettings settings;
        settings.ports = {modem.port()};
        box = std::make_unique<ModemVoiceBox>(settings, clock);
        EXPECT_GT(box->initialize(), 0);
    }

    QString state() const { return box->lineStatus()[0].state; }
    bool waitForState(const QString& prefix) const
    {
        return QTest::qWaitFor([&] { return state().startsWith(prefix); }, 5000);
    }
    // Takes the box's events until one with `code` came; all taken are kept in `events`.
    bool waitForEvent(int code)
    {
        return QTest::qWaitFor(
            [&] {
                VoiceBoxEvent e;
                bool found = false;
                while (box->getEvent(0, e) > 0) {
                    events << QStringLiteral("%1:%2").arg(e.code).arg(e.text);
                    found = found || e.code == code;
                }
                return found;
            },
            5000);
    }
    // The modem received `command` and the box read its answer.
    bool waitForCommand(const QString& command)
    {
        return QTest::qWaitFor(
            [&] { return modem.log().contains(command) && box->lineStatus()[0].awaiting.isEmpty(); }, 5000);
    }

    QTemporaryDir dir;
    FakeModem modem;
    VirtualClock clock;
    std::unique_ptr<ModemVoiceBox> box;
    QStringList events;
};

} // namespace

TEST(ModemVoiceBox, RingsAndCallerIdGiveTheEventsAndTheEndOfTheRingsAMissedCall)
{
    ModemRig rig;
    ASSERT_TRUE(rig.waitForState("已连接")) << rig.state().toStdString();
    EXPECT_EQ(rig.modem.log().mid(0, 4), (QStringList{"ATE0V1", "AT+FCLASS=8", "AT+VSM=?", "AT+VCID=1"}));

    // The number comes between the first and the second ring, as most exchanges send it.
    rig.modem.ring();
    ASSERT_TRUE(rig.waitForEvent(VoiceEvent::Ring));
    rig.clock.advance(1000);
    rig.modem.sendLines({"DATE = 0321", "TIME = 1405", "NMBR = 13905912345", "NAME = WANG"});
    ASSERT_TRUE(rig.waitForEvent(VoiceEvent::CallerNumber));
    rig.clock.advance(3000);
    rig.modem.ring();
    ASSERT_TRUE(rig.waitForEvent(VoiceEvent::Ring));
    EXPECT_EQ(rig.events, (QStringList{"3:", "30:13905912345", "3:"}));

    // Rings keep a call alive; only a pause longer than any ring cadence ends it.
    rig.clock.advance(ModemVoiceBox::RingGapMs - 500);
    VoiceBoxEvent e;
    EXPECT_EQ(rig.box->getEvent(0, e), 0);
    rig.clock.advance(500);
    ASSERT_EQ(rig.box->getEvent(0, e), 1);
    EXPECT_EQ(e.code, VoiceEvent::CallerStopped);
    EXPECT_EQ(rig.box->getEvent(0, e), 0);
}

TEST(ModemVoiceBox, VoiceModemAnswersRecordsAndHangsUp)
{
    ModemRig rig;
    ASSERT_TRUE(rig.waitForState("已连接"));
    EXPECT_EQ(rig.box->lineStatus()[0].voice, "支持语音");
    EXPECT_EQ(rig.box->isMicIn(0), 1); // the call window offers to answer

    rig.modem.ring();
    ASSERT_TRUE(rig.waitForEvent(VoiceEvent::Ring));
    rig.box->offHook(0);
    ASSERT_TRUE(rig.waitForCommand("AT+VLS=1"));
    // Answered: the end of the rings is no missed call.
    rig.clock.advance(ModemVoiceBox::RingGapMs * 2);

    const QString file = rig.dir.filePath("1.wav");
    const int handle = rig.box->startRecordFile(0, file);
    ASSERT_GT(handle, 0) << rig.box->recordError(0).toStdString();
    // The fake modem sends 800 mu-law samples at once after CONNECT, the DLE bytes among them doubled.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.state() == "录音中" && QFile(file).size() >= 44 + 1600; }, 5000));
    rig.box->stopRecordFile(0, handle);
    EXPECT_TRUE(rig.box->recordError(0).isEmpty()) << rig.box->recordError(0).toStdString();
    rig.box->hangUp(0);
    ASSERT_TRUE(rig.waitForCommand("AT+VLS=0"));
    const QStringList log = rig.modem.log();
    EXPECT_EQ(log.mid(log.indexOf("AT+VLS=1")),
              (QStringList{"AT+VLS=1", "AT+VSM=131,8000", "AT+VRX", "DLE!", "AT+VLS=0"}));

    const auto info = WaveFile::readInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 8000);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->channels, 1);
    ASSERT_EQ(info->dataBytes, 1600);
    QByteArray sent;
    for (int i = 0; i < 800; ++i)
        sent.append(char((i * 7) % 256));
    QFile wave(file);
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
    wave.seek(info->dataOffset);
    EXPECT_EQ(wave.readAll(), WaveFile::toLinear16(WaveFile::Coding::MuLaw, sent));
    rig.clock.advance(ModemVoiceBox::TickMs);
    EXPECT_EQ(rig.state(), "已连接");
}

TEST(ModemVoiceBox, ModemWithoutVoiceNeitherAnswersNorRecords)
{
    ModemRig rig(false);
    ASSERT_TRUE(rig.waitForState("已连接"));
    EXPECT_EQ(rig.box->lineStatus()[0].voice, "不支持语音");
    EXPECT_EQ(rig.box->isMicIn(0), 0);
    EXPECT_EQ(rig.modem.log().mid(0, 4), (QStringList{"ATE0V1", "AT+FCLASS=8", "AT+FCLASS=0", "AT+VCID=1"}));

    rig.modem.ring();
    ASSERT_TRUE(rig.waitForEvent(VoiceEvent::Ring));
    EXPECT_EQ(rig.box->startRecordFile(0, rig.dir.filePath("1.wav")), -1);
    EXPECT_EQ(rig.box->recordError(0), "调制解调器不支持语音，无法录音");
    EXPECT_FALSE(QFile::exists(rig.dir.filePath("1.wav")));
    // Rejecting the caller only seizes the line and lets it go.
    rig.box->offHook(0);
    rig.box->hangUp(0);
    ASSERT_TRUE(rig.waitForCommand("ATH0"));
    EXPECT_EQ(rig.modem.log().mid(4), (QStringList{"ATH1", "ATH0"}));
}

// The line engine on the modem: the line shows when its modem goes and comes back, a call ringing
// when the modem is pulled out is logged as missed, and the box keeps trying the port.
TEST(ModemVoiceBox, ModemPulledOutOrHungIsShownAndTriedAgainUntilItAnswers)
{
    ModemRig rig;
    ASSERT_TRUE(rig.waitForState("已连接"));
    TempDataFolder data;
    CallLogRepository log(data.db());
    NullVoiceServices voice;
    FakeEngineDisplay display;
    EngineSettings settings;
    settings.ProgramFolder = data.path();
    settings.RecordFolder = data.file("wavefile/");
    QDir(data.path()).mkpath("wavefile");
    LineEngine engine(rig.box.get(), rig.clock, data.db(), log, voice, display, settings);
    FakeLineView view;
    const int line = engine.addLine(0, 1, &view);
    view.attach(&engine, line);
    engine.setDeviceOpen(true);
    engine.start();
    auto button = [&] { return display.buttonHistory.isEmpty() ? QString() : display.buttonHistory.last(); };

    rig.modem.ring();
    rig.modem.sendLines({"NMBR = 13905912345"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.line(0).PhoneNumber == "13905912345"; }, 5000));
    ASSERT_TRUE(rig.modem.unplug());
    ASSERT_TRUE(rig.waitForState("设备未连接"));
    rig.clock.advance(LineEngine::PollIntervalMs);
    EXPECT_EQ(button(), "0:设备未连接/6");
    EXPECT_TRUE(display.statusHistory.contains("线路1设备未连接"))
        << display.statusHistory.join('\n').toStdString();
    EXPECT_EQ(data.scalar("select call_tel||'|'||status from call_info").toString(), "13905912345|0");

    // Every few seconds the port is tried again; the line stays unplugged until the modem is back.
    rig.clock.advance(ModemVoiceBox::RetryIntervalMs);
    EXPECT_EQ(button(), "0:设备未连接/6");
    ASSERT_TRUE(rig.modem.plug());
    rig.clock.advance(ModemVoiceBox::RetryIntervalMs);
    ASSERT_TRUE(rig.waitForState("已连接")) << rig.state().toStdString();
    rig.clock.advance(LineEngine::PollIntervalMs);
    EXPECT_EQ(button(), "0:空闲/0");
    EXPECT_TRUE(display.statusHistory.contains("线路1设备已接入"));

    // A modem that stops answering is found by the keep-alive of an idle line.
    rig.modem.mute(true);
    rig.clock.advance(ModemVoiceBox::KeepAliveMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.modem.log().contains("AT"); }, 5000));
    rig.clock.advance(ModemVoiceBox::CommandTimeoutMs + LineEngine::PollIntervalMs);
    EXPECT_TRUE(rig.state().startsWith("设备未连接：调制解调器没有应答")) << rig.state().toStdString();
    EXPECT_EQ(button(), "0:设备未连接/6");
    rig.modem.mute(false);
    rig.clock.advance(ModemVoiceBox::RetryIntervalMs);
    ASSERT_TRUE(rig.waitForState("已连接")) << rig.state().toStdString();

    // And calls come in again.
    rig.modem.ring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.line(0).RingCount == 1; }, 5000));
    engine.shutdown();
}
