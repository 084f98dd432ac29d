// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/LineButtonBar.h"

#include "app/ui/PhoneIcons.h"
#include "common/Clock.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "telephony/LineEngine.h"
#include "telephony/LineView.h"

#include <QMenu>
#include <QToolButton>

namespace {

// The line buttons show the engine's line breaks (and old carriage returns) as new lines.
QString shownText(QString text)
{
    // "\r\n" must go first: replacing single '\r' first would turn "A\r\nB" into "A\n\nB" instead
    // of "A\nB".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LineButtonBar::LineButtonBar(AppContext& context, QWidget* parent)
    : QToolBar(QStringLiteral("线路"), parent), m_context(context)
{
    setObjectName(QStringLiteral("tbPhone"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(32, 32));
}

void LineButtonBar::addLineButton(int channel, const QString& text, int icon, const QString& hint)
{
    // The new button's index is the count before it is appended. The menu lambdas capture it, so
    // it must match its position in m_lineButtons.
    const int line = int(m_lineButtons.size());
    LineButton entry;
    entry.button = new QToolButton(this);
    entry.button->setObjectName(QStringLiteral("btLine") + QString::number(channel));
    entry.button->setToolTip(hint);
    entry.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button gets its own arrow for the menu; its main part does not open it.
    entry.button->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu is a child of its button and goes with it.
    entry.menu = new QMenu(entry.button);
    entry.menu->setObjectName(QStringLiteral("mnLine") + QString::number(channel));
    entry.menu->setToolTipsVisible(true);
    entry.button->setMenu(entry.menu);
    // The entries are refreshed each time the menu opens, so they show the line's state at that
    // moment.
    connect(entry.menu, &QMenu::aboutToShow, this, [this, line] { prepareLineMenu(line); });

    QAction* view = entry.menu->addAction(QStringLiteral("查看通话"));
    view->setObjectName(QStringLiteral("actViewCall"));
    connect(view, &QAction::triggered, this, [this, line] { viewCall(line); });
    QAction* quickDial = entry.menu->addAction(QStringLiteral("快速拨号"));
    quickDial->setObjectName(QStringLiteral("actQuickDial"));
    connect(quickDial, &QAction::triggered, this, &LineButtonBar::quickDialRequested);
    // Mode 0 only gives a first caption; prepareLineMenu sets the real one.
    QAction* mailbox = entry.menu->addAction(LineMenu::mailboxEntry(0));
    mailbox->setObjectName(QStringLiteral("actMailbox"));
    connect(mailbox, &QAction::triggered, this,
            [this, line] { toggleService(line, LineMenu::Service::Mailbox); });
    QAction* voiceMenu = entry.menu->addAction(LineMenu::voiceMenuEntry(0));
    voiceMenu->setObjectName(QStringLiteral("actVoiceMenu"));
    connect(voiceMenu, &QAction::triggered, this,
            [this, line] { toggleService(line, LineMenu::Service::VoiceMenu); });

    addWidget(entry.button);
    // The entry is appended before setLineButton, whose bounds check would otherwise reject this
    // index.
    m_lineButtons.append(entry);
    setLineButton(line, text, icon);
}

void LineButtonBar::addNoDeviceButton()
{
    // Repeated calls add no second no-device button.
    if (m_noDevice)
        return;
    m_noDevice = new QToolButton(this);
    m_noDevice->setObjectName(QStringLiteral("btNoDevice"));
    m_noDevice->setText(NoDeviceText.toString());
    m_noDevice->setToolTip(NoDeviceHint.toString());
    m_noDevice->setIcon(PhoneIcons::icon(NoDeviceIcon));
    m_noDevice->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addWidget(m_noDevice);
}

QString LineButtonBar::lineButtonText(int line) const
{
    return line >= 0 && line < m_lineButtons.size() ? m_lineButtons[line].text : QString();
}

int LineButtonBar::lineButtonIcon(int line) const
{
    return line >= 0 && line < m_lineButtons.size() ? m_lineButtons[line].icon : -1;
}

QToolButton* LineButtonBar::lineButton(int line) const
{
    return line >= 0 && line < m_lineButtons.size() ? m_lineButtons[line].button : nullptr;
}

void LineButtonBar::showLineButton(int line)
{
    // No bounds check here; both callers check the index first.
    const LineButton& entry = m_lineButtons[line];
    entry.button->setText(shownText(entry.text));
    entry.button->setIcon(PhoneIcons::icon(entry.icon));
}

void LineButtonBar::setLineButton(int line, const QString& text, int iconIndex)
{
    if (line < 0 || line >= m_lineButtons.size())
        return;
    m_lineButtons[line].text = text;
    m_lineButtons[line].icon = iconIndex;
    showLineButton(line);
}

QMenu* LineButtonBar::openLineMenu(int line)
{
    if (line < 0 || line >= m_lineButtons.size())
        return nullptr;
    prepareLineMenu(line);
    return m_lineButtons[line].menu;
}

void LineButtonBar::prepareLineMenu(int line)
{
    // CurrentLine is set before the checks, even for a line the engine does not know.
    if (m_context.values)
        m_context.values->CurrentLine = line;
    // A line beyond the engine's count, or no engine at all, gives mode 0 and both service
    // switches disabled.
    const bool known = m_engine && line < m_engine->LineCount();
    const int mode = known ? m_engine->line(line).SpeechMode : 0;
    // Without voice services (a workspace started without them) the switches say so instead of
    // marking a line with a service that would not answer.
    const bool services = known && m_engine->voiceServicesAvailable();
    QMenu* menu = m_lineButtons[line].menu;
    for (const auto& [name, text] : {std::pair{"actMailbox", LineMenu::mailboxEntry(mode)},
                                     std::pair{"actVoiceMenu", LineMenu::voiceMenuEntry(mode)}}) {
        // Finds the actions by the object names given in addLineButton, so renaming either object
        // name breaks this lookup.
        QAction* entry = menu->findChild<QAction*>(QLatin1String(name));
        entry->setText(text);
        entry->setEnabled(services);
        entry->setToolTip(services ? QString() : notYetAvailableHint());
    }
    QAction* quickDial = menu->findChild<QAction*>(QStringLiteral("actQuickDial"));
    // Quick dial is judged only from the icon last stored for the button, not from the engine.
    const bool idle = LineMenu::quickDialEnabled(m_lineButtons[line].icon);
    quickDial->setEnabled(idle);
    quickDial->setToolTip(idle ? QString() : QStringLiteral("线路忙，空闲时才能拨号"));
}

void LineButtonBar::toggleService(int line, LineMenu::Service service)
{
    // The index must be valid both for the engine and for the bar, since the caption comes from
    // m_lineButtons.
    if (!m_engine || line < 0 || line >= m_engine->LineCount() || line >= m_lineButtons.size())
        return;
    if (!m_engine->voiceServicesAvailable()) {
        Prompter::instance().message(this, QStringLiteral("提示"), notYetAvailableHint(),
                                     QMessageBox::Information);
        return;
    }
    // toggle works from the button's current caption and, on success, returns the caption to show
    // next.
    const auto result = LineMenu::toggle(*m_engine, line, service, m_lineButtons[line].text);
    if (!result.ok) {
        Prompter::instance().message(this, QStringLiteral("错误"), result.error, QMessageBox::Critical);
        return;
    }
    m_lineButtons[line].text = result.caption;
    showLineButton(line);
}

void LineButtonBar::setUnreturnedCount(int count)
{
    // The button is made on the first call, after the line buttons already added, with a separator
    // before it.
    if (!m_unreturned) {
        m_unreturned = new QToolButton(this);
        m_unreturned->setObjectName(QStringLiteral("btUnreturned"));
        m_unreturned->setToolTip(QStringLiteral("今天未接且尚未回电的来电"));
        connect(m_unreturned, &QToolButton::clicked, this, &LineButtonBar::unreturnedCallsRequested);
        addSeparator();
        addWidget(m_unreturned);
    }
    m_unreturned->setText(QStringLiteral("未回电 ") + QString::number(count));
    m_unreturned->setEnabled(count > 0);
    // Attention where it is due: the count stands out while calls wait to be returned.
    m_unreturned->setStyleSheet(count > 0 ? QStringLiteral("QToolButton { color: #c00000; font-weight: bold; }")
                                          : QString());
}

void LineButtonBar::viewCall(int line)
{
    if (!m_engine || line < 0 || line >= m_engine->LineCount())
        return;
    LineView* view = m_engine->view(line);
    if (!view)
        return;
    // A busy line, or one whose window is already open, only brings that window forward.
    if (view->isVisible() || lineButtonIcon(line) != LineMenu::IdleIcon) {
        view->showInFront();
        return;
    }
    QString error;
    // "Today" comes from the context's clock, so a clock set by a test fixes which calls count.
    const QDate today = m_context.now().date();
    const auto call = LineMenu::latestCallToday(m_context.db(), m_engine->line(line).LineNo, today, &error);
    if (!call) {
        // A lookup error is shown as an error. A call that is simply missing gets an information
        // message naming the line index.
        if (!error.isEmpty())
            Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        else
            Prompter::instance().message(this, QStringLiteral("提示"),
                                         QStringLiteral("线路") + QString::number(line) +
                                             QStringLiteral("今天无通话记录！"),
                                         QMessageBox::Information);
        return;
    }
    // The line is free, so its record can show the old call until the next one comes in.
    m_engine->showLoggedCall(line, call->callTel, call->callType, call->lineNo);
}
