// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings under faults: an earlier recording left behind, a folder that cannot be written, a
// full disk.
#include "telephony/EngineRig.h"

#include "common/TextCodec.h"

#include <QDir>
#include <QFile>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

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
    EXPECT_TRUE(t.display.lastingNotices.first().startsWith("录音失败：录音文件夹不存在\n线路1"))
        << t.display.lastingNotices.first().toStdString();
    EXPECT_EQ(debugLog(t).count("线路1录音失败：录音文件夹不存在（Not a directory）"), 2);
    EXPECT_EQ(t.rows().filter("rec=0").size(), 2); // logged, unrecorded, and the row says why
    EXPECT_EQ(t.rows().filter("remark=录音失败：录音文件夹不存在").size(), 2);
}

TEST(CallRecording, RecordingCutShortByAFullDiskRaisesANotice)
{
    EngineRig t;
    t.box.setRecordingSpace(WaveWriter::HeaderBytes +
                            2 * WaveWriter::SampleRate * WaveWriter::BytesPerSample);
    answeredCall(t, 5000);
    EXPECT_EQ(WaveFile::readInfo(t.data.file("wavefile/1.wav"))->durationMs, 2000);
    ASSERT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_TRUE(t.display.lastingNotices.first().startsWith("录音失败：磁盘空间不足"))
        << t.display.lastingNotices.first().toStdString();
    // What was recorded stays the call's; the row says it is cut short.
    EXPECT_TRUE(t.rows().first().endsWith("rec=wavefile/1.wav dur=5 line=1 remark=录音不完整：磁盘空间不足"))
        << t.rows().first().toStdString();
    answeredCall(t, 5000);
    EXPECT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_EQ(debugLog(t).count(qt_error_string(ENOSPC)), 2);

    t.box.setRecordingSpace(-1); // room again: no more notices
    answeredCall(t, 1000);
    EXPECT_EQ(debugLog(t).count(qt_error_string(ENOSPC)), 2);
}

// A box whose recording came to nothing (the delivery of a call's recording failed, or the file
// kept only its header): the call is logged without recording, its row says why, and the
// operator is told once per cause. No header-only file is left behind.
TEST(CallRecording, RecordingWithoutSoundIsNotLogged)
{
    struct Case
    {
        QString boxReason; // empty: a box that cannot tell
        QString shown;
    };
    for (const Case& c : {Case{qt_error_string(ENOSPC), "磁盘空间不足"}, Case{"", "录音文件没有声音"},
                          Case{"无法写入录音文件", "录音文件无法写入（无法写入录音文件）"}}) {
        EngineRig t;
        t.stamped.failedDelivery = c.boxReason;
        answeredCall(t, 3000);
        answeredCall(t, 3000);
        const QString row = "1 type=0 status=1 tel=" + Caller +
                            " cust=-999/未知 loc=未知 rec=0 dur=3 line=1 remark=录音失败：" + c.shown;
        ASSERT_EQ(t.rows().size(), 2);
        EXPECT_EQ(t.rows().first(), row);
        ASSERT_EQ(t.display.lastingNotices.size(), 1) << c.shown.toStdString();
        EXPECT_TRUE(t.display.lastingNotices.first().startsWith("录音失败：" + c.shown))
            << t.display.lastingNotices.first().toStdString();
        EXPECT_TRUE(QDir(t.data.file("wavefile")).isEmpty());
    }

    // A talk too short to hold sound is no failure.
    EngineRig t;
    t.stamped.failedDelivery = QString();
    answeredCall(t, 0);
    EXPECT_TRUE(t.display.lastingNotices.isEmpty());
}

// The operator is warned before the disk is full: once when the free space of the recording
// folder falls to the freespace setting, again only after it was above it.
TEST(CallRecording, LowFreeSpaceIsWarnedOnceBeforeRecording)
{
    EngineRig t;
    qint64 freeMb = 500;
    t.engine->setFreeSpaceProbe([&](const QString&) { return freeMb; });
    t.engine->settings().freespace = 100;
    answeredCall(t, 1000);
    freeMb = 100;
    answeredCall(t, 1000);
    freeMb = 60;
    answeredCall(t, 1000);
    ASSERT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_TRUE(t.display.lastingNotices.first().startsWith("录音磁盘空间不足：剩余100 MB（警戒值100 MB）"))
        << t.display.lastingNotices.first().toStdString();
    EXPECT_EQ(debugLog(t).count("录音磁盘空间不足"), 1);
    freeMb = 400;
    answeredCall(t, 1000);
    freeMb = 90;
    answeredCall(t, 1000);
    EXPECT_EQ(t.display.lastingNotices.size(), 2);
    EXPECT_EQ(t.rows().filter("rec=wavefile/").size(), 5); // warned, still recorded
}

// A real full disk: recordings go to a file system of a few dozen KB.
TEST(CallRecording, FullFileSystemLosesNoRecordingSilently)
{
    EngineRig t;
    const QByteArray target = QFile::encodeName(t.data.file("wavefile"));
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=48k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno)
                     << "); needs root in a namespace that allows mounts";
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{target};

    answeredCall(t, 6000); // 16 KB a second: the disk fills during the call
    answeredCall(t, 2000); // nothing fits any more
    const QStringList rows = t.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).contains(" rec=wavefile/1.wav dur=6 line=1 remark=录音不完整：磁盘空间不足"))
        << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).contains(" rec=0 dur=2 line=1 remark=录音失败：磁盘空间不足"))
        << rows.at(1).toStdString();
    ASSERT_EQ(t.display.lastingNotices.size(), 1);
    EXPECT_TRUE(t.display.lastingNotices.first().startsWith("录音失败：磁盘空间不足"));
    EXPECT_FALSE(QFile::exists(t.data.file("wavefile/2.wav"))); // no empty file left
    const auto first = WaveFile::readInfo(t.data.file("wavefile/1.wav"));
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(first->dataBytes, 0);
}
