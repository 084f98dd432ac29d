// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "common/PrivateFiles.h"

#include <QDir>

SingleInstance::SingleInstance(const QString& programFolder)
    : m_path(QDir(programFolder).filePath(lockFileName())), m_lock(m_path)
{
    // A lock is never stale while its owner lives; only a dead owner's lock may be taken over.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    if (!m_held) {
        m_held = m_lock.tryLock(0);
        if (m_held)
            PrivateFiles::restrictPath(m_path, &m_permissionProblem);
    }
    return m_held;
}

QString SingleInstance::alreadyRunningMessage()
{
    return QStringLiteral("软件已经在运行,本实例将退出!");
}

QString SingleInstance::lockFileName()
{
    return QStringLiteral("quorvel.lock");
}
