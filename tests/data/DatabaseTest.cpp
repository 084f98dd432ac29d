// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PasswordHash.h"
#include "data/CustomerPhones.h"
#include "data/Keys.h"
#include "data/Migrations.h"
#include "data/SqlUtil.h"
#include "support/TempDataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

TEST(Database, CreatesFileOnceAndReopensIt)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/shop/";
    QString error;
    {
        // Open creates the shop folder and its data subfolder, which do not exist yet in the fresh
        // temporary directory.
        auto created = Database::open(folder, {}, &error);
        ASSERT_NE(created, nullptr) << error.toStdString();
        EXPECT_TRUE(created->wasCreated());
        EXPECT_EQ(created->filePath(), folder + "data/calllog2.db");
        Sql::exec(created->connection(), "insert into cust_info(cust_id,cust_name) values(1,'x')", {}, &error);
    }
    // The first handle was closed at the end of the block, so this open finds the existing file
    // and keeps its row.
    auto reopened = Database::open(folder, {}, &error);
    ASSERT_NE(reopened, nullptr) << error.toStdString();
    EXPECT_FALSE(reopened->wasCreated());
    EXPECT_EQ(Sql::scalar(reopened->connection(), "select cust_name from cust_info where cust_id=1")->toString(),
              "x");
}

TEST(Database, SchemaAndSeedRows)
{
    TempDataFolder folder;
    const QString file = folder.file("data/calllog2.db");

    struct stat st{};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
    // Mode 0600 means only the owner may read or write the database file; the other bits compared
    // must be zero.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // A new file is stamped with the current schema version and put in write-ahead log mode.
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(folder.scalar("PRAGMA journal_mode").toString(), "wal");

    // Every reserved and business table exists, with the odd column spellings kept.
    for (const char* sql :
         {"select titile from faq", "select invoice_tile, invoce_date from orders", "select valume from product",
          "select preserve8, GuiShuDi, FILE_SIZE, ZIP_STATE, BOX_ID from call_info", "select * from busi_info",
          "select * from busi_files", "select * from busi_ext_info", "select * from faq_group",
          "select * from faq_files", "select * from faq_ext_info", "select * from cust_ext_object",
          "select * from tables_info", "select * from quick_list", "select * from short_phone",
          "select * from speech_out", "select \"desc\" from product_special", "select * from lun_type"}) {
        QSqlQuery q(folder.db());
        EXPECT_TRUE(q.exec(sql)) << sql;
    }

    // Administrator without a password yet, templates, pick-lists.
    EXPECT_EQ(folder.scalar("select user_name from users where user_id=0").toString(), "admin");
    // A null passwd is how the administrator without a password is stored.
    EXPECT_TRUE(folder.scalar("select passwd from users where user_id=0").isNull());
    // The template rows of line -1 are joined as id=value in id order, so one string compare
    // checks all six rows.
    EXPECT_EQ(folder.scalar("select group_concat(conf_id||'='||conf_value) from "
                            "(select * from sysconfig where line_no=-1 order by conf_id)")
                  .toString(),
              "9=0,10=,11=1,12=0,13=1,14=");
    EXPECT_EQ(folder.scalar("select ring_num||','||file_id||','||box_type from speech_box where line_no=-1")
                  .toString(),
              "4,1,0");
    EXPECT_EQ(folder.scalar("select count(*) from sys_params where param_type_id=1 and param_value in "
                            "('现金','微信支付','支付宝','银行卡')")
                  .toInt(),
              4);
    // A plain database has no sample rows.
    EXPECT_EQ(folder.scalar("select count(*) from cust_info").toInt(), 0);
}

TEST(Database, AdministratorPasswordIsStoredOnlyAsHash)
{
    // The second setup field gives the administrator password, which must be stored only in a form
    // PasswordHash verifies.
    TempDataFolder folder(DatabaseSetup{false, "s3cret pass"});
    const QString stored = folder.scalar("select passwd from users where user_id=0").toString();
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_TRUE(PasswordHash::verify("s3cret pass", stored));
    // A trailing space makes a different password.
    EXPECT_FALSE(PasswordHash::verify("s3cret pass ", stored));
    EXPECT_FALSE(PasswordHash::verify("s3cret pass", "s3cret pass")); // a clear-text value never matches
}

