// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/DownloadFile.h"

#include "common/PrivateFiles.h"

#include <QDir>
#include <unistd.h>

DownloadFile::DownloadFile(const QString& path) : m_file(path) {}

DownloadFile::~DownloadFile()
{
    if (!m_finished)
        discard();
}

bool DownloadFile::open(QString* error)
{
    // The hash and size start over, so an object opened again counts only the new contents.
    m_hash.reset();
    m_size = 0;
    m_finished = false;
    return PrivateFiles::openForWriting(m_file, QIODevice::Truncate, error);
}

bool DownloadFile::append(QByteArrayView bytes)
{
    // A short write returns false before hashing, so sha256() and size() cover only bytes that
    // reached the file.
    if (!m_file.isOpen() || m_file.write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    m_hash.addData(bytes);
    m_size += bytes.size();
    return true;
}

bool DownloadFile::finish(bool executable, QString* error)
{
    // A swap right after the download must not find a file the disk has not kept.
    const bool written = m_file.flush() && ::fsync(m_file.handle()) == 0;
    m_file.close();
    const auto mode = executable ? PrivateFiles::FileMode | QFileDevice::ExeOwner : PrivateFiles::FileMode;
    if (written && QFile::setPermissions(m_file.fileName(), mode)) {
        m_finished = true;
        return true;
    }
    if (error)
        *error = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(m_file.fileName()));
    discard();
    return false;
}

void DownloadFile::discard()
{
    m_file.close();
    QFile::remove(m_file.fileName());
    // Marks the file as handled, so the destructor does not remove it again.
    m_finished = true;
}
