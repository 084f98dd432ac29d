// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WaveFile.h"

#include "common/PrivateFiles.h"

#include <cerrno>

#include <QtEndian>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// Stores the reason only when the caller asked for one, and always returns false so that callers
// can write `return fail(...)`.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

// One period of the 400 Hz hum at 8 kHz is exactly 20 samples; amplitude about -32 dBFS.
const std::array<qint16, 20>& humPeriod()
{
    // The table is built once, on first use. With 20 samples per period at 8000 Hz the tone is 400
    // Hz, and a peak of 800 stays far below the 16-bit maximum.
    static const std::array<qint16, 20> period = [] {
        std::array<qint16, 20> p{};
        for (size_t i = 0; i < p.size(); ++i)
            p[i] =
                qint16(std::lround(800.0 * std::sin(2.0 * std::numbers::pi * double(i) / double(p.size()))));
        return p;
    }();
    return period;
}

// The RIFF sizes are 32-bit; a recording stops growing rather than wrap them.
constexpr qint64 MaxDataBytes = qint64(std::numeric_limits<quint32>::max()) - 36;

} // namespace

std::optional<WaveInfo> WaveFile::readInfo(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray riff = file.read(12);
    // The first 12 bytes must be "RIFF", a size, then "WAVE". The chunk walk starts right after
    // them.
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        fail(error, QStringLiteral("%1 is not a RIFF/WAVE file").arg(path));
        return std::nullopt;
    }

    const qint64 fileSize = file.size();
    WaveInfo info;
    bool haveFormat = false;
    std::optional<qint64> dataBytes;
    qint64 pos = 12;
    // The walk stops when both chunks are found, or when no full 8-byte chunk header fits before
    // the end of the file.
    while (pos + 8 <= fileSize && !(haveFormat && dataBytes)) {
        file.seek(pos);
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            break;
        const QByteArray id = head.left(4);
        const qint64 declared = le32(head.constData() + 4);
        const qint64 body = pos + 8;
        if (id == "fmt ") {
            // The fields read below take 16 bytes, so a shorter declared format chunk is refused
            // rather than read into the next chunk.
            if (declared < 16) {
                fail(error, QStringLiteral("%1 has a truncated format chunk").arg(path));
                return std::nullopt;
            }
            const QByteArray fmt = file.read(16);
            if (fmt.size() < 16) {
                fail(error, QStringLiteral("%1 has a truncated format chunk").arg(path));
                return std::nullopt;
            }
            info.formatTag = le16(fmt.constData());
            info.channels = le16(fmt.constData() + 2);
            info.sampleRate = int(le32(fmt.constData() + 4));
            info.blockAlign = le16(fmt.constData() + 12);
            info.bitsPerSample = le16(fmt.constData() + 14);
            haveFormat = true;
        } else if (id == "data") {
            // Writers that stream often leave the size unset (0xFFFFFFFF) or cannot finish it.
            dataBytes = qMin(declared, fileSize - body);
            info.dataOffset = body;
        }
        // An odd size skips one pad byte: a chunk declaring 17 bytes is followed by the next one
        // 18 bytes after its body. A declared size of 0xFFFFFFFF moves pos past the end of the
        // file and ends the walk.
        pos = body + declared + (declared & 1); // chunks are padded to an even length
    }

    if (!haveFormat) {
        fail(error, QStringLiteral("%1 has no format chunk").arg(path));
        return std::nullopt;
    }
    if (!dataBytes) {
        fail(error, QStringLiteral("%1 has no data chunk").arg(path));
        return std::nullopt;
    }
    switch (info.formatTag) {
    case Pcm:
    case Float:
    case ALaw:
    case MuLaw:
    case Extensible:
        break;
    default:
        fail(error, QStringLiteral("%1 uses the unsupported wave coding %2").arg(path).arg(info.formatTag));
        return std::nullopt;
    }
    // These checks also keep the divisions by blockAlign and sampleRate below from dividing by
    // zero.
    if (info.channels < 1 || info.sampleRate <= 0 || info.blockAlign <= 0) {
        fail(error, QStringLiteral("%1 has an invalid format chunk").arg(path));
        return std::nullopt;
    }

    info.dataBytes = *dataBytes;
    const qint64 frames = info.dataBytes / info.blockAlign;
    // Rounds to the nearest millisecond. For example, 1003 bytes with blockAlign 2 give 501
    // frames, and at 8000 Hz (501000 + 4000) / 8000 = 63.
    info.durationMs = (frames * 1000 + info.sampleRate / 2) / info.sampleRate;
    return info;
}

WaveWriter::~WaveWriter()
{
    close();
}

