// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/ActionTable.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/UserRights.h"

#include <QAbstractButton>
#include <QAction>

namespace {
// The tooltip a navigation button shows while it works.
const char* const kHintProperty = "quorvelHint";
} // namespace

// The dialog parent is also the QObject parent, so the table is destroyed with that widget.
ActionTable::ActionTable(const ProgramValues* values, QWidget* dialogParent)
    : QObject(dialogParent), m_values(values), m_dialogParent(dialogParent)
{
}

void ActionTable::addMainMenuEntry(MainAction action, QAction* entry)
{
    // Main menu entries are also kept by action in m_mainMenu, then wired like every other entry.
    m_mainMenu.insert(action, entry);
    addEntry(action, entry);
}

void ActionTable::addEntry(MainAction action, QAction* entry)
{
    connect(entry, &QAction::triggered, this, [this, action] { trigger(action); });
    // Visibility follows the current rights at once; until applyUserRights has run,
    // administrator-only actions are hidden from everyone.
    entry->setVisible(shownToCurrentUser(action));
    m_actions[action] << entry;
    updateEntries(action);
}

void ActionTable::addEntry(MainAction action, QAbstractButton* entry)
{
    // The designed tooltip is kept on the button so updateEntries can put it back whenever the
    // action is enabled again.
    entry->setProperty(kHintProperty, entry->toolTip());
    connect(entry, &QAbstractButton::clicked, this, [this, action] { trigger(action); });
    entry->setVisible(shownToCurrentUser(action));
    m_buttons[action] << entry;
    updateEntries(action);
}

void ActionTable::addAdministratorMenu(QAction* menuAction)
{
    // Same rule as shownToCurrentUser: hidden for everybody until the rights have been applied.
    menuAction->setVisible(m_rightsApplied && UserRights::isAdministrator(m_values));
    m_administratorMenus << menuAction;
}

void ActionTable::setHandler(MainAction action, std::function<void()> handler)
{
    // An empty function removes the handler, which disables the entries and shows the
    // not-yet-available hint.
    if (handler)
        m_handlers.insert(action, std::move(handler));
    else
        m_handlers.remove(action);
    updateEntries(action);
}

bool ActionTable::hasHandler(MainAction action) const
{
    return m_handlers.contains(action);
}

void ActionTable::setAvailable(MainAction action, bool available, const QString& hint)
{
    if (available)
        m_unavailable.remove(action);
    else
        m_unavailable.insert(action, hint);
    updateEntries(action);
}

void ActionTable::updateEntries(MainAction action)
{
    const bool handled = hasHandler(action);
    const auto unavailable = m_unavailable.constFind(action);
    // Enabled needs a handler and no unavailability mark: a handled action marked unavailable with
    // hint H is disabled with tooltip H, and an unhandled one gets the not-yet-available hint
    // whatever its mark.
    const bool enabled = handled && unavailable == m_unavailable.cend();
    // A disabled entry always says why.
    const QString why = !handled ? notYetAvailableHint() : enabled ? QString() : *unavailable;
    for (QAction* entry : std::as_const(m_actions[action])) {
        if (!entry)
            continue;
        entry->setEnabled(enabled);
        // An empty tooltip makes the action show its text again.
        entry->setToolTip(why);
    }
    for (QAbstractButton* entry : std::as_const(m_buttons[action])) {
        if (!entry)
            continue;
        entry->setEnabled(enabled);
        // An enabled button gets its saved tooltip back, while an enabled action gets an empty
        // one.
        entry->setToolTip(enabled ? entry->property(kHintProperty).toString() : why);
    }
}

bool ActionTable::trigger(MainAction action)
{
    // The rights refusal is checked first and is the only case that tells the user; a missing
    // handler or an unavailable action returns false without a message.
    const QString refusal = MainActions::refusal(action, UserRights::isAdministrator(m_values));
    if (!refusal.isEmpty()) {
        Prompter::instance().message(m_dialogParent, QStringLiteral("提示"), refusal, QMessageBox::Warning);
        return false;
    }
    const auto handler = m_handlers.constFind(action);
    if (handler == m_handlers.cend() || m_unavailable.contains(action))
        return false;
    // A copy: the handler may replace itself.
    const std::function<void()> run = *handler;
    run();
    return true;
}

bool ActionTable::shownToCurrentUser(MainAction action) const
{
    return !MainActions::hiddenFromOthers(action) ||
           (m_rightsApplied && UserRights::isAdministrator(m_values));
}

void ActionTable::applyUserRights()
{
    // Set before the loops so shownToCurrentUser can now show administrator-only entries to the
    // administrator.
    m_rightsApplied = true;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        for (QAction* entry : it.value())
            if (entry)
                entry->setVisible(shownToCurrentUser(it.key()));
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        for (QAbstractButton* entry : it.value())
            if (entry)
                entry->setVisible(shownToCurrentUser(it.key()));
    // Administrator menus depend only on the user being the administrator, not on any action.
    const bool administrator = UserRights::isAdministrator(m_values);
    for (QAction* menu : std::as_const(m_administratorMenus))
        if (menu)
            menu->setVisible(administrator);
}
