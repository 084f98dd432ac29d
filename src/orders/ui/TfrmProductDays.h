// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/ui/SalesReportWindow.h"

class QComboBox;

// The dish trend "餐饮销售趋势图" (object name "frmProductDays"): quantities and money per order
// day for every dish ("全部菜谱") or the dish named in "菜谱名称：" (chosen or typed), with the
// column chart "趋势图". Enter in the dish box runs it too.
class TfrmProductDays : public SalesReportWindow
{
    Q_OBJECT
public:
    // The days default to `today` − 15 to `today`; the dish box lists every product name.
    TfrmProductDays(const QSqlDatabase& db, QDate today, QWidget* parent = nullptr);

    QComboBox* dishBox() const { return m_dish; }
    // The dish the report is for; empty for every dish.
    QString chosenDish() const;

private:
    QComboBox* m_dish = nullptr;
};
