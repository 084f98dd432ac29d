// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace PdfText {

// Kangxi radicals and full-width marks are folded by NFKC first. The table then replaces each
// listed code point everywhere it occurs. Both steps run on every read except readAsWritten.
QString foldRadicals(const QString& text)
{
    // Built once. Two code points map to the same character, so a lookup from character back to
    // code point would not be unique.
    static const QList<QPair<char16_t, char16_t>> forms = {
        {0x2EC8, u'讠'}, {0x2EC9, u'贝'}, {0x2ECB, u'车'}, {0x2ED3, u'长'}, {0x2ED4, u'门'}, {0x2ED8, u'青'},
        {0x2ED9, u'韦'}, {0x2EDA, u'页'}, {0x2EDB, u'风'}, {0x2EDC, u'飞'}, {0x2EDD, u'食'}, {0x2EE2, u'马'},
        {0x2EE3, u'骨'}, {0x2EE5, u'鱼'}, {0x2EE6, u'鸟'}, {0x2EE7, u'卤'}, {0x2EE8, u'麦'}, {0x2EE9, u'黄'},
        {0x2EEC, u'齐'}, {0x2EEE, u'齿'}, {0x2EEF, u'龙'}, {0x2EF0, u'龙'}, {0x6236, u'户'}};
    QString folded = text.normalized(QString::NormalizationForm_KC);
    for (const auto& [radical, character] : forms)
        folded.replace(QChar(radical), QChar(character));
    return folded;
}

namespace {
// Waits up to 60 s. A timeout, a failure to start, a crash or a non-zero exit all record a
// non-fatal test failure and yield empty bytes, so the caller goes on with empty text. Standard
// error is never read.
QByteArray runPdftotext(const QStringList& args)
{
    QProcess p;
    p.start("pdftotext", args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << args.join(' ').toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}
} // namespace

QString read(const QString& file, int page, const QStringList& options)
{
    QStringList args = options;
    // For page 3 this adds "-f 3 -l 3", so the first and last page are the same. A page of 0 or
    // less reads the whole file.
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    // The caller's options stay in front of the file name. "-" sends the text to standard output,
    // which runPdftotext returns.
    args << file << "-";
    return foldRadicals(QString::fromUtf8(runPdftotext(args)));
}

QString readAsWritten(const QString& file)
{
    return QString::fromUtf8(runPdftotext({file, "-"}));
}

// Each page element starts a new Page. Each word element goes to the most recent page, and words
// seen before any page are dropped. A missing attribute reads as 0.
QList<Page> words(const QString& file)
{
    QList<Page> pages;
    QXmlStreamReader xml(runPdftotext({"-bbox", file, "-"}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            pages.append({a.value("width").toDouble(), a.value("height").toDouble(), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            Word w{{}, a.value("xMin").toDouble(), a.value("yMin").toDouble(), a.value("xMax").toDouble(),
                   a.value("yMax").toDouble()};
            // readElementText consumes the word up to its end element, so the loop resumes after
            // it.
            w.text = foldRadicals(xml.readElementText());
            pages.last().words.append(w);
        }
    }
    // Pages parsed before the error are still returned.
    if (xml.hasError())
        ADD_FAILURE() << "pdftotext -bbox output unreadable: " << xml.errorString().toStdString();
    return pages;
}

QString withoutSpaces(QString s)
{
    // This also removes the newlines and form feeds pdftotext puts between lines and pages.
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

} // namespace PdfText
