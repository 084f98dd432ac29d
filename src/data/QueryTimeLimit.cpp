// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/QueryTimeLimit.h"

#include "data/SqliteHandle.h"

#include <sqlite3.h>

namespace {
// SQLite asks after this many virtual machine steps (a few microseconds of work).
constexpr int StepsBetweenChecks = 1000;
} // namespace

QueryTimeLimit::QueryTimeLimit(const QSqlDatabase& db, int limitMs)
    : m_handle(sqliteHandle(db)), m_limitMs(limitMs)
{
    m_timer.start();
    // The handler is installed on the connection for this object's lifetime; without a handle no
    // limit applies.
    if (m_handle)
        sqlite3_progress_handler(m_handle, StepsBetweenChecks, &QueryTimeLimit::onProgress, this);
}

QueryTimeLimit::~QueryTimeLimit()
{
    // Removing the handler on destruction lets later statements on the connection run without a
    // limit.
    if (m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int QueryTimeLimit::onProgress(void* self)
{
    auto* limit = static_cast<QueryTimeLimit*>(self);
    // Once expired the flag stays set, so every later check interrupts; a non-zero return makes
    // SQLite abandon the running statement.
    if (!limit->m_expired && limit->m_timer.elapsed() >= limit->m_limitMs)
        limit->m_expired = true;
    return limit->m_expired ? 1 : 0;
}

QString QueryTimeLimit::message(int limitMs)
{
    // The limit is shown in seconds: 5000 ms prints as 5, 2500 ms as 2.5.
    return QStringLiteral("查询超过%1秒仍未完成，已经停止。请输入更具体的查询条件后再查询。")
        .arg(limitMs / 1000.0);
}
