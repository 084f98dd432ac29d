// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// One SMS queue file: the recipient, the text on one line ("~" for a line feed), the failed
// attempts so far, and, once sending has begun, its progress: the part header's reference and
// how many of how many parts the network already confirmed. The progress is what makes a
// restart after a crash go on with the next part instead of sending confirmed parts twice.
struct QueuedSms
{
    QString path;
    QString number;
    QString line;
    int attempts = 0;
    int reference = -1; // -1: no part sent yet
    int partsSent = 0;
    int partCount = 0;

    bool started() const { return reference >= 0 || partsSent > 0; }
};

// The folder of queue files ("OUTBOX*.txt", GBK, three lines and an optional fourth). Every file
// appears complete (written under a hidden name, then given its own) and is replaced as a whole,
// so a crash at any moment leaves either the old or the new content.
class SmsQueue
{
public:
    explicit SmsQueue(QString folder);
    QString folder() const { return m_folder; }

    // Queues `text` for `number` as "OUTBOX_USER" + date + "_" + time + "_" + position + ".txt".
    // A name already taken (two confirmations in one second, another program on the same folder)
    // gets "_2", "_3", ... before ".txt"; no file is ever replaced. The path written in *path.
    bool enqueue(const QString& number, const QString& text, const QDateTime& at, int position, QString* path,
                 QString* error) const;

    // The queue files waiting, oldest first: by name, the numbers in it compared as numbers.
    QStringList pending() const;
    std::optional<QString> first() const;

    // Reads a queue file. False with the reason for a file that cannot be read, is not GBK or has
    // no number.
    static bool read(const QString& path, QueuedSms* out, QString* error);
    // Replaces the file with `sms` as a whole.
    static bool rewrite(const QueuedSms& sms, QString* error);
    static bool remove(const QString& path, QString* error);
    // Moves a file that cannot be read out of the queue ("BAD_" before its name), so that it does
    // not block the files behind it; the new path, or empty when even that failed.
    static QString setAside(const QString& path);

    static QByteArray contents(const QueuedSms& sms, QString* error);

private:
    QString m_folder;
};
