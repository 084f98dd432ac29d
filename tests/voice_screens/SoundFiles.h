// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Wave files made on the spot for the prompt tests.
namespace SoundFiles {

// A PCM wave file of a 440 Hz tone lasting `ms`, at any rate, channel count and sample size.
bool writeTone(const QString& path, int sampleRate, int channels, int bits, int ms);

} // namespace SoundFiles
