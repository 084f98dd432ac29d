// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerSearch.h"

#include <QSqlQuery>
#include <QStringList>

// How the indexes find substrings. cust_text_search (customer texts, one row per customer, rowid =
// cust_id) and cust_phone_search (one row per number) are FTS5 tables with the trigram tokenizer,
// kept in step by triggers. Every indexed value ends with two U+0001 characters, so each character
// of the value starts a trigram:
// - a fragment of three or more characters is a phrase of its trigrams;
// - a fragment of one or two characters is the OR of the indexed trigrams that begin with it,
//   read from the fts5vocab table over the index (a range scan over the sorted terms).
// The index only narrows the candidates; the LIKE on the real columns decides, so results are
// exactly those of the plain LIKE statements.
namespace {

constexpr int MaxPrefixTerms = 4000; // beyond this an OR query costs more than reading the rows

QString escapedForLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString ftsString(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Whether folding `text` here can differ from the index's own folding: letters outside ASCII
// that have a case. Such fragments are searched without the index.
bool foldsReliably(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f && c.toLower() != c.toUpper())
            return false;
    return true;
}

// The FTS5 query that finds every row whose `columns` (a column filter such as
// "{cust_name addr}") contain `fragment`, or empty when the index cannot narrow it.
QString matchExpression(const QSqlDatabase& db, const QString& vocabTable, const QString& columns,
                        const QString& fragment)
{
    const qsizetype characters = fragment.toUcs4().size();
    if (characters >= 3)
        return columns + QStringLiteral(" : ") + ftsString(fragment);
    if (!foldsReliably(fragment))
        return {};
    const QString low = fragment.toLower();
    const QString high = low + QString::fromUcs4(U"\U0010FFFF");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // vocabTable is one of two fixed names, never user text.
    q.prepare(QStringLiteral("select term from %1 where term >= ? and term < ?").arg(vocabTable));
    q.addBindValue(low);
    q.addBindValue(high);
    if (!q.exec())
        return {};
    QStringList terms;
    while (q.next()) {
        if (terms.size() >= MaxPrefixTerms)
            return {};
        terms << ftsString(q.value(0).toString());
    }
    if (terms.isEmpty())
        return QStringLiteral("NONE");
    return columns + QStringLiteral(" : (") + terms.join(QStringLiteral(" OR ")) + u')';
}

class QueryBuilder
{
public:
    explicit QueryBuilder(const QSqlDatabase& db) : m_db(db) {}

    // Customers whose texts in `columns` contain `fragment`: `likeColumns` checked with LIKE,
    // narrowed by the text index over `ftsColumns` when it can.
    void textCondition(const QString& fragment, const QString& ftsColumns, const QStringList& likeColumns)
    {
        const QString pattern = ContainsPattern(fragment);
        QStringList likes;
        for (const QString& column : likeColumns) {
            likes << column + QStringLiteral(" like ? escape '\\'");
            m_values << pattern;
        }
        m_conditions << u'(' + likes.join(QStringLiteral(" or ")) + u')';
        const QString match = matchExpression(m_db, QStringLiteral("cust_text_terms"), ftsColumns, fragment);
        if (match == QLatin1String("NONE")) {
            m_conditions << QStringLiteral("0");
        } else if (!match.isEmpty()) {
            m_conditions << QStringLiteral(
                "cust_id in (select rowid from cust_text_search where cust_text_search match ?)");
            m_values << match;
        }
    }

    void numberCondition(const QString& fragment)
    {
        const QString match =
            matchExpression(m_db, QStringLiteral("cust_phone_terms"), QStringLiteral("{Tel}"), fragment);
        if (match == QLatin1String("NONE")) {
            m_conditions << QStringLiteral("0");
            return;
        }
        if (match.isEmpty()) {
            m_conditions << QStringLiteral("cust_id in (select cust_id from cust_phone where Tel like ? escape '\\')");
            m_values << ContainsPattern(fragment);
            return;
        }
        m_conditions << QStringLiteral(
            "cust_id in (select cust_id from cust_phone where cust_id in (select cust_id from cust_phone_search "
            "where cust_phone_search match ?) and Tel like ? escape '\\')");
        m_values << match << ContainsPattern(fragment);
    }

    BoundQuery build(const QString& columns, const QString& tail) const
    {
        BoundQuery q;
        q.sql = QStringLiteral("select %1 from cust_info where 1=1").arg(columns);
        for (const QString& c : m_conditions)
            q.sql += QStringLiteral(" and ") + c;
        q.sql += tail;
        q.values = m_values;
        return q;
    }

private:
    const QSqlDatabase& m_db;
    QStringList m_conditions;
    QVariantList m_values;
};

} // namespace

QString ContainsPattern(const QString& text)
{
    return u'%' + escapedForLike(text) + u'%';
}

BoundQuery BuildCustomerQuery(const QSqlDatabase& db, const CustomerCriteria& criteria, CustomerOrder order)
{
    QueryBuilder builder(db);
    const QString name = criteria.name.trimmed();
    const QString number = criteria.number.trimmed();
    const QString address = criteria.address.trimmed();
    if (!name.isEmpty())
        builder.textCondition(name, QStringLiteral("{cust_name}"), {QStringLiteral("cust_name")});
    if (!number.isEmpty())
        builder.numberCondition(number);
    if (!address.isEmpty())
        builder.textCondition(address, QStringLiteral("{addr addr2 company_addr nationality}"),
                              {QStringLiteral("addr"), QStringLiteral("addr2"), QStringLiteral("company_addr"),
                               QStringLiteral("nationality")});
    return builder.build(QStringLiteral("*"),
                         order == CustomerOrder::NewestFirst ? QStringLiteral(" order by cust_id desc") : QString());
}

BoundQuery BuildCustomerFilter(const QSqlDatabase& db, const QString& text, const QString& columns)
{
    QueryBuilder builder(db);
    const QString t = text.trimmed();
    if (!t.isEmpty())
        builder.textCondition(t, QStringLiteral("{cust_name addr addr2 company_addr}"),
                              {QStringLiteral("cust_name"), QStringLiteral("addr"), QStringLiteral("addr2"),
                               QStringLiteral("company_addr")});
    return builder.build(columns, QStringLiteral(" order by cust_id"));
}
