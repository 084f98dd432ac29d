// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// Writes customers in the exchange layout (16 columns) to a file: an .xlsx workbook, tab-separated
// text (UTF-8 with a byte-order mark, which spreadsheets need to read Chinese), XML or an HTML
// page. The numbers come straight from each customer's own number list (the first nine), so an
// export changes nothing in the database. The file is written beside its place and moved there
// complete; it is private (0600) like every file of customers.
class CustomerExport
{
public:
    enum class Format { Excel, Text, Xml, Html };
    inline static const char* NoGroupMessage = "请选择要导出的客户组!";
    inline static const char* DoneMessage = "导出成功！";
    inline static const char* CancelledMessage = "导出已取消，没有写入文件。";

    // Every customer, or those of one group and the groups below it.
    struct Scope
    {
        bool all = true;
        int group = 0;
    };

    // "xlsx", "txt", "xml", "html".
    static QString suffix(Format format);
    // "Excel文件", "文本文件", "XML文件", "网页文件".
    static QString caption(Format format);
    // A filter for the save dialog: "Excel文件 (*.xlsx)".
    static QString fileFilter(Format format);

    // The number of customers written; empty with a Chinese message when the file could not be
    // written (then an older file at `path` is left as it was) or the run was cancelled.
    static std::optional<int> run(const QSqlDatabase& db, const Scope& scope, Format format, const QString& path,
                                  QString* error, const Workbook::Control& control = {});
};
