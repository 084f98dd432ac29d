// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/CallerLookup.h"

#include "common/Routines.h"
#include "data/Database.h"
#include "data/SqlUtil.h"
#include "data/CustomerPhones.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <map>

namespace CallerLookup {

namespace {

const QString kUnknown = QStringLiteral("未知");
const QString kNeverOrdered = QStringLiteral("该客户没有订过餐");

// A cell as text the way the rules compare it: trimmed, an empty cell being "".
QString cellText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// True when "stored number ends with `number`" means the same as Tel like '%'||number, and the
// upper bound of the reversed range can be formed by bumping one character. ASCII letters (which
// LIKE matches in either case), the wildcards and characters next to the surrogate area take the
// LIKE path instead.
bool suffixRangeIsExact(const QString& number)
{
    for (QChar c : number) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'%' || u == u'_')
            return false;
        if (!(u < 0xD7FF || (u >= 0xE000 && u < 0xFFFF)))
            return false;
    }
    return true;
}

const QString kCustomerColumns = QStringLiteral(
    "select a.cust_id, a.cust_name, a.sex, a.company, a.company_addr, b.Tel, a.addr, a.addr2, a.remark, "
    "a.nationality from cust_phone b cross join cust_info a where a.cust_id=b.cust_id and ");
// Equal lengths keep the order the numbers were stored in.
const QString kShortestFirst = QStringLiteral(" order by length(b.Tel), b.rowid limit 1");

} // namespace

QString indexedLookupSql()
{
    return kCustomerColumns + QStringLiteral("b.tel_rev >= :rev and b.tel_rev < :revUpper") +
           kShortestFirst;
}

std::optional<CustomerMatch> findCustomer(const QSqlDatabase& db, const QString& number, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (suffixRangeIsExact(number) && !number.isEmpty()) {
        // Numbers ending with `number` are the reversed numbers starting with its reverse: one
        // range of the index on tel_rev.
        const CustomerPhones::SuffixRange range = CustomerPhones::suffixRange(number);
        q.prepare(indexedLookupSql());
        q.bindValue(QStringLiteral(":rev"), range.from);
        q.bindValue(QStringLiteral(":revUpper"), range.to);
    } else {
        q.prepare(kCustomerColumns + QStringLiteral("b.Tel like :tel") + kShortestFirst);
        q.bindValue(QStringLiteral(":tel"), QStringLiteral("%") + number);
    }
    if (!Sql::exec(q, error) || !q.next())
        return std::nullopt;
    CustomerMatch m;
    m.custId = q.value(0).toInt();
    m.custName = q.value(1).toString();
    m.sex = q.value(2);
    m.company = q.value(3).toString();
    m.companyAddr = q.value(4).toString();
    m.tel = q.value(5).toString();
    m.addr = q.value(6).toString();
    m.addr2 = q.value(7).toString();
    m.remark = q.value(8).toString();
    m.nationality = q.value(9).toString();
    return m;
}

