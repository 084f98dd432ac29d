// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/FakeMediaPlayer.h"
#include "telephony/RecordingPlayback.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture for each test: a real file so the existence check passes, a fake player that logs
// commands and reports a 60 s recording (the fifths 00:12 to 01:00 show it), and the playback
// under test.
struct PlaybackFixture
{
    QTemporaryDir dir;
    QString file = dir.filePath("12.wav");
    FakeMediaPlayer player;
    RecordingPlayback playback{player};
    QStringList notices;

    PlaybackFixture()
    {
        // Only the file's presence counts; the four bytes are never played, since the fake player
        // stands in for the back-end.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("RIFF");
        f.close();
        // Warnings get a leading "!", so one list records both the text and its kind.
        playback.setNotify([this](const QString& text, bool warning) { notices << (warning ? "!" : "") + text; });
        playback.setFilePath(file);
    }
    // Converts milliseconds to the fake player's frames, the unit seek commands and positions use.
    qint64 frames(qint64 ms) const { return ms * FakeMediaPlayer::FramesPerMs; }
};

} // namespace

TEST(RecordingPlayback, OpensPlaysPausesResumesAndStops)
{
    PlaybackFixture f;
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Closed);
    EXPECT_EQ(f.playback.caption(), "停止");
    EXPECT_EQ(f.playback.timeText(), "00:00:00");
    EXPECT_EQ(f.playback.scaleLabels(), QStringList(5, "00:00"));

    f.playback.setVolume(40);
    // Volume set before opening is applied right after open and before play.
    f.playback.play();
    EXPECT_EQ(f.player.commands, (QStringList{"open " + f.file, "volume 40", "play"}));
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Playing);
    EXPECT_TRUE(f.playback.timerRunning());
    EXPECT_EQ(f.playback.caption(), "播放...");
    // Each label is a fifth of 60 s: 12, 24, 36, 48 and 60 s.
    EXPECT_EQ(f.playback.scaleLabels(), (QStringList{"00:12", "00:24", "00:36", "00:48", "01:00"}));

    f.player.playFor(15000);
    EXPECT_EQ(f.playback.timeText(), "00:00:15");
    f.playback.setTimeMode(RecordingPlayback::TimeMode::Remaining);
    // Remaining time is the length less the position: 60 s minus 15 s gives 45 s.
    EXPECT_EQ(f.playback.timeText(), "00:00:45");
    f.playback.setTimeMode(RecordingPlayback::TimeMode::Elapsed);

    f.player.commands.clear();
    f.playback.pauseOrResume();
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Paused);
    EXPECT_FALSE(f.playback.timerRunning());
    EXPECT_EQ(f.playback.caption(), "暂停");
    f.playback.pauseOrResume();
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Playing);
    EXPECT_TRUE(f.playback.timerRunning());
    EXPECT_EQ(f.player.commands, (QStringList{"pause", "resume"}));

    // Play again: the open file is closed first and the recording starts over.
    f.player.commands.clear();
    f.playback.play();
    // A second play closes the open file first, then repeats the same open, volume and play order.
    EXPECT_EQ(f.player.commands, (QStringList{"close", "open " + f.file, "volume 40", "play"}));

    f.player.commands.clear();
    f.playback.stop();
    // Stop comes before close.
    EXPECT_EQ(f.player.commands, (QStringList{"stop", "close"}));
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Closed);
    EXPECT_FALSE(f.playback.timerRunning());
    EXPECT_EQ(f.playback.caption(), "停止");
    f.player.commands.clear();
    // Once closed, pause and step send nothing to the player and raise no notice.
    f.playback.pauseOrResume(); // closed: nothing
    f.playback.stepForward();
    EXPECT_TRUE(f.player.commands.isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());
}

TEST(RecordingPlayback, MissingRefusedAndStuckFiles)
{
    PlaybackFixture f;
    f.playback.setFilePath(f.dir.filePath("gone.wav"));
    f.playback.play();
    // A missing file is reported with its path and the player is never asked to open it.
    EXPECT_EQ(f.notices, QStringList{"文件未找到:\n\n" + f.dir.filePath("gone.wav")});
    EXPECT_TRUE(f.player.commands.isEmpty());

    f.playback.setFilePath(f.file);
    f.player.refuseOpen = true;
    f.playback.play(); // refused by the back-end: no message, nothing plays
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Closed);
    // A refused open adds no notice; the count stays at the one from the missing file.
    EXPECT_EQ(f.notices.size(), 1);

    f.player.refuseOpen = false;
    f.playback.play();
    f.player.refuseClose = true;
    f.playback.play();
    // A failed close is a warning, and the file already playing keeps playing.
    EXPECT_EQ(f.notices.last(), "!关闭文件出错!");
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Playing);

    EXPECT_EQ(f.playback.setVolume(101), "音量设置超出范围");
    EXPECT_EQ(f.playback.setVolume(-1), "音量设置超出范围");
    // Out-of-range values are refused with a message and leave the volume at 100, so the range
    // ends at 100 and starts at 0.
    EXPECT_EQ(f.playback.volume(), 100);
}

