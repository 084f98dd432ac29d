// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLogRepository.h"

#include <QList>
#include <QString>

// The call_info rows the database did not take yet, kept in a file of the data folder so that a
// crash or a power cut loses none of them: the rows still waiting to be stored, and the rows the
// database refused for good, set aside with the database's error for somebody to look at.
class CallRecoveryFile
{
public:
    static constexpr const char* FileName = "unsaved_calls.json";

    struct SetAside
    {
        CallRecord record;
        QString error;
    };
    struct Contents
    {
        QList<CallRecord> waiting;
        QList<SetAside> setAside;
        bool isEmpty() const { return waiting.isEmpty() && setAside.isEmpty(); }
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
