// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>

// Spreadsheets as shops have them: Excel 97-2003 (.xls), Excel 2007+ (.xlsx) and comma-separated
// text (.csv, UTF-8 or GBK). Reading hands over every row of every worksheet as cell texts, one
// row at a time, so an importer can store rows as they come and abandon everything when the file
// breaks half-way.
namespace Workbook {

// Called for each row, worksheets in workbook order, rows top to bottom; `row` is 0 for the first
// row of the sheet (the headings). Cells are texts: numbers in their shortest decimal form
// ("12.5", "3"), empty cells "". Trailing empty cells may be missing. Rows without any cell
// are not delivered. Returning false stops the reading (read() then returns true).
using RowSink = std::function<bool(const QString& sheet, int row, const QStringList& cells)>;

// What a file may hold before reading it stops with a message: a workbook comes from outside,
// and a small file can claim gigabytes (a zip that unpacks to 5 GB, a cell at column ZZZZZZ).
struct Limits
{
    // What the parts of an .xlsx may unpack to, together; also the largest .xls or text file.
    qint64 maxBytes = 200LL * 1024 * 1024;
    // Rows of one worksheet, counted by their row number; Excel's own limits are the defaults.
    int maxRows = 1048576;
    // Columns of a row: a cell beyond them is refused, never padded up to.
    int maxColumns = 16384;
};

// How far a read has come: `done` of `total` in whatever unit the format counts (bytes or rows);
// for a progress bar, called now and then from the reading thread.
using Progress = std::function<void(qint64 done, qint64 total)>;

// For work on a worker thread: how far it has come, and a flag that cancels it.
struct Control
{
    Progress progress;
    const std::atomic<bool>* cancel = nullptr;

    bool cancelled() const { return cancel && cancel->load(); }
    void report(qint64 done, qint64 total) const
    {
        if (progress)
            progress(done, total);
    }
    // For a loop over many items: reports every 1,000th item and says whether to stop.
    bool stopAt(qint64 done, qint64 total) const
    {
        if (done % 1000 != 0)
            return false;
        report(done, total);
        return cancelled();
    }
};

// Reads the file, recognised by its content (a zip archive is .xlsx, an OLE compound file is
// .xls, anything else is text; a file named .xls or .xlsx that is neither workbook is refused).
// False with a Chinese message for the user when the file cannot be read or breaks a limit; rows
// delivered before the failure stay delivered.
bool read(const QString& path, const RowSink& sink, QString* error, const Limits& limits = {},
          const Progress& progress = {});

bool readXls(const QString& path, const RowSink& sink, QString* error, const Limits& limits = {},
             const Progress& progress = {});
bool readXlsx(const QString& path, const RowSink& sink, QString* error, const Limits& limits = {},
              const Progress& progress = {});
// Text in UTF-8 (with or without a byte-order mark) or, when it is not valid UTF-8, GBK; fields
// separated by "," and quoted with '"' where they hold commas, quotes or line breaks. A file named
// .txt or .tsv is tab-separated, the way spreadsheets save "text (tab delimited)".
bool readCsv(const QString& path, const RowSink& sink, QString* error, const Limits& limits = {},
             const Progress& progress = {});

// One worksheet to write: headings in the first row, then the rows. A cell that holds a number
// (int, double) is written as a number, anything else as text; an empty QVariant leaves the
// cell empty. Columns listed in `moneyColumns` are shown with two decimals.
struct Sheet
{
    QString name;
    QStringList headings;
    QList<QVariantList> rows;
    QList<int> moneyColumns;
};
// Writes an .xlsx workbook; false with a Chinese message when the file cannot be written (an
// existing file at `path` is then left as it was).
bool writeXlsx(const QString& path, const QList<Sheet>& sheets, QString* error);

// Writes an .xlsx workbook row by row, for exports too large to hold in memory: each row goes
// to a temporary file as it is added (the memory used stays the same for a million rows), and
// the workbook replaces `path` only when finish() succeeds. Destroyed unfinished, it leaves
// `path` as it was.
class XlsxWriter
{
public:
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a worksheet with its headings in bold; false when the file cannot be written.
    bool addSheet(const QString& name, const QStringList& headings, const QList<int>& moneyColumns = {});
    // Cells as in Sheet::rows; false once writing has failed.
    bool addRow(const QVariantList& row);
    bool finish(QString* error);

private:
    struct State;
    State* m_state;
};

} // namespace Workbook
