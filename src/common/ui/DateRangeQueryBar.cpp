// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/DateRangeQueryBar.h"

#include "common/ui/EnterKeyFilter.h"
#include "common/ui/HistoryComboBox.h"
#include "common/ui/ViewParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DateRangeQueryBar::DateRangeQueryBar(QWidget* parent, std::function<void()> find, std::function<void()> print)
    : QWidget(parent)
{
    // The object names let these widgets be found with findChild or matched by a style sheet.
    setObjectName(QStringLiteral("pnQuery"));
    start = dateBox(this, "deStart");
    end = dateBox(this, "deEnd");
    // Enter in the start date only moves focus, so both dates can be typed and the query run with
    // a second Enter; the filter also keeps the key from stepping the date.
    start->installEventFilter(new EnterKeyFilter(this, [this] { end->setFocus(); }));
    // The same find runs from Enter in the end date, Enter in either combo box and the find
    // button.
    end->installEventFilter(new EnterKeyFilter(this, find));
    name = new HistoryComboBox(this);
    name->setObjectName(QStringLiteral("cbName"));
    number = new HistoryComboBox(this);
    number->setObjectName(QStringLiteral("cbTel"));
    connect(name, &HistoryComboBox::entered, this, find);
    connect(number, &HistoryComboBox::entered, this, find);
    QPushButton* findButton = namedButton(this, "btFind", QStringLiteral("查询(&F)"));
    printButton = namedButton(this, "btPrint", QStringLiteral("打印(&P)"));
    connect(findButton, &QPushButton::clicked, this, find);
    connect(printButton, &QPushButton::clicked, this, print);

    auto* bar = new QHBoxLayout(this);
    // With zero margins the bar takes no space beyond its widgets.
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    bar->addWidget(start);
    bar->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    bar->addWidget(end);
    bar->addWidget(new QLabel(QStringLiteral("客户名："), this));
    // Stretch 1 on both combo boxes gives them all spare width, shared evenly; labels, dates and
    // buttons keep their own sizes.
    bar->addWidget(name, 1);
    bar->addWidget(new QLabel(QStringLiteral("电话号码："), this));
    bar->addWidget(number, 1);
    bar->addWidget(findButton);
    bar->addWidget(printButton);
}
