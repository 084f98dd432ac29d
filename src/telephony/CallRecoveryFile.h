// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLogRepository.h"

#include <QList>
#include <QString>

// What a crash or a power cut must not take with it, kept in a file of the data folder: the calls
// under way (each as the row it would be stored as, with the last time the program saw it, so
// that the next start can store it), the call_info rows still waiting to be stored, the rows the
// database refused for good, set aside with the database's error for somebody to look at, and the
// recordings without a call that the operator has been told about.
class CallRecoveryFile
{
public:
    static constexpr const char* FileName = "unsaved_calls.json";

    struct SetAside
    {
        CallRecord record;
        QString error;
    };
    // A call under way on a line. Its row has no end yet; a ringing call that has no id yet has
    // call_id 0.
    struct OpenCall
    {
        int line = 0; // the engine's line index
        CallRecord row;
        QDateTime seenAt; // the call was still under way at this time
    };
    struct Contents
    {
        QList<OpenCall> open;
        QList<CallRecord> waiting;
        QList<SetAside> setAside;
        QList<int> listedRecordings; // call ids of recordings without a call, already shown
        bool holdsRows() const { return !waiting.isEmpty() || !setAside.isEmpty(); }
        bool isEmpty() const { return open.isEmpty() && !holdsRows() && listedRecordings.isEmpty(); }
    };

    // The file in `dataFolder`.
    explicit CallRecoveryFile(const QString& dataFolder);
    QString path() const { return m_path; }

    // What the file holds; empty contents when there is no file. False, with the reason, when
    // the file exists but cannot be read; it is then left as it is.
    bool read(Contents* contents, QString* error = nullptr) const;
    // Replaces the file with `contents` in one step (a crash leaves the old file or the new one),
    // or removes it when they are empty. False, with the reason, when that failed.
    bool write(const Contents& contents, QString* error = nullptr) const;

private:
    QString m_path;
};
