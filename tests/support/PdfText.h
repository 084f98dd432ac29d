// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Reading printouts back in tests: PDF files through poppler's pdftotext, the way a person
// would read the paper.
namespace PdfText {

// The embedded CJK font shares one glyph between some simplified characters and their radical
// forms, so the text read back may name the radical (U+2EDA for 页). Kangxi radicals fold back
// under NFKC (as do full-width punctuation marks); the supplement's simplified forms and a few
// traditional twins the font draws with the same glyph (戶 for 户) need a table.
QString foldRadicals(const QString& text);

// The text of `file` (one page when `page` > 0); extra pdftotext options such as "-layout" go
// in front. Fails the current test and returns an empty text when pdftotext fails.
QString read(const QString& file, int page = 0, const QStringList& options = {});

// The text of `file` exactly as its text layer names it, without folding radicals: for the
// PDFs whose text layer must name the ordinary characters.
QString readAsWritten(const QString& file);

// Every word with its box in PDF points (pdftotext -bbox), and the page size.
struct Word
{
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
struct Page
{
    double width = 0, height = 0;
    QList<Word> words;
};
QList<Page> words(const QString& file);

// `s` without any white space.
QString withoutSpaces(QString s);

} // namespace PdfText
