// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TMainForm.h"

#include "app/DataFolder.h"
#include "app/DialNumber.h"
#include "app/LookupLists.h"
#include "app/ui/ActionTable.h"
#include "app/ui/DialPad.h"
#include "app/ui/LineButtonBar.h"
#include "app/ui/ManualLauncher.h"
#include "app/ui/TFrmPWDModify.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmUserManager.h"
#include "common/Clock.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "maintenance/ui/TMsgForm.h"
#include "maintenance/ui/TfrmUpdate.h"
#include "telephony/LineEngine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Shows `menu` only while it offers a visible entry, itself or in a sub-menu, and does the same for
// its sub-menus; a menu of the administrator's keeps the table's verdict. True when it offers one.
bool showIfOffering(QMenu* menu, const ActionTable& actions)
{
    // Starts false, so a menu with no entries, or with only separators and hidden entries, counts
    // as offering nothing and gets hidden below.
    bool offers = false;
    for (QAction* a : menu->actions()) {
        // The recursive call comes before `||`, so every sub-menu is visited and gets its own
        // visibility set, even after an earlier entry has already made `offers` true.
        if (a->menu())
            offers = showIfOffering(a->menu(), actions) || offers;
        else if (!a->isSeparator() && a->isVisible())
            offers = true;
    }
    // Hidden when nothing is offered; shown when something is, unless the table marks it as an
    // administrator menu, whose entry keeps the visibility the table gave it.
    QAction* entry = menu->menuAction();
    if (!offers)
        entry->setVisible(false);
    else if (!actions.isAdministratorMenu(entry))
        entry->setVisible(true);
    // An administrator menu the table has hidden reports false even though it has entries. A
    // parent whose other entries are all hidden is then hidden as well.
    return offers && entry->isVisible();
}

} // namespace

// Member order matters: buildMenus and the other builders register entries in m_actions, so the
// table must exist before they run. showMenusWithEntries needs the menus and the navigation bar,
// so it runs last.
TMainForm::TMainForm(AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("MainForm"));
    // With no program values, the title falls back to the fixed literal.
    setWindowTitle(m_context.values ? m_context.values->ProductName : QStringLiteral("Quorvel"));
    // No larger than the screen: on a 1366 x 768 counter screen the status bar stays in sight.
    resize(screen() ? QSize(1200, 800).boundedTo(screen()->availableGeometry().size()) : QSize(1200, 800));

    // The central widget holds only the MDI area, with no margins. The dial pad below is parented
    // to it but is not added to its layout.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    layout->addWidget(m_mdi);
    setCentralWidget(central);

    // Owned by this window through the parent pointer and opened over the context's database
    // connection.
    m_lookups = new LookupLists(m_context.db(), this);
    m_actions = new ActionTable(m_context.values, this);
    buildMenus();
    buildApplicationMenu();
    m_lineBar = new LineButtonBar(m_context, this);
    addToolBar(m_lineBar);
    buildNavigationBar();
    m_dialPad = new DialPad(central);
    // Without program values the dial pad gets no history path.
    if (m_context.values)
        m_dialPad->setHistoryPath(DataFolder(m_context.values->ProgramFolder).quickTel());
    // Dial requests from the pad go through the same DialNumber as every other screen. The line
    // bar's quick-dial request only opens the pad.
    connect(m_dialPad, &DialPad::dialRequested, this, &TMainForm::DialNumber);
    connect(m_lineBar, &LineButtonBar::quickDialRequested, this, &TMainForm::showDialPad);
    buildStatusBar();
    setBuiltInHandlers();
    // Nobody has logged in yet: the administrator's entries stay hidden until applyUserRights().
    showMenusWithEntries();
}

TMainForm::~TMainForm()
{
    // Closes every notice, among them those whose click callback (showNotice) captures this
    // window.
    TMsgForm::closeAll();
}

