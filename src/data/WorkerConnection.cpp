// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/WorkerConnection.h"

#include "data/Database.h"

#include <QAtomicInt>

namespace {
QAtomicInt g_workerConnections;
}

bool runWithOwnConnection(const QString& databaseFile,
                          const std::function<bool(const QSqlDatabase& db, QString* error)>& work, QString* error)
{
    // Each call takes the next counter value, so connections opened on several threads at once get
    // distinct names.
    const QString name = QStringLiteral("quorvel-worker-%1").arg(g_workerConnections.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = Database::openConnection(databaseFile, name, error);
        if (db.isValid() && db.isOpen()) {
            ok = work(db, error);
            db.close();
        }
    }
    // The block above has destroyed db by now, so no handle to the named connection is left when
    // it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}
