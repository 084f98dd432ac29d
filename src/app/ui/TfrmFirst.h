// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "common/ui/WorkspacePage.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

struct AppContext;
class QAction;
class QStackedWidget;

// The workspace ("今日通话记录"): the multi-document child of the main window that shows one page
// at a time (today's lists, queries, directories). Every subsystem offers its pages
// (WorkspacePage); the app layer registers them here and the workspace places them. The main
// window puts the workspace into its MDI area, always maximised, and routes its menu entries to
// the workspace actions. The telephone lines are not the workspace's business: TelephonyWorkspace
// runs them and asks the workspace to announce the shutdown first.
class TfrmFirst : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshTodayMs = 30 * 60 * 1000;

    // `context` must outlive the workspace.
    explicit TfrmFirst(AppContext& context, QWidget* parent = nullptr);
    ~TfrmFirst() override;

    // The workspace actions: acQryCust, acQryCall, acQryCommphone, acQryArea, acQry130, acQrySms,
    // acQryOrders, acSpec. Each brings the workspace to the front, maximised, then its view,
    // created on first use. An action whose view is not provided only brings the workspace up.
    QAction* action(const QString& name) const;
    // Provides the view of an action; the workspace creates it with `make` on first use.
    void setViewFactory(const QString& actionName, std::function<QWidget*(QWidget* parent)> make);
    // Whether the action has a view to show (a factory or a view already made).
    bool hasPage(const QString& actionName) const;
    // Registers every page a subsystem offers.
    void addPages(const WorkspacePages& pages);
    // Adds a view made elsewhere (the today lists) under `name`, or finds one already added.
    // While a view is in front, its window title (or its action's caption) is the workspace's.
    void addView(const QString& name, QWidget* view);
    QWidget* view(const QString& name) const { return m_views.value(name); }
    // Brings the workspace to the front, maximised, and the named view in front of the others.
    bool showView(const QString& name);
    QWidget* currentView() const;

    // Brings the workspace to the front of the main window's MDI area, maximised.
    void bringToFront();
    // Tells the views to save what they keep (aboutToShutDown); once, however often called.
    void announceShutdown();

signals:
    // Every 30 minutes: the today views move to the new day once the date has changed.
    void refreshToday();
    // The views save their grid layouts now; the lines stop right after.
    void aboutToShutDown();
    // A view asks for a number to be dialled (the main window dials it on the current line).
    void dialRequested(const QString& number);
    // setViewFactory gave the action its view: the entries leading to it may be enabled now.
    void pageAdded(const QString& actionName);

private:
    void createAction(const char* name, const QString& caption);
    void trigger(const QString& name);

    AppContext& m_context;
    QStackedWidget* m_stack = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<QWidget*(QWidget*)>> m_factories;
    QHash<QString, QWidget*> m_views;
    std::optional<Clock::TimerId> m_refreshTimer;
    bool m_shutdownAnnounced = false;
};