TEST(Database, DemoDatabaseHasSampleShop)
{
    TempDataFolder folder(DatabaseSetup{true, {}});
    EXPECT_GE(folder.scalar("select count(*) from cust_info").toInt(), 12);
    // Each sample call row is marked 'demo' in preserve8, and each sample order in presave8.
    EXPECT_EQ(folder.scalar("select count(*) from call_info where preserve8<>'demo'").toInt(), 0);
    EXPECT_GT(folder.scalar("select count(*) from call_info").toInt(), 0);
    EXPECT_EQ(folder.scalar("select count(*) from orders where presave8<>'demo'").toInt(), 0);
    EXPECT_GT(folder.scalar("select count(*) from Order_detail").toInt(), 0);
    EXPECT_EQ(folder.scalar("select count(*) from SmsRecordTable where client_no<>-888").toInt(), 0);
    // Order totals equal the sum of their lines.
    EXPECT_EQ(folder.scalar("select count(*) from orders o where total_price <> "
                            "(select sum(total) from Order_detail d where d.order_id=o.order_id)")
                  .toInt(),
              0);
    // Every order is paid by a method of the payment list, and more than one method is shown.
    EXPECT_EQ(folder
                  .scalar("select count(*) from orders where payment is null or payment not in "
                          "(select param_id from sys_params where param_type_id=1)")
                  .toInt(),
              0);
    // At least two distinct payment methods appear among the sample orders.
    EXPECT_GT(folder.scalar("select count(distinct payment) from orders").toInt(), 1);
}

namespace {

// The file as the standard sqlite3 tool sees it: no function of this program registered.
class PlainSqlite
{
public:
    explicit PlainSqlite(const QString& file)
    {
        // Read-write without the create flag: a missing file makes m_ok false instead of creating
        // an empty database.
        m_ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) ==
               SQLITE_OK;
    }
    ~PlainSqlite() { sqlite3_close(m_db); }
    bool ok() const { return m_ok; }
    sqlite3* handle() const { return m_db; }
    // Runs `sql`; the engine's message, empty on success.
    std::string exec(const std::string& sql)
    {
        char* message = nullptr;
        // A null callback discards any rows; only the error text is kept.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
            return {};
        // The engine may leave message null, in which case the word error is returned.
        std::string text = message ? message : "error";
        sqlite3_free(message);
        return text;
    }
    // The rows of a one-column query.
    std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> rows;
        sqlite3_stmt* stmt = nullptr;
        // A failed prepare returns one row holding the engine's message, so a compared result
        // prints why it went wrong.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return {"prepare failed: " + std::string(sqlite3_errmsg(m_db))};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        // Any result other than SQLITE_DONE ended the loop early; the error is appended as a last
        // row.
        if (rc != SQLITE_DONE)
            rows.push_back("step failed: " + std::string(sqlite3_errmsg(m_db)));
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

// Opens the file without any function of this program, checks it, writes one row into each
// ordinary table and checks it again.
void checkAndWriteEveryTable(const QString& file)
{
    PlainSqlite plain(file);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.column("pragma integrity_check"), std::vector<std::string>{"ok"});
    const std::vector<std::string> tables =
        // Ordinary tables: the search indexes' virtual and shadow tables are kept by triggers.
        plain.column("select name from pragma_table_list where schema='main' and type='table' and "
                     "name not like 'sqlite_%'");
    // More than thirty tables shows the list was actually read and not cut short.
    EXPECT_GT(tables.size(), 30u);
    for (const std::string& table : tables) {
        std::string columns, values;
        // Each column name is quoted, which keeps spellings such as desc valid, and every column
        // gets the same value 987654.
        for (const std::string& column : plain.column("select name from pragma_table_info('" + table + "')")) {
            columns += (columns.empty() ? "\"" : ",\"") + column + "\"";
            values += values.empty() ? "987654" : ",987654";
        }
        // An empty message means the insert, and any trigger it fired, ran without functions
        // registered only by this program.
        EXPECT_EQ(plain.exec("insert into \"" + table + "\"(" + columns + ") values(" + values + ")"), "")
            << table;
    }
    // The second check shows the writes, including trigger upkeep of the search tables, left every
    // index consistent.
    EXPECT_EQ(plain.column("pragma integrity_check"), std::vector<std::string>{"ok"});
}

} // namespace

TEST(Database, StandardSqliteChecksAndWritesEveryTable)
{
    TempDataFolder folder;
    folder.addPhone(1, "059187654321");
    checkAndWriteEveryTable(folder.file("data/calllog2.db"));
}

