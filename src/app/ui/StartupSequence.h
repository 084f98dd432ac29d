// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class TMainForm;

// The program's start from the creation of the main window on (ProgramStart has taken the data
// folder and opened the database): splash, login, the start-up chores, the SMS start, then the
// workspace and the recording player, which other parts build and main() hands in.
class StartupSequence
{
public:
    using Step = std::function<void(TMainForm&)>;

    explicit StartupSequence(AppContext& context);
    ~StartupSequence();

    // Opens Quorvel.ini, connects the modems and starts the sending thread.
    void setStartSms(Step step) { m_startSms = std::move(step); }
    // Creates the workspace window TfrmFirst and starts the lines (startTelephony).
    void setCreateWorkspace(Step step) { m_createWorkspace = std::move(step); }
    // Creates the shared recording player.
    void setCreatePlayer(Step step) { m_createPlayer = std::move(step); }
    // Logs in as the administrator with this password instead of asking through the login
    // dialog: for proving an installation without anybody at the keyboard. The password is
    // checked like a typed one; a wrong one ends the start.
    void setUnattendedLogin(const QString& administratorPassword) { m_unattendedPassword = administratorPassword; }
    // How long the splash stays (the About window, shown without waiting for input).
    void setSplashMs(int ms) { m_splashMs = ms; }

    // Runs the start and shows the main window. nullptr when the program is to end now, with
    // the exit code in exitCode() (0 when the user chose to leave).
    TMainForm* run();
    int exitCode() const { return m_exitCode; }
    TMainForm* mainForm() const { return m_mainForm.get(); }

private:
    TMainForm* fail(const QString& text);
    void showSplash();

    AppContext& m_context;
    std::unique_ptr<TMainForm> m_mainForm;
    Step m_startSms;
    Step m_createWorkspace;
    Step m_createPlayer;
    std::optional<QString> m_unattendedPassword;
    int m_splashMs = 2000;
    int m_exitCode = 0;
};
