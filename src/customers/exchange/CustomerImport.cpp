// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/CustomerImport.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "customers/CustomerRecords.h"
#include "data/CustomerPhones.h"
#include "data/SqlUtil.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Imports workbook rows into cust_info and cust_phone in three steps that the caller drives.
// read() collects every data row of every sheet, takenNumbers() finds numbers already held by a
// stored customer or by an earlier row, and store() inserts the rows inside one Sql::inTransaction
// call. store() counts each row as discarded (no name and no number with a digit), skipped (a
// taken number under TakenNumbers::Skip) or stored, and gives up the transaction when nothing was
// stored. summary() and takenSummary() turn the results into the messages shown to the user.
bool hasCustomer(const ExchangeRow& row)
{
    return !row.name.isEmpty() || !ExchangeLayout::storedNumbers(row).isEmpty();
}
} // namespace

int CustomerImport::Result::discardedCount() const
{
    int n = 0;
    for (int count : discarded)
        n += count;
    return n;
}

std::optional<QList<ExchangeRow>> CustomerImport::read(const QString& path, QString* error,
                                                       const Workbook::Control& control)
{
    Workbook::Limits limits;
    limits.maxRows = MaxRows;
    limits.maxColumns = MaxColumns;
    QList<ExchangeRow> rows;
    bool cancelled = false;
    const bool ok = Workbook::read(
        path,
        [&](const QString& sheet, int rowNumber, const QStringList& cells) {
            if (rowNumber == 0)
                return true; // the headings
            // Cancellation is polled only when the count of kept rows is a multiple of 1000,
            // including before the first one, which keeps the check cheap on large files.
            if (rows.size() % 1000 == 0 && control.cancelled()) {
                cancelled = true;
                return false;
            }
            ExchangeRow row = ExchangeLayout::fromCells(cells);
            row.sheet = sheet;
            // rowNumber counts from 0, so the one-based row a user sees is stored instead:
            // rowNumber 11 becomes sheetRow 12.
            row.sheetRow = rowNumber + 1;
            rows.append(row);
            return true;
        },
        error, limits, control.progress);
    // Tested before ok so that a stop asked for by the callback reports the cancel message rather
    // than a read failure.
    if (cancelled) {
        if (error)
            *error = QString::fromUtf8(CancelledMessage);
        return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return rows;
}

QList<CustomerImport::TakenNumber> CustomerImport::takenNumbers(const QSqlDatabase& db,
                                                                const QList<ExchangeRow>& rows, QString* error)
{
    QList<TakenNumber> taken;
    QHash<QString, int> firstRowOf;
    QSqlQuery owner(db);
    // Prepared once and bound again for each number. The left join still finds a number whose
    // cust_info row is gone, returning a null name that becomes the placeholder below.
    owner.prepare(QStringLiteral("select c.cust_name from cust_phone p left join cust_info c on c.cust_id=p.cust_id "
                                 "where p.Tel=? limit 1"));
    for (int i = 0; i < rows.size(); ++i) {
        for (const QString& number : ExchangeLayout::storedNumbers(rows.at(i))) {
            owner.addBindValue(number);
            if (!owner.exec()) {
                if (error)
                    *error = Sql::errorText(owner.lastError());
                // On a failed lookup the numbers found so far are returned with the error set;
                // store() checks that error before it uses the list.
                return taken;
            }
            if (owner.next()) {
                const QString name = owner.value(0).toString();
                taken.append({i, number, name.isEmpty() ? QStringLiteral("（无名客户）") : name});
            } else if (const auto earlier = firstRowOf.constFind(number);
                       earlier != firstRowOf.cend() && *earlier != i) {
                const ExchangeRow& first = rows.at(*earlier);
                taken.append({i, number, QStringLiteral("%1 第%2行").arg(first.sheet).arg(first.sheetRow)});
            } else {
                firstRowOf.insert(number, i);
            }
            owner.finish();
        }
    }
    return taken;
}

std::optional<CustomerImport::Result> CustomerImport::store(const QSqlDatabase& db, const Clock& clock,
                                                            const QList<ExchangeRow>& rows, int group,
                                                            TakenNumbers taken, QString* error,
                                                            const Workbook::Control& control,
                                                            const QList<TakenNumber>* found)
{
    QString localError;
    if (!error)
        error = &localError;
    QSet<int> skip;
    if (taken == TakenNumbers::Skip) {
        QString lookupError;
        // A row with several taken numbers enters the set once. lookupError is filled only when
        // the lookup runs here, not for a list the caller passed in.
        for (const TakenNumber& t : found ? *found : takenNumbers(db, rows, &lookupError))
            skip.insert(t.row);
        if (!lookupError.isEmpty()) {
            if (error)
                *error = lookupError;
            return std::nullopt;
        }
    }
    Result result;
    const QString created = DateText::toDbText(clock.now());
    bool cancelled = false;
    const bool ok = Sql::inTransaction(
        db,
        [&](QString* e) {
            // Ids are one consecutive run starting at NextCustId and are handed only to stored
            // rows, so discarded and skipped rows leave no gaps.
            const std::optional<int> first = NextCustId(db);
            if (!first) {
                *e = Sql::errorText(db.lastError());
                return false;
            }
            int nextId = *first;
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "insert into cust_info(cust_id, group_id, cust_name, sex, addr, addr2, company_addr, nationality, "
                "remark, mp1, mp2, mp3, home_tel1, home_tel2, home_tel3, comp_tel1, comp_tel2, comp_tel3, "
                "create_date) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < rows.size(); ++i) {
                if (control.stopAt(i, rows.size())) {
                    cancelled = true;
                    return false;
                }
                const ExchangeRow& row = rows.at(i);
                // A row with only an address or remark has no name and no digits, so it is counted
                // here under NoCustomerReason.
                if (!hasCustomer(row)) {
                    ++result.discarded[QString::fromUtf8(NoCustomerReason)];
                    continue;
                }
                if (skip.contains(i)) {
                    ++result.skipped;
                    continue;
                }
                const int id = nextId++;
                // The binds follow placeholder order: id, group, name, sex, the four address
                // texts, remark, nine phones as written (missing ones empty) and create_date, 19
                // in all.
                insert.addBindValue(id);
                insert.addBindValue(group);
                insert.addBindValue(row.name);
                insert.addBindValue(row.sex);
                for (const QString* text : {&row.addr, &row.addr2, &row.companyAddr, &row.nationality})
                    insert.addBindValue(*text);
                insert.addBindValue(Sql::textOrNull(row.remark.isEmpty() ? QString() : row.remark));
                for (int p = 0; p < ExchangeRow::PhoneColumns; ++p)
                    insert.addBindValue(row.phones.value(p));
                insert.addBindValue(created);
                if (!insert.exec()) {
                    *e = Sql::errorText(insert.lastError());
                    return false;
                }
                // cust_phone gets the digit-only form of each number with type -1, while cust_info
                // above keeps the numbers as the file wrote them.
                for (const QString& number : ExchangeLayout::storedNumbers(row)) {
                    CustomerPhoneRow phone;
                    phone.custId = id;
                    phone.tel = number;
                    phone.type = -1;
                    phone.ifExt = 0;
                    if (!CustomerPhones::insert(db, phone, e))
                        return false;
                }
                ++result.stored;
            }
            control.report(rows.size(), rows.size());
            // Returning false here ends the transaction with this message instead of storing, so a
            // file whose rows were all discarded or skipped changes nothing.
            if (result.stored == 0) {
                *e = QStringLiteral("文件中没有可以导入的客户（丢弃%1条数据，跳过%2条数据），客户资料没有改动。")
                         .arg(result.discardedCount())
                         .arg(result.skipped);
                return false;
            }
            return true;
        },
        error);
    // Replaces whatever message the transaction left, because the callback returned false only to
    // stop.
    if (cancelled)
        *error = QString::fromUtf8(CancelledMessage);
    if (!ok)
        return std::nullopt;
    return result;
}

