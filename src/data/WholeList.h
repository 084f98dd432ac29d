// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlQuery>

class QSqlQueryModel;

namespace WholeList {

// Shows every row of `query` (executed) in `model` and reads it to its end, so that the statement
// is finished and no read stays open while the list is shown: a read held open keeps the
// write-ahead log from being checkpointed. For lists that are small by nature (reference data,
// pick-lists); long lists page with KeysetListModel.
void show(QSqlQueryModel& model, QSqlQuery query);

} // namespace WholeList
