// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "telephony/EngineStartup.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

struct AppContext;
class LineBar;
class LineEngine;
class LineWindowFactory;
class QAction;
class QStackedWidget;
class VoiceBox;

// The workspace ("今日通话记录"): the multi-document child of the main window that hosts the line
// engine and shows one view at a time (today's lists, queries, directories). The main window puts
// it into its MDI area, always maximised, adds the workspace actions to its menus and calls
// startEngine() once it is shown (TelephonyWorkspace does all of this).
class TfrmFirst : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshTodayMs = 30 * 60 * 1000;

    // Every reference must outlive the workspace. `box` is null without a voice box.
    TfrmFirst(AppContext& context, LineEngine& engine, VoiceBox* box, LineBar& bar,
              QWidget* parent = nullptr);
    // Shuts the engine down when that has not been done yet.
    ~TfrmFirst() override;

    // Start-up of the lines (see EngineStartup), their call windows made by `windows`, which must
    // outlive the workspace or its shutdownEngine(). The call windows may use AreaCodes() before
    // it is loaded. False when a step failed and was reported.
    bool startEngine(LineWindowFactory& windows);
    // Saves what the views keep (aboutToShutDown), then stops the lines; runs once.
    void shutdownEngine();

    EngineStartup& startup() { return m_startup; }
    TelephoneSettings& telephoneSettings() { return m_startup.settings(); }
    const AreaCodeCache& AreaCodes() const { return m_startup.AreaCodes(); }

    // The recording clean-up dialog, opened for the administrator when the recording folder is
    // low on space. Set before startEngine.
    void setRecordingCleanup(std::function<void()> open)
    {
        m_startup.hooks().openRecordingCleanup = std::move(open);
    }
    // Opens the telephone settings dialog (modal) on `page`.
    void openTelephoneSettings(int page);

    // The workspace actions: acQryCust, acQryCall, acQryCommphone, acQryArea, acQry130, acQrySms,
    // acQryOrders, acSpec. Each brings the workspace to the front, maximised, then its view,
    // created on first use. An action whose view is not provided only brings the workspace up.
    QAction* action(const QString& name) const;
    // Provides the view of an action; the workspace creates it with `make` on first use.
    void setViewFactory(const QString& actionName, std::function<QWidget*(QWidget* parent)> make);
    // Adds a view made elsewhere (the today lists) under `name`, or finds one already added.
    void addView(const QString& name, QWidget* view);
    QWidget* view(const QString& name) const { return m_views.value(name); }
    // Brings the workspace to the front, maximised, and the named view in front of the others.
    bool showView(const QString& name);
    QWidget* currentView() const;

    // Brings the workspace to the front of the main window's MDI area, maximised.
    void bringToFront();

signals:
    // Every 30 minutes: the today views move to the new day once the date has changed.
    void refreshToday();
    // The views save their grid layouts now; the lines stop right after.
    void aboutToShutDown();
    // A view asks for a number to be dialled (the main window dials it on the current line).
    void dialRequested(const QString& number);

private:
    void createAction(const char* name, const QString& caption);
    void trigger(const QString& name);

    AppContext& m_context;
    LineEngine& m_engine;
    EngineStartup m_startup;
    QStackedWidget* m_stack = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<QWidget*(QWidget*)>> m_factories;
    QHash<QString, QWidget*> m_views;
    std::optional<Clock::TimerId> m_refreshTimer;
    bool m_shutDown = false;
};
