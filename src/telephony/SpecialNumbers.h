// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The special-number lists of spec_phone as the lines ask them.
namespace SpecialNumbers {

inline constexpr int NoRecordList = 0;
inline constexpr int Blacklist = 2;

// Whether `number` is on the list of `type`; empty, with the database's text in *error, when the
// list could not be read.
std::optional<bool> isListed(const QSqlDatabase& db, const QString& number, int type, QString* error);

} // namespace SpecialNumbers
