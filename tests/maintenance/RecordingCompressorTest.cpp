// SPDX-License-Identifier: GPL-3.0-or-later
// The recording compressor with the real sox and lame: which recordings it converts, what the
// call rows say afterwards, and what it leaves alone.
#include "maintenance/RecordingCompressor.h"
#include "MaintenanceRig.h"
#include "support/FakeProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh RecordingShop with its own data folder and database.
class RecordingCompressorTest : public ::testing::Test
{
protected:
    RecordingShop shop;
};

TEST_F(RecordingCompressorTest, ConvertsReferencedWaveFilesAndLeavesEveryOtherFileAlone)
{
    // Only calls 5, 6 and 11 qualify, so the pass returns 3. Call 6 shows an upper-case .WAV
    // extension is accepted. Calls 7 (voice message), 8 (in progress) and 10 (no sound), and the
    // unreferenced file 9, are left untouched.
    shop.addRecordedCall(5, "wavefile/5.wav", 1000);
    shop.addRecordedCall(6, "wavefile/Abc.WAV", 1000);
    shop.addRecordedCall(7, "wavefile/7.wav", 1000, /*callType*/ 2); // a voice message
    shop.addRecordedCall(8, "wavefile/8.wav", 1000);                 // still being recorded
    shop.writeWave("wavefile/9.wav", 1000);                          // no call refers to it
    shop.addRecordedCall(10, "wavefile/10.wav", 0);                  // a header without sound
    shop.writeRawALaw("wavefile/11.wav", 8000);                      // old recordings: raw A-law samples
    shop.addCallRow(11, "wavefile/11.wav");
    // Marks call 8's file as still being written, so the compressor must skip it.
    shop.inProgress = {shop.file("wavefile/8.wav")};

    EXPECT_EQ(shop.compressOnce(), 3);

    struct Expected
    {
        int callId;
        const char* recFile;
        bool compressed;
    } expected[] = {{5, "wavefile/5.mp3", true},    {6, "wavefile/Abc.mp3", true},
                    {7, "wavefile/7.wav", false},   {8, "wavefile/8.wav", false},
                    {10, "wavefile/10.wav", false}, {11, "wavefile/11.mp3", true}};
    // Converted rows point to the .mp3 with ZIP_STATE 1. Skipped rows keep their .wav with
    // ZIP_STATE 0. In both cases the named file must exist.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.callId);
        EXPECT_EQ(shop.recFile(e.callId), e.recFile);
        EXPECT_TRUE(QFileInfo::exists(shop.file(e.recFile)));
        EXPECT_EQ(shop.folder.scalar("select ZIP_STATE from call_info where call_id=?", {e.callId}).toInt(),
                  e.compressed ? 1 : 0);
    }
    // The source waves of converted calls are removed.
    for (const char* gone : {"wavefile/5.wav", "wavefile/Abc.WAV", "wavefile/11.wav"})
        EXPECT_FALSE(QFileInfo::exists(shop.file(gone))) << gone;
    EXPECT_TRUE(QFileInfo::exists(shop.file("wavefile/9.wav")));
    EXPECT_FALSE(QFileInfo::exists(shop.file("wavefile/9.mp3")));
    const QFileInfo mp3(shop.file("wavefile/5.mp3"));
    // After masking, only owner read and write may remain on the new mp3.
    EXPECT_EQ(mp3.permissions() & QFileDevice::Permissions::fromInt(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // FILE_SIZE is stored in MB rounded to two places. For example, 52,429 bytes is 0.0500 MB,
    // times 100 is 5.0, stored as 0.05.
    EXPECT_DOUBLE_EQ(shop.folder.scalar("select FILE_SIZE from call_info where call_id=5").toDouble(),
                     std::round(mp3.size() / 1024.0 / 1024.0 * 100) / 100);
    // No hidden .compress-* work files are left behind after the pass.
    EXPECT_EQ(QDir(shop.file("wavefile")).entryList({".compress-*"}, QDir::Files | QDir::Hidden).size(), 0);

    // The next pass finds nothing more to do.
    EXPECT_EQ(shop.compressOnce(), 0);
}

// lame exits with code 1, so nothing is counted. It was started once, with --quiet -b 32 first,
// and the wave, the row and the absent mp3 stay as they were.
TEST_F(RecordingCompressorTest, AFailingEncoderLeavesTheWaveAndTheRow)
{
    shop.addRecordedCall(5, "wavefile/5.wav", 500);
    FakeProcessRunner failing;
    failing.setExitCode("lame", 1);
    EXPECT_EQ(shop.compressOnce(&failing), 0);
    ASSERT_EQ(failing.calls().size(), 1);
    EXPECT_EQ(failing.calls().at(0).arguments.mid(0, 3), QStringList({"--quiet", "-b", "32"}));
    EXPECT_EQ(shop.recFile(5), "wavefile/5.wav");
    EXPECT_TRUE(QFileInfo::exists(shop.file("wavefile/5.wav")));
    EXPECT_FALSE(QFileInfo::exists(shop.file("wavefile/5.mp3")));
}

// The row already names the mp3 with ZIP_STATE 1, but the old wave and a half-written work file
// remain. The pass removes both and counts 0, since no new conversion happens.
TEST_F(RecordingCompressorTest, AConversionCutOffAfterItsRowWasStoredIsFinished)
{
    shop.addRecordedCall(5, "wavefile/5.mp3", 0);
    shop.folder.exec("update call_info set ZIP_STATE=1 where call_id=5");
    shop.writeBytes("wavefile/5.mp3", QByteArray(2000, 'm'));
    shop.writeWave("wavefile/5.wav", 500);
    shop.writeBytes("wavefile/.compress-5.mp3", "half");
    EXPECT_EQ(shop.compressOnce(), 0);
    EXPECT_FALSE(QFileInfo::exists(shop.file("wavefile/5.wav")));
    EXPECT_TRUE(QFileInfo::exists(shop.file("wavefile/5.mp3")));
    EXPECT_FALSE(QFileInfo::exists(shop.file("wavefile/.compress-5.mp3")));
}

// The first runOnce starts lame without waiting for it. The second call, made while busy, returns
// without starting another, so the pass converts exactly one recording.
TEST_F(RecordingCompressorTest, ABusyPassMakesTheNextTickReturn)
{
    shop.addRecordedCall(5, "wavefile/5.wav", 500);
    QProcessRunner runner;
    RecordingCompressor compressor(shop.folder.db(), runner, shop.hooks());
    compressor.runOnce();
    EXPECT_TRUE(compressor.isBusy()) << "lame runs while the event loop goes on";
    compressor.runOnce();
    EXPECT_EQ(shop.waitForPass(compressor), 1);
    EXPECT_EQ(shop.recFile(5), "wavefile/5.mp3");
}

} // namespace
