// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDataFolder.h"

#include <QSqlError>
#include <gtest/gtest.h>

TempDataFolder::TempDataFolder(DatabaseSetup setup)
{
    QString error;
    m_database = Database::open(path(), setup, &error);
    if (!m_database)
        ADD_FAILURE() << "cannot create test database: " << error.toStdString();
}

QVariant TempDataFolder::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

void TempDataFolder::exec(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

void TempDataFolder::reopen()
{
    m_database.reset();
    QString error;
    m_database = Database::open(path(), {}, &error);
    if (!m_database)
        ADD_FAILURE() << "cannot reopen test database: " << error.toStdString();
}
