// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TMainForm.h"

#include "core/AppContext.h"
#include "app/DataFolder.h"
#include "app/DialNumber.h"
#include "app/LookupLists.h"
#include "core/ProgramValues.h"
#include "app/ui/PhoneIcons.h"
#include "app/ui/TFrmPWDModify.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmUserManager.h"
#include "common/Clock.h"
#include "common/ui/Prompter.h"
#include "maintenance/ui/TMsgForm.h"
#include "telephony/LineEngine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The line buttons show the engine's line breaks (and old carriage returns) as new lines.
QString shownText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The dial pad: a panel floating over the frame; a click on the panel itself (not on one of its
// controls) puts it away.
class DialPadPanel : public QFrame
{
public:
    explicit DialPadPanel(QWidget* parent) : QFrame(parent) {}

protected:
    void mousePressEvent(QMouseEvent*) override { hide(); }
};

} // namespace

TMainForm::TMainForm(AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(m_context.values ? m_context.values->ProductName : QStringLiteral("Quorvel"));
    resize(1200, 800);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    layout->addWidget(m_mdi);
    setCentralWidget(central);

    m_lookups = new LookupLists(m_context.db(), this);
    if (m_context.values)
        m_historyPath = DataFolder(m_context.values->ProgramFolder).quickTel();

    buildMenus();
    buildApplicationMenu();
    m_lineBar = addToolBar(QStringLiteral("线路"));
    m_lineBar->setObjectName(QStringLiteral("tbPhone"));
    m_lineBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_lineBar->setIconSize(QSize(32, 32));
    buildNavigationBar();
    buildDialPad();
    buildStatusBar();
    // Keeps the dial pad in its corner when the frame is resized.
    central->installEventFilter(this);
}

TMainForm::~TMainForm()
{
    if (!m_historyPath.isEmpty())
        m_history.save(m_historyPath);
    TMsgForm::closeAll();
}

// --------------------------------------------------------------------------------------------
// Menus and bars

QAction* TMainForm::addEntry(QMenu* menu, const QString& caption, MainAction action)
{
    QAction* entry = menu->addAction(caption);
    connect(entry, &QAction::triggered, this, [this, action] { trigger(action); });
    if (action == MainAction::PhoneInfo)
        m_phoneInfoActions << entry;
    return entry;
}

QAction* TMainForm::addInert(QMenu* menu, const QString& caption)
{
    return menu->addAction(caption);
}

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto entry = [this](QMenu* menu, const char* caption, MainAction action, const char* name) {
        QAction* a = addEntry(menu, QString::fromUtf8(caption), action);
        a->setObjectName(QString::fromLatin1(name));
        m_menuActions.insert(action, a);
        return a;
    };
    auto hiddenFromOthers = [this](QMenu* menu) { m_adminOnly << menu->menuAction(); };

    QMenu* info = bar->addMenu(QStringLiteral("信息"));
    info->setObjectName(QStringLiteral("mnInfo"));
    entry(info, "客户资料管理", MainAction::CustInfo, "actCustInfo");
    QMenu* exchange = info->addMenu(QStringLiteral("客户资料导入/导出"));
    entry(exchange, "客户资料导入", MainAction::ImportCust, "actImportCust");
    entry(exchange, "客户资料导出", MainAction::ExportCust, "actExportCust");
    addInert(info, QStringLiteral("菜谱管理"))->setObjectName(QStringLiteral("actMenuManagement"));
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

    setPhoneConnected(false);
}

void TMainForm::buildApplicationMenu()
{
    auto* bar = addToolBar(QStringLiteral("应用程序菜单"));
    bar->setObjectName(QStringLiteral("tbApplication"));
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("btAppMenu"));
    button->setText(QStringLiteral("菜单"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("mnApplication"));
    button->setMenu(menu);
    bar->addWidget(button);

    struct Item
    {
        const char* caption;
        MainAction action;
    };
    const auto group = [&](const char* title, std::initializer_list<Item> items) {
        QMenu* sub = menu->addMenu(QString::fromUtf8(title));
        for (const Item& item : items)
            addEntry(sub, QString::fromUtf8(item.caption), item.action);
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
                   {"自动语音导航管理", MainAction::SpeechLead}});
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
    menu->addSeparator();
    for (const Item& item :
         {Item{"客户资料管理", MainAction::CustInfo}, Item{"备忘录", MainAction::Memo},
          Item{"菜谱管理", MainAction::ProductManager}, Item{"信息设置", MainAction::ExtendConf},
          Item{"客户资料导入", MainAction::ImportCust}, Item{"客户资料导出", MainAction::ExportCust},
          Item{"菜谱导入", MainAction::ImportProducts}})
        addEntry(menu, QString::fromUtf8(item.caption), item.action);
    menu->addSeparator();
    addEntry(menu, QStringLiteral("退出程序"), MainAction::Exit)
        ->setObjectName(QStringLiteral("actExitProgram"));
}