// --------------------------------------------------------------------------------------------
// Menus and bars

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Each main-menu entry turns on its menu's tooltips and is registered as the action's
    // main-menu entry, which is what menuAction() later returns.
    auto entry = [this](QMenu* menu, const char* caption, MainAction action, const char* name) {
        menu->setToolTipsVisible(true);
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        m_actions->addMainMenuEntry(action, a);
        return a;
    };
    // Registers the menu's own menu action, not its entries, as one the table treats as the
    // administrator's.
    auto hiddenFromOthers = [this](QMenu* menu) { m_actions->addAdministratorMenu(menu->menuAction()); };

    QMenu* info = bar->addMenu(QStringLiteral("信息"));
    info->setObjectName(QStringLiteral("mnInfo"));
    entry(info, "客户资料管理", MainAction::CustInfo, "actCustInfo");
    QMenu* exchange = info->addMenu(QStringLiteral("客户资料导入/导出"));
    entry(exchange, "客户资料导入", MainAction::ImportCust, "actImportCust");
    entry(exchange, "客户资料导出", MainAction::ExportCust, "actExportCust");
    // The menu leads where the navigation bar's "菜谱管理" does: an entry that did nothing was a
    // dead end.
    entry(info, "菜谱管理", MainAction::ProductManager, "actMenuManagement");
    // This entry and the navigation bar's "nbSpecialRequirements" button lead to the same action.
    // Its handler is set where the workspace's pages are routed.
    entry(info, "配料管理", MainAction::SpecialRequirements, "actSpecialRequirements");
    entry(info, "备忘录", MainAction::Memo, "actMemo");
    info->addSeparator();
    entry(info, "信息设置 ", MainAction::ExtendConf, "actExtendConf");
    info->addSeparator();
    entry(info, "退出系统", MainAction::Exit, "actExit");

    QMenu* phone = bar->addMenu(QStringLiteral("电话"));
    phone->setObjectName(QStringLiteral("mnPhone"));
    entry(phone, "特殊号码管理", MainAction::CustBlack, "actCustBlack");
    entry(phone, "录音文件清理", MainAction::ClrFiles, "actClrFiles");
    QMenu* phoneSettings = phone->addMenu(QStringLiteral("电话设置"));
    phoneSettings->setObjectName(QStringLiteral("mnPhoneSettings"));
    hiddenFromOthers(phoneSettings);
    entry(phoneSettings, "基本设置", MainAction::SysConf, "actSysConf");
    entry(phoneSettings, "语音信箱管理", MainAction::SpeechBox, "actSpeechBox");
    entry(phoneSettings, "自动语音导航管理", MainAction::SpeechLead, "actSpeechLead");
    entry(phoneSettings, "语音群呼", MainAction::SpeechOut, "actSpeechOut");

    QMenu* sms = bar->addMenu(QStringLiteral("短信"));
    sms->setObjectName(QStringLiteral("mnSms"));
    entry(sms, "发送短信", MainAction::SendSms, "actSendSms");
    QMenu* phones = sms->addMenu(QStringLiteral("手机设置"));
    entry(phones, "手机设置", MainAction::SmsCfg, "actSmsCfg");
    entry(phones, "重新连接手机", MainAction::ReconnectPhones, "actReconnectPhones");
    entry(phones, "查看手机信息", MainAction::PhoneInfo, "actPhoneInfo");

    QMenu* query = bar->addMenu(QStringLiteral("查询"));
    query->setObjectName(QStringLiteral("mnQuery"));
    entry(query, "订单查询", MainAction::OrderQuery, "actOrderQuery");
    entry(query, "客户资料查询", MainAction::CustQuery, "actCustQuery");
    entry(query, "历史通话记录", MainAction::CallHistory, "actCallHistory");
    entry(query, "短信查询", MainAction::SmsQuery, "actSmsQuery");

    QMenu* reports = bar->addMenu(QStringLiteral("报表"));
    reports->setObjectName(QStringLiteral("mnReports"));
    hiddenFromOthers(reports);
    entry(reports, "今日销售统计", MainAction::TodaySales, "actTodaySales");
    entry(reports, "销售排行表", MainAction::SalesRanking, "actSalesRanking");
    entry(reports, "销售趋势表", MainAction::SalesTrend, "actSalesTrend");
    entry(reports, "话务统计", MainAction::CallStats, "actCallStats");

    QMenu* system = bar->addMenu(QStringLiteral("系统"));
    system->setObjectName(QStringLiteral("mnSystem"));
    QMenu* backup = system->addMenu(QStringLiteral("备份/恢复"));
    backup->setObjectName(QStringLiteral("mnBackup"));
    hiddenFromOthers(backup);
    entry(backup, "数据备份", MainAction::Backup, "actBackup");
    entry(backup, "数据恢复", MainAction::Restore, "actRestore");
    entry(backup, "压缩数据库", MainAction::Compress, "actCompress");
    entry(system, "用户管理", MainAction::UserManager, "actUserManager");
    entry(system, "修改登陆密码", MainAction::ChangePassword, "actChangePassword");

    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("mnHelp"));
    entry(help, "使用手册", MainAction::Manual, "actManual");
    entry(help, "软件在线升级", MainAction::OnlineUpdate, "actOnlineUpdate");
    entry(help, "访问公司网站", MainAction::CompanyWeb, "actCompanyWeb");
    help->addSeparator();
    entry(help, "关于...", MainAction::About, "actAbout");

    // Runs after the entries exist: the phone-info entry starts unavailable until a phone is
    // reported connected.
    setPhoneConnected(false);
}

