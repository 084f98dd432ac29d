// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineEngineRig.h"
#include "app/ui/LineButtonBar.h"
#include "app/ui/TMainForm.h"
#include "common/DateText.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "maintenance/ui/TMsgForm.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The captions of the administrator's entries in the application menu "菜单" and the navigation
// bar.
const QStringList kAdministratorEntries = {
    "信息设置",       "特殊号码管理", "录音文件清理", "电话基本设置", "语音信箱管理", "自动语音导航管理", "语音群呼",
    "客户资料导出",   "数据备份",     "数据恢复",     "压缩数据库",   "用户管理",     "今日销售统计",
    "产品销售排行榜", "销售趋势图",   "话务统计",     "销售排行表",   "销售趋势表"};

// The administrator's entries `main` has in the application menu and the navigation bar; with
// `shownOnly`, those it shows.
QStringList administratorEntries(const TMainForm& main, bool shownOnly)
{
    // An entry present both in the menu and in the bar is listed twice, so the shown and
    // unfiltered lists compare entry by entry.
    QStringList entries;
    for (QAction* entry : main.findChild<QMenu*>("mnApplication")->findChildren<QAction*>())
        if (kAdministratorEntries.contains(entry->text()) && (!shownOnly || entry->isVisible()))
            entries << entry->text();
    // Buttons are checked with isHidden(), which reports an explicit hide; isVisible() would also
    // be false while the main window itself is not shown.
    for (QToolButton* entry : main.findChild<QToolBox*>("nbNavigation")->findChildren<QToolButton*>())
        if (kAdministratorEntries.contains(entry->text()) && (!shownOnly || !entry->isHidden()))
            entries << entry->text();
    return entries;
}

QStringList shownAdministratorEntries(const TMainForm& main)
{
    return administratorEntries(main, true);
}

QStringList navigationPanels(const TMainForm& main)
{
    QStringList panels;
    auto* navigation = main.findChild<QToolBox*>("nbNavigation");
    for (int i = 0; i < navigation->count(); ++i)
        panels << navigation->itemText(i);
    return panels;
}

class MainForm : public ::testing::Test
{
protected:
    // Set before form() builds a window, so every window built by a test sees the rig's folder and
    // this user name.
    MainForm()
    {
        values.ProgramFolder = rig.folder.path();
        values.CurrentUserName = "bob";
    }

    // Each call replaces the previous window. The engine is attached before the rights are
    // applied, and the two line buttons are added afterwards with tooltips "线路0" and "线路1".
    TMainForm& form(int userId = 0)
    {
        values.CurrentUserId = userId;
        m_form = std::make_unique<TMainForm>(context);
        m_form->setLineEngine(rig.engine.get());
        m_form->applyUserRights();
        for (int line = 0; line < 2; ++line)
            m_form->lineBar().addLineButton(line, " 空闲", 0, "线路" + QString::number(line));
        return *m_form;
    }

    QString dialPadNumber() const { return m_form->findChild<QComboBox*>("cbNumber")->currentText(); }
    void press(const char* button) { m_form->findChild<QAbstractButton*>(button)->click(); }
    // Types the digits into an empty number box and dials.
    void typeAndDial(const QString& digits)
    {
        // Cleared first, so the clicked digits do not append to text left from an earlier dial.
        m_form->findChild<QComboBox*>("cbNumber")->setEditText("");
        for (QChar d : digits)
            m_form->findChild<QAbstractButton*>("bt" + QString(d))->click();
        press("btDial");
    }

