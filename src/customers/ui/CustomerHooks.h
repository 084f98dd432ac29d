// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// What the customer screens need from the rest of the program, handed in by the application's
// wiring. A hook left empty makes its control inert: disabled with the tooltip
// "此功能将在后续版本提供".
struct CustomerHooks
{
    // The shared dialling operation.
    std::function<void(const QString& number)> dial;
    // A new order for a customer: order entry asks delivery or pick-up ("选择订餐类型"), then
    // opens its dialog.
    std::function<void(QWidget* parent, int custId)> openNewOrder;
    // The editor's pages "订餐记录" and "订餐统计" for a customer: a widget made for `parent`,
    // asked again each time the page is shown.
    using CustomerView = std::function<QWidget*(QWidget* parent, int custId)>;
    CustomerView ordersView;
    CustomerView statisticsView;
    // The page "短信": the customer's messages both ways.
    CustomerView smsView;
    // "查看相关记录": the customer's calls and contacts window, modal.
    std::function<void(QWidget* parent, int custId, const QString& custName)> viewRelatedRecords;
    // Whether line index 0 rejects blacklisted callers; empty when there is no line.
    std::function<std::optional<bool>()> firstLineRejects;
    // "关闭" of the management window: brings the workspace to the front.
    std::function<void()> showWorkspace;
    // The exchange wizards: "客户资料导入", "客户资料导出", "通讯录数据同步", modal over `parent`;
    // true when customers may have changed (the caller reloads its list).
    std::function<bool(QWidget* parent)> importCustomers;
    std::function<bool(QWidget* parent)> exportCustomers;
    std::function<bool(QWidget* parent)> syncContacts;
    // "添加到备忘录": a new memo about the customer, opened in the calendar's editor.
    std::function<void(int custId, const QString& custName)> addMemo;
    // "发送短信": the composer with these recipients (a customer's mobile numbers), modal over
    // `parent`.
    std::function<void(QWidget* parent, const QStringList& recipients)> sendSms;
    // Who is logged in (AppContext::currentUserId()); left empty, nobody is known and the
    // administrator's entries stay hidden.
    std::function<int()> currentUserId;
};
