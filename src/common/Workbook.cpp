// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Workbook.h"

#include "common/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <freexl.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

namespace Workbook {

namespace {

const QString UnreadableFile = QStringLiteral("无法读取文件：");

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Drops trailing empty cells and reports whether anything remains.
bool trimRow(QStringList& cells)
{
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return !cells.isEmpty();
}

// --- .xls ---------------------------------------------------------------------------------

class XlsHandle
{
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

} // namespace

bool readXls(const QString& path, const RowSink& sink, QString* error)
{
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), &xls.handle) != FREEXL_OK)
        return fail(error, UnreadableFile + path + QStringLiteral("（不是有效的Excel 97-2003工作簿）"));
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return fail(error, UnreadableFile + path);
    for (unsigned short sheet = 0; sheet < sheetCount; ++sheet) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(xls.handle, sheet, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(xls.handle, sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
            return fail(error, UnreadableFile + path);
        const QString sheetName = QString::fromUtf8(name);
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList cells;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK)
                    return fail(error, UnreadableFile + path);
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cells << QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cells << numberText(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cells << QString::fromUtf8(value.value.text_value);
                    break;
                default:
                    cells << QString();
                    break;
                }
            }
            if (trimRow(cells) && !sink(sheetName, int(r), cells))
                return true;
        }
    }
    return true;
}

// --- .xlsx --------------------------------------------------------------------------------

namespace {

class ZipArchive
{
public:
    explicit ZipArchive(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipArchive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    // The whole member `name`; empty optional when it is missing or damaged.
    std::optional<QByteArray> member(const QString& name)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray data;
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (n < 0 || !crcOk)
            return std::nullopt;
        return data;
    }

private:
    unzFile m_zip = nullptr;
};

// The texts of the <t> elements below the current element (phonetic guides left out), reading
// up to the element's end.
QString elementText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t")
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return text;
}

std::optional<QStringList> sharedStrings(ZipArchive& zip)
{
    QStringList strings;
    const auto data = zip.member(QStringLiteral("xl/sharedStrings.xml"));
    if (!data)
        return strings; // a workbook of numbers only has none
    QXmlStreamReader xml(*data);
    while (xml.readNextStartElement()) {
        if (xml.name() == u"sst")
            continue;
        if (xml.name() == u"si")
            strings << elementText(xml);
        else
            xml.skipCurrentElement();
    }
    if (xml.hasError())
        return std::nullopt;
    return strings;
}

// 0-based column of a cell reference such as "AB12"; -1 when it has no letters.
int columnOfReference(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (QChar ch : ref) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : -1;
}

struct SheetEntry
{
    QString name;
    QString member;
};

std::optional<QList<SheetEntry>> sheetList(ZipArchive& zip)
{
    const auto workbook = zip.member(QStringLiteral("xl/workbook.xml"));
    const auto rels = zip.member(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels)
        return std::nullopt;
    QHash<QString, QString> targets;
    QXmlStreamReader relXml(*rels);
    while (!relXml.atEnd()) {
        if (relXml.readNext() == QXmlStreamReader::StartElement && relXml.name() == u"Relationship") {
            const auto a = relXml.attributes();
            QString target = a.value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/'))
                target = target.mid(1);
            else
                target = QStringLiteral("xl/") + target;
            targets.insert(a.value(QLatin1String("Id")).toString(), target);
        }
    }
    if (relXml.hasError())
        return std::nullopt;
    QList<SheetEntry> sheets;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
            const auto a = xml.attributes();
            QString id;
            for (const QXmlStreamAttribute& attr : a) {
                if (attr.name() == u"id" && attr.prefix() != u"")
                    id = attr.value().toString();
            }
            if (targets.contains(id))
                sheets.append({a.value(QLatin1String("name")).toString(), targets.value(id)});
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return sheets;
}

// "C" for the 0-based column 2.
QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Delivers the rows of one worksheet; false when its XML breaks (rows before that are delivered)
// or a cell cannot be read, which *fault then names.
bool readSheet(const QByteArray& data, const QString& name, const QStringList& strings, const RowSink& sink,
               bool* stopped, QString* fault)
{
    QXmlStreamReader xml(data);
    int rowIndex = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        const auto r = xml.attributes().value(QLatin1String("r"));
        rowIndex = r.isEmpty() ? rowIndex + 1 : r.toInt() - 1;
        QStringList cells;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const auto attrs = xml.attributes();
            const QString type = attrs.value(QLatin1String("t")).toString();
            int column = columnOfReference(attrs.value(QLatin1String("r")));
            if (column < 0)
                column = int(cells.size());
            QString value;
            bool formula = false;
            bool cached = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    cached = true;
                } else if (xml.name() == u"is") {
                    value = elementText(xml);
                } else {
                    formula = formula || xml.name() == u"f";
                    xml.skipCurrentElement();
                }
            }
            // A formula whose result was never saved (a workbook written by a program that does
            // not calculate) has no value to read; taking it as empty would import a 0.
            if (formula && !cached) {
                *fault = QStringLiteral(
                             "工作表“%1”第%2行%3列的公式没有保存计算结果，请用Excel打开该文件并保存后再导入")
                             .arg(name)
                             .arg(rowIndex + 1)
                             .arg(columnName(column));
                return false;
            }
            if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                value = ok && i >= 0 && i < strings.size() ? strings.at(i) : QString();
            } else if (type.isEmpty() || type == u"n") {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok)
                    value = numberText(d);
            } else if (type == u"b") {
                value = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            }
            while (cells.size() <= column)
                cells << QString();
            cells[column] = value;
        }
        if (xml.hasError())
            break;
        if (trimRow(cells) && !sink(name, rowIndex, cells)) {
            *stopped = true;
            return true;
        }
    }
    return !xml.hasError();
}

} // namespace