QList<SpendingRow> spendingRows(const QSqlDatabase& db, int custId, QString* error)
{
    // One pass over the customer's orders and their lines gives all three rows: the totals over
    // the orders, and over the lines of dishes still in the catalogue the dish on most lines and
    // the latest line. Reading the scattered order rows once instead of three times is what keeps
    // the pop-up fast on a large order history.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "select c.order_id, c.sale_time, c.total_price, a.product_id, b.product_name, a.total from orders c "
        "left join Order_detail a on a.order_id=c.order_id left join product b on b.product_id=a.product_id "
        "where c.cust_id=:id"));
    q.bindValue(QStringLiteral(":id"), custId);
    if (!Sql::exec(q, error))
        return {};

    struct Dish
    {
        QString name;
        qint64 lines = 0;
        Money total;
    };
    std::map<qint64, Dish> dishes; // by product number: ties on the count go to the lower number
    QSet<qint64> orders;
    qint64 orderCount = 0;
    Money orderTotal;
    bool haveLatest = false;
    QString latestTime;
    qint64 latestOrder = 0;
    Money latestTotal;
    QString latestDish;
    while (q.next()) {
        const qint64 orderId = q.value(0).toLongLong();
        const QString saleTime = q.value(1).toString();
        const Money total = Money::fromDb(q.value(2));
        if (!orders.contains(orderId)) {
            orders.insert(orderId);
            ++orderCount;
            orderTotal += total;
        }
        if (q.value(4).isNull()) // no line, or a dish gone from the catalogue
            continue;
        Dish& d = dishes[q.value(3).toLongLong()];
        d.name = std::max(d.name, q.value(4).toString());
        ++d.lines;
        d.total += Money::fromDb(q.value(5));
        // Latest by sale time; on equal times the later order.
        if (!haveLatest || saleTime > latestTime || (saleTime == latestTime && orderId > latestOrder)) {
            haveLatest = true;
            latestTime = saleTime;
            latestOrder = orderId;
            latestTotal = total;
            latestDish = q.value(4).toString();
        }
    }

    QList<SpendingRow> rows;
    rows.append(
        {1, QStringLiteral("共订多少次,总消费金额多少"), QString(), orderCount, orderTotal, QString()});
    const Dish* favourite = nullptr;
    for (const auto& [productId, dish] : dishes)
        if (!favourite || dish.lines > favourite->lines)
            favourite = &dish;
    if (favourite)
        rows.append({2, QStringLiteral("最喜欢的菜"), favourite->name, favourite->lines, favourite->total,
                     QString()});
    if (haveLatest)
        rows.append({3, QStringLiteral("最近一次订餐时间, 订菜"), latestDish, 0, latestTotal, latestTime});
    return rows;
}

SpendingSummary buildSpendingSummary(const QList<SpendingRow>& rows)
{
    SpendingSummary s;
    if (rows.size() != 3) {
        s.text = kNeverOrdered;
        return s;
    }
    for (const SpendingRow& r : rows) {
        switch (r.type) {
        case 1:
            s.text += QStringLiteral("订餐次数: [%1次]  消费总额: [%2元] ")
                          .arg(QString::number(r.times), r.price.format(Money::Style::TwoDecimals));
            break;
        case 2:
            s.favouriteText =
                QStringLiteral("最喜欢的菜:[%1]订了[%2次]").arg(r.productName, QString::number(r.times));
            s.text += QStringLiteral("\n") + s.favouriteText;
            break;
        case 3:
            s.text += QStringLiteral("\n最近订餐：[%1] 消费额: [%2元]")
                          .arg(r.saleTime.trimmed(), r.price.format(Money::Style::TwoDecimals));
            break;
        default:
            break;
        }
    }
    return s;
}

QString nationalNumber(const QString& number)
{
    const QString n = number.trimmed();
    if (n.startsWith(u"+86"))
        return DigitsOnly(n.mid(3));
    if (n.startsWith(u"0086"))
        return DigitsOnly(n.mid(4));
    return number;
}

CallerRecord LookupCaller(const QSqlDatabase& db, const QString& phoneNumber, QString* error)
{
    CallerRecord r;
    r.phoneNumber = phoneNumber;
    r.location = kUnknown;
    // Two characters match far too many stored numbers to name anybody.
    const QString national = nationalNumber(phoneNumber);
    const std::optional<CustomerMatch> m =
        national.size() > 2 ? findCustomer(db, national, error) : std::nullopt;
    if (!m) {
        r.custName = kUnknown;
        return r;
    }
    r.custId = m->custId;
    r.custName = m->custName;
    r.sex = m->sex;
    r.addr = m->addr;
    r.addr2 = m->addr2;
    r.companyAddr = m->companyAddr;
    r.nationality = m->nationality;
    r.remark = m->remark;
    r.company = m->company;
    r.tel = m->tel;
    const SpendingSummary s = buildSpendingSummary(spendingRows(db, r.custId, error));
    r.spending = s.text;
    r.favouriteText = s.favouriteText;
    return r;
}

