// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/CustomerExport.h"

#include "common/TableFileWriter.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/exchange/ExchangeLayout.h"
#include "data/SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
constexpr int ReportEvery = 1000;

TableFileWriter::Kind kindOf(CustomerExport::Format format)
{
    switch (format) {
    case CustomerExport::Format::Excel: return TableFileWriter::Kind::Xlsx;
    case CustomerExport::Format::Text: return TableFileWriter::Kind::Text;
    case CustomerExport::Format::Xml: return TableFileWriter::Kind::Xml;
    case CustomerExport::Format::Html: return TableFileWriter::Kind::Html;
    }
    return TableFileWriter::Kind::Xlsx;
}
} // namespace

QString CustomerExport::suffix(Format format)
{
    switch (format) {
    case Format::Excel: return QStringLiteral("xlsx");
    case Format::Text: return QStringLiteral("txt");
    case Format::Xml: return QStringLiteral("xml");
    case Format::Html: return QStringLiteral("html");
    }
    return {};
}

QString CustomerExport::caption(Format format)
{
    switch (format) {
    case Format::Excel: return QStringLiteral("Excel文件");
    case Format::Text: return QStringLiteral("文本文件");
    case Format::Xml: return QStringLiteral("XML文件");
    case Format::Html: return QStringLiteral("网页文件");
    }
    return {};
}

QString CustomerExport::fileFilter(Format format)
{
    return caption(format) + QStringLiteral(" (*.") + suffix(format) + u')';
}

std::optional<int> CustomerExport::run(const QSqlDatabase& db, const Scope& scope, Format format, const QString& path,
                                       QString* error, const Workbook::Control& control)
{
    QString localError;
    if (!error)
        error = &localError;
    // Customers in id order, and beside them every number in the same order: one pass over
    // each, merged, instead of a query per customer.
    QString where;
    if (!scope.all) {
        const QList<int> groups = CustomerGroups::subtree(db, scope.group, error);
        QStringList ids;
        for (int id : groups)
            ids << QString::number(id); // integers from the database, never text
        where = QStringLiteral(" where group_id in (%1)").arg(ids.join(u','));
    }
    const std::optional<QVariant> total =
        Sql::scalar(db, QStringLiteral("select count(*) from cust_info") + where, {}, error);
    if (!total)
        return std::nullopt;
    QSqlQuery customers(db);
    customers.setForwardOnly(true);
    if (!Sql::exec(customers,
                   QStringLiteral("select cust_id, cust_name, sex, addr, addr2, company_addr, nationality, remark "
                                  "from cust_info") +
                       where + QStringLiteral(" order by cust_id"),
                   {}, error))
        return std::nullopt;
    QSqlQuery phones(db);
    phones.setForwardOnly(true);
    if (!Sql::exec(phones, QStringLiteral("select cust_id, Tel from cust_phone order by cust_id, rowid"), {}, error))
        return std::nullopt;
    bool phoneRow = phones.next();

    std::unique_ptr<TableFileWriter> writer =
        TableFileWriter::create(kindOf(format), path, QStringLiteral("客户资料"), ExchangeLayout::headings());
    int written = 0;
    while (customers.next()) {
        if (written % ReportEvery == 0) {
            control.report(written, total->toLongLong());
            if (control.cancelled()) {
                *error = QString::fromUtf8(CancelledMessage);
                return std::nullopt; // the writer, destroyed unfinished, leaves no file
            }
        }
        const qint64 id = customers.value(0).toLongLong();
        ExchangeRow row;
        row.name = customers.value(1).toString();
        row.sex = customers.value(2);
        row.addr = customers.value(3).toString();
        row.addr2 = customers.value(4).toString();
        row.companyAddr = customers.value(5).toString();
        row.nationality = customers.value(6).toString();
        row.remark = customers.value(7).toString();
        while (phoneRow && phones.value(0).toLongLong() < id)
            phoneRow = phones.next();
        for (; phoneRow && phones.value(0).toLongLong() == id; phoneRow = phones.next()) {
            const QString tel = phones.value(1).toString().trimmed();
            if (!tel.isEmpty() && row.phones.size() < ExchangeRow::PhoneColumns)
                row.phones << tel;
        }
        if (!writer->addRow(ExchangeLayout::cells(row)))
            break;
        ++written;
    }
    if (customers.lastError().isValid()) {
        *error = Sql::errorText(customers.lastError());
        return std::nullopt;
    }
    if (!writer->finish(error))
        return std::nullopt;
    control.report(written, written);
    return written;
}
