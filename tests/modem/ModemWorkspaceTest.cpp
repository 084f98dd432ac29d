// SPDX-License-Identifier: GPL-3.0-or-later
// The program's telephony on a modem line chosen in conf.ini: a known customer rings, the call
// window shows the customer, the missed call is logged with number and customer; the settings
// screen shows the modem read-only; settings that cannot work are refused naming the key.
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "support/FakeModem.h"
#include "telephony/LineEngine.h"
#include "telephony/ModemVoiceBox.h"
#include "telephony/StartupFakes.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmInCall.h"
#include "telephony/ui/TfrmSysConf.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

// Drives the telephony workspace against a fake serial modem named in conf.ini, then checks that a
// modem setting which cannot work stops start-up. The first test follows one unanswered call from
// the first ring to the logged row, and then reads the settings dialog. It needs the sample
// database, because the caller's number must resolve to a stored customer. The clock is virtual,
// so ring timing is advanced by hand rather than waited for. Both tests end by calling shutdown()
// on the workspace they started.
TEST(ModemWorkspace, KnownCustomerRingsAndTheMissedCallIsLoggedWithTheCustomer)
{
    ProgramFolderFixture f(DatabaseSetup{true, {}}); // the sample shop: 王建国 is 13905912345
    FakeModem modem(f.folder.path());
    // The modem reports why it could not start, so a failure names the cause instead of a bare
    // false.
    ASSERT_TRUE(modem.isRunning()) << modem.startError().toStdString();
    ScopedScriptedPrompter prompter;
    FakeLineBar bar;
    FakeEngineDisplay display;
    QWidget host;
    // Both keys must be written before start(), which reads them to choose the modem box and its
    // port.
    f.conf.writeString("other", "voicebox", "modem");
    f.conf.writeString("modem", "ports", modem.port());

    auto telephony = std::make_unique<TelephonyWorkspace>(f.context, bar, display, &host);
    // On failure the prompts the workspace raised are printed, since start() gives its reason
    // through the prompter.
    ASSERT_TRUE(telephony->start()) << prompter.shown.join('\n').toStdString();
    auto* box = dynamic_cast<ModemVoiceBox*>(telephony->voiceBox());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(telephony->engine()->LineCount(), 1);
    // The line connects asynchronously; waiting up to five seconds for the connected state keeps
    // the rings from arriving before the line listens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->lineStatus()[0].state == "已连接"; }, 5000))
        << box->lineStatus()[0].state.toStdString();
    TfrmInCall* window = telephony->callWindows()->window(0);
    ASSERT_NE(window, nullptr);

    // The first ring, then the caller ID, then the rings go on until the caller gives up.
    modem.ring();
    // One second passes between the first ring and the caller ID lines.
    f.clock.advance(1000);
    modem.sendLines({"DATE = 0321", "TIME = 1405", "NMBR = 13905912345", "NAME = WANG"});
    // The window must both be visible and show the customer found for the number, so a visible
    // window with no lookup done yet does not pass.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->isVisible() && window->customerName() == "王建国"; }, 5000))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith("来电号码13905912345..."))
        << window->windowTitle().toStdString();
    f.clock.advance(4000);
    modem.ring();
    // The second ring is counted before time jumps, so the jump below starts from a known ring
    // count of two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return telephony->engine()->line(0).RingCount == 2; }, 5000));
    // With no further ring, advancing by the ring gap plus one engine poll lets the engine see
    // that the rings have stopped. The call then ends unanswered, the window hides and the call is
    // logged.
    f.clock.advance(ModemVoiceBox::RingGapMs + LineEngine::PollIntervalMs);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(f.folder
                  .scalar("select call_tel||'|'||cust_name||'|'||call_type||'|'||status||'|'||if_record from "
                          "call_info where preserve8 is null")
                  .toString(),
              "13905912345|王建国|0|0|0");

    // The settings screen shows the modem and its commands, read-only.
    TfrmSysConf dialog(f.context, *telephony->engine(), *telephony->telephoneSettings());
    auto* table = dialog.findChild<QTableWidget*>("modemLines");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << table->item(0, c)->text();
    // One row per modem line: line index, port, voice support and connection state.
    EXPECT_EQ(cells, (QStringList{"0", modem.port(), "支持语音", "已连接"}));
    // NoEditTriggers is what makes the table read-only; a user cannot change a cell.
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    auto* init = dialog.findChild<QLineEdit*>("modemInit");
    ASSERT_NE(init, nullptr);
    // Only the port was configured, so the init and caller ID commands shown are the ones the box
    // uses when conf.ini gives none.
    EXPECT_EQ(init->text(), "ATE0V1");
    EXPECT_TRUE(init->isReadOnly());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("modemCallerId")->text(), "AT+VCID=1");
    // Only when this environment variable is set is the dialog shown: page 2 is saved as a picture
    // to the path the variable holds.
    if (const QByteArray shot = qgetenv("QUORVEL_SCREENSHOT"); !shot.isEmpty()) {
        dialog.findChild<QTabWidget*>("pages")->setCurrentIndex(2);
        dialog.resize(640, 420);
        dialog.show();
        QTest::qWait(50);
        dialog.grab().save(QString::fromLocal8Bit(shot));
    }
    telephony->shutdown();
}

// The callerid value lacks the AT prefix, so start-up refuses it: no voice box is made, the line
// bar shows no device, and the first prompt names the section, the key and the value.
TEST(ModemWorkspace, SettingsThatCannotWorkAreRefusedNamingTheKey)
{
    ProgramFolderFixture f;
    ScopedScriptedPrompter prompter;
    FakeLineBar bar;
    FakeEngineDisplay display;
    QWidget host;
    f.conf.writeString("other", "voicebox", "modem");
    f.conf.writeString("modem", "ports", "/dev/ttyACM0");
    f.conf.writeString("modem", "callerid", "VCID=1");

    TelephonyWorkspace telephony(f.context, bar, display, &host);
    // The result of start() is not asserted; the refusal is checked through its effects below.
    telephony.start();
    EXPECT_EQ(telephony.voiceBox(), nullptr);
    EXPECT_EQ(bar.buttons, QStringList{"no device"});
    ASSERT_FALSE(prompter.shown.isEmpty());
    EXPECT_TRUE(prompter.shown.first().contains("配置文件中 [modem] 的 callerid 的值“VCID=1”不是 AT 命令"))
        << prompter.shown.first().toStdString();
    telephony.shutdown();
}
