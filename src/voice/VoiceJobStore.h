// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// speech_out.state and the state of a job in memory. Rows in state 3 or 4 are finished; every
// other value (none, 0, 1, 2, ...) is pending. 2 is written while a line is calling for the job,
// so the job window can say so and nobody cancels a call under way.
namespace JobStates {
constexpr int Waiting = 1;
constexpr int Calling = 2;
constexpr int Delivered = 3;
constexpr int Failed = 4; // in memory: this number failed, the next one is to be tried
constexpr int NoNumberLeft = 5;
constexpr int Withdrawn = 6; // in memory only: the row was cancelled or finished meanwhile
} // namespace JobStates

// One voice job in memory: a recording to be played to a customer by one of the allowed lines.
struct TSpeechOut
{
    int speech_id = 0;
    int cust_id = 0;
    QString content; // full path of the wave file
    int state = JobStates::Waiting;
    QString lines;      // as stored: line numbers separated by anything but digits
    QList<int> lineNos; // `lines` read once
    int lineNo = 0;     // the line placing the call
    // The customer's numbers that may be called, read when a line is first free for the job.
    std::optional<QStringList> numbers;
    int nextIndex = 0;
    QString start_time; // as stored
    QString end_time;
    QString reached; // the number taken last

    // Reads the window once: every tick compares it with the time as text, which sorts the way
    // the times do.
    void readWindow();
    // Takes the window of a job with the same bounds.
    void copyWindow(const TSpeechOut& other);
    // Whether `now` (in VoiceJobStore::TimeFormat) lies in the job's window. A bound left empty
    // does not limit the window; one that is no date-time keeps the job from ever being dialled.
    bool inWindow(const QString& now) const;

private:
    QString m_from; // the bounds in TimeFormat; empty: no bound
    QString m_to;
    bool m_windowReadable = true;
};

// One row of speech_out as the job window lists it.
struct VoiceJobRow
{
    int speech_id = 0;
    int cust_id = 0;
    QString cust_name;
    QString content;
    int state = 0;
    QString lines;
    QString start_time;
    QString end_time;
    QString acc_nbr;
};

// The voice jobs of speech_out: read and written back by the job timer, made and cancelled by the
// job window or any other tool writing the table. Every failure is false (or empty) with the
// database's text in *error.
class VoiceJobStore
{
public:
    static constexpr const char* TimeFormat = "yyyy-MM-dd HH:mm:ss";

    explicit VoiceJobStore(QSqlDatabase db);

    // Line numbers in a `lines` text: every run of digits.
    static QList<int> lineNumbers(const QString& lines);

    // The pending jobs, waiting ones first, each in state Waiting without its numbers yet.
    std::optional<std::vector<TSpeechOut>> pendingJobs(QString* error) const;
    // The numbers of customer `custId` that may be called, trimmed, in their stored order: none of
    // a blacklisted customer, no blacklisted or empty number.
    std::optional<QStringList> numbers(int custId, QString* error) const;
    // A line is about to call for the job: its row becomes Calling. False when the row is pending
    // no longer (cancelled, or finished by another tool).
    std::optional<bool> claim(int speechId, QString* error) const;
    // A call for the job failed; the row waits for the next number.
    bool release(int speechId, QString* error) const;
    // The job is over: Delivered with the number reached, or Failed.
    bool finish(int speechId, int state, const QString& reached, QString* error) const;
    // Calls that a previous run left under way are waiting again.
    bool releaseInterrupted(QString* error) const;

    // New jobs, one per customer, in one transaction: `content` to be played by one of `lines`
    // between `start` and `end`. Returns how many were made.
    std::optional<int> create(const QList<int>& custIds, const QString& content, const QString& lines,
                              const QDateTime& start, const QDateTime& end, QString* error) const;
    // The same for every customer of the groups `groupIds` (each group given with those below it).
    std::optional<int> createForGroups(const QList<int>& groupIds, const QString& content,
                                       const QString& lines, const QDateTime& start, const QDateTime& end,
                                       QString* error) const;
    // The job window's words for a row's state: "等待", "呼叫中", "已送达", "失败".
    static QString stateText(int state);
    // The newest `limit` jobs, newest first.
    std::optional<QList<VoiceJobRow>> recent(int limit, QString* error) const;
    // Removes the jobs among `speechIds` that are still waiting; returns how many.
    std::optional<int> cancel(const QList<int>& speechIds, QString* error) const;

private:
    // One job for every customer whose `column` (a name of this class, never typed text) is among
    // `ids`, in one transaction.
    std::optional<int> insertJobs(const QString& column, const QList<int>& ids, const QString& content,
                                  const QString& lines, const QDateTime& start, const QDateTime& end,
                                  QString* error) const;

    QSqlDatabase m_db;
};
