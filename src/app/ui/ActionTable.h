// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MainActions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class ProgramValues;
class QAbstractButton;
class QAction;
class QWidget;

// The main window's actions in one table: the entries that lead to each action (menu entries of
// every menu, navigation buttons), its handler, and who may run it. An action without a handler
// has every entry disabled with the tooltip notYetAvailableHint(); setHandler enables them.
// The administrator rules are applied in trigger(), whichever entry led there.
class ActionTable : public QObject
{
    Q_OBJECT
public:
    // `values` (who is logged in; null: nobody) must outlive the table; refusals are shown over
    // `dialogParent`.
    ActionTable(const ProgramValues* values, QWidget* dialogParent);

    // Entries: triggering one runs trigger(action). The main menu's entry of an action is also
    // what menuAction() answers and what applyUserRights() hides.
    void addMainMenuEntry(MainAction action, QAction* entry);
    void addEntry(MainAction action, QAction* entry);
    void addEntry(MainAction action, QAbstractButton* entry);
    // A whole menu (its menu action) hidden from users other than the administrator.
    void addAdministratorMenu(QAction* menuAction);
    bool isAdministratorMenu(const QAction* menuAction) const
    {
        return m_administratorMenus.contains(menuAction);
    }

    void setHandler(MainAction action, std::function<void()> handler);
    bool hasHandler(MainAction action) const;
    // An action that has a handler but cannot run now (the phone information without a phone)
    // is disabled too, with `hint` as its tooltip saying why.
    void setAvailable(MainAction action, bool available, const QString& hint = {});

    // Refuses with the action's message when the current user may not run it; otherwise runs
    // the handler (nothing without one). True when the handler ran.
    bool trigger(MainAction action);
    // Shows the administrator's entries only when the administrator is logged in: in the main
    // menu, the application menu and the navigation bar alike. Until the first call (nobody has
    // logged in yet) they stay hidden, and so does an entry added later for another user.
    void applyUserRights();
    QAction* menuAction(MainAction action) const { return m_mainMenu.value(action); }

private:
    void updateEntries(MainAction action);
    // Whether entries of `action` are shown to whoever is logged in; asks UserRights.
    bool shownToCurrentUser(MainAction action) const;

    const ProgramValues* m_values;
    QWidget* m_dialogParent;
    QHash<MainAction, std::function<void()>> m_handlers;
    QHash<MainAction, QList<QPointer<QAction>>> m_actions;
    QHash<MainAction, QList<QPointer<QAbstractButton>>> m_buttons;
    QHash<MainAction, QString> m_unavailable; // why the action cannot run now
    QList<QPointer<QAction>> m_administratorMenus;
    QHash<MainAction, QAction*> m_mainMenu;
    bool m_rightsApplied = false; // false: nobody has logged in, no administrator entry shows
};
