// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/InCallWindowFactory.h"

#include "customers/NumberLocation.h"
#include "telephony/ui/CallWindowStack.h"
#include "telephony/ui/TfrmInCall.h"

// Creates and owns one call window per line, keeps them indexed by line number, and registers each
// with a CallWindowStack that is replaced whenever the windows are destroyed. Every window gets
// the same context, main window, order-window factory and hooks, and whatever area-code cache is
// set at the moment it is made.
InCallWindowFactory::InCallWindowFactory(const AppContext& context, QWidget* mainWindow,
                                         OrderWindowPool::Factory orderWindows, CallWindowHooks hooks)
    : m_context(context), m_mainWindow(mainWindow), m_orderWindows(std::move(orderWindows)),
      m_hooks(std::move(hooks)), m_stack(std::make_unique<CallWindowStack>(mainWindow))
{
}

InCallWindowFactory::~InCallWindowFactory()
{
    // The windows are freed before m_stack, which they hold a pointer to.
    destroyLineWindows();
}

LineView* InCallWindowFactory::createLineWindow(LineEngine& engine, int line)
{
    // Without a cache from setAreaCodes the windows get this empty one, so a reference can always
    // be passed.
    static const AreaCodeCache noAreaCodes;
    auto* window = new TfrmInCall(m_context, m_areaCodes ? *m_areaCodes : noAreaCodes, m_mainWindow,
                                  m_orderWindows, m_hooks);
    window->setObjectName(QStringLiteral("frmInCall%1").arg(line));
    // The engine adds the line's record right after this; the window only looks it up later.
    window->attach(&engine, line);
    window->setStack(m_stack.get());
    m_stack->add(window);
    if (line >= int(m_windows.size()))
        m_windows.resize(size_t(line) + 1);
    m_windows[size_t(line)] = window;
    return window;
}

void InCallWindowFactory::destroyLineWindows()
{
    for (QPointer<TfrmInCall>& w : m_windows)
        delete w.data();
    m_windows.clear();
    // A fresh stack, so the windows made after this join an empty order.
    m_stack = std::make_unique<CallWindowStack>(m_mainWindow);
}

TfrmInCall* InCallWindowFactory::window(int line) const
{
    // Null for a line out of range, a line that never got a window, or a window deleted since.
    return line >= 0 && line < int(m_windows.size()) ? m_windows[size_t(line)].data() : nullptr;
}
