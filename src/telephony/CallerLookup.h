// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// What the call window shows about a caller: the customer found by the number, the spending
// summary, the latest order and the recent calls. Everything here is plain data and queries;
// the window only puts the results on screen.
namespace CallerLookup {

inline constexpr int NoId = -999;

// The customer rows of the call window, named after the rows they fill.
struct CallerRecord
{
    int custId = NoId;
    QString phoneNumber; // veNbr: the number as the engine has it
    QString custName;    // veCustName: "未知" when the number matches nobody
    QVariant sex;        // veSex: null (not stated), 0 or 1
    QString addr;        // veAddr2: first delivery address
    QString addr2;       // veAddr3: second delivery address
    QString companyAddr; // veAddr1: nearby street
    QString nationality; // veMap: map position
    QString location;    // veGuishu
    QString spending;    // veFav: spending summary
    QString remark;      // veRemark
    QString company;     // read with the customer, not shown
    QString tel;         // the stored number that matched
    // "最喜欢的菜:[...]订了[n次]" of this lookup; empty when the summary was not built, so an
    // order window never carries the favourite dish of an earlier caller.
    QString favouriteText;

    bool found() const { return custId != NoId; }
};

// The customer whose stored number ends with `number`, the shortest stored number winning. A
// number of 2 characters or fewer never identifies anybody. Digits-only numbers (all the engine
// ever hands over) are found through the reversed-number index; anything else keeps the exact
// "Tel like '%' || number" meaning (letters match either case, '%' and '_' are wildcards), bound
// as a value. Empty when nobody matches or on a database error (then *error is set).
struct CustomerMatch
{
    int custId = NoId;
    QString custName;
    QVariant sex;
    QString company;
    QString companyAddr;
    QString tel;
    QString addr;
    QString addr2;
    QString remark;
    QString nationality;
};
std::optional<CustomerMatch> findCustomer(const QSqlDatabase& db, const QString& number,
                                          QString* error = nullptr);
// The statement of the index path (binds :rev and :revUpper), so its query plan can be checked.
QString indexedLookupSql();

// One row of the spending summary: type 1 totals (times = number of orders), type 2 the most
// ordered dish (times = number of order lines with it, price = their total), type 3 the latest
// order line (sale time and the order's total). Rows 2 and 3 exist only when the customer has
// order lines for dishes still in the catalogue.
struct SpendingRow
{
    int type = 0;
    QString name;
    QString productName;
    qint64 times = 0;
    Money price;
    QString saleTime;
};
QList<SpendingRow> spendingRows(const QSqlDatabase& db, int custId, QString* error = nullptr);

struct SpendingSummary
{
    QString text;          // veFav
    QString favouriteText; // empty unless the summary was built
};
// Built only from exactly 3 rows; any other count reads "该客户没有订过餐".
SpendingSummary buildSpendingSummary(const QList<SpendingRow>& rows);

// The number as it is dialled inside the country: an international form (+86..., 0086...) loses
// its country code and keeps only its digits; any other number is returned as it is. Customers
// are found and numbers located by it; the call itself keeps the number as it arrived.
QString nationalNumber(const QString& number);

// The whole lookup behind the customer rows: the match (by the national number), the summary and
// the location text. phoneNumber in the result is the number as given.
CallerRecord LookupCaller(const QSqlDatabase& db, const QString& phoneNumber, QString* error = nullptr);

// A line of an order as the last-order grid shows it.
struct OrderLine
{
    int orderDetailId = 0;
    int productId = 0;
    QString productName;
    Money price;
    qint64 amount = 0;
    Money total;
    QString specialDesc;
};

// The customer's latest order (highest order number). orderId is NoId when there is none;
// modifiable only when it is not settled (status 0).
struct LastOrder
{
    int orderId = NoId;
    bool modifiable = false;
    QList<OrderLine> lines;
};
LastOrder lastOrder(const QSqlDatabase& db, int custId, QString* error = nullptr);

// One row of the calls page, already in display form.
struct CallHistoryRow
{
    int callId = 0;
    QString custName;
    QString callTel;
    QString startTime;
    QString status;
    QString remark;
    QString duration;
    QString callType;
    QString recorded;
    QVariant lineNo;
    QString location;
};

inline constexpr int CallHistoryLimit = 100;
// The latest 100 calls, newest first: of the customer, or of the number when custId is NoId.
QList<CallHistoryRow> callHistory(const QSqlDatabase& db, int custId, const QString& phoneNumber,
                                  QString* error = nullptr);

// Display rules of the calls page. Cells are compared as trimmed text, so an empty cell is not 0.
QString callTypeText(const QVariant& callType);
QString callStatusText(const QVariant& callType, const QVariant& status);
QString recordedText(const QVariant& ifRecord);
QString durationText(const QVariant& seconds);
QString callCountText(qsizetype rows);

} // namespace CallerLookup
