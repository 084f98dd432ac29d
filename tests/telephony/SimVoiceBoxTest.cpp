// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SimVoiceBox.h"
#include "common/Clock.h"
#include "common/WaveFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Event = std::pair<int, QString>;
using Events = std::vector<Event>;

// Everything queued on the line, taken the way the engine takes it: one event per call.
Events takeAll(SimVoiceBox& box, int line)
{
    Events events;
    VoiceBoxEvent e;
    // Each successful call takes exactly one event and reports its code and text.
    while (box.getEvent(line, e) > 0)
        events.emplace_back(e.code, e.text);
    return events;
}

// Each test gets a fresh virtual clock, a box opened in SetUp with its default two lines, and a
// temporary folder for prompts and recordings.
class SimVoiceBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_GT(box.initialize(), 0);
    }

    Events drain(int line) { return takeAll(box, line); }

    // Writes a silent wave file ms long; 8 samples per millisecond matches the 8000 Hz rate sox
    // reports later, so 1500 ms gives 12000 samples.
    QString prompt(const QString& name, int ms)
    {
        const QString path = m_dir.filePath(name);
        WaveWriter w;
        EXPECT_TRUE(w.open(path));
        w.appendSilence(qint64(ms) * 8);
        return path;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    VirtualClock clock;
    // Declared after clock so that the clock the box holds is already constructed.
    SimVoiceBox box{clock};

private:
    QTemporaryDir m_dir;
};

// A ring carries no text.
const Event Ring{VoiceEvent::Ring, {}};

} // namespace

