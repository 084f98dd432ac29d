// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What order entry tells the ticket printing after every successful save: the order is in the
// database now and its delivery ticket is due. The call must not block the operator with a
// dialog; failures are reported without stopping the next order.
class OrderTicketSink
{
public:
    virtual ~OrderTicketSink() = default;
    virtual void orderSaved(int orderId) = 0;
};
