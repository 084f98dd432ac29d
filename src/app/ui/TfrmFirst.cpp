// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TfrmFirst.h"

#include "core/AppContext.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmFirst::TfrmFirst(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmFirst"));
    setWindowTitle(QStringLiteral("今日通话记录"));

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pages"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    createAction("acQryCust", QStringLiteral("客户资料查询"));
    createAction("acQryCall", QStringLiteral("历史通话记录"));
    createAction("acQryCommphone", QStringLiteral("常用电话查询"));
    createAction("acQryArea", QStringLiteral("区号查询"));
    createAction("acQry130", QStringLiteral("手机号归属地查询"));
    createAction("acQrySms", QStringLiteral("短信查询"));
    createAction("acQryOrders", QStringLiteral("订单查询"));
    createAction("acSpec", QStringLiteral("点菜特殊要求管理"));

    // The timer only starts when the context has a clock. Without one, refreshToday is never
    // emitted. Its id is kept so the destructor can stop it.
    if (m_context.clock)
        m_refreshTimer = m_context.clock->startTimer(RefreshTodayMs, [this] { emit refreshToday(); });
}

TfrmFirst::~TfrmFirst()
{
    // The timer is stopped only if it was started and the clock is still there.
    if (m_refreshTimer && m_context.clock)
        m_context.clock->stopTimer(*m_refreshTimer);
}

void TfrmFirst::announceShutdown()
{
    // Later calls return at once, so aboutToShutDown reaches the views once.
    if (m_shutdownAnnounced)
        return;
    m_shutdownAnnounced = true;
    emit aboutToShutDown();
}

void TfrmFirst::addPages(const WorkspacePages& pages)
{
    // A page registered again for the same action replaces the earlier factory.
    for (const WorkspacePage& page : pages)
        setViewFactory(page.actionName, page.make);
}

void TfrmFirst::createAction(const char* name, const QString& caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // The lambda captures the object name as the key. The same key indexes m_actions, m_factories
    // and m_views.
    const QString key = action->objectName();
    connect(action, &QAction::triggered, this, [this, key] { trigger(key); });
    m_actions.insert(key, action);
    QWidget::addAction(action);
}

QAction* TfrmFirst::action(const QString& name) const
{
    return m_actions.value(name);
}

void TfrmFirst::setViewFactory(const QString& actionName, std::function<QWidget*(QWidget*)> make)
{
    // QHash::insert replaces any earlier factory, and pageAdded fires each time. A view already
    // made keeps being shown; the new factory is not used for it.
    m_factories.insert(actionName, std::move(make));
    emit pageAdded(actionName);
}

bool TfrmFirst::hasPage(const QString& actionName) const
{
    return m_factories.contains(actionName) || m_views.contains(actionName);
}

void TfrmFirst::addView(const QString& name, QWidget* view)
{
    // A null view or a second one under a used name is ignored. That view is neither added to the
    // stack nor reparented, so the caller still owns it.
    if (!view || m_views.contains(name))
        return;
    m_stack->addWidget(view);
    m_views.insert(name, view);
}

bool TfrmFirst::showView(const QString& name)
{
    // The workspace comes up even when `name` has no view, and the call then returns false.
    bringToFront();
    QWidget* view = m_views.value(name);
    if (!view)
        return false;
    m_stack->setCurrentWidget(view);
    // The caption follows the view in front (the main window shows it beside its own): the
    // view's title, or the caption of the action that opened it.
    const QAction* action = m_actions.value(name);
    if (!view->windowTitle().isEmpty())
        setWindowTitle(view->windowTitle());
    else if (action)
        setWindowTitle(action->text());
    return true;
}

QWidget* TfrmFirst::currentView() const
{
    return m_stack->currentWidget();
}

void TfrmFirst::trigger(const QString& name)
{
    // Views are made lazily, on their action's first trigger.
    if (!m_views.contains(name)) {
        const auto make = m_factories.value(name);
        if (!make) {
            // The view comes with a later part of the program; the workspace still comes up.
            bringToFront();
            return;
        }
        // The factory receives the stack as parent. A null result is dropped by addView, showView
        // then returns false, and the next trigger calls the factory again.
        addView(name, make(m_stack));
    }
    showView(name);
}

void TfrmFirst::bringToFront()
{
    // Inside an MDI frame, the frame is activated and maximised. As a top-level window, the
    // workspace maximises and raises itself. Otherwise nothing happens.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
        frame->showMaximized();
        return;
    }
    if (isWindow()) {
        showMaximized();
        raise();
    }
}
