// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SipRecorderFile.h"

#include "common/WaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace SipRecorderFile {

QString name(const QString& folder, int line, int seq)
{
    return folder + QStringLiteral("line%1-%2.wav").arg(line).arg(seq);
}

void removeStale(const QString& folder)
{
    for (const QString& stale : QDir(folder).entryList({QStringLiteral("line*.wav")}, QDir::Files))
        QFile::remove(folder + stale);
}

qint64 recordedBytes(const QString& path)
{
    const auto wave = QFile::exists(path) ? WaveFile::readInfo(path) : std::nullopt;
    return wave ? qMax<qint64>(0, QFileInfo(path).size() - wave->dataOffset) : 0;
}

// The data chunk's own length is not trusted (the recorder's may claim more than it wrote, or
// nothing before it is closed), only where the data starts. A recorder that has not written its
// header yet has recorded nothing.
std::optional<QByteArray> recordedSound(const QString& path, qint64 fromByte, QString* error)
{
    QFile file(path);
    if (!file.exists() || file.size() < WaveWriter::HeaderBytes)
        return QByteArray();
    const auto wave = WaveFile::readInfo(path, error);
    if (!wave)
        return std::nullopt;
    if (wave->formatTag != WaveFile::Pcm || wave->bitsPerSample != 16 ||
        wave->sampleRate % WaveWriter::SampleRate != 0 || wave->channels > 2) {
        *error = QStringLiteral("录音格式无法转换（%1 Hz，%2 声道，%3 位）")
                     .arg(wave->sampleRate)
                     .arg(wave->channels)
                     .arg(wave->bitsPerSample);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly) || !file.seek(wave->dataOffset)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    const int frameBytes = 2 * wave->channels;
    const int step = wave->sampleRate / WaveWriter::SampleRate;
    const qint64 frames = data.size() / frameBytes;
    const qint64 firstFrame = qMin(frames, fromByte / frameBytes);
    QByteArray out;
    out.reserve(int((frames - firstFrame) / step * 2));
    for (qint64 f = firstFrame; f + step <= frames; f += step) {
        const char* at = data.constData() + f * frameBytes;
        int sample = qFromLittleEndian<qint16>(at);
        if (wave->channels == 2)
            sample = (sample + qFromLittleEndian<qint16>(at + 2)) / 2;
        char two[2];
        qToLittleEndian(qint16(sample), two);
        out.append(two, 2);
    }
    return out;
}

// A recording whose sound could not be delivered is no recording: its file goes, so that no empty
// or cut file passes for one.
QString deliver(WaveWriter& writer, const QString& path, qint64 fromByte, bool started)
{
    QString reason;
    auto sound = recordedSound(path, fromByte, &reason);
    if (sound && started && !QFile::exists(path)) {
        sound.reset();
        reason = QStringLiteral("通话录音的临时文件丢失");
    }
    if (sound) {
        writer.appendSound(*sound);
        reason = writer.errorReason();
    } else if (reason.isEmpty()) {
        reason = QStringLiteral("通话录音无法读取");
    }
    const QString target = writer.path();
    const bool empty = writer.samplesWritten() == 0;
    writer.close();
    // A call that never talked (refused, not answered) recorded nothing: no file claims it did.
    if (!reason.isEmpty() || empty)
        QFile::remove(target);
    return reason;
}

} // namespace SipRecorderFile
