// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerSearch.h"
#include "customers/CustomerListModel.h"
#include "data/Database.h"
#include "data/QueryTimeLimit.h"
#include "support/TempDataFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

// Prepares the statement, binds query.values positionally in list order, and collects cust_id by
// column name, so the select list may hold cust_id anywhere. A prepare or exec failure is recorded
// as a non-fatal test failure with the SQL, and the result comes back empty.
std::vector<int> run(const QSqlDatabase& db, const BoundQuery& query)
{
    QSqlQuery q(db);
    // Rows are read once from first to last, so the query never needs to move backwards.
    q.setForwardOnly(true);
    EXPECT_TRUE(q.prepare(query.sql)) << q.lastError().text().toStdString() << " " << query.sql.toStdString();
    for (const QVariant& v : query.values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << query.sql.toStdString();
    std::vector<int> ids;
    while (q.next())
        ids.push_back(q.value(q.record().indexOf("cust_id")).toInt());
    return ids;
}

// Runs the program's own query builder; with the default CustomerOrder::None, callers sort before
// comparing.
std::vector<int> search(const QSqlDatabase& db, CustomerCriteria c, CustomerOrder order = CustomerOrder::None)
{
    return run(db, BuildCustomerQuery(db, c, order));
}

// The plain statements the indexed search must agree with: every customer read and compared.
std::vector<int> literal(const QSqlDatabase& db, const CustomerCriteria& c)
{
    // The "1=1" lets each filter below be appended with a leading "and" whichever ones are
    // present; with no criteria every customer is returned.
    BoundQuery q{QStringLiteral("select cust_id from cust_info where 1=1"), {}};
    // Terms are trimmed before being made into patterns, matching the emptiness tests below; every
    // LIKE names backslash as its escape character, which the literal-match cases rely on.
    const auto pattern = [](const QString& t) { return ContainsPattern(t.trimmed()); };
    if (!c.name.trimmed().isEmpty()) {
        q.sql += " and (cust_name like ? escape '\\')";
        q.values << pattern(c.name);
    }
    if (!c.number.trimmed().isEmpty()) {
        // A customer matches when any of their numbers contains the fragment; the subquery returns
        // each customer once even if several numbers match.
        q.sql += " and cust_id in (select cust_id from cust_phone where tel like ? escape '\\')";
        q.values << pattern(c.number);
    }
    if (!c.address.trimmed().isEmpty()) {
        q.sql += " and (addr like ? escape '\\' or addr2 like ? escape '\\' or company_addr like ? escape '\\' or "
                 "nationality like ? escape '\\')";
        // One bound value per "?", so the same pattern is bound four times: addr, addr2,
        // company_addr and nationality.
        for (int i = 0; i < 4; ++i)
            q.values << pattern(c.address);
    }
    // Ordering by id lets the result be compared directly with a sorted search result.
    q.sql += " order by cust_id";
    return run(db, q);
}

std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Starts each test from a data folder whose phone and customer tables are emptied, phones first,
// so only the rows a test adds are present.
struct SmallShop
{
    TempDataFolder folder;
    SmallShop()
    {
        folder.exec("delete from cust_phone");
        folder.exec("delete from cust_info");
    }
    void add(int id, const QString& name, const QString& addr, const QStringList& tels = {},
             const QString& street = {}, const QString& addr2 = {}, const QString& map = {}) const
    {
        // The street argument is stored in company_addr and map in nationality; a null addr2 is
        // written as SQL NULL rather than as an empty string.
        folder.exec("insert into cust_info(cust_id, cust_name, addr, addr2, company_addr, nationality) "
                    "values(?,?,?,?,?,?)",
                    {id, name, addr, addr2.isNull() ? QVariant() : addr2, street, map});
        for (const QString& t : tels)
            folder.exec("insert into cust_phone(Tel, cust_id) values(?,?)", {t, id});
    }
};

} // namespace

