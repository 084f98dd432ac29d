// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppContext.h"
#include "orders/OrderWindowPool.h"
#include "telephony/LineBar.h"
#include "telephony/ui/CallWindowHooks.h"

#include <QPointer>
#include <memory>
#include <vector>

class AreaCodeCache;
class CallWindowStack;
class QWidget;
class TfrmInCall;

// Makes one TfrmInCall per line. The windows are windows of their own (no dialog of the main
// window blocks them), centre on `mainWindow`, which must outlive them, and are freed here.
class InCallWindowFactory : public LineWindowFactory
{
public:
    InCallWindowFactory(const AppContext& context, QWidget* mainWindow,
                        OrderWindowPool::Factory orderWindows = {}, CallWindowHooks hooks = {});

    // The area codes the windows locate numbers with: the start-up's cache, which exists only
    // once the workspace does and is filled while the lines start, so it is handed over by
    // address before the engine starts. It must outlive the windows. Without it the windows
    // know no area codes.
    void setAreaCodes(const AreaCodeCache* areaCodes) { m_areaCodes = areaCodes; }
    ~InCallWindowFactory() override;

    LineView* createLineWindow(LineEngine& engine, int line) override;
    void destroyLineWindows() override;

    // The window of line `line`; null when there is none (or it was destroyed).
    TfrmInCall* window(int line) const;
    // How the windows are placed and which takes the focus.
    const CallWindowStack& stack() const { return *m_stack; }

private:
    AppContext m_context;
    const AreaCodeCache* m_areaCodes = nullptr;
    QWidget* m_mainWindow;
    OrderWindowPool::Factory m_orderWindows;
    CallWindowHooks m_hooks;
    std::vector<QPointer<TfrmInCall>> m_windows; // by line
    std::unique_ptr<CallWindowStack> m_stack;
};
