// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ReferenceData.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// How a field's text is bound: Text fields go in as they stand, while Integer fields are parsed
// with toLongLong, and one unparsable field stops the whole load.
enum class ColumnKind
{
    Text,
    Integer
};

// One column of a shipped table; its name serves both as the expected header field and as the
// column in the insert statement.
struct Column
{
    const char* name;
    ColumnKind kind;
};

// One shipped table: the resource's header line names the columns in this order, and they go
// into the table's columns of the same names.
struct ShippedTable
{
    const char* resource;
    const char* table;
    QList<Column> columns;
};

// Built once on first call. loadReferenceData loads the tables in this order, so when citytable
// fails the later tables are never read.
const QList<ShippedTable>& shippedTables()
{
    static const QList<ShippedTable> tables = {
        {":/refdata/citytable.tsv",
         "citytable",
         {{"na", ColumnKind::Integer},
          {"nb", ColumnKind::Integer},
          {"sf", ColumnKind::Text},
          {"cs", ColumnKind::Text},
          {"qh", ColumnKind::Text},
          {"lx", ColumnKind::Text}}},
        {":/refdata/area_code.tsv",
         "area_code",
         {{"area_code", ColumnKind::Text}, {"name", ColumnKind::Text}, {"province", ColumnKind::Text}}},
        {":/refdata/common_phone.tsv",
         "common_phone",
         {{"acc_nbr", ColumnKind::Text}, {"remark", ColumnKind::Text}}},
    };
    return tables;
}

// Lets a caller write `return fail(...)`: the message is stored only when the caller passed
// somewhere to put it, and the result is always false.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Reads the whole resource into memory and checks its header. It then prepares one insert and
// reuses it for every data row, binding fields by position. It stops at the first bad row, and
// rows already inserted stay for the caller's rollback to remove.
bool loadTable(QSqlDatabase& db, const ShippedTable& shipped, QString* error)
{
    const QString resource = QString::fromLatin1(shipped.resource);
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取参考数据 %1").arg(resource));
    // A trailing newline leaves a final empty string here, which the row loop skips.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    QStringList names;
    for (const Column& c : shipped.columns)
        names << QString::fromLatin1(c.name);
    // For area_code the first line must be exactly "area_code\tname\tprovince". A different order,
    // an extra column or extra spaces fail before anything is inserted.
    if (lines.isEmpty() || lines.first() != names.join(QLatin1Char('\t')))
        return fail(error,
                    QStringLiteral("参考数据 %1 的表头不是 %2").arg(resource, names.join(QLatin1Char(','))));

    // With three columns this gives "?,?,?", so the statement reads "insert into
    // area_code(area_code,name,province) values(?,?,?)".
    const QString placeholders = QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','));
    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("insert into %1(%2) values(%3)")
                .arg(QString::fromLatin1(shipped.table), names.join(QLatin1Char(',')), placeholders)))
        return fail(error, QStringLiteral("%1: %2").arg(QString::fromLatin1(shipped.table),
                                                        insert.lastError().text()));

    for (qsizetype n = 1; n < lines.size(); ++n) {
        if (lines[n].isEmpty())
            continue;
        const QStringList fields = lines[n].split(QLatin1Char('\t'));
        // The field count must match exactly, so a row with a stray tab or a missing field stops
        // the load instead of shifting values into the wrong columns.
        if (fields.size() != shipped.columns.size())
            return fail(error, QStringLiteral("参考数据 %1 第 %2 行的列数不对").arg(resource).arg(n + 1));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (shipped.columns[i].kind == ColumnKind::Text) {
                insert.bindValue(int(i), fields[i]);
                continue;
            }
            bool ok = false;
            // A field such as "13x" or an empty field fails here and is reported with its column
            // name, rather than being stored as text in an integer column.
            const qlonglong value = fields[i].toLongLong(&ok);
            if (!ok)
                return fail(error, QStringLiteral("参考数据 %1 第 %2 行的 %3 不是整数")
                                       .arg(resource)
                                       .arg(n + 1)
                                       .arg(names[i]));
            insert.bindValue(int(i), value);
        }
        // Each exec reuses the prepared statement, and the values bound for this row replace those
        // of the previous one.
        if (!insert.exec())
            return fail(error, QStringLiteral("%1: %2").arg(QString::fromLatin1(shipped.table),
                                                            insert.lastError().text()));
    }
    return true;
}

} // namespace

// The first table that fails ends the loop, and *error then holds that table's reason.
bool loadReferenceData(QSqlDatabase db, QString* error)
{
    for (const ShippedTable& shipped : shippedTables()) {
        if (!loadTable(db, shipped, error))
            return false;
    }
    return true;
}
