// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/WorkspacePage.h"

struct AppContext;

// The customers' pages of the workspace: the common phone directory (acQryCommphone), the area
// codes (acQryArea) and the mobile number locations (acQry130). `dial` is called with the number
// when the directory asks for one to be dialled. `context` must outlive the pages.
WorkspacePages customerPages(AppContext& context, std::function<void(const QString& number)> dial);
