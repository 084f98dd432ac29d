// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestWorkbooks.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <minizip/zip.h>

namespace TestWorkbooks {

// Packs every sheet into one JSON array of {"name", "rows"} objects and pipes it to the
// make_xls.py script, which gets the target path as its argument. Success needs three things: the
// script finishes within 60 s, it exits normally, and its exit code is 0.
bool writeXls(const QString& path, const QList<Workbook::Sheet>& sheets, QString* error)
{
    QJsonArray json;
    for (const Workbook::Sheet& sheet : sheets) {
        QJsonArray rows;
        // The headings go in as the first row, so the script treats them as ordinary cells ahead
        // of the data rows.
        rows.append(QJsonArray::fromStringList(sheet.headings));
        for (const QVariantList& row : sheet.rows) {
            QJsonArray cells;
            // QJsonValue::fromVariant keeps numbers as JSON numbers and strings as strings, and
            // turns an invalid QVariant into JSON null, so cell types reach the script unchanged.
            for (const QVariant& v : row)
                cells.append(QJsonValue::fromVariant(v));
            rows.append(cells);
        }
        json.append(QJsonObject{{"name", sheet.name}, {"rows", rows}});
    }
    QProcess python;
    // The script path is compiled in from QUORVEL_SOURCE_DIR, so it is read from the source tree,
    // and the interpreter path is fixed.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/support/workbooks/make_xls.py"), path});
    python.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    // Closing the write channel ends the script's standard input; a script that reads until end of
    // input would otherwise wait until the timeout.
    python.closeWriteChannel();
    const bool ok = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
                    python.exitCode() == 0;
    // The script's standard error comes first, then QProcess's own message, which covers the case
    // where the interpreter could not be started at all.
    if (!ok && error)
        *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
    return ok;
}

// Forwards to the program's own writer, so a test can pick either format through the same
// namespace.
bool writeXlsx(const QString& path, const QList<Workbook::Sheet>& sheets, QString* error)
{
    return Workbook::writeXlsx(path, sheets, error);
}

// Writes a new zip with four entries (content types, workbook, workbook relationships, the sheet).
// Every step is chained through `ok`, so the first failure turns the rest into no-ops, and the
// result is false.
bool writeRawXlsx(const QString& path, const QByteArray& sheetXml, qint64 padding, const QByteArray& unit)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    // Each entry is deflated at Z_BEST_SPEED with the zip64 flag set. After the piece at index
    // `padAfter`, `pad` bytes of repeated `unit` are streamed in, so no buffer of the full
    // unpacked size is ever held.
    const auto part = [&](const char* name, const QList<QByteArray>& pieces, qint64 pad = 0,
                          int padAfter = 0) {
        ok = ok && zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_BEST_SPEED, 1) == ZIP_OK;
        for (int i = 0; i < pieces.size() && ok; ++i) {
            ok = zipWriteInFileInZip(zip, pieces.at(i).constData(), unsigned(pieces.at(i).size())) == ZIP_OK;
            if (i == padAfter && pad > 0) {
                // Builds a chunk of about 1 MiB. With unit " " this is 1048576 bytes; with a
                // 3-byte unit it is 349525 repeats, or 1048575 bytes. The max keeps an empty unit
                // from dividing by zero.
                const QByteArray spaces = unit.repeated((1 << 20) / std::max<qsizetype>(1, unit.size()));
                // The last chunk is cut to what is left: padding of 2.5 MiB with " " gives two
                // full chunks, then 524288 bytes.
                for (qint64 left = pad; left > 0 && ok; left -= spaces.size())
                    ok = zipWriteInFileInZip(zip, spaces.constData(),
                                             unsigned(std::min<qint64>(left, spaces.size()))) == ZIP_OK;
            }
        }
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    };
    // The overrides declare the workbook and sheet1 parts with their content types.
    part(
        "[Content_Types].xml",
        {R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)"});
    part(
        "xl/workbook.xml",
        {R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
         "<sheet name=\"\xe8\x8f\x9c\xe8\xb0\xb1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    // Maps rId1, the id the workbook's single sheet refers to, to worksheets/sheet1.xml.
    part(
        "xl/_rels/workbook.xml.rels",
        {R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"});
    // The split falls at the first "</sheetData>", so the padding lands inside the sheet data.
    // Without that tag, the part is written unchanged and `padding` is ignored.
    const qsizetype cut = sheetXml.indexOf("</sheetData>");
    if (cut < 0)
        part("xl/worksheets/sheet1.xml", {sheetXml});
    else
        part("xl/worksheets/sheet1.xml", {sheetXml.left(cut), sheetXml.mid(cut)}, padding, 0);
    // The archive is closed even after a failed entry; the result is true only when both the close
    // and every entry succeeded.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// If reading fails, the rows delivered so far are kept and "ERROR" is appended, so a test sees
// both how far reading got and that it failed.
QStringList readAll(const QString& path, QString* error)
{
    QStringList rows;
    const bool ok = Workbook::read(
        path,
        [&](const QString& sheet, int row, const QStringList& cells) {
            // For example, sheet "S", row 2, cells {"a", "b"} becomes "S|2|a|b". The callback
            // always returns true.
            rows << (QStringList{sheet, QString::number(row)} + cells).join(u'|');
            return true;
        },
        error);
    if (!ok)
        rows << QStringLiteral("ERROR");
    return rows;
}

} // namespace TestWorkbooks
