// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/RecordingPlayback.h"

#include "common/Routines.h"

#include <QFileInfo>
#include <cmath>

// Drives a MediaPlayer for the recording window and keeps its own state, open flag, length and
// timer flag beside it, so the window reads everything from here. Every seek ends in resumeAs,
// which restores Playing or Paused once the device has moved. A drag parks the state in
// m_stateBeforeDrag until it ends. Positions are in frames; lengthMs and lengthFrames, read when a
// file opens, turn frames into time and into slider pixels.
void RecordingPlayback::play()
{
    m_timerRunning = false;
    // An open file is closed first so that play always starts over; a failed close is reported but
    // does not prevent the new open.
    if (m_open) {
        if (!MediaPlayer::isOk(m_player.close()) && m_notify)
            m_notify(QStringLiteral("关闭文件出错!"), true);
        m_open = false;
        m_state = Closed;
    }
    if (!QFileInfo(m_filePath).isFile()) {
        if (m_notify)
            m_notify(QStringLiteral("文件未找到:\n\n") + m_filePath, false);
        return;
    }
    // A refused file leaves nothing open and gives no message.
    if (!MediaPlayer::isOk(m_player.open(m_filePath)))
        return;
    m_open = true;
    m_lengthMs = m_player.lengthMs();
    m_lengthFrames = m_player.lengthFrames();
    m_state = Stopped;
    m_player.setVolume(m_volume);
    // When play fails, the file stays open in Stopped with the timer off.
    if (MediaPlayer::isOk(m_player.play())) {
        m_timerRunning = true;
        m_state = Playing;
    }
}

void RecordingPlayback::pauseOrResume()
{
    if (m_state == Playing) {
        m_player.pause();
        m_state = Paused;
        m_timerRunning = false;
    } else if (m_state == Paused) {
        if (MediaPlayer::isOk(m_player.resume())) {
            m_timerRunning = true;
            m_state = Playing;
        }
    }
}

void RecordingPlayback::stop()
{
    if (m_state != Stopped && m_state != Closed) {
        m_player.stop();
        m_state = Stopped;
        m_timerRunning = false;
    }
    closeFile();
}

void RecordingPlayback::closeFile()
{
    m_timerRunning = false;
    m_dragging = false;
    if (!m_open)
        return;
    m_player.close();
    m_open = false;
    m_state = Closed;
}

void RecordingPlayback::resumeAs(State state)
{
    // Stopped and Closed restore nothing: the device stays where the seek left it, without
    // playing.
    if (state == Playing) {
        if (MediaPlayer::isOk(m_player.play())) {
            m_state = Playing;
            m_timerRunning = true;
        }
    } else if (state == Paused) {
        // Playing for a moment and pausing again lets the device settle at the new place.
        m_player.play();
        m_player.pause();
        m_state = Paused;
    }
}

qint64 RecordingPlayback::stepFrames(qint64 lengthMs, qint64 lengthFrames)
{
    if (lengthMs <= 0)
        return 0;
    // A 100000 ms recording of 800000 frames steps 20000 / 100000 × 800000 = 160000 frames; a
    // length of 0 or less gives 0.
    return std::llround(double(StepMs) / double(lengthMs) * double(lengthFrames));
}

void RecordingPlayback::stepForward()
{
    if (!m_open || m_dragging)
        return;
    // Capped at the last frame; from Stopped the seek only moves the place, since resumeAs does
    // not start playing.
    const qint64 target = std::min(position() + stepFrames(m_lengthMs, m_lengthFrames), m_lengthFrames);
    m_player.seek(target);
    resumeAs(m_state);
}

void RecordingPlayback::stepBack()
{
    if (!m_open || m_dragging)
        return;
    const qint64 target = std::max<qint64>(position() - stepFrames(m_lengthMs, m_lengthFrames), 0);
    m_player.seek(target);
    resumeAs(m_state);
}

void RecordingPlayback::beginDrag()
{
    if (m_state == Closed || !m_open)
        return;
    // The state is parked for endDrag to restore; while it is Stopped, tick changes nothing during
    // the drag.
    m_stateBeforeDrag = m_state;
    m_state = Stopped;
    m_timerRunning = false;
    m_dragging = true;
}

