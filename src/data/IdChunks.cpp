// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/IdChunks.h"

#include <QStringList>
#include <algorithm>

// Each chunk holds at most IdsPerStatement ids, so 1,203 ids run as chunks of 500, 500 and 203; an
// empty list runs nothing and returns true.
bool Sql::forIdChunks(const QList<int>& ids,
                      const std::function<bool(const QString& marks, const QVariantList& values)>& run)
{
    for (qsizetype first = 0; first < ids.size(); first += IdsPerStatement) {
        const qsizetype count = std::min<qsizetype>(IdsPerStatement, ids.size() - first);
        QVariantList values;
        values.reserve(count);
        for (qsizetype i = first; i < first + count; ++i)
            values << ids.at(i);
        // The marks are one "?" per value joined by commas, so a chunk of three gives "?,?,?" and
        // matches its values in order.
        if (!run(QStringList(count, QStringLiteral("?")).join(u','), values))
            return false;
    }
    return true;
}
