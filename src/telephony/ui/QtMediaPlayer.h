// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/MediaPlayer.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// The MediaPlayer of the running program: Qt's media player with an audio output (GStreamer on
// Debian). Frames are milliseconds. Opening waits (up to OpenTimeoutMs, the window's events
// running meanwhile) until the back-end has read the file's length.
class QtMediaPlayer : public MediaPlayer
{
public:
    static constexpr int OpenTimeoutMs = 5000;

    QtMediaPlayer();
    ~QtMediaPlayer() override;

    // Whether a media back-end is there at all; the reason when not.
    static bool backendAvailable(QString* reason = nullptr);

    QString open(const QString& path) override;
    QString play() override;
    QString pause() override;
    QString resume() override;
    QString stop() override;
    QString close() override;
    QString seek(qint64 frames) override;
    qint64 lengthMs() override;
    qint64 lengthFrames() override;
    qint64 position() override;
    QString mode() override;
    QString setVolume(int volume) override;

private:
    QString lastError() const;

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    bool m_open = false;
};
