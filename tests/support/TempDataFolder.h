// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// A fresh data folder with a new database, removed with the fixture.
class TempDataFolder
{
public:
    explicit TempDataFolder(DatabaseSetup setup = {});
    // The program folder, with a trailing slash.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString& relative) const { return path() + relative; }
    Database& database() { return *m_database; }
    QSqlDatabase db() const { return m_database->connection(); }
    // First column of the first row of `sql` with positional values; an invalid QVariant when none.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Runs a statement; fails the current test on a database error.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    // Stores a number of a customer the way the program does (with its reversed copy).
    void addPhone(int custId, const QString& tel, const QVariant& type = {}) const;
    // Closes and reopens the database (as a restart of the program would).
    void reopen();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_database;
};
