// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestWorkbooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace TestWorkbooks {

bool writeXls(const QString& path, const QList<Workbook::Sheet>& sheets, QString* error)
{
    QJsonArray json;
    for (const Workbook::Sheet& sheet : sheets) {
        QJsonArray rows;
        rows.append(QJsonArray::fromStringList(sheet.headings));
        for (const QVariantList& row : sheet.rows) {
            QJsonArray cells;
            for (const QVariant& v : row)
                cells.append(QJsonValue::fromVariant(v));
            rows.append(cells);
        }
        json.append(QJsonObject{{"name", sheet.name}, {"rows", rows}});
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/support/workbooks/make_xls.py"), path});
    python.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    const bool ok = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
                    python.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
    return ok;
}

bool writeXlsx(const QString& path, const QList<Workbook::Sheet>& sheets, QString* error)
{
    return Workbook::writeXlsx(path, sheets, error);
}

QStringList readAll(const QString& path, QString* error)
{
    QStringList rows;
    const bool ok = Workbook::read(
        path,
        [&](const QString& sheet, int row, const QStringList& cells) {
            rows << (QStringList{sheet, QString::number(row)} + cells).join(u'|');
            return true;
        },
        error);
    if (!ok)
        rows << QStringLiteral("ERROR");
    return rows;
}

} // namespace TestWorkbooks
