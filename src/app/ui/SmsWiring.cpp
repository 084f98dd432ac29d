// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/SmsWiring.h"

#include "app/MainActions.h"
#include "app/ui/ActionTable.h"
#include "app/ui/TMainForm.h"
#include "common/IniFile.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "data/Database.h"
#include "sms/GammuLibrary.h"
#include "sms/SmsGateway.h"
#include "sms/ui/TFrmDevInfo.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The gateway with what it needs, in the order they must go: the gateway (and its slot threads)
// before the library and the settings it uses.
class SmsPlant : public QObject
{
public:
    SmsPlant(AppContext& context, std::unique_ptr<GsmLibrary> library, QObject* parent)
        : QObject(parent), m_library(library ? std::move(library) : std::make_unique<GammuLibrary>()),
          m_ini(context.values->ProgramFolder + QStringLiteral("Quorvel.ini")),
          gateway(*m_library, m_ini, context.values->ProgramFolder, context.database->filePath(),
                  *context.clock)
    {
    }

private:
    std::unique_ptr<GsmLibrary> m_library;
    IniFile m_ini;

public:
    SmsGateway gateway;
};

} // namespace

SmsGateway* wireSms(AppContext& context, TMainForm& mainForm, std::unique_ptr<GsmLibrary> library)
{
    if (!context.database || !context.values || !context.clock)
        return nullptr;
    auto* plant = new SmsPlant(context, std::move(library), &mainForm);
    SmsGateway& gateway = plant->gateway;

    const auto showState = [&mainForm, &gateway] {
        mainForm.setGatewayStatus(gateway.panelText(), gateway.statusDetails());
        mainForm.setPhoneConnected(gateway.phoneInfoAvailable());
        mainForm.actions().setAvailable(MainAction::ReconnectPhones, gateway.reconnectAvailable(),
                                        QStringLiteral("没有连接发送短信的手机"));
    };
    QObject::connect(&gateway, &SmsGateway::menuStateChanged, &mainForm, showState);
    QObject::connect(&gateway, &SmsGateway::phoneInfoChanged, &mainForm, showState);

    mainForm.setHandler(MainAction::ReconnectPhones, [&gateway] { gateway.startConnections(); });
    auto window = std::make_shared<QPointer<TFrmDevInfo>>();
    mainForm.setHandler(MainAction::PhoneInfo, [&mainForm, &gateway, window] {
        if (!*window)
            *window = new TFrmDevInfo(gateway, &mainForm);
        (*window)->refresh();
        execWindowModal(**window);
    });
    // The slot threads end before the event loop does, aborting a connect or send in progress.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, plant, [&gateway] { gateway.shutdown(); });

    gateway.startConnections();
    showState();
    return &gateway;
}
