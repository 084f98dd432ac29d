// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/MaintenanceSettingsBox.h"

#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

// At 0 the box shows `zeroText` instead of "0 天", through the special value text; the range is 0
// up to `maximum`.
QSpinBox* dayBox(QWidget* parent, const char* name, int maximum, const QString& zeroText)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    box->setSuffix(QStringLiteral(" 天"));
    box->setSpecialValueText(zeroText);
    return box;
}

} // namespace

MaintenanceSettingsBox::MaintenanceSettingsBox(Part part, IniFile& conf, QWidget* parent)
    : QGroupBox(part == Part::AutomaticBackup ? QStringLiteral("自动备份") : QStringLiteral("录音保留"),
                parent),
      m_conf(conf)
{
    setObjectName(part == Part::AutomaticBackup ? QStringLiteral("gbAutoBackup")
                                                : QStringLiteral("gbRetention"));
    // The current [maintenance] values prefill the widgets of the chosen part.
    MaintenanceSettings settings;
    settings.load(conf);
    auto* form = new QFormLayout(this);
    // Only the chosen part's widgets are created; the other part's members stay null. save()
    // relies on this to tell the parts apart.
    if (part == Part::AutomaticBackup) {
        autoBackup = new QCheckBox(QStringLiteral("每天自动备份"), this);
        autoBackup->setObjectName(QStringLiteral("ckAutoBackup"));
        autoBackup->setChecked(settings.autoBackup);
        backupTime = new QTimeEdit(settings.backupTime, this);
        backupTime->setObjectName(QStringLiteral("edBackupTime"));
        backupTime->setDisplayFormat(QStringLiteral("HH:mm"));
        keptBackups = new QSpinBox(this);
        keptBackups->setObjectName(QStringLiteral("edKeepBackups"));
        // At least one automatic backup is always kept.
        keptBackups->setRange(1, MaintenanceSettings::MaxKeptBackups);
        keptBackups->setSuffix(QStringLiteral(" 份"));
        keptBackups->setValue(settings.keptBackups);
        form->addRow(autoBackup);
        form->addRow(QStringLiteral("备份时间："), backupTime);
        form->addRow(QStringLiteral("保留最近的自动备份："), keptBackups);
    } else {
        // 0 days is shown as "随时" for conversion and "不删除" for deletion.
        compressAfterDays =
            dayBox(this, "edCompressDays", MaintenanceSettings::MaxDays, QStringLiteral("随时"));
        compressAfterDays->setValue(settings.compressAfterDays);
        deleteAfterDays =
            dayBox(this, "edDeleteDays", MaintenanceSettings::MaxDays, QStringLiteral("不删除"));
        deleteAfterDays->setValue(settings.deleteAfterDays);
        form->addRow(QStringLiteral("录音转换为mp3："), compressAfterDays);
        form->addRow(QStringLiteral("自动删除多少天前的录音："), deleteAfterDays);
    }
    QPushButton* saveButton = namedButton(this, "btSaveSettings", QStringLiteral("保存设置"));
    connect(saveButton, &QPushButton::clicked, this, &MaintenanceSettingsBox::save);
    form->addRow(saveButton);
}

bool MaintenanceSettingsBox::save()
{
    MaintenanceSettings settings;
    // The section is reloaded from conf.ini before saving. The other part's values, possibly saved
    // by the other window, are then written back unchanged rather than overwritten with old ones.
    settings.load(m_conf);
    // A non-null autoBackup means this box was built as the AutomaticBackup part.
    if (autoBackup) {
        settings.autoBackup = autoBackup->isChecked();
        settings.backupTime = backupTime->time();
        settings.keptBackups = keptBackups->value();
    } else {
        settings.compressAfterDays = compressAfterDays->value();
        settings.deleteAfterDays = deleteAfterDays->value();
    }
    QString error;
    // On failure nothing is confirmed; the error from settings.save is shown below a fixed
    // heading.
    if (!settings.save(m_conf, &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), QStringLiteral("设置未能保存：\n") + error,
                                     QMessageBox::Warning);
        return false;
    }
    Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("设置已保存。"),
                                 QMessageBox::Information);
    return true;
}
