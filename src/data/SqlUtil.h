// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

// A statement with its values, ready to prepare and execute. Typed text only ever travels in
// `values`. The and...() builders append a condition (" and ...") with its values in order.
struct BoundQuery
{
    QString sql;
    QVariantList values;

    BoundQuery& andWhere(const QString& condition, const QVariantList& conditionValues = {});
    // " and <column> like ? escape '\'" that finds `text` anywhere in the column, literally.
    BoundQuery& andContains(const QString& column, const QString& text);
};

// `text` as a LIKE pattern that matches it anywhere, its own "%", "_" and "\" taken literally:
// the value of LikeContains(column).
QString ContainsPattern(const QString& text);
// "<column> like ? escape '\'", the condition that takes ContainsPattern() as its value.
QString LikeContains(const QString& column);

// Small helpers around QSqlQuery that keep error handling in one shape: false (or empty) plus the
// engine's text in *error.
class QSqlError;

namespace Sql {

// The engine's error as the user is told it: a full disk, a disk that fails or a read-only
// database file in Chinese (the engine's own words would be English), anything else as the
// engine words it.
QString errorText(const QSqlError& error);

// One user action, one transaction: `work` runs inside a transaction that is committed when it
// returns true and rolled back otherwise (also when the commit fails), so it lands whole or not
// at all. *error gets the engine's text when the transaction itself fails.
bool inTransaction(const QSqlDatabase& db, const std::function<bool(QString*)>& work, QString* error);

bool exec(QSqlQuery& query, QString* error);
// Runs a statement that takes no values (schema, PRAGMA); the error names the statement.
bool run(const QSqlDatabase& db, const QString& sql, QString* error);
// Prepares `sql` on `query`, binds the values in order (positional '?') and executes; the query
// keeps its rows for the caller to read.
bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error);
// The same on a statement of its own, for statements whose rows are not needed.
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error);
// The same on a new query of `db`, returned with its rows (inactive after an error); *error is
// emptied on success.
QSqlQuery select(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error);
// Like exec, giving the number of rows the statement changed; empty on error. For writes that
// must not report success when they changed nothing (a row deleted meanwhile).
std::optional<int> execCountingRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                    QString* error);
// A value for a text column that holds NULL when there is no text: a null QString binds as NULL
// of type text, any other (the empty one too) as itself.
QVariant textOrNull(const QString& text);
// A value for a text column that holds "" when there is nothing to say: a null QString would
// bind as NULL.
QString textOrEmpty(const QString& text);

// The first column of the first row; empty when there is no row or on error.
std::optional<QVariant> scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {},
                               QString* error = nullptr);

} // namespace Sql