QString CustomerImport::summary(const Result& result, const QString& groupName)
{
    QString text = QStringLiteral("成功导入%1条数据,存放在%2 分组下!\r丢弃%3条数据")
                       .arg(result.stored)
                       .arg(groupName)
                       .arg(result.discardedCount());
    for (auto it = result.discarded.cbegin(); it != result.discarded.cend(); ++it)
        text += QStringLiteral("\r  %1：%2条").arg(it.key()).arg(it.value());
    if (result.skipped > 0)
        text += QStringLiteral("\r跳过%1条号码已存在的数据").arg(result.skipped);
    return text;
}

QString CustomerImport::takenSummary(const QList<ExchangeRow>& rows, const QList<TakenNumber>& taken)
{
    // The question lists a handful; the count tells the rest.
    constexpr int Shown = 10;
    QString text = QStringLiteral("文件中有%1个号码已经属于其他客户：").arg(taken.size());
    for (int i = 0; i < taken.size() && i < Shown; ++i) {
        const TakenNumber& t = taken.at(i);
        const ExchangeRow& row = rows.at(t.row);
        text += QStringLiteral("\n%1 第%2行 %3 %4：已属于 %5")
                    .arg(row.sheet)
                    .arg(row.sheetRow)
                    .arg(row.name, t.number, t.owner);
    }
    if (taken.size() > Shown)
        text += QStringLiteral("\n……");
    return text;
}
