// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SpecialNumbers.h"

#include "data/SqlUtil.h"

#include <QSqlQuery>

std::optional<bool> SpecialNumbers::isListed(const QSqlDatabase& db, const QString& number, int type,
                                             QString* error)
{
    QString failure;
    QSqlQuery q = Sql::select(db, QStringLiteral("select type from spec_phone where tel=? and type=?"),
                              {number, type}, &failure);
    // A non-empty failure text marks the read as failed, not an empty result; the caller then gets
    // no answer at all rather than false.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    // Any matching row means listed, so a number that is only on another type's list gives false.
    return q.next();
}
