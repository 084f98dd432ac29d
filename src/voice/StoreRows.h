// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/SqlUtil.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <utility>

// The small shared steps of the voice stores.
namespace StoreRows {

// Sets *error (when asked for) and answers false, for `return fail(error, ...)`.
inline bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Every row of `sql` with `values`, each made by `read` from the query; empty with the engine's
// text in *error on failure.
template <typename Read>
auto all(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error, Read read)
    -> QList<decltype(read(std::declval<const QSqlQuery&>()))>
{
    QString failure;
    QSqlQuery q = Sql::select(db, sql, values, &failure);
    if (error)
        *error = failure;
    QList<decltype(read(std::declval<const QSqlQuery&>()))> rows;
    while (failure.isEmpty() && q.next())
        rows.append(read(q));
    return rows;
}

} // namespace StoreRows
