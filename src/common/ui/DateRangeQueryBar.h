// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

class HistoryComboBox;
class QDateEdit;
class QPushButton;

// The query bar of the pages that list a range of days by customer name and number:
// "开始日期：", "结束日期：", "客户名：", "电话号码：", "查询(&F)" and "打印(&P)". Enter in the start
// date moves to the end date; Enter in the end date or in a text box runs the query.
class DateRangeQueryBar : public QWidget
{
    Q_OBJECT
public:
    DateRangeQueryBar(QWidget* parent, std::function<void()> find, std::function<void()> print);

    QDateEdit* start = nullptr;
    QDateEdit* end = nullptr;
    HistoryComboBox* name = nullptr;
    HistoryComboBox* number = nullptr;
    QPushButton* printButton = nullptr;
};
