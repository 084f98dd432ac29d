// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// What the pool needs from an order-entry window. The window itself is a screen; the pool only
// hands it its customer, order type and number and asks whether it is still on screen.
class OrderEntryWindow
{
public:
    enum class Mode
    {
        New,
        Modify
    };

    virtual ~OrderEntryWindow() = default;
    virtual bool isShowing() const = 0;
    virtual void prepare(int custId, int orderType, Mode mode, const QString& phoneNumber) = 0;
    // The lines shown above the new order: the favourite dish and the caller's last order.
    virtual void setLastOrderList(const QStringList& lines) = 0;
    // The call (call_info.call_id) the order is taken in, after prepare(); a window that does not
    // store calls ignores it.
    virtual void setCallId(int callId) { (void)callId; }
    // Shown without waiting: the call window stays usable while the order is taken.
    virtual void showModeless() = 0;
};

// The order windows of one call window: created once, reused after each save, at most 8 open at
// a time so an operator juggling calls cannot bury the screen in half-finished orders.
class OrderWindowPool
{
public:
    static constexpr int Size = 8;
    static constexpr int Delivery = 0; // orders.order_type
    static constexpr int PickUp = 2;

    using Factory = std::function<std::unique_ptr<OrderEntryWindow>()>;

    enum class OpenResult
    {
        Opened,
        Full,        // all windows are showing; tell the operator fullWarning()
        Unavailable, // no order window can be made (the pool was built without a factory)
    };

    // Creates the 8 windows up front, each ready for a new order of an unknown customer. An
    // empty factory leaves the pool without windows: open() then does nothing.
    explicit OrderWindowPool(const Factory& factory);
    ~OrderWindowPool();

    // Takes the first window that is not showing, prepares it for a new order and shows it.
    // `callId` is the line's current call, 0 when there is none.
    OpenResult open(int custId, int orderType, const QString& phoneNumber, const QStringList& lastOrderList,
                    int callId = 0);

    int size() const { return int(m_windows.size()); }
    OrderEntryWindow* window(int index) const { return m_windows.at(size_t(index)).get(); }

    static QString fullWarning(int orderType);

    struct LastOrderLine
    {
        QString productName;
        Money price;
        qint64 amount = 0;
    };
    // The favourite-dish text, then one line per line of the last order.
    static QStringList lastOrderList(const QString& favouriteText, const QList<LastOrderLine>& lines);

private:
    std::vector<std::unique_ptr<OrderEntryWindow>> m_windows;
};

