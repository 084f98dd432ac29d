// SPDX-License-Identifier: GPL-3.0-or-later
// The long lists stay open all day beside a database that takes a call every few minutes: they
// must not keep the write-ahead log from being checkpointed.
#include "customers/CustomerListModel.h"
#include "customers/CustomerSearch.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogModel.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(LongLists, TheWriteAheadLogIsCheckpointedWhileEveryListIsOpen)
{
    TempDataFolder folder;
    QSqlDatabase db = folder.db();
    const int page = CustomerListModel::BatchSize;
    ASSERT_EQ(page, CallLogModel::BatchSize);
    const int listed = 3 * page; // several pages each, so reading stops part-way
    ASSERT_TRUE(db.transaction());
    for (int i = 1; i <= listed; ++i) {
        folder.exec("insert into cust_info(cust_id, cust_name, addr) values(?, ?, '五一路')",
                    {i, QStringLiteral("客户%1").arg(i)});
        folder.exec(
            "insert into call_info(start_time, call_tel, cust_name, call_type, status, line_no, remark, "
            "GuiShuDi) values(?, ?, '', 0, 1, 1, '', '')",
            {QDateTime(QDate(2026, 3, 2), QTime(8, 0)).addSecs(i).toString("yyyy-MM-dd HH:mm:ss"),
             QStringLiteral("1390000%1").arg(i)});
    }
    ASSERT_TRUE(db.commit());

    CustomerListModel customers(db);
    const QString columns = QStringLiteral("cust_id, cust_name, sex, addr, addr2, company_addr, nationality");
    ASSERT_TRUE(customers.setQuery([db, columns] { return BuildCustomerFilter(db, QString(), columns); }));
    CustomerListModel newest(db);
    ASSERT_TRUE(newest.setQuery([db] { return BuildCustomerQuery(db, {}, CustomerOrder::NewestFirst); }));
    CallLogModel calls(db);
    ASSERT_TRUE(calls.setCriteria({QDate(2026, 3, 2), QDate(2026, 3, 2), "", ""}));
    ASSERT_TRUE(customers.canFetchMore({}) && newest.canFetchMore({}) && calls.canFetchMore({}));

    // A day of writes: each call is logged in a transaction of its own.
    QSqlQuery(db).exec("pragma synchronous=off"); // the log's growth does not depend on syncing
    for (int i = 0; i < 3000; ++i)
        folder.exec(
            "insert into call_info(start_time, call_tel, cust_name, call_type, status, line_no, remark, "
            "GuiShuDi) values('2026-03-03 09:00:00', ?, ?, 0, 1, 1, ?, '')",
            {QStringLiteral("1380000%1").arg(i), QStringLiteral("客户%1").arg(i), QString(200, u'备')});
    // The automatic checkpoints start the log over once no read needs its frames: it stays near
    // the 1,000 pages after which it checkpoints, instead of holding every write of the day.
    const qint64 walBytes = QFileInfo(folder.file("data/calllog2.db-wal")).size();
    EXPECT_LT(walBytes, 6 * 1024 * 1024) << walBytes;

    // The lists go on where they stopped, in their order.
    customers.fetchMore({});
    EXPECT_EQ(customers.custId(customers.index(page, 0)), page + 1);
    newest.fetchMore({});
    EXPECT_EQ(newest.custId(newest.index(page, 0)), listed - page);
    calls.fetchAll();
    EXPECT_EQ(calls.rowCount(), listed);
}
