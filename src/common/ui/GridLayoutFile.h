// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QHeaderView;

// A user's column layout of a grid (order, width, hidden columns, sorting), kept in an INI file
// of its own ("Config/0orders.ini") under the section `grid`. A missing or unreadable file leaves
// the grid as it is.
namespace GridLayoutFile {

// Applies the stored layout; false when there was none to apply.
bool restore(QHeaderView* header, const QString& path, const QString& grid);
// Stores the layout, creating the folder when missing; false with the reason in *error.
bool save(const QHeaderView* header, const QString& path, const QString& grid, QString* error = nullptr);

} // namespace GridLayoutFile