void RecordingPlayback::endDrag(qint64 frames)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_player.seek(std::clamp<qint64>(frames, 0, m_lengthFrames));
    resumeAs(m_stateBeforeDrag);
    if (m_stateBeforeDrag == Stopped)
        m_state = Stopped;
}

void RecordingPlayback::seekTo(qint64 frames)
{
    if (m_state == Closed || !m_open || m_dragging)
        return;
    m_player.seek(std::clamp<qint64>(frames, 0, m_lengthFrames));
    resumeAs(m_state);
}

QString RecordingPlayback::setVolume(int volume)
{
    if (volume < 0 || volume > 100)
        return QStringLiteral("音量设置超出范围");
    m_volume = volume;
    // With nothing open, the volume is only remembered for play to apply, and the player's OK
    // reply is returned.
    return m_open ? m_player.setVolume(volume) : QString::fromLatin1(MediaPlayer::OkReply);
}

void RecordingPlayback::tick()
{
    // The back-end's mode text, not the kept state, shows that the device reached the end.
    if (m_state == Playing && m_player.mode() == QLatin1String("stopped")) {
        // The end of the recording: the device stopped by itself.
        m_state = Stopped;
        m_timerRunning = false;
    }
}

qint64 RecordingPlayback::position() const
{
    if (!m_open)
        return 0;
    return std::max<qint64>(0, m_player.position());
}

QString RecordingPlayback::caption() const
{
    if (!m_open)
        return QStringLiteral("停止");
    const QString mode = m_player.mode();
    if (mode == QLatin1String("playing"))
        return QStringLiteral("播放...");
    if (mode == QLatin1String("paused"))
        return QStringLiteral("暂停");
    return QStringLiteral("已停止");
}

QString RecordingPlayback::scaleLabel(qint64 lengthMs, int fifth)
{
    // For 125000 ms and fifth 2, t is 50000 ms, which reads 00:50; minutes are not wrapped at an
    // hour.
    const qint64 t = lengthMs * fifth / 5;
    const qint64 minutes = t / 60000;
    const qint64 seconds = (t - minutes * 60000) / 1000;
    return ZeroPad(int(minutes), 2) + u':' + ZeroPad(int(seconds), 2);
}

QStringList RecordingPlayback::scaleLabels() const
{
    QStringList labels;
    for (int i = 1; i <= 5; ++i)
        labels << (m_open ? scaleLabel(std::max<qint64>(0, m_lengthMs), i) : QStringLiteral("00:00"));
    return labels;
}

QString RecordingPlayback::clockText(qint64 ms)
{
    // Whole seconds first, so that 59.6 s reads 00:01:00 and never 00:00:60.
    const qint64 total = std::llround(double(std::max<qint64>(0, ms)) / 1000.0);
    // 3725400 ms rounds to 3725 s, which reads 01:02:05.
    const qint64 hours = total / 3600;
    const qint64 minutes = (total - hours * 3600) / 60;
    const qint64 seconds = total - hours * 3600 - minutes * 60;
    return ZeroPad(int(hours), 2) + u':' + ZeroPad(int(minutes), 2) + u':' + ZeroPad(int(seconds), 2);
}

QString RecordingPlayback::timeText() const
{
    if (!m_open || m_lengthFrames <= 0)
        return QStringLiteral("00:00:00");
    // Elapsed time is the position's share of the frames applied to the length: 400000 of 800000
    // frames in a 100000 ms recording gives 50000 ms, and Remaining shows the other 50000.
    const qint64 elapsed = std::llround(double(position()) / double(m_lengthFrames) * double(m_lengthMs));
    return clockText(m_timeMode == TimeMode::Elapsed ? elapsed : m_lengthMs - elapsed);
}

int RecordingPlayback::knobOffset(int span) const
{
    if (!m_open || m_lengthFrames <= 0 || span <= 0)
        return 0;
    // On a 300-pixel track, 400000 of 800000 frames puts the knob at 150; the clamp keeps a
    // position beyond the length on the track.
    return int(std::clamp<qint64>(std::llround(double(position()) * span / double(m_lengthFrames)), 0, span));
}

qint64 RecordingPlayback::framesAt(int offset, int span) const
{
    if (span <= 0)
        return 0;
    // The inverse of knobOffset: offset 150 of 300 over 800000 frames gives 400000; an offset off
    // the track is clamped first, and the product is taken before dividing.
    return qint64(std::clamp(offset, 0, span)) * m_lengthFrames / span;
}
