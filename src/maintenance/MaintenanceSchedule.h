// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/RecordingCleanup.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <functional>

class Clock;
class IniFile;

// The housekeeping the program does by itself, kept in conf.ini [maintenance]: a daily backup
// that keeps the last N, and how long recordings are kept.
struct MaintenanceSettings
{
    static constexpr int MaxKeptBackups = 365;
    static constexpr int MaxDays = 3650;

    bool autoBackup = true;          // autobackup
    QTime backupTime = QTime(15, 0); // backuptime "HH:mm": the afternoon lull of most shops
    int keptBackups = 14;            // keepbackups, 1..365
    int compressAfterDays = 0;       // compressdays: 0 converts every recording it finds
    int deleteAfterDays = 0;         // deletedays: 0 keeps recordings for good

    void load(const IniFile& conf);
    // False with the file's message in *error when conf.ini could not be written.
    bool save(IniFile& conf, QString* error) const;
};

namespace AutomaticBackups {

// backup/calllog_auto_<yyyy-MM-dd>.db: apart from the owner's own backups, which are never
// removed by the program.
QString fileFor(const QString& dataFolder, QDate day);
// True when the day's backup is due at `now` and not made yet.
bool isDue(const MaintenanceSettings& settings, const QDateTime& now, const QString& dataFolder);
// Removes the oldest automatic backups beyond the newest `keep`; the names removed.
QStringList prune(const QString& dataFolder, int keep);

} // namespace AutomaticBackups

namespace RecordingRetention {

// Calls whose recordings started before `cutoff`, oldest first, at most `limit`.
std::optional<QList<RecordingCleanup::Row>> expired(const QSqlDatabase& db, const QDateTime& cutoff,
                                                    int limit, QString* error);
// "按目前的录音量，磁盘空间还能使用约 N 天": `freeMb` divided by the recordings of the last 30 days
// per day (their FILE_SIZE); empty when there were none.
QString diskForecast(const QSqlDatabase& db, const QDateTime& now, qint64 freeMb);

} // namespace RecordingRetention

// Runs the daily backup (on a thread of its own) and deletes recordings past their time, checked
// once a minute on the program's clock.
class MaintenanceScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 60'000;
    // Recordings deleted per check: a backlog goes over some minutes, never in one long freeze.
    static constexpr int DeletionsPerCheck = 200;

    struct Hooks
    {
        std::function<QString()> dataFolder;
        std::function<QString()> liveFile;
        std::function<MaintenanceSettings()> settings;
        // A problem the owner must hear of (a backup that failed).
        std::function<void(const QString&)> notify;
    };
    MaintenanceScheduler(QSqlDatabase db, Clock& clock, Hooks hooks, QObject* parent = nullptr);
    ~MaintenanceScheduler() override;

    void start();
    void check();
    bool isBackingUp() const { return m_backingUp; }

signals:
    void backupFinished(bool done, const QString& error);

private:
    void deleteExpiredRecordings(const MaintenanceSettings& settings);

    QSqlDatabase m_db;
    Clock& m_clock;
    Hooks m_hooks;
    int m_timer = 0;
    bool m_backingUp = false;
};
