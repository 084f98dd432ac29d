// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SqlUtil.h"

#include <QSqlError>

// The native code arrives as text. It is parsed as a number and masked to its low byte, so an
// extended code maps to its primary code: 266 masks to 10 and gets the disk error message. A code
// that does not parse falls through to the engine's own text.
QString Sql::errorText(const QSqlError& error)
{
    // SQLite's primary result codes; extended codes carry them in their low byte.
    enum : int
    {
        ReadOnly = 8,
        IoError = 10,
        Full = 13,
    };
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    if (ok && code == Full)
        return QStringLiteral("磁盘空间不足，数据库无法写入。请清理磁盘后再试。");
    if (ok && code == IoError)
        return QStringLiteral("读写磁盘出错，数据库无法写入。请检查磁盘后再试。");
    if (ok && code == ReadOnly)
        return QStringLiteral("数据库文件只读，无法写入。");
    return error.text();
}

// *error is written only on failure; on success whatever the caller had in it stays.
bool Sql::exec(QSqlQuery& query, QString* error)
{
    if (query.exec())
        return true;
    if (error)
        *error = errorText(query.lastError());
    return false;
}

// Adds the first 200 characters of the statement on a new line. The message thus shows which
// schema statement failed without carrying a trigger body several kilobytes long.
bool Sql::run(const QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = errorText(q.lastError()) + QStringLiteral("\n") + sql.left(200);
    return false;
}

// A failed prepare is reported without executing. The values bind to the '?' marks in list order,
// so their count and order must match the statement.
bool Sql::exec(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error)
{
    if (!query.prepare(sql)) {
        if (error)
            *error = errorText(query.lastError());
        return false;
    }
    for (const QVariant& v : values)
        query.addBindValue(v);
    return exec(query, error);
}

bool Sql::exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    return exec(q, sql, values, error);
}

// *error is cleared on success, so a caller can test it for emptiness. After a failure it holds
// the reason and the returned query is inactive.
QSqlQuery Sql::select(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    if (exec(q, sql, values, error) && error)
        error->clear();
    return q;
}

// numRowsAffected is read after exec; 0 means the statement ran but matched no row.
std::optional<int> Sql::execCountingRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                         QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = errorText(q.lastError());
        return std::nullopt;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!exec(q, error))
        return std::nullopt;
    return q.numRowsAffected();
}

// Both an error and a result without rows give std::nullopt. A row whose first column is NULL
// gives a value that is present but null.
std::optional<QVariant> Sql::scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                    QString* error)
{
    QSqlQuery q(db);
    if (!exec(q, sql, values, error) || !q.next())
        return std::nullopt;
    return q.value(0);
}

// The handle is copied because transaction() and commit() are non-const. When work returns false,
// whatever it put in *error is kept and only a rollback follows.
bool Sql::inTransaction(const QSqlDatabase& constDb, const std::function<bool(QString*)>& work, QString* error)
{
    QSqlDatabase db = constDb;
    if (!db.transaction()) {
        if (error)
            *error = errorText(db.lastError());
        return false;
    }
    if (!work(error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = errorText(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

// A null QString becomes a null QVariant of type QString, which binds as NULL. An empty but
// non-null QString binds as "".
QVariant Sql::textOrNull(const QString& text)
{
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString Sql::textOrEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Always prepends " and ", so `sql` must already end in a where clause (for example "where 1").
// The values are appended after those already present, matching the order of the '?' marks.
BoundQuery& BoundQuery::andWhere(const QString& condition, const QVariantList& conditionValues)
{
    sql += QStringLiteral(" and ") + condition;
    values += conditionValues;
    return *this;
}

BoundQuery& BoundQuery::andContains(const QString& column, const QString& text)
{
    return andWhere(LikeContains(column), {ContainsPattern(text)});
}

// "50%_off" becomes "%50\%\_off%": each "\", "%" and "_" is preceded by a backslash so that LIKE
// takes it literally, and the whole is wrapped in "%".
QString ContainsPattern(const QString& text)
{
    QString pattern;
    pattern.reserve(text.size() + 6);
    pattern += u'%';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';
    return pattern;
}

// The escape '\' clause tells LIKE that the backslashes ContainsPattern adds are escapes, not
// characters to match.
QString LikeContains(const QString& column)
{
    return column + QStringLiteral(" like ? escape '\\'");
}
