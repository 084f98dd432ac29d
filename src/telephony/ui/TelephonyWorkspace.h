// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderWindowPool.h"

#include <QPointer>
#include <memory>

struct AppContext;
class CallLogRepository;
class EngineDisplay;
class InCallWindowFactory;
class LineBar;
class LineEngine;
class QMdiArea;
class QWidget;
class TfrmFirst;
class VoiceBox;
class VoiceServices;

// The telephone side of the program put together for the main window: the voice box chosen in
// conf.ini ([other] voicebox = none or sim, simlines), the line engine with its call log, the
// workspace window in the main window's MDI area and one call window per line. The main window
// provides the line buttons (LineBar), the engine's display and the MDI area, and keeps this
// object until it closes.
class TelephonyWorkspace
{
public:
    // Every reference must outlive this object. `mainWindow` parents the call windows.
    TelephonyWorkspace(AppContext& context, LineBar& bar, EngineDisplay& display, QMdiArea* area,
                       QWidget* mainWindow);
    // Shuts the lines down (layouts saved, call windows freed, box closed), then frees the rest.
    ~TelephonyWorkspace();

    // Opens the configured box (a box that cannot be made is reported, and the program goes on
    // without one), shows the workspace maximised and starts the lines. False when the start-up
    // of the lines reported a failure.
    bool start();
    // The order windows every call window keeps a pool of; set before start().
    void setOrderWindows(OrderWindowPool::Factory factory) { m_orderWindows = std::move(factory); }

    TfrmFirst* workspace() const { return m_first.data(); }
    LineEngine* engine() const { return m_engine.get(); }
    VoiceBox* voiceBox() const { return m_box.get(); }
    CallLogRepository* callLog() const { return m_callLog.get(); }
    InCallWindowFactory* callWindows() const { return m_windows.get(); }

private:
    AppContext& m_context;
    LineBar& m_bar;
    EngineDisplay& m_display;
    QMdiArea* m_area;
    QWidget* m_mainWindow;
    std::unique_ptr<VoiceBox> m_box;
    std::unique_ptr<CallLogRepository> m_callLog;
    std::unique_ptr<VoiceServices> m_voice;
    std::unique_ptr<LineEngine> m_engine;
    QPointer<TfrmFirst> m_first;
    std::unique_ptr<InCallWindowFactory> m_windows;
    OrderWindowPool::Factory m_orderWindows;
};
