// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <functional>

class Clock;
class DebugLog;
class EngineDisplay;
class VoiceBox;
struct EngineSettings;
struct LineRecord;

// The recordings of the calls: each talk phase is recorded into the recording folder under its
// call id, and whatever keeps a recording from being written is told to the operator once per
// cause ("录音失败：磁盘空间不足") and noted on the line (RecordProblem) for the call's row. Before
// a recording starts, the free space of the folder is held against the freespace setting, so the
// operator is warned while recordings still fit.
class CallRecorder
{
public:
    // A talk shorter than this may leave a recording without sound and is not a failed recording.
    static constexpr int ShortestRecordingMs = 1000;

    // `status` shows a text in the status bar. Every reference (and the box) must outlive the recorder.
    CallRecorder(VoiceBox* box, const Clock& clock, const EngineSettings& settings, const DebugLog& log,
                 EngineDisplay& display, std::function<void(const QString&)> status);

    // Starts recording the line's call into its file: Recorded 1, or the failure shown.
    void start(LineRecord& line);
    // Stops a running recording and checks what it left.
    void stop(LineRecord& line);

    // Free space of a folder in MB (-1: unknown). Default: the volume's.
    void setFreeSpaceProbe(std::function<qint64(const QString& folder)> probe);

private:
    void failed(LineRecord& line, const QString& cause);
    void checkSpace();

    VoiceBox* m_box; // null without a box: nothing is recorded
    const Clock& m_clock;
    const EngineSettings& m_settings;
    const DebugLog& m_log;
    EngineDisplay& m_display;
    std::function<void(const QString&)> m_status;
    std::function<qint64(const QString&)> m_freeSpace;
    QSet<QString> m_noticed;
    bool m_lowSpaceWarned = false;
};