void TMainForm::buildNavigationBar()
{
    auto* dock = new QDockWidget(QStringLiteral("导航"), this);
    dock->setObjectName(QStringLiteral("dockNavigation"));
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
    const auto panel = [&](const char* title, const char* name, std::initializer_list<Button> buttons) {
        auto* page = new QWidget(m_navigation);
        page->setObjectName(QString::fromLatin1(name));
        auto* column = new QVBoxLayout(page);
        for (const Button& b : buttons) {
            auto* button = new QToolButton(page);
            button->setObjectName(QString::fromLatin1(b.name));
            button->setText(QString::fromUtf8(b.caption));
            if (b.hint)
                button->setToolTip(QString::fromUtf8(b.hint));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setAutoRaise(true);
            const MainAction action = b.action;
            connect(button, &QToolButton::clicked, this, [this, action] { trigger(action); });
            column->addWidget(button);
        }
        column->addStretch();
        m_navigation->addItem(page, QString::fromUtf8(title));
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
           {"销售趋势表", nullptr, MainAction::SalesTrend, "nbSalesTrend"},
           {"话务统计", nullptr, MainAction::CallStats, "nbCallStats"}});
    panel("快速查询", "pnlQuickQuery",
          {{"订单查询", nullptr, MainAction::OrderQuery, "nbOrderQuery"},
           {"客户资料查询", nullptr, MainAction::CustQuery, "nbCustQuery"},
           {"通话查询", nullptr, MainAction::CallHistory, "nbCallQuery"},
           {"短信查询", nullptr, MainAction::SmsQuery, "nbSmsQuery"}});
    m_navigation->setMinimumWidth(170);
    dock->setWidget(m_navigation);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    selectNavigationPanel(0);
}

void TMainForm::selectNavigationPanel(int index)
{
    m_navigation->setCurrentIndex(index);
}

