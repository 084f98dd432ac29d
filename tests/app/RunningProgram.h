// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/StartupSequence.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TelephonyWiring.h"
#include "app/ui/TfrmFirst.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/PasswordHash.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "support/TempDataFolder.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The whole program on a demo shop's data folder with two simulated lines: start-up, the
// administrator's login, the main window and the telephony, on a virtual clock. Messages are
// recorded by a scripted prompter instead of being shown.
struct RunningProgram
{
    RunningProgram() : conf(folder.file("conf.ini"))
    {
        folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("open sesame")});
        conf.writeString("other", "voicebox", "sim");
        conf.writeInt("other", "simlines", 2);
        conf.writeInt("other", "first", 0);
        values.ProgramFolder = folder.path();
        values.loadFromConf(conf);
    }

    ~RunningProgram()
    {
        telephony.reset(); // the lines go before the main window, as in the program
    }

    // What the program wires into its main window beside the lines: the call windows' order
    // windows, and any further subsystem (customers, catalogue) the test needs.
    struct Wiring
    {
        std::function<CallWindowOrders(AppContext&, TMainForm&)> orders;
        std::function<void(AppContext&, TMainForm&)> more;
    };

    // Starts the program and logs in; fails when the main window or the lines did not come up.
    testing::AssertionResult start(const Wiring& wiring = {})
    {
        startup.setSplashMs(0);
        startup.setCreateWorkspace([this, wiring](TMainForm& form) {
            telephony = startTelephony(context, form,
                                       wiring.orders ? wiring.orders(context, form) : CallWindowOrders{});
            if (wiring.more)
                wiring.more(context, form);
        });
        QTimer::singleShot(0, [] {
            QWidget* login = QApplication::activeModalWidget();
            if (!login)
                return;
            login->findChild<QComboBox*>("cbUser")->setEditText("admin");
            login->findChild<QLineEdit*>("edPassword")->setText("open sesame");
            login->findChild<QAbstractButton*>("btLogin")->click();
        });
        main = startup.run();
        if (!main)
            return testing::AssertionFailure()
                   << "no main window: " << prompter.shown.join('|').toStdString();
        box = telephony ? dynamic_cast<SimVoiceBox*>(telephony->voiceBox()) : nullptr;
        if (!box)
            return testing::AssertionFailure() << "no simulated lines";
        return testing::AssertionSuccess();
    }

    TfrmInCall* callWindow(int line) const { return telephony->callWindows()->window(line); }
    // Lets the line poll run for `ms` of virtual time.
    void run(int ms) { clock.advance(ms); }

    TempDataFolder folder{DatabaseSetup{true, {}}};
    IniFile conf;
    ProgramValues values;
    VirtualClock clock{QDateTime::currentDateTime()};
    ScopedScriptedPrompter prompter;
    AppContext context{&folder.database(), &values, &conf, &clock, nullptr};
    StartupSequence startup{context};
    std::unique_ptr<TelephonyWorkspace> telephony;
    TMainForm* main = nullptr;
    SimVoiceBox* box = nullptr;
};

// Brings `window` to the front as the operator's click on it does and presses Alt+`key` where its
// focus is; true when `button` took it. The key goes through the window's shortcuts, as the window
// system delivers it: a window that a modal dialog blocks cannot become the active one and takes no
// key. A button shows itself pressed for Qt's fixed 100 ms before it clicks; that is waited out so
// that the click has happened when this returns.
inline testing::AssertionResult pressAltKey(QWidget* window, Qt::Key key, QAbstractButton* button)
{
    window->activateWindow();
    QApplication::processEvents();
    if (QApplication::activeWindow() != window)
        return testing::AssertionFailure() << window->objectName().toStdString() << " cannot be activated";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key, Qt::AltModifier);
    if (!button->isDown())
        return testing::AssertionFailure() << button->text().toStdString() << " did not take the key";
    if (!QTest::qWaitFor([button] { return !button->isDown(); }, 2000))
        return testing::AssertionFailure() << button->text().toStdString() << " stays pressed";
    return testing::AssertionSuccess();
}
