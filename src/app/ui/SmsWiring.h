// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/GsmLibrary.h"

#include <memory>

struct AppContext;
class SmsGateway;
class TMainForm;

// Puts the GSM gateway into a running main window: its connection state in the third status
// panel (with each phone's signal and network in the panel's tooltip), "重新连接手机" and
// "查看手机信息" with their availability, and a shutdown that aborts what the modems are doing
// when the program ends. The gateway reads Quorvel.ini of the program folder and starts its
// slots at once. It lives with the main window; the gateway it answers is for the screens that
// queue messages. `library` null: libgammu.
SmsGateway* wireSms(AppContext& context, TMainForm& mainForm, std::unique_ptr<GsmLibrary> library = {});
