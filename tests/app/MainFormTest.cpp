// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineEngineRig.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "app/ui/TMainForm.h"
#include "common/DateText.h"
#include "common/ui/Prompter.h"
#include "maintenance/ui/TMsgForm.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class MainForm : public ::testing::Test
{
protected:
    MainForm()
    {
        values.ProgramFolder = rig.folder.path();
        values.CurrentUserName = "bob";
    }

    TMainForm& form(int userId = 0)
    {
        values.CurrentUserId = userId;
        m_form = std::make_unique<TMainForm>(context);
        m_form->setLineEngine(rig.engine.get());
        m_form->applyUserRights();
        for (int line = 0; line < 2; ++line)
            m_form->addLineButton(line, " 空闲", 0, "线路" + QString::number(line));
        return *m_form;
    }

    QString dialPadNumber() const { return m_form->findChild<QComboBox*>("cbNumber")->currentText(); }
    void press(const char* button) { m_form->findChild<QAbstractButton*>(button)->click(); }
    // Types the digits into an empty number box and dials.
    void typeAndDial(const QString& digits)
    {
        m_form->findChild<QComboBox*>("cbNumber")->setEditText("");
        for (QChar d : digits)
            m_form->findChild<QAbstractButton*>("bt" + QString(d))->click();
        press("btDial");
    }

    LineEngineRig rig;
    ProgramValues values;
    AppContext context{&rig.folder.database(), &values, nullptr, &rig.clock, nullptr};
    ScopedScriptedPrompter prompter;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(MainForm, OtherUsersDoNotSeeAdministratorEntriesAndAreRefused)
{
    TMainForm& main = form(3);
    for (MainAction hidden :
         {MainAction::ExtendConf, MainAction::CustBlack, MainAction::ClrFiles, MainAction::SysConf,
          MainAction::ExportCust, MainAction::Backup, MainAction::UserManager, MainAction::SalesTrend,
          MainAction::SalesRanking, MainAction::TodaySales})
        EXPECT_FALSE(main.menuAction(hidden)->isVisible()) << main.menuAction(hidden)->text().toStdString();
    for (const char* menu : {"mnReports", "mnPhoneSettings", "mnBackup"})
        EXPECT_FALSE(main.findChild<QMenu*>(menu)->menuAction()->isVisible()) << menu;
    EXPECT_TRUE(main.menuAction(MainAction::ImportCust)->isVisible());
    EXPECT_TRUE(main.menuAction(MainAction::ChangePassword)->isVisible());

    // The handlers refuse even when reached another way (the application menu shows everything).
    QStringList opened;
    const struct
    {
        MainAction action;
        const char* refusal;
    } cases[] = {
        {MainAction::ImportCust, "只有管理员才可以导入"},
        {MainAction::ExportCust, "只有管理员才可以导出"},
        {MainAction::ClrFiles, "只有管理员才可以操作"},
        {MainAction::Backup, "只有管理员才可以操作"},
        {MainAction::Restore, "只有管理员才可以操作"},
        {MainAction::Compress, "只有管理员才可以操作"},
        {MainAction::UserManager, "只有管理员才可以管理用户"},
        {MainAction::ExtendConf, nullptr},
        {MainAction::TodaySales, nullptr},
    };
    for (const auto& c : cases) {
        main.setHandler(c.action, [&] { opened << QString::number(int(c.action)); });
        prompter.shown.clear();
        main.trigger(c.action);
        if (c.refusal) {
            EXPECT_EQ(prompter.shown, QStringList(c.refusal));
            EXPECT_FALSE(opened.contains(QString::number(int(c.action))));
        } else {
            EXPECT_TRUE(prompter.shown.isEmpty());
            EXPECT_TRUE(opened.contains(QString::number(int(c.action))));
        }
    }
}

TEST_F(MainForm, AdministratorSeesEverything)
{
    TMainForm& main = form(0);
    EXPECT_TRUE(main.menuAction(MainAction::UserManager)->isVisible());
    EXPECT_TRUE(main.findChild<QMenu*>("mnReports")->menuAction()->isVisible());
    bool opened = false;
    main.setHandler(MainAction::Backup, [&] { opened = true; });
    main.menuAction(MainAction::Backup)->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(MainForm, TelephoneSettingsNeedALine)
{
    values.CurrentUserId = 0;
    TMainForm main(context);
    bool opened = false;
    main.setHandler(MainAction::SysConf, [&] { opened = true; });
    main.trigger(MainAction::SysConf);
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.shown, QStringList("对不起，没有USB电话语音盒，无法对电话进行设置！"));
    main.setLineEngine(rig.engine.get());
    main.trigger(MainAction::SysConf);
    EXPECT_TRUE(opened);
}

TEST_F(MainForm, DocumentWindowsAreFoundByNameAndOpenedOnce)
{
    TMainForm& main = form();
    int created = 0;
    const auto create = [&] {
        ++created;
        return new QWidget;
    };
    QMdiSubWindow* first = main.openDocument("frmCustInfo", create);
    main.openDocument("frmOther", create);
    EXPECT_EQ(main.openDocument("frmCustInfo", create), first);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), first);
    EXPECT_EQ(main.FindForm("frmcustinfo"), nullptr);
}

