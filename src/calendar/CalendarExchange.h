// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class CalendarStore;

// The calendar's files: iCalendar exchange with other calendar programs, and the export of every
// entry as a file of blocks ("Event 1", "Event 2", ...) in one of four formats. Each runs on the
// connection it is given, so a worker thread can do it with its own.
namespace CalendarExchange {

struct ImportCounts
{
    int added = 0;
    int updated = 0;
    int skipped = 0;
};
// Writes every entry to `path` (written beside it, moved into place complete, 0600); entries
// without an iCalendar identity get one first.
bool exportICalendar(const CalendarStore& store, const QString& path, const QDateTime& now, QString* error);
// Reads the file in one transaction: entries seen before (same UID) are updated, others added.
std::optional<ImportCounts> importICalendar(const CalendarStore& store, const QString& path, const QDateTime& now,
                                            QString* error);

enum class Format { Excel, Text, Html, Xml };
// The file types of the export panel, in the order of Format.
QStringList formatNames();
// `path` with its extension replaced by the format's.
QString withExtension(const QString& path, Format format);
// One block per entry, headed "Event <n>", then one line per field.
bool exportBlocks(const CalendarStore& store, Format format, const QString& path, const Workbook::Control& control,
                  QString* error);

} // namespace CalendarExchange
