// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/WholeList.h"

#include <QSqlQueryModel>

void WholeList::show(QSqlQueryModel& model, QSqlQuery query)
{
    model.setQuery(std::move(query));
    // Fetches batch after batch until every row is read and the statement is done.
    while (model.canFetchMore())
        model.fetchMore();
}
