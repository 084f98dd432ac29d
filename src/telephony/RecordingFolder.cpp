// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/RecordingFolder.h"

#include "common/WaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>

// Maps a call id to its recording file in one folder and inspects what is on disk: lookups try the
// wave name and then the mp3 name, the folder listing gathers call ids, and the static helpers
// judge a finished file, the volume's free space and the operator's text for a failed write. An
// empty folder makes every lookup answer nothing.
RecordingFolder::RecordingFolder(const QString& folder) : m_folder(folder)
{
    // The trailing slash lets the other methods append a file name directly; an empty folder stays
    // empty so that lookups can test for it.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString RecordingFolder::fileOf(int callId) const
{
    return m_folder + QString::number(callId) + QStringLiteral(".wav");
}

QString RecordingFolder::existingFileOf(int callId) const
{
    if (m_folder.isEmpty())
        return {};
    const QString wave = fileOf(callId);
    if (QFileInfo::exists(wave))
        return wave;
    const QString mp3 = m_folder + QString::number(callId) + QStringLiteral(".mp3");
    return QFileInfo::exists(mp3) ? mp3 : QString();
}

bool RecordingFolder::holdsRecordingOf(int callId) const
{
    return !existingFileOf(callId).isEmpty();
}

QList<int> RecordingFolder::recordedCallIds() const
{
    if (m_folder.isEmpty())
        return {};
    QSet<int> ids;
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("*.wav"), QStringLiteral("*.mp3")}, QDir::Files);
    for (const QString& name : names) {
        bool ok = false;
        // completeBaseName turns "57.wav" into "57"; a name that is not a positive whole number,
        // such as "57a.wav" or "0.mp3", is skipped, and the set keeps "57.wav" and "57.mp3" as one
        // id.
        const int id = QFileInfo(name).completeBaseName().toInt(&ok);
        if (ok && id > 0)
            ids.insert(id);
    }
    QList<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

RecordingFolder::Check RecordingFolder::check(const QString& file)
{
    Check c;
    const QFileInfo info(file);
    c.exists = info.isFile();
    if (!c.exists)
        return c;
    c.bytes = info.size();
    // Anything but a wave, such as the compressed file, is judged by its size alone.
    if (!file.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) {
        c.hasSound = c.bytes > 0;
        return c;
    }
    // A zero-byte file, a bare header or a file that is no wave at all holds no voice.
    if (const auto wave = WaveFile::readInfo(file)) {
        // When readInfo gives nothing, hasSound stays false and durationMs stays 0.
        c.hasSound = wave->dataBytes > 0;
        c.durationMs = wave->durationMs;
    }
    return c;
}

qint64 RecordingFolder::freeSpaceMb(const QString& folder)
{
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady())
        return -1;
    // Integer division rounds down: 1572864000 free bytes give 1500.
    return volume.bytesAvailable() / 1024 / 1024;
}

QString RecordingFolder::failureText(const QString& systemReason)
{
    struct Cause
    {
        int error;
        const char16_t* text;
    };
    static const Cause causes[] = {
        {ENOSPC, u"磁盘空间不足"},          {EDQUOT, u"磁盘配额已用完"}, {EACCES, u"录音文件夹没有写入权限"},
        {EPERM, u"录音文件夹没有写入权限"}, {EROFS, u"录音磁盘只读"},    {ENOTDIR, u"录音文件夹不存在"},
        {ENOENT, u"录音文件夹不存在"},      {EIO, u"磁盘读写错误"},
    };
    // A reason is recognised only when it is word for word the text Qt gives for one of these
    // errno values.
    for (const Cause& c : causes)
        if (systemReason == qt_error_string(c.error))
            return QString::fromUtf16(c.text);
    // An empty reason is taken as a recording without sound rather than as a write error.
    if (systemReason.isEmpty())
        return QStringLiteral("录音文件没有声音");
    return QStringLiteral("录音文件无法写入（") + systemReason + QStringLiteral("）");
}
