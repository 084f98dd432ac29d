// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerSearch.h"

#include <QSqlQuery>
#include <QStringList>
#include <optional>

// How the indexes find substrings. cust_text_search (customer texts) and cust_phone_search (all
// numbers of a customer) are FTS5 tables with the trigram tokenizer, one row per customer with
// rowid = cust_id, kept in step by triggers. Every indexed value ends with two U+0001 characters,
// so each character of the value starts a trigram:
// - a fragment of three or more characters is a phrase of its trigrams (a long one: a few of them);
// - a fragment of one or two characters is the OR of the indexed trigrams that begin with it,
//   read from the fts5vocab table over the index (a range scan over the sorted terms).
// The index only narrows the candidates; the LIKE on the real columns decides, so results are
// exactly those of the plain LIKE statements.
//
// The first index that narrows a search drives it: its hits are read in cust_id order and each
// is joined to its customer, so the rows come out in the list's order and the first screen is
// there without reading every hit. A one- or two-character fragment that is common among the
// newest customers (the probe) is searched by reading customers in order instead: its screen
// fills within a few thousand rows, while its term list alone would cost more.
namespace {

constexpr int MaxPrefixTerms = 4000; // beyond this an OR query costs more than reading the rows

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
//
// A fragment up to PhraseTrigrams + 2 characters long is the phrase of its trigrams. A longer one
// narrows by at most PhraseTrigrams distinct trigrams spread over it (first and last included):
// each trigram costs a read of its whole list of rows, so the phrase of a pasted or held-down
// text (hundreds of trigrams, often the same one again and again) would make the search grow with
// the typed length times the size of the index. The LIKE on the real columns still decides.
QString matchExpression(const QSqlDatabase& db, const QString& vocabTable, const QString& columns,
                        const QString& fragment)
{
    constexpr qsizetype PhraseTrigrams = 8;
    const QList<uint> characters = fragment.toUcs4();
    if (characters.size() >= 3 && characters.size() <= PhraseTrigrams + 2)
        return columns + QStringLiteral(" : ") + ftsString(fragment);
    if (characters.size() > PhraseTrigrams + 2) {
        const qsizetype last = characters.size() - 3; // where the last trigram starts
        QStringList trigrams;
        for (qsizetype k = 0; k < PhraseTrigrams; ++k) {
            const qsizetype at = k * last / (PhraseTrigrams - 1);
            const QString trigram = ftsString(
                QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData() + at), 3));
            if (!trigrams.contains(trigram))
                trigrams << trigram;
        }
        return columns + QStringLiteral(" : (") + trigrams.join(QStringLiteral(" AND ")) + u')';
    }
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

// One of the two substring indexes; both have rowid = cust_id.
struct SearchIndex
{
    QString table;
    QString vocabTable;
};

const SearchIndex TextIndex{QStringLiteral("cust_text_search"), QStringLiteral("cust_text_terms")};
const SearchIndex NumberIndex{QStringLiteral("cust_phone_search"), QStringLiteral("cust_phone_terms")};

class QueryBuilder
{
public:
    QueryBuilder(const QSqlDatabase& db, const ShortFragmentProbe& probe) : m_db(db), m_probe(probe) {}

    // Customers whose texts in `likeColumns` contain `fragment`, narrowed by the text index over
    // `ftsColumns`.
    void textCondition(const QString& fragment, const QString& ftsColumns, const QStringList& likeColumns)
    {
        const QString pattern = ContainsPattern(fragment);
        BoundQuery like;
        QStringList likes;
        for (const QString& column : likeColumns) {
            likes << LikeContains(column);
            like.values << pattern;
        }
        like.sql = u'(' + likes.join(QStringLiteral(" or ")) + u')';
        add(like);
        narrow(TextIndex, ftsColumns, fragment, like);
    }

    // Customers with a number that contains `fragment`.
    void numberCondition(const QString& fragment)
    {
        const BoundQuery like{
            QStringLiteral("exists (select 1 from cust_phone p where p.cust_id=cust_info.cust_id "
                           "and ") +
                LikeContains(QStringLiteral("p.Tel")) + u')',
            {ContainsPattern(fragment)}};
        add(like);
        narrow(NumberIndex, QStringLiteral("{Tel}"), fragment, like);
    }

