// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Migrations.h"

#include "data/CustomerPhones.h"
#include "data/CustomerSearchIndex.h"
#include "data/Database.h"
#include "data/SalesSummary.h"
#include "data/SeedData.h"
#include "data/SqlUtil.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <vector>

namespace {

// Adds a text column unless an earlier, interrupted run of the step added it already. Table and
// column are this file's own constants.
bool addTextColumnIfMissing(QSqlDatabase& db, const QString& table, const QString& column, QString* error)
{
    const auto hasColumn =
        Sql::scalar(db, QStringLiteral("select count(*) from pragma_table_info(?) where name=?"), {table, column}, error);
    return hasColumn && (hasColumn->toInt() > 0 ||
                         Sql::run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, column), error));
}

// Steps that lead from version N-1 to N, for N = 2, 3, ... Version 1 is the schema file itself.
using Step = std::function<bool(QSqlDatabase&, QString*)>;
const std::vector<Step>& upgradeSteps()
{
    static const std::vector<Step> steps = {
        // 2: the call window lists a known customer's calls.
        [](QSqlDatabase& db, QString* error) {
            return Sql::run(
                db, QStringLiteral("CREATE INDEX ix_call_info_cust ON call_info(cust_id, start_time)"),
                error);
        },
        // 3: the caller's spending summary reads every order and order line of the customer while
        // the telephone rings; covering indexes answer it without visiting the table rows.
        [](QSqlDatabase& db, QString* error) {
            return Sql::run(db, QStringLiteral("DROP INDEX ix_orders_cust"), error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX ix_orders_cust ON "
                                           "orders(cust_id, sale_time, order_id, total_price, status)"),
                            error) &&
                   Sql::run(db, QStringLiteral("DROP INDEX ix_order_detail_order"), error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX ix_order_detail_order ON "
                                           "Order_detail(order_id, product_id, total)"),
                            error);
        },
        // 4: customer search finds name, address and number fragments through substring indexes.
        [](QSqlDatabase& db, QString* error) { return CustomerSearchIndex::create(db, error); },
        // 5: the reversed numbers move from an index on a function of this program into a plain
        // column, so that any SQLite tool can check and change the file.
        [](QSqlDatabase& db, QString* error) {
            const auto hasColumn = Sql::scalar(
                db,
                QStringLiteral("select count(*) from pragma_table_info('cust_phone') where name='tel_rev'"),
                {}, error);
            if (!hasColumn)
                return false;
            return Sql::run(db, QStringLiteral("DROP INDEX IF EXISTS ix_cust_phone_tel_rev"), error) &&
                   (hasColumn->toInt() > 0 ||
                    Sql::run(db, QStringLiteral("ALTER TABLE cust_phone ADD COLUMN tel_rev TEXT"), error)) &&
                   CustomerPhones::refreshAllReversed(db, error) &&
                   Sql::run(db, QStringLiteral("CREATE INDEX ix_cust_phone_tel_rev ON cust_phone(tel_rev)"),
                            error);
        },
        // 6: an order taken in a call window remembers the call, so its recording can be played
        // from the order and the call log can tell which calls led to an order.
        [](QSqlDatabase& db, QString* error) {
            // A file an older program took back to an earlier version may have the column already.
            const auto hasColumn = Sql::scalar(
                db, QStringLiteral("select count(*) from pragma_table_info('orders') where name='call_id'"),
                {}, error);
            return hasColumn &&
                   (hasColumn->toInt() > 0 ||
                    Sql::run(db, QStringLiteral("ALTER TABLE orders ADD COLUMN call_id INTEGER"), error));
        },
        // 7: the number index gets one row per customer keyed by cust_id, like the text index, so
        // a number search reads its hits in customer order and the first screen comes at once.
        [](QSqlDatabase& db, QString* error) { return CustomerSearchIndex::recreateNumberIndex(db, error); },
        // 8: the sales reports read a day-by-dish summary kept by triggers instead of every order line.
        [](QSqlDatabase& db, QString* error) { return SalesSummary::create(db, error); },
        // 9: the settlement page lists the unsettled orders, a few among years of settled ones; a
        // partial index holds just those.
        [](QSqlDatabase& db, QString* error) {
            return Sql::run(
                db,
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS ix_orders_unsettled ON orders(order_id) WHERE status=0"),
                error);
        },
        // 10: the sales summary stays exact when a writer replaces an order or a line (INSERT OR
        // REPLACE); built afresh, so a summary that such writes have already put off is right again.
        [](QSqlDatabase& db, QString* error) { return SalesSummary::create(db, error); },
        // 11: the order pages count and sum what a selection lists before reading its first page;
        // with the price in the indexes of the days and of the unsettled orders, that reads the
        // index alone (the partial index holds its own condition's column, or SQLite does not
        // take it as covering and scans a wider index instead).
        [](QSqlDatabase& db, QString* error) {
            return Sql::run(db, QStringLiteral("DROP INDEX IF EXISTS ix_orders_sale_time"), error) &&
                   Sql::run(
                       db,
                       QStringLiteral("CREATE INDEX ix_orders_sale_time ON orders(sale_time, total_price)"),
                       error) &&
                   Sql::run(db, QStringLiteral("DROP INDEX IF EXISTS ix_orders_unsettled"), error) &&
                   Sql::run(db,
                            QStringLiteral(
                                "CREATE INDEX ix_orders_unsettled ON orders(order_id, total_price, status) "
                                "WHERE status=0"),
                            error);
        },
        // 12: a caller who opens a mailbox hears its unheard messages at once; among years of calls
        // an index on the mailbox finds them without reading the table.
        [](QSqlDatabase& db, QString* error) {
            return Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_call_info_box ON "
                                           "call_info(BOX_ID, call_type, status, call_id)"),
                            error);
        },
        // 13: contacts exchanged with phones and address books keep their identity (vCard UID),
        // so a contact read again updates its customer instead of adding a second one; exports
        // and the recipient picker read the customers of a group.
        [](QSqlDatabase& db, QString* error) {
            return addTextColumnIfMissing(db, QStringLiteral("cust_info"), QStringLiteral("contact_uid"), error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_cust_info_contact_uid ON "
                                           "cust_info(contact_uid)"),
                            error) &&
                   Sql::run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_cust_info_group ON cust_info(group_id)"),
                            error);
        },
        // 14: a voice message whose owner is to be called about it keeps that duty with its row
        // (notified 0 until a notice call took it), so it survives the end of the program; the
        // messages older than this step are taken as told. The voice job timer looks for pending
        // jobs every tick, and a job never calls a blacklisted customer: both through indexes.
        [](QSqlDatabase& db, QString* error) {
            const auto hasColumn = Sql::scalar(
                db, QStringLiteral("select count(*) from pragma_table_info('call_info') where name='notified'"),
                {}, error);
            return hasColumn &&
                   (hasColumn->toInt() > 0 ||
                    (Sql::run(db, QStringLiteral("ALTER TABLE call_info ADD COLUMN notified INTEGER NOT NULL DEFAULT 0"),
                              error) &&
                     Sql::run(db, QStringLiteral("UPDATE call_info SET notified=1 WHERE call_type=2"), error))) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_call_info_notice ON "
                                           "call_info(line_no, call_id) WHERE call_type=2 AND notified=0"),
                            error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_speech_out_pending ON speech_out(state, speech_id) "
                                           "WHERE state IS NULL OR state<3 OR state>4"),
                            error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_spec_phone_cust ON spec_phone(cust_id, type)"),
                            error);
        },
        // 15: calendar entries exchanged as iCalendar files keep their identity (UID), so a file
        // read again updates its entries instead of adding them twice; the reminder check reads
        // only the entries whose reminder is on; paging the calendar reads what its views draw
        // from one index in start order instead of visiting a table row per entry (it replaces
        // the plain index on Start).
        [](QSqlDatabase& db, QString* error) {
            return addTextColumnIfMissing(db, QStringLiteral("date_info"), QStringLiteral("ical_uid"), error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_date_info_uid ON date_info(ical_uid)"),
                            error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_date_info_reminder ON "
                                           "date_info(ReminderDate) WHERE (Options & 4) <> 0"),
                            error) &&
                   Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_date_info_view ON "
                                           "date_info(Start, ID, Finish, Options, Caption, LabelColor)"),
                            error) &&
                   Sql::run(db, QStringLiteral("DROP INDEX IF EXISTS ix_date_info_start"), error);
        },
        // 16: the customer pages list the messages exchanged with a customer's numbers, newest
        // first, among years of messages.
        [](QSqlDatabase& db, QString* error) {
            return Sql::run(db,
                            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_sms_number ON "
                                           "SmsRecordTable(PhoneNumber, SmsTime)"),
                            error);
        },
    };
    return steps;
}

} // namespace

