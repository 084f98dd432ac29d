// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/SmsWiring.h"

#include "app/DataFolder.h"
#include "app/MainActions.h"
#include "app/ui/ActionTable.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "core/UserRights.h"
#include "data/Database.h"
#include "sms/GammuLibrary.h"
#include "sms/SmsGateway.h"
#include "sms/ui/SmsCustomerPage.h"
#include "sms/ui/TFrmAddPhone.h"
#include "sms/ui/TFrmDevInfo.h"
#include "sms/ui/TFrmSendSMS.h"
#include "sms/ui/TFrmSmsCfg.h"
#include "sms/ui/TfrmQrySms.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The gateway with what it needs, in the order they must go: the gateway (and its slot threads)
// before the library and the settings it uses.
class SmsPlant : public QObject
{
public:
    // Members are initialised in declaration order, so m_library and ini exist before gateway
    // receives references to them, and gateway is destroyed first. A null library becomes
    // GammuLibrary. The ini path joins ProgramFolder directly with the file name, so ProgramFolder
    // must end with a separator. Because gateway is a member, it is destroyed, and so leaves this
    // object's children, before QObject's destructor deletes children.
    SmsPlant(AppContext& context, std::unique_ptr<GsmLibrary> library, QObject* parent)
        : QObject(parent), m_library(library ? std::move(library) : std::make_unique<GammuLibrary>()),
          ini(context.values->ProgramFolder + QStringLiteral("Quorvel.ini")),
          gateway(*m_library, ini, context.values->ProgramFolder, context.database->filePath(),
                  *context.clock)
    {
        // Found from the main window by the screens that queue messages.
        gateway.setParent(this);
    }

private:
    std::unique_ptr<GsmLibrary> m_library;

public:
    // Public so the handlers that hold the plant can reach the settings and the gateway.
    IniFile ini;
    SmsGateway gateway;
};

// The path is worked out again on every call, so each user loads and saves their own layout.
QString smsLayoutFile(const AppContext& context)
{
    const ProgramValues* values = context.values;
    return DataFolder(values->ProgramFolder).gridLayoutIni(values->CurrentUserId, QStringLiteral("sms"));
}

// "短信查询" in the workspace, made on first use.
void wireSmsRecords(AppContext& context, TMainForm& mainForm)
{
    TfrmFirst* workspace = mainForm.findChild<TfrmFirst*>();
    if (!workspace)
        return;
    // A QPointer makes these hooks do nothing once the main window has been deleted.
    QPointer<TMainForm> main(&mainForm);
    const AppContext* ctx = &context;
    SmsRecordHooks hooks;
    hooks.dial = [main](const QString& number) {
        if (main)
            main->DialNumber(number);
    };
    hooks.sendAgain = [main](QWidget* parent, const QString& number, const QString& text) {
        if (main)
            openSmsComposer(*main, parent, QStringList{number}, text);
    };
    hooks.customers.dial = hooks.dial;
    // The user id and date are read through ctx when the hooks are called, not when they are
    // wired.
    hooks.customers.currentUserId = [ctx] { return ctx->currentUserId(); };
    hooks.customers.sendSms = smsSender(mainForm);
    hooks.isAdministrator = [ctx] { return UserRights::isAdministratorId(ctx->currentUserId()); };
    hooks.today = [ctx] { return ctx->now().date(); };
    const QSqlDatabase db = context.db();
    // Every view made by the factory restores the layout and saves it again when the workspace
    // emits aboutToShutDown; the connection has the view as its context, so it ends with the view.
    workspace->setViewFactory(QStringLiteral("acQrySms"), [db, hooks, ctx, workspace](QWidget* parent) {
        auto* view = new TfrmQrySms(db, hooks, parent);
        view->restoreLayout(smsLayoutFile(*ctx));
        QObject::connect(workspace, &TfrmFirst::aboutToShutDown, view,
                         [view, ctx] { view->saveLayout(smsLayoutFile(*ctx)); });
        return view;
    });
}

} // namespace

