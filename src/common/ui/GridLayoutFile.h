// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QHeaderView;

// A user's column layout of one grid (order, widths, hidden columns), kept in an INI file of
// its own ("Config/0call.ini"): section `section`, keys "Order", "Widths" and "Hidden", each a
// comma-separated list by model column.
namespace GridLayoutFile {

// Applies the saved layout when the file holds one that fits the header's columns; a missing,
// foreign or damaged file leaves the header as it is. False when nothing was applied.
bool restore(QHeaderView* header, const QString& path, const QString& section);
// Writes the header's layout; the file's folder is created (0700) when missing. False with the
// reason in *error.
bool save(const QHeaderView* header, const QString& path, const QString& section, QString* error = nullptr);

} // namespace GridLayoutFile
