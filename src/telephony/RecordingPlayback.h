// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/MediaPlayer.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the recording player window does with its buttons, slider and time display, on a
// MediaPlayer: the window only draws what this says and passes the clicks on, so the whole
// behaviour runs in tests on a fake player.
//
// States: Closed (nothing open) -> open and Stopped -> Playing <-> Paused; Stop and Close go back
// to Closed, a knob drag passes through Stopped. While playing, the window's 500 ms timer calls
// tick().
class RecordingPlayback
{
public:
    enum State { Playing = 0, Paused = 1, Stopped = 2, Closed = 3 };
    enum class TimeMode { Elapsed, Remaining }; // "播放时间", "剩余时间"
    static constexpr int TimerMs = 500;
    static constexpr int StepMs = 20000;

    // Told what the user must read: the text and whether it is a warning (else information).
    using Notify = std::function<void(const QString& text, bool warning)>;

    explicit RecordingPlayback(MediaPlayer& player) : m_player(player) {}

    void setNotify(Notify notify) { m_notify = std::move(notify); }
    void setFilePath(const QString& path) { m_filePath = path; }
    const QString& filePath() const { return m_filePath; }

    // "播放/重新播放" (and showing the window): closes what is open, opens the file and plays it
    // from the start. A missing file is reported ("文件未找到:"); a file the back-end refuses
    // simply does not play.
    void play();
    // "暂停/继续": pauses while playing, resumes while paused, does nothing otherwise.
    void pauseOrResume();
    // "停止": stops and closes the file.
    void stop();
    // "快进" / "后退": 20 seconds on or back, kept within the recording.
    void stepForward();
    void stepBack();
    // The slider knob: a drag starts (not while closed) and ends at `frames`.
    void beginDrag();
    void endDrag(qint64 frames);
    bool isDragging() const { return m_dragging; }
    // A click on the bar: plays on from `frames` in the current state.
    void seekTo(qint64 frames);
    // 0..100; sent while a file is open. "音量设置超出范围" for anything else (nothing is sent).
    QString setVolume(int volume);
    int volume() const { return m_volume; }
    void setTimeMode(TimeMode mode) { m_timeMode = mode; }
    TimeMode timeMode() const { return m_timeMode; }

    // The position timer's tick: notices the end of the recording.
    void tick();

    State state() const { return m_state; }
    bool isOpen() const { return m_open; }
    bool timerRunning() const { return m_timerRunning; }
    qint64 lengthMs() const { return m_lengthMs; }
    qint64 lengthFrames() const { return m_lengthFrames; }
    // The player's position in frames; 0 when nothing is open.
    qint64 position() const;

    // The window caption: "播放...", "暂停", "已停止", or "停止" when nothing is open.
    QString caption() const;
    // The five labels under the slider (1/5 ... 5/5 of the length), "mm:ss"; "00:00" when closed.
    QStringList scaleLabels() const;
    // The time display, "hh:mm:ss", elapsed or remaining; "00:00:00" when closed.
    QString timeText() const;
    // Where the knob stands, in pixels from the bar's left end, on a track of `span` pixels.
    int knobOffset(int span) const;
    // The frames a knob offset (or a click) on a track of `span` pixels stands for.
    qint64 framesAt(int offset, int span) const;

    // Shared computations, for the window and the tests.
    static QString scaleLabel(qint64 lengthMs, int fifth);
    static QString clockText(qint64 ms);
    static qint64 stepFrames(qint64 lengthMs, qint64 lengthFrames);

private:
    void resumeAs(State state);
    void closeFile();

    MediaPlayer& m_player;
    Notify m_notify;
    QString m_filePath;
    bool m_open = false;
    qint64 m_lengthMs = 0;
    qint64 m_lengthFrames = 0;
    State m_state = Closed;
    State m_stateBeforeDrag = Closed;
    bool m_dragging = false;
    bool m_timerRunning = false;
    int m_volume = 100;
    TimeMode m_timeMode = TimeMode::Elapsed;
};
