// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "customers/ui/TfrmCommonPhone.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/StartupFakes.h"
#include "telephony/VoiceServices.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmFirst.h"
#include "telephony/ui/TfrmSysConf.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct WorkspaceFixture : ProgramFolderFixture
{
    ScopedScriptedPrompter prompter;
    FakeLineBar bar;
    FakeWindows windows;
    FakeEngineDisplay display;
    CallLogRepository callLog{folder.db()};
    NullVoiceServices voice;
    std::unique_ptr<SimVoiceBox> box;
    std::unique_ptr<LineEngine> engine;

    explicit WorkspaceFixture(int lines)
    {
        if (lines > 0)
            box = std::make_unique<SimVoiceBox>(clock, lines);
        engine = std::make_unique<LineEngine>(box.get(), clock, folder.db(), callLog, voice, display,
                                              EngineSettings{});
    }
    std::unique_ptr<TfrmFirst> workspace()
    {
        return std::make_unique<TfrmFirst>(context, *engine, box.get(), bar);
    }
};

} // namespace

TEST(Workspace, ActionsBringTheirViewsUpOnceAndLaterViewsStayInert)
{
    WorkspaceFixture f(0);
    auto first = f.workspace();
    EXPECT_EQ(first->windowTitle(), "今日通话记录");
    const QList<QPair<const char*, const char*>> actions = {
        {"acQryCust", "客户资料查询"}, {"acQryCall", "历史通话记录"},    {"acQryCommphone", "常用电话查询"},
        {"acQryArea", "区号查询"},     {"acQry130", "手机号归属地查询"}, {"acQrySms", "短信查询"},
        {"acQryOrders", "订单查询"},   {"acSpec", "点菜特殊要求管理"}};
    for (const auto& [name, caption] : actions) {
        ASSERT_NE(first->findChild<QAction*>(name), nullptr) << name;
        EXPECT_EQ(first->findChild<QAction*>(name)->text(), QString::fromUtf8(caption)) << name;
    }

    first->action("acQryArea")->trigger();
    QWidget* areaCodes = first->currentView();
    ASSERT_NE(areaCodes, nullptr);
    EXPECT_EQ(areaCodes->objectName(), "frmAreaCode");
    first->action("acQry130")->trigger();
    EXPECT_EQ(first->currentView()->objectName(), "frmArea130");
    first->action("acQryArea")->trigger();
    EXPECT_EQ(first->currentView(), areaCodes); // the same view again, not a second one

    first->action("acQryCust")->trigger(); // its view comes later: nothing changes
    EXPECT_EQ(first->currentView(), areaCodes);
}

TEST(Workspace, DirectoryDialRequestsReachTheMainWindow)
{
    WorkspaceFixture f(0);
    auto first = f.workspace();
    QSignalSpy dialled(first.get(), &TfrmFirst::dialRequested);
    first->action("acQryCommphone")->trigger();
    auto* phones = first->findChild<TfrmCommonPhone*>();
    ASSERT_NE(phones, nullptr);
    emit phones->dialRequested("110");
    ASSERT_EQ(dialled.count(), 1);
    EXPECT_EQ(dialled.at(0).at(0).toString(), "110");
}

TEST(Workspace, TodayListsAreAskedToRefreshEveryHalfHour)
{
    WorkspaceFixture f(0);
    auto first = f.workspace();
    QSignalSpy refreshes(first.get(), &TfrmFirst::refreshToday);
    f.clock.advance(TfrmFirst::RefreshTodayMs - 1);
    EXPECT_EQ(refreshes.count(), 0);
    f.clock.advance(1);
    EXPECT_EQ(refreshes.count(), 1);
    f.clock.advance(TfrmFirst::RefreshTodayMs);
    EXPECT_EQ(refreshes.count(), 2);
    first.reset();
    EXPECT_EQ(f.clock.activeTimers(), 0);
}

TEST(Workspace, InsideTheMainWindowItComesUpMaximised)
{
    WorkspaceFixture f(0);
    QMdiArea area;
    auto* first = new TfrmFirst(f.context, *f.engine, nullptr, f.bar);
    QMdiSubWindow* frame = area.addSubWindow(first);
    frame->showNormal();
    first->action("acQry130")->trigger();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(area.activeSubWindow(), frame);
}