void openSmsComposer(TMainForm& mainForm, QWidget* parent, const std::optional<QStringList>& recipients,
                     const std::optional<QString>& text)
{
    QWidget* owner = parent ? parent->window() : &mainForm;
    // SmsPlant makes the gateway a child of the main form, so if wireSms never ran, the user only
    // gets the warning.
    auto* gateway = mainForm.findChild<SmsGateway*>();
    if (!gateway) {
        Prompter::instance().message(owner, QStringLiteral("提示"),
                                     QStringLiteral("短信功能没有启动，不能发送短信"), QMessageBox::Warning);
        return;
    }
    // The composer is created once as a child of the main form and reused after that; the
    // recipient picker is installed only at creation.
    auto* composer = mainForm.findChild<TFrmSendSMS*>();
    if (!composer) {
        composer = new TFrmSendSMS(*gateway, &mainForm);
        const QSqlDatabase db = mainForm.context().db();
        // Returns nullopt when the phone picker dialog is not accepted, which leaves the
        // recipients unchanged.
        composer->setRecipientPicker([db](QWidget* parent) -> std::optional<QStringList> {
            TFrmAddPhone picker(db, parent);
            if (execWindowModal(picker) != QDialog::Accepted)
                return std::nullopt;
            return picker.chosenNumbers();
        });
    }
    if (recipients)
        composer->presetRecipients(*recipients);
    if (text)
        composer->setText(*text);
    // One window for the whole program, shown over the window that asked for it.
    composer->setParent(owner, composer->windowFlags());
    execWindowModal(*composer);
    composer->setParent(&mainForm, composer->windowFlags());
}

std::function<QWidget*(QWidget* parent, int custId)> smsCustomerView(const AppContext& context)
{
    const QSqlDatabase db = context.db();
    return [db](QWidget* parent, int custId) { return smsCustomerPage(db, parent, custId); };
}

std::function<void(QWidget* parent, const QStringList& recipients)> smsSender(TMainForm& mainForm)
{
    QPointer<TMainForm> main(&mainForm);
    return [main](QWidget* parent, const QStringList& recipients) {
        if (main)
            openSmsComposer(*main, parent, recipients);
    };
}

SmsGateway* wireSms(AppContext& context, TMainForm& mainForm, std::unique_ptr<GsmLibrary> library)
{
    // Without a database, program values or clock, nothing is created and the caller gets null.
    if (!context.database || !context.values || !context.clock)
        return nullptr;
    auto* plant = new SmsPlant(context, std::move(library), &mainForm);
    SmsGateway& gateway = plant->gateway;

    // gateway lives inside plant, a child of the main form, so this reference stays valid as long
    // as the connections whose context is mainForm.
    const auto showState = [&mainForm, &gateway] {
        mainForm.setGatewayStatus(gateway.panelText(), gateway.statusDetails());
        mainForm.setPhoneConnected(gateway.phoneInfoAvailable());
        mainForm.actions().setAvailable(MainAction::ReconnectPhones, gateway.reconnectAvailable(),
                                        QStringLiteral("没有连接发送短信的手机"));
    };
    QObject::connect(&gateway, &SmsGateway::menuStateChanged, &mainForm, showState);
    QObject::connect(&gateway, &SmsGateway::phoneInfoChanged, &mainForm, showState);

    mainForm.setHandler(MainAction::SendSms, [&mainForm] { openSmsComposer(mainForm, &mainForm); });
    // Copies of the lambda share one pointer through shared_ptr; the QPointer turns null if the
    // dialog is deleted, so the next call creates a new one.
    auto settings = std::make_shared<QPointer<TFrmSmsCfg>>();
    const QString programFolder = context.values->ProgramFolder;
    mainForm.setHandler(MainAction::SmsCfg, [&mainForm, plant, settings, programFolder] {
        if (!*settings)
            *settings = new TFrmSmsCfg(plant->ini, programFolder, &mainForm);
        (*settings)->reload();
        const bool confirmed = execWindowModal(**settings) == QDialog::Accepted;
        (*settings)->hide();
        // The connections restart only when the settings dialog is accepted.
        if (confirmed)
            plant->gateway.startConnections();
    });
    mainForm.setHandler(MainAction::ReconnectPhones, [&gateway] { gateway.startConnections(); });
    // The phone information window is created once and reused in the same way as the settings
    // dialog.
    auto window = std::make_shared<QPointer<TFrmDevInfo>>();
    mainForm.setHandler(MainAction::PhoneInfo, [&mainForm, &gateway, window] {
        if (!*window)
            *window = new TFrmDevInfo(gateway, &mainForm);
        (*window)->refresh();
        execWindowModal(**window);
    });
    // The slot threads end before the event loop does, aborting a connect or send in progress.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, plant, [&gateway] { gateway.shutdown(); });

    wireSmsRecords(context, mainForm);
    // showState runs right after startConnections, so the status panel and the reconnect action
    // are correct before any signal arrives.
    gateway.startConnections();
    showState();
    return &gateway;
}
