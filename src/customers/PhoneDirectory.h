// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/NumberLocation.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

// The look-ups behind the three number views of the workspace: mobile number location, the
// area-code table and the directory of common telephone numbers. Typed texts are trimmed and
// bound, never formatted into the statement, so a quote in them is searched for as typed.
namespace PhoneDirectory {

// The segment of a mobile number typed by hand: it must begin with "1"; its first 7 characters
// name the segment. Empty when the number does not begin with "1", its first 7 characters are
// not digits or no segment covers them.
std::optional<MobileSegment> findMobile(const QSqlDatabase& db, const QString& typed);
// "对不起，找不到" + number + "所属区域".
QString mobileNotFoundMessage(const QString& typed);

// Area codes: the first non-empty of code (exact), city and province (contained) decides the
// filter; all three empty lists every code. Columns: area_code, name, province. The query is
// executed; on a database error it is inactive and *error holds the reason.
QSqlQuery selectAreaCodes(const QSqlDatabase& db, const QString& code, const QString& city,
                          const QString& province, QString* error = nullptr);

// Common phones whose number and description contain the given texts (an empty text does not
// filter). Columns: acc_nbr, remark.
// Both queries can be handed to a QSqlQueryModel as they are.
QSqlQuery selectCommonPhones(const QSqlDatabase& db, const QString& number, const QString& remark,
                             QString* error = nullptr);

} // namespace PhoneDirectory