// Each typed character must match only itself. For example, "%" finds 1 ("50% 折扣街") and 5 ("100%")
// but not 2 ("500 号"), and "_" finds "a_b" but not "axb". ASCII letters match in either case, and
// the term is trimmed, so " obr " finds only "Obrien", because "O'Brien" has an apostrophe.
TEST(CustomerSearch, TypedTextIsSearchedLiterally)
{
    SmallShop shop;
    shop.add(1, "O'Brien", "50% 折扣街");
    shop.add(2, "Obrien", "500 号");
    shop.add(3, "a_b", "C:\\path");
    shop.add(4, "axb", "C:path");
    shop.add(5, "张\"三\"", "100%");
    const QSqlDatabase db = shop.folder.db();
    // CustomerCriteria is brace-initialised in the order name, number, address.
    const struct
    {
        CustomerCriteria criteria;
        std::vector<int> expected;
    } cases[] = {
        {{"O'Brien", "", ""}, {1}},    {{"o'brien", "", ""}, {1}}, // ASCII letters in any case, as LIKE does
        {{"", "", "50%"}, {1}},        {{"", "", "0%"}, {1, 5}},   {{"", "", "%"}, {1, 5}},
        {{"a_b", "", ""}, {3}},        {{"_", "", ""}, {3}},       {{"", "", "\\"}, {3}},
        {{"", "", ":\\p"}, {3}},       {{"\"三\"", "", ""}, {5}},  {{"\"", "", ""}, {5}},
        {{"'", "", ""}, {1}},          {{" obr ", "", ""}, {2}}, {{"BRIEN", "", ""}, {1, 2}}, {{"", "", ""}, {1, 2, 3, 4, 5}},
        {{"brien", "", "折扣"}, {1}}, {{"zz", "", ""}, {}},
    };
    // The built query has no order, so its ids are sorted first; literal already returns them in
    // id order.
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(search(db, c.criteria)), c.expected)
            << c.criteria.name.toStdString() << "|" << c.criteria.address.toStdString();
        EXPECT_EQ(literal(db, c.criteria), c.expected) << c.criteria.name.toStdString();
    }
}

// "876" is in customer 1's 13908761234, customer 2's 8760000 and customer 4's "876", so newest
// first gives 4, 2, 1; "0" also finds customer 3 but not 4.
TEST(CustomerSearch, NumberFragmentFindsNewestFirst)
{
    SmallShop shop;
    shop.add(1, "甲", "", {"13908761234"});
    shop.add(2, "乙", "", {"0591", "8760000"});
    shop.add(3, "丙", "", {"13900000000"});
    shop.add(4, "丁", "", {"876"});
    const QSqlDatabase db = shop.folder.db();
    EXPECT_EQ(search(db, {"", "876", ""}, CustomerOrder::NewestFirst), std::vector<int>({4, 2, 1}));
    // Two-digit and one-digit fragments, shorter than a trigram, must still be found.
    EXPECT_EQ(sorted(search(db, {"", "87", ""})), std::vector<int>({1, 2, 4}));
    EXPECT_EQ(sorted(search(db, {"", "0", ""})), std::vector<int>({1, 2, 3}));
    // Name and number criteria combine with AND.
    EXPECT_EQ(search(db, {"乙", "876", ""}), std::vector<int>({2}));
}

