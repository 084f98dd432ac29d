// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppContext.h"

class OrderTicketSink;
class RequirementPicker;

// What every order window needs from the running program. The pointers must outlive the
// windows.
struct OrderEntryServices
{
    AppContext context;
    // The special-requirement picker; without one the requirement cells are disabled.
    RequirementPicker* picker = nullptr;
    // Told about every stored order (the ticket printer); may be null.
    OrderTicketSink* tickets = nullptr;
};
