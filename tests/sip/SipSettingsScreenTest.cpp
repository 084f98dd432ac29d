// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppContext.h"
#include "common/ui/Prompter.h"
#include "support/SipNetwork.h"
#include "telephony/LineEngine.h"
#include "telephony/SipVoiceBox.h"
#include "telephony/StartupFakes.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmSysConf.h"

#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Asks the system for a free UDP port on the loopback address by binding to port 0 and reading
// back the port it picked; the socket closes when the function returns, so the caller can bind
// that port again.
int freePort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

} // namespace

// conf.ini chooses SIP lines; the program opens them, the settings screen lists them read-only
// with their registration state, and a line the server refuses says why in the status bar and
// debug.log, never with its password.
TEST(SipWorkspace, SettingsScreenListsTheLinesAndARefusedRegistrationIsReported)
{
    ProgramFolderFixture f;
    ScopedScriptedPrompter prompter;
    FakeLineBar bar;
    FakeEngineDisplay display;
    QWidget host;
    SipNetwork network(freePort()); // answers REGISTER with a refusal: it is no registrar
    // This key selects the SIP box; lines=2 then requires one [sipN] section per line, here an
    // account line and a direct line.
    f.conf.writeString("other", "voicebox", "sip");
    f.conf.writeString("sip", "lines", "2");
    // The SIP and RTP ports each take a fresh freePort() result, so they do not reuse the
    // network's port.
    f.conf.writeString("sip", "port", QString::number(freePort()));
    f.conf.writeString("sip", "rtpport", QString::number(freePort()));
    f.conf.writeString("sip", "soundcard", "0");
    f.conf.writeString("sip1", "type", "account");
    f.conf.writeString("sip1", "server", QStringLiteral("127.0.0.1:%1").arg(network.port()));
    f.conf.writeString("sip1", "user", "201");
    f.conf.writeString("sip1", "password", "s3cret-Pw");
    f.conf.writeString("sip2", "type", "direct");
    f.conf.writeString("sip2", "user", "202");

    auto telephony = std::make_unique<TelephonyWorkspace>(f.context, bar, display, &host);
    // On failure, prints every text the scripted prompter was asked to show, which is where a
    // startup refusal explains itself.
    ASSERT_TRUE(telephony->start()) << prompter.shown.join('\n').toStdString();
    auto* box = dynamic_cast<SipVoiceBox*>(telephony->voiceBox());
    ASSERT_NE(box, nullptr);
    // The engine has one line per configured SIP line, so lines=2 gives two.
    EXPECT_EQ(telephony->engine()->LineCount(), 2);

    const QString refused = QStringLiteral("SIP线路0（201@127.0.0.1:%1）注册失败：").arg(network.port());
    // Registration is refused asynchronously, so the status history is polled for up to 8000 ms;
    // on timeout every status seen so far is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !display.statusHistory.filter(refused).isEmpty(); }, 8000))
        << display.statusHistory.join('\n').toStdString();
    QFile debugLog(f.folder.file("debug.log"));
    ASSERT_TRUE(debugLog.open(QIODevice::ReadOnly));
    const QByteArray logged = debugLog.readAll();
    EXPECT_TRUE(logged.contains("201@127.0.0.1")) << logged.toStdString();

    // The dialog is built on the running engine and its telephone settings, so the table shows the
    // live registration state rather than the file's contents.
    TfrmSysConf dialog(f.context, *telephony->engine(), *telephony->telephoneSettings());
    auto* table = dialog.findChild<QTableWidget*>("sipLines");
    ASSERT_NE(table, nullptr);
    // setCurrentWidget only works here because the table is itself one of the tab pages.
    dialog.findChild<QTabWidget*>("pages")->setCurrentWidget(table);
    ASSERT_EQ(table->rowCount(), 2);
    // Collects the text of every column of row r, so a whole row compares as one list.
    auto row = [table](int r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        return cells;
    };
    // Only the first three columns are compared exactly; the fourth carries the refusal reason,
    // which varies, so only its prefix is checked.
    EXPECT_EQ(row(0).mid(0, 3), (QStringList{"0", "注册", QStringLiteral("201@127.0.0.1:%1").arg(network.port())}));
    EXPECT_TRUE(row(0)[3].startsWith(QStringLiteral("注册失败："))) << row(0)[3].toStdString();
    // The direct line shows its bare user with no server, and a fixed state saying it does not
    // register.
    EXPECT_EQ(row(1), (QStringList{"1", "直连", "202", "直连（不注册）"}));
    // NoEditTriggers is what makes the listing read-only.
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Searches for a fragment of the password, not the whole of it, so even a partly shown
    // password is caught in the status bar, the table or debug.log.
    for (const QString& text : display.statusHistory + row(0) + row(1) + QStringList{QString::fromLocal8Bit(logged)})
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();

    // Saves a screenshot only when the variable is set, to the path it holds; the 50 ms wait lets
    // the shown dialog paint before it is grabbed.
    if (const QByteArray shot = qgetenv("QUORVEL_SCREENSHOT"); !shot.isEmpty()) {
        dialog.resize(640, 420);
        dialog.show();
        QTest::qWait(50);
        dialog.grab().save(QString::fromLocal8Bit(shot));
    }
    // Shuts the workspace down explicitly, before the dialog, host and fakes it uses go out of
    // scope.
    telephony->shutdown();
}
