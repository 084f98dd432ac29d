// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"
#include "customers/exchange/ExchangeLayout.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class Clock;

// Imports customers from a workbook (.xls, .xlsx, .csv, or .txt as our export writes it) into one
// customer group: every worksheet, a heading row, then one customer per row in the exchange
// layout. The file is read whole first; storing is one transaction, so a file that breaks,
// a cancelled run or a program that dies half-way leaves the customers as they were.
class CustomerImport
{
public:
    // A shop has thousands of customers; a file claiming millions of rows is refused before it
    // fills the memory.
    static constexpr int MaxRows = 1000000;
    static constexpr int MaxColumns = 256;
    inline static const char* NoFileMessage = "请选择要导入的Excel文件";
    inline static const char* NoGroupMessage = "请选择导入数据归属的客户分组!";
    inline static const char* CancelledMessage = "导入已取消，客户资料没有改动。";
    inline static const char* NoCustomerReason = "没有客户名称也没有电话";

    // A number of the file that already belongs to a customer (or to an earlier row of the file).
    struct TakenNumber
    {
        int row = 0;      // index into the rows read
        QString number;   // digits only
        QString owner;    // the customer who has it, or "第 n 行" for an earlier row
    };
    enum class TakenNumbers { Skip, ImportAnyway };

    struct Result
    {
        int stored = 0;
        int skipped = 0;                 // rows left out for a number that is taken
        QMap<QString, int> discarded;    // reason -> rows
        int discardedCount() const;
    };

    // Reads every row of every sheet but the headings. Empty when the file cannot be read (the
    // message in *error).
    static std::optional<QList<ExchangeRow>> read(const QString& path, QString* error,
                                                  const Workbook::Control& control = {});
    // The numbers of `rows` that a stored customer or an earlier row already has, one indexed
    // lookup per number.
    static QList<TakenNumber> takenNumbers(const QSqlDatabase& db, const QList<ExchangeRow>& rows,
                                           QString* error);
    // Stores the rows into `group` in one transaction; rows with a taken number are left out
    // with TakenNumbers::Skip (`found`: the takenNumbers() the caller already asked for, else
    // they are looked up here). Empty with the message when nothing was stored.
    static std::optional<Result> store(const QSqlDatabase& db, const Clock& clock, const QList<ExchangeRow>& rows,
                                       int group, TakenNumbers taken, QString* error,
                                       const Workbook::Control& control = {},
                                       const QList<TakenNumber>* found = nullptr);

    // "成功导入n条数据,存放在<group> 分组下!\r丢弃m条数据" with the reasons of discarded rows.
    static QString summary(const Result& result, const QString& groupName);
    // The taken numbers in a few lines for the question before storing.
    static QString takenSummary(const QList<ExchangeRow>& rows, const QList<TakenNumber>& taken);
};