    LineEngineRig rig;
    ProgramValues values;
    // Holds pointers to the rig's database and clock and to values; the tests below that set
    // context.values to nullptr change what windows built afterwards are given.
    AppContext context{&rig.folder.database(), &values, nullptr, &rig.clock, nullptr};
    ScopedScriptedPrompter prompter;
    // Declared last, so the window is destroyed before the rig and the engine it uses.
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(MainForm, OtherUsersDoNotSeeAdministratorEntriesAndAreRefused)
{
    // User 3 is not the administrator (user 0).
    TMainForm& main = form(3);
    for (MainAction hidden :
         {MainAction::ExtendConf, MainAction::CustBlack, MainAction::ClrFiles, MainAction::SysConf,
          MainAction::ExportCust, MainAction::Backup, MainAction::UserManager, MainAction::SalesTrend,
          MainAction::SalesRanking, MainAction::TodaySales})
        EXPECT_FALSE(main.menuAction(hidden)->isVisible()) << main.menuAction(hidden)->text().toStdString();
    // Whole sub-menus whose entries are all for the administrator are hidden, not only their
    // entries.
    for (const char* menu : {"mnReports", "mnPhoneSettings", "mnBackup"})
        EXPECT_FALSE(main.findChild<QMenu*>(menu)->menuAction()->isVisible()) << menu;
    EXPECT_TRUE(main.menuAction(MainAction::ImportCust)->isVisible());
    EXPECT_TRUE(main.menuAction(MainAction::ChangePassword)->isVisible());

    // Nor in the application menu or the navigation bar; what is left empty goes too.
    EXPECT_EQ(shownAdministratorEntries(main), QStringList());
    // The reports panel is removed from the navigation bar.
    EXPECT_EQ(navigationPanels(main), QStringList({"常用功能", "快速查询"}));
    QStringList groups;
    for (QAction* group : main.findChild<QMenu*>("mnApplication")->actions())
        if (group->menu() && group->isVisible())
            groups << group->text();
    EXPECT_EQ(groups, QStringList({"信息", "短信", "查询", "系统", "帮助"}));
    // Every entry of the phone menu is for the administrator, so the now empty menu is hidden as
    // well.
    EXPECT_FALSE(main.findChild<QMenu*>("mnPhone")->menuAction()->isVisible()) << "an empty 电话 menu";
    EXPECT_TRUE(main.findChild<QMenu*>("mnSystem")->menuAction()->isVisible());
}

// No entry is a dead end: a disabled one says why, whichever menu or bar it is in.
TEST_F(MainForm, EveryDisabledEntrySaysWhy)
{
    // The window is rebuilt on each pass, so the company web value is read when the window is
    // constructed.
    for (const QString& web : {QString(), QString("www.example.com")}) {
        values.CompanyWeb = web;
        TMainForm& main = form(0);
        for (QAction* entry : main.findChildren<QAction*>()) {
            if (entry->isEnabled() || entry->isSeparator() || entry->text().isEmpty())
                continue;
            // A plain QAction with the same text carries the tooltip Qt derives from the caption;
            // a disabled entry must carry a different one, an explanation set on purpose.
            const QAction plain(entry->text());
            EXPECT_NE(entry->toolTip(), plain.toolTip()) << entry->text().toStdString();
        }
        for (QToolButton* entry : main.findChildren<QToolButton*>()) {
            if (!entry->isEnabled()) {
                EXPECT_FALSE(entry->toolTip().isEmpty()) << entry->text().toStdString();
            }
        }
        EXPECT_EQ(main.findChild<QToolButton*>("nbMemo")->toolTip(), "此功能将在后续版本提供");
        // "访问公司网站" opens the configured address, or says that none is set.
        QAction* companyWeb = main.menuAction(MainAction::CompanyWeb);
        // The company web entry is enabled exactly when an address is configured.
        EXPECT_EQ(companyWeb->isEnabled(), !web.isEmpty());
        EXPECT_EQ(companyWeb->toolTip().contains("未设置公司网站地址"), web.isEmpty());
        // "菜谱管理" of the 信息 menu leads where the navigation bar's does.
        bool products = false;
        // The 信息 menu entry and the bar entry both trigger the ProductManager handler.
        main.setHandler(MainAction::ProductManager, [&] { products = true; });
        main.findChild<QAction*>("actMenuManagement")->trigger();
        EXPECT_TRUE(products);
    }
}

// Every entry of every menu path (main menu, application menu and its shortcuts, navigation
// bar) that leads to an administrator's action refuses a second user in the handler.
TEST_F(MainForm, EveryPathToAnAdministratorActionRefusesOtherUsers)
{
    TMainForm& main = form(3);
    const QHash<MainAction, QString> refusals = {
        {MainAction::ImportCust, "只有管理员才可以导入"},
        {MainAction::ExportCust, "只有管理员才可以导出"},
        {MainAction::UserManager, "只有管理员才可以管理用户"},
        {MainAction::ClrFiles, "只有管理员才可以操作"},
        {MainAction::Backup, "只有管理员才可以操作"},
        {MainAction::Restore, "只有管理员才可以操作"},
        {MainAction::Compress, "只有管理员才可以操作"},
        {MainAction::ExtendConf, "只有管理员才可以操作"},
        {MainAction::CustBlack, "只有管理员才可以操作"},
        {MainAction::SysConf, "只有管理员才可以操作"},
        {MainAction::SpeechBox, "只有管理员才可以操作"},
        {MainAction::SpeechLead, "只有管理员才可以操作"},
        {MainAction::SpeechOut, "只有管理员才可以操作"},
        {MainAction::TodaySales, "只有管理员才可以操作"},
        {MainAction::SalesRanking, "只有管理员才可以操作"},
        {MainAction::SalesTrend, "只有管理员才可以操作"},
        {MainAction::CallStats, "只有管理员才可以操作"},
    };
    QList<MainAction> opened;
    // Each handler only records its action, so any path that slips past the refusal shows up in
    // opened.
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it) {
        const MainAction action = it.key();
        main.setHandler(action, [&opened, action] { opened << action; });
    }
    main.setHandler(MainAction::CustInfo, [&opened] { opened << MainAction::CustInfo; });

