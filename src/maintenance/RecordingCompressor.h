// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class ProcessRunner;

// Turns the wave recordings of logged calls into mp3 files in the background: for each wave file
// in the recordings folder that a call (not a voice message) refers to, "lame" (after "sox" when
// the recording is not 16-bit PCM) writes the mp3 under a temporary name; then, in one step, the
// call row is pointed at the mp3 (rec_file, ZIP_STATE 1, FILE_SIZE in MB) and the mp3 renamed into
// place, and only then is the wave file removed. A kill at any moment leaves the wave file with
// the old row or the mp3 with the new row. Recordings a line is still writing and files no row
// refers to are never touched. Nothing waits: each program's end is reported by the event loop.
class RecordingCompressor : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // The data folder the lines record into (recordings are in its "wavefile/").
        std::function<QString()> dataFolder;
        // The files the lines are recording into at this moment.
        std::function<QStringList()> recordingsInProgress;
        // Only recordings of calls that started before this moment are converted; unset or
        // invalid: every recording.
        std::function<QDateTime()> convertBefore;
    };
    // What the compressor runs; plain names are looked up on PATH.
    QString soxProgram = QStringLiteral("sox");
    QString lameProgram = QStringLiteral("lame");

    RecordingCompressor(QSqlDatabase db, ProcessRunner& runner, Hooks hooks, QObject* parent = nullptr);

    // One pass over the recordings folder; returns at once when a pass is still running.
    void runOnce();
    bool isBusy() const { return m_busy; }

signals:
    // A pass has ended; `compressed` recordings were converted in it.
    void passFinished(int compressed);

private:
    struct Job
    {
        int callId = 0;
        QString wave;       // the recording
        QString storedWave; // its rec_file as the row has it
        QString mp3;        // where the mp3 goes
        QString temporaryWave;
        QString temporaryMp3;
    };
    void next();
    bool prepare(const QString& wave, Job* job);
    void convert(const Job& job);
    void encode(const Job& job, const QString& source);
    void store(const Job& job);
    void removeTemporaries(const Job& job);
    void removeLeftovers(const QString& folder);

    QSqlDatabase m_db;
    ProcessRunner& m_runner;
    Hooks m_hooks;
    QString m_dataFolder;
    QStringList m_queue;
    QStringList m_inProgress;
    bool m_busy = false;
    int m_compressed = 0;
};
