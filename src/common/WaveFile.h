// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <optional>

// What a wave file's header says about its sound.
struct WaveInfo
{
    int formatTag = 0; // 1 PCM, 3 float, 6 A-law, 7 mu-law, 0xFFFE extensible
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    qint64 dataOffset = 0; // where the sound starts in the file
    qint64 dataBytes = 0;  // sound bytes actually present in the file
    qint64 durationMs = 0; // length of the sound, rounded to the nearest millisecond
};

// Reading wave headers: enough to know how long a prompt plays and whether a box could play it.
class WaveFile
{
public:
    enum FormatTag : int
    {
        Pcm = 1,
        Float = 3,
        ALaw = 6,
        MuLaw = 7,
        Extensible = 0xFFFE,
    };

    // nullopt, with a reason in `error`, for a missing file, a file that is not RIFF/WAVE, a header
    // without "fmt " or "data", or a coding other than the uncompressed and G.711 ones above.
    // A data chunk that claims more bytes than the file holds (a recording still being written or
    // cut short) counts only the bytes present.
    static std::optional<WaveInfo> readInfo(const QString& path, QString* error = nullptr);
};

// Writes an 8 kHz mono 16-bit PCM wave file as it grows. The header sizes are rewritten after
// every append, so the file is a valid, playable wave file at any moment, not only after close().
class WaveWriter
{
public:
    static constexpr int SampleRate = 8000;
    static constexpr int BytesPerSample = 2;
    static constexpr int HeaderBytes = 44;

    WaveWriter() = default;
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // Creates the file and writes an empty header. False when it cannot be created, and always
    // for a file that exists already: a recording is never written over another.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

    void appendSilence(qint64 samples);
    // A quiet 400 Hz hum, so that a played-back simulated recording is audibly not empty.
    void appendTone(qint64 samples);
    // Recorded sound: 16-bit little-endian samples at SampleRate, one channel.
    void appendSound(const QByteArray& samples);
    qint64 samplesWritten() const { return m_samples; }
    // Why the file could not be created or lost sound on the way (a full disk), in the system's
    // words; empty while all went well.
    QString errorReason() const { return m_errorReason; }
    // Plays a disk with only this many bytes free for the file (header included): sound beyond it
    // is lost as on a full disk. For the simulated voice box.
    void setByteLimit(qint64 bytes) { m_byteLimit = bytes; }

    // Final sizes, then the file is closed. Safe to call twice.
    void close();

private:
    void append(qint64 samples, bool tone);
    // Writes whole samples after those written so far, as far as the disk (or the byte limit)
    // takes them; false when some were lost.
    bool writeSamples(const QByteArray& bytes);
    void writeSizes();

    QFile m_file;
    qint64 m_samples = 0;
    QString m_errorReason;
    std::optional<qint64> m_byteLimit;
};
