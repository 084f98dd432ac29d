// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Told about every order the order window has stored, after the commit: the ticket printer
// prints it, the today list refreshes. The program's wiring decides who listens.
class OrderTicketSink
{
public:
    virtual ~OrderTicketSink() = default;
    virtual void orderSaved(int orderId) = 0;
};