void TMainForm::buildApplicationMenu()
{
    // A separate tool bar with a single button whose menu pops up on press.
    auto* bar = addToolBar(QStringLiteral("应用程序菜单"));
    bar->setObjectName(QStringLiteral("tbApplication"));
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("btAppMenu"));
    button->setText(QStringLiteral("菜单"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("mnApplication"));
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    bar->addWidget(button);

    struct Item
    {
        const char* caption;
        MainAction action;
    };
    // These entries are registered with addEntry, not addMainMenuEntry, so menuAction() never
    // returns them. An action can therefore have several entries here, in the main menu and in the
    // navigation bar.
    const auto group = [&](const char* title, std::initializer_list<Item> items) {
        QMenu* sub = menu->addMenu(QString::fromUtf8(title));
        sub->setToolTipsVisible(true);
        for (const Item& item : items)
            m_actions->addEntry(item.action, sub->addAction(QString::fromUtf8(item.caption)));
    };
    group("信息", {{"客户资料管理", MainAction::CustInfo},
                   {"客户资料导入", MainAction::ImportCust},
                   {"客户资料导出", MainAction::ExportCust},
                   {"菜谱管理", MainAction::ProductManager},
                   {"备忘录", MainAction::Memo},
                   {"信息设置", MainAction::ExtendConf},
                   {"菜谱导入", MainAction::ImportProducts}});
    group("电话", {{"特殊号码管理", MainAction::CustBlack},
                   {"录音文件清理", MainAction::ClrFiles},
                   {"电话基本设置", MainAction::SysConf},
                   {"语音信箱管理", MainAction::SpeechBox},
                   {"自动语音导航管理", MainAction::SpeechLead},
                   {"语音群呼", MainAction::SpeechOut}});
    group("短信", {{"发送短信", MainAction::SendSms},
                   {"手机设置", MainAction::SmsCfg},
                   {"重新连接手机", MainAction::ReconnectPhones},
                   {"查看手机信息 ", MainAction::PhoneInfo}});
    group("查询", {{"订单查询", MainAction::OrderQuery},
                   {"客户资料查询", MainAction::CustQuery},
                   {"历史通话记录", MainAction::CallHistory},
                   {"短信查询", MainAction::SmsQuery},
                   {"区号查询", MainAction::AreaCodeQuery},
                   {"手机号归属地查询", MainAction::MobileQuery},
                   {"常用电话查询", MainAction::CommonPhoneQuery}});
    group("报表", {{"今日销售统计", MainAction::TodaySales},
                   {"产品销售排行榜", MainAction::SalesRanking},
                   {"销售趋势图", MainAction::SalesTrend},
                   {"话务统计", MainAction::CallStats}});
    group("系统", {{"用户管理", MainAction::UserManager},
                   {"修改登陆密码", MainAction::ChangePassword},
                   {"数据备份", MainAction::Backup},
                   {"数据恢复", MainAction::Restore},
                   {"压缩数据库", MainAction::Compress}});
    group("帮助", {{"使用手册", MainAction::Manual},
                   {"在线升级", MainAction::OnlineUpdate},
                   {"访问公司网站", MainAction::CompanyWeb},
                   {"关于...", MainAction::About}});
    // A second, flat list of frequently used actions sits at the top level of the application
    // menu. showMenusWithEntries only walks this menu's sub-menus, so these top-level entries are
    // never checked by showIfOffering.
    menu->addSeparator();
    for (const Item& item :
         {Item{"客户资料管理", MainAction::CustInfo}, Item{"备忘录", MainAction::Memo},
          Item{"菜谱管理", MainAction::ProductManager}, Item{"信息设置", MainAction::ExtendConf},
          Item{"客户资料导入", MainAction::ImportCust}, Item{"客户资料导出", MainAction::ExportCust},
          Item{"菜谱导入", MainAction::ImportProducts}})
        m_actions->addEntry(item.action, menu->addAction(QString::fromUtf8(item.caption)));
    menu->addSeparator();
    QAction* exitProgram = menu->addAction(QStringLiteral("退出程序"));
    exitProgram->setObjectName(QStringLiteral("actExitProgram"));
    // The application menu's exit entry leads to the same Exit action as the main menu's.
    m_actions->addEntry(MainAction::Exit, exitProgram);
}

