// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The one-line name dialog in which a new menu category is named: caption "新建菜谱类别", the
// field "名称：" and the buttons "确定" and "取消". Empty when cancelled.
using CategoryNameAsker = std::function<std::optional<QString>(QWidget* parent)>;
std::optional<QString> askCategoryName(QWidget* parent);

// Asks for a name and adds the category with the catalogue's rules, showing "该名称的类别已经存在"
// for a name in use. True when a category was added.
bool addCategory(QWidget* parent, const CategoryNameAsker& ask, const class QSqlDatabase& db);
