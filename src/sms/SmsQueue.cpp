// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/SmsQueue.h"

#include "common/PrivateFiles.h"
#include "common/TextCodec.h"
#include "sms/SmsText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Name order in which "…_2.txt" comes before "…_10.txt": runs of digits compare as numbers.
bool namedEarlier(QStringView a, QStringView b)
{
    // Walks both names together. Each run of digits is compared as a number: leading zeros are
    // stripped down to one digit, then the shorter run is smaller, and equal lengths compare by
    // text. So "2" comes before "10", and "007" equals "7" and scanning goes on. Other characters
    // compare by code unit.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView na = a.sliced(si, i - si), nb = b.sliced(sj, j - sj);
            while (na.size() > 1 && na.front() == u'0')
                na = na.sliced(1);
            while (nb.size() > 1 && nb.front() == u'0')
                nb = nb.sliced(1);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (const int c = na.compare(nb); c != 0)
                return c < 0;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name runs out, the one with fewer characters left is earlier. A prefix therefore
    // sorts first, and equal names give false, as std::sort needs.
    return a.size() - i < b.size() - j;
}

QStringList queueNames(const QString& folder)
{
    // Hidden files are included. Files set aside with a "BAD_" prefix do not match the pattern and
    // so leave the queue. No sort is asked for, because the callers order the names themselves.
    return QDir(folder).entryList({QStringLiteral("OUTBOX*.txt")}, QDir::Files | QDir::Hidden, QDir::NoSort);
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

SmsQueue::SmsQueue(QString folder) : m_folder(std::move(folder))
{
    // The trailing slash lets every path be built as folder plus name. An empty folder stays
    // empty, which leaves names relative to the current directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

bool SmsQueue::enqueue(const QString& number, const QString& text, const QDateTime& at, int position,
                       QString* path, QString* error) const
{
    // The number is a line of the file: a line break in it would shift the text into its place.
    if (number.trimmed().isEmpty() || number.contains(QLatin1Char('\n')) ||
        number.contains(QLatin1Char('\r')))
        return fail(error, QStringLiteral("收信人号码无效：%1").arg(number.simplified()));
    // The content is validated and encoded once, and the same bytes are used for every name tried.
    QueuedSms sms;
    sms.number = number.trimmed();
    sms.line = SmsText::toOneLine(text);
    const QByteArray bytes = contents(sms, error);
    if (bytes.isNull())
        return false;
    // For position 3 the stem is "OUTBOX_USER" plus the date and time (to the second) plus "_3".
    // The first file is stem.txt, and a second file in the same second is stem_2.txt.
    const QString stem = QStringLiteral("OUTBOX_USER") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                         QLatin1Char('_') + QString::number(position);
    // Beyond a thousand names in one second something else is wrong with the folder.
    for (int copy = 1; copy <= 1000; ++copy) {
        const QString name = stem + (copy == 1 ? QString() : QLatin1Char('_') + QString::number(copy)) +
                             QStringLiteral(".txt");
        bool taken = false;
        // Only a taken name moves on to the next copy number; any other failure ends the attempt
        // with saveNew's error. After 1000 taken names, the result is false with the error left by
        // the last attempt.
        if (PrivateFiles::saveNew(m_folder + name, bytes, &taken, error)) {
            if (path)
                *path = m_folder + name;
            return true;
        }
        if (!taken)
            return false;
    }
    return false;
}

QStringList SmsQueue::pending() const
{
    QStringList names = queueNames(m_folder);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return namedEarlier(a, b); });
    for (QString& name : names)
        name.prepend(m_folder);
    return names;
}

std::optional<QString> SmsQueue::first() const
{
    // Finds the same oldest name that pending() would list first, without sorting everything. It
    // gives nullopt for an empty or missing folder.
    const QStringList names = queueNames(m_folder);
    const auto oldest = std::min_element(
        names.begin(), names.end(), [](const QString& a, const QString& b) { return namedEarlier(a, b); });
    if (oldest == names.end())
        return std::nullopt;
    return m_folder + *oldest;
}

QByteArray SmsQueue::contents(const QueuedSms& sms, QString* error)
{
    // Each field is one CRLF line: the number, the one-line text and the attempt count. For a send
    // already started, a fourth line gives the reference, parts sent and part count, separated by
    // spaces.
    QString text = sms.number + QStringLiteral("\r\n") + sms.line + QStringLiteral("\r\n") +
                   QString::number(sms.attempts) + QStringLiteral("\r\n");
    if (sms.started())
        text += QStringLiteral("%1 %2 %3\r\n").arg(sms.reference).arg(sms.partsSent).arg(sms.partCount);
    const TextCodec::EncodeResult encoded = TextCodec::encodeGbk(text);
    if (!encoded.ok) {
        // The error shows the first character that could not be encoded.
        fail(error, QStringLiteral("短信内容含有无法保存的字符：%1").arg(text.mid(encoded.errorIndex, 1)));
        // Returns a null array, which is how enqueue and rewrite detect the failure.
        return {};
    }
    return encoded.bytes;
}

bool SmsQueue::read(const QString& path, QueuedSms* out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取短信队列文件：%1").arg(file.errorString()));
    const TextCodec::DecodeResult decoded = TextCodec::decodeGbk(file.readAll());
    if (!decoded.ok)
        return fail(error, QStringLiteral("短信队列文件不是 GBK 文本"));
    // Splitting on LF and then dropping a trailing CR reads files with either CRLF or bare LF line
    // ends.
    QStringList lines = decoded.text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    QueuedSms sms;
    sms.path = path;
    sms.number = lines.value(0).trimmed();
    sms.line = lines.value(1);
    if (sms.number.isEmpty())
        return fail(error, QStringLiteral("短信队列文件中没有号码"));
    // A missing or non-numeric count reads as 0, and a negative one is raised to 0.
    sms.attempts = qMax(0, lines.value(2).trimmed().toInt());
    const QStringList progress = lines.value(3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Progress is taken only when the fourth line has exactly three fields; otherwise the
    // QueuedSms defaults stay.
    if (progress.size() == 3) {
        sms.reference = progress.at(0).toInt();
        sms.partsSent = qMax(0, progress.at(1).toInt());
        sms.partCount = qMax(0, progress.at(2).toInt());
    }
    *out = sms;
    return true;
}

bool SmsQueue::rewrite(const QueuedSms& sms, QString* error)
{
    const QByteArray bytes = contents(sms, error);
    return !bytes.isNull() && PrivateFiles::saveWhole(sms.path, bytes, error);
}

bool SmsQueue::remove(const QString& path, QString* error)
{
    QFile file(path);
    // A file that is already gone counts as removed.
    if (file.remove() || !file.exists())
        return true;
    return fail(error, QStringLiteral("无法删除短信队列文件：%1").arg(file.errorString()));
}

QString SmsQueue::setAside(const QString& path)
{
    const QFileInfo info(path);
    // The file keeps its folder but gets a "BAD_" prefix, so it no longer matches the queue
    // pattern. An empty string is returned if the move fails.
    const QString target = info.absolutePath() + QStringLiteral("/BAD_") + info.fileName();
    QString error;
    return PrivateFiles::moveIntoPlace(path, target, &error) ? target : QString();
}
