// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Statements a benchmark runs on its generated shop: preparing the data, and the plain
// statements it compares the program's reads with. A failing statement ends the run with the
// statement and SQLite's reason, since every figure after it would be meaningless.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>
#include <benchmark/benchmark.h>

namespace BenchSql {

inline QSqlQuery execOrDie(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// Runs a statement whose rows do not matter (changes, transactions).
inline void run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    execOrDie(db, sql, values);
}

// Reads every column of every row, as a list showing the rows would; gives the number of rows.
inline int readAll(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = execOrDie(db, sql, values);
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

} // namespace BenchSql
