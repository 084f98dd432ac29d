// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/NumberLocation.h"
#include "orders/OrderWindowPool.h"
#include "telephony/ui/CallWindowHooks.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

struct AppContext;
class CallLogRepository;
class EngineDisplay;
class EngineStartup;
class InCallWindowFactory;
class LineBar;
class LineEngine;
class TelephoneSettings;
class VoiceBox;
class VoiceServices;

// The telephone side of the program, hosted by the main window: the voice box chosen in conf.ini
// ([other] voicebox = none, sim with simlines, or sip), the line engine with its call log, the start-up and
// shutdown of the lines and one call window per line. The main window provides the line buttons
// (LineBar), the engine's display and the window that parents the call windows and dialogs, and
// keeps this object until it closes. The workspace window (app) shows the pages; it hears of the
// shutdown through setBeforeShutdown.
class TelephonyWorkspace
{
public:
    // Every reference must outlive this object. `host` parents the call windows and dialogs.
    TelephonyWorkspace(AppContext& context, LineBar& bar, EngineDisplay& display, QWidget* host);
    // Shuts the lines down (see shutdown()), then frees the rest.
    ~TelephonyWorkspace();

    // Opens the configured box (a box that cannot be made is reported, and the program goes on
    // without one) and starts the lines. False when the start-up of the lines reported a failure.
    bool start();
    // Runs the before-shutdown callback (the views save their layouts), then stops the lines,
    // frees the call windows and closes the box; once, however often called.
    void shutdown();
    // Called by shutdown() before the lines stop.
    void setBeforeShutdown(std::function<void()> callback) { m_beforeShutdown = std::move(callback); }
    // The recording clean-up dialog, opened for the administrator when the recording folder is
    // low on space. Set before start().
    void setRecordingCleanup(std::function<void()> open);

    // Opens the telephone settings dialog (modal) on `page` (TfrmSysConf::Page). Refused with
    // "只有管理员才可以操作" unless the administrator is logged in, and with the missing voice
    // box's message when there are no lines. Also what the first start opens.
    void openTelephoneSettings(int page);
    // The voice menu and the mailboxes of the lines; set before start(). Without them the lines
    // take every call as plain lines.
    void setVoiceServices(std::unique_ptr<VoiceServices> voice);
    // The order windows every call window keeps a pool of; set before start().
    void setOrderWindows(OrderWindowPool::Factory factory) { m_orderWindows = std::move(factory); }
    // What the call windows borrow from the other subsystems; set before start().
    void setCallWindowHooks(CallWindowHooks hooks) { m_callWindowHooks = std::move(hooks); }
    const CallWindowHooks& callWindowHooks() const { return m_callWindowHooks; }

    LineEngine* engine() const { return m_engine.get(); }
    VoiceBox* voiceBox() const { return m_box.get(); }
    CallLogRepository* callLog() const { return m_callLog.get(); }
    InCallWindowFactory* callWindows() const { return m_windows.get(); }
    // Null before start().
    EngineStartup* startup() const { return m_startup.get(); }
    TelephoneSettings* telephoneSettings() const;
    // The area codes the call windows use; empty before start().
    const AreaCodeCache& AreaCodes() const;

private:
    AppContext& m_context;
    LineBar& m_bar;
    EngineDisplay& m_display;
    QPointer<QWidget> m_host;
    std::function<void()> m_beforeShutdown;
    std::function<void()> m_recordingCleanup;
    std::unique_ptr<VoiceBox> m_box;
    std::unique_ptr<CallLogRepository> m_callLog;
    std::unique_ptr<VoiceServices> m_voice;
    std::unique_ptr<LineEngine> m_engine;
    std::unique_ptr<EngineStartup> m_startup;
    std::unique_ptr<InCallWindowFactory> m_windows;
    bool m_shutDown = false;
    OrderWindowPool::Factory m_orderWindows;
    CallWindowHooks m_callWindowHooks;
};
