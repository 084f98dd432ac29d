// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/KeysetQuery.h"

#include <QSqlRecord>
#include <QStringList>

namespace {

// Every key takes the same direction, so keys start_time and call_id descending give " order by
// start_time desc, call_id desc".
QString orderBy(const QList<KeysetQuery::Key>& keys, bool descending)
{
    QStringList parts;
    for (const KeysetQuery::Key& key : keys)
        parts << key.sql + (descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    return QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

// "Beyond `after` in the list's order" for keys k1..kn: k1 beyond v1, or k1 = v1 and the rest
// beyond theirs. The first key also gets a plain range (k1 <= v1) so that its index applies.
void addBeyond(BoundQuery& q, const QList<KeysetQuery::Key>& keys, const QVariantList& after, bool descending)
{
    // A descending list continues with smaller values, an ascending one with larger.
    const QString beyond = descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    const QString atOrBeyond = descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?");
    if (keys.size() == 1) {
        // With a single key the plain comparison already expresses "beyond", e.g. "call_id < ?".
        q.andWhere(keys[0].sql + beyond, {after[0]});
        return;
    }
    // The leading key alone gets a range it may use an index for; rows equal on it are still
    // needed, hence the inclusive comparison.
    q.andWhere(keys[0].sql + atOrBeyond, {after[0]});
    // (k1 < v1 or (k1 = v1 and (k2 < v2 or (k2 = v2 and ...))))
    QString condition;
    QVariantList values;
    // The condition is built from the last key outward: for keys t, id descending after (T, I) it
    // is first "id < ?" with [I], then "(t < ? or (t = ? and id < ?))" with [T, T, I].
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        if (condition.isEmpty()) {
            condition = keys[i].sql + beyond;
            values = {after[i]};
        } else {
            condition = QStringLiteral("(%1%2 or (%1 = ? and %3))").arg(keys[i].sql, beyond, condition);
            // This key's two placeholders come before those of the inner condition, so its value
            // is prepended twice to keep the bound values in placeholder order.
            values = QVariantList{after[i], after[i]} + values;
        }
    }
    q.andWhere(condition, values);
}

} // namespace

BoundQuery KeysetQuery::ordered() const
{
    BoundQuery q = select;
    q.sql += orderBy(keys, descending);
    return q;
}

BoundQuery KeysetQuery::page(const QVariantList& after, int limit) const
{
    BoundQuery q = select;
    // An empty `after` (first page), or one whose size does not match the keys, adds no condition
    // and reads from the top.
    if (after.size() == keys.size() && !keys.isEmpty())
        addBeyond(q, keys, after, descending);
    q.sql += orderBy(keys, descending) + QStringLiteral(" limit ?");
    q.values << limit;
    return q;
}

QList<int> KeysetReader::keyColumnsOf(const QSqlQuery& q) const
{
    const QSqlRecord record = q.record();
    QList<int> columns;
    for (const KeysetQuery::Key& key : m_query.keys)
        columns << record.indexOf(key.field);
    return columns;
}

KeysetQuery KeysetQuery::newestFirst(const QString& columns, const BoundQuery& fromWhere, const QString& timeColumn,
                                     const QString& idColumn)
{
    KeysetQuery list;
    list.select = fromWhere;
    // Only the text is prefixed; the values bound to fromWhere's conditions are kept.
    list.select.sql = QStringLiteral("select ") + columns + fromWhere.sql;
    // Time and id serve both as the compared expression and the selected field name, so both must
    // appear in `columns`.
    list.keys = {{timeColumn, timeColumn}, {idColumn, idColumn}};
    list.descending = true;
    return list;
}

BoundQuery countOf(BoundQuery fromWhere)
{
    // The same conditions and bound values as the list are reused, so the count matches its rows.
    fromWhere.sql = QStringLiteral("select count(*)") + fromWhere.sql;
    return fromWhere;
}
