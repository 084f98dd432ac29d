// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WaveFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// RIFF stores its sizes and fields little-endian. These helpers produce exactly 4 or 2 bytes in
// that order.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A chunk is its 4-byte id, a 32-bit size and the body, plus one zero pad byte when the body is
// odd-sized. declared replaces the true size, so a case can claim 0xFFFFFFFF or more bytes than
// actually follow.
QByteArray chunk(const char* id, const QByteArray& body, std::optional<quint32> declared = {})
{
    QByteArray c = QByteArray(id, 4) + le32(declared.value_or(quint32(body.size()))) + body;
    if (body.size() % 2)
        c += '\0';
    return c;
}

// Builds a 16-byte fmt body: tag, channels, rate, byte rate (rate × block align), block align and
// bits. For 1 channel at 16 bits, align is 2, giving 16000 bytes per second at 8 kHz. The mp3 case
// passes 0 bits, so its align and byte rate are 0.
QByteArray fmt(int tag, int channels, int rate, int bits)
{
    const int align = channels * bits / 8;
    return chunk("fmt ", le16(quint16(tag)) + le16(quint16(channels)) + le32(quint32(rate)) +
                             le32(quint32(rate * align)) + le16(quint16(align)) + le16(quint16(bits)));
}

// The RIFF size covers the 4-byte form id plus all chunks, which is why it is 4 + chunks.size().
QByteArray wave(const QByteArray& chunks, const char* form = "WAVE")
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + QByteArray(form, 4) + chunks;
}

struct HeaderCase
{
    const char* name;
    QByteArray bytes;
    qint64 durationMs; // -1: must be refused
    qint64 dataBytes;
};

} // namespace

// Duration is the data bytes divided by the byte rate. For example, 16000 bytes at 16000 B/s gives
// 1000 ms; a-law with 4000 bytes at 8000 B/s gives 500 ms; stereo 16-bit 44.1 kHz runs at 176400
// B/s, so 17640 bytes gives 100 ms. In the streaming and cut-short cases, dataBytes is what the
// file really holds (8000 and 800), not the declared size, so 800 bytes gives 50 ms.
TEST(WaveFile, ReadsDurationAndRefusesWhatCannotBePlayed)
{
    const QByteArray pcm8k(16000, '\1');
    const HeaderCase cases[] = {
        {"pcm 16-bit 8 kHz mono", wave(fmt(1, 1, 8000, 16) + chunk("data", pcm8k)), 1000, 16000},
        {"a-law 8 kHz", wave(fmt(6, 1, 8000, 8) + chunk("data", QByteArray(4000, 'x'))), 500, 4000},
        // an odd-sized chunk is padded; the walker must step over the pad byte to find "data"
        {"stereo 44.1 kHz after odd LIST chunk",
         wave(fmt(1, 2, 44100, 16) + chunk("LIST", "abc") + chunk("data", QByteArray(17640, '\0'))), 100,
         17640},
        {"data before fmt", wave(chunk("data", pcm8k) + fmt(1, 1, 8000, 16)), 1000, 16000},
        {"streaming size left unset",
         wave(fmt(1, 1, 8000, 16) + chunk("data", QByteArray(8000, '\0'), 0xFFFFFFFF)), 500, 8000},
        {"cut short", wave(fmt(1, 1, 8000, 16) + chunk("data", QByteArray(800, '\0'), 16000)), 50, 800},
        {"empty data", wave(fmt(7, 1, 8000, 8) + chunk("data", {})), 0, 0},
        {"not wave", wave(fmt(1, 1, 8000, 16) + chunk("data", pcm8k), "AVI "), -1, 0},
        {"no data chunk", wave(fmt(1, 1, 8000, 16)), -1, 0},
        {"no fmt chunk", wave(chunk("data", pcm8k)), -1, 0},
        {"mp3 inside", wave(fmt(85, 1, 8000, 0) + chunk("data", pcm8k)), -1, 0},
        {"zero sample rate", wave(fmt(1, 1, 0, 16) + chunk("data", pcm8k)), -1, 0},
        {"truncated fmt", wave(chunk("fmt ", QByteArray(8, '\1')) + chunk("data", pcm8k)), -1, 0},
        {"empty file", QByteArray(), -1, 0},
    };
    // Every case reuses one file name and opens it with Truncate, so no bytes from a longer
    // earlier case survive.
    QTemporaryDir dir;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("case.wav");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QString error;
        const auto info = WaveFile::readInfo(path, &error);
        if (c.durationMs < 0) {
            EXPECT_FALSE(info.has_value());
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_TRUE(info.has_value()) << error.toStdString();
        EXPECT_EQ(info->durationMs, c.durationMs);
        EXPECT_EQ(info->dataBytes, c.dataBytes);
    }
    // A file that does not exist is refused like a bad header, and the error names its path.
    QString error;
    EXPECT_FALSE(WaveFile::readInfo(dir.filePath("missing.wav"), &error));
    EXPECT_TRUE(error.contains("missing.wav"));
}

