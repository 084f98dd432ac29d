// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDataFolder.h"

#include "data/CustomerPhones.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <gtest/gtest.h>

namespace {
// Creating a database loads tens of thousands of reference rows. ctest runs every test in a
// process of its own, so pristine folders (plain, demo) are kept in the build tree, one set per
// build of the test program, and copied for every fixture.
QString templateFolder(bool demo)
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString root = QStringLiteral(QUORVEL_BINARY_DIR "/test-templates/%1-%2/")
                             .arg(exe.fileName())
                             .arg(exe.lastModified().toMSecsSinceEpoch());
    const QString folder = root + (demo ? "demo/" : "plain/");
    if (!QDir(root).exists()) {
        // Folders left by earlier builds of this program are of no use any more.
        QDir parent(QStringLiteral(QUORVEL_BINARY_DIR "/test-templates"));
        for (const QString& stale : parent.entryList({exe.fileName() + "-*"}, QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(parent.filePath(stale)).removeRecursively();
    }
    QDir().mkpath(root);
    QLockFile lock(root + (demo ? "demo.lock" : "plain.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return {};
    if (!QFile::exists(folder + "complete")) {
        QDir(folder).removeRecursively();
        QString error;
        {
            auto db = Database::open(folder, DatabaseSetup{demo, {}}, &error);
            if (!db)
                return {};
        } // closing the last connection checkpoints the journal into the file
        QFile marker(folder + "complete");
        if (!marker.open(QIODevice::WriteOnly))
            return {};
    }
    return folder;
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        if (!source.endsWith("/complete"))
            QFile::copy(source, target);
    }
}
} // namespace

TempDataFolder::TempDataFolder(DatabaseSetup setup)
{
    QString error;
    if (setup.adminPassword.isEmpty() && qEnvironmentVariableIsEmpty("QUORVEL_ADMIN_PASSWORD")) {
        const QString source = templateFolder(setup.demo);
        if (!source.isEmpty())
            copyTree(source, path());
    }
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

void TempDataFolder::addPhone(int custId, const QString& tel, const QVariant& type) const
{
    QString error;
    if (!CustomerPhones::insert(db(), {custId, tel, type, {}, {}, {}}, &error))
        ADD_FAILURE() << "cannot store number " << tel.toStdString() << ": " << error.toStdString();
}

void TempDataFolder::reopen()
{
    m_database.reset();
    QString error;
    m_database = Database::open(path(), {}, &error);
    if (!m_database)
        ADD_FAILURE() << "cannot reopen test database: " << error.toStdString();
}
