// SPDX-License-Identifier: GPL-3.0-or-later
// The product's central job on the real main window: a call rings in on a simulated line, the
// line's call window pops up with the customer, the operator lifts and hangs up, and the call is
// logged with its recording.
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "app/ui/StartupSequence.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TelephonyWiring.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/PasswordHash.h"
#include "common/ui/Prompter.h"
#include "support/TempDataFolder.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/WaveFile.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmInCall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(EndToEnd, IncomingCallPopsUpTheCustomerAndIsLoggedWithItsRecording)
{
    TempDataFolder folder(DatabaseSetup{true, {}});
    folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("open sesame")});
    IniFile conf(folder.file("conf.ini"));
    ASSERT_TRUE(conf.writeString("other", "voicebox", "sim"));
    ASSERT_TRUE(conf.writeInt("other", "simlines", 2));
    ASSERT_TRUE(conf.writeInt("other", "first", 0));

    ProgramValues values;
    values.ProgramFolder = folder.path();
    values.loadFromConf(conf);
    VirtualClock clock(QDateTime::currentDateTime());
    ScopedScriptedPrompter prompter;
    AppContext context{&folder.database(), &values, &conf, &clock, nullptr};
    StartupSequence startup(context);
    startup.setSplashMs(0);
    std::unique_ptr<TelephonyWorkspace> telephony;
    startup.setCreateWorkspace([&](TMainForm& main) { telephony = startTelephony(context, main); });
    QTimer::singleShot(0, [] {
        QWidget* login = QApplication::activeModalWidget();
        ASSERT_NE(login, nullptr);
        login->findChild<QComboBox*>("cbUser")->setEditText("admin");
        login->findChild<QLineEdit*>("edPassword")->setText("open sesame");
        login->findChild<QAbstractButton*>("btLogin")->click();
    });

    TMainForm* main = startup.run();
    ASSERT_NE(main, nullptr) << prompter.shown.join('|').toStdString();
    ASSERT_NE(telephony, nullptr);
    auto* box = dynamic_cast<SimVoiceBox*>(telephony->voiceBox());
    ASSERT_NE(box, nullptr);
    TfrmInCall* window = telephony->callWindows()->window(0);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());

    // 王建国 of the sample shop calls line 0.
    box->startCall(0, "13905912345");
    clock.advance(400);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "来电号码13905912345... 线路1");
    EXPECT_EQ(window->customerName(), "王建国");
    EXPECT_TRUE(main->statusText(0).startsWith("线路1-")) << main->statusText(0).toStdString();

    box->handsetOffHook(0);
    clock.advance(200);
    clock.advance(6000);
    box->handsetOnHook(0);
    clock.advance(200);
    EXPECT_FALSE(window->isVisible());

    const QVariant callId = folder.scalar("select max(call_id) from call_info where preserve8 is null");
    ASSERT_TRUE(callId.isValid());
    EXPECT_EQ(folder
                  .scalar("select call_tel||'|'||cust_name||'|'||cust_id||'|'||call_type||'|'||status||'|'||"
                          "if_record||'|'||call_dur||'|'||line_no from call_info where call_id=?",
                          {callId})
                  .toString(),
              "13905912345|王建国|1|0|1|1|6|1");
    const QString recording =
        folder.scalar("select rec_file from call_info where call_id=?", {callId}).toString();
    EXPECT_EQ(recording, "wavefile/" + callId.toString() + ".wav"); // below the data folder
    const auto info = WaveFile::readInfo(folder.file(recording));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->durationMs, 6200);

    // A call without caller ID, picked up at the third ring, still brings up its window.
    for (int ring = 0; ring < 3; ++ring) {
        box->ring(0);
        clock.advance(4000);
    }
    EXPECT_FALSE(window->isVisible());
    box->handsetOffHook(0);
    clock.advance(200);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().startsWith("来电号码...")) << window->windowTitle().toStdString();
    EXPECT_EQ(window->customerName(), "未知");

    // The program closes during that call: it is finished and logged with its recording.
    clock.advance(3000);
    const QVariant before = folder.scalar("select count(*) from call_info");
    telephony.reset(); // the lines go before the main window, as in the program
    EXPECT_EQ(folder.scalar("select count(*) from call_info").toInt(), before.toInt() + 1);
    EXPECT_EQ(folder
                  .scalar("select call_tel||'|'||status||'|'||if_record from call_info "
                          "where call_id=(select max(call_id) from call_info)")
                  .toString(),
              "|1|1");
}