void TMainForm::buildDialPad()
{
    auto* pad = new DialPadPanel(centralWidget());
    pad->setObjectName(QStringLiteral("pnlDial"));
    pad->setFrameShape(QFrame::StyledPanel);
    pad->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(pad);
    auto* title = new QLabel(QStringLiteral("拨号盘"), pad);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(title);

    auto* numberRow = new QHBoxLayout;
    m_number = new QComboBox(pad);
    m_number->setObjectName(QStringLiteral("cbNumber"));
    m_number->setEditable(true);
    m_number->setInsertPolicy(QComboBox::NoInsert);
    m_number->setMinimumWidth(160);
    m_number->lineEdit()->installEventFilter(this);
    numberRow->addWidget(m_number);
    auto* back = new QToolButton(pad);
    back->setObjectName(QStringLiteral("btBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("回退"));
    connect(back, &QToolButton::clicked, this, [this] {
        QString text = m_number->currentText();
        text.chop(1);
        m_number->setEditText(text);
    });
    numberRow->addWidget(back);
    layout->addLayout(numberRow);

    auto* digits = new QGridLayout;
    const QString keys = QStringLiteral("123456789");
    for (int i = 0; i < 10; ++i) {
        const QChar digit = i < 9 ? keys[i] : QLatin1Char('0');
        auto* key = new QPushButton(QString(digit), pad);
        key->setObjectName(QStringLiteral("bt") + digit);
        key->setAutoDefault(false);
        key->setFixedSize(48, 36);
        connect(key, &QPushButton::clicked, this,
                [this, digit] { m_number->setEditText(m_number->currentText() + digit); });
        digits->addWidget(key, i < 9 ? i / 3 : 3, i < 9 ? i % 3 : 1);
    }
    auto* dial = new QPushButton(QStringLiteral("拨号"), pad);
    dial->setObjectName(QStringLiteral("btDial"));
    dial->setToolTip(QStringLiteral("拨号"));
    dial->setIcon(PhoneIcons::icon(1));
    dial->setFixedHeight(36);
    connect(dial, &QPushButton::clicked, this, &TMainForm::dialFromPad);
    digits->addWidget(dial, 3, 2);
    layout->addLayout(digits);
    pad->adjustSize();
    pad->hide();
    m_dialPad = pad;
}

void TMainForm::buildStatusBar()
{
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
    return m_menuActions.value(action, nullptr);
}

void TMainForm::applyUserRights()
{
    const bool admin = !m_context.values || m_context.values->CurrentUserId == 0;
    for (auto it = m_menuActions.cbegin(); it != m_menuActions.cend(); ++it)
        if (MainActions::hiddenFromOthers(it.key()))
            it.value()->setVisible(admin);
    for (QAction* menu : std::as_const(m_adminOnly))
        menu->setVisible(admin);
}

void TMainForm::setPhoneConnected(bool connected)
{
    for (QAction* a : std::as_const(m_phoneInfoActions))
        a->setEnabled(connected);
}

// --------------------------------------------------------------------------------------------
// Actions

void TMainForm::setHandler(MainAction action, std::function<void()> handler)
{
    m_handlers.insert(action, std::move(handler));
}

void TMainForm::message(const QString& text, int icon)
{
    Prompter::instance().message(this, QStringLiteral("提示"), text, QMessageBox::Icon(icon));
}

void TMainForm::trigger(MainAction action)
{
    const QString refusal =
        MainActions::refusal(action, m_context.values ? m_context.values->CurrentUserId : 0);
    if (!refusal.isEmpty()) {
        message(refusal, QMessageBox::Warning);
        return;
    }
    if (action == MainAction::SysConf && (!m_engine || m_engine->LineCount() <= 0)) {
        message(QStringLiteral("对不起，没有USB电话语音盒，无法对电话进行设置！"), QMessageBox::Warning);
        return;
    }
    if (const auto handler = m_handlers.find(action); handler != m_handlers.end() && *handler) {
        (*handler)();
        return;
    }
    runBuiltIn(action);
}

void TMainForm::runBuiltIn(MainAction action)
{
    ProgramValues* values = m_context.values;
    switch (action) {
    case MainAction::Exit:
        close();
        return;
    case MainAction::UserManager:
        if (m_context.clock) {
            TfrmUserManager dialog(m_context.db(), *m_context.clock, this);
            dialog.exec();
        }
        return;
    case MainAction::ChangePassword: {
        TFrmPWDModify dialog(m_context.db(), values ? values->CurrentUserId : 0, this);
        dialog.exec();
        return;
    }
    case MainAction::About:
        if (values) {
            TfrmAbout dialog(*values, this);
            dialog.exec();
        }
        return;
    case MainAction::Manual:
        if (values)
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(values->ProgramFolder + QStringLiteral("crmhelp.mht")));
        return;
    case MainAction::CompanyWeb:
        if (values && !values->CompanyWeb.trimmed().isEmpty())
            QDesktopServices::openUrl(QUrl::fromUserInput(values->CompanyWeb.trimmed()));
        return;
    default:
        // A screen of a part not built yet: the entry does nothing until it gets a handler.
        return;
    }
}

// --------------------------------------------------------------------------------------------
// Multi-document windows

QMdiSubWindow* TMainForm::FindForm(const QString& name) const
{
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
        QWidget* content = create();
        if (!content)
            return nullptr;
        content->setObjectName(name);
        window = m_mdi->addSubWindow(content);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_mdi->setActiveSubWindow(window);
    window->showMaximized();
    return window;
}

// --------------------------------------------------------------------------------------------
// Line bar

void TMainForm::addLineButton(int channel, const QString& text, int icon, const QString& hint)
{
    const int line = int(m_lineButtons.size());
    LineButton entry;
    entry.button = new QToolButton(m_lineBar);
    entry.button->setObjectName(QStringLiteral("btLine") + QString::number(channel));
    entry.button->setToolTip(hint);
    entry.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    entry.button->setPopupMode(QToolButton::MenuButtonPopup);
    entry.menu = new QMenu(entry.button);
    entry.menu->setObjectName(QStringLiteral("mnLine") + QString::number(channel));
    entry.button->setMenu(entry.menu);
    connect(entry.menu, &QMenu::aboutToShow, this, [this, line] { prepareLineMenu(line); });

    QAction* view = entry.menu->addAction(QStringLiteral("查看通话"));
    view->setObjectName(QStringLiteral("actViewCall"));
    connect(view, &QAction::triggered, this, [this, line] { viewCall(line); });
    QAction* quickDial = entry.menu->addAction(QStringLiteral("快速拨号"));
    quickDial->setObjectName(QStringLiteral("actQuickDial"));
    connect(quickDial, &QAction::triggered, this, &TMainForm::showDialPad);
    QAction* mailbox = entry.menu->addAction(LineMenu::mailboxEntry(0));
    mailbox->setObjectName(QStringLiteral("actMailbox"));
    connect(mailbox, &QAction::triggered, this,
            [this, line] { toggleService(line, LineMenu::Service::Mailbox); });
    QAction* voiceMenu = entry.menu->addAction(LineMenu::voiceMenuEntry(0));
    voiceMenu->setObjectName(QStringLiteral("actVoiceMenu"));
    connect(voiceMenu, &QAction::triggered, this,
            [this, line] { toggleService(line, LineMenu::Service::VoiceMenu); });

    m_lineBar->addWidget(entry.button);
    m_lineButtons.append(entry);
    setLineButton(line, text, icon);
}

void TMainForm::addNoDeviceButton()
{
    if (m_noDevice)
        return;
    m_noDevice = new QToolButton(m_lineBar);
    m_noDevice->setObjectName(QStringLiteral("btNoDevice"));
    m_noDevice->setText(NoDeviceText.toString());
    m_noDevice->setToolTip(NoDeviceHint.toString());
    m_noDevice->setIcon(PhoneIcons::icon(NoDeviceIcon));
    m_noDevice->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_lineBar->addWidget(m_noDevice);
}

QString TMainForm::lineButtonText(int line) const
{
    return line >= 0 && line < m_lineButtons.size() ? m_lineButtons[line].text : QString();
}

int TMainForm::lineButtonIcon(int line) const
{
    return line >= 0 && line < m_lineButtons.size() ? m_lineButtons[line].icon : -1;
}

QToolButton* TMainForm::lineButton(int line) const
{
    return line >= 0 && line < m_lineButtons.size() ? m_lineButtons[line].button : nullptr;
}

void TMainForm::showLineButton(int line)
{
    const LineButton& entry = m_lineButtons[line];
    entry.button->setText(shownText(entry.text));
    entry.button->setIcon(PhoneIcons::icon(entry.icon));
}

void TMainForm::setLineButton(int line, const QString& text, int iconIndex)
{
    if (line < 0 || line >= m_lineButtons.size())
        return;
    m_lineButtons[line].text = text;
    m_lineButtons[line].icon = iconIndex;
    showLineButton(line);
}

QMenu* TMainForm::openLineMenu(int line)
{
    if (line < 0 || line >= m_lineButtons.size())
        return nullptr;
    prepareLineMenu(line);
    return m_lineButtons[line].menu;
}

void TMainForm::prepareLineMenu(int line)
{
    if (m_context.values)
        m_context.values->CurrentLine = line;
    const int mode = m_engine && line < m_engine->LineCount() ? m_engine->line(line).SpeechMode : 0;
    QMenu* menu = m_lineButtons[line].menu;
    menu->findChild<QAction*>(QStringLiteral("actMailbox"))->setText(LineMenu::mailboxEntry(mode));
    menu->findChild<QAction*>(QStringLiteral("actVoiceMenu"))->setText(LineMenu::voiceMenuEntry(mode));
    menu->findChild<QAction*>(QStringLiteral("actQuickDial"))
        ->setEnabled(LineMenu::quickDialEnabled(m_lineButtons[line].icon));
}

void TMainForm::toggleService(int line, LineMenu::Service service)
{
    if (!m_engine || line < 0 || line >= m_engine->LineCount() || line >= m_lineButtons.size())
        return;
    const auto result = LineMenu::toggle(*m_engine, line, service, m_lineButtons[line].text);
    if (!result.ok) {
        Prompter::instance().message(this, QStringLiteral("错误"), result.error, QMessageBox::Critical);
        return;
    }
    m_lineButtons[line].text = result.caption;
    showLineButton(line);
}

void TMainForm::viewCall(int line)
{
    if (!m_engine || line < 0 || line >= m_engine->LineCount())
        return;
    LineView* view = m_engine->view(line);
    if (!view)
        return;
    if (view->isVisible() || lineButtonIcon(line) != LineMenu::IdleIcon) {
        view->showInFront();
        return;
    }
    LineRecord& record = m_engine->line(line);
    QString error;
    const QDate today = m_context.clock ? m_context.clock->now().date() : QDate::currentDate();
    const auto call = LineMenu::latestCallToday(m_context.db(), record.LineNo, today, &error);
    if (!call) {
        if (!error.isEmpty())
            Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        else
            message(QStringLiteral("线路") + QString::number(line) + QStringLiteral("今天无通话记录！"),
                    QMessageBox::Information);
        return;
    }
    // The line is free, so its record can show the old call until the next one comes in.
    record.PhoneNumber = call->callTel;
    record.CallType = call->callType;
    view->setCaption(QString::number(call->lineNo) + QStringLiteral("号线路最近一次通话记录"));
    view->showFirstPage();
    for (CallButton button :
         {CallButton::HangUp, CallButton::NoRecord, CallButton::Reject, CallButton::Answer})
        view->setButtonVisible(button, false);
    view->showInFront();
}

// --------------------------------------------------------------------------------------------
// Engine display

void TMainForm::setStatusText(const QString& text)
{
    m_status[0]->setText(text);
}

void TMainForm::setGatewayStatus(const QString& text)
{
    m_status[2]->setText(text);
}

QString TMainForm::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

void TMainForm::showNotice(const QString& text)
{
    if (!m_context.clock)
        return;
    TMsgForm::ShowNotice(text, TMsgForm::Information, *m_context.clock, [this] { noticeClicked(); });
}

void TMainForm::showLastingNotice(const QString& text)
{
    if (m_context.clock)
        TMsgForm::ShowNotice(text, TMsgForm::Warning, *m_context.clock)->keepUntilClicked();
}

void TMainForm::noticeClicked()
{
    restoreApplication();
    if (!m_engine)
        return;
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
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// --------------------------------------------------------------------------------------------
// Dialling

void TMainForm::DialNumber(const QString& number)
{
    const int line = m_context.values ? m_context.values->CurrentLine : 0;
    const QString text = ::DialNumber(m_engine, line, number);
    if (!text.isEmpty())
        message(text, QMessageBox::Warning);
}

void TMainForm::loadDialHistory(const QString& path)
{
    m_historyPath = path;
    m_history.load(path);
    m_number->clear();
    m_number->addItems(m_history.numbers());
    m_number->setEditText(QString());
}

void TMainForm::showDialPad()
{
    const QRect area = centralWidget()->rect();
    m_dialPad->adjustSize();
    m_dialPad->move(area.right() - m_dialPad->width() - 8, 8);
    m_dialPad->show();
    m_dialPad->raise();
    m_number->setFocus();
}

void TMainForm::hideDialPad()
{
    m_dialPad->hide();
}

bool TMainForm::isDialPadVisible() const
{
    return !m_dialPad->isHidden();
}

void TMainForm::dialFromPad()
{
    const QString number = m_number->currentText().trimmed();
    if (number.size() <= 1)
        return;
    m_history.use(number);
    m_number->clear();
    m_number->addItems(m_history.numbers());
    m_number->setEditText(number);
    DialNumber(number);
    hideDialPad();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dialFromPad();
            return true;
        }
    }
    if (watched == centralWidget() && event->type() == QEvent::Resize && m_dialPad->isVisible())
        m_dialPad->move(centralWidget()->rect().right() - m_dialPad->width() - 8, 8);
    return QMainWindow::eventFilter(watched, event);
}

// --------------------------------------------------------------------------------------------
// Window

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_status[1]->setText(QStringLiteral("登陆用户：") +
                         (m_context.values ? m_context.values->CurrentUserName : QString()));
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (Prompter::instance().ask(this, QStringLiteral("提示"), QStringLiteral("确定要退出系统吗？")))
        event->accept();
    else
        event->ignore();
}
