// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice_screens/SoundFiles.h"

#include <QFile>
#include <QtEndian>
#include <cmath>

namespace {

// Writes v as two little-endian bytes, the byte order of a wave file's header and samples.
void append16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void append32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

// Makes sampleRate*ms/1000 frames in 64-bit arithmetic, e.g. 8000 Hz and 1500 ms give 12000
// frames; every channel of a frame gets the same sample at 0.3 of full scale, written as unsigned
// around 128 when bits is 8 and as signed 16-bit otherwise.
bool SoundFiles::writeTone(const QString& path, int sampleRate, int channels, int bits, int ms)
{
    const int bytesPerSample = bits / 8;
    const qint64 frames = qint64(sampleRate) * ms / 1000;
    QByteArray sound;
    for (qint64 i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * 440 * double(i) / sampleRate) * 0.3;
        for (int c = 0; c < channels; ++c) {
            if (bytesPerSample == 1)
                sound.append(char(quint8(128 + v * 127)));
            else
                append16(sound, quint16(qint16(v * 32767)));
        }
    }
    // A 44-byte header: the RIFF size counts everything after its own field, which is 36 header
    // bytes plus the samples.
    QByteArray file("RIFF");
    append32(file, quint32(36 + sound.size()));
    file.append("WAVEfmt ");
    append32(file, 16);
    append16(file, 1);
    append16(file, quint16(channels));
    append32(file, quint32(sampleRate));
    // Bytes per second, e.g. 44100 Hz, 2 channels, 2 bytes give 176400.
    append32(file, quint32(sampleRate * channels * bytesPerSample));
    append16(file, quint16(channels * bytesPerSample));
    append16(file, quint16(bits));
    file.append("data");
    append32(file, quint32(sound.size()));
    file.append(sound);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}