// The list filter covers name, addr, addr2 and company_addr: customer 5 has "路" only in
// nationality and is left out, and a blank filter returns everyone.
TEST(CustomerSearch, FilterLooksAtNameAddressesAndStreetOnly)
{
    SmallShop shop;
    shop.add(1, "路人甲", "");
    shop.add(2, "乙", "五一路1号");
    shop.add(3, "丙", "", {}, "", "湖东路");
    shop.add(4, "丁", "", {}, "八一七路");
    shop.add(5, "戊", "", {}, "", "", "路口"); // only the map position: not part of the filter
    shop.add(6, "己", "广场");
    const QSqlDatabase db = shop.folder.db();
    const QString columns = "cust_id, cust_name, sex, addr, addr2, company_addr, nationality";
    EXPECT_EQ(run(db, BuildCustomerFilter(db, "路", columns)), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(run(db, BuildCustomerFilter(db, "  ", columns)), std::vector<int>({1, 2, 3, 4, 5, 6}));
}

// Customers written, edited and deleted in every way the program does: the indexed search must
// give exactly the plain statements' results for fragments of every length.
TEST(CustomerSearch, IndexedSearchEqualsThePlainStatements)
{
    SmallShop shop;
    const QSqlDatabase db = shop.folder.db();
    // A fixed seed makes the generated customers and fragments the same on every run, so a failure
    // can be reproduced.
    std::mt19937 rng(7);
    // The alphabet mixes CJK characters with digits, both letter cases, quote, %, _, - and space,
    // so escaping, case folding and trimming are exercised.
    const QString chars = QStringLiteral("王李张刘陈芳伟娜路街号区市五一中山湖东1234567890-ABab'%_ ");
    auto text = [&](int maxLen) {
        QString s;
        // The length is uniform over 0..maxLen, so empty strings occur; text(4) gives 0 to 4
        // characters.
        const int len = int(rng() % (maxLen + 1));
        for (int i = 0; i < len; ++i)
            s += chars.at(int(rng() % chars.size()));
        return s;
    };
    auto digits = [&](int len) {
        QString s;
        for (int i = 0; i < len; ++i)
            s += QChar(u'0' + int(rng() % 10));
        return s;
    };
    // QSqlDatabase(db) is a non-const handle on the same connection; one transaction covers all
    // 3000 inserts.
    ASSERT_TRUE(QSqlDatabase(db).transaction());
    for (int id = 1; id <= 3000; ++id)
        shop.add(id, text(4), text(12), {digits(11), digits(8)}, text(5), rng() % 3 ? QString() : text(8), text(3));
    ASSERT_TRUE(QSqlDatabase(db).commit());
    // Edits and deletes in the ways the screens make them.
    for (int id = 1; id <= 3000; id += 7)
        shop.folder.exec("update cust_info set cust_name=?, addr=null where cust_id=?", {text(4), id});
    for (int id = 3; id <= 3000; id += 11)
        shop.folder.exec("delete from cust_phone where cust_id=?", {id});
    for (int id = 5; id <= 3000; id += 13)
        shop.folder.exec("update cust_phone set Tel=? where cust_id=?", {digits(7), id});
    for (int id = 2; id <= 3000; id += 17)
        shop.folder.exec("delete from cust_info where cust_id=?", {id});

    // Each search runs with the index driving it, with reading in order wherever the fragment
    // occurs at all, and with the program's own choice; newest first must be the reverse order.
    const ShortFragmentProbe alwaysIndex{0, 1};
    const ShortFragmentProbe scanWhenFound{100000, 1};
    int compared = 0;
    for (int round = 0; round < 150; ++round) {
        CustomerCriteria c;
        // The rounds cycle through five shapes, 30 each: name, number, address, name with number,
        // address with number.
        switch (round % 5) {
        // Trimming can leave an empty name, and an empty criterion then matches every customer.
        case 0: c.name = text(1 + int(rng() % 3)).trimmed(); break;
        case 1: c.number = digits(1 + int(rng() % 4)); break;
        case 2: c.address = text(1 + int(rng() % 4)).trimmed(); break;
        case 3:
            c.name = text(1).trimmed();
            c.number = digits(1 + int(rng() % 3));
            break;
        case 4:
            c.address = text(2).trimmed();
            c.number = digits(3);
            break;
        }
        const std::vector<int> expected = literal(db, c);
        const std::string what = c.name.toStdString() + "|" + c.number.toStdString() + "|" + c.address.toStdString();
        for (const ShortFragmentProbe& probe : {alwaysIndex, scanWhenFound, ShortFragmentProbe{}})
            EXPECT_EQ(sorted(run(db, BuildCustomerQuery(db, c, CustomerOrder::None, probe))), expected)
                << what << " probe rows " << probe.rows;
        // Reversed, newest first must equal the ascending list exactly, so it returns strictly
        // descending ids with no duplicates.
        std::vector<int> newestFirst = run(db, BuildCustomerQuery(db, c, CustomerOrder::NewestFirst, alwaysIndex));
        std::reverse(newestFirst.begin(), newestFirst.end());
        EXPECT_EQ(newestFirst, expected) << what;
        compared += expected.empty() ? 0 : 1;
    }
    // More than half of the 150 rounds must have found at least one customer.
    EXPECT_GT(compared, 75); // most fragments found something, so the comparison meant something
    // The FTS5 integrity-check command checks each full-text index against its content after all
    // the edits.
    for (const char* table : {"cust_text_search", "cust_phone_search"})
        shop.folder.exec(QStringLiteral("insert into %1(%1) values('integrity-check')").arg(table));
}

// A long fragment (a pasted address, a key held down) is narrowed by a few of its trigrams, not
// all of them; the result is still exactly what the plain statements give.
TEST(CustomerSearch, LongFragmentsFindExactlyWhatThePlainStatementsFind)
{
    SmallShop shop;
    const QSqlDatabase db = shop.folder.db();
    // Addresses differ by one character (A and B), repeat one character, mix letter cases or are
    // all digits; each customer's number is the last 11 characters of its address.
    const QStringList addresses = {"福州市鼓楼区五一中路88号华林大厦A座1201室",
                                   "福州市鼓楼区五一中路88号华林大厦B座1201室",
                                   "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                   "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
                                   "台江区工业路六一九号 ABCabc",
                                   "1111111111111111111111"};
    for (int id = 1; id <= addresses.size(); ++id)
        shop.add(id, QStringLiteral("客户%1").arg(id), addresses.at(id - 1),
                 {addresses.at(id - 1).right(11)});
    // Fragments include runs of "a" longer than any stored address, a case-altered tail, and text
    // that joins an address's end to its start, none of which may match.
    const QStringList fragments = {"鼓楼区五一中路88号华林大厦A座",
                                   "五一中路88号华林大厦",
                                   "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                   "aaaaaaaaaaaaaaaaab",
                                   "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                   "工业路六一九号 abcABC",
                                   "工业路六一九号 ABCABC",
                                   "11111111111",
                                   "大厦A座1201室福州"};
    for (const QString& fragment : fragments) {
        SCOPED_TRACE(fragment.toStdString());
        // Each fragment is searched once as an address and once as a number.
        for (const CustomerCriteria& c :
             {CustomerCriteria{{}, {}, fragment}, CustomerCriteria{{}, fragment, {}}})
            EXPECT_EQ(sorted(run(db, BuildCustomerQuery(db, c))), literal(db, c));
    }
}

TEST(CustomerSearch, UpgradedDatabaseIndexesTheCustomersItHad)
{
    TempDataFolder folder;
    folder.exec("insert into cust_info(cust_id, cust_name, addr) values(900, '老顾客', '旧街')");
    folder.exec("insert into cust_phone(Tel, cust_id) values('0591777', 900)");
    // Back to the schema before the search indexes, as a shop's older file would be.
    for (const char* drop : {"DROP TRIGGER cust_text_search_ai", "DROP TRIGGER cust_text_search_ad",
                             "DROP TRIGGER cust_text_search_au", "DROP TRIGGER cust_phone_search_ai",
                             "DROP TRIGGER cust_phone_search_ad", "DROP TRIGGER cust_phone_search_au",
                             "DROP TABLE cust_text_terms", "DROP TABLE cust_phone_terms",
                             "DROP TABLE cust_text_search", "DROP TABLE cust_phone_search"})
        folder.exec(drop);
    // A user_version of 3 marks the file as older, so reopening must rebuild the search tables and
    // index the existing customer.
    folder.exec("PRAGMA user_version=3");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(search(folder.db(), {"顾客", "", ""}), std::vector<int>({900}));
    // Number and address together must find the customer created before the upgrade.
    EXPECT_EQ(search(folder.db(), {"", "777", "旧"}), std::vector<int>({900}));
}

// A file of the previous version indexed every number in a row of its own; the upgrade rebuilds
// the index with one row per customer and the triggers keep it in step from then on.
TEST(CustomerSearch, UpgradeRebuildsTheNumberIndexPerCustomer)
{
    TempDataFolder folder;
    folder.exec("insert into cust_info(cust_id, cust_name) values(900, '老顾客'), (901, '新顾客')");
    for (const char* drop : {"DROP TRIGGER cust_phone_search_ai", "DROP TRIGGER cust_phone_search_ad",
                             "DROP TRIGGER cust_phone_search_au", "DROP TABLE cust_phone_terms",
                             "DROP TABLE cust_phone_search"})
        folder.exec(drop);
    // Rebuilds the previous number index: one FTS row per phone number, keyed by its own rowid.
    folder.exec("CREATE VIRTUAL TABLE cust_phone_search USING fts5(Tel, cust_id UNINDEXED, "
                "tokenize='trigram case_sensitive 0')");
    folder.exec("CREATE VIRTUAL TABLE cust_phone_terms USING fts5vocab(cust_phone_search, 'row')");
    folder.exec("insert into cust_phone(Tel, cust_id) values('0591777', 900), ('13905917770', 900), "
                "('0591888', 901)");
    // Fills it as the previous version did, wrapping each number in char(1) markers.
    folder.exec("insert into cust_phone_search(Tel, cust_id) select char(1)||Tel||char(1,1), cust_id from cust_phone");
    folder.exec("PRAGMA user_version=6");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    // After the upgrade, each index rowid is a cust_id, and customer 900's two numbers share one
    // row.
    EXPECT_EQ(folder.scalar("select group_concat(rowid) from cust_phone_search").toString(), "900,901");
    const ShortFragmentProbe alwaysIndex{0, 1};
    EXPECT_EQ(run(folder.db(), BuildCustomerQuery(folder.db(), {"", "777", ""}, CustomerOrder::None, alwaysIndex)),
              std::vector<int>({900}));
    // Moving a number to 901 and deleting 900's other number must reindex both customers through
    // the triggers.
    folder.exec("update cust_phone set cust_id=901 where Tel='13905917770'");
    folder.exec("delete from cust_phone where Tel='0591777'");
    EXPECT_EQ(run(folder.db(), BuildCustomerQuery(folder.db(), {"", "777", ""}, CustomerOrder::None, alwaysIndex)),
              std::vector<int>({901}));
    // Customer 900 has no numbers left, so it has no index row.
    EXPECT_EQ(folder.scalar("select group_concat(rowid) from cust_phone_search").toString(), "901");
    folder.exec("insert into cust_phone_search(cust_phone_search) values('integrity-check')");
}

// The first read fills BatchSize rows and two fetchMore calls reach all 450; a customer's numbers
// appear as child rows, each reporting the parent's cust_id.
TEST(CustomerListModel, ReadsInBatchesAndNumbersOnExpand)
{
    SmallShop shop;
    const QSqlDatabase db = shop.folder.db();
    ASSERT_TRUE(QSqlDatabase(db).transaction());
    for (int id = 1; id <= 450; ++id)
        shop.add(id, QStringLiteral("客户%1").arg(id), "地址", id == 2 ? QStringList{"13900000002", "0591"} : QStringList{});
    ASSERT_TRUE(QSqlDatabase(db).commit());
    shop.folder.exec("update cust_info set sex=1 where cust_id=2");
    CustomerListModel model(db);
    ASSERT_TRUE(model.setQuery([db] {
        return BuildCustomerFilter(db, "", "cust_id, cust_name, sex, addr, addr2, company_addr, nationality");
    }));
    EXPECT_EQ(model.rowCount(), CustomerListModel::BatchSize);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 450);
    EXPECT_FALSE(model.canFetchMore({}));
    const QModelIndex second = model.index(1, 0);
    EXPECT_EQ(model.custId(second), 2);
    // Customer 2 has sex set to 1, which the Sex column shows as "女士".
    EXPECT_EQ(model.index(1, CustomerListModel::Sex).data().toString(), "女士");
    EXPECT_EQ(model.rowCount(second), 2);
    EXPECT_EQ(model.phoneNumber(model.index(0, 0, second)), "13900000002");
    EXPECT_EQ(model.custId(model.index(1, 0, second)), 2);
    // Customer 1 has no numbers, so it has no child rows.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

// A short fragment's statement names the index terms that existed when it was built; the list
// refreshed after an edit must find the customers as they are now, like the plain LIKE does.
TEST(CustomerListModel, RefreshAfterAnEditFindsTheCustomersAsTheyAreNow)
{
    const QString columns = "cust_id, cust_name, sex, addr, addr2, company_addr, nationality";
    const struct
    {
        const char* filter;
        const char* edit;
        std::vector<int> expected;
    } cases[] = {
        // Nobody matched when the list was filled: the statement held no term at all.
        {"赵", "insert into cust_info(cust_id, cust_name) values(4, '赵六')", {4}},
        {"小明", "update cust_info set cust_name='张小明' where cust_id=3", {3}},
        // The edited name no longer holds the term that found it, but still matches.
        {"王", "update cust_info set cust_name='王小明' where cust_id=1", {1}},
        {"路", "update cust_info set addr='路口' where cust_id=3", {1, 2, 3}},
        // An edit away from the fragment drops the customer.
        {"东路", "update cust_info set addr='广场' where cust_id=2", {}},
    };
    // Each case gets a fresh shop, so the edits never accumulate across cases.
    for (const auto& c : cases) {
        SmallShop shop;
        shop.add(1, "王建国", "五一路1号");
        shop.add(2, "李芳", "湖东路");
        shop.add(3, "张伟", "广场");
        const QSqlDatabase db = shop.folder.db();
        CustomerListModel model(db);
        const QString filter = QString::fromUtf8(c.filter);
        const ShortFragmentProbe alwaysIndex{0, 1};
        // setQuery takes a builder rather than a statement, so refresh can rebuild it; the lambda
        // captures by value so it is still valid then.
        ASSERT_TRUE(model.setQuery([db, filter, columns, alwaysIndex] {
            return BuildCustomerFilter(db, filter, columns, alwaysIndex);
        }));
        // The edit lands between building the list and refreshing it.
        shop.folder.exec(QString::fromUtf8(c.edit));
        ASSERT_TRUE(model.refresh());
        std::vector<int> shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.push_back(model.custId(model.index(row, 0)));
        // The plain comparison uses the same four columns as the filter, without nationality.
        const std::vector<int> plain =
            run(db, {"select cust_id from cust_info where cust_name like ? escape '\\' or addr like ? escape "
                     "'\\' or addr2 like ? escape '\\' or company_addr like ? escape '\\' order by cust_id",
                     QVariantList(4, ContainsPattern(filter))});
        EXPECT_EQ(shown, c.expected) << c.filter << " after " << c.edit;
        EXPECT_EQ(shown, plain) << c.filter << " after " << c.edit;
    }
}

// A search the window waits on is stopped at its time limit with a message for the operator,
// and leaves an empty list rather than a frozen window; within the limit the same search runs.
TEST(CustomerListModel, SearchBeyondItsTimeLimitIsStoppedWithAMessage)
{
    // Every address contains "路", so all 3000 customers match and the first batch is full.
    SmallShop shop;
    const QSqlDatabase db = shop.folder.db();
    ASSERT_TRUE(QSqlDatabase(db).transaction());
    for (int id = 1; id <= 3000; ++id)
        shop.add(id, QStringLiteral("客户%1").arg(id), QStringLiteral("五一路%1号").arg(id), {});
    ASSERT_TRUE(QSqlDatabase(db).commit());
    CustomerListModel model(db);
    const auto search = [db] { return BuildCustomerQuery(db, {QString(), QString(), QStringLiteral("路")}); };
    // With a zero limit the search is stopped: setQuery returns false, the error is
    // QueryTimeLimit::message(0), and the model stays empty.
    model.setTimeLimit(0);
    QString error;
    EXPECT_FALSE(model.setQuery(search, &error));
    EXPECT_EQ(error, QueryTimeLimit::message(0));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));

    // The limit is gone with the search: the connection runs anything afterwards.
    EXPECT_EQ(shop.folder.scalar("select count(*) from cust_info").toInt(), 3000);
    // Under the default limit the same search succeeds and reads one batch.
    model.setTimeLimit(QueryTimeLimit::DefaultMs);
    EXPECT_TRUE(model.setQuery(search, &error)) << error.toStdString();
    EXPECT_EQ(model.rowCount(), CustomerListModel::BatchSize);
}
