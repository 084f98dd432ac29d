// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class Clock;

using ProductImportControl = Workbook::Control;

// Imports a shop's menu from a workbook: every worksheet's first row holds headings, every
// further row is one dish with its cells taken by position: name, unit, price, quick code,
// category name.
//
// The workbook is read first and its rows are stored afterwards in one transaction, "清空原有菜谱"
// included: a workbook that cannot be read, breaks half-way or yields no dish, a run that is
// cancelled, or a program that dies half-way, leaves the catalogue exactly as it was. Reading
// may run on a worker thread (with a connection of its own): the database is written only for
// the short time the rows are stored.
class ProductImport
{
public:
    static constexpr int Columns = 5;
    // A menu has hundreds of dishes: a workbook with far more rows or columns is the wrong file,
    // refused before it fills the memory.
    static constexpr int MaxRows = 100000;
    static constexpr int MaxColumns = 256;
    inline static const char* NoFileMessage = "请选择要导入的Excel文件";
    inline static const char* NothingReadMessage =
        "文件中没有可以导入的菜谱（成功导入0条数据，丢弃%1条数据），原有菜谱没有清空。";
    inline static const char* CancelledMessage = "导入已取消，菜谱没有改动。";

    struct Result
    {
        int stored = 0;
        int discarded = 0;
    };
    // Feeds the rows of a workbook to the sink; false with a message when the workbook fails.
    using Source = std::function<bool(const Workbook::RowSink& sink, QString* error)>;
    using Control = ProductImportControl;

    ProductImport(QSqlDatabase db, const Clock& clock);

    // Reads the file at `path` (.xls, .xlsx or .csv by content) within the import's limits.
    std::optional<Result> run(const QString& path, bool clearCatalogue, QString* error,
                              const Control& control = {});
    // The same from any source of rows.
    std::optional<Result> run(const Source& source, bool clearCatalogue, QString* error,
                              const Control& control = {});

    // "成功导入N条数据\r丢弃M条数据".
    static QString summary(const Result& result);

private:
    QSqlDatabase m_db;
    const Clock& m_clock;
};
