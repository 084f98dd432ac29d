// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TfrmFirst.h"

#include "core/AppContext.h"
#include "common/ui/Prompter.h"
#include "customers/ui/TfrmArea130.h"
#include "customers/ui/TfrmAreaCode.h"
#include "customers/ui/TfrmCommonPhone.h"
#include "telephony/LineEngine.h"
#include "telephony/ui/TfrmSysConf.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The hooks hold only the workspace pointer and use it only when called. This lets them be built
// in the constructor's initialiser list. The recording clean-up hook stays empty here and is set
// later through setRecordingCleanup().
StartupHooks screenHooks(TfrmFirst* workspace)
{
    StartupHooks hooks;
    hooks.showMessage = [workspace](const QString& caption, const QString& text) {
        Prompter::instance().message(workspace, caption, text, QMessageBox::Warning);
    };
    hooks.openFirstRunSettings = [workspace] { workspace->openTelephoneSettings(TfrmSysConf::OtherPage); };
    return hooks;
}

} // namespace

TfrmFirst::TfrmFirst(AppContext& context, LineEngine& engine, VoiceBox* box, LineBar& bar, QWidget* parent)
    : QWidget(parent), m_context(context), m_engine(engine),
      m_startup(context, box, engine, bar, screenHooks(this))
{
    setObjectName(QStringLiteral("frmFirst"));
    setWindowTitle(QStringLiteral("今日通话记录"));

    // The stack shows one view at a time. Views are added by addView() or created on first
    // trigger() and are never removed.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pages"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // Each action's name becomes both its objectName and its key in m_actions, m_factories and
    // m_views.
    createAction("acQryCust", QStringLiteral("客户资料查询"));
    createAction("acQryCall", QStringLiteral("历史通话记录"));
    createAction("acQryCommphone", QStringLiteral("常用电话查询"));
    createAction("acQryArea", QStringLiteral("区号查询"));
    createAction("acQry130", QStringLiteral("手机号归属地查询"));
    createAction("acQrySms", QStringLiteral("短信查询"));
    createAction("acQryOrders", QStringLiteral("订单查询"));
    createAction("acSpec", QStringLiteral("点菜特殊要求管理"));

    // The common-phone view's dial requests are forwarded as the workspace's own dialRequested
    // signal.
    setViewFactory(QStringLiteral("acQryCommphone"), [this](QWidget* parent) {
        auto* view = new TfrmCommonPhone(m_context, parent);
        connect(view, &TfrmCommonPhone::dialRequested, this, &TfrmFirst::dialRequested);
        return view;
    });
    setViewFactory(QStringLiteral("acQryArea"),
                   [this](QWidget* parent) { return new TfrmAreaCode(m_context, parent); });
    setViewFactory(QStringLiteral("acQry130"),
                   [this](QWidget* parent) { return new TfrmArea130(m_context, parent); });

    // The timer exists only with a clock. Its id is kept so that the destructor can stop it.
    if (m_context.clock)
        m_refreshTimer = m_context.clock->startTimer(RefreshTodayMs, [this] { emit refreshToday(); });
}

TfrmFirst::~TfrmFirst()
{
    // The timer is stopped before anything else, so its callback, which captures `this`, cannot
    // fire on a dying widget. shutdownEngine() does nothing if it already ran.
    if (m_refreshTimer && m_context.clock)
        m_context.clock->stopTimer(*m_refreshTimer);
    shutdownEngine();
}

bool TfrmFirst::startEngine(LineWindowFactory& windows)
{
    return m_startup.StartEngine(windows);
}

void TfrmFirst::shutdownEngine()
{
    if (m_shutDown)
        return;
    // The flag is set before the signal, so a handler that calls back into this method returns at
    // once.
    m_shutDown = true;
    // The views save their layouts while the lines are still up; the engine stops only after every
    // handler has returned.
    emit aboutToShutDown();
    m_startup.ShutdownEngine();
}

void TfrmFirst::openTelephoneSettings(int page)
{
    TfrmSysConf dialog(m_context, m_engine, m_startup.settings(), this, TfrmSysConf::Page(page));
    dialog.exec();
}

void TfrmFirst::createAction(const char* name, const QString& caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    const QString key = action->objectName();
    // Each action triggers the view by the key copied here, so later renaming of the action does
    // not change which view it opens.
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
    // A later factory for the same name replaces the earlier one. This only matters if that view
    // has not been created yet.
    m_factories.insert(actionName, std::move(make));
}

void TfrmFirst::addView(const QString& name, QWidget* view)
{
    // A null view is ignored. For a name already present the first view stays and `view` is not
    // added to the stack.
    if (!view || m_views.contains(name))
        return;
    m_stack->addWidget(view);
    m_views.insert(name, view);
}

bool TfrmFirst::showView(const QString& name)
{
    // The workspace comes to the front even for an unknown name, which then returns false.
    bringToFront();
    QWidget* view = m_views.value(name);
    if (!view)
        return false;
    m_stack->setCurrentWidget(view);
    return true;
}

QWidget* TfrmFirst::currentView() const
{
    return m_stack->currentWidget();
}

void TfrmFirst::trigger(const QString& name)
{
    if (!m_views.contains(name)) {
        const auto make = m_factories.value(name);
        if (!make) {
            // The view comes with a later part of the program; the workspace still comes up.
            bringToFront();
            return;
        }
        // If `make` returns null, addView() ignores it and showView() returns false. The next
        // trigger calls the factory again.
        addView(name, make(m_stack));
    }
    showView(name);
}

void TfrmFirst::bringToFront()
{
    // Inside an MDI sub-window the frame is activated and maximised. As a top-level window the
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