bool WaveWriter::open(const QString& path, QString* error)
{
    // Reopening finishes any open file first, then restarts the sample count and the error reason.
    close();
    m_samples = 0;
    m_errorReason.clear();
    m_file.setFileName(path);
    // A caller's voice is personal data: the recording is 0600 from its creation. Unbuffered, so
    // that a full disk shows at the write that failed, not at a flush nobody checks.
    if (!PrivateFiles::openForWriting(
            m_file, QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered, nullptr)) {
        m_errorReason = m_file.errorString();
        return fail(error, QStringLiteral("cannot create %1: %2").arg(path, m_errorReason));
    }

    // A 44-byte header. The RIFF size is 36 (the header minus its first 8 bytes) plus the data,
    // and the data size is 0 until writeSizes fills both in.
    QByteArray header(HeaderBytes, '\0');
    char* h = header.data();
    memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(36, h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(WaveFile::Pcm, h + 20);
    qToLittleEndian<quint16>(1, h + 22); // mono
    qToLittleEndian<quint32>(SampleRate, h + 24);
    qToLittleEndian<quint32>(SampleRate * BytesPerSample, h + 28);
    qToLittleEndian<quint16>(BytesPerSample, h + 32);
    qToLittleEndian<quint16>(BytesPerSample * 8, h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(0, h + 40);
    if (m_file.write(header) != HeaderBytes) {
        m_errorReason = m_file.errorString();
        // The file was made here a moment ago and holds nothing worth keeping.
        m_file.close();
        QFile::remove(path);
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, m_errorReason));
    }
    return true;
}

void WaveWriter::appendSilence(qint64 samples)
{
    append(samples, false);
}

void WaveWriter::appendTone(qint64 samples)
{
    append(samples, true);
}

void WaveWriter::appendSound(const QByteArray& samples)
{
    if (!m_file.isOpen() || samples.isEmpty())
        return;
    // An odd trailing byte is dropped, so 5 bytes write 2 samples. The header then matches whole
    // samples only.
    writeSamples(samples.left(samples.size() - samples.size() % BytesPerSample));
    writeSizes();
}

void WaveWriter::append(qint64 samples, bool tone)
{
    if (!m_file.isOpen() || samples <= 0)
        return;
    const auto& period = humPeriod();
    // Builds at most one second of sound at a time, so the buffer never exceeds 16000 bytes
    // however long the request is.
    constexpr qint64 ChunkSamples = 8000;
    QByteArray buffer;
    while (samples > 0) {
        const qint64 n = qMin(samples, ChunkSamples);
        buffer.resize(n * BytesPerSample);
        char* out = buffer.data();
        for (qint64 i = 0; i < n; ++i) {
            // The phase follows the total sample count, so appends join without a click.
            const qint16 value = tone ? period[size_t((m_samples + i) % qint64(period.size()))] : 0;
            qToLittleEndian<qint16>(value, out + i * BytesPerSample);
        }
        // Once sound is lost, no more is generated. The sizes are still rewritten below.
        if (!writeSamples(buffer))
            break;
        samples -= n;
    }
    writeSizes();
}

bool WaveWriter::writeSamples(const QByteArray& bytes)
{
    // Caps the total at MaxDataBytes, so the 32-bit sizes that writeSizes stores never wrap.
    qint64 samples = qMin<qint64>(bytes.size() / BytesPerSample, MaxDataBytes / BytesPerSample - m_samples);
    bool complete = samples == bytes.size() / BytesPerSample;
    if (m_byteLimit) {
        // A limit of 1044 bytes allows (1044 - 44) / 2 = 500 samples. With 450 already written,
        // room is 50. A limit below the header size gives 0.
        const qint64 room = qMax<qint64>(0, (*m_byteLimit - HeaderBytes) / BytesPerSample - m_samples);
        if (samples > room) {
            // Only the first reason is kept; later losses do not replace it.
            if (m_errorReason.isEmpty())
                m_errorReason = qt_error_string(ENOSPC);
            samples = room;
            complete = false;
        }
    }
    if (samples <= 0)
        return complete;
    // The seek is needed because writeSizes leaves the position inside the header.
    m_file.seek(HeaderBytes + m_samples * BytesPerSample);
    // A disk that fills takes part of a write; the next write tells why it took no more.
    const qint64 wanted = samples * BytesPerSample;
    qint64 written = 0;
    for (qint64 w = 0; written < wanted; written += w) {
        w = m_file.write(bytes.constData() + written, wanted - written);
        if (w <= 0)
            break;
    }
    // Only whole samples count. A half-written sample is written over by the next write, which
    // seeks to m_samples.
    m_samples += written / BytesPerSample;
    if (written != wanted) {
        // Disk full or similar: keep what was written, the header still matches it.
        if (m_errorReason.isEmpty())
            m_errorReason = m_file.errorString();
        return false;
    }
    return complete;
}

void WaveWriter::writeSizes()
{
    // The quint32 cast cannot wrap because writeSamples caps m_samples at MaxDataBytes.
    const quint32 dataBytes = quint32(m_samples * BytesPerSample);
    char riffSize[4];
    char dataSize[4];
    qToLittleEndian<quint32>(36 + dataBytes, riffSize);
    qToLittleEndian<quint32>(dataBytes, dataSize);
    const bool written =
        m_file.seek(4) && m_file.write(riffSize, 4) == 4 && m_file.seek(40) && m_file.write(dataSize, 4) == 4;
    if (!written && m_errorReason.isEmpty())
        m_errorReason = m_file.errorString();
}

void WaveWriter::close()
{
    // Returning here when the file is not open makes a second close, or the destructor after
    // close, do nothing.
    if (!m_file.isOpen())
        return;
    // The final sizes go in before the file closes.
    writeSizes();
    m_file.close();
}