TEST(Database, ReversedNumbersServeEndsWithLookupsThroughAPlainIndex)
{
    TempDataFolder folder;
    // Two numbers end in 87654321 and a mobile number does not, until customer 3 is changed below.
    folder.addPhone(1, "059187654321");
    folder.addPhone(2, "87654321");
    folder.addPhone(3, "13912345678");
    QString error;
    const QVariant rowOf3 = folder.scalar("select rowid from cust_phone where cust_id=3");
    // Customer 3's number is rewritten through CustomerPhones so its tel_rev is kept in step; its
    // new digits end in 7654321 as well.
    ASSERT_TRUE(CustomerPhones::setNumber(folder.db(), rowOf3.toLongLong(), "0591-7654321", &error))
        << error.toStdString();
    // No phone row has rowid 999, so setNumber reports failure.
    EXPECT_FALSE(CustomerPhones::setNumber(folder.db(), 999, "1", &error));
    const CustomerPhones::SuffixRange range = CustomerPhones::suffixRange("7654321");
    // All three numbers end in 7654321 and fall in the range; the shortest comes first and equal
    // lengths follow cust_id, giving 2,1,3.
    EXPECT_EQ(folder.scalar("select group_concat(cust_id) from (select cust_id from cust_phone where "
                            "tel_rev >= ? and tel_rev < ? order by length(Tel), cust_id)",
                            {range.from, range.to})
                  .toString(),
              "2,1,3");
    QSqlQuery plan(folder.db());
    // Column 3 of a query plan row is its detail text, which must name the plain index on tel_rev
    // that any SQLite can use.
    ASSERT_TRUE(plan.exec("explain query plan select cust_id from cust_phone where tel_rev >= '1' and tel_rev < '2'"));
    ASSERT_TRUE(plan.next());
    EXPECT_TRUE(plan.value(3).toString().contains("ix_cust_phone_tel_rev")) << plan.value(3).toString().toStdString();
}

// Reverses a phone number as CustomerPhones does; it is registered below under the function name
// an older program used.
void reverseForOldFiles(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const QByteArray reversed = CustomerPhones::reversedNumber(text).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because reversed is freed when the function
    // returns.
    sqlite3_result_text(ctx, reversed.constData(), int(reversed.size()), SQLITE_TRANSIENT);
}

