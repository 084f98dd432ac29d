// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class WaveWriter;

// The file the SIP stack records a call into, and how the engine's recordings are cut from it.
// The stack records the whole call into one file of the box's private folder; each recording the
// engine asks for is the part from its start on, written as 8 kHz mono 16-bit sound when it stops.
// The file holds a caller's voice: it goes when its call ends.
namespace SipRecorderFile {

// A fresh name in `folder` (with a trailing "/") for call number `seq` of line `line`.
QString name(const QString& folder, int line, int seq);
// Removes the files a run that did not end left in `folder`.
void removeStale(const QString& folder);

// How much sound the recorder has written so far: where a recording starting now begins.
qint64 recordedBytes(const QString& path);
// The recorder's sound from `fromByte` of its data on, as 8 kHz mono 16-bit samples.
std::optional<QByteArray> recordedSound(const QString& path, qint64 fromByte, QString* error);

// Writes what was recorded from `fromByte` on into `writer` and closes it. Returns why the sound
// could not be delivered, empty when it was; `started`: the stack was told to record the call.
QString deliver(WaveWriter& writer, const QString& path, qint64 fromByte, bool started);

} // namespace SipRecorderFile
