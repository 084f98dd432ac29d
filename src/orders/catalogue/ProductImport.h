// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class Clock;

// Imports a shop's menu from a workbook: every worksheet's first row holds headings, every
// further row is one dish with its cells taken by position: name, unit, price, quick code,
// category name.
//
// The whole import is one transaction, "清空原有菜谱" included: a workbook that cannot be read, or
// breaks half-way, or a program that dies half-way, leaves the catalogue exactly as it was.
class ProductImport
{
public:
    static constexpr int Columns = 5;
    inline static const char* NoFileMessage = "请选择要导入的Excel文件";

    struct Result
    {
        int stored = 0;
        int discarded = 0;
    };
    // Feeds the rows of a workbook to the sink; false with a message when the workbook fails.
    using Source = std::function<bool(const Workbook::RowSink& sink, QString* error)>;

    ProductImport(QSqlDatabase db, const Clock& clock);

    // Reads the file at `path` (.xls, .xlsx or .csv by content).
    std::optional<Result> run(const QString& path, bool clearCatalogue, QString* error);
    // The same from any source of rows.
    std::optional<Result> run(const Source& source, bool clearCatalogue, QString* error);

    // "成功导入N条数据\r丢弃M条数据".
    static QString summary(const Result& result);

private:
    QSqlDatabase m_db;
    const Clock& m_clock;
};
