// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy of the program off the same data folder: two copies would share the
// voice box, the modems and the database. The lock is a file in the data folder, held while the
// object lives and released by the system if the program dies.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& programFolder);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this copy now holds the folder; false when another copy does (or the lock file
    // cannot be written).
    bool acquire();
    bool isHeld() const { return m_held; }
    // Set when the lock file, once held, could not be made private to the user (0600).
    QString permissionProblem() const { return m_permissionProblem; }

    static QString alreadyRunningMessage();
    static QString lockFileName();

private:
    QString m_path;
    QLockFile m_lock;
    bool m_held = false;
    QString m_permissionProblem;
};