    // The entries of every path, found by their captions.
    const QStringList administratorCaptions = {
        "客户资料导入", "客户资料导出",   "用户管理",     "录音文件清理",     "数据备份",
        "数据恢复",     "压缩数据库",     "信息设置",     "信息设置 ",        "特殊号码管理",
        "基本设置",     "电话基本设置",   "语音信箱管理", "自动语音导航管理", "语音群呼",     "今日销售统计",
        "销售排行表",   "产品销售排行榜", "销售趋势表",   "销售趋势图",       "话务统计"};
    int paths = 0;
    for (QAction* entry : main.findChildren<QAction*>()) {
        if (!administratorCaptions.contains(entry->text()))
            continue;
        ++paths;
        prompter.shown.clear();
        entry->trigger();
        // Each menu action must prompt exactly once; ASSERT stops at the first path that prompts
        // zero or several times.
        ASSERT_EQ(prompter.shown.size(), 1) << entry->text().toStdString();
        EXPECT_TRUE(prompter.shown.first().startsWith("只有管理员才可以")) << entry->text().toStdString();
    }
    for (QToolButton* entry : main.findChildren<QToolButton*>()) {
        if (!administratorCaptions.contains(entry->text()))
            continue;
        ++paths;
        prompter.shown.clear();
        entry->click();
        // Navigation bar buttons all give the generic refusal, whatever the action.
        EXPECT_EQ(prompter.shown, QStringList("只有管理员才可以操作")) << entry->text().toStdString();
    }
    // Main menu, application menu with its sub-menus and shortcuts, navigation bar.
    EXPECT_EQ(paths, 41);
    EXPECT_TRUE(opened.isEmpty());
    // Triggered by action rather than by entry, import, export and user management get their own
    // refusal wording.
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it) {
        prompter.shown.clear();
        main.trigger(it.key());
        EXPECT_EQ(prompter.shown, QStringList(it.value()));
    }
    EXPECT_TRUE(opened.isEmpty());

    // Customer info is not restricted, so its handler runs for user 3.
    main.trigger(MainAction::CustInfo); // open to everybody
    EXPECT_EQ(opened, QList<MainAction>{MainAction::CustInfo});
}

// Before anybody has logged in, and where the program cannot tell who works, no administrator
// entry shows in the "菜单" pop-up or the navigation bar; the administrator's login shows them.
TEST_F(MainForm, AdministratorEntriesShowOnlyOnceTheAdministratorIsKnown)
{
    // Even the administrator's id shows nothing until applyUserRights() has run.
    values.CurrentUserId = 0;
    TMainForm beforeLogin(context);
    EXPECT_EQ(shownAdministratorEntries(beforeLogin), QStringList());
    EXPECT_FALSE(navigationPanels(beforeLogin).contains("报表"));
    beforeLogin.applyUserRights();
    EXPECT_EQ(shownAdministratorEntries(beforeLogin), administratorEntries(beforeLogin, false));
    EXPECT_EQ(navigationPanels(beforeLogin), QStringList({"常用功能", "报表", "快速查询"}));
    EXPECT_TRUE(beforeLogin.findChild<QMenu*>("mnPhone")->menuAction()->isVisible());

    // A copied context with no values stands for a window that cannot tell who is logged in; it is
    // treated as a non-administrator.
    AppContext unknown = context;
    unknown.values = nullptr;
    TMainForm nobody(unknown);
    nobody.applyUserRights();
    EXPECT_EQ(shownAdministratorEntries(nobody), QStringList());
    EXPECT_EQ(navigationPanels(nobody), QStringList({"常用功能", "快速查询"}));
}

