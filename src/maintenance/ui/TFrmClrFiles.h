// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/MaintenanceServices.h"
#include "maintenance/RecordingCleanup.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTableView;
class RecordingTickModel;

// "录音文件整理": every call with a recording, oldest first, each with a tick box; a date ticks
// the recordings up to that day, "全选" and "全不选" tick all or none, and "删除(&C)" deletes the
// ticked recordings (only files inside the recordings folder) and clears their calls' recording
// flag.
class TFrmClrFiles : public QDialog
{
    Q_OBJECT
public:
    TFrmClrFiles(QSqlDatabase db, MaintenanceServices services, QWidget* parent = nullptr);

    QList<RecordingCleanup::Row> rows() const;
    QString totalText() const;
    QString selectedText() const;
    // The date box and its check box; choosing a date applies the date rule.
    QCheckBox* dateCheck() const { return m_dateCheck; }
    QDateEdit* dateBox() const { return m_date; }
    QTableView* grid() const { return m_grid; }
    void setTicked(int row, bool ticked);
    void tickAll(bool ticked);
    void btDeleteClick();

private:
    void load();
    void dateChosen();
    void updateSelectedSize();

    QSqlDatabase m_db;
    MaintenanceServices m_services;
    RecordingTickModel* m_model;
    QTableView* m_grid;
    QCheckBox* m_dateCheck;
    QDateEdit* m_date;
    QLabel* m_total;
    QLabel* m_selected;
};
