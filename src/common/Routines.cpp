// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isAsciiDigit(QChar c)
{
    // QChar compares UTF-16 code units, so full-width digits and digits of other scripts fall
    // outside this range.
    return c >= u'0' && c <= u'9';
}

} // namespace

QString DigitsOnly(const QString& text)
{
    QString digits;
    // The result is never longer than the input, so one allocation is enough.
    digits.reserve(text.size());
    for (QChar c : text)
        if (isAsciiDigit(c))
            digits += c;
    return digits;
}

bool NumberInList(int n, const QString& list)
{
    // The appended comma makes the loop close the last run of digits. For example, with "1,3,4"
    // and n = 4, the run "4" is checked at that trailing comma.
    const QString scanned = list.trimmed() + u',';
    QString run;
    for (QChar c : scanned) {
        if (isAsciiDigit(c)) {
            run += c;
            continue;
        }
        if (!run.isEmpty()) {
            bool ok = false;
            // toInt sets ok to false for a run too large for an int, so such a run matches
            // nothing. Leading zeros are accepted: "007" matches 7.
            const int value = run.toInt(&ok);
            if (ok && value == n)
                return true;
            run.clear();
        }
    }
    return false;
}

QString ZeroPad(int value, int width)
{
    constexpr int MaxWidth = 11;
    // 11 is the length of "-2147483648", the longest text an int can give.
    width = qMin(width, MaxWidth);
    if (value < 0) {
        // Through qint64 so that the most negative int has a magnitude.
        const QString magnitude = QString::number(-qint64(value));
        // The sign takes one place of the width, so the digits get width - 1. For -5 and 3, "5"
        // becomes "05", giving "-05". rightJustified never cuts, so a wider value stays whole, and
        // qMax turns a zero or negative width into no padding.
        return u'-' + magnitude.rightJustified(qMax(width - 1, 0), u'0');
    }
    return QString::number(value).rightJustified(qMax(width, 0), u'0');
}

QString CopyFileContents(const QString& source, const QString& destination)
{
    const QString shownSource = QDir::toNativeSeparators(source);
    const QString shownDestination = QDir::toNativeSeparators(destination);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("无法打开文件 %1：%2").arg(shownSource, in.errorString());

    const QFileInfo from(source);
    const QFileInfo to(destination);
    // canonicalFilePath is empty for a file that does not exist, hence the exists() check. It
    // follows links, so a link to the source counts as the same file.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return QStringLiteral("不能把文件 %1 复制到它自己").arg(shownSource);

    // The destination is written beside itself and renamed over the old file at the end, so a
    // failed copy leaves the previous destination intact instead of a truncated one.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("无法创建文件 %1：%2").arg(shownDestination, out.errorString());

    constexpr qint64 ChunkSize = 256 * 1024;
    // The buffer's contents are never read beyond the n bytes each read() has just filled.
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), ChunkSize);
        if (n < 0) {
            out.cancelWriting();
            return QStringLiteral("读取文件 %1 出错：%2").arg(shownSource, in.errorString());
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            const QString reason = out.errorString();
            out.cancelWriting();
            return QStringLiteral("写入文件 %1 出错：%2").arg(shownDestination, reason);
        }
    }
    // Only commit() puts the copy in the destination's place; if it fails, the old destination
    // stays.
    if (!out.commit())
        return QStringLiteral("写入文件 %1 出错：%2").arg(shownDestination, out.errorString());
    return QString();
}
