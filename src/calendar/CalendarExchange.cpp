// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarExchange.h"

#include "calendar/CalendarStore.h"
#include "calendar/ICalendarFile.h"
#include "common/DateText.h"
#include "common/PrivateFiles.h"
#include "common/TableFileWriter.h"

#include <QFile>
#include <QFileInfo>

namespace CalendarExchange {

bool exportICalendar(const CalendarStore& store, const QString& path, const QDateTime& now, QString* error)
{
    // Identities are assigned before reading, so the file carries the same UIDs the store now
    // holds.
    if (!store.assignMissingUids(error))
        return false;
    QList<CalendarEntry> entries;
    // Every entry is gathered in memory first, so the file is written in one piece.
    if (!store.forEachEntry(
            [&](const CalendarEntry& e) {
                entries << e;
                return true;
            },
            error))
        return false;
    QString reason;
    // A failed write reports the path together with the reason saveWhole gives.
    if (!PrivateFiles::saveWhole(path, ICalendarFile::write(entries, now), &reason)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, reason);
        return false;
    }
    return true;
}

std::optional<ImportCounts> importICalendar(const CalendarStore& store, const QString& path, const QDateTime& now,
                                            QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件：%1（%2）").arg(path, file.errorString());
        return std::nullopt;
    }
    auto read = ICalendarFile::read(file.readAll(), now, error);
    if (!read)
        return std::nullopt;
    // merge returns only the number added. Every other entry read counts as updated: 10 read with
    // 7 added gives 3 updated. The skipped count comes from the reader.
    const auto added = store.merge(read->entries, error);
    if (!added)
        return std::nullopt;
    return ImportCounts{*added, int(read->entries.size()) - *added, read->skipped};
}

QStringList formatNames()
{
    return {QStringLiteral("Excel文件"), QStringLiteral("文本文件"), QStringLiteral("网页文件"),
            QStringLiteral("XML文件")};
}

QString withExtension(const QString& path, Format format)
{
    // The workbook written is the current Excel format, so it carries that format's extension.
    static const char* const extensions[] = {"xlsx", "txt", "html", "xml"};
    const QFileInfo info(path);
    // Only the last suffix is replaced: "memo.txt" becomes "memo.xlsx", and "a.tar.gz" becomes
    // "a.tar.xlsx". A path without a suffix is kept whole.
    const QString base = info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
    return base + QLatin1Char('.') + QLatin1String(extensions[int(format)]);
}

namespace {

TableFileWriter::Kind kindOf(Format format)
{
    switch (format) {
    case Format::Excel: return TableFileWriter::Kind::Xlsx;
    case Format::Text: return TableFileWriter::Kind::Text;
    case Format::Html: return TableFileWriter::Kind::Html;
    case Format::Xml: return TableFileWriter::Kind::Xml;
    }
    // This is reached only by a value outside the enum.
    return TableFileWriter::Kind::Text;
}

QList<QStringList> blockOf(const CalendarEntry& e, int number)
{
    // All-day entries show dates only.
    const QString format = e.allDay() ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm");
    QList<QStringList> rows{{QStringLiteral("Event %1").arg(number), QString()},
                            {QStringLiteral("主题"), e.caption},
                            {QStringLiteral("开始"), e.start.toString(format)},
                            {QStringLiteral("结束"), e.finish.toString(format)},
                            {QStringLiteral("全天"), e.allDay() ? QStringLiteral("是") : QStringLiteral("否")},
                            {QStringLiteral("地点"), e.location},
                            {QStringLiteral("内容"), e.message},
                            {QStringLiteral("提醒"), e.reminderOn() ? e.reminderDate.toString(QStringLiteral(
                                                                          "yyyy-MM-dd HH:mm"))
                                                                    : QString()}};
    // The customer line is added only for a memo linked to a customer.
    if (!e.custId.isNull())
        rows.append({QStringLiteral("客户"), e.custName});
    // An empty row separates one block from the next.
    rows.append(QStringList{QString(), QString()});
    return rows;
}

} // namespace

bool exportBlocks(const CalendarStore& store, Format format, const QString& path, const Workbook::Control& control,
                  QString* error)
{
    // The count is taken first, for progress; a failure returns the store's error.
    const auto total = store.count(error);
    if (!total)
        return false;
    auto writer = TableFileWriter::create(kindOf(format), path, QStringLiteral("备忘录"),
                                          {QStringLiteral("项目"), QStringLiteral("内容")});
    int number = 0;
    bool written = true;
    bool cancelled = false;
    const bool read = store.forEachEntry(
        [&](const CalendarEntry& e) {
            // Cancelling is checked before each entry and ends the walk at once.
            if (control.cancelled()) {
                cancelled = true;
                return false;
            }
            ++number;
            for (const QStringList& row : blockOf(e, number))
                if (!writer->addRow(row)) {
                    written = false;
                    return false;
                }
            // Progress is reported after each whole block, as entry `number` of `total`.
            control.report(number, *total);
            return true;
        },
        error);
    // A failed read returns before finish() is called.
    if (!read)
        return false;
    // A cancel is reported as an error, so the caller gets false.
    if (cancelled) {
        if (error)
            *error = QStringLiteral("导出已取消。");
        return false;
    }
    // finish() runs even after a failed row because it comes first in the expression, and
    // `written` then makes the result false.
    return writer->finish(error) && written;
}

} // namespace CalendarExchange
