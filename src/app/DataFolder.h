// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The data folder and the files the program keeps in it. It plays the part of the program
// folder of a Windows installation: configuration, database, recordings and logs all live here.
// Every path is absolute; folder paths end with "/".
class DataFolder
{
public:
    // `root` as given with --data-dir; relative paths are taken from the current folder, and an
    // empty root means defaultRoot().
    explicit DataFolder(const QString& root = QString());

    // $XDG_DATA_HOME/quorvel (usually ~/.local/share/quorvel).
    static QString defaultRoot();

    QString root() const { return m_root; }
    QString confIni() const { return m_root + QStringLiteral("conf.ini"); }
    QString smsIni() const { return m_root + QStringLiteral("Quorvel.ini"); }
    QString configDir() const { return m_root + QStringLiteral("Config/"); }
    // A user's saved column layout of one grid: Config/<user id><grid>.ini ("0call.ini").
    QString gridLayoutIni(int userId, const QString& grid) const;
    QString quickTel() const { return m_root + QStringLiteral("QuickTel.txt"); }
    QString versionTxt() const { return m_root + QStringLiteral("version.txt"); }
    QString dataDir() const { return m_root + QStringLiteral("data/"); }
    QString databaseFile() const { return dataDir() + QStringLiteral("calllog2.db"); }

    // Creates the folder and data/ when missing and checks that files can be written in both.
    // False with a message for the user in *error otherwise.
    bool ensureExists(QString* error) const;
    // Creates Config/ when missing. False with a message for the user in *error otherwise.
    bool ensureConfigDir(QString* error) const;

private:
    QString m_root;
};
