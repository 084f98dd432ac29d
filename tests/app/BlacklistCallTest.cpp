// SPDX-License-Identifier: GPL-3.0-or-later
// A customer put on the blacklist from the customer screens is refused by the line engine on the
// real main window: the call is rejected, never pops up, and is logged as rejected.
#include "app/ui/CustomersWiring.h"
#include "app/ui/StartupSequence.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TelephonyWiring.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/PasswordHash.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "customers/CustomerRecords.h"
#include "support/TempDataFolder.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmFirst.h"
#include "telephony/ui/TfrmInCall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(EndToEnd, BlacklistedCustomerIsRejectedAndLoggedAsRejected)
{
    TempDataFolder folder(DatabaseSetup{true, {}});
    folder.exec("update users set passwd=? where user_id=0", {PasswordHash::hash("open sesame")});
    IniFile conf(folder.file("conf.ini"));
    ASSERT_TRUE(conf.writeString("other", "voicebox", "sim"));
    ASSERT_TRUE(conf.writeInt("other", "simlines", 2));
    ASSERT_TRUE(conf.writeInt("other", "first", 0));

    // 王建国 of the sample shop goes on the blacklist through the customer operation.
    const int custId = folder.scalar("select cust_id from cust_phone where Tel='13905912345'").toInt();
    ASSERT_TRUE(AddCustomerToSpecialList(folder.db(), custId, SpecialList::Blacklist));

    ProgramValues values;
    values.ProgramFolder = folder.path();
    values.loadFromConf(conf);
    VirtualClock clock(QDateTime::currentDateTime());
    ScopedScriptedPrompter prompter;
    AppContext context{&folder.database(), &values, &conf, &clock, nullptr};
    StartupSequence startup(context);
    startup.setSplashMs(0);
    std::unique_ptr<TelephonyWorkspace> telephony;
    startup.setCreateWorkspace([&](TMainForm& main) {
        telephony = startTelephony(context, main);
        wireCustomers(context, main, telephony.get());
    });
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
    telephony->engine()->line(0).RejectEnabled = true;

    box->startCall(0, "13905912345");
    clock.advance(400);
    clock.advance(400);
    clock.advance(400);
    EXPECT_FALSE(telephony->callWindows()->window(0)->isVisible());
    EXPECT_FALSE(box->isCalling(0));
    const QVariant callId = folder.scalar("select max(call_id) from call_info where preserve8 is null");
    ASSERT_TRUE(callId.isValid());
    // status 2: rejected; nobody talked and nothing was recorded.
    EXPECT_EQ(folder.scalar("select call_tel||'|'||status||'|'||if_record||'|'||call_dur from call_info "
                            "where call_id=?",
                            {callId})
                  .toString(),
              "13905912345|2|0|0");
    telephony.reset();
}
