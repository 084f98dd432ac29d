// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway in the running main window: the status panel, the "手机设置" entries and the phone
// information window, on a scripted phone.
#include "app/RunningProgram.h"
#include "app/ui/ActionTable.h"
#include "app/ui/SmsWiring.h"
#include "sms/SmsGateway.h"
#include "sms/ui/TFrmDevInfo.h"
#include "sms/ui/TFrmSendSMS.h"
#include "support/FakeGsmLibrary.h"

#include <QAction>
#include <QTimer>

namespace {

TEST(SmsScreens, TheMainWindowShowsThePhoneAndItsInformation)
{
    // RunningProgram starts the full main window on a data folder of its own.
    RunningProgram p;
    IniFile sms(p.folder.file(QStringLiteral("Quorvel.ini")));
    sms.writeBool(QStringLiteral("modem1"), QStringLiteral("Send"), true);
    sms.writeString(QStringLiteral("modem1"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0"));
    // The phone pointer is taken before the library is moved into wireSms, which happens only when
    // the wiring runs.
    auto library = std::make_unique<FakeGsmLibrary>();
    FakeGsmConnection* phone = library->prepare();
    SmsGateway* gateway = nullptr;
    RunningProgram::Wiring wiring;
    // wiring.more runs during start and captures the gateway that wireSms returns.
    wiring.more = [&](AppContext& context, TMainForm& form) {
        gateway = wireSms(context, form, std::move(library));
    };
    ASSERT_TRUE(p.start(wiring));
    ASSERT_NE(gateway, nullptr);
    // The test polls the main window's status panel until it shows the connection.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return p.main->statusText(2) == QStringLiteral("已连接手机:Acme M35"); }, 5000))
        << p.main->statusText(2).toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return p.main->menuAction(MainAction::PhoneInfo)->isEnabled(); }, 2000));
    EXPECT_TRUE(p.main->menuAction(MainAction::ReconnectPhones)->isEnabled());

    QStringList rows;
    // The information window is modal, so trigger blocks. The zero-delay timer runs inside that
    // dialog's event loop, waits for the data, copies the rows and rejects, which lets trigger
    // return.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TFrmDevInfo*>(QApplication::activeModalWidget());
        if (!window)
            return;
        // Five rows are expected, each prefixed with the port: model, IMEI, firmware, signal and
        // network.
        if (!QTest::qWaitFor([&] { return window->rows().size() == 5; }, 2000))
            ADD_FAILURE() << "the phone information did not arrive";
        rows = window->rows();
        window->reject();
    });
    p.main->trigger(MainAction::PhoneInfo);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("/dev/ttyUSB0|手机型号|Acme M35"),
                                 QStringLiteral("/dev/ttyUSB0|序列号(IMEI)|356938035643809"),
                                 QStringLiteral("/dev/ttyUSB0|固件版本|1.2"),
                                 QStringLiteral("/dev/ttyUSB0|信号强度|70%"),
                                 QStringLiteral("/dev/ttyUSB0|网络|CHINA MOBILE")}));

    // Pulled out: the panel says so and the phone information is no longer offered.
    phone->setGone(true);
    gateway->requestPhoneInfo();
    // The panel text changes only after the next request finds the phone gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.main->statusText(2) == QStringLiteral("连接断开"); }, 2000));
    EXPECT_FALSE(p.main->menuAction(MainAction::PhoneInfo)->isEnabled());
    EXPECT_FALSE(p.main->menuAction(MainAction::ReconnectPhones)->isEnabled());
}

TEST(SmsScreens, TheComposerKeepsItsLastUseAndCallersPresetTheRecipients)
{
    RunningProgram p;
    RunningProgram::Wiring wiring;
    wiring.more = [&](AppContext& context, TMainForm& form) {
        // No connection is prepared here; sending, the settings and the records are enabled
        // regardless.
        wireSms(context, form, std::make_unique<FakeGsmLibrary>());
    };
    ASSERT_TRUE(p.start(wiring));
    ASSERT_TRUE(p.main->menuAction(MainAction::SendSms)->isEnabled());
    EXPECT_TRUE(p.main->menuAction(MainAction::SmsCfg)->isEnabled());
    EXPECT_TRUE(p.main->menuAction(MainAction::SmsQuery)->isEnabled());

    // Schedules a look at whichever composer is modal next, then closes it. It must be called
    // before the trigger, because the trigger blocks until the dialog closes.
    const auto whileOpen = [](std::function<void(TFrmSendSMS&)> look) {
        QTimer::singleShot(0, [look] {
            auto* composer = qobject_cast<TFrmSendSMS*>(QApplication::activeModalWidget());
            if (!composer) {
                ADD_FAILURE() << "no composer";
                return;
            }
            look(*composer);
            composer->reject();
        });
    };
    // The composer is closed with reject here, yet the next opening still shows these recipients
    // and this text.
    whileOpen([](TFrmSendSMS& composer) {
        composer.presetRecipients({QStringLiteral("13800138000")});
        composer.setText(QStringLiteral("明天休息"));
    });
    p.main->trigger(MainAction::SendSms);

    QStringList recipients;
    QString text;
    whileOpen([&](TFrmSendSMS& composer) {
        recipients = composer.recipients();
        text = composer.text();
    });
    p.main->trigger(MainAction::SendSms);
    EXPECT_EQ(recipients, QStringList{QStringLiteral("13800138000")});
    EXPECT_EQ(text, QStringLiteral("明天休息"));

    // The call log and the customer screens preset the recipients and keep the text.
    whileOpen([&](TFrmSendSMS& composer) {
        recipients = composer.recipients();
        text = composer.text();
    });
    // smsSender returns a callable that opens the composer with the given recipients while keeping
    // the last text.
    smsSender (*p.main)(p.main, {QStringLiteral("13900139000")});
    EXPECT_EQ(recipients, QStringList{QStringLiteral("13900139000")});
    EXPECT_EQ(text, QStringLiteral("明天休息"));
}

} // namespace