bool readXlsx(const QString& path, const RowSink& sink, QString* error)
{
    ZipArchive zip(path);
    if (!zip.isOpen())
        return fail(error, UnreadableFile + path + QStringLiteral("（不是有效的Excel工作簿）"));
    const auto sheets = sheetList(zip);
    const auto strings = sharedStrings(zip);
    if (!sheets || !strings)
        return fail(error, UnreadableFile + path + QStringLiteral("（工作簿已损坏）"));
    for (const SheetEntry& sheet : *sheets) {
        const auto data = zip.member(sheet.member);
        bool stopped = false;
        QString fault;
        if (!data || !readSheet(*data, sheet.name, *strings, sink, &stopped, &fault))
            return fail(error, UnreadableFile + path +
                                   (fault.isEmpty() ? QStringLiteral("（工作表“%1”已损坏）").arg(sheet.name)
                                                    : QStringLiteral("（%1）").arg(fault)));
        if (stopped)
            return true;
    }
    return true;
}

// --- .csv ---------------------------------------------------------------------------------

bool readCsv(const QString& path, const RowSink& sink, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, UnreadableFile + path);
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        const TextCodec::DecodeResult gbk = TextCodec::decodeGbk(bytes);
        if (!gbk.ok)
            return fail(error, UnreadableFile + path + QStringLiteral("（既不是UTF-8也不是GBK编码的文本）"));
        text = gbk.text;
    }
    const QString sheet = QFileInfo(path).completeBaseName();
    QStringList cells;
    QString cell;
    bool quoted = false;
    int row = 0;
    const auto endRow = [&]() {
        cells << cell;
        cell.clear();
        const bool keep = trimRow(cells) ? sink(sheet, row, cells) : true;
        cells.clear();
        ++row;
        return keep;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            cells << cell;
            cell.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            if (!endRow())
                return true;
        } else {
            cell += c;
        }
    }
    if (quoted)
        return fail(error, UnreadableFile + path + QStringLiteral("（引号没有结束）"));
    if (!cell.isEmpty() || !cells.isEmpty())
        endRow();
    return true;
}

// --- any ------------------------------------------------------------------------------------

bool read(const QString& path, const RowSink& sink, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, UnreadableFile + path);
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path, sink, error);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return readXls(path, sink, error);
    return readCsv(path, sink, error);
}

// --- writing --------------------------------------------------------------------------------

bool writeXlsx(const QString& path, const QList<Sheet>& sheets, QString* error)
{
    // Written beside the target and moved over it only when complete.
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    lxw_workbook* workbook = workbook_new(QFile::encodeName(temp).constData());
    if (!workbook)
        return fail(error, QStringLiteral("无法写入文件：") + path);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00;-#,##0.00");
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(
            workbook, sheet.name.isEmpty() ? nullptr : sheet.name.toUtf8().constData());
        if (!ws) {
            workbook_close(workbook);
            QFile::remove(temp);
            return fail(error,
                        QStringLiteral("无法写入文件：") + path + QStringLiteral("（工作表名称无效）"));
        }
        for (int c = 0; c < sheet.headings.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), sheet.headings.at(c).toUtf8().constData(), bold);
        for (int r = 0; r < sheet.rows.size(); ++r) {
            const QVariantList& row = sheet.rows.at(r);
            for (int c = 0; c < row.size(); ++c) {
                const QVariant& v = row.at(c);
                if (v.isNull() || !v.isValid())
                    continue;
                const auto type = v.typeId();
                if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
                    type == QMetaType::UInt || type == QMetaType::ULongLong) {
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(),
                                           sheet.moneyColumns.contains(c) ? money : nullptr);
                } else {
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c),
                                           v.toString().toUtf8().constData(), nullptr);
                }
            }
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法写入文件：") + path);
    }
    // rename() replaces the old file in one step, so a reader never sees half of either.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法写入文件：") + path);
    }
    return true;
}

} // namespace Workbook
