// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/MaintenanceServices.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

// "数据备份": backs the database up into the file named in the box (default
// backup/calllog_<date>.db) while the program goes on working.
class TFrmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBackup(MaintenanceServices services, QWidget* parent = nullptr);
    QLineEdit* fileBox() const { return m_file; }
    void btBackupClick();

private:
    MaintenanceServices m_services;
    QLineEdit* m_file;
};

// "数据恢复": puts a backup in the place of the database, after checking it and keeping the
// database as it was in backup/before-restore-<time>.db; then the program ends.
class TFrmRestore : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmRestore(MaintenanceServices services, QWidget* parent = nullptr);
    QLineEdit* folderBox() const { return m_folder; }
    QListWidget* fileList() const { return m_files; }
    // Lists the backups ("*.db") of the folder in the box.
    void listFiles();
    void btRestoreClick();

private:
    MaintenanceServices m_services;
    QLineEdit* m_folder;
    QListWidget* m_files;
};

// "压缩数据库": backs the database up into the file named in the box, compacts it and ends the
// program.
class TFrmCompress : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCompress(MaintenanceServices services, QWidget* parent = nullptr);
    QLineEdit* fileBox() const { return m_file; }
    void btCompressClick();

private:
    MaintenanceServices m_services;
    QLineEdit* m_file;
};