    // The search as a list read page by page: in cust_id order, newest first when descending.
    KeysetQuery list(const QString& columns, bool descending) const
    {
        KeysetQuery list;
        list.select = select(columns, descending ? QStringLiteral(" order by rowid desc")
                                                 : QStringLiteral(" order by rowid asc"));
        // The index's hits come in cust_id order; ordering by them keeps the statement from sorting.
        const QString key = m_driver ? QStringLiteral("hit") : QStringLiteral("cust_id");
        list.keys = {{key, QStringLiteral("cust_id")}};
        list.descending = descending;
        return list;
    }

private:
    struct Driver
    {
        SearchIndex index;
        QString match;
    };

    // The statement without an order; `hitOrder` orders the index's hits when one drives it.
    BoundQuery select(const QString& columns, const QString& hitOrder) const
    {
        BoundQuery q;
        if (m_driver) {
            const QString& table = m_driver->index.table; // a fixed name, never user text
            q.sql = QStringLiteral("select %1 from (select rowid as hit from %2 where %2 match ?%3) "
                                   "cross join cust_info on cust_id=hit where 1=1")
                        .arg(columns == QLatin1String("*") ? QStringLiteral("cust_info.*") : columns, table,
                             hitOrder);
            q.values << m_driver->match;
        } else {
            q.sql = QStringLiteral("select %1 from cust_info where 1=1").arg(columns);
        }
        for (const QString& c : m_conditions)
            q.sql += QStringLiteral(" and ") + c;
        q.values += m_values;
        return q;
    }

    void add(const BoundQuery& c)
    {
        m_conditions << c.sql;
        m_values += c.values;
    }

    // Lets `index` narrow the search for `fragment`: the first index drives the search, further
    // ones filter it.
    void narrow(const SearchIndex& index, const QString& columns, const QString& fragment,
                const BoundQuery& like)
    {
        if (fragment.toUcs4().size() < 3 && commonAmongNewest(like))
            return;
        const QString match = matchExpression(m_db, index.vocabTable, columns, fragment);
        if (match.isEmpty())
            return;
        if (match == QLatin1String("NONE")) {
            m_conditions << QStringLiteral("0");
            return;
        }
        if (!m_driver) {
            m_driver = Driver{index, match};
            return;
        }
        m_conditions << QStringLiteral("cust_id in (select rowid from %1 where %1 match ?)").arg(index.table);
        m_values << match;
    }

    // Whether `like` holds for at least probe.commonHits of the probe.rows newest customers.
    bool commonAmongNewest(const BoundQuery& like) const
    {
        if (m_probe.rows <= 0)
            return false;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select count(*) from (select %1 as hit from cust_info order by cust_id desc limit ?) "
                                 "where hit")
                      .arg(like.sql));
        for (const QVariant& v : like.values)
            q.addBindValue(v);
        q.addBindValue(m_probe.rows);
        return q.exec() && q.next() && q.value(0).toInt() >= m_probe.commonHits;
    }

    const QSqlDatabase& m_db;
    const ShortFragmentProbe m_probe;
    QStringList m_conditions;
    QVariantList m_values;
    std::optional<Driver> m_driver;
};

} // namespace

namespace {

QueryBuilder searchBuilder(const QSqlDatabase& db, const CustomerCriteria& criteria,
                           const ShortFragmentProbe& probe)
{
    QueryBuilder builder(db, probe);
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
    return builder;
}

QueryBuilder filterBuilder(const QSqlDatabase& db, const QString& text, const ShortFragmentProbe& probe)
{
    QueryBuilder builder(db, probe);
    const QString t = text.trimmed();
    if (!t.isEmpty())
        builder.textCondition(t, QStringLiteral("{cust_name addr addr2 company_addr}"),
                              {QStringLiteral("cust_name"), QStringLiteral("addr"), QStringLiteral("addr2"),
                               QStringLiteral("company_addr")});
    return builder;
}

} // namespace

KeysetQuery BuildCustomerQuery(const QSqlDatabase& db, const CustomerCriteria& criteria, CustomerOrder order,
                               const ShortFragmentProbe& probe)
{
    return searchBuilder(db, criteria, probe).list(QStringLiteral("*"), order == CustomerOrder::NewestFirst);
}

KeysetQuery BuildCustomerFilter(const QSqlDatabase& db, const QString& text, const QString& columns,
                                const ShortFragmentProbe& probe)
{
    return filterBuilder(db, text, probe).list(columns, false);
}
