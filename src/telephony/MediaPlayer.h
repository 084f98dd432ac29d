// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The sound output the recording player drives: one file at a time, positions in frames (a unit
// of the back-end's choosing) and lengths in frames and milliseconds. Every command answers
// OkReply or the back-end's error text. The real one plays through the desktop's media back-end;
// tests use a fake that moves only when told.
class MediaPlayer
{
public:
    static constexpr const char* OkReply = "ok";

    virtual ~MediaPlayer() = default;

    virtual QString open(const QString& path) = 0;
    virtual QString play() = 0;
    virtual QString pause() = 0;
    virtual QString resume() = 0;
    virtual QString stop() = 0;
    virtual QString close() = 0;
    virtual QString seek(qint64 frames) = 0;
    // -1 when nothing is open or the back-end cannot say.
    virtual qint64 lengthMs() = 0;
    virtual qint64 lengthFrames() = 0;
    virtual qint64 position() = 0;
    // "playing", "paused", "stopped"; "closed" when nothing is open.
    virtual QString mode() = 0;
    // 0 (silent) to 100 (full).
    virtual QString setVolume(int volume) = 0;

    static bool isOk(const QString& reply) { return reply == QLatin1String(OkReply); }
};
