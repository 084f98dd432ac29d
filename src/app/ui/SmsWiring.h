// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/GsmLibrary.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class SmsGateway;
class QWidget;
class TMainForm;

// Puts the GSM gateway into a running main window: its connection state in the third status
// panel (with each phone's signal and network in the panel's tooltip), "重新连接手机" and
// "查看手机信息" with their availability, and a shutdown that aborts what the modems are doing
// when the program ends. The gateway reads Quorvel.ini of the program folder and starts its
// slots at once. It lives with the main window; the gateway it answers is for the screens that
// queue messages. `library` null: libgammu.
SmsGateway* wireSms(AppContext& context, TMainForm& mainForm, std::unique_ptr<GsmLibrary> library = {});

// "发送短信" from any screen: the program's one composer, window-modal over `parent`'s window.
// A preset replaces what the composer holds (the recipients, the text); what is not preset is
// kept from the last use. Before the gateway runs it says so instead.
void openSmsComposer(TMainForm& mainForm, QWidget* parent, const std::optional<QStringList>& recipients = {},
                     const std::optional<QString>& text = {});
// The "短信" page of the customer screens and the call windows.
std::function<QWidget*(QWidget* parent, int custId)> smsCustomerView(const AppContext& context);
// The same as a hook for the screens of other subsystems, which preset the recipients only.
std::function<void(QWidget* parent, const QStringList& recipients)> smsSender(TMainForm& mainForm);