TEST(Database, FileWithTheOldFunctionIndexIsUpgradedToAStandardOne)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QString file = folder + "data/calllog2.db";
    QString error;
    // A current database is created first and then taken back to the older shape below.
    ASSERT_NE(Database::open(folder, {}, &error), nullptr) << error.toStdString();
    {
        // The shape an older program left: the reversed numbers only in an index on a function
        // that the program registered on its own connection.
        PlainSqlite old(file);
        ASSERT_TRUE(old.ok());
        // Without this registration the connection could neither build the index on
        // qv_reverse(Tel) nor keep it up on insert.
        ASSERT_EQ(sqlite3_create_function_v2(old.handle(), "qv_reverse", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                             nullptr, reverseForOldFiles, nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Order matters: the index on tel_rev goes before its column can be dropped, and rows are
        // inserted once the function index exists.
        for (const char* sql : {"DROP INDEX ix_cust_phone_tel_rev", "ALTER TABLE cust_phone DROP COLUMN tel_rev",
                                "CREATE INDEX ix_cust_phone_tel_rev ON cust_phone(qv_reverse(Tel))",
                                "insert into cust_phone(Tel,cust_id) values('059187654321',1),('87654321',2)",
                                "PRAGMA user_version=4"})
            ASSERT_EQ(old.exec(sql), "") << sql;
    }
    {
        PlainSqlite plain(file);
        // Without qv_reverse registered, the plain check does not come back as just ok.
        ASSERT_NE(plain.column("pragma integrity_check"), std::vector<std::string>{"ok"}); // what users met
    }
    {
        // Opening runs the upgrade from version 4, which must replace the function index and fill
        // tel_rev from the stored numbers.
        auto upgraded = Database::open(folder, {}, &error);
        ASSERT_NE(upgraded, nullptr) << error.toStdString();
        EXPECT_EQ(Sql::scalar(upgraded->connection(), "PRAGMA user_version")->toInt(), Database::SchemaVersion);
        // Rows in rowid order: 059187654321 reversed is 123456781950, and 87654321 reversed is
        // 12345678.
        EXPECT_EQ(Sql::scalar(upgraded->connection(),
                              "select group_concat(tel_rev, ' ') from (select tel_rev from cust_phone order by rowid)")
                      ->toString(),
                  "123456781950 12345678");
    }
    // After the upgrade the file passes the plain check and takes writes to every table.
    checkAndWriteEveryTable(file);
}

namespace {

// A small SQLite file of another program: one table, a few pages, the given user_version.
QByteArray foreignSqliteFile(const QString& path, int userVersion, const char* tables = "create table t(x)")
{
    {
        sqlite3* h = nullptr;
        // The create flag makes a new file; errors go unchecked here, since callers check the
        // returned bytes.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Three 3000-byte blobs spread the table over several pages, which keeps the file larger
        // than 4096 bytes for the cases that cut it.
        const std::string sql = std::string(tables) +
                                "; insert into t values(randomblob(3000)),(randomblob(3000)),(randomblob(3000));"
                                "pragma user_version=" +
                                std::to_string(userVersion);
        sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    QFile f(path);
    // The file's bytes, or empty if it cannot be read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file of a shop with a few thousand customers, one page of their table overwritten as a
// failing disk does: size and header stay right, only SQLite's page check sees the damage.
QByteArray shopFileWithDamagedPage(const QString& folder)
{
    qint64 offset = 0;
    {
        QString error;
        auto db = Database::open(folder, {}, &error);
        if (!db)
            return {};
        // Three thousand customers, each with a 40-byte random address in hex, fill many pages of
        // cust_info.
        Sql::run(db->connection(),
                 "with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                 "insert into cust_info(cust_id, cust_name, addr) select i, '客户' || i, hex(randomblob(40)) "
                 "from n",
                 &error);
        const qint64 pageSize = Sql::scalar(db->connection(), "pragma page_size")->toLongLong();
        const qint64 root =
            Sql::scalar(db->connection(), "select rootpage from sqlite_master where name='cust_info'")
                ->toLongLong();
        // Pages are numbered from 1, so page N begins at (N-1) times the page size; root page 3
        // with 4096-byte pages starts at byte 8192.
        offset = (root - 1) * pageSize;
        // Back to a rollback journal: the copy below is the whole database, with no log beside it.
        Sql::run(db->connection(), "pragma journal_mode=delete", &error);
    }
    // Read after the handle is closed, so the file holds every committed page.
    QFile f(folder + "data/calllog2.db");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // 64 bytes at the start of the table's root page are overwritten with one repeated byte,
    // leaving file size and header untouched.
    bytes.replace(offset, 64, QByteArray(64, '\x5a'));
    return bytes;
}

QByteArray checksum(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields a fixed text, which never equals a 32-byte SHA-256
    // digest, so a vanished file fails the compare.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "missing";
}

} // namespace

TEST(Database, RefusedFilesAreLeftExactlyAsTheyWere)
{
    QTemporaryDir scratch;
    // Version 0: an SQLite file that was never stamped with a user_version.
    const QByteArray foreign = foreignSqliteFile(scratch.filePath("foreign.db"), 0);
    // More than 4096 bytes, so cutting 1024 bytes still leaves a header and a partial body, unlike
    // the 100-byte header-only case.
    ASSERT_GT(foreign.size(), 4096);
    struct Case
    {
        const char* name;
        QByteArray content;
        QFileDevice::Permissions mode;
        const char* message; // a part of the refusal
    };
    // Owner read and write plus group read: the mode of every case except read-only.
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    const std::vector<Case> cases{
        {"text", QByteArray("just some notes\n").repeated(300), rw, "已损坏"},
        {"empty", {}, rw, "已损坏（文件是空的）"},
        {"truncated", foreign.left(foreign.size() - 1024), rw, "已损坏（文件不完整"},
        {"header only", foreign.left(100), rw, "已损坏（文件不完整"},
        {"foreign", foreign, rw, "该文件不是本系统的数据库"},
        {"foreign with a version", foreignSqliteFile(scratch.filePath("v2.db"), 2), rw,
         "该文件不是本系统的数据库"},
        {"newer",
         foreignSqliteFile(scratch.filePath("newer.db"), 999,
                           "create table t(x); create table cust_info(a);"
                           "create table users(b)"),
         rw, "数据库版本（999）比本程序新"},
        {"read-only", foreign, QFileDevice::ReadOwner, "只读"},
        {"damaged pages", shopFileWithDamagedPage(scratch.filePath("shop/")), rw, "已损坏（页面检查"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder that holds a shop: its configuration and a recording.
        QTemporaryDir dir;
        const QString shop = dir.path() + "/";
        QDir().mkpath(shop + "data");
        QDir().mkpath(shop + "wavefile");
        // Opening for writing and letting the file go out of scope creates empty files, so the
        // folder looks like a used shop.
        QFile(shop + "conf.ini").open(QIODevice::WriteOnly);
        QFile(shop + "wavefile/1.wav").open(QIODevice::WriteOnly);
        const QString file = shop + "data/calllog2.db";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        // Permissions are set after the content is written, so the read-only case could still be
        // filled.
        ASSERT_TRUE(QFile::setPermissions(file, c.mode));
        // The content digest and the data folder listing, hidden files included, are taken before
        // open, so any journal, log or changed byte it leaves shows up.
        const QByteArray before = checksum(file);
        const QStringList filesBefore = QDir(shop + "data").entryList(QDir::Files | QDir::Hidden);

        QString error;
        EXPECT_EQ(Database::open(shop, {}, &error), nullptr);
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        // A refusal for damage must also name the backup folder inside the shop folder.
        if (error.contains("已损坏")) {
            EXPECT_TRUE(error.contains(shop + "backup")) << error.toStdString();
        }

        EXPECT_EQ(checksum(file), before);
        // The mask keeps the owner, group and other bits and drops Qt's current-user bits, so the
        // result compares with exactly the mode set.
        EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::Permissions::fromInt(0x7077), c.mode);
        EXPECT_EQ(QDir(shop + "data").entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    // A data folder that cannot be created.
    QFile blocker(scratch.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // A plain file named blocked sits where the folder should be, so the data folder under it
    // cannot be made.
    EXPECT_EQ(Database::open(scratch.filePath("blocked") + "/", {}, &error), nullptr);
    EXPECT_TRUE(error.startsWith("无法创建数据目录")) << error.toStdString();
}

TEST(Database, SchemaStatementsAllParse)
{
    const QStringList statements = Migrations::schemaStatements();
    // More than forty statements, and none may hold a doubled semicolon, which would leave an
    // empty statement between them.
    EXPECT_GT(statements.size(), 40);
    for (const QString& s : statements)
        EXPECT_FALSE(s.contains(";;")) << s.toStdString();
}

TEST(Keys, MaximumPlusOneEdges)
{
    TempDataFolder folder;
    const QSqlDatabase db = folder.db();
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::CustInfo), 1); // empty
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::LineConf), 1); // empty: null counts as 0
    folder.exec("insert into cust_info(cust_id) values(-5)");
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::CustInfo), 1); // maximum not positive
    folder.exec("insert into cust_info(cust_id) values(41)");
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::CustInfo), 42);
    folder.exec("insert into line_conf(line_no,serial_no) values(-3,1)");
    // Unlike cust_info, where a maximum of -5 gives 1, line_conf with a maximum of -3 gives 0.
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::LineConf), 0); // negative maximum
    folder.exec("insert into line_conf(line_no,serial_no) values(4,2)");
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::LineConf), 5);
    // The mailbox template (box 0) makes the first real mailbox number 1.
    EXPECT_EQ(Keys::nextKey(db, KeyColumn::SpeechBox), 1);
}