TEST(Workspace, StartsAndStopsTheLines)
{
    WorkspaceFixture f(2);
    auto first = f.workspace();
    QSignalSpy shuttingDown(first.get(), &TfrmFirst::aboutToShutDown);
    ASSERT_TRUE(first->startEngine(f.windows));
    EXPECT_EQ(f.bar.buttons, (QStringList{"0: 空闲/0/线路0", "1: 空闲/0/线路1"}));
    EXPECT_TRUE(f.engine->isPolling());
    first.reset();
    EXPECT_EQ(shuttingDown.count(), 1);
    EXPECT_FALSE(f.engine->isPolling());
    EXPECT_FALSE(f.box->isOpen());
}

TEST(Workspace, SettingsDialogSwitchesLinesAndReportsAMissingFolder)
{
    WorkspaceFixture f(2);
    auto first = f.workspace();
    ASSERT_TRUE(first->startEngine(f.windows));
    const bool rejectBefore = f.engine->line(0).RejectEnabled;

    {
        TfrmSysConf dialog(f.context, *f.engine, first->telephoneSettings());
        auto* lines = dialog.findChild<QListWidget*>("lbLines");
        ASSERT_EQ(lines->count(), 2);
        EXPECT_EQ(lines->item(1)->text(), "线路[2]");
        dialog.findChild<QCheckBox*>("cbAutoRej")->setChecked(!rejectBefore);
        dialog.findChild<QComboBox*>("edSpeechType")->setCurrentIndex(1);
        lines->setCurrentRow(1);
        EXPECT_EQ(dialog.findChild<QComboBox*>("edSpeechType")->currentIndex(), f.engine->line(1).SpeechMode);
        dialog.findChild<QPushButton*>("btCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(f.engine->line(0).RejectEnabled, !rejectBefore);
    EXPECT_EQ(f.engine->line(0).SpeechMode, 1);
    EXPECT_EQ(f.folder.scalar("select conf_value from sysconfig where line_no=1 and conf_id=12").toString(),
              "0");

    TfrmSysConf dialog(f.context, *f.engine, first->telephoneSettings(), nullptr, TfrmSysConf::OtherPage);
    const QString missing = f.folder.path() + "gone";
    dialog.findChild<QLineEdit*>("edPath")->setText(missing);
    dialog.findChild<QSpinBox*>("edSpeedOff")->setValue(9);
    dialog.findChild<QPushButton*>("btOk")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.prompter.shown, QStringList{"目录" + missing + "/不存在, 请重新指定目录, 否则会无法录音"});
    EXPECT_EQ(first->telephoneSettings().speedoff, 5);
    EXPECT_EQ(f.folder.scalar("select conf_value from sysconfig where line_no=1 and conf_id=12").toString(),
              "1");
}

TEST(Workspace, TheConfiguredVoiceBoxDecidesTheLineButtons)
{
    for (const char* kind : {"sim", "none"}) {
        WorkspaceFixture f(0);
        f.conf.writeString("other", "voicebox", kind);
        f.conf.writeString("other", "simlines", "2");
        QMdiArea area;
        TelephonyWorkspace telephony(f.context, f.bar, f.display, &area, &area);
        ASSERT_TRUE(telephony.start()) << kind;
        ASSERT_NE(telephony.workspace(), nullptr);
        ASSERT_EQ(area.subWindowList().size(), 1);
        EXPECT_EQ(area.subWindowList().first()->widget(), telephony.workspace());
        EXPECT_TRUE(area.subWindowList().first()->isMaximized());
        if (QString(kind) == "none") {
            EXPECT_EQ(f.bar.buttons, QStringList{"no device"});
            EXPECT_FALSE(telephony.engine()->isPolling());
            continue;
        }
        EXPECT_EQ(f.bar.buttons, (QStringList{"0: 空闲/0/线路0", "1: 空闲/0/线路1"}));
        ASSERT_NE(telephony.callWindows()->window(1), nullptr);
        auto* box = dynamic_cast<SimVoiceBox*>(telephony.voiceBox());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->startCall(0, "13912345678"));
        f.clock.advance(LineEngine::PollIntervalMs);
        ASSERT_FALSE(f.display.statusHistory.isEmpty());
        EXPECT_TRUE(f.display.statusHistory.first().startsWith("线路1-"))
            << f.display.statusHistory.first().toStdString();
    }
}