TEST_F(MainForm, WithoutALoggedInUserAdministratorActionsAreRefused)
{
    TMainForm& main = form(0);
    bool opened = false;
    main.setHandler(MainAction::Backup, [&] { opened = true; });
    // The window built after this has no values; the pointer is restored before main is triggered
    // below.
    context.values = nullptr;
    TMainForm nobody(context);
    nobody.setHandler(MainAction::Backup, [&] { opened = true; });
    nobody.applyUserRights();
    EXPECT_FALSE(nobody.menuAction(MainAction::Backup)->isVisible());
    nobody.trigger(MainAction::Backup);
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.shown, QStringList("只有管理员才可以操作"));
    context.values = &values;
    main.trigger(MainAction::Backup);
    EXPECT_TRUE(opened);
}

TEST_F(MainForm, EntriesWithoutAScreenAreDisabledUntilTheirHandlerIsSet)
{
    TMainForm& main = form(0);
    const auto entriesOf = [&](const QString& caption) {
        QList<QObject*> entries;
        for (QAction* a : main.findChildren<QAction*>())
            if (a->text() == caption)
                entries << a;
        for (QToolButton* b : main.findChildren<QToolButton*>())
            if (b->text() == caption)
                entries << b;
        return entries;
    };
    const auto enabled = [](QObject* entry) {
        if (auto* a = qobject_cast<QAction*>(entry))
            return a->isEnabled();
        return qobject_cast<QWidget*>(entry)->isEnabled();
    };
    const auto tip = [](QObject* entry) {
        if (auto* a = qobject_cast<QAction*>(entry))
            return a->toolTip();
        return qobject_cast<QWidget*>(entry)->toolTip();
    };

    // "客户资料管理": main menu, application menu, its shortcut and the navigation bar.
    const auto customers = entriesOf("客户资料管理");
    // One caption, four entries: main menu, application menu, its shortcut and the navigation bar.
    ASSERT_EQ(customers.size(), 4);
    for (QObject* entry : customers) {
        EXPECT_FALSE(enabled(entry));
        EXPECT_EQ(tip(entry), "此功能将在后续版本提供");
    }
    // Setting one handler enables every entry for that action and replaces the placeholder
    // tooltip.
    main.setHandler(MainAction::CustInfo, [] {});
    for (QObject* entry : customers) {
        EXPECT_TRUE(enabled(entry));
        EXPECT_NE(tip(entry), "此功能将在后续版本提供");
    }
    EXPECT_EQ(main.findChild<QToolButton*>("nbCustInfo")->toolTip(), "管理客户资料");

    // Screens the main window has itself work from the start.
    for (const char* caption : {"用户管理", "修改登陆密码", "关于...", "退出系统"})
        for (QObject* entry : entriesOf(caption))
            EXPECT_TRUE(enabled(entry)) << caption;

    // The phone information needs its handler and a connected phone.
    QAction* phoneInfo = main.menuAction(MainAction::PhoneInfo);
    // A handler alone leaves this entry disabled; it also needs a connected phone.
    main.setHandler(MainAction::PhoneInfo, [] {});
    EXPECT_FALSE(phoneInfo->isEnabled());
    main.setPhoneConnected(true);
    EXPECT_TRUE(phoneInfo->isEnabled());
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
    // An open name returns the existing sub-window without calling the factory, so created stays
    // at 2 and that window is brought to the front.
    EXPECT_EQ(main.openDocument("frmCustInfo", create), first);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), first);
    // The lookup is by exact name: the lower-case spelling finds nothing.
    EXPECT_EQ(main.FindForm("frmcustinfo"), nullptr);
}

