// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The folder the lines record into: one file per call, named by the call id ("57.wav"; the
// compressor later turns it into "57.mp3"), and what a finished recording holds.
class RecordingFolder
{
public:
    // What a recording file turned out to hold when its call ended.
    struct Check
    {
        bool exists = false;
        bool hasSound = false; // more than a wave header (or a non-empty compressed file)
        qint64 bytes = 0;
        qint64 durationMs = 0; // 0 when unknown
    };

    explicit RecordingFolder(const QString& folder);

    QString fileOf(int callId) const;
    // A wave or compressed recording of the call is on disk.
    bool holdsRecordingOf(int callId) const;
    // The call ids of every recording in the folder, each once, in ascending order.
    QList<int> recordedCallIds() const;
    // The recording file of the call that is on disk ("57.wav" before "57.mp3"); empty when none.
    QString existingFileOf(int callId) const;

    static Check check(const QString& file);

    // Free space of the volume holding `folder` in MB (bytes / 1024 / 1024); -1 when the folder is
    // on no mounted volume.
    static qint64 freeSpaceMb(const QString& folder);

    // The operator's words for why a recording failed, from the system's reason: "磁盘空间不足"
    // for a full disk, another short Chinese text for other causes.
    static QString failureText(const QString& systemReason);

private:
    QString m_folder; // with a trailing '/', or empty
};
