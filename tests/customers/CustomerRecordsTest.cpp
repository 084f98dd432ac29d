// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerRecords.h"
#include "customers/SpecialNumbers.h"
#include "support/TempDataFolder.h"

#include <QSqlField>
#include <gtest/gtest.h>

namespace {

struct Shop
{
    TempDataFolder folder;
    Shop()
    {
        folder.exec("delete from cust_phone");
        folder.exec("delete from cust_info");
    }
    // The argument is pasted after "from", so a caller can pass a filter along with the table, as
    // in count("orders where cust_id=1").
    int count(const QString& table) const { return folder.scalar("select count(*) from " + table).toInt(); }
    // Lists a customer's numbers as Tel/type pairs joined by commas, in insertion (rowid) order. A
    // null type prints as nothing, giving "555/". A customer with no rows yields a null, which
    // reads back as an empty string.
    QString numbers(int custId) const
    {
        return folder.scalar("select group_concat(Tel||'/'||coalesce(type,''), ',') from "
                             "(select Tel, type from cust_phone where cust_id=? order by rowid)",
                             {custId})
            .toString();
    }
    // Makes every insert of `tel` into cust_phone fail, as a full disk or a locked file would.
    void failInsertsOf(const QString& table, const QString& tel) const
    {
        // A TEMP trigger exists only on this connection, and the name fail_<table> allows one per
        // table. RAISE(ABORT) fails just that insert with the text "disk full", which save passes
        // back through its error string. The number is spliced into the SQL as it is, so the tests
        // use plain digits.
        folder.exec(QStringLiteral("CREATE TEMP TRIGGER fail_%1 BEFORE INSERT ON %1 WHEN new.Tel='%2' "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                        .arg(table, tel));
    }
};

// Builds one number for save; without a type argument the type stays an invalid QVariant.
CustomerPhone phone(const QString& tel, QVariant type = {})
{
    CustomerPhone p;
    p.Tel = tel;
    p.type = type;
    return p;
}

// A customer with a name and an address, and with cust_id as CustomerRecord constructs it, which
// the tests expect isNew() to treat as not yet saved.
CustomerRecord named(const QString& name)
{
    CustomerRecord c;
    c.cust_name = name;
    c.addr = QStringLiteral("五一路1号");
    return c;
}

} // namespace

// Traced: " 05-91 2 " keeps its digits as 05912, "(0591) 8765-4321" becomes 059187654321, and "--"
// has no digits, so only two rows are written.
TEST(CustomerRecords, NewCustomerTakesTheNextIdAndItsNumbersAreStoredAsDigits)
{
    Shop shop;
    CustomerRecord first = named("王芳");
    ASSERT_TRUE(CustomerRecords::save(shop.folder.db(), first,
                                      {phone(" 05-91 2 ", 0), phone("(0591) 8765-4321", 0), phone("--", 1)}, nullptr));
    EXPECT_EQ(first.cust_id, 1); // an empty table starts at 1
    EXPECT_EQ(shop.numbers(1), "05912/0,059187654321/0"); // a number without digits is dropped
    // Written straight to the table, not through CustomerRecords, so the next id has to come from
    // what the table holds at save time: 41 + 1 = 42.
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(41, '别处建的')");
    CustomerRecord next = named("李强");
    ASSERT_TRUE(CustomerRecords::save(shop.folder.db(), next, {}, nullptr));
    EXPECT_EQ(next.cust_id, 42); // customers created elsewhere meanwhile are counted
    // After 42 the next free id is 43.
    EXPECT_EQ(NextCustId(shop.folder.db()), 43);
}

// birthday and company are set by SQL and never touched in the test, so they show whether save
// updates the existing row or writes a new one from the record's fields alone.
TEST(CustomerRecords, EditReplacesTheNumbersAndKeepsHiddenColumns)
{
    Shop shop;
    shop.folder.exec("insert into cust_info(cust_id, cust_name, birthday, company) values(7, '旧名', "
                     "'1990-01-01 00:00:00', '某公司')");
    shop.folder.exec("insert into cust_phone(Tel, type, cust_id, if_ext) values('13900000001', 1, 7, 0)");
    // Customer 7 exists, so load's result is dereferenced without a check.
    CustomerRecord c = *CustomerRecords::load(shop.folder.db(), 7);
    QList<CustomerPhone> phones = CustomerRecords::phones(shop.folder.db(), 7);
    ASSERT_EQ(phones.size(), 1);
    c.cust_name = QStringLiteral("新名");
    phones.append(phone("0591-1234", 0));
    ASSERT_TRUE(CustomerRecords::save(shop.folder.db(), c, phones, nullptr));
    // The loaded number keeps its place and type; the new "0591-1234" is stored as 05911234 after
    // it.
    EXPECT_EQ(shop.numbers(7), "13900000001/1,05911234/0");
    EXPECT_EQ(shop.folder.scalar("select cust_name||'|'||birthday||'|'||company from cust_info where cust_id=7").toString(),
              "新名|1990-01-01 00:00:00|某公司");
    // if_ext comes from the row inserted by SQL and still reads 0 after the numbers are saved
    // again.
    EXPECT_EQ(shop.folder.scalar("select if_ext from cust_phone where Tel='13900000001'").toInt(), 0);
}

TEST(CustomerRecords, AFailedSaveLeavesNothingHalfWritten)
{
    Shop shop;
    // The trigger lets "123" in and fails on "999", so the save fails after part of its rows were
    // written.
    shop.failInsertsOf("cust_phone", "999");
    CustomerRecord fresh = named("张三");
    QString error;
    EXPECT_FALSE(CustomerRecords::save(shop.folder.db(), fresh, {phone("123"), phone("999")}, &error));
    EXPECT_TRUE(error.contains("disk full")) << error.toStdString();
    // The record still counts as new after the failure.
    EXPECT_TRUE(fresh.isNew());
    // Neither the customer row nor the already inserted "123" survives: the save is undone as a
    // whole.
    EXPECT_EQ(shop.count("cust_info"), 0);
    EXPECT_EQ(shop.count("cust_phone"), 0);

    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(5, '老客户')");
    shop.folder.exec("insert into cust_phone(Tel, cust_id) values('555', 5)");
    CustomerRecord old = *CustomerRecords::load(shop.folder.db(), 5);
    old.cust_name = QStringLiteral("改了名");
    // Editing an existing customer runs into the same trigger. The new name and whatever happened
    // to the old number are undone together, so both read as before.
    EXPECT_FALSE(CustomerRecords::save(shop.folder.db(), old, {phone("999")}, nullptr));
    EXPECT_EQ(shop.folder.scalar("select cust_name from cust_info where cust_id=5").toString(), "老客户");
    EXPECT_EQ(shop.numbers(5), "555/");
}

// Deleting customer 1 removes its cust_info row and its cust_phone rows. Rows in spec_phone and
// orders that name it stay.
TEST(CustomerRecords, DeleteRemovesTheNumbersButKeepsListsAndOrders)
{
    Shop shop;
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(1, '甲'), (2, '乙')");
    shop.folder.exec("insert into cust_phone(Tel, cust_id) values('111', 1), ('112', 1), ('222', 2)");
    shop.folder.exec("insert into spec_phone(Tel, cust_id, type) values('111', 1, 2)");
    shop.folder.exec("insert into orders(cust_id, cust_name) values(1, '甲')");
    ASSERT_TRUE(CustomerRecords::remove(shop.folder.db(), {1}, nullptr));
    EXPECT_EQ(shop.count("cust_info"), 1);
    // With no rows left, the null group_concat reads back as an empty string.
    EXPECT_EQ(shop.numbers(1), "");
    EXPECT_EQ(shop.numbers(2), "222/");
    EXPECT_EQ(shop.count("spec_phone"), 1);
    EXPECT_EQ(shop.count("orders where cust_id=1"), 1);

    // A failure on the second customer undoes the first as well.
    shop.folder.exec("CREATE TEMP TRIGGER keep BEFORE DELETE ON cust_info WHEN old.cust_id=3 "
                     "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // Customer 3 is added after the trigger exists; the trigger fires only on deletes.
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(3, '丙')");
    shop.folder.exec("insert into cust_phone(Tel, cust_id) values('333', 3)");
    // Customer 2 comes first and customer 3 is then blocked. Both keep their numbers, so the
    // deletes run as one unit.
    EXPECT_FALSE(CustomerRecords::remove(shop.folder.db(), {2, 3}, nullptr));
    EXPECT_EQ(shop.numbers(2), "222/");
    EXPECT_EQ(shop.numbers(3), "333/");
}

// Customer 1 has 13905912345 twice. Customer 2 has no numbers; its call still succeeds and adds
// nothing.
TEST(CustomerRecords, SpecialListHoldsOneRowPerDistinctNumber)
{
    Shop shop;
    const QSqlDatabase db = shop.folder.db();
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(1, '王建国'), (2, '无号码')");
    shop.folder.exec("insert into cust_phone(Tel, cust_id) values('13905912345', 1), ('059187654321', 1), "
                     "('13905912345', 1)");
    ASSERT_TRUE(AddCustomerToSpecialList(db, 1, SpecialList::Blacklist));
    ASSERT_TRUE(AddCustomerToSpecialList(db, 1, SpecialList::Blacklist)); // twice: still one row a number
    ASSERT_TRUE(AddCustomerToSpecialList(db, 1, SpecialList::DoNotRecord));
    ASSERT_TRUE(AddCustomerToSpecialList(db, 2, SpecialList::Blacklist));
    // Sorting by type puts the DoNotRecord rows (type 0) before the Blacklist rows (type 2). Each
    // list holds each distinct number once, with no Create_date and no remark.
    EXPECT_EQ(shop.folder
                  .scalar("select group_concat(Tel||'/'||cust_id||'/'||cust_name||'/'||type||'/'||"
                          "coalesce(Create_date,'-')||'/'||coalesce(remark,'-'), ',') from "
                          "(select * from spec_phone order by type, Tel)")
                  .toString(),
              "059187654321/1/王建国/0/-/-,13905912345/1/王建国/0/-/-,"
              "059187654321/1/王建国/2/-/-,13905912345/1/王建国/2/-/-");
}

TEST(CustomerRecords, AFailedSpecialListUpdateKeepsTheOldRows)
{
    Shop shop;
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(1, '王建国')");
    shop.folder.exec("insert into cust_phone(Tel, cust_id) values('111', 1), ('999', 1)");
    // Made before the trigger exists, so this first call writes both numbers as Blacklist rows.
    ASSERT_TRUE(AddCustomerToSpecialList(shop.folder.db(), 1, SpecialList::Blacklist));
    shop.failInsertsOf("spec_phone", "999");
    // The second call fails on "999"; the count of 2 shows that the rows from the first call are
    // all still there.
    EXPECT_FALSE(AddCustomerToSpecialList(shop.folder.db(), 1, SpecialList::Blacklist));
    EXPECT_EQ(shop.count("spec_phone where type=2"), 2);
}

// attachNumber stores the received number trimmed, with cust_id 1 and if_ext 0. Among these cases,
// the 11-digit numbers starting 13, 15, 17, 18 and 19 get type 1. 12345678901, an 8-digit number
// and a 1-digit number get 0.
TEST(CustomerRecords, PickedNumberIsTypedByTheMobileTestAndKeptAsReceived)
{
    Shop shop;
    shop.folder.exec("insert into cust_info(cust_id, cust_name) values(1, '王建国')");
    const struct
    {
        const char* received;
        const char* stored;
        int type;
    } cases[] = {
        {"15912345678", "15912345678", 1}, {"13012345678", "13012345678", 1}, {"17712345678", "17712345678", 1},
        {"19912345678", "19912345678", 1}, {" 18612345678 ", "18612345678", 1}, {"059187654321", "059187654321", 0},
        {"12345678901", "12345678901", 0}, {"87654321", "87654321", 0},         {"1", "1", 0},
    };
    for (const auto& c : cases) {
        // Emptied each round so that the single-row query below reads only this case's number.
        shop.folder.exec("delete from cust_phone");
        ASSERT_TRUE(CustomerRecords::attachNumber(shop.folder.db(), 1, QString::fromUtf8(c.received), nullptr));
        EXPECT_EQ(shop.folder.scalar("select Tel||'/'||type||'/'||cust_id||'/'||if_ext from cust_phone").toString(),
                  QStringLiteral("%1/%2/1/0").arg(QString::fromUtf8(c.stored)).arg(c.type))
            << c.received;
    }
}

TEST(SpecialNumbers, TypedRowIsCompleted)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Builds a record with the six spec_phone columns, the way a table model would hand it over;
    // type stays null unless set.
    auto row = [](QVariant custId, QString name, QString created) {
        QSqlRecord r;
        for (const char* f : {"Tel", "cust_id", "cust_name", "Create_date", "type", "remark"})
            r.append(QSqlField(QString::fromLatin1(f)));
        r.setValue("Tel", "13900000000");
        r.setValue("cust_id", custId);
        r.setValue("cust_name", name);
        r.setValue("Create_date", created);
        return r;
    };
    QSqlRecord typed = row(QVariant(), "", "");
    // With the flag true, an empty customer becomes -1 with the name 未知, the type comes from the
    // list (Blacklist is 2), and Create_date is now, written as yyyy-MM-dd HH:mm:ss.
    SpecialNumbers::completeRow(typed, SpecialList::Blacklist, true, now);
    EXPECT_EQ(typed.value("type").toInt(), 2);
    EXPECT_EQ(typed.value("cust_id").toInt(), -1);
    EXPECT_EQ(typed.value("cust_name").toString(), "未知");
    EXPECT_EQ(typed.value("Create_date").toString(), "2026-03-04 05:06:07");

    QSqlRecord known = row(12, "王建国", "2025-01-01 00:00:00");
    known.setValue("type", 0);
    // With the flag false, nothing is filled in. The Blacklist argument does not override the
    // stored type 0, and the customer, name and date stay as they were.
    SpecialNumbers::completeRow(known, SpecialList::Blacklist, false, now);
    EXPECT_EQ(known.value("type").toInt(), 0); // an existing row keeps its list
    EXPECT_EQ(known.value("cust_id").toInt(), 12);
    EXPECT_EQ(known.value("cust_name").toString(), "王建国");
    EXPECT_EQ(known.value("Create_date").toString(), "2025-01-01 00:00:00");

    QSqlRecord zero = row(0, "x", "");
    // A cust_id of 0 is treated like a missing one and becomes -1; DoNotRecord gives type 0.
    SpecialNumbers::completeRow(zero, SpecialList::DoNotRecord, true, now);
    EXPECT_EQ(zero.value("cust_id").toInt(), -1);
    EXPECT_EQ(zero.value("type").toInt(), 0);
}