TEST(Database, NewDatabaseCarriesReferenceDataAndPrompts)
{
    TempDataFolder folder;
    // Spot checks of the shipped location data and the phone directory.
    EXPECT_EQ(folder.scalar("select sf||' '||cs||' '||qh from citytable where na<=1391234 and nb>=1391234")
                  .toString(),
              "江苏 常州 0519");
    EXPECT_EQ(folder.scalar("select name from area_code where area_code='020'").toString(), "广州");
    EXPECT_EQ(folder.scalar("select remark from common_phone where acc_nbr='110'").isNull(), false);
    // System prompts are copied into the data folder and registered.
    const QString welcome = folder.scalar("select FILE_NAME from speech_files where FILE_ID=("
                                          "select FILE_ID from speech_lead where LEAD_ID=-999)")
                                .toString();
    ASSERT_FALSE(welcome.isEmpty());
    // FILE_NAME is resolved against the data folder root, and the file must exist there.
    EXPECT_TRUE(QFileInfo::exists(folder.file(welcome))) << welcome.toStdString();
}

TEST(Database, UpgradesAnOlderSchemaInPlace)
{
    TempDataFolder folder;
    // Take the file back to version 4 as an older program left it (the customer search index of
    // step 4 cannot be created twice, so earlier versions are not rebuilt here).
    folder.exec("DROP INDEX ix_cust_phone_tel_rev");
    folder.exec("PRAGMA user_version=4");
    // A row written before the upgrade must survive it unchanged.
    folder.exec("insert into call_info(call_id,cust_id) values(9,4)");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(folder.scalar("select count(*) from sqlite_master where name='ix_cust_phone_tel_rev'").toInt(), 1);
    EXPECT_EQ(folder.scalar("select cust_id from call_info where call_id=9").toInt(), 4);
}

