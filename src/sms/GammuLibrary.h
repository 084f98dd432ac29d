// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/GsmLibrary.h"

// The GSM library on libgammu. Its state machine is not thread-safe: a connection is created,
// used and destroyed on its slot's worker thread, except abort(), which only raises libgammu's
// abort flag.
class GammuLibrary : public GsmLibrary
{
public:
    std::unique_ptr<GsmConnection> createConnection() override;
};
