// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/MaintenanceSchedule.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/IniFile.h"
#include "data/SqlUtil.h"
#include "maintenance/DatabaseMaintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <cmath>

namespace {

// Every key that load() and save() use lives in this conf.ini section.
const QString Section = QStringLiteral("maintenance");
// prune() matches only names with this prefix, so backups named otherwise are left alone.
const QString AutoPrefix = QStringLiteral("calllog_auto_");

} // namespace

void MaintenanceSettings::load(const IniFile& conf)
{
    // A missing key falls back to these defaults. compressdays and deletedays use a literal 0,
    // which equals their default.
    const MaintenanceSettings defaults;
    autoBackup = conf.readBool(Section, QStringLiteral("autobackup"), defaults.autoBackup);
    const QTime time =
        QTime::fromString(conf.readString(Section, QStringLiteral("backuptime")), QStringLiteral("HH:mm"));
    // A missing or malformed time, such as "25:00", gives the default.
    backupTime = time.isValid() ? time : defaults.backupTime;
    keptBackups =
        conf.readInt(Section, QStringLiteral("keepbackups"), defaults.keptBackups, 1, MaxKeptBackups);
    compressAfterDays = conf.readInt(Section, QStringLiteral("compressdays"), 0, 0, MaxDays);
    deleteAfterDays = conf.readInt(Section, QStringLiteral("deletedays"), 0, 0, MaxDays);
}

bool MaintenanceSettings::save(IniFile& conf, QString* error) const
{
    // The && chain stops at the first failed write, so lastError() describes that write, and the
    // keys after it are not written.
    const bool saved = conf.writeBool(Section, QStringLiteral("autobackup"), autoBackup) &&
                       conf.writeString(Section, QStringLiteral("backuptime"),
                                        backupTime.toString(QStringLiteral("HH:mm"))) &&
                       conf.writeInt(Section, QStringLiteral("keepbackups"), keptBackups) &&
                       conf.writeInt(Section, QStringLiteral("compressdays"), compressAfterDays) &&
                       conf.writeInt(Section, QStringLiteral("deletedays"), deleteAfterDays);
    if (!saved && error)
        *error = conf.lastError();
    return saved;
}

namespace AutomaticBackups {

QString fileFor(const QString& dataFolder, QDate day)
{
    // For example, day yyyy-MM-dd maps to the backup folder plus "calllog_auto_yyyy-MM-dd.db", one
    // name per day.
    return BackupFiles::folder(dataFolder) + AutoPrefix + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".db");
}

bool isDue(const MaintenanceSettings& settings, const QDateTime& now, const QString& dataFolder)
{
    // The backup is due once per day: from backupTime until the day's file exists. A program
    // started after backupTime finds it due at its first check.
    return settings.autoBackup && now.time() >= settings.backupTime &&
           !QFileInfo::exists(fileFor(dataFolder, now.date()));
}

QStringList prune(const QString& dataFolder, int keep)
{
    const QDir folder(BackupFiles::folder(dataFolder));
    // The date in the name sorts them oldest first.
    QStringList names = folder.entryList({AutoPrefix + QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    QStringList removed;
    // For example, with keep 14 and 16 files, the two oldest are taken. A file that cannot be
    // removed still leaves the list, so the loop ends, but the returned list holds only names
    // actually removed.
    while (names.size() > keep) {
        const QString oldest = names.takeFirst();
        if (QFile::remove(folder.filePath(oldest)))
            removed.append(oldest);
    }
    return removed;
}

} // namespace AutomaticBackups

namespace RecordingRetention {

std::optional<QList<RecordingCleanup::Row>> expired(const QSqlDatabase& db, const QDateTime& cutoff,
                                                    int limit, QString* error)
{
    // The placeholders are bound in order: the cutoff text, then the row limit. Oldest first means
    // a backlog drains from its oldest end.
    QSqlQuery q =
        Sql::select(db,
                    QStringLiteral("select call_id, cust_name, call_tel, start_time, file_size, rec_file "
                                   "from call_info where if_record=1 and start_time<? "
                                   "order by start_time asc limit ?"),
                    {DateText::toDbText(cutoff), limit}, error);
    // std::nullopt means the query failed; an empty list means nothing has expired.
    if (!q.isActive())
        return std::nullopt;
    QList<RecordingCleanup::Row> rows;
    while (q.next())
        rows.append(RecordingCleanup::Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                          q.value(3).toString(), q.value(4).toDouble(), q.value(5).toString(),
                                          true});
    return rows;
}

QString diskForecast(const QSqlDatabase& db, const QDateTime& now, qint64 freeMb)
{
    constexpr int Days = 30;
    const auto recorded = Sql::scalar(
        db,
        QStringLiteral(
            "select sum(file_size) from call_info where if_record=1 and start_time>=? and start_time<?"),
        {DateText::toDbText(now.addDays(-Days)), DateText::toDbText(now)});
    // The sum is always divided by 30, even if recording began more recently. For example, 300 in
    // 30 days gives 10 per day, and freeMb 1234 gives floor(123.4) = 123 days.
    const double perDay = recorded ? recorded->toDouble() / Days : 0;
    // The result is empty when there were no recordings (a failed or null sum counts as 0) or when
    // the free space is unknown (-1).
    if (perDay <= 0 || freeMb < 0)
        return {};
    return QStringLiteral("按目前的录音量，磁盘空间还能使用约 %1 天")
        .arg(qint64(std::floor(double(freeMb) / perDay)));
}

} // namespace RecordingRetention

