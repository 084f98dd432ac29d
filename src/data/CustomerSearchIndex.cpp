// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/CustomerSearchIndex.h"

#include "data/SqlUtil.h"

#include <QStringList>

namespace {

// The indexed form of a customer text column of the row `row` ("new" or "old").
QString text(const QString& row, const QString& column)
{
    return QStringLiteral("coalesce(%1.%2,'')||char(1,1)").arg(row, column);
}

QString textValues(const QString& row)
{
    QStringList values;
    for (const char* column : {"cust_name", "addr", "addr2", "company_addr", "nationality"})
        values << text(row, QString::fromLatin1(column));
    return values.join(u',');
}

// A number is marked on both sides, so even an empty one has a trigram to find its row by.
QString number(const QString& row)
{
    return QStringLiteral("char(1)||coalesce(%1.Tel,'')||char(1,1)").arg(row);
}

QString insertText(const QString& row)
{
    return QStringLiteral("insert into cust_text_search(rowid,cust_name,addr,addr2,company_addr,nationality) "
                          "values(%1.cust_id,%2);")
        .arg(row, textValues(row));
}

QString deleteText(const QString& row)
{
    return QStringLiteral("insert into cust_text_search(cust_text_search,rowid,cust_name,addr,addr2,company_addr,"
                          "nationality) values('delete',%1.cust_id,%2);")
        .arg(row, textValues(row));
}

QString insertNumber(const QString& row)
{
    return QStringLiteral("insert into cust_phone_search(Tel,cust_id) values(%1,%2.cust_id);").arg(number(row), row);
}

// The index row of one stored number: found through the index by the whole marked number, then
// compared exactly (a customer may hold the same number twice; either row will do).
QString deleteNumber(const QString& row)
{
    return QStringLiteral("delete from cust_phone_search where rowid=(select rowid from cust_phone_search where "
                          "cust_phone_search match '{Tel} : \"'||replace(%1,'\"','\"\"')||'\"' and "
                          "cust_id=%2.cust_id and Tel=%1 limit 1);")
        .arg(number(QStringLiteral("old")), row);
}

} // namespace

bool CustomerSearchIndex::create(const QSqlDatabase& db, QString* error)
{
    const QStringList statements = {
        QStringLiteral("CREATE VIRTUAL TABLE cust_text_search USING fts5(cust_name, addr, addr2, company_addr, "
                       "nationality, content='', tokenize='trigram case_sensitive 0')"),
        QStringLiteral("CREATE VIRTUAL TABLE cust_text_terms USING fts5vocab(cust_text_search, 'row')"),
        QStringLiteral("CREATE VIRTUAL TABLE cust_phone_search USING fts5(Tel, cust_id UNINDEXED, "
                       "tokenize='trigram case_sensitive 0')"),
        QStringLiteral("CREATE VIRTUAL TABLE cust_phone_terms USING fts5vocab(cust_phone_search, 'row')"),
        QStringLiteral("CREATE TRIGGER cust_text_search_ai AFTER INSERT ON cust_info BEGIN %1 END")
            .arg(insertText(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER cust_text_search_ad AFTER DELETE ON cust_info BEGIN %1 END")
            .arg(deleteText(QStringLiteral("old"))),
        QStringLiteral("CREATE TRIGGER cust_text_search_au AFTER UPDATE OF cust_id, cust_name, addr, addr2, "
                       "company_addr, nationality ON cust_info BEGIN %1 %2 END")
            .arg(deleteText(QStringLiteral("old")), insertText(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER cust_phone_search_ai AFTER INSERT ON cust_phone BEGIN %1 END")
            .arg(insertNumber(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER cust_phone_search_ad AFTER DELETE ON cust_phone BEGIN %1 END")
            .arg(deleteNumber(QStringLiteral("old"))),
        QStringLiteral("CREATE TRIGGER cust_phone_search_au AFTER UPDATE OF Tel, cust_id ON cust_phone BEGIN %1 %2 END")
            .arg(deleteNumber(QStringLiteral("old")), insertNumber(QStringLiteral("new"))),
        QStringLiteral("insert into cust_text_search(rowid,cust_name,addr,addr2,company_addr,nationality) "
                       "select cust_id,%1 from cust_info as new")
            .arg(textValues(QStringLiteral("new"))),
        QStringLiteral("insert into cust_phone_search(Tel,cust_id) select %1,cust_id from cust_phone as new")
            .arg(number(QStringLiteral("new"))),
    };
    for (const QString& sql : statements)
        if (!Sql::run(db, sql, error))
            return false;
    return true;
}
