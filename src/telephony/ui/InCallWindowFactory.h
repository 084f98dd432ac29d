// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/AppContext.h"
#include "orders/OrderWindowPool.h"
#include "telephony/LineBar.h"

#include <QPointer>
#include <vector>

class AreaCodeCache;
class QWidget;
class TfrmInCall;

// Makes one TfrmInCall per line, parented to the main window so it centres on it and goes with
// it. `areaCodes` (the start-up's cache) and `mainWindow` must outlive the windows.
class InCallWindowFactory : public LineWindowFactory
{
public:
    InCallWindowFactory(const AppContext& context, const AreaCodeCache& areaCodes, QWidget* mainWindow,
                        OrderWindowPool::Factory orderWindows = {});
    ~InCallWindowFactory() override;

    LineView* createLineWindow(LineEngine& engine, int line) override;
    void destroyLineWindows() override;

    // The window of line `line`; null when there is none (or it was destroyed).
    TfrmInCall* window(int line) const;

private:
    AppContext m_context;
    const AreaCodeCache& m_areaCodes;
    QWidget* m_mainWindow;
    OrderWindowPool::Factory m_orderWindows;
    std::vector<QPointer<TfrmInCall>> m_windows; // by line
};
