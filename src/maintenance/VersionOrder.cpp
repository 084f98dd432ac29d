// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/VersionOrder.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Trims the text and splits it at any run of ".", "-", "_", "+" or whitespace. SkipEmptyParts
// drops the empty pieces that leading, trailing or doubled separators would give, so " 1..2-"
// yields "1" and "2".
QStringList fields(const QString& version)
{
    static const QRegularExpression separators(QStringLiteral("[.\\-_+\\s]+"));
    return version.trimmed().split(separators, Qt::SkipEmptyParts);
}

// The runs of one field: "12rc3" gives "12", "rc", "3".
QStringList runs(const QString& field)
{
    // Each character joins the last run when both are digits or both are not; otherwise it starts
    // a new run. Fields are never empty, so no run is empty either.
    QStringList out;
    for (const QChar c : field) {
        if (!out.isEmpty() && out.last().back().isDigit() == c.isDigit())
            out.last() += c;
        else
            out << QString(c);
    }
    return out;
}

// The strings are taken by value so that zeros can be stripped. One digit is always kept, so "000"
// becomes "0". For example, "007" against "10" compares "7" with "10": it is shorter, so the
// result is -1.
int compareNumbers(QString a, QString b)
{
    // Any length: without leading zeros, the longer number is the larger one.
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a.remove(0, 1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int compareRuns(const QString& a, const QString& b)
{
    // front() is safe here because runs() never produces an empty run.
    const bool aNumber = a.front().isDigit();
    const bool bNumber = b.front().isDigit();
    if (aNumber && bNumber)
        return compareNumbers(a, b);
    // A number run ranks above a text run, so the field "2" is above "rc".
    if (aNumber != bNumber)
        return aNumber ? 1 : -1;
    return a.compare(b, Qt::CaseInsensitive);
}

int compareFields(const QString& a, const QString& b)
{
    const QStringList ra = runs(a);
    const QStringList rb = runs(b);
    for (qsizetype i = 0; i < qMax(ra.size(), rb.size()); ++i) {
        // The field with fewer runs ranks lower once all shared runs match. So "12" is below
        // "12rc3", because at run 1 the first field has no run left.
        if (i >= ra.size() || i >= rb.size())
            return i >= ra.size() ? -1 : 1;
        if (const int c = compareRuns(ra[i], rb[i]))
            return c;
    }
    return 0;
}

} // namespace

int VersionOrder::compare(const QString& a, const QString& b)
{
    const QStringList fa = fields(a);
    const QStringList fb = fields(b);
    const QString zero = QStringLiteral("0");
    // A missing field is compared as "0". So "1.2" equals "1.2.0", and "1.2" is above "1.2.rc",
    // because the digit run "0" beats "rc".
    for (qsizetype i = 0; i < qMax(fa.size(), fb.size()); ++i) {
        const int c = compareFields(i < fa.size() ? fa[i] : zero, i < fb.size() ? fb[i] : zero);
        if (c)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool VersionOrder::isNewer(const QString& published, const QString& own)
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // The digit check comes first, so a text with no digit is never newer, even against an empty
    // own version.
    return published.contains(digit) && compare(published, own) > 0;
}