void TMainForm::buildNavigationBar()
{
    auto* dock = new QDockWidget(QStringLiteral("导航"), this);
    dock->setObjectName(QStringLiteral("dockNavigation"));
    // No dock features: the navigation dock cannot be closed, moved or floated.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_navigation = new QToolBox(dock);
    m_navigation->setObjectName(QStringLiteral("nbNavigation"));
    struct Button
    {
        const char* caption;
        const char* hint;
        MainAction action;
        const char* name;
    };
    // Each button is registered with the table like a menu entry. m_panels keeps every page and
    // title so showNavigationPanelsWithEntries can rebuild the tool box from them.
    const auto panel = [&](const char* title, const char* name, std::initializer_list<Button> buttons) {
        auto* page = new QWidget(m_navigation);
        page->setObjectName(QString::fromLatin1(name));
        auto* column = new QVBoxLayout(page);
        for (const Button& b : buttons) {
            auto* button = new QToolButton(page);
            button->setObjectName(QString::fromLatin1(b.name));
            button->setText(QString::fromUtf8(b.caption));
            // A null hint leaves the button without a tooltip.
            if (b.hint)
                button->setToolTip(QString::fromUtf8(b.hint));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setAutoRaise(true);
            m_actions->addEntry(b.action, button);
            column->addWidget(button);
        }
        // The stretch keeps the buttons packed at the top of a tall panel.
        column->addStretch();
        m_navigation->addItem(page, QString::fromUtf8(title));
        m_panels.append({page, QString::fromUtf8(title)});
    };
    panel("常用功能", "pnlCommon",
          {{"今日订单", "查看今天的所有订单", MainAction::TodayOrders, "nbTodayOrders"},
           {"新订单", "增加新订单", MainAction::NewOrder, "nbNewOrder"},
           {"客户资料管理", "管理客户资料", MainAction::CustInfo, "nbCustInfo"},
           {"今日通话记录", "查看今天的通话记录", MainAction::TodayCalls, "nbTodayCalls"},
           {"备忘录", "查看备忘录", MainAction::Memo, "nbMemo"},
           {"送餐结算", "和送餐员结算收款", MainAction::Settlement, "nbSettlement"},
           {"菜谱管理", "管理菜谱", MainAction::ProductManager, "nbProduct"},
           {"点菜特殊要求", "管理点菜的特殊要求，供客户选择，例如菜的口味等", MainAction::SpecialRequirements,
            "nbSpecialRequirements"}});
    panel("报表", "pnlReports",
          {{"今日销售统计", nullptr, MainAction::TodaySales, "nbTodaySales"},
           {"销售排行表", nullptr, MainAction::SalesRanking, "nbSalesRanking"},
           {"销售趋势表", "统计收入的趋势", MainAction::SalesTrend, "nbSalesTrend"},
           {"话务统计", nullptr, MainAction::CallStats, "nbCallStats"}});
    panel("快速查询", "pnlQuickQuery",
          {{"订单查询", nullptr, MainAction::OrderQuery, "nbOrderQuery"},
           {"客户资料查询", nullptr, MainAction::CustQuery, "nbCustQuery"},
           {"通话查询", nullptr, MainAction::CallHistory, "nbCallQuery"},
           {"短信查询", nullptr, MainAction::SmsQuery, "nbSmsQuery"}});
    m_navigation->setMinimumWidth(170);
    dock->setWidget(m_navigation);
    // The bar cannot be closed or moved; its entry in the bars' context menu says so.
    dock->toggleViewAction()->setToolTip(QStringLiteral("导航栏固定在窗口左侧，不能关闭"));
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Only a first choice: showMenusWithEntries, at the end of the constructor, rebuilds the
    // panels and selects index 0 again.
    selectNavigationPanel(0);
}

