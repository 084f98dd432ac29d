// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/CustomerSearchIndex.h"

#include "data/SqlUtil.h"

#include <QStringList>

namespace {

// The indexed form of a customer text column of the row `row` ("new" or "old").
QString text(const QString& row, const QString& column)
{
    // Null becomes empty, and each value ends with the marker char(1,1). The delete statement
    // builds exactly the same form, which a contentless index needs so that it removes the same
    // terms.
    return QStringLiteral("coalesce(%1.%2,'')||char(1,1)").arg(row, column);
}

// The column order must match the column lists in insertText and deleteText.
QString textValues(const QString& row)
{
    QStringList values;
    for (const char* column : {"cust_name", "addr", "addr2", "company_addr", "nationality"})
        values << text(row, QString::fromLatin1(column));
    return values.join(u',');
}

QString insertText(const QString& row)
{
    return QStringLiteral("insert into cust_text_search(rowid,cust_name,addr,addr2,company_addr,nationality) "
                          "values(%1.cust_id,%2);")
        .arg(row, textValues(row));
}

QString deleteText(const QString& row)
{
    // This is FTS5's 'delete' command: the old values are passed again because the table keeps no
    // content of its own.
    return QStringLiteral("insert into cust_text_search(cust_text_search,rowid,cust_name,addr,addr2,company_addr,"
                          "nationality) values('delete',%1.cust_id,%2);")
        .arg(row, textValues(row));
}

// All numbers of a customer as one indexed value, each marked on both sides, so that a fragment
// (which never holds the marker) can only match inside one number and even a customer whose
// numbers are empty has a trigram to find its row by. One index row per customer, rowid =
// cust_id, so a search can read its hits in customer order and stop after the first screen.
QString reindexCustomerNumbers(const QString& custId)
{
    // Deletes the customer's index row and rebuilds it from all current numbers. A customer with
    // no numbers left gets no row, since the grouped select returns nothing. Example: numbers 123
    // and 456 give char(1) 123 char(1,1) 456 char(1,1).
    return QStringLiteral("delete from cust_phone_search where rowid=%1; "
                          "insert into cust_phone_search(rowid,Tel) select cust_id,"
                          "char(1)||group_concat(coalesce(Tel,''),char(1,1))||char(1,1) "
                          "from cust_phone where cust_id=%1 group by cust_id;")
        .arg(custId);
}

QStringList numberIndexStatements()
{
    // The update trigger reindexes both the old and the new cust_id, so moving a number between
    // customers updates both rows. With a null cust_id the delete matches nothing and the select
    // returns nothing.
    return {
        QStringLiteral("CREATE VIRTUAL TABLE cust_phone_search USING fts5(Tel, tokenize='trigram case_sensitive 0')"),
        QStringLiteral("CREATE VIRTUAL TABLE cust_phone_terms USING fts5vocab(cust_phone_search, 'row')"),
        QStringLiteral("CREATE TRIGGER cust_phone_search_ai AFTER INSERT ON cust_phone "
                       "WHEN new.cust_id IS NOT NULL BEGIN %1 END")
            .arg(reindexCustomerNumbers(QStringLiteral("new.cust_id"))),
        QStringLiteral("CREATE TRIGGER cust_phone_search_ad AFTER DELETE ON cust_phone "
                       "WHEN old.cust_id IS NOT NULL BEGIN %1 END")
            .arg(reindexCustomerNumbers(QStringLiteral("old.cust_id"))),
        QStringLiteral("CREATE TRIGGER cust_phone_search_au AFTER UPDATE OF Tel, cust_id ON cust_phone BEGIN %1 %2 END")
            .arg(reindexCustomerNumbers(QStringLiteral("old.cust_id")),
                 reindexCustomerNumbers(QStringLiteral("new.cust_id"))),
        QStringLiteral("insert into cust_phone_search(rowid,Tel) select cust_id,"
                       "char(1)||group_concat(coalesce(Tel,''),char(1,1))||char(1,1) "
                       "from cust_phone where cust_id is not null group by cust_id"),
    };
}

} // namespace

// The text index is contentless and kept up to date by triggers on cust_info; an update removes
// the old values and then inserts the new ones. Statements run in order and stop at the first
// failure, leaving earlier ones applied.
bool CustomerSearchIndex::create(const QSqlDatabase& db, QString* error)
{
    const QStringList statements = {
        QStringLiteral("CREATE VIRTUAL TABLE cust_text_search USING fts5(cust_name, addr, addr2, company_addr, "
                       "nationality, content='', tokenize='trigram case_sensitive 0')"),
        QStringLiteral("CREATE VIRTUAL TABLE cust_text_terms USING fts5vocab(cust_text_search, 'row')"),
        QStringLiteral("CREATE TRIGGER cust_text_search_ai AFTER INSERT ON cust_info BEGIN %1 END")
            .arg(insertText(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER cust_text_search_ad AFTER DELETE ON cust_info BEGIN %1 END")
            .arg(deleteText(QStringLiteral("old"))),
        QStringLiteral("CREATE TRIGGER cust_text_search_au AFTER UPDATE OF cust_id, cust_name, addr, addr2, "
                       "company_addr, nationality ON cust_info BEGIN %1 %2 END")
            .arg(deleteText(QStringLiteral("old")), insertText(QStringLiteral("new"))),
        QStringLiteral("insert into cust_text_search(rowid,cust_name,addr,addr2,company_addr,nationality) "
                       "select cust_id,%1 from cust_info as new")
            .arg(textValues(QStringLiteral("new"))),
    };
    for (const QString& sql : statements + numberIndexStatements())
        if (!Sql::run(db, sql, error))
            return false;
    return true;
}

bool CustomerSearchIndex::recreateNumberIndex(const QSqlDatabase& db, QString* error)
{
    // Drops the triggers, then the vocabulary table before its source table, each only if present.
    // The same statements as create then rebuild the index and refill it from cust_phone.
    const QStringList drops = {
        QStringLiteral("DROP TRIGGER IF EXISTS cust_phone_search_ai"),
        QStringLiteral("DROP TRIGGER IF EXISTS cust_phone_search_ad"),
        QStringLiteral("DROP TRIGGER IF EXISTS cust_phone_search_au"),
        QStringLiteral("DROP TABLE IF EXISTS cust_phone_terms"),
        QStringLiteral("DROP TABLE IF EXISTS cust_phone_search"),
    };
    for (const QString& sql : drops + numberIndexStatements())
        if (!Sql::run(db, sql, error))
            return false;
    return true;
}
