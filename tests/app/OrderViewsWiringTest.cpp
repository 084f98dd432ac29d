// SPDX-License-Identifier: GPL-3.0-or-later
// The order views in the running program: today's orders is the workspace's first page and
// follows every stored order, the main window's entries lead to the settlement and query pages,
// and the today view's column layout is kept when the workspace shuts down.
#include "RunningProgram.h"
#include "app/MainActions.h"
#include "app/ui/OrderViewsWiring.h"
#include "common/DateText.h"
#include "orders/ui/OrderGrids.h"
#include "orders/ui/TfrmQryOrders.h"

#include <QFile>

namespace {

TfrmQryOrders* shownOrderView(TMainForm* main)
{
    TfrmFirst* workspace = main->findChild<TfrmFirst*>();
    return workspace ? qobject_cast<TfrmQryOrders*>(workspace->currentView()) : nullptr;
}

TEST(OrderViewsWiringTest, TodaysOrdersOpensFirstAndFollowsEveryStoredOrder)
{
    RunningProgram program;
    std::unique_ptr<OrderViews> views;
    ASSERT_TRUE(program.start({{}, [&](AppContext& context, TMainForm& form) {
                                   views = std::make_unique<OrderViews>(context, form, nullptr);
                                   views->placeInWorkspace();
                               }}));

    TfrmQryOrders* today = shownOrderView(program.main);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->mode(), TfrmQryOrders::Mode::Today);
    const qsizetype before = today->grids()->data().orders.size();
    program.folder.exec("insert into orders(cust_name,sale_time,order_type,status,total_price) values('新客',?,0,0,0)",
                        {DateText::toDbText(program.clock.now())});
    views->orderSaved(program.folder.scalar("select max(order_id) from orders").toInt());
    EXPECT_EQ(today->grids()->data().orders.size(), before + 1);

    program.main->trigger(MainAction::Settlement);
    ASSERT_NE(shownOrderView(program.main), nullptr);
    EXPECT_EQ(shownOrderView(program.main)->mode(), TfrmQryOrders::Mode::Settlement);
    program.main->trigger(MainAction::OrderQuery);
    ASSERT_NE(shownOrderView(program.main), nullptr);
    EXPECT_EQ(shownOrderView(program.main)->mode(), TfrmQryOrders::Mode::Query);
    program.main->trigger(MainAction::TodayOrders);
    EXPECT_EQ(shownOrderView(program.main), today);

    program.main->findChild<TfrmFirst*>()->announceShutdown();
    EXPECT_TRUE(QFile::exists(program.folder.file("Config/0orders.ini")));
}

} // namespace
