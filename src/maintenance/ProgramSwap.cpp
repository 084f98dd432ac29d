// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ProgramSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes the renames in `folder` last over a power cut.
void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ProgramSwap::ProgramSwap(QString programPath) : m_program(std::move(programPath)) {}

void ProgramSwap::step(Step s) const
{
    if (m_stepHook)
        m_stepHook(s);
}

bool ProgramSwap::keepOld(QString* error) const
{
    const QString previous = previousPath();
    if (QFileInfo::exists(previous) && !QFile::remove(previous)) {
        *error = QStringLiteral("无法删除 %1").arg(QDir::toNativeSeparators(previous));
        return false;
    }
    // A second name for the program in use: it never leaves its own path.
    if (::link(native(m_program).constData(), native(previous).constData()) == 0)
        return true;
    // Folders that cannot hold hard links get a copy.
    if (QFile::copy(m_program, previous))
        return true;
    *error = QStringLiteral("无法保留旧程序 %1：%2").arg(QDir::toNativeSeparators(previous), systemError());
    return false;
}

ProgramSwap::Outcome ProgramSwap::swap(QString* error)
{
    QString reason;
    bool swapped = false;
    if (!QFileInfo(m_program).isFile())
        reason = QStringLiteral("找不到程序文件 %1").arg(QDir::toNativeSeparators(m_program));
    else if (!QFileInfo(newPath()).isFile())
        reason = QStringLiteral("找不到更新文件 %1").arg(QDir::toNativeSeparators(newPath()));
    else if (keepOld(&reason)) {
        step(Step::OldKept);
        // rename() replaces the target in one step: the path never stands empty.
        swapped = ::rename(native(newPath()).constData(), native(m_program).constData()) == 0;
        if (!swapped)
            reason = QStringLiteral("无法替换程序文件：%1").arg(systemError());
        else
            step(Step::NewInPlace);
    }
    // Whatever happened, the path must hold a program.
    if (!QFileInfo::exists(m_program) && QFileInfo::exists(previousPath())) {
        swapped = false;
        ::rename(native(previousPath()).constData(), native(m_program).constData());
    }
    QFile::remove(newPath());
    syncFolder(QFileInfo(m_program).absolutePath());
    if (swapped)
        return Outcome::Swapped;
    if (error)
        *error = reason;
    return Outcome::Unchanged;
}

bool ProgramSwap::removeLeftovers() const
{
    bool clean = true;
    for (const QString& path : {previousPath(), newPath()})
        if (QFileInfo::exists(path) && !QFile::remove(path))
            clean = false;
    return clean;
}
