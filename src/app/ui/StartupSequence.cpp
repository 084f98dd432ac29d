// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/StartupSequence.h"

#include "core/AppContext.h"
#include "app/DataFolder.h"
#include "app/LookupLists.h"
#include "core/ProgramValues.h"
#include "app/StartupSteps.h"
#include "app/UserAccounts.h"
#include "app/ui/AdminPasswordDialog.h"
#include "app/ui/TFrmLogin.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmAbout.h"
#include "common/Clock.h"
#include "common/ui/Prompter.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>

StartupSequence::StartupSequence(AppContext& context) : m_context(context) {}

StartupSequence::~StartupSequence() = default;

// Reports the error with no parent window, sets exit code 1 and destroys the main form; it returns
// null so run() can end with return fail(...).
TMainForm* StartupSequence::fail(const QString& text)
{
    Prompter::instance().message(nullptr, QStringLiteral("错误"), text, QMessageBox::Critical);
    m_exitCode = 1;
    m_mainForm.reset();
    return nullptr;
}

void StartupSequence::showSplash()
{
    // A duration of zero or less, or a missing clock, skips the splash entirely.
    if (m_splashMs <= 0 || !m_context.clock)
        return;
    TfrmAbout splash(*m_context.values);
    splash.setWindowFlag(Qt::SplashScreen);
    splash.show();
    splash.repaint();
    // Wait without blocking painting: the event loop turns until the clock's timer fires.
    QEventLoop loop;
    Clock& clock = *m_context.clock;
    // The timer id is declared before startTimer so the callback, which captures it by reference,
    // can stop the same timer; exec() returns once the callback calls quit.
    std::optional<Clock::TimerId> timer;
    timer = clock.startTimer(m_splashMs, [&] {
        clock.stopTimer(*timer);
        loop.quit();
    });
    loop.exec();
}

TMainForm* StartupSequence::run()
{
    ProgramValues& values = *m_context.values;
    QSqlDatabase db = m_context.db();
    const DataFolder folder(values.ProgramFolder);

    // The main form exists before the splash and login, and every exit path that returns null
    // resets it.
    m_mainForm = std::make_unique<TMainForm>(m_context);
    showSplash();

    // A new database has no administrator password yet: nobody could log in without one.
    QString error;
    // An empty optional means the check itself failed (error is filled in); false means no
    // password has been set yet.
    const auto passwordSet = UserAccounts::administratorPasswordSet(db, &error);
    if (!passwordSet)
        return fail(error);
    if (!*passwordSet) {
        AdminPasswordDialog dialog(db);
        // Cancelling returns null with exit code 0, which counts as the user choosing to leave.
        if (dialog.exec() != QDialog::Accepted) {
            m_mainForm.reset();
            return nullptr;
        }
    }

    if (m_unattendedPassword) {
        LoginSession session(db);
        // Logs in under the administrator's account name with the given password; any other result
        // ends the start with exit code 1.
        const auto outcome = session.logIn(UserAccounts::administratorName(db), *m_unattendedPassword);
        if (outcome.result != LoginSession::Result::LoggedIn)
            return fail(outcome.message);
        values.CurrentUserId = outcome.userId;
        values.CurrentUserName = outcome.userName;
    } else {
        TFrmLogin login(db, values);
        if (login.exec() != QDialog::Accepted) {
            m_mainForm.reset();
            return nullptr;
        }
    }

    // The online update compares this file with the published version; a stale one would offer
    // the wrong update, so the user hears when it cannot be written.
    if (!StartupSteps::writeVersionFile(folder.versionTxt(), values.FileVersion, &error))
        Prompter::instance().message(nullptr, QStringLiteral("警告"), error, QMessageBox::Warning);
    m_mainForm->applyUserRights();
    // When no index can be read, sending starts from 1.
    values.NextSmsIndex = StartupSteps::nextSmsIndex(db).value_or(1);
    // A missing config folder ends the start; lookup lists that fail to open are only reported,
    // and the start continues.
    if (!folder.ensureConfigDir(&error))
        return fail(error);
    if (!m_mainForm->lookupLists().open(&error))
        Prompter::instance().message(nullptr, QStringLiteral("错误"), error, QMessageBox::Critical);
    m_mainForm->loadDialHistory(folder.quickTel());
    StartupSteps::removeLeftoverUpdate(QCoreApplication::applicationFilePath());
    m_mainForm->setWindowTitle(values.ProductName);
    m_mainForm->hideDialPad();
    // Steps run in a fixed order: SMS, the first navigation panel, the workspace, then the player.
    // Each one is skipped if it was not set.
    if (m_startSms)
        m_startSms(*m_mainForm);
    m_mainForm->selectNavigationPanel(0);

    if (m_createWorkspace)
        m_createWorkspace(*m_mainForm);
    if (m_createPlayer)
        m_createPlayer(*m_mainForm);

    // The frame's centre is moved to the centre of the screen's available area; without a primary
    // screen the window keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_mainForm->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_mainForm->move(frame.topLeft());
    }
    m_mainForm->show();
    return m_mainForm.get();
}
