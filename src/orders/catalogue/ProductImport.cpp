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
                                                        QString* error, const Control& control)
{
    Workbook::Limits limits;
    limits.maxRows = MaxRows;
    limits.maxColumns = MaxColumns;
    return run([&](const Workbook::RowSink& sink,
                   QString* e) { return Workbook::read(path, sink, e, limits, control.progress); },
               clearCatalogue, error, control);
}

std::optional<ProductImport::Result> ProductImport::run(const Source& source, bool clearCatalogue,
                                                        QString* error, const Control& control)
{
    const auto failure = [&](const QString& message) -> std::optional<Result> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    QHash<QString, int> categories;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select group_id, group_name from product_group order by group_id desc")))
        return failure(query.lastError().text());
    while (query.next())
        categories.insert(query.value(1).toString(), query.value(0).toInt()); // the lowest id wins
    query.finish();

    // The dishes as read, before anything is written.
    struct Dish
    {
        QString name;
        QString unit;
        qint64 price = 0;
        QString quickCode;
        QVariant groupId;
    };
    QList<Dish> dishes;
    Result result;
    QString refusal; // a row that stops the whole import
    const auto readRow = [&](const QString& sheet, int row, const QStringList& cells) {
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
        dishes.append({name, unit, price->toDb(), quickCode,
                       category == categories.constEnd() ? QVariant() : QVariant(*category)});
        return true;
    };
    // Rows shorter than the headings are as wide as the sheet: their missing cells are empty.
    QString currentSheet;
    int sheetWidth = 0;
    bool cancelled = false;
    bool tooMany = false;
    const Workbook::RowSink sink = [&](const QString& sheet, int row, const QStringList& cells) {
        if (control.cancel && control.cancel->load()) {
            cancelled = true;
            return false;
        }
        if (row == 0 || sheet != currentSheet) {
            currentSheet = sheet;
            sheetWidth = row == 0 ? int(cells.size()) : 0;
        }
        if (row == 0)
            return true; // the headings
        if (dishes.size() + result.discarded >= MaxRows) {
            tooMany = true;
            return false;
        }
        QStringList padded = cells;
        while (padded.size() < sheetWidth)
            padded << QString();
        return readRow(sheet, row, padded);
    };

    QString readError;
    if (!source(sink, &readError))
        return failure(readError);
    if (!refusal.isEmpty())
        return failure(refusal);
    if (cancelled)
        return failure(QString::fromUtf8(CancelledMessage));
    if (tooMany)
        return failure(QStringLiteral("文件超过%1行，不像是菜谱，没有导入。").arg(MaxRows));
    if (clearCatalogue && dishes.isEmpty())
        return failure(QString::fromUtf8(NothingReadMessage).arg(result.discarded));

    const auto dbFailure = [&](const QSqlError& e) -> std::optional<Result> {
        m_db.rollback();
        return failure(e.text());
    };
    if (!m_db.transaction())
        return dbFailure(m_db.lastError());
    if (clearCatalogue && !query.exec(QStringLiteral("delete from product")))
        return dbFailure(query.lastError());
    QSqlQuery insert(m_db);
    if (!insert.prepare(QStringLiteral("insert into product (product_name, unit, price, presave8, group_id, "
                                       "create_date) values (?, ?, ?, ?, ?, ?)")))
        return dbFailure(insert.lastError());
    const QString now = DateText::toDbText(m_clock.now());
    for (const Dish& dish : dishes) {
        if (control.cancel && control.cancel->load()) {
            m_db.rollback();
            return failure(QString::fromUtf8(CancelledMessage));
        }
        insert.bindValue(0, dish.name);
        insert.bindValue(1, dish.unit);
        insert.bindValue(2, dish.price);
        insert.bindValue(3, dish.quickCode);
        insert.bindValue(4, dish.groupId);
        insert.bindValue(5, now);
        if (insert.exec())
            ++result.stored;
        else
            ++result.discarded;
    }
    // Clearing the catalogue for a file none of whose dishes could be stored would only wipe it.
    if (clearCatalogue && result.stored == 0) {
        m_db.rollback();
        return failure(QString::fromUtf8(NothingReadMessage).arg(result.discarded));
    }
    if (!m_db.commit())
        return dbFailure(m_db.lastError());
    return result;
}

QString ProductImport::summary(const Result& result)
{
    return QStringLiteral("成功导入%1条数据\r丢弃%2条数据").arg(result.stored).arg(result.discarded);
}
