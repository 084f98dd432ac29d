// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/StartupFakes.h"
#include "telephony/VoiceServices.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmSysConf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The telephone side as the main window hosts it, on simulated lines configured in conf.ini.
struct WorkspaceFixture : ProgramFolderFixture
{
    // Records every message the workspace shows, so tests can compare refusals word for word.
    ScopedScriptedPrompter prompter;
    FakeLineBar bar;
    FakeEngineDisplay display;
    QWidget host;
    // The workspace is built in the constructor body, after the voice box keys are written. It is
    // declared last, so it is destroyed before host, display and bar, which it was given.
    std::unique_ptr<TelephonyWorkspace> telephony;

    explicit WorkspaceFixture(int lines)
    {
        // With zero lines no simulated box is configured. This is the case that shows the "no
        // device" button.
        conf.writeString("other", "voicebox", lines > 0 ? "sim" : "none");
        conf.writeString("other", "simlines", QString::number(lines));
        telephony = std::make_unique<TelephonyWorkspace>(context, bar, display, &host);
    }
};

} // namespace

// Shutdown runs the before-shutdown callback while the engine is still polling, then stops polling
// and closes the box. A second shutdown does nothing more, so the callback logs only one event.
TEST(Workspace, StartsAndStopsTheLinesAfterTheViewsSavedTheirLayouts)
{
    WorkspaceFixture f(2);
    QStringList events;
    f.telephony->setBeforeShutdown([&] {
        events << (f.telephony->engine()->isPolling() ? "views save while the lines run" : "too late");
    });
    ASSERT_TRUE(f.telephony->start());
    // There is one button per channel, each with the idle text and icon 0.
    EXPECT_EQ(f.bar.buttons, (QStringList{"0: 空闲/0/线路0", "1: 空闲/0/线路1"}));
    EXPECT_TRUE(f.telephony->engine()->isPolling());
    auto* box = dynamic_cast<SimVoiceBox*>(f.telephony->voiceBox());
    ASSERT_NE(box, nullptr);
    f.telephony->shutdown();
    f.telephony->shutdown(); // once
    EXPECT_EQ(events, QStringList{"views save while the lines run"});
    EXPECT_FALSE(f.telephony->engine()->isPolling());
    EXPECT_FALSE(box->isOpen());
}

// User id 3 is refused before any dialog opens, and so is a context without program values. On a
// first start ("first" is "1"), start() opens the settings for user 3, who is then refused as
// well.
TEST(Workspace, TelephoneSettingsAreTheAdministratorsOnly)
{
    WorkspaceFixture f(2);
    ASSERT_TRUE(f.telephony->start());
    f.values.CurrentUserId = 3;
    f.telephony->openTelephoneSettings(TfrmSysConf::LinesPage); // refused before any dialog opens
    EXPECT_EQ(f.prompter.shown, QStringList{"只有管理员才可以操作"});

    // Without program values nobody is logged in: refused, not allowed.
    f.prompter.shown.clear();
    f.context.values = nullptr;
    f.telephony->openTelephoneSettings(TfrmSysConf::LinesPage);
    EXPECT_EQ(f.prompter.shown, QStringList{"只有管理员才可以操作"});
    f.context.values = &f.values;

    // The first start opens the settings for whoever logged in: another user is refused too.
    WorkspaceFixture first(2);
    // Overrides the "0" that ProgramFolderFixture writes.
    first.conf.writeString("other", "first", "1");
    first.values.CurrentUserId = 3;
    ASSERT_TRUE(first.telephony->start());
    EXPECT_EQ(first.prompter.shown, QStringList{"只有管理员才可以操作"});
}

