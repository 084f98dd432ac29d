// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>

// The file a download is written into, hashed as it grows. A file that is not finished is
// removed: a cut-off or refused download never stays behind under a name the program could use.
class DownloadFile
{
public:
    explicit DownloadFile(const QString& path);
    ~DownloadFile(); // discards an unfinished file

    QString path() const { return m_file.fileName(); }
    // Creates or empties the file (0600). False with the reason in *error.
    bool open(QString* error);
    bool append(QByteArrayView bytes);
    qint64 size() const { return m_size; }
    QByteArray sha256() const { return m_hash.result(); }

    // Writes the file through to the disk and closes it; `executable` makes it runnable by its
    // owner (0700). False, with the file removed and the reason in *error, when that fails.
    bool finish(bool executable, QString* error);
    // Closes and removes the file.
    void discard();

private:
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_size = 0;
    bool m_finished = false;
};