TEST_F(MainForm, DialPad)
{
    TMainForm& main = form();
    rig.box.setHeadset(0, true);
    main.show();
    main.showDialPad();
    EXPECT_TRUE(main.isDialPadVisible());

    typeAndDial("1"); // too short: nothing at all
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(main.isDialPadVisible());
    EXPECT_TRUE(main.dialHistory().numbers().isEmpty());
    press("bt3");
    press("btBack");
    EXPECT_EQ(dialPadNumber(), "1");

    typeAndDial("12");
    EXPECT_EQ(prompter.shown, QStringList("无效号码"));
    EXPECT_FALSE(main.isDialPadVisible());

    main.showDialPad();
    typeAndDial("88880001");
    EXPECT_EQ(rig.engine->line(0).LineState, 12);
    main.showDialPad();
    typeAndDial("12");
    EXPECT_EQ(main.dialHistory().numbers(), QStringList({"12", "88880001"}));
    EXPECT_EQ(prompter.shown, QStringList({"无效号码", "无效号码"}));

    // A click on the panel itself puts it away.
    main.showDialPad();
    QTest::mouseClick(main.findChild<QWidget*>("pnlDial"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(main.isDialPadVisible());
}

TEST_F(MainForm, DialHistoryIsSavedWhenTheWindowGoes)
{
    QFile file(rig.folder.file("QuickTel.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("88880009\r\n");
    file.close();
    {
        TMainForm& main = form();
        main.loadDialHistory(rig.folder.file("QuickTel.txt"));
        EXPECT_EQ(main.findChild<QComboBox*>("cbNumber")->count(), 1);
        main.DialNumber("abc"); // not from the pad: the history stays as it is
        main.showDialPad();
        typeAndDial("777");
        m_form.reset();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "777\r\n88880009\r\n");
}

TEST_F(MainForm, ExitAsksFirst)
{
    TMainForm& main = form();
    main.show();
    prompter.answers = {false};
    main.trigger(MainAction::Exit);
    EXPECT_TRUE(main.isVisible());
    prompter.answers = {true};
    main.trigger(MainAction::Exit);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(prompter.shown, QStringList({"确定要退出系统吗？", "确定要退出系统吗？"}));
}

TEST_F(MainForm, StatusBarAndLineButtons)
{
    TMainForm& main = form(5);
    EXPECT_EQ(main.statusText(1), "");
    main.show();
    EXPECT_EQ(main.statusText(1), "登陆用户：bob");
    main.setStatusText("线路1-电话呼入 ");
    main.setGatewayStatus("手机1已连接");
    EXPECT_EQ(main.statusText(0), "线路1-电话呼入 ");
    EXPECT_EQ(main.statusText(2), "手机1已连接");

    main.setLineButton(1, "电话呼入\n启动信箱", 2);
    EXPECT_EQ(main.lineButton(1)->text(), "电话呼入\n启动信箱");
    EXPECT_EQ(main.lineButton(1)->toolTip(), "线路1");
    EXPECT_EQ(main.lineButtonIcon(1), 2);

    TMainForm bare(context);
    bare.addNoDeviceButton();
    const auto* none = bare.findChild<QToolButton*>("btNoDevice");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), " 无设备");
    EXPECT_EQ(none->toolTip(), "未找到USB语音答录盒");
    EXPECT_EQ(bare.lineButtonCount(), 0);
}

TEST_F(MainForm, LineMenuEntriesFollowTheLine)
{
    rig.folder.exec(
        "insert into sysconfig(line_no,conf_id,conf_name,conf_value) values(2,12,'语音服务','0')");
    TMainForm& main = form();
    const auto entry = [](QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); };

    QMenu* menu = main.openLineMenu(1);
    EXPECT_EQ(values.CurrentLine, 1);
    EXPECT_EQ(entry(menu, "actMailbox")->text(), "启动语音信箱");
    EXPECT_EQ(entry(menu, "actVoiceMenu")->text(), "启动语音导航");
    EXPECT_TRUE(entry(menu, "actQuickDial")->isEnabled());

    entry(menu, "actVoiceMenu")->trigger();
    main.openLineMenu(1);
    EXPECT_EQ(entry(menu, "actVoiceMenu")->text(), "停止语音导航");
    EXPECT_EQ(main.lineButtonText(1), " 空闲\n [已启动导航]");

    // The two services exclude each other.
    entry(menu, "actMailbox")->trigger();
    main.openLineMenu(1);
    EXPECT_EQ(entry(menu, "actMailbox")->text(), "停止语音信箱");
    EXPECT_EQ(entry(menu, "actVoiceMenu")->text(), "启动语音导航");
    EXPECT_EQ(main.lineButtonText(1), " 空闲\n [已启动信箱]");
    EXPECT_EQ(rig.folder.scalar("select conf_value from sysconfig where line_no=2 and conf_id=12").toInt(),
              2);

    main.setLineButton(1, "通话中...", 3);
    main.openLineMenu(1);
    EXPECT_FALSE(entry(menu, "actQuickDial")->isEnabled());
    entry(main.openLineMenu(0), "actQuickDial")->trigger();
    EXPECT_EQ(values.CurrentLine, 0);
    EXPECT_TRUE(main.isDialPadVisible());
}

TEST_F(MainForm, ViewCall)
{
    TMainForm& main = form();
    main.viewCall(0);
    EXPECT_EQ(prompter.shown, QStringList("线路0今天无通话记录！"));
    EXPECT_TRUE(rig.views[0].actions.isEmpty());

    const QDate today = rig.clock.now().date();
    rig.folder.exec(
        "insert into call_info(call_id,start_time,line_no,call_tel,call_type) values(1,?,1,'88880001',1)",
        {DateText::toDbText(QDateTime(today, QTime(8, 0)))});
    main.viewCall(0);
    EXPECT_EQ(rig.views[0].actions,
              QStringList({"caption 1号线路最近一次通话记录", "firstPage", "hangup hidden", "norecord hidden",
                           "reject hidden", "answer hidden", "show", "lookup"}));
    EXPECT_EQ(rig.engine->line(0).PhoneNumber, "88880001");
    EXPECT_EQ(rig.engine->line(0).CallType, 1);

    // A line that is not free shows its window as it is.
    main.setLineButton(1, "通话中...", 3);
    main.viewCall(1);
    EXPECT_EQ(rig.views[1].actions, QStringList({"show", "lookup"}));
}

TEST_F(MainForm, NoticeClickShowsTheAnnouncedCalls)
{
    TMainForm& main = form();
    main.showNotice("有电话[88880001]呼入\n[福建 福州]");
    ASSERT_EQ(TMsgForm::openNotices().size(), 1);
    TMsgForm* notice = TMsgForm::openNotices().first();
    EXPECT_EQ(notice->caption(), "来电提示");
    rig.engine->line(1).IncomingFlag = true;
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(rig.views[0].actions.isEmpty());
    EXPECT_EQ(rig.views[1].actions.value(0), "show");
    EXPECT_EQ(notice->phase(), TMsgForm::Phase::SlidingOut);
    m_form.reset();
    EXPECT_TRUE(TMsgForm::openNotices().isEmpty());
}

} // namespace
