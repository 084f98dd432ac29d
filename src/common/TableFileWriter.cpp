// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TableFileWriter.h"

#include "common/PrivateFiles.h"
#include "common/Workbook.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

QString cannotWrite(const QString& path, const QString& reason = {})
{
    // The reason is added in full-width brackets only when one is known.
    QString text = QStringLiteral("无法写入文件：") + path;
    if (!reason.isEmpty())
        text += QStringLiteral("（") + reason + QStringLiteral("）");
    return text;
}

class XlsxTableWriter : public TableFileWriter
{
public:
    XlsxTableWriter(const QString& path, const QString& title, const QStringList& headings) : m_writer(path)
    {
        m_writer.addSheet(title, headings);
    }
    bool addRow(const QStringList& cells) override
    {
        QVariantList row;
        row.reserve(cells.size());
        for (const QString& cell : cells)
            row << (cell.isEmpty() ? QVariant() : QVariant(cell));
        return m_writer.addRow(row);
    }
    bool finish(QString* error) override { return m_writer.finish(error); }

private:
    Workbook::XlsxWriter m_writer;
};

// The text formats: a QSaveFile, which replaces the target only on commit.
class SavedTableWriter : public TableFileWriter
{
public:
    explicit SavedTableWriter(const QString& path) : m_file(path)
    {
        // restrict's message is kept in m_reason, so finish() reports it instead of QSaveFile's
        // text. While m_open is false, every addRow returns false.
        m_open = m_file.open(QIODevice::WriteOnly) && PrivateFiles::restrict(m_file, &m_reason);
    }
    bool finish(QString* error) override
    {
        // The closing part of the format (the XML end tags, the HTML tail) is written only to a
        // file that opened.
        if (m_open)
            writeEnd();
        // A write error recorded on the file, a failed open or a failed commit discards the
        // temporary file. The target then keeps what it held before.
        if (!m_open || m_file.error() != QFileDevice::NoError || !m_file.commit()) {
            if (m_reason.isEmpty())
                m_reason = m_file.errorString();
            m_file.cancelWriting();
            if (error)
                *error = cannotWrite(m_file.fileName(), m_reason);
            return false;
        }
        return true;
    }

protected:
    virtual void writeEnd() {}
    bool ok() const { return m_open && m_file.error() == QFileDevice::NoError; }
    QSaveFile m_file;
    bool m_open = false;
    QString m_reason;
};

class TextTableWriter : public SavedTableWriter
{
public:
    TextTableWriter(const QString& path, const QStringList& headings) : SavedTableWriter(path)
    {
        if (m_open)
            m_file.write("\xEF\xBB\xBF");
        addRow(headings);
    }
    bool addRow(const QStringList& cells) override
    {
        if (!ok())
            return false;
        QStringList clean;
        clean.reserve(cells.size());
        // A tab or line break inside a cell would move the columns of every later cell.
        for (QString cell : cells)
            clean << cell.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        m_file.write(clean.join(u'\t').toUtf8());
        m_file.write("\r\n");
        return ok();
    }
};

class XmlTableWriter : public SavedTableWriter
{
public:
    XmlTableWriter(const QString& path, const QString& title, const QStringList& headings)
        : SavedTableWriter(path), m_xml(&m_file), m_headings(headings)
    {
        m_xml.setAutoFormatting(true);
        m_xml.writeStartDocument();
        m_xml.writeStartElement(title);
    }
    bool addRow(const QStringList& cells) override
    {
        if (!ok())
            return false;
        m_xml.writeStartElement(QStringLiteral("row"));
        // The headings decide the columns and give each child element its name. Extra cells are
        // dropped, and missing ones are written as empty elements, since value(i) returns an empty
        // text.
        for (int i = 0; i < m_headings.size(); ++i)
            m_xml.writeTextElement(m_headings.at(i), cells.value(i));
        m_xml.writeEndElement();
        // hasError() also reports a failed write to the file made through the XML writer.
        return ok() && !m_xml.hasError();
    }

private:
    void writeEnd() override { m_xml.writeEndDocument(); }
    QXmlStreamWriter m_xml;
    QStringList m_headings;
};

class HtmlTableWriter : public SavedTableWriter
{
public:
    HtmlTableWriter(const QString& path, const QString& title, const QStringList& headings) : SavedTableWriter(path)
    {
        // toHtmlEscaped turns <, > and & in the title and headings into entities, so they show as
        // text.
        write(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
              title.toHtmlEscaped() +
              QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\">\n<tr>"));
        for (const QString& h : headings)
            write(QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>"));
        write(QStringLiteral("</tr>\n"));
    }
    bool addRow(const QStringList& cells) override
    {
        QString line = QStringLiteral("<tr>");
        for (const QString& cell : cells)
            line += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        line += QStringLiteral("</tr>\n");
        write(line);
        return ok();
    }

private:
    void write(const QString& text)
    {
        // Once a write has failed, later writes are skipped, so the file stops at the first
        // failure and finish() reports it.
        if (ok())
            m_file.write(text.toUtf8());
    }
    void writeEnd() override { write(QStringLiteral("</table>\n</body>\n</html>\n")); }
};

} // namespace

std::unique_ptr<TableFileWriter> TableFileWriter::create(Kind kind, const QString& path, const QString& title,
                                                         const QStringList& headings)
{
    switch (kind) {
    case Kind::Xlsx: return std::make_unique<XlsxTableWriter>(path, title, headings);
    case Kind::Text: return std::make_unique<TextTableWriter>(path, headings);
    case Kind::Xml: return std::make_unique<XmlTableWriter>(path, title, headings);
    case Kind::Html: return std::make_unique<HtmlTableWriter>(path, title, headings);
    }
    // Reached only for a value outside the four Kind cases handled above.
    return nullptr;
}