TEST_F(MainForm, DialPad)
{
    TMainForm& main = form();
    rig.box.setHeadset(0, true);
    main.show();
    main.showDialPad();
    EXPECT_TRUE(main.isDialPadVisible());

    // A single digit is dropped silently: no prompt, the pad stays open and the history is
    // unchanged.
    typeAndDial("1"); // too short: nothing at all
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(main.isDialPadVisible());
    EXPECT_TRUE(main.dialHistory().numbers().isEmpty());
    // Back removes the last digit, so "13" becomes "1" again.
    press("bt3");
    press("btBack");
    EXPECT_EQ(dialPadNumber(), "1");

    // Two digits are refused as invalid and the pad is put away.
    typeAndDial("12");
    EXPECT_EQ(prompter.shown, QStringList("无效号码"));
    EXPECT_FALSE(main.isDialPadVisible());

    main.showDialPad();
    typeAndDial("88880001");
    EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::Dialling);
    main.showDialPad();
    typeAndDial("12");
    // Newest first; the second "12" is kept once at the front rather than added again, and the
    // one-digit "1" never entered the history.
    EXPECT_EQ(main.dialHistory().numbers(), QStringList({"12", "88880001"}));
    EXPECT_EQ(prompter.shown, QStringList({"无效号码", "无效号码"}));

    // A click on the panel itself puts it away, and what was typed goes with it.
    main.showDialPad();
    press("bt5");
    // The click at (2, 2) lands on the panel background, not on a button.
    QTest::mouseClick(main.findChild<QWidget*>("pnlDial"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(main.isDialPadVisible());
    main.showDialPad();
    EXPECT_EQ(dialPadNumber(), "");
}

// After "请先拿起话筒" the pad hides; the refused number must not prefix the next one.
TEST_F(MainForm, ARefusedNumberDoesNotPrefixTheNextOne)
{
    TMainForm& main = form();
    main.show();
    main.showDialPad();
    for (const char* key : {"bt1", "bt3", "bt9"})
        press(key);
    press("btDial");
    EXPECT_EQ(prompter.shown, QStringList("请先拿起话筒"));
    EXPECT_FALSE(main.isDialPadVisible());

    rig.box.setHeadset(0, true);
    main.showDialPad();
    // The refused "139" was cleared along with the pad.
    EXPECT_EQ(dialPadNumber(), "");
    for (const char* key : {"bt8", "bt8", "bt8", "bt8", "bt0", "bt0", "bt0", "bt1"})
        press(key);
    press("btDial");
    EXPECT_EQ(rig.engine->line(0).LineState, LineStateCode::Dialling);
    EXPECT_EQ(main.dialHistory().numbers().first(), "88880001");
}

TEST_F(MainForm, DialHistoryIsSavedWhenTheWindowGoes)
{
    // The history file is seeded with one CRLF-terminated number.
    QFile file(rig.folder.file("QuickTel.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("88880009\r\n");
    file.close();
    {
        TMainForm& main = form();
        main.loadDialHistory(rig.folder.file("QuickTel.txt"));
        EXPECT_EQ(main.findChild<QComboBox*>("cbNumber")->count(), 1);
        // A number dialled through the window's own DialNumber, rather than from the pad, is not
        // added to the history.
        main.DialNumber("abc"); // not from the pad: the history stays as it is
        main.showDialPad();
        typeAndDial("777");
        // Destroying the window writes the history, newest first, one number per CRLF line.
        m_form.reset();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "777\r\n88880009\r\n");
}

TEST_F(MainForm, ExitAsksFirst)
{
    TMainForm& main = form();
    main.show();
    // The scripted prompter answers the exit question; false keeps the window open.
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
    // The user field is filled in when the window is shown, not when it is built.
    EXPECT_EQ(main.statusText(1), "");
    main.show();
    EXPECT_EQ(main.statusText(1), "登陆用户：bob");
    main.setStatusText("线路1-电话呼入 ");
    main.setGatewayStatus("手机1已连接");
    EXPECT_EQ(main.statusText(0), "线路1-电话呼入 ");
    EXPECT_EQ(main.statusText(2), "手机1已连接");

    // "\r\n" in the text is shown as "\n"; the tooltip "线路1" comes from addLineButton in form(),
    // and the icon index is stored as given.
    main.setLineButton(1, "电话呼入\r\n启动信箱", 2);
    EXPECT_EQ(main.lineBar().lineButton(1)->text(), "电话呼入\n启动信箱");
    EXPECT_EQ(main.lineBar().lineButton(1)->toolTip(), "线路1");
    EXPECT_EQ(main.lineBar().lineButtonIcon(1), 2);

    // A window with no engine and no line buttons; the no-device button is not counted as a line
    // button.
    TMainForm bare(context);
    bare.lineBar().addNoDeviceButton();
    const auto* none = bare.findChild<QToolButton*>("btNoDevice");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), " 无设备");
    EXPECT_EQ(none->toolTip(), "未找到USB语音答录盒");
    EXPECT_EQ(bare.lineBar().lineButtonCount(), 0);
}

TEST_F(MainForm, LineMenuEntriesFollowTheLine)
{
    // Line number 2 is engine index 1.
    rig.folder.exec(
        "insert into sysconfig(line_no,conf_id,conf_name,conf_value) values(2,12,'语音服务','0')");
    TMainForm& main = form();
    LineButtonBar& bar = main.lineBar();
    const auto entry = [](QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); };

    // Opening a line's menu makes that line the current one.
    QMenu* menu = bar.openLineMenu(1);
    EXPECT_EQ(values.CurrentLine, 1);
    EXPECT_EQ(entry(menu, "actMailbox")->text(), "启动语音信箱");
    EXPECT_EQ(entry(menu, "actVoiceMenu")->text(), "启动语音导航");
    EXPECT_TRUE(entry(menu, "actQuickDial")->isEnabled());

    // A program without voice services: their switches say so and mark nothing.
    for (const char* name : {"actMailbox", "actVoiceMenu"}) {
        EXPECT_FALSE(entry(menu, name)->isEnabled()) << name;
        EXPECT_EQ(entry(menu, name)->toolTip(), "此功能将在后续版本提供") << name;
    }
    // Even when called directly, the toggle only prompts: caption, mode and the stored row all
    // stay the same.
    bar.toggleService(1, LineMenu::Service::Mailbox);
    EXPECT_EQ(prompter.shown, QStringList("此功能将在后续版本提供"));
    EXPECT_EQ(bar.lineButtonText(1), " 空闲");
    EXPECT_EQ(rig.engine->line(1).SpeechMode, 0);
    EXPECT_EQ(rig.folder.scalar("select conf_value from sysconfig where line_no=2 and conf_id=12").toInt(),
              0);

    main.setLineButton(1, "通话中...", 3);
    bar.openLineMenu(1);
    EXPECT_FALSE(entry(menu, "actQuickDial")->isEnabled());
    entry(bar.openLineMenu(0), "actQuickDial")->trigger();
    EXPECT_EQ(values.CurrentLine, 0);
    EXPECT_TRUE(main.isDialPadVisible());
}