MaintenanceScheduler::MaintenanceScheduler(QSqlDatabase db, Clock& clock, Hooks hooks, QObject* parent)
    : QObject(parent), m_db(std::move(db)), m_clock(clock), m_hooks(std::move(hooks))
{
}

MaintenanceScheduler::~MaintenanceScheduler()
{
    // The timer is stopped so the clock cannot call check() on a destroyed scheduler.
    if (m_timer)
        m_clock.stopTimer(m_timer);
}

void MaintenanceScheduler::start()
{
    // A second start() keeps the existing timer; m_timer 0 means none is running.
    if (!m_timer)
        m_timer = m_clock.startTimer(CheckIntervalMs, [this] { check(); });
}

void MaintenanceScheduler::check()
{
    // A missing hook gives default settings or an empty folder, and an empty folder skips the
    // backup.
    const MaintenanceSettings settings = m_hooks.settings ? m_hooks.settings() : MaintenanceSettings();
    const QString dataFolder = m_hooks.dataFolder ? m_hooks.dataFolder() : QString();
    const QDateTime now = m_clock.now();
    // Deletion runs on every check, before the backup gate, so it also runs while a backup is in
    // progress.
    deleteExpiredRecordings(settings);
    if (m_backingUp || dataFolder.isEmpty() || !m_hooks.liveFile ||
        !AutomaticBackups::isDue(settings, now, dataFolder))
        return;
    // isDue stays true until the day's file exists, so this flag keeps the checks during a long
    // copy from starting a second backup. It is cleared only by the queued lambda on the
    // scheduler's thread.
    m_backingUp = true;
    const QString live = m_hooks.liveFile();
    const QString target = AutomaticBackups::fileFor(dataFolder, now.date());
    const int keep = settings.keptBackups;
    // The worker gets copies of the values it needs; it reaches `this` only through the queued
    // call, so m_backingUp and the hooks are touched only on the scheduler's thread.
    QThread* worker = QThread::create([this, live, target, dataFolder, keep] {
        QString error;
        const bool done = backUpDatabase(live, target, {}, &error);
        if (done)
            AutomaticBackups::prune(dataFolder, keep);
        QMetaObject::invokeMethod(
            this,
            [this, done, error] {
                m_backingUp = false;
                if (!done && m_hooks.notify)
                    m_hooks.notify(QStringLiteral("自动备份失败：") + error);
                emit backupFinished(done, error);
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once its function returns.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // The program does not end in the middle of a backup's last step: the thread is waited for.
    connect(this, &QObject::destroyed, worker, [worker] { worker->wait(); });
    worker->start();
}

void MaintenanceScheduler::deleteExpiredRecordings(const MaintenanceSettings& settings)
{
    if (settings.deleteAfterDays <= 0 || !m_db.isOpen())
        return;
    const QString dataFolder = m_hooks.dataFolder ? m_hooks.dataFolder() : QString();
    // The cutoff is midnight, so whole days are kept. For example, with deleteAfterDays 30 on day
    // D, recordings started before D-30 at 00:00 go.
    const QDateTime cutoff(m_clock.now().date().addDays(-settings.deleteAfterDays), QTime(0, 0));
    // At most DeletionsPerCheck rows go per check, and the rest go on later checks. A failed query
    // gives std::nullopt, which becomes an empty list below, so that check deletes nothing.
    const auto rows = RecordingRetention::expired(m_db, cutoff, DeletionsPerCheck, nullptr);
    for (const RecordingCleanup::Row& row : rows.value_or(QList<RecordingCleanup::Row>()))
        RecordingCleanup::remove(m_db, dataFolder, row, nullptr);
}
