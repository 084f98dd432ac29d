// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DialHistory.h"
#include "app/LineMenu.h"
#include "app/MainActions.h"
#include "telephony/LineBar.h"
#include "telephony/LineView.h"

#include <QHash>
#include <QMainWindow>
#include <QVector>
#include <functional>

struct AppContext;
class LineEngine;
class LookupLists;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolBox;
class QToolButton;

// The main window: a frame of multi-document windows with the menus, the navigation bar and the
// application menu that open every other screen, the line bar (one button per telephone line
// with its menu; filled by the engine start-up through LineBar), the dial pad and the status bar.
// The line engine draws on it through EngineDisplay.
//
// Screens of other parts plug in with setHandler(); an entry without a handler does nothing.
// The administrator rules (hidden entries, refusals) are applied here, before any handler runs.
class TMainForm : public QMainWindow, public EngineDisplay, public LineBar
{
    Q_OBJECT
public:
    explicit TMainForm(AppContext& context, QWidget* parent = nullptr);
    ~TMainForm() override;

    AppContext& context() const { return m_context; }
    // The shared pick-lists; opened by the start-up.
    LookupLists& lookupLists() const { return *m_lookups; }

    // --- Actions -------------------------------------------------------------------------
    void setHandler(MainAction action, std::function<void()> handler);
    // Runs an action as its menu entries do: refused for other users where the rules say so.
    void trigger(MainAction action);
    // The main menu's entry of an action; nullptr for actions only the bars offer.
    QAction* menuAction(MainAction action) const;
    // Hides the administrator entries of the main menu unless the administrator is logged in.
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

    // --- Line bar --------------------------------------------------------------------------
    // Lines are numbered by the order their buttons were added (the line index of the engine).
    void addLineButton(int channel, const QString& text, int icon, const QString& hint) override;
    void addNoDeviceButton() override;
    int lineButtonCount() const { return int(m_lineButtons.size()); }
    QString lineButtonText(int line) const;
    int lineButtonIcon(int line) const;
    QToolButton* lineButton(int line) const;
    // The menu of a line button, prepared as it is when it opens (sets CurrentLine).
    QMenu* openLineMenu(int line);
    void setLineEngine(LineEngine* engine) { m_engine = engine; }
    LineEngine* lineEngine() const { return m_engine; }

    // --- EngineDisplay -------------------------------------------------------------------------
    void setLineButton(int line, const QString& text, int iconIndex) override;
    void setStatusText(const QString& text) override;
    void showNotice(const QString& text) override;
    void showLastingNotice(const QString& text) override;
    bool isApplicationActive() const override;
    void restoreApplication() override;

    // The third status panel: the GSM gateway's connection state.
    void setGatewayStatus(const QString& text);
    QString statusText(int panel) const;

    // --- Dialling ------------------------------------------------------------------------------
    // The shared dialling operation of every screen with a dial button.
    void DialNumber(const QString& number);
    // The dial pad's history, loaded at start-up and saved when the window is destroyed.
    void loadDialHistory(const QString& path);
    const DialHistory& dialHistory() const { return m_history; }
    void showDialPad();
    void hideDialPad();
    bool isDialPadVisible() const;

    // --- Line menu -----------------------------------------------------------------------------
    void viewCall(int line);
    void toggleService(int line, LineMenu::Service service);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LineButton
    {
        QToolButton* button = nullptr;
        QMenu* menu = nullptr;
        QString text;
        int icon = 0;
    };

    void buildMenus();
    void buildNavigationBar();
    void buildApplicationMenu();
    void buildDialPad();
    void buildStatusBar();
    QAction* addEntry(QMenu* menu, const QString& caption, MainAction action);
    QAction* addInert(QMenu* menu, const QString& caption);
    void runBuiltIn(MainAction action);
    void prepareLineMenu(int line);
    void showLineButton(int line);
    void dialFromPad();
    void noticeClicked();
    void message(const QString& text, int icon);

    AppContext& m_context;
    LineEngine* m_engine = nullptr;
    LookupLists* m_lookups = nullptr;
    QMdiArea* m_mdi = nullptr;
    QToolBox* m_navigation = nullptr;
    QToolBar* m_lineBar = nullptr;
    QHash<MainAction, std::function<void()>> m_handlers;
    QHash<MainAction, QAction*> m_menuActions;
    QList<QAction*> m_phoneInfoActions;
    QList<QAction*> m_adminOnly; // sub-menus and menus hidden from other users
    QVector<LineButton> m_lineButtons;
    QToolButton* m_noDevice = nullptr;
    QWidget* m_dialPad = nullptr;
    QComboBox* m_number = nullptr;
    QLabel* m_status[3] = {nullptr, nullptr, nullptr};
    DialHistory m_history;
    QString m_historyPath;
    bool m_shownOnce = false;
};
