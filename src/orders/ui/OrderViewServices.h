// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppContext.h"

#include <QDate>
#include <QString>
#include <functional>

struct OrderListRow;
class QWidget;

class QWidget;

// Playing the recording of the call an order was taken in ("播放订餐录音"). Empty hooks leave
// the entry disabled.
struct OrderRecordingHooks
{
    std::function<bool(int callId)> hasRecording;
    std::function<void(QWidget* parent, int callId)> playRecording;
};

// What the order views and the customer order lists need from the running program, handed in
// by the application's wiring (tests give fakes). Empty functions make their controls inert.
struct OrderViewServices
{
    AppContext context; // the database, who is logged in (CurrentUserId 0: the administrator), the clock

    // Order entry in edit mode for a stored order, modal; true when the order was saved.
    std::function<bool(QWidget* parent, int orderId, int custId)> editOrder;
    // A new order for the customer: asks delivery or pick-up, then order entry, modal; true when
    // an order was stored.
    std::function<bool(QWidget* parent, int custId)> newOrder;
    // The ticket preview of the orders in the list ("193,194").
    std::function<void(const QString& orderIds)> printPreview;
    // Told after `changedIn` changed orders itself (settled, deleted, edited) and read its own
    // rows again, so that the other lists can read theirs.
    std::function<void(QWidget* changedIn)> ordersChanged;
    // The user's grid layout file ("Config/0orders.ini"); empty: layouts are neither read nor kept.
    QString layoutFile;
    OrderRecordingHooks recordings;

    bool isAdministrator() const;
    // Passes a change made in `view` on to ordersChanged, when there is one.
    void announceChange(QWidget* view) const;
    QDate today() const;
    // "修改" of an order list: refused with "只有管理员才可以修改" for other users and with
    // "该订单已经结算，不能修改" for a settled order, else order entry edits it. True when the order
    // was saved.
    bool editIfAllowed(QWidget* parent, const OrderListRow* order) const;
    // "删除"/"撤销" of an order list: refused with "只有管理员才有权限删除" for other users, then asks
    // "确定要<verb> N 号订餐吗？" and deletes the order with its lines. True when it was deleted;
    // a failure is shown.
    bool deleteIfAllowed(QWidget* parent, const OrderListRow* order, const QString& verb) const;
};
