// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmProductDays.h"

#include "common/ui/Prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

// Builds the dish trend report on the shared sales report window, scrolling the chart when there
// are too many days to fit. It adds an editable dish box to the filter row, in which Enter runs
// the report. The box lists the all-dishes entry followed by every dish name. The query reads the
// box each time it runs. The constructor then sets the days and the titles.
TfrmProductDays::TfrmProductDays(const QSqlDatabase& db, QDate today, QWidget* parent)
    : SalesReportWindow(db,
                        {QStringLiteral("日期"), QStringLiteral("趋势图"), QStringLiteral("餐饮销售趋势"),
                         QStringLiteral("餐饮销售趋势图"), QStringLiteral("快餐销售趋势图"),
                         SalesChart::Overflow::Scroll},
                        parent)
{
    build([this](QHBoxLayout* row) {
        row->addWidget(new QLabel(QStringLiteral("菜谱名称："), this));
        m_dish = new QComboBox(this);
        m_dish->setObjectName(QStringLiteral("cbProduct"));
        m_dish->setEditable(true);
        m_dish->setInsertPolicy(QComboBox::NoInsert);
        m_dish->setMinimumContentsLength(14);
        row->addWidget(m_dish);
        runOnEnter(m_dish);
        runOnEnter(m_dish->lineEdit());
    });
    // The all-dishes entry goes in first, so it stays at index 0 even when reading the names
    // fails. After a failure the box offers only that entry, though a name can still be typed.
    m_dish->addItem(SalesStatistics::allDishesEntry());
    QString error;
    if (const std::optional<QStringList> names = SalesStatistics::dishNames(db, &error))
        m_dish->addItems(*names);
    else
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    // Starting at index 0 makes the first run cover every dish.
    m_dish->setCurrentIndex(0);

    // The lambda calls chosenDish on every run, so a name chosen or typed after construction is
    // used by the next query.
    setQuery([this](QDate first, QDate last, QString* queryError) {
        return SalesStatistics::trend(m_db, first, last, chosenDish(), queryError);
    });
    setDays(today.addDays(-15), today);
    setTitle(QStringLiteral("销售趋势图"));
    setWindowTitle(QStringLiteral("餐饮销售趋势图"));
}

QString TfrmProductDays::chosenDish() const
{
    // The first entry means every dish; anything else, typed or chosen, is a dish name as it is.
    const QString text = m_dish->currentText();
    // The match is exact, so typed text equal to the all-dishes entry also means every dish.
    return text == SalesStatistics::allDishesEntry() ? QString() : text;
}
