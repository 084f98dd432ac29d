// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppContext;
class TMainForm;

// Puts the catalogue into a main window: "菜谱管理" (the catalogue window), "菜谱导入", "信息设置"
// and the workspace page "点菜特殊要求管理" ("配料管理", "点菜特殊要求"). Without a workspace window
// in the main window the page has no view.
void wireCatalogue(AppContext& context, TMainForm& mainForm);
