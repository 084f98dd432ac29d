// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/MaintenanceWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "data/Database.h"
#include "maintenance/MaintenanceSchedule.h"
#include "maintenance/RecordingCompressor.h"
#include "maintenance/ui/DatabaseWindows.h"
#include "maintenance/ui/TFrmClrFiles.h"
#include "telephony/EngineStartup.h"
#include "telephony/LineEngine.h"
#include "telephony/TelephoneSettings.h"
#include "telephony/ui/TelephonyWorkspace.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// How often the compressor looks for wave recordings to convert.
constexpr int CompressIntervalMs = 1'000'000;

// The data folder the lines record into; before the lines are up, the one their settings name.
QString linesDataFolder(const AppContext& context, TelephonyWorkspace* telephony)
{
    // The running workspace's folder wins when it names one. Otherwise the configured settings are
    // loaded and set up, and the program folder is the last fallback when that setup fails.
    if (telephony)
        if (const TelephoneSettings* settings = telephony->telephoneSettings();
            settings && !settings->DataFolder.isEmpty())
            return settings->DataFolder;
    const QString programFolder = context.values ? context.values->ProgramFolder : QString();
    TelephoneSettings settings;
    if (context.conf)
        settings.load(*context.conf);
    return settings.setUpDataFolder(programFolder, nullptr) ? settings.DataFolder : programFolder;
}

QStringList recordingsInProgress(TelephonyWorkspace* telephony)
{
    QStringList files;
    LineEngine* engine = telephony ? telephony->engine() : nullptr;
    // The null check sits in the loop condition, so with no telephony or engine the list comes
    // back empty.
    for (int line = 0; engine && line < engine->LineCount(); ++line)
        if (engine->line(line).RecordHandle != -1)
            files.append(engine->line(line).RecordFile);
    return files;
}

} // namespace

void wireMaintenance(AppContext& context, TMainForm& mainForm, std::function<TelephonyWorkspace*()> telephony)
{
    // Without a database nothing is wired: no handlers, scheduler or compressor.
    if (!context.database)
        return;
    MaintenanceServices services;
    services.database = context.database;
    // Lambdas keep a pointer to the context, so the context must outlive the main form's handlers
    // and timers.
    const AppContext* ctx = &context;
    // telephony() is asked on every call, so the folder follows the lines once they start.
    services.dataFolder = [ctx, telephony] { return linesDataFolder(*ctx, telephony()); };
    services.now = [ctx] { return ctx->clock ? ctx->clock->now() : QDateTime::currentDateTime(); };
    services.endProgram = [] { QCoreApplication::exit(0); };
    services.conf = context.conf;
    services.freeSpaceMb = [](const QString& folder) { return EngineStartup::freeSpaceMb(folder); };

    TMainForm* main = &mainForm;
    // Each handler holds its own copy of services and runs its dialog on the stack, window-modal
    // over the main form.
    mainForm.setHandler(MainAction::Backup, [services, main] {
        TFrmBackup dialog(services, main);
        execWindowModal(dialog);
    });
    mainForm.setHandler(MainAction::Restore, [services, main] {
        TFrmRestore dialog(services, main);
        execWindowModal(dialog);
    });
    mainForm.setHandler(MainAction::Compress, [services, main] {
        TFrmCompress dialog(services, main);
        execWindowModal(dialog);
    });
    mainForm.setHandler(MainAction::ClrFiles, [services, main] {
        TFrmClrFiles dialog(services.database->connection(), services, main);
        execWindowModal(dialog);
    });

    IniFile* conf = context.conf;
    // Maintenance settings are read from the configuration afresh on each call, so the scheduler
    // and compressor see changes without a restart.
    const auto settings = [conf] {
        MaintenanceSettings s;
        if (conf)
            s.load(*conf);
        return s;
    };
    // The scheduler needs the clock, so without one there is no scheduled maintenance; it is owned
    // by the main form.
    if (context.clock) {
        MaintenanceScheduler::Hooks schedule;
        schedule.dataFolder = services.dataFolder;
        Database* database = context.database;
        schedule.liveFile = [database] { return database->filePath(); };
        schedule.settings = settings;
        schedule.notify = [main](const QString& text) { main->showLastingNotice(text); };
        auto* scheduler = new MaintenanceScheduler(context.db(), *context.clock, schedule, &mainForm);
        scheduler->start();
    }

    // Compression needs the process runner; without one the function stops here.
    if (!context.processRunner)
        return;
    RecordingCompressor::Hooks hooks;
    hooks.dataFolder = services.dataFolder;
    hooks.recordingsInProgress = [telephony] { return recordingsInProgress(telephony()); };
    hooks.convertBefore = [settings, ctx] {
        const int days = settings().compressAfterDays;
        const QDateTime now = ctx->clock ? ctx->clock->now() : QDateTime::currentDateTime();
        // With compressAfterDays 7 the cut-off is midnight seven days before today. With 0 or less
        // it is a null QDateTime.
        return days > 0 ? QDateTime(now.date().addDays(-days), QTime(0, 0)) : QDateTime();
    };
    auto* compressor = new RecordingCompressor(context.db(), *context.processRunner, hooks, &mainForm);
    // The timer is a child of the compressor and dies with it. Its first runOnce comes only after
    // the first interval of about 16.7 minutes, not at start.
    auto* timer = new QTimer(compressor);
    timer->setObjectName(QStringLiteral("TmCompress"));
    timer->setInterval(CompressIntervalMs);
    QObject::connect(timer, &QTimer::timeout, compressor, &RecordingCompressor::runOnce);
    timer->start();
}
