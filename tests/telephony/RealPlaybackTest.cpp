// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's media back-end on real wave files, as the recording player uses it. Skipped with
// the reason where the machine has no back-end or no audio output.
#include "common/WaveFile.h"
#include "telephony/RecordingPlayback.h"
#include "telephony/ui/QtMediaPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lets the back-end work (its events run) until `done` or a few seconds have passed.
template <typename Done> bool waitFor(Done done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(RealPlayback, PlaysAWaveFileAndOneStillBeingWritten)
{
    QString reason;
    if (!QtMediaPlayer::backendAvailable(&reason))
        GTEST_SKIP() << "no media playback here: " << reason.toStdString();

    QTemporaryDir dir;
    const QString finished = dir.filePath("1.wav");
    {
        WaveWriter writer;
        ASSERT_TRUE(writer.open(finished));
        writer.appendTone(WaveWriter::SampleRate * 3 / 2); // 1.5 s
        writer.close();
    }
    QtMediaPlayer media;
    RecordingPlayback playback(media);
    QStringList notices;
    playback.setNotify([&](const QString& text, bool) { notices << text; });
    playback.setFilePath(finished);
    playback.play();
    if (!playback.isOpen())
        GTEST_SKIP() << "the back-end did not open a wave file here";
    EXPECT_NEAR(double(playback.lengthMs()), 1500.0, 60.0);
    EXPECT_EQ(playback.state(), RecordingPlayback::Playing);
    EXPECT_TRUE(waitFor([&] { return media.position() > 0; })) << "the position never moved";
    playback.stepForward(); // 20 s on: the end of the recording
    EXPECT_TRUE(waitFor([&] {
        playback.tick();
        return playback.state() == RecordingPlayback::Stopped;
    })) << playback.caption().toStdString();
    playback.stop();
    EXPECT_EQ(media.mode(), "closed");

    // A call in progress: the recording grows while it is played and gives what it holds.
    const QString growing = dir.filePath("2.wav");
    WaveWriter writer;
    ASSERT_TRUE(writer.open(growing));
    writer.appendTone(WaveWriter::SampleRate); // 1 s so far
    playback.setFilePath(growing);
    playback.play();
    ASSERT_TRUE(playback.isOpen());
    EXPECT_NEAR(double(playback.lengthMs()), 1000.0, 60.0);
    writer.appendTone(WaveWriter::SampleRate);
    playback.stop();
    writer.close();
    EXPECT_TRUE(notices.isEmpty()) << notices.join('|').toStdString();
}
