// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/SqlUtil.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The statement of a long list, to be read a page at a time by its key: a page is "the rows after
// the last one read, in key order, at most n", one statement read to its end. Between pages no
// read stays open, so the write-ahead log can checkpoint however long the list is shown.
struct KeysetQuery
{
    // One column of the order: `sql` as the statement compares and orders by it, `field` the
    // name of the selected column that holds its value.
    struct Key
    {
        QString sql;
        QString field;
    };

    // "select ... where ...": no order, no limit; its conditions end where " and ..." can follow.
    BoundQuery select;
    // The order, most significant first; together they are unique for a row.
    QList<Key> keys;
    bool descending = true;

    // The whole list in order, as one statement.
    BoundQuery ordered() const;
    operator BoundQuery() const { return ordered(); }
    // The page that follows the row whose key values are `after` (empty: the first page).
    BoundQuery page(const QVariantList& after, int limit) const;

    // A log read newest first: "select <columns>" + `fromWhere` (" from ... where ..."), ordered
    // by its time column and then its id, both selected under their own names.
    static KeysetQuery newestFirst(const QString& columns, const BoundQuery& fromWhere, const QString& timeColumn,
                                   const QString& idColumn);
};

// "select count(*)" + `fromWhere`: how many rows the list of the same conditions holds.
BoundQuery countOf(BoundQuery fromWhere);

// Reads a KeysetQuery page by page.
class KeysetReader
{
public:
    KeysetReader() = default;
    KeysetReader(const QSqlDatabase& db, KeysetQuery query)
        : m_db(db), m_query(std::move(query)), m_atEnd(false)
    {
    }

    // Reads up to `limit` rows of the next page, handing each to `take` while its statement is
    // positioned on it; the statement is finished before this returns. The number of rows read;
    // -1 with the engine's text in *error on failure.
    template <typename Take> int readPage(int limit, Take&& take, QString* error = nullptr)
    {
        if (m_atEnd || limit <= 0)
            return 0;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        const BoundQuery page = m_query.page(m_last, limit);
        if (!Sql::exec(q, page.sql, page.values, error)) {
            m_atEnd = true;
            return -1;
        }
        int read = 0;
        QList<int> keyColumns;
        while (q.next()) {
            if (keyColumns.isEmpty())
                keyColumns = keyColumnsOf(q);
            take(q);
            m_last.clear();
            for (int column : keyColumns)
                m_last << q.value(column);
            ++read;
        }
        q.finish();
        if (read < limit)
            m_atEnd = true;
        return read;
    }
    bool atEnd() const { return m_atEnd; }

private:
    QList<int> keyColumnsOf(const QSqlQuery& q) const;

    QSqlDatabase m_db;
    KeysetQuery m_query;
    QVariantList m_last;
    bool m_atEnd = true; // a reader without a query has nothing to read
};
