// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/catalogue/ProductImport.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/Money.h"
#include "orders/AmountLimits.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The widths the product table holds (name 255, unit and quick code 50): a longer text would
// not fit the column, so its row is discarded like any other row that cannot be stored.
constexpr int NameWidth = 255;
constexpr int UnitWidth = 50;
constexpr int QuickCodeWidth = 50;

} // namespace

ProductImport::ProductImport(QSqlDatabase db, const Clock& clock) : m_db(std::move(db)), m_clock(clock) {}

std::optional<ProductImport::Result> ProductImport::run(const QString& path, bool clearCatalogue,
                                                        QString* error)
{
    return run([&path](const Workbook::RowSink& sink, QString* e) { return Workbook::read(path, sink, e); },
               clearCatalogue, error);
}

std::optional<ProductImport::Result> ProductImport::run(const Source& source, bool clearCatalogue,
                                                        QString* error)
{
    const auto dbFailure = [&](const QSqlError& e) -> std::optional<Result> {
        m_db.rollback();
        if (error)
            *error = e.text();
        return std::nullopt;
    };
    if (!m_db.transaction())
        return dbFailure(m_db.lastError());

    QHash<QString, int> categories;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select group_id, group_name from product_group order by group_id desc")))
        return dbFailure(query.lastError());
    while (query.next())
        categories.insert(query.value(1).toString(), query.value(0).toInt()); // the lowest id wins
    if (clearCatalogue && !query.exec(QStringLiteral("delete from product")))
        return dbFailure(query.lastError());

    QSqlQuery insert(m_db);
    if (!insert.prepare(QStringLiteral("insert into product (product_name, unit, price, presave8, group_id, "
                                       "create_date) values (?, ?, ?, ?, ?, ?)")))
        return dbFailure(insert.lastError());
    const QString now = DateText::toDbText(m_clock.now());

    Result result;
    QString refusal; // a row that stops the whole import
    const auto storeRow = [&](const QString& sheet, int row, const QStringList& cells) {
        if (row == 0)
            return true; // the headings
        if (cells.size() < Columns) {
            ++result.discarded;
            return true;
        }
        const QString name = cells.at(0).trimmed();
        const QString unit = cells.at(1).trimmed();
        const QString priceText = cells.at(2).trimmed();
        const QString quickCode = cells.at(3).trimmed();
        // An empty price cell is a dish without a price yet; a price that is not a number is
        // not turned into 0 (the dish would be sold for nothing), its row is discarded.
        const std::optional<Money> price = priceText.isEmpty() ? Money() : Money::fromText(priceText);
        // A price beyond the limits is no slip of one dish but a file whose columns are not what
        // they seem: nothing is imported, and the user is told where to look.
        if (const QString problem =
                price ? AmountLimits::priceRefusal(QStringLiteral("价格"), *price) : QString();
            !problem.isEmpty()) {
            refusal =
                QStringLiteral("工作表“%1”第%2行：%3，没有导入任何菜谱").arg(sheet).arg(row + 1).arg(problem);
            return false;
        }
        if (!price || name.size() > NameWidth || unit.size() > UnitWidth ||
            quickCode.size() > QuickCodeWidth) {
            ++result.discarded;
            return true;
        }
        const auto category = categories.constFind(cells.at(4));
        insert.bindValue(0, name);
        insert.bindValue(1, unit);
        insert.bindValue(2, price->toDb());
        insert.bindValue(3, quickCode);
        insert.bindValue(4, category == categories.constEnd() ? QVariant() : QVariant(*category));
        insert.bindValue(5, now);
        if (insert.exec())
            ++result.stored;
        else
            ++result.discarded;
        return true;
    };
    // Rows shorter than the headings are as wide as the sheet: their missing cells are empty.
    QString currentSheet;
    int sheetWidth = 0;
    const Workbook::RowSink sink = [&](const QString& sheet, int row, const QStringList& cells) {
        if (row == 0 || sheet != currentSheet) {
            currentSheet = sheet;
            sheetWidth = row == 0 ? int(cells.size()) : 0;
        }
        QStringList padded = cells;
        while (padded.size() < sheetWidth)
            padded << QString();
        return storeRow(sheet, row, padded);
    };

    QString readError;
    if (!source(sink, &readError) || !refusal.isEmpty()) {
        m_db.rollback();
        if (error)
            *error = refusal.isEmpty() ? readError : refusal;
        return std::nullopt;
    }
    if (!m_db.commit())
        return dbFailure(m_db.lastError());
    return result;
}

QString ProductImport::summary(const Result& result)
{
    return QStringLiteral("成功导入%1条数据\r丢弃%2条数据").arg(result.stored).arg(result.discarded);
}
