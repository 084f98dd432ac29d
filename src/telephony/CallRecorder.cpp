// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallRecorder.h"

#include "common/Clock.h"
#include "telephony/DebugLog.h"
#include "telephony/EngineSettings.h"
#include "telephony/LineRecord.h"
#include "telephony/LineView.h"
#include "telephony/RecordingFolder.h"
#include "telephony/VoiceBox.h"

namespace {
const QString LineBreak = QStringLiteral("\n");
} // namespace

// The free-space probe starts as the volume's own measure, and setFreeSpaceProbe can replace it.
CallRecorder::CallRecorder(VoiceBox* box, const Clock& clock, const EngineSettings& settings,
                           const DebugLog& log, EngineDisplay& display,
                           std::function<void(const QString&)> status)
    : m_box(box), m_clock(clock), m_settings(settings), m_log(log), m_display(display),
      m_status(std::move(status)), m_freeSpace(&RecordingFolder::freeSpaceMb)
{
}

void CallRecorder::setFreeSpaceProbe(std::function<qint64(const QString&)> probe)
{
    m_freeSpace = probe ? std::move(probe) : &RecordingFolder::freeSpaceMb;
}

void CallRecorder::start(LineRecord& r)
{
    if (!m_box)
        return;
    // Checked before the file is opened, so a low-space warning appears before the recording that
    // may fail.
    checkSpace();
    const int ch = r.LineIndex;
    // The file is named by the call id, which lets a crashed run's recording be matched to its
    // call later.
    r.RecordFile = RecordingFolder(m_settings.RecordFolder).fileOf(r.CallId);
    r.RecordHandle = m_box->startRecordFile(ch, r.RecordFile);
    // A handle of -1 means the box refused, so Recorded keeps its value and the box's own error
    // text becomes the cause.
    if (r.RecordHandle == -1) {
        m_status(QString::number(ch) + QStringLiteral("号线路录音出错！"));
        failed(r, m_box->recordError(ch));
    } else {
        r.Recorded = 1;
    }
}

void CallRecorder::stop(LineRecord& r)
{
    // A handle of -1 also marks a recording already stopped or never started, so a second stop
    // does nothing.
    if (!m_box || r.RecordHandle == -1)
        return;
    m_box->stopRecordFile(r.LineIndex, r.RecordHandle);
    // Reset before the checks, so that whatever they find, the handle is not stopped twice.
    r.RecordHandle = -1;
    // A non-empty error from the box is the cause. Otherwise a soundless file counts as failed,
    // with no cause, only for a talk of at least ShortestRecordingMs: 3 s without sound fails, and
    // 0.5 s passes.
    const QString lost = m_box->recordError(r.LineIndex);
    if (!lost.isEmpty()) {
        failed(r, lost);
        return;
    }
    // A box that cannot tell may still have written nothing: a talk long enough to be heard
    // leaves sound in its recording.
    if (!RecordingFolder::check(r.RecordFile).hasSound &&
        r.StartTime.msecsTo(m_clock.now()) >= ShortestRecordingMs)
        failed(r, QString());
}

void CallRecorder::failed(LineRecord& r, const QString& cause)
{
    const QString why = RecordingFolder::failureText(cause);
    // Set even when the notice below is skipped, so the call's row still gets its note.
    r.RecordProblem = why;
    m_log.always(QStringLiteral("线路%1录音失败：").arg(r.LineNo) + why +
                 (cause.isEmpty() ? QString() : QStringLiteral("（") + cause + QStringLiteral("）")) +
                 QStringLiteral(" ") + r.RecordFile);
    // Every call would repeat it: the operator is told once per cause, and the notice stays until
    // it is read.
    if (m_noticed.contains(why))
        return;
    // Keyed by the failure text and not the raw cause, so causes that give the same text share one
    // notice; nothing here clears the set.
    m_noticed.insert(why);
    m_display.showLastingNotice(QStringLiteral("录音失败：") + why + LineBreak + QStringLiteral("线路") +
                                QString::number(r.LineNo) + QStringLiteral("，录音文件夹：") +
                                m_settings.RecordFolder + LineBreak +
                                QStringLiteral("通话录音不完整或没有录音，请检查磁盘空间和文件夹权限。"));
}

void CallRecorder::checkSpace()
{
    // A freespace of 0 or less turns the check off, and an unknown (negative) free amount from the
    // probe skips it as well.
    if (m_settings.freespace <= 0 || m_settings.RecordFolder.isEmpty())
        return;
    const qint64 free = m_freeSpace(m_settings.RecordFolder);
    if (free < 0)
        return;
    // Example with freespace 500: 800 free clears the flag; 500 or 300 warns once; a later 900
    // clears it again, so the next fall warns again.
    if (free > m_settings.freespace) {
        m_lowSpaceWarned = false; // warned again when it falls the next time
        return;
    }
    if (m_lowSpaceWarned)
        return;
    m_lowSpaceWarned = true;
    const QString text =
        QStringLiteral("录音磁盘空间不足：剩余%1 MB（警戒值%2 MB），请清理录音文件，否则录音将会失败")
            .arg(free)
            .arg(m_settings.freespace);
    m_status(text);
    m_log.always(text);
    m_display.showLastingNotice(text + LineBreak + QStringLiteral("录音文件夹：") + m_settings.RecordFolder);
}
