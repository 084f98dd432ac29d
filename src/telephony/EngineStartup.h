// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/NumberLocation.h"
#include "telephony/TelephoneSettings.h"

#include <QString>
#include <functional>
#include <memory>

struct AppContext;
class Clock;
class LineBar;
class LineEngine;
class LineWindowFactory;
class VoiceBox;

// What start-up needs from the screens, kept out of the core as callbacks so that tests can
// answer them. Unset callbacks do nothing, except where said.
struct StartupHooks
{
    // Opens the telephone settings dialog modally on its "其他设置" page.
    std::function<void()> openFirstRunSettings;
    // Opens the recording clean-up dialog modally. Unset: the administrator gets the same
    // low-space warning as every other user.
    std::function<void()> openRecordingCleanup;
    // Shows a message with one OK button.
    std::function<void(const QString& caption, const QString& text)> showMessage;
    // Free space of the volume holding `folder`, in MB; -1 when the folder is on no mounted
    // volume (then the check is skipped). Unset: EngineStartup::freeSpaceMb.
    std::function<qint64(const QString& folder)> freeSpace;
};

// Starts and stops the telephone lines: opens the voice box, gives every channel its persistent
// line number (provisioning channels seen for the first time), creates the call windows and line
// buttons, loads the settings, checks the recording folder's free space and starts the poll.
class EngineStartup
{
public:
    // Calendar entries that started this many days before today, or earlier, go at shutdown.
    static constexpr int CalendarKeepDays = 90;

    // Every reference must outlive this object. `box` is null when no box is configured.
    EngineStartup(AppContext& context, VoiceBox* box, LineEngine& engine, LineBar& bar,
                  StartupHooks hooks = {});

    // Runs every start-up step, creating the call windows with `windows` (which must live until
    // ShutdownEngine). False when a step failed (its message has been shown and is in
    // lastError()); the steps after it were skipped and the poll is not running. Runs once.
    bool StartEngine(LineWindowFactory& windows);
    // Finishes the calls under way and stores their rows (LineEngine::shutdown), frees the call
    // windows, closes the box (once, however often it is called) and removes old calendar entries
    // (a failure is shown and kept in lastError()).
    void ShutdownEngine();

    int NextLineNo() const { return m_nextLineNo; }
    int NextBoxId() const { return m_nextBoxId; }
    // Takes the next mailbox id for a mailbox made elsewhere (the mailbox manager), so that a line
    // seen later never gets the same id.
    int TakeNextBoxId() { return m_nextBoxId++; }
    const AreaCodeCache& AreaCodes() const { return m_areaCodes; }
    TelephoneSettings& settings() { return m_settings; }
    QString lastError() const { return m_lastError; }
    // The callbacks in use; they may be changed until StartEngine runs.
    StartupHooks& hooks() { return m_hooks; }

    // Free space of the volume holding `folder` in MB (bytes / 1024 / 1024), -1 when the folder
    // is on no mounted volume.
    static qint64 freeSpaceMb(const QString& folder);

private:
    void openBox();
    bool moveSampleRowsToToday();
    bool provisionLine(int line);
    bool loadLineSettings(int line);
    bool setUpProgramSettings();
    void checkFreeSpace();
    bool fail(const QString& text);

    AppContext& m_context;
    VoiceBox* m_box;
    LineEngine& m_engine;
    LineBar& m_bar;
    LineWindowFactory* m_windows = nullptr;
    StartupHooks m_hooks;
    TelephoneSettings m_settings;
    AreaCodeCache m_areaCodes;
    int m_lineCount = 0;
    int m_nextLineNo = 1;
    int m_nextBoxId = 1;
    bool m_started = false;
    bool m_shutDown = false;
    QString m_lastError;
};

// The voice box chosen in conf.ini [other]: voicebox "none" (or missing), "sip" (the lines of [sip],
// see SipSettings), "modem" (the modems of [modem], see ModemSettings) or "sim", with simlines
// simulated lines (default 2). Null for none, and null with the reason in *error when the choice
// cannot be made.
std::unique_ptr<VoiceBox> createConfiguredVoiceBox(const AppContext& context, QString* error = nullptr);