void TMainForm::selectNavigationPanel(int index)
{
    // The index counts the panels currently in the tool box, not m_panels. After a rebuild that
    // drops an empty panel, index 1 names the next panel still shown.
    m_navigation->setCurrentIndex(index);
}

void TMainForm::buildStatusBar()
{
    // Panel 0 is the line status, panel 1 the logged-in user and panel 2 the gateway.
    // setStatusText, showEvent and setGatewayStatus index m_status by these positions.
    const char* names[] = {"lbLineStatus", "lbUser", "lbGateway"};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(statusBar());
        m_status[i]->setObjectName(QString::fromLatin1(names[i]));
        m_status[i]->setMinimumWidth(i == 2 ? 300 : 200);
        // The gateway's panel is the widest: it takes what the others leave.
        statusBar()->addWidget(m_status[i], i == 2 ? 1 : 0);
    }
}

QAction* TMainForm::menuAction(MainAction action) const
{
    return m_actions->menuAction(action);
}

// The table applies the rights to the entries first; the containers are then shown or hidden from
// the entries' new visibility.
void TMainForm::applyUserRights()
{
    m_actions->applyUserRights();
    showMenusWithEntries();
}

void TMainForm::showMenusWithEntries()
{
    // A menu or panel left with nothing to offer ("电话" for another user) goes too.
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            showIfOffering(top->menu(), *m_actions);
    // Found through the object name set in buildApplicationMenu. The application menu itself is
    // never hidden, only its groups.
    if (auto* applicationMenu = findChild<QMenu*>(QStringLiteral("mnApplication")))
        for (QAction* group : applicationMenu->actions())
            if (group->menu())
                showIfOffering(group->menu(), *m_actions);
    showNavigationPanelsWithEntries();
}

