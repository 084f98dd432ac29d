// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// Fills the number-location and directory tables of a new database from the tables shipped with
// the program (resources/refdata/*.tsv):
//   citytable     mobile segments: runs of 7-digit prefixes na..nb with province, city, area code
//                 and carrier
//   area_code     fixed-line area codes (with the leading 0), city and province
//   common_phone  nationwide public service numbers
// Runs inside the caller's transaction (it neither begins nor commits) and expects the three
// tables to be empty. False with the reason in *error when a shipped table is unreadable or
// malformed or an insert fails; the caller then rolls back.
bool loadReferenceData(QSqlDatabase db, QString* error);