TEST(SimVoiceBoxOpen, OpensOnlyByItsOwnSerialAndClosesOnDisable)
{
    VirtualClock clock;
    SimVoiceBox box(clock);
    // the box is shut until the engine opens it
    EXPECT_EQ(box.channelCount(), 0);
    EXPECT_FALSE(box.ring(0));

    // Serials that are not this box's own open nothing and leave it closed.
    for (int serial : {0, 123, SimVoiceBox::SerialBase + 1, -SimVoiceBox::SerialBase})
        EXPECT_EQ(box.initializeOfSerial(serial), 0) << serial;
    EXPECT_FALSE(box.isOpen());
    // Only the box's own serial, as reported by serialOf, opens it, with both lines.
    EXPECT_GT(box.initializeOfSerial(box.serialOf(0)), 0);
    EXPECT_EQ(box.channelCount(), 2);

    // serials are stable across starts, so each channel keeps its line number
    SimVoiceBox bigger(clock, 3);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(bigger.serialOf(ch), box.serialOf(ch));
    EXPECT_NE(bigger.serialOf(2), bigger.serialOf(1));
    // A channel beyond the box's lines has serial 0.
    EXPECT_EQ(box.serialOf(2), 0);

    ASSERT_TRUE(box.ring(0));
    // After disable the box refuses everything: no lines, no events, no ring, and a recording
    // returns -1 without creating the file.
    box.disable();
    VoiceBoxEvent e;
    EXPECT_EQ(box.channelCount(), 0);
    EXPECT_EQ(box.getEvent(0, e), 0);
    EXPECT_FALSE(box.ring(0));
    QTemporaryDir dir;
    EXPECT_EQ(box.startRecordFile(0, dir.filePath("x.wav")), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.wav")));

    // reopening starts from a clean queue: the ring before the close is gone
    EXPECT_GT(box.initialize(), 0);
    EXPECT_EQ(box.getEvent(0, e), 0);
}

TEST_F(SimVoiceBoxTest, NetworkSideQueuesTheDriverEvents)
{
    struct Case
    {
        const char* name;
        std::function<bool(SimVoiceBox&)> act;
        Events expected;
    };
    const std::vector<Case> cases{
        {"ring", [](SimVoiceBox& b) { return b.ring(1); }, {Ring}},
        {"withheld caller",
         [](SimVoiceBox& b) { return b.callerNumber(1, "P"); },
         {{VoiceEvent::CallerNumber, "P"}}},
        {"caller stops", [](SimVoiceBox& b) { return b.stopCall(1); }, {{VoiceEvent::CallerStopped, ""}}},
        {"handset up", [](SimVoiceBox& b) { return b.handsetOffHook(1); }, {{VoiceEvent::LocalOffHook, ""}}},
        {"handset down", [](SimVoiceBox& b) { return b.handsetOnHook(1); }, {{VoiceEvent::LocalOnHook, ""}}},
        {"handset keys",
         [](SimVoiceBox& b) { return b.handsetDigits(1, "13912345678"); },
         {{VoiceEvent::HandsetDigits, "13912345678"}}},
        {"ring-back", [](SimVoiceBox& b) { return b.ringBack(1, "8001"); }, {{VoiceEvent::RingBack, "8001"}}},
        {"answered", [](SimVoiceBox& b) { return b.remoteAnswer(1); }, {{VoiceEvent::RemoteAnswered, ""}}},
        {"remote hang-up",
         [](SimVoiceBox& b) { return b.remoteHangUp(1); },
         {{VoiceEvent::RemoteHangUp, ""}}},
        {"busy", [](SimVoiceBox& b) { return b.busy(1); }, {{VoiceEvent::Busy, ""}}},
        {"no answer", [](SimVoiceBox& b) { return b.noAnswer(1); }, {{VoiceEvent::NoAnswer, ""}}},
        {"dtmf, one event per key",
         [](SimVoiceBox& b) { return b.dtmf(1, "1*#"); },
         {{VoiceEvent::Dtmf, "1"}, {VoiceEvent::Dtmf, "*"}, {VoiceEvent::Dtmf, "#"}}},
        {"unplug", [](SimVoiceBox& b) { return b.unplug(1); }, {{VoiceEvent::BoxRemoved, ""}}},
        {"plug", [](SimVoiceBox& b) { return b.plug(1); }, {{VoiceEvent::BoxInserted, ""}}},
        {"unknown line", [](SimVoiceBox& b) { return !b.ring(2) && !b.ring(-1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.act(box));
        EXPECT_EQ(drain(1), c.expected);
        EXPECT_TRUE(drain(0).empty()); // the other channel is untouched
    }
}

TEST_F(SimVoiceBoxTest, CallRingsEveryFourSecondsOneEventPerPoll)
{
    ASSERT_TRUE(box.startCall(0, "13912345678"));
    VoiceBoxEvent e;
    ASSERT_EQ(box.getEvent(0, e), 1);
    EXPECT_EQ(e.code, VoiceEvent::Ring);
    ASSERT_EQ(box.getEvent(0, e), 1);
    EXPECT_EQ(e.code, VoiceEvent::CallerNumber);
    EXPECT_EQ(e.text, "13912345678");
    EXPECT_EQ(box.getEvent(0, e), 0);

    // One millisecond short of the interval no ring is due; at exactly RingIntervalMs the second
    // ring arrives.
    clock.advance(SimVoiceBox::RingIntervalMs - 1);
    EXPECT_EQ(box.getEvent(0, e), 0);
    clock.advance(1);
    EXPECT_EQ(drain(0), Events{Ring});

    // nobody polled for two intervals: both rings wait in the queue, still one per call
    clock.advance(2 * SimVoiceBox::RingIntervalMs);
    // pendingEvents counts queued events without taking them, so the drain after it still sees
    // both.
    EXPECT_EQ(box.pendingEvents(0), 2);
    EXPECT_EQ(drain(0), (Events{Ring, Ring}));
    EXPECT_TRUE(box.isCalling(0));
}

TEST_F(SimVoiceBoxTest, CallRingsEndWhenAnsweredOrAbandoned)
{
    struct Case
    {
        const char* name;
        std::function<void(SimVoiceBox&)> act;
        Events expected; // after the first interval's ring
    };
    // Each action ends the ringing; the engine seizing the line adds no event of its own.
    const std::vector<Case> cases{
        {"engine seizes the line", [](SimVoiceBox& b) { b.offHook(0); }, {}},
        {"handset lifted", [](SimVoiceBox& b) { b.handsetOffHook(0); }, {{VoiceEvent::LocalOffHook, ""}}},
        {"caller stops", [](SimVoiceBox& b) { b.stopCall(0); }, {{VoiceEvent::CallerStopped, ""}}},
        {"caller hangs up", [](SimVoiceBox& b) { b.remoteHangUp(0); }, {{VoiceEvent::RemoteHangUp, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh box per case shares the fixture's clock, which keeps advancing across cases;
        // each call starts at the current time.
        SimVoiceBox fresh(clock);
        fresh.initialize();
        fresh.startCall(0, "13912345678");
        // RingIntervalMs plus 100 lets exactly one repeat ring in before the action.
        clock.advance(SimVoiceBox::RingIntervalMs + 100);
        c.act(fresh);
        // putting the line back on the hook must not bring the rings back
        fresh.hangUp(0);
        clock.advance(10 * SimVoiceBox::RingIntervalMs);
        // The first ring and the number, the one repeat ring, then whatever the action itself
        // queued.
        Events expected{Ring, {VoiceEvent::CallerNumber, "13912345678"}, Ring};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(takeAll(fresh, 0), expected);
        EXPECT_FALSE(fresh.isCalling(0));
    }
}

TEST_F(SimVoiceBoxTest, TimedEventsComeOutInTimeOrder)
{
    box.startCall(0, "02012345678");                // rings at 0 and 4000
    box.startPlayFile(0, prompt("p.wav", 1500), 0); // ends at 1500
    box.startDial(0, "12345", 0);                   // 5 digits: ends at 1000
    // At 4000 the queue is ordered by due time: ring and number at 0, dial end at 1000, play end
    // at 1500, repeat ring at 4000.
    clock.advance(4000);
    const Events expected{Ring,
                          {VoiceEvent::CallerNumber, "02012345678"},
                          {VoiceEvent::DialFinished, ""},
                          {VoiceEvent::PlayFinished, ""},
                          Ring};
    EXPECT_EQ(drain(0), expected);
}

TEST_F(SimVoiceBoxTest, PlayFinishesAfterTheFilesDurationUnlessStopped)
{
    const QString ring = prompt("ring.wav", 1500);
    // A successful play returns a positive handle.
    const int handle = box.startPlayFile(0, ring, 1);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(box.playingFile(0), ring);
    // At 1499 ms the play is still running; at 1500 its end is queued and the playing file is
    // cleared.
    clock.advance(1499);
    EXPECT_TRUE(drain(0).empty());
    clock.advance(1);
    EXPECT_EQ(drain(0), (Events{{VoiceEvent::PlayFinished, ""}}));
    EXPECT_TRUE(box.playingFile(0).isEmpty());

    // stopped half-way: no end is ever reported
    const int second = box.startPlayFile(0, ring, 0);
    // Each play gets a new handle, so stopping one cannot stop another.
    EXPECT_NE(second, handle);
    clock.advance(700);
    box.stopPlayFile(0, second);
    clock.advance(5000);
    EXPECT_TRUE(drain(0).empty());

    // a new play replaces the running one: only the new one's end is reported
    box.startPlayFile(0, ring, 0);
    clock.advance(1000);
    // The first play would end 500 ms from here, but once replaced its end is dropped; the short
    // one ends 200 ms from here.
    box.startPlayFile(0, prompt("short.wav", 200), 0);
    clock.advance(199);
    EXPECT_TRUE(drain(0).empty());
    clock.advance(5000);
    EXPECT_EQ(drain(0), (Events{{VoiceEvent::PlayFinished, ""}}));
}

TEST_F(SimVoiceBoxTest, UnplayableFileGivesMinusOneAndNoEvent)
{
    QFile text(path("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a wave file");
    text.close();
    // A missing file, a file that is not a wave and an empty path each return -1, leave nothing
    // playing, and log the -1 result.
    for (const QString& file : {path("missing.wav"), path("notes.wav"), QString()}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(box.startPlayFile(0, file, 0), -1);
        EXPECT_TRUE(box.playingFile(0).isEmpty());
        EXPECT_TRUE(box.callLog(0).constLast().contains("-> -1"));
    }
    // A minute later there is still no PlayFinished for any of them.
    clock.advance(60000);
    EXPECT_TRUE(drain(0).empty());
}

TEST_F(SimVoiceBoxTest, DiallingFinishesAfterTheDiallingTime)
{
    box.offHook(1);
    box.startDial(1, "8001", 0);
    EXPECT_EQ(box.lastDialled(1), "8001");
    // Four digits take 4 × DialMsPerDigit; the event comes no earlier than that.
    clock.advance(4 * SimVoiceBox::DialMsPerDigit - 1);
    EXPECT_TRUE(drain(1).empty());
    clock.advance(1);
    EXPECT_EQ(drain(1), (Events{{VoiceEvent::DialFinished, ""}}));
    EXPECT_TRUE(drain(0).empty());
}

TEST_F(SimVoiceBoxTest, ClearEventsDropsOnlyWhatIsAlreadyQueued)
{
    box.ring(0);
    box.startPlayFile(0, prompt("p.wav", 1000), 0);
    // The ring already queued is dropped, but the play still running queues its end later.
    box.clearEvents(0);
    EXPECT_TRUE(drain(0).empty());
    clock.advance(1000);
    EXPECT_EQ(drain(0), (Events{{VoiceEvent::PlayFinished, ""}}));
}

TEST_F(SimVoiceBoxTest, KeepsAPerChannelLogOfDriverCalls)
{
    const QString greeting = prompt("greeting.wav", 300);
    // Each driver call is logged on its own channel with its arguments, and calls that return a
    // handle log it after "->".
    box.setOffHookType(0, 0);
    box.setLocalTelSpeed(0, 5, 1);
    box.offHook(0);
    box.clearEvents(0);
    const int play = box.startPlayFile(0, greeting, 0);
    box.closeDoPlay(0);
    box.stopPlayFile(0, play);
    box.enableMicSpk(0, 1);
    box.enableMic(0, 1);
    const int rec = box.startRecordFile(0, path("57.wav"));
    box.stopRecordFile(0, rec);
    box.startFlash(0, 200, 1);
    box.startDial(0, "8001", 0);
    box.hangUp(0);
    const QStringList expected{
        "setOffHookType 0",
        "setLocalTelSpeed 5 offHook=1",
        "offHook",
        "clearEvents",
        QString("startPlayFile %1 flag=0 -> %2").arg(greeting).arg(play),
        "closeDoPlay",
        QString("stopPlayFile %1").arg(play),
        "enableMicSpk 1",
        "enableMic 1",
        QString("startRecordFile %1 -> %2").arg(path("57.wav")).arg(rec),
        QString("stopRecordFile %1").arg(rec),
        "startFlash 200 mode=1",
        "startDial 8001 mode=0",
        "hangUp",
    };
    EXPECT_EQ(box.callLog(0), expected);
    EXPECT_TRUE(box.callLog(1).isEmpty());
}

TEST_F(SimVoiceBoxTest, HeadsetIsPerChannel)
{
    EXPECT_EQ(box.isMicIn(0), 0);
    box.setHeadset(0, true);
    EXPECT_EQ(box.isMicIn(0), 1);
    EXPECT_EQ(box.isMicIn(1), 0);
    box.setHeadset(0, false);
    EXPECT_EQ(box.isMicIn(0), 0);
}

TEST_F(SimVoiceBoxTest, RecordingGrowsWithClockTimeAndIsReadableBySox)
{
    const QString file = path("57.wav");
    const int handle = box.startRecordFile(0, file);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(box.recordingFile(0), file);

    // while the call goes on the file is already a valid wave of the time so far
    clock.advance(1000);
    drain(0);
    auto info = WaveFile::readInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->durationMs, 1000);

    clock.advance(1501);
    box.stopRecordFile(0, handle);
    clock.advance(5000); // nothing is added after the stop
    drain(0);
    EXPECT_TRUE(box.recordingFile(0).isEmpty());
    info = WaveFile::readInfo(file);
    ASSERT_TRUE(info);
    // 1000 + 1501 = 2501 ms at 8 samples per ms and 2 bytes per sample gives 40016 bytes; the 5000
    // ms after the stop add nothing.
    EXPECT_EQ(info->dataBytes, 2501 * 8 * 2);

    const QString sox = QStandardPaths::findExecutable("sox");
    // sox is optional; without it the test is skipped after the wave checks above have already
    // run.
    if (sox.isEmpty())
        GTEST_SKIP() << "sox is not installed";
    auto soxInfo = [&](const char* flag) {
        QProcess p;
        p.start(sox, {"--i", flag, file});
        EXPECT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // sox's duration, rate and channel count agree with the 2501 ms, 8000 Hz mono file.
    EXPECT_EQ(soxInfo("-D"), "2.501000");
    EXPECT_EQ(soxInfo("-r"), "8000");
    EXPECT_EQ(soxInfo("-c"), "1");
}

TEST_F(SimVoiceBoxTest, RecordingEndsCleanlyWhenReplacedOrTheBoxCloses)
{
    // A second recording on the same line ends the first, so 1.wav holds 300 ms; disable ends
    // 2.wav at 700 ms and later time adds nothing.
    const int first = box.startRecordFile(1, path("1.wav"));
    clock.advance(300);
    const int second = box.startRecordFile(1, path("2.wav"));
    EXPECT_NE(first, second);
    clock.advance(700);
    box.disable();
    clock.advance(1000);
    for (const auto& [name, ms] : {std::pair{"1.wav", 300}, std::pair{"2.wav", 700}}) {
        SCOPED_TRACE(name);
        const auto info = WaveFile::readInfo(path(name));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->durationMs, ms);
    }
}

TEST_F(SimVoiceBoxTest, RecordingThatCannotBeCreatedGivesMinusOne)
{
    // A file in a folder that does not exist cannot be created, so the call returns -1, leaves
    // nothing recording and logs the result.
    EXPECT_EQ(box.startRecordFile(0, path("no-such-folder/57.wav")), -1);
    EXPECT_TRUE(box.recordingFile(0).isEmpty());
    EXPECT_TRUE(box.callLog(0).constLast().contains("-> -1"));
}

TEST_F(SimVoiceBoxTest, StatusShowsHooksPlayRecordAndDigits)
{
    const QString ring = prompt("ring.wav", 5000);
    box.handsetOffHook(1);
    box.setHeadset(1, true);
    box.startPlayFile(1, ring, 1);
    box.startRecordFile(1, path("9.wav"));
    box.startDial(1, "8001", 0);
    const QString status = box.status(1);
    // Status shows the line, its serial, the box and handset hooks, the headset, the playing and
    // recording files and the last dialled digits.
    for (const QString& part : {QString("line 1"), QString("serial=%1").arg(box.serialOf(1)),
                                QString("box=on-hook"), QString("handset=off-hook"), QString("headset=on"),
                                "playing=" + ring, "recording=" + path("9.wav"), QString("dialled=8001")})
        EXPECT_TRUE(status.contains(part)) << status.toStdString() << " lacks " << part.toStdString();
    // once the prompt has run out it is no longer shown as playing
    clock.advance(5000);
    // With nothing playing the status shows "playing=-".
    EXPECT_TRUE(box.status(1).contains("playing=-"));
}