void TMainForm::showNavigationPanelsWithEntries()
{
    // The tool box has no hidden items: the panels are taken out and the ones with an entry the
    // user may use put back, in their order.
    while (m_navigation->count() > 0)
        m_navigation->removeItem(0);
    // The tool box deletes a removed panel's scroll area only later, and until then its event
    // filter stays on the panel: put back at once, the panel would answer two scroll areas.
    for (QScrollArea* old : m_navigation->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
        for (const NavigationPanel& panel : std::as_const(m_panels))
            panel.page->removeEventFilter(old);
    // isHidden reads each button's own hidden flag, so the result does not depend on whether the
    // page is shown at that moment. A panel whose buttons are all hidden is left out.
    for (const NavigationPanel& panel : std::as_const(m_panels)) {
        const QList<QToolButton*> buttons = panel.page->findChildren<QToolButton*>();
        if (std::any_of(buttons.cbegin(), buttons.cend(),
                        [](const QToolButton* b) { return !b->isHidden(); }))
            m_navigation->addItem(panel.page, panel.title);
    }
    // Selects the first panel still present after the rebuild.
    m_navigation->setCurrentIndex(0);
}

void TMainForm::setPhoneConnected(bool connected)
{
    // The text goes with the unavailable state of the phone-info action.
    m_actions->setAvailable(MainAction::PhoneInfo, connected, QStringLiteral("没有连接手机"));
}

// --------------------------------------------------------------------------------------------
// Actions

void TMainForm::setHandler(MainAction action, std::function<void()> handler)
{
    m_actions->setHandler(action, std::move(handler));
}

void TMainForm::message(const QString& text, int icon)
{
    Prompter::instance().message(this, QStringLiteral("提示"), text, QMessageBox::Icon(icon));
}

void TMainForm::trigger(MainAction action)
{
    m_actions->trigger(action);
}

void TMainForm::setBuiltInHandlers()
{
    ProgramValues* values = m_context.values;
    // Goes through close(), so closeEvent still asks for confirmation.
    setHandler(MainAction::Exit, [this] { close(); });
    // The user manager needs the clock; without it the action gets no handler here.
    if (m_context.clock)
        setHandler(MainAction::UserManager, [this] {
            TfrmUserManager dialog(m_context.db(), *m_context.clock, this);
            execWindowModal(dialog);
        });
    // Every handler below reads the program values, so none of them is set when values are absent.
    if (!values)
        return;
    // The user id is read from `values` when the entry is triggered, not when the handler is set.
    // A user who logs in later changes their own password, not that of whoever was current at
    // construction.
    setHandler(MainAction::ChangePassword, [this, values] {
        TFrmPWDModify dialog(m_context.db(), values->CurrentUserId, this);
        execWindowModal(dialog);
    });
    setHandler(MainAction::About, [this, values] {
        TfrmAbout dialog(*values, this);
        execWindowModal(dialog);
    });
    setHandler(MainAction::Manual, [this] { ManualLauncher::open(this); });
    // Online update is offered only when configuration, clock and process runner are all present.
    if (m_context.conf && m_context.clock && m_context.processRunner)
        setHandler(MainAction::OnlineUpdate, [this] { TfrmUpdate::open(m_context, this); });
    // The address is re-read and trimmed at each trigger. fromUserInput accepts a bare host name
    // as a web address.
    setHandler(MainAction::CompanyWeb, [values] {
        if (!values->CompanyWeb.trimmed().isEmpty())
            QDesktopServices::openUrl(QUrl::fromUserInput(values->CompanyWeb.trimmed()));
    });
    // Availability is computed once, here, from the address at that time.
    m_actions->setAvailable(MainAction::CompanyWeb, !values->CompanyWeb.trimmed().isEmpty(),
                            QStringLiteral("未设置公司网站地址（conf.ini 的 [productInfo] companyWeb）"));
}

// --------------------------------------------------------------------------------------------
// Multi-document windows

QMdiSubWindow* TMainForm::FindForm(const QString& name) const
{
    // Creation order makes the earliest-created match win when two windows share a name.
    const auto windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* window : windows)
        if (window->widget() && window->widget()->objectName() == name)
            return window;
    return nullptr;
}

