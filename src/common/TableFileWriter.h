// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Writes a table (headings, then rows of texts) to a file one row at a time, for exports of any
// size: an .xlsx workbook, tab-separated text (UTF-8 with a byte-order mark, so spreadsheets read
// Chinese right), XML (one element per row, one child per column) or an HTML page with a table.
// The file is written beside its place and moved there when finish() succeeds, private (0600);
// destroyed unfinished, the writer leaves an older file at that place as it was.
class TableFileWriter
{
public:
    enum class Kind { Xlsx, Text, Xml, Html };

    virtual ~TableFileWriter() = default;
    // `title` names the sheet, the XML root and the page.
    static std::unique_ptr<TableFileWriter> create(Kind kind, const QString& path, const QString& title,
                                                   const QStringList& headings);

    // False once writing has failed (a full disk): stop and call finish() for the message.
    virtual bool addRow(const QStringList& cells) = 0;
    // False with a Chinese message when the file could not be written.
    virtual bool finish(QString* error) = 0;
};
