// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings under faults: an earlier recording left behind, a folder that cannot be written, a
// full disk.
#include "telephony/EngineRig.h"

#include "common/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

const QString Caller = QStringLiteral("13812345678");

void answeredCall(EngineRig& t, int talkMs)
{
    t.box.startCall(0, Caller);
    t.run(400);
    t.box.handsetOffHook(0);
    t.run(200);
    t.run(talkMs);
    t.box.handsetOnHook(0);
    t.run(200);
}

void writeRecording(const QString& path, int ms)
{
    WaveWriter w;
    ASSERT_TRUE(w.open(path));
    w.appendTone(qint64(ms) * WaveWriter::SampleRate / 1000);
    w.close();
}

QString debugLog(const EngineRig& t)
{
    QFile file(t.data.file("debug.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TextCodec::decodeGbk(file.readAll()).text;
}

} // namespace

// The program ended during call 1, whose row was never stored: its recording is still there and
// the next call must not take its id.
TEST(CallRecording, CallIdOfALeftRecordingIsNotGivenAgain)
{
    EngineRig t;
    writeRecording(t.data.file("wavefile/1.wav"), 12000);
    writeRecording(t.data.file("wavefile/2.wav"), 3000);
    QFile::rename(t.data.file("wavefile/2.wav"), t.data.file("wavefile/2.mp3")); // converted since
    answeredCall(t, 2000);
    EXPECT_EQ(t.rows(), QStringList({"3 type=0 status=1 tel=13812345678 cust=-999/未知 loc=未知 "
                                     "rec=wavefile/3.wav dur=2 line=1"}));
    EXPECT_EQ(WaveFile::readInfo(t.data.file("wavefile/1.wav"))->durationMs, 12000);
    EXPECT_EQ(WaveFile::readInfo(t.data.file("wavefile/3.wav"))->durationMs, 2200);
}

TEST(CallRecording, RecorderNeverReplacesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("29.wav");
    writeRecording(path, 12000);
    WaveWriter writer;
    QString error;
    EXPECT_FALSE(writer.open(path, &error));
    EXPECT_TRUE(error.contains("29.wav")) << error.toStdString();
    EXPECT_FALSE(writer.errorReason().isEmpty());
    EXPECT_EQ(WaveFile::readInfo(path)->durationMs, 12000);

    VirtualClock clock;
    SimVoiceBox box(clock, 1);
    box.initialize();
    EXPECT_EQ(box.startRecordFile(0, path), -1);
    EXPECT_FALSE(box.recordError(0).isEmpty());
    EXPECT_EQ(WaveFile::readInfo(path)->durationMs, 12000);
}

// Each call that cannot be recorded says so in debug.log; the operator gets one lasting notice
// per cause.
TEST(CallRecording, FolderThatCannotBeWrittenRaisesOneLastingNotice)
{
    EngineRig t;
    QFile blocker(t.data.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    t.engine->settings().RecordFolder = t.data.file("blocked/");
    answeredCall(t, 1000);
    answeredCall(t, 1000);
    ASSERT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_TRUE(t.display.lastingNotices.first().startsWith("线路1录音出错：Not a directory"))
        << t.display.lastingNotices.first().toStdString();
    EXPECT_EQ(debugLog(t).count("线路1录音出错：Not a directory"), 2);
    EXPECT_EQ(t.rows().filter("rec=0").size(), 2); // logged, unrecorded
}

TEST(CallRecording, RecordingCutShortByAFullDiskRaisesANotice)
{
    EngineRig t;
    t.box.setRecordingSpace(WaveWriter::HeaderBytes +
                            2 * WaveWriter::SampleRate * WaveWriter::BytesPerSample);
    answeredCall(t, 5000);
    EXPECT_EQ(WaveFile::readInfo(t.data.file("wavefile/1.wav"))->durationMs, 2000);
    ASSERT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_TRUE(t.display.lastingNotices.first().startsWith("线路1录音出错：" + qt_error_string(ENOSPC)))
        << t.display.lastingNotices.first().toStdString();
    answeredCall(t, 5000);
    EXPECT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_EQ(debugLog(t).count(qt_error_string(ENOSPC)), 2);

    t.box.setRecordingSpace(-1); // room again: no more notices
    answeredCall(t, 1000);
    EXPECT_EQ(debugLog(t).count(qt_error_string(ENOSPC)), 2);
}
