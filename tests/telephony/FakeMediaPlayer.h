// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/MediaPlayer.h"

#include <QStringList>

// A media player without sound: it records the commands it is given, and its position moves
// only when the test says. 8 frames per millisecond, so that frames and milliseconds differ.
class FakeMediaPlayer : public MediaPlayer
{
public:
    static constexpr qint64 FramesPerMs = 8;

    QStringList commands;
    qint64 fileLengthMs = 60000;
    qint64 pos = 0;
    QString modeText = "closed";
    bool refuseOpen = false;
    bool refuseClose = false;
    int volume = -1;

    QString open(const QString& path) override
    {
        commands << "open " + path;
        if (refuseOpen)
            return "unsupported file";
        modeText = "stopped";
        pos = 0;
        return ok();
    }
    QString play() override { return did("play", "playing"); }
    QString pause() override { return did("pause", "paused"); }
    QString resume() override { return did("resume", "playing"); }
    QString stop() override { return did("stop", "stopped"); }
    QString close() override
    {
        commands << "close";
        if (refuseClose)
            return "device busy";
        modeText = "closed";
        return ok();
    }
    QString seek(qint64 frames) override
    {
        commands << "seek " + QString::number(frames);
        pos = frames;
        modeText = "stopped"; // a seek stops the device, as the old media interface did
        return ok();
    }
    qint64 lengthMs() override { return fileLengthMs; }
    qint64 lengthFrames() override { return fileLengthMs * FramesPerMs; }
    qint64 position() override { return pos; }
    QString mode() override { return modeText; }
    QString setVolume(int v) override
    {
        commands << "volume " + QString::number(v);
        volume = v;
        return ok();
    }
    // Moves the position on as if `ms` had been played.
    void playFor(qint64 ms) { pos = std::min(pos + ms * FramesPerMs, lengthFrames()); }

private:
    static QString ok() { return QString::fromLatin1(OkReply); }
    QString did(const QString& command, const QString& mode)
    {
        commands << command;
        modeText = mode;
        return ok();
    }
};
