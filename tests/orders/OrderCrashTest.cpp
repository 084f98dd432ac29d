// SPDX-License-Identifier: GPL-3.0-or-later
// A program killed in the middle of a save leaves whole orders or none: a child process saves
// orders in a loop and is killed with SIGKILL at random moments.
#include "OrderFixture.h"
#include "data/Database.h"
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

namespace {
const char* const kFolderVariable = "QUORVEL_ORDER_LOOP_FOLDER";
constexpr int LinesPerOrder = 7;
} // namespace

// The child: runs only when started by the test below, with the data folder in the environment.
TEST(OrderCrash, DISABLED_SaveOrdersUntilKilled)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by OrderCrash.KilledSavesLeaveWholeOrders only";
    QString error;
    const std::unique_ptr<Database> database = Database::open(folder, DatabaseSetup{}, &error);
    ASSERT_TRUE(database) << error.toStdString();
    OrderSaver saver(database->connection());
    for (int n = 0;; ++n) {
        OrderDraft draft = OrderShop::draft("客户", "地址", QString::number(13900000000LL + n % 50), 0);
        for (int i = 0; i < LinesPerOrder; ++i) {
            ProductRow row = OrderShop::product(i + 1, "菜", 10000 + 2500 * i, 1 + n % 3);
            draft.addProduct(row);
        }
        OrderEntryParams params;
        const OrderSaver::Outcome out = saver.save(params, draft);
        ASSERT_EQ(out.result, SaveResult::Stored) << out.error.toStdString();
        ChildTest::reportRoundDone();
    }
}

TEST(OrderCrash, KilledSavesLeaveWholeOrders)
{
    OrderShop shop;
    const QString folder = shop.folder.path();
    QRandomGenerator random(20261213);
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        ChildTest::start(child, "OrderCrash.DISABLED_SaveOrdersUntilKilled", {{kFolderVariable, folder}});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray printed;
        ASSERT_TRUE(ChildTest::waitForFirstRound(child, &printed))
            << printed.toStdString() << ChildTest::unreadOutput(child);
        QThread::msleep(random.bounded(500)); // somewhere inside a later save
        child.kill();                         // SIGKILL: no clean-up of any kind
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the saving loop ended by itself in round " << round << ":\n"
            << printed.toStdString() << ChildTest::unreadOutput(child);
    }
    shop.folder.reopen();
    EXPECT_EQ(shop.folder.scalar("pragma integrity_check").toString(), "ok");
    EXPECT_GT(shop.count("select count(*) from orders"), 20) << "the children never got to save";
    EXPECT_EQ(shop.count("select count(*) from orders o where (select count(*) from Order_detail d "
                         "where d.order_id=o.order_id) <> ?",
                         {LinesPerOrder}),
              0);
    EXPECT_EQ(shop.count(
                  "select count(*) from orders o where total_price <> (select sum(total) from Order_detail d "
                  "where d.order_id=o.order_id)"),
              0);
    EXPECT_EQ(shop.count("select count(*) from Order_detail d where not exists "
                         "(select 1 from orders o where o.order_id=d.order_id)"),
              0);
}
