// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DialHistory.h"
#include "app/MainActions.h"
#include "telephony/LineView.h"

#include <QList>
#include <QMainWindow>
#include <functional>

struct AppContext;
class ActionTable;
class DialPad;
class LineButtonBar;
class LineEngine;
class LookupLists;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBox;

// The main window: a frame of multi-document windows with the menus, the navigation bar and the
// application menu that open every other screen, the line bar (LineButtonBar), the dial pad
// (DialPad) and the status bar. The line engine draws on it through EngineDisplay.
//
// Every entry leads to a MainAction of the action table (ActionTable): screens of other parts
// plug in with setHandler(); an entry without a handler is disabled until it gets one. The
// administrator rules (hidden entries, refusals) are the table's, applied before any handler.
class TMainForm : public QMainWindow, public EngineDisplay
{
    Q_OBJECT
public:
    explicit TMainForm(AppContext& context, QWidget* parent = nullptr);
    ~TMainForm() override;

    AppContext& context() const { return m_context; }
    // The shared pick-lists; opened by the start-up.
    LookupLists& lookupLists() const { return *m_lookups; }

    // --- Actions -------------------------------------------------------------------------
    ActionTable& actions() const { return *m_actions; }
    void setHandler(MainAction action, std::function<void()> handler);
    // Runs an action as its entries do: refused for other users where the rules say so.
    void trigger(MainAction action);
    // The main menu's entry of an action; nullptr for actions only the bars offer.
    QAction* menuAction(MainAction action) const;
    // Shows the administrator entries of every menu and bar only when the administrator is logged
    // in (before the first call nobody is, and they stay hidden), and hides the menus and
    // navigation panels that are left empty.
    void applyUserRights();
    // "查看手机信息" is usable only while a phone is connected.
    void setPhoneConnected(bool connected);
    void selectNavigationPanel(int index);

    // --- Multi-document windows ------------------------------------------------------------
    QMdiArea* mdiArea() const { return m_mdi; }
    // The first open window whose object name is `name` (exact); nullptr when none is open.
    QMdiSubWindow* FindForm(const QString& name) const;
    // Brings the window `name` to the front, maximized, or creates it with `create` first.
    QMdiSubWindow* openDocument(const QString& name, const std::function<QWidget*()>& create);

    // --- Line bar and engine ------------------------------------------------------------------
    LineButtonBar& lineBar() const { return *m_lineBar; }
    void setLineEngine(LineEngine* engine);
    LineEngine* lineEngine() const { return m_engine; }

    // --- EngineDisplay -------------------------------------------------------------------------
    void setLineButton(int line, const QString& text, int iconIndex) override;
    void setStatusText(const QString& text) override;
    void showNotice(const QString& text) override;
    void showLastingNotice(const QString& text) override;
    bool isApplicationActive() const override;
    void restoreApplication() override;

    // The third status panel: the GSM gateway's connection state, and what each phone reports
    // in its tooltip.
    void setGatewayStatus(const QString& text, const QString& details = {});
    QString statusText(int panel) const;

    // --- Dialling ------------------------------------------------------------------------------
    // The shared dialling operation of every screen with a dial button.
    void DialNumber(const QString& number);
    DialPad& dialPad() const { return *m_dialPad; }
    // The dial pad's history, loaded at start-up and saved when the window is destroyed.
    void loadDialHistory(const QString& path);
    const DialHistory& dialHistory() const;
    void showDialPad();
    void hideDialPad();
    bool isDialPadVisible() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The bars' context menu, with the tooltips of its entries (why one is disabled).
    QMenu* createPopupMenu() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildNavigationBar();
    void buildApplicationMenu();
    void buildStatusBar();
    void showMenusWithEntries();
    void showNavigationPanelsWithEntries();
    void setBuiltInHandlers();
    void noticeClicked();
    void message(const QString& text, int icon);

    AppContext& m_context;
    LineEngine* m_engine = nullptr;
    LookupLists* m_lookups = nullptr;
    ActionTable* m_actions = nullptr;
    QMdiArea* m_mdi = nullptr;
    QToolBox* m_navigation = nullptr;
    struct NavigationPanel
    {
        QWidget* page;
        QString title;
    };
    QList<NavigationPanel> m_panels; // every panel of the navigation bar, in order
    LineButtonBar* m_lineBar = nullptr;
    DialPad* m_dialPad = nullptr;
    QLabel* m_status[3] = {nullptr, nullptr, nullptr};
    bool m_shownOnce = false;
};