TEST(Database, OrdersGainTheirCallColumnOnUpgrade)
{
    TempDataFolder folder;
    // Dropping call_id and setting version 4 leaves a file from before the column existed.
    folder.exec("ALTER TABLE orders DROP COLUMN call_id");
    folder.exec("PRAGMA user_version=4");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(folder.scalar("select count(*) from pragma_table_info('orders') where name='call_id'").toInt(), 1);
}

// Messages left before the notice mark existed were either told already or their notice died
// with the program that took them: the upgrade must not call their owners all at once.
TEST(Database, MessagesFromBeforeTheNoticeMarkCountAsTold)
{
    TempDataFolder folder;
    // The index must go first, since SQLite will not drop an indexed column.
    folder.exec("DROP INDEX ix_call_info_notice");
    folder.exec("ALTER TABLE call_info DROP COLUMN notified");
    folder.exec("PRAGMA user_version=13");
    // Row 1 carries call_type 2 and a box_id, the message checked below; row 2 is of type 0.
    folder.exec("insert into call_info(call_id,call_type,box_id) values(1,2,1)");
    folder.exec("insert into call_info(call_id,call_type) values(2,0)");
    folder.reopen();
    EXPECT_EQ(folder.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(folder.scalar("select notified from call_info where call_id=1").toInt(), 1);
    folder.exec("insert into call_info(call_id,call_type,box_id) values(3,2,1)");
    // A message inserted after the upgrade starts with notified 0, so only the old rows were
    // marked.
    EXPECT_EQ(folder.scalar("select notified from call_info where call_id=3").toInt(), 0);
}

// A program killed in the middle of a transaction of the rollback journal (a restored file being
// switched to the write-ahead log on its first open) leaves the journal beside the file. The next
// start plays it back and opens the database as it was before that transaction, instead of
// refusing the file as read-only for good.
TEST(Database, FileLeftWithAnInterruptedTransactionOpensAsBeforeIt)
{
    QTemporaryDir dir;
    const QString before = dir.path() + "/before/";
    QString error;
    {
        // A current database with one customer named x, closed at the end of the block.
        auto created = Database::open(before, {}, &error);
        ASSERT_NE(created, nullptr) << error.toStdString();
        ASSERT_TRUE(Sql::exec(created->connection(), "insert into cust_info(cust_id,cust_name) values(1,'x')", {},
                              &error));
    }
    const QString live = before + "data/calllog2.db";
    const QString killed = dir.path() + "/killed/";
    ASSERT_TRUE(QDir().mkpath(killed + "data"));
    sqlite3* db = nullptr;
    // The live file is opened directly, outside Database, to stage a transaction in the rollback
    // journal.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
    // A tiny page cache makes the transaction write its changed pages into the file itself.
    ASSERT_EQ(sqlite3_exec(db,
                           "pragma journal_mode=delete; pragma cache_size=2; begin;"
                           "update cust_info set cust_name='half-done' where cust_id=1;"
                           "create table spill(x);"
                           "with recursive n(i) as (select 1 union all select i+1 from n where i<2000) "
                           "insert into spill select randomblob(500) from n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // What a kill leaves: the file and its journal as they are in the middle of the transaction.
    ASSERT_TRUE(QFile::copy(live, killed + "data/calllog2.db"));
    // Both copies are taken while the transaction is open, so the copied journal still holds the
    // original pages.
    ASSERT_TRUE(QFile::copy(live + "-journal", killed + "data/calllog2.db-journal"));
    // Rolling back only restores the live file; the copy under killed keeps the half-written
    // state.
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // Opening must play the journal back instead of refusing the file.
    auto reopened = Database::open(killed, {}, &error);
    ASSERT_NE(reopened, nullptr) << error.toStdString();
    EXPECT_EQ(Sql::scalar(reopened->connection(), "pragma integrity_check")->toString(), "ok");
    // The name is x again rather than half-done, and the spill table from the same transaction is
    // gone.
    EXPECT_EQ(Sql::scalar(reopened->connection(), "select cust_name from cust_info where cust_id=1")->toString(),
              "x");
    EXPECT_EQ(Sql::scalar(reopened->connection(), "select count(*) from sqlite_master where name='spill'")->toInt(),
              0);
}