QMdiSubWindow* TMainForm::openDocument(const QString& name, const std::function<QWidget*()>& create)
{
    QMdiSubWindow* window = FindForm(name);
    if (!window) {
        // A factory that returns nullptr opens nothing and the call returns nullptr.
        QWidget* content = create();
        if (!content)
            return nullptr;
        // The name is set on the content widget, which is what FindForm compares, so the next call
        // with the same name finds this window.
        content->setObjectName(name);
        window = m_mdi->addSubWindow(content);
        // Closing deletes the sub-window and its content, so the next call builds a fresh one
        // through `create`.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Both paths, found and created, end activated and maximized.
    m_mdi->setActiveSubWindow(window);
    window->showMaximized();
    return window;
}

// --------------------------------------------------------------------------------------------
// Line bar

void TMainForm::setLineEngine(LineEngine* engine)
{
    // Kept for DialNumber and noticeClicked, and handed to the line bar. It can be null until the
    // telephony start-up sets it.
    m_engine = engine;
    m_lineBar->setLineEngine(engine);
}

void TMainForm::setLineButton(int line, const QString& text, int iconIndex)
{
    m_lineBar->setLineButton(line, text, iconIndex);
}

// --------------------------------------------------------------------------------------------
// Engine display

void TMainForm::setStatusText(const QString& text)
{
    m_status[0]->setText(text);
}

void TMainForm::setGatewayStatus(const QString& text, const QString& details)
{
    m_status[2]->setText(text);
    m_status[2]->setToolTip(details);
}

QString TMainForm::statusText(int panel) const
{
    // Any index outside 0–2 yields an empty string. For example, statusText(3) returns "".
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

void TMainForm::showNotice(const QString& text)
{
    // Without a clock no notice is shown at all.
    if (!m_context.clock)
        return;
    TMsgForm::ShowNotice(text, TMsgForm::Information, *m_context.clock, [this] { noticeClicked(); });
}

void TMainForm::showLastingNotice(const QString& text)
{
    // A warning notice stays until the operator clicks it and has no click callback.
    if (m_context.clock)
        TMsgForm::ShowNotice(text, TMsgForm::Warning, *m_context.clock)->keepUntilClicked();
}

void TMainForm::noticeClicked()
{
    // The window is restored first, so the call windows brought forward next appear over a visible
    // main window.
    restoreApplication();
    if (!m_engine)
        return;
    // Every line whose IncomingFlag is set and that has a view gets that view brought to the
    // front.
    for (int i = 0; i < m_engine->LineCount(); ++i)
        if (m_engine->line(i).IncomingFlag)
            if (LineView* view = m_engine->view(i))
                view->showInFront();
}

bool TMainForm::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TMainForm::restoreApplication()
{
    // Only the minimized bit is cleared. A window that was Maximized | Minimized comes back
    // maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // While the operator works in one of the program's windows (another call's window above all)
    // the keys stay there: the call window that comes up asks for attention itself.
    if (isApplicationActive())
        return;
    raise();
    activateWindow();
}

// --------------------------------------------------------------------------------------------
// Dialling

void TMainForm::DialNumber(const QString& number)
{
    const int line = m_context.values ? m_context.values->CurrentLine : 0;
    // The `::` qualifier selects the free function from DialNumber.h, not this member of the same
    // name. A non-empty result is a text to show the operator; empty means there is nothing to
    // report.
    const QString text = ::DialNumber(m_engine, line, number);
    if (!text.isEmpty())
        message(text, QMessageBox::Warning);
}

void TMainForm::loadDialHistory(const QString& path)
{
    m_dialPad->loadHistory(path);
}

const DialHistory& TMainForm::dialHistory() const
{
    return m_dialPad->history();
}

void TMainForm::showDialPad()
{
    m_dialPad->popUp();
}

void TMainForm::hideDialPad()
{
    m_dialPad->hide();
}

bool TMainForm::isDialPadVisible() const
{
    // The pad's own hidden flag: true once it has been popped up, even while the main window
    // itself is minimized.
    return !m_dialPad->isHidden();
}

// --------------------------------------------------------------------------------------------
// Window

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The user label is set only on the first show. Later shows, and any later change of the
    // current user name, leave it as it is.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_status[1]->setText(QStringLiteral("登陆用户：") +
                         (m_context.values ? m_context.values->CurrentUserName : QString()));
}

QMenu* TMainForm::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    // The base class can return null, hence the check before enabling tooltips.
    if (menu)
        menu->setToolTipsVisible(true);
    return menu;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Every close, the Exit action included, asks first. Ignoring the event keeps the window and
    // the program running.
    if (Prompter::instance().ask(this, QStringLiteral("提示"), QStringLiteral("确定要退出系统吗？")))
        event->accept();
    else
        event->ignore();
}