TEST(RecordingPlayback, StepsOfTwentySecondsStayWithinTheRecordingAndKeepTheState)
{
    PlaybackFixture f;
    f.playback.play();
    f.player.playFor(5000);
    f.player.commands.clear();
    // Steps are 20 s and clamp: 5 s minus 20 s gives 0.
    f.playback.stepBack(); // from 5 s: to the start
    EXPECT_EQ(f.player.commands, (QStringList{"seek 0", "play"}));
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Playing);

    f.player.pos = f.frames(50000);
    f.player.commands.clear();
    // 50 s plus 20 s would pass the 60 s end, so the seek lands on the end.
    f.playback.stepForward(); // 10 s before the end: exactly the end
    EXPECT_EQ(f.player.commands, (QStringList{"seek " + QString::number(f.frames(60000)), "play"}));

    f.player.pos = f.frames(30000);
    f.playback.pauseOrResume();
    f.player.commands.clear();
    f.playback.stepForward(); // paused: plays for a moment and pauses again at the new place
    // While paused a step seeks, plays and pauses again, so the state stays Paused at 30 + 20 = 50
    // s.
    EXPECT_EQ(f.player.commands, (QStringList{"seek " + QString::number(f.frames(50000)), "play", "pause"}));
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Paused);
    EXPECT_EQ(f.playback.timeText(), "00:00:50");

    // The step is 20 s in frames, rounded: 20 s of a 3-second recording of 7 frames is 46.67 frames.
    EXPECT_EQ(RecordingPlayback::stepFrames(3000, 7), 47);
    // A zero length gives a zero step rather than a division by zero.
    EXPECT_EQ(RecordingPlayback::stepFrames(0, 7), 0);
}

TEST(RecordingPlayback, TheKnobDragPassesThroughStoppedAndResumesTheSavedState)
{
    PlaybackFixture f;
    // Dragging needs an open file.
    f.playback.beginDrag(); // closed: no drag
    EXPECT_FALSE(f.playback.isDragging());

    f.playback.play();
    f.playback.beginDrag();
    EXPECT_TRUE(f.playback.isDragging());
    // During a drag the state reads Stopped and the timer is off; the state before the drag is
    // kept for endDrag.
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Stopped);
    EXPECT_FALSE(f.playback.timerRunning());
    f.player.commands.clear();
    // A knob 100 pixels along a track of 400 stands for a quarter of the recording.
    f.playback.endDrag(f.playback.framesAt(100, 400));
    // 100 of 400 pixels is a quarter of 60 s, 15 s; knobOffset maps it back to 100.
    EXPECT_EQ(f.player.commands, (QStringList{"seek " + QString::number(f.frames(15000)), "play"}));
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Playing);
    EXPECT_TRUE(f.playback.timerRunning());
    EXPECT_EQ(f.playback.knobOffset(400), 100);

    f.playback.pauseOrResume();
    f.playback.beginDrag();
    f.player.commands.clear();
    // 500 of 400 pixels clamps to the end, 60 s, and the saved Paused state comes back.
    f.playback.endDrag(f.playback.framesAt(500, 400)); // beyond the track: its end
    EXPECT_EQ(f.player.commands, (QStringList{"seek " + QString::number(f.frames(60000)), "play", "pause"}));
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Paused);

    // A click on the bar while paused stays paused at the new place.
    f.player.commands.clear();
    f.playback.seekTo(f.playback.framesAt(200, 400));
    EXPECT_EQ(f.player.commands, (QStringList{"seek " + QString::number(f.frames(30000)), "play", "pause"}));

    // The end of the recording: the device stops by itself and the timer with it.
    f.playback.pauseOrResume();
    f.player.modeText = "stopped";
    // tick reads the device mode; "stopped" ends playback and stops the timer.
    f.playback.tick();
    EXPECT_EQ(f.playback.state(), RecordingPlayback::Stopped);
    EXPECT_FALSE(f.playback.timerRunning());
    EXPECT_EQ(f.playback.caption(), "已停止");
}

TEST(RecordingPlayback, TimeTexts)
{
    const struct
    {
        qint64 lengthMs;
        int fifth;
        const char* label;
    } scale[] = {{0, 1, "00:00"}, {59999, 5, "00:59"}, {60000, 5, "01:00"}, {3725000, 5, "62:05"}, {12345, 2, "00:04"}};
    for (const auto& s : scale)
        EXPECT_EQ(RecordingPlayback::scaleLabel(s.lengthMs, s.fifth), QString::fromUtf8(s.label)) << s.lengthMs;

    // The clock rounds to the nearest second and shows hours: 499 gives 0 s, 500 gives 1 s,
    // 3599999 gives 3600 s, 01:00:00; negatives show zero.
    const QList<QPair<qint64, QString>> clock = {{0, "00:00:00"},      {499, "00:00:00"},     {500, "00:00:01"},
                                                 {59600, "00:01:00"},  {3599999, "01:00:00"}, {3725000, "01:02:05"},
                                                 {-5, "00:00:00"}};
    for (const auto& [ms, text] : clock)
        EXPECT_EQ(RecordingPlayback::clockText(ms), text) << ms;
}
