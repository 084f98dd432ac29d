// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// A time limit on what the statements of one connection may run while the limit exists: past it
// SQLite interrupts the running statement, which then fails, so a search the window waits on can
// never freeze it. For statements run on the thread that holds the limit; one limit per
// connection at a time.
class QueryTimeLimit
{
public:
    // What a search of the screens may take before it is stopped.
    static constexpr int DefaultMs = 2000;

    explicit QueryTimeLimit(const QSqlDatabase& db, int limitMs = DefaultMs);
    ~QueryTimeLimit();
    QueryTimeLimit(const QueryTimeLimit&) = delete;
    QueryTimeLimit& operator=(const QueryTimeLimit&) = delete;

    // True once a statement was stopped for running too long.
    bool expired() const { return m_expired; }
    // What the operator is told then.
    static QString message(int limitMs = DefaultMs);

private:
    static int onProgress(void* self);

    sqlite3* m_handle = nullptr;
    QElapsedTimer m_timer;
    qint64 m_limitMs;
    bool m_expired = false;
};
