// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/CustomerExport.h"

#include "common/TableFileWriter.h"
#include "customers/exchange/CustomerCursor.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/exchange/ExchangeLayout.h"


namespace {

// Writes customers to a file through TableFileWriter. Each format maps to a writer kind, a file
// suffix and a caption, and the last two make the save-dialog filter. run() works out which
// customers to include, where an empty group list means every customer, and streams them from a
// CustomerCursor asked for seven columns. It turns each customer into an ExchangeRow, then into
// the layout's cells, and writes one row at a time. Cancellation is checked through the
// Workbook::Control once per customer, and the final count is reported only after finish()
// succeeds.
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
    // For one group, the ids of that group and every group below it become the cursor's filter;
    // scope.all passes an empty list, which the cursor treats as no filter.
    const QList<int> groups = scope.all ? QList<int>{} : CustomerGroups::subtree(db, scope.group, error);
    CustomerCursor cursor(db,
                          {QStringLiteral("cust_name"), QStringLiteral("sex"), QStringLiteral("addr"),
                           QStringLiteral("addr2"), QStringLiteral("company_addr"), QStringLiteral("nationality"),
                           QStringLiteral("remark")},
                          groups);
    if (!cursor.open(error))
        return std::nullopt;
    std::unique_ptr<TableFileWriter> writer =
        TableFileWriter::create(kindOf(format), path, QStringLiteral("客户资料"), ExchangeLayout::headings());
    int written = 0;
    while (const std::optional<CustomerCursor::Customer> c = cursor.next()) {
        if (control.stopAt(written, cursor.total())) {
            *error = QString::fromUtf8(CancelledMessage);
            return std::nullopt; // the writer, destroyed unfinished, leaves no file
        }
        ExchangeRow row;
        // These indexes follow the order of the column list given to the cursor above, from 0 for
        // cust_name to 6 for remark, so the two lists must change together.
        row.name = c->values.at(0).toString();
        row.sex = c->values.at(1);
        row.addr = c->values.at(2).toString();
        row.addr2 = c->values.at(3).toString();
        row.companyAddr = c->values.at(4).toString();
        row.nationality = c->values.at(5).toString();
        row.remark = c->values.at(6).toString();
        // Only the first ExchangeRow::PhoneColumns (nine) numbers fit the layout; later ones, in
        // stored order, are left out of the file.
        for (const CustomerCursor::Phone& phone : c->phones)
            if (row.phones.size() < ExchangeRow::PhoneColumns)
                row.phones << phone.tel;
        // When a row cannot be added the loop stops early; what run returns then depends on the
        // cursor's error and on finish().
        if (!writer->addRow(ExchangeLayout::cells(row)))
            break;
        ++written;
    }
    if (const QString failure = cursor.error(); !failure.isEmpty()) {
        *error = failure;
        return std::nullopt;
    }
    if (!writer->finish(error))
        return std::nullopt;
    control.report(written, written);
    return written;
}
