// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class Database;
class IniFile;

// What the maintenance windows need from the running program; every member is set (tests set
// them to fakes).
struct MaintenanceServices
{
    Database* database = nullptr;
    // The data folder the lines record into: backups in its "backup/", recordings in "wavefile/".
    std::function<QString()> dataFolder;
    std::function<QDateTime()> now;
    // Ends the program after a restore or a compaction (the next start opens the new file).
    std::function<void()> endProgram;
    // conf.ini, where the automatic backup and the recordings' retention are kept; null: those
    // settings are not offered.
    IniFile* conf = nullptr;
    // Free space in MB of the volume holding a folder; -1 when unknown.
    std::function<qint64(const QString& folder)> freeSpaceMb;
};