TEST(Workspace, SettingsDialogSwitchesLinesAndReportsAMissingFolder)
{
    WorkspaceFixture f(2);
    ASSERT_TRUE(f.telephony->start());
    LineEngine& engine = *f.telephony->engine();
    const bool rejectBefore = engine.line(0).RejectEnabled;

    {
        TfrmSysConf dialog(f.context, engine, *f.telephony->telephoneSettings());
        auto* lines = dialog.findChild<QListWidget*>("lbLines");
        ASSERT_EQ(lines->count(), 2);
        EXPECT_EQ(lines->item(1)->text(), "线路[2]");
        // A workspace started without voice services: their setting says so.
        EXPECT_FALSE(dialog.findChild<QComboBox*>("edSpeechType")->isEnabled());
        EXPECT_EQ(dialog.findChild<QComboBox*>("edSpeechType")->toolTip(), "此功能将在后续版本提供");
        dialog.findChild<QCheckBox*>("cbAutoRej")->setChecked(!rejectBefore);
        dialog.findChild<QComboBox*>("edSpeechType")->setCurrentIndex(1);
        lines->setCurrentRow(1);
        EXPECT_EQ(dialog.findChild<QComboBox*>("edSpeechType")->currentIndex(), engine.line(1).SpeechMode);
        dialog.findChild<QPushButton*>("btCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(engine.line(0).RejectEnabled, !rejectBefore);
    EXPECT_EQ(engine.line(0).SpeechMode, 1);
    EXPECT_EQ(f.folder.scalar("select conf_value from sysconfig where line_no=1 and conf_id=12").toString(),
              "0");

    TfrmSysConf dialog(f.context, engine, *f.telephony->telephoneSettings(), nullptr, TfrmSysConf::OtherPage);
    const QString missing = f.folder.path() + "gone";
    dialog.findChild<QLineEdit*>("edPath")->setText(missing);
    dialog.findChild<QSpinBox*>("edSpeedOff")->setValue(9);
    dialog.findChild<QPushButton*>("btOk")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.prompter.shown, QStringList{"目录" + missing + "/不存在, 请重新指定目录, 否则会无法录音"});
    EXPECT_EQ(f.telephony->telephoneSettings()->speedoff, 5);
    EXPECT_EQ(f.folder.scalar("select conf_value from sysconfig where line_no=1 and conf_id=12").toString(),
              "1");
}

// The voice box set in conf.ini decides the buttons. "none" gives one "no device" button and no
// polling. "sim" gives one button per channel, and a call on channel 0 is shown under a status
// starting "线路1-" after one poll.
TEST(Workspace, TheConfiguredVoiceBoxDecidesTheLineButtons)
{
    for (const int lines : {2, 0}) {
        WorkspaceFixture f(lines);
        ASSERT_TRUE(f.telephony->start()) << lines;
        if (lines == 0) {
            EXPECT_EQ(f.bar.buttons, QStringList{"no device"});
            EXPECT_FALSE(f.telephony->engine()->isPolling());
            continue;
        }
        EXPECT_EQ(f.bar.buttons, (QStringList{"0: 空闲/0/线路0", "1: 空闲/0/线路1"}));
        ASSERT_NE(f.telephony->callWindows()->window(1), nullptr);
        auto* box = dynamic_cast<SimVoiceBox*>(f.telephony->voiceBox());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->startCall(0, "13912345678"));
        f.clock.advance(LineEngine::PollIntervalMs);
        ASSERT_FALSE(f.display.statusHistory.isEmpty());
        EXPECT_TRUE(f.display.statusHistory.first().startsWith("线路1-"))
            << f.display.statusHistory.first().toStdString();
    }
}

// Services that report themselves available enable the speech-type choice, and its tooltip then
// differs from the one shown when no services are available.
TEST(Workspace, SettingsDialogOffersTheVoiceServicesItWasGiven)
{
    WorkspaceFixture f(1);
    // Services that answer (what they do with calls is not this dialog's business).
    class LiveServices : public NullVoiceServices
    {
    public:
        bool available() const override { return true; }
    };
    // The services are set before start(), which is the order this test uses.
    f.telephony->setVoiceServices(std::make_unique<LiveServices>());
    ASSERT_TRUE(f.telephony->start());
    TfrmSysConf dialog(f.context, *f.telephony->engine(), *f.telephony->telephoneSettings());
    auto* speechType = dialog.findChild<QComboBox*>("edSpeechType");
    EXPECT_TRUE(speechType->isEnabled());
    EXPECT_NE(speechType->toolTip(), "此功能将在后续版本提供");
}