LastOrder lastOrder(const QSqlDatabase& db, int custId, QString* error)
{
    LastOrder last;
    if (custId == NoId)
        return last;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "select order_id, status from orders where cust_id=:id order by order_id desc limit 1"));
    q.bindValue(QStringLiteral(":id"), custId);
    if (!Sql::exec(q, error) || !q.next())
        return last;
    last.orderId = q.value(0).toInt();
    // An empty status counts as 0, not settled.
    last.modifiable = q.value(1).toInt() == 0;

    q.prepare(QStringLiteral("select Order_Detail_ID, product_id, product_name, price, amount, total, "
                             "special_desc from Order_detail where order_id=:id order by Order_Detail_ID"));
    q.bindValue(QStringLiteral(":id"), last.orderId);
    if (!Sql::exec(q, error))
        return last;
    while (q.next())
        last.lines.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                           Money::fromDb(q.value(3)), q.value(4).toLongLong(), Money::fromDb(q.value(5)),
                           q.value(6).toString()});
    return last;
}

QList<CallHistoryRow> callHistory(const QSqlDatabase& db, int custId, const QString& phoneNumber,
                                  QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString columns =
        QStringLiteral("select call_id, cust_name, call_tel, start_time, status, remark, "
                       "call_dur, call_type, if_record, line_no, GuiShuDi from call_info ");
    const QString newestFirst = QStringLiteral(" order by start_time desc, call_id desc limit :limit");
    if (custId == NoId) {
        q.prepare(columns + QStringLiteral("where call_tel=:tel") + newestFirst);
        q.bindValue(QStringLiteral(":tel"), phoneNumber);
    } else {
        q.prepare(columns + QStringLiteral("where cust_id=:id") + newestFirst);
        q.bindValue(QStringLiteral(":id"), custId);
    }
    q.bindValue(QStringLiteral(":limit"), CallHistoryLimit);
    QList<CallHistoryRow> rows;
    if (!Sql::exec(q, error))
        return rows;
    while (q.next()) {
        CallHistoryRow r;
        r.callId = q.value(0).toInt();
        r.custName = q.value(1).toString();
        r.callTel = q.value(2).toString();
        r.startTime = q.value(3).toString();
        r.status = callStatusText(q.value(7), q.value(4));
        r.remark = q.value(5).toString();
        r.duration = durationText(q.value(6));
        r.callType = callTypeText(q.value(7));
        r.recorded = recordedText(q.value(8));
        r.lineNo = q.value(9);
        r.location = q.value(10).toString();
        rows.append(r);
    }
    return rows;
}

QString callTypeText(const QVariant& callType)
{
    const QString t = cellText(callType);
    if (t == u"0")
        return QStringLiteral("来电");
    if (t == u"2")
        return QStringLiteral("留言");
    return QStringLiteral("呼出");
}

QString callStatusText(const QVariant& callType, const QVariant& status)
{
    const QString type = cellText(callType);
    const QString s = cellText(status);
    if (type == u"0") {
        if (s == u"0")
            return QStringLiteral("未接");
        if (s == u"2")
            return QStringLiteral("拒接");
        return QStringLiteral("已接");
    }
    if (type == u"2")
        return s == u"0" ? QStringLiteral("未收听") : QStringLiteral("已收听");
    return QStringLiteral("呼出");
}

QString recordedText(const QVariant& ifRecord)
{
    return cellText(ifRecord) == u"0" ? QStringLiteral("否") : QStringLiteral("是");
}

QString durationText(const QVariant& seconds)
{
    const qint64 n = cellText(seconds).toLongLong(); // empty (or not a number) counts as 0
    if (n < 60)
        return QStringLiteral("%1秒").arg(n);
    return QStringLiteral("%1分%2秒").arg(n / 60).arg(n % 60);
}

QString callCountText(qsizetype rows)
{
    return QStringLiteral("通话次数:") + QString::number(rows);
}

} // namespace CallerLookup
