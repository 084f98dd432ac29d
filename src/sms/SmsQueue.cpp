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

// Name order in which "…_2.txt" comes before "…_10.txt".
bool namedEarlier(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            const QString na = a.mid(i, ei - i), nb = b.mid(j, ej - j);
            // Compare by length without leading zeros, then digit by digit.
            qsizetype za = 0, zb = 0;
            while (za + 1 < na.size() && na.at(za) == QLatin1Char('0'))
                ++za;
            while (zb + 1 < nb.size() && nb.at(zb) == QLatin1Char('0'))
                ++zb;
            const QStringView va = QStringView(na).mid(za), vb = QStringView(nb).mid(zb);
            if (va.size() != vb.size())
                return va.size() < vb.size();
            if (const int c = va.compare(vb); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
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
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

bool SmsQueue::enqueue(const QString& number, const QString& text, const QDateTime& at, int position,
                       QString* path, QString* error) const
{
    QueuedSms sms;
    sms.number = number;
    sms.line = SmsText::toOneLine(text);
    const QByteArray bytes = contents(sms, error);
    if (bytes.isNull())
        return false;
    const QString stem = QStringLiteral("OUTBOX_USER") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                         QLatin1Char('_') + QString::number(position);
    // Beyond a thousand names in one second something else is wrong with the folder.
    for (int copy = 1; copy <= 1000; ++copy) {
        const QString name = stem + (copy == 1 ? QString() : QLatin1Char('_') + QString::number(copy)) +
                             QStringLiteral(".txt");
        bool taken = false;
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
    QStringList names = QDir(m_folder).entryList({QStringLiteral("OUTBOX*.txt")}, QDir::Files | QDir::Hidden,
                                                 QDir::NoSort);
    std::sort(names.begin(), names.end(), namedEarlier);
    for (QString& name : names)
        name.prepend(m_folder);
    return names;
}

std::optional<QString> SmsQueue::first() const
{
    const QStringList all = pending();
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

QByteArray SmsQueue::contents(const QueuedSms& sms, QString* error)
{
    QString text = sms.number + QStringLiteral("\r\n") + sms.line + QStringLiteral("\r\n") +
                   QString::number(sms.attempts) + QStringLiteral("\r\n");
    if (sms.started())
        text += QStringLiteral("%1 %2 %3\r\n").arg(sms.reference).arg(sms.partsSent).arg(sms.partCount);
    const TextCodec::EncodeResult encoded = TextCodec::encodeGbk(text);
    if (!encoded.ok) {
        fail(error, QStringLiteral("短信内容含有无法保存的字符：%1").arg(text.mid(encoded.errorIndex, 1)));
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
    sms.attempts = qMax(0, lines.value(2).trimmed().toInt());
    const QStringList progress = lines.value(3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
    if (file.remove() || !file.exists())
        return true;
    return fail(error, QStringLiteral("无法删除短信队列文件：%1").arg(file.errorString()));
}

QString SmsQueue::setAside(const QString& path)
{
    const QFileInfo info(path);
    const QString target = info.absolutePath() + QStringLiteral("/BAD_") + info.fileName();
    QString error;
    return PrivateFiles::moveIntoPlace(path, target, &error) ? target : QString();
}
