// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/MaintenanceSchedule.h"

#include <QGroupBox>

class IniFile;
class QCheckBox;
class QSpinBox;
class QTimeEdit;

// The settings of the housekeeping the program does by itself, in two parts: the daily backup
// (shown in the backup window) and the recordings' retention (in the clean-up window). Each part
// saves the whole [maintenance] section with its own "保存设置" button.
class MaintenanceSettingsBox : public QGroupBox
{
    Q_OBJECT
public:
    enum class Part
    {
        AutomaticBackup,
        RecordingRetention,
    };
    MaintenanceSettingsBox(Part part, IniFile& conf, QWidget* parent = nullptr);

    // Writes the shown values into conf.ini; false with a message shown when it cannot.
    bool save();

    QCheckBox* autoBackup = nullptr;
    QTimeEdit* backupTime = nullptr;
    QSpinBox* keptBackups = nullptr;
    QSpinBox* compressAfterDays = nullptr;
    QSpinBox* deleteAfterDays = nullptr;

private:
    IniFile& m_conf;
};