TEST_F(MainForm, ViewCall)
{
    TMainForm& main = form();
    LineButtonBar& bar = main.lineBar();
    bar.viewCall(0);
    // The message names the engine index 0, while the stored calls use line_no 1 for this line.
    EXPECT_EQ(prompter.shown, QStringList("线路0今天无通话记录！"));
    EXPECT_TRUE(rig.views[0].actions.isEmpty());

    const QDate today = rig.clock.now().date();
    // line_no 1 is engine index 0, so this call belongs to the line viewed next.
    rig.folder.exec(
        "insert into call_info(call_id,start_time,line_no,call_tel,call_type) values(1,?,1,'88880001',1)",
        {DateText::toDbText(QDateTime(today, QTime(8, 0)))});
    bar.viewCall(0);
    EXPECT_EQ(rig.views[0].actions,
              QStringList({"caption 1号线路最近一次通话记录", "firstPage", "hangup hidden", "norecord hidden",
                           "reject hidden", "answer hidden", "show", "lookup"}));
    // The line takes its number and call type from today's latest logged call.
    EXPECT_EQ(rig.engine->line(0).PhoneNumber, "88880001");
    EXPECT_EQ(rig.engine->line(0).CallType, 1);

    // A line that is not free shows its window as it is.
    main.setLineButton(1, "通话中...", 3);
    bar.viewCall(1);
    // A busy line is only shown and looked up, without the caption and button setup used for a
    // free line.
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
    // The click starts the notice sliding out rather than closing it at once.
    EXPECT_EQ(notice->phase(), TMsgForm::Phase::SlidingOut);
    m_form.reset();
    // Destroying the main window removes every open notice.
    EXPECT_TRUE(TMsgForm::openNotices().isEmpty());
}

} // namespace
