// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A menu category (product_group row).
struct ProductCategory
{
    int id = 0;
    QString name;
    friend bool operator==(const ProductCategory&, const ProductCategory&) = default;
};

// The rules of the menu categories, shared by the catalogue window and the category page of the
// information settings.
namespace ProductCategories {

inline constexpr const char* NewCategoryCaption = "新建菜谱类别";
inline constexpr const char* DuplicateMessage = "该名称的类别已经存在";
inline constexpr const char* EmptyNameMessage = "类别名称不能为空";
inline constexpr const char* InUseMessage = "无法删除该类别，请先删除该类别对应的菜谱";

// Every category in key order.
std::optional<QList<ProductCategory>> list(const QSqlDatabase& db, QString* error);

// The key the next category gets: the largest group_id plus one, 1 when none is positive.
std::optional<int> nextId(const QSqlDatabase& db);

enum class CreateOutcome
{
    Created,
    Duplicate, // a category has exactly this name (case-sensitive): nothing was added
    EmptyName, // nothing but blanks: a category without a name could not be told apart
    Failed,    // database error, in *error
};
// Adds a top-level category (parent -1) named `name` trimmed under the next key, read just
// before the insert so two open windows never hand out the same key.
CreateOutcome create(const QSqlDatabase& db, const QString& name, QString* error, int* newId = nullptr);

enum class DeleteOutcome
{
    Deleted,
    InUse, // a product still belongs to it: the category stays
    Failed,
};
// Deletes the category unless a product still uses it; the check and the delete are one
// transaction.
DeleteOutcome remove(const QSqlDatabase& db, int id, QString* error);

} // namespace ProductCategories
