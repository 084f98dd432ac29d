// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The recordings the clean-up window offers for deletion, and the deletion itself.
namespace RecordingCleanup {

struct Row
{
    int callId = 0;
    QString custName;
    QString callTel;
    QString startTime;   // as stored, "yyyy-MM-dd HH:mm:ss"
    double fileSize = 0; // MB; 0 when the row has none
    QString recFile;     // as stored
    bool ticked = false;
};

// Every call with a recording, oldest first; empty with *error on a database error.
std::optional<QList<Row>> load(const QSqlDatabase& db, QString* error);

// The date rule: every row is unticked, then rows are ticked from the top as long as their
// recording time is not later than `day` at 00:00; the first later row ends the marking.
void tickBefore(QList<Row>& rows, QDate day);

double totalSize(const QList<Row>& rows, bool tickedOnly);

enum class Deletion
{
    Deleted, // the file was deleted, or was gone already; the call has no recording any more
    Failed,  // the file exists but could not be deleted; the call is unchanged
    Refused, // rec_file names a place outside the recordings folder: nothing was deleted
};
// Deletes the recording of `row` (with the mp3 or wave of the same name the compressor may have
// left beside it) and clears the call's recording flag. Only files inside the recordings folder
// of `dataFolder` are ever deleted.
Deletion remove(const QSqlDatabase& db, const QString& dataFolder, const Row& row, QString* error);

} // namespace RecordingCleanup
