// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/SalesStatisticsWiring.h"

#include "app/MainActions.h"
#include "app/ui/TMainForm.h"
#include "common/Clock.h"
#include "core/AppContext.h"
#include "orders/ui/TfrmCustSales.h"
#include "orders/ui/TfrmProductDays.h"
#include "orders/ui/TfrmProductSales.h"

#include <QMdiSubWindow>

namespace {

// openDocument identifies windows by these names; both ranking handlers pass the same name, so
// they reach one window.
const QString RankingWindow = QStringLiteral("frmProductSales");
const QString TrendWindow = QStringLiteral("frmProductDays");

// The date is read from the context's clock on every call, so a window opened after midnight gets
// the new day.
QDate today(const AppContext& context)
{
    return context.now().date();
}

TfrmProductSales* openRanking(AppContext& context, TMainForm& mainForm)
{
    QMdiSubWindow* window = mainForm.openDocument(
        RankingWindow, [&context] { return new TfrmProductSales(context.db(), today(context)); });
    // Null when openDocument returns no window or its widget is not a TfrmProductSales; the
    // handlers then do nothing.
    return window ? qobject_cast<TfrmProductSales*>(window->widget()) : nullptr;
}

} // namespace

void wireSalesStatistics(AppContext& context, TMainForm& mainForm)
{
    // The handlers capture context and mainForm by reference, so both must outlive them.
    mainForm.setHandler(MainAction::TodaySales, [&context, &mainForm] {
        if (TfrmProductSales* ranking = openRanking(context, mainForm))
            ranking->showToday(today(context));
    });
    mainForm.setHandler(MainAction::SalesRanking, [&context, &mainForm] {
        if (TfrmProductSales* ranking = openRanking(context, mainForm))
            ranking->showRanking(today(context));
    });
    mainForm.setHandler(MainAction::SalesTrend, [&context, &mainForm] {
        mainForm.openDocument(TrendWindow,
                              [&context] { return new TfrmProductDays(context.db(), today(context)); });
    });
}

std::function<QWidget*(QWidget* parent, int custId)> customerSalesView(AppContext& context)
{
    // The database handle is copied once, at wiring time; every call then builds a new panel from
    // it.
    const QSqlDatabase db = context.db();
    return [db](QWidget* parent, int custId) { return makeCustomerSalesPanel(parent, db, custId); };
}
