// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

struct AppContext;
class QWidget;
class TMainForm;

// Puts the sales reports into a main window: "今日销售统计" and "销售排行表" open the dish ranking
// (one window, reused), "销售趋势表" the dish trend, from the menu "报表", the navigation bar and
// the application menu alike.
void wireSalesStatistics(AppContext& context, TMainForm& mainForm);

// The customer's sales summary for the pages "订餐统计" of the call window and the customer
// editor, made afresh each time the page is shown.
std::function<QWidget*(QWidget* parent, int custId)> customerSalesView(AppContext& context);