// 12000 samples at 8000 Hz is 1500 ms. Reading the file while the writer is still open requires
// the header sizes to already describe the samples written so far.
TEST(WaveWriter, IsAValidGrowingFileAtEveryStep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.wav");
    WaveWriter writer;
    ASSERT_TRUE(writer.open(path));

    // readable before close, as a recording in progress must be
    writer.appendTone(12000);
    auto info = WaveFile::readInfo(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->durationMs, 1500);
    EXPECT_EQ(info->formatTag, WaveFile::Pcm);
    EXPECT_EQ(info->sampleRate, 8000);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->bitsPerSample, 16);

    // appends of odd sizes join without gaps; the hum keeps its phase across them
    writer.appendTone(7);
    writer.appendTone(13);
    writer.appendSilence(3980);
    writer.close();
    writer.close();
    EXPECT_EQ(writer.samplesWritten(), 16000);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A 16-bit mono file has a 44-byte header plus 2 bytes per sample. The RIFF size at offset 4
    // is 36 + data size, and the data size sits at offset 40.
    ASSERT_EQ(bytes.size(), 44 + 32000);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 36u + 32000u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 32000u);
    auto sample = [&](int i) { return qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * i); };
    bool audible = false;
    // The tone covers the first 12000 + 7 + 13 = 12020 samples. Requiring each sample to equal the
    // one 20 earlier makes the tone repeat with a period of 20 samples across all three appends,
    // so an append that restarted the wave would break the match.
    for (int i = 0; i < 12020; ++i) {
        audible = audible || sample(i) != 0;
        if (i >= 20) {
            ASSERT_EQ(sample(i), sample(i - 20)) << "hum broken at sample " << i;
        }
    }
    EXPECT_TRUE(audible);
    for (int i = 12020; i < 16000; ++i) {
        ASSERT_EQ(sample(i), 0) << "silence broken at sample " << i;
    }
}

// After a failed open, the writer reports itself closed, and appends neither write nor count
// samples.
TEST(WaveWriter, FailsWhenTheFileCannotBeCreated)
{
    QTemporaryDir dir;
    WaveWriter writer;
    QString error;
    EXPECT_FALSE(writer.open(dir.filePath("no/such/folder/rec.wav"), &error));
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(error.isEmpty());
    writer.appendTone(100); // harmless on a closed writer
    EXPECT_EQ(writer.samplesWritten(), 0);
}

// A caller's voice is personal data: only the shop's own user may read a recording, whatever
// umask the program was started with.
TEST(WaveWriter, RecordingIsPrivateUnderAnOpenUmask)
{
    // With umask 0, the created file would get whatever mode was requested. Expecting 0600 shows
    // that open sets the owner-only mode itself. The umask is restored right after open, before
    // any ASSERT can end the test.
    QTemporaryDir dir;
    const mode_t old = ::umask(0);
    WaveWriter writer;
    const bool opened = writer.open(dir.filePath("1.wav"));
    ::umask(old);
    ASSERT_TRUE(opened);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("1.wav")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