QStringList Migrations::schemaStatements()
{
    QFile file(QStringLiteral(":/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1String(";;"))) {
            current.chop(current.size() - current.lastIndexOf(QLatin1String(";;")));
            statements << current.trimmed();
            current.clear();
        }
    }
    return statements;
}

bool Migrations::bringUpToDate(QSqlDatabase& db, const QString& programFolder, const DatabaseSetup& setup,
                               QString* error)
{
    const int version = Sql::scalar(db, QStringLiteral("PRAGMA user_version")).value_or(QVariant(-1)).toInt();
    if (version < 0) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (version == 0) {
        if (Sql::scalar(db, QStringLiteral("select count(*) from sqlite_master"))
                .value_or(QVariant(-1))
                .toInt() != 0) {
            if (error)
                *error = QStringLiteral("该文件不是本系统的数据库。");
            return false;
        }
        return Sql::inTransaction(
            db,
            [&](QString* err) {
                const QStringList statements = schemaStatements();
                if (statements.isEmpty()) {
                    if (err)
                        *err = QStringLiteral("schema resource missing");
                    return false;
                }
                for (const QString& sql : statements)
                    if (!Sql::run(db, sql, err))
                        return false;
                for (const Step& step : upgradeSteps())
                    if (!step(db, err))
                        return false;
                return SeedData::seedNewDatabase(db, programFolder, setup, err) &&
                       Sql::run(db, QStringLiteral("PRAGMA user_version=%1").arg(Database::SchemaVersion),
                                err);
            },
            error);
    }
    if (version > Database::SchemaVersion) {
        if (error)
            *error = QStringLiteral("数据库版本（%1）比本程序新，请升级程序。").arg(version);
        return false;
    }
    const auto& steps = upgradeSteps();
    for (int v = version + 1; v <= Database::SchemaVersion; ++v) {
        const Step& step = steps.at(size_t(v - 2));
        if (!Sql::inTransaction(
                db,
                [&](QString* err) {
                    return step(db, err) &&
                           Sql::run(db, QStringLiteral("PRAGMA user_version=%1").arg(v), err);
                },
                error))
            return false;
    }
    return true;
}
