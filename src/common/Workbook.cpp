// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Workbook.h"

#include "common/PrivateFiles.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <freexl.h>
#include <limits>
#include <memory>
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

QString tooLarge(const QString& path, const Limits& limits)
{
    return UnreadableFile + path +
           QStringLiteral("（内容超过%1 MB，不像是菜谱或客户资料，已拒绝读取）")
               .arg(limits.maxBytes / (1024 * 1024));
}

QString tooManyRows(const QString& path, const QString& sheet, const Limits& limits)
{
    return UnreadableFile + path +
           QStringLiteral("（工作表“%1”超过%2行，请分成几个文件导入）")
               .arg(sheet, QString::number(limits.maxRows));
}

QString tooManyColumns(const QString& path, const QString& sheet, qint64 row, const Limits& limits)
{
    return UnreadableFile + path +
           QStringLiteral("（工作表“%1”第%2行有超出第%3列的单元格）")
               .arg(sheet, QString::number(row), QString::number(limits.maxColumns));
}

// A file read whole must fit the limit before it is read.
bool fitsWhole(const QString& path, const Limits& limits, QString* error)
{
    if (QFileInfo(path).size() <= limits.maxBytes)
        return true;
    return fail(error, tooLarge(path, limits));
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

bool readXls(const QString& path, const RowSink& sink, QString* error, const Limits& limits,
             const Progress& progress)
{
    if (!fitsWhole(path, limits, error))
        return false;
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), &xls.handle) != FREEXL_OK)
        return fail(error, UnreadableFile + path + QStringLiteral("（不是有效的Excel 97-2003工作簿）"));
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return fail(error, UnreadableFile + path);
    struct SheetSize
    {
        QString name;
        unsigned int rows = 0;
        unsigned short columns = 0;
    };
    QList<SheetSize> sizes;
    qint64 totalRows = 0;
    for (unsigned short sheet = 0; sheet < sheetCount; ++sheet) {
        const char* name = nullptr;
        SheetSize size;
        if (freexl_get_worksheet_name(xls.handle, sheet, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(xls.handle, sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls.handle, &size.rows, &size.columns) != FREEXL_OK)
            return fail(error, UnreadableFile + path);
        size.name = QString::fromUtf8(name);
        if (qint64(size.rows) > limits.maxRows)
            return fail(error, tooManyRows(path, size.name, limits));
        if (size.columns > limits.maxColumns)
            return fail(error, tooManyColumns(path, size.name, 1, limits));
        totalRows += size.rows;
        sizes.append(size);
    }
    qint64 doneRows = 0;
    for (unsigned short sheet = 0; sheet < sheetCount; ++sheet) {
        const QString& sheetName = sizes.at(sheet).name;
        const unsigned int rows = sizes.at(sheet).rows;
        const unsigned short columns = sizes.at(sheet).columns;
        if (freexl_select_active_worksheet(xls.handle, sheet) != FREEXL_OK)
            return fail(error, UnreadableFile + path);
        for (unsigned int r = 0; r < rows; ++r) {
            if (progress && ++doneRows % 1000 == 0)
                progress(doneRows, totalRows);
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

// The open member of an archive as a stream: unpacked as the XML reader asks for it, so a sheet
// of any size costs a buffer, and every byte counts against what the whole workbook may unpack
// to (the sizes the archive states are not trusted: a crafted archive lies about them).
class MemberDevice : public QIODevice
{
public:
    MemberDevice(unzFile zip, qint64* budget, qint64* unpacked, std::function<void()> onRead)
        : m_zip(zip), m_budget(budget), m_unpacked(unpacked), m_onRead(std::move(onRead))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~MemberDevice() override { unzCloseCurrentFile(m_zip); }
    bool isSequential() const override { return true; }
    bool overBudget() const { return m_overBudget; }
    // Reads what the XML reader left (after the document's end) and checks the checksum.
    bool complete()
    {
        char rest[4096];
        while (readData(rest, sizeof rest) > 0) {
        }
        return m_ended && unzCloseCurrentFile(m_zip) == UNZ_OK;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_ended || m_overBudget || m_failed)
            return -1;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        if (n == 0) {
            m_ended = true;
            return -1;
        }
        *m_budget -= n;
        *m_unpacked += n;
        if (*m_budget < 0) {
            m_overBudget = true;
            return -1;
        }
        // The XML reader holds a text between two tags whole: no sheet has one longer than a few
        // cells' worth (a cell holds 32,767 characters), so a longer run is a damaged or crafted
        // part and would only fill the memory.
        const void* lastTag = memrchr(data, '<', size_t(n));
        m_textRun = lastTag ? n - 1 - (static_cast<const char*>(lastTag) - data) : m_textRun + n;
        if (m_textRun > MaxTextRun) {
            m_failed = true;
            return -1;
        }
        if (m_onRead)
            m_onRead();
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64* m_budget;
    qint64* m_unpacked;
    std::function<void()> m_onRead;
    static constexpr qint64 MaxTextRun = 1 << 20;
    qint64 m_textRun = 0;
    bool m_ended = false;
    bool m_overBudget = false;
    bool m_failed = false;
};

class ZipArchive
{
public:
    ZipArchive(const QString& path, const Limits& limits)
        : m_zip(unzOpen64(QFile::encodeName(path).constData())), m_budget(limits.maxBytes)
    {
    }
    ~ZipArchive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    // True once a member unpacked beyond the workbook's limit.
    bool overBudget() const { return m_budget < 0; }
    qint64 unpacked() const { return m_unpacked; }
    // The size the archive states for `name` (0 when it has no such member), for progress only.
    qint64 statedSize(const QString& name)
    {
        unz_file_info64 info;
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK ||
            unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return 0;
        return qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(1) << 40));
    }
    // The member `name` opened for reading; null when it is missing or cannot be opened. One
    // member at a time.
    std::unique_ptr<MemberDevice> open(const QString& name, std::function<void()> onRead = {})
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK ||
            unzOpenCurrentFile(m_zip) != UNZ_OK)
            return nullptr;
        return std::make_unique<MemberDevice>(m_zip, &m_budget, &m_unpacked, std::move(onRead));
    }
    // The whole member `name`; empty optional when it is missing, damaged or over the limit.
    std::optional<QByteArray> member(const QString& name)
    {
        const auto device = open(name);
        if (!device)
            return std::nullopt;
        QByteArray data;
        char buffer[65536];
        qint64 n = 0;
        while ((n = device->read(buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        if (!device->complete())
            return std::nullopt;
        return data;
    }

private:
    unzFile m_zip = nullptr;
    qint64 m_budget;
    qint64 m_unpacked = 0;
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

// The shared texts of the workbook, kept while its sheets are read. Their total is limited to a
// quarter of what the workbook may unpack to (a character takes two bytes here), so the texts of
// a crafted workbook cannot fill the memory either; `tooLarge` says when that limit stopped them.
std::optional<QStringList> sharedStrings(ZipArchive& zip, const Limits& limits, bool* tooLarge)
{
    QStringList strings;
    qint64 characters = 0;
    const auto data = zip.open(QStringLiteral("xl/sharedStrings.xml"));
    if (!data)
        return strings; // a workbook of numbers only has none
    QXmlStreamReader xml(data.get());
    while (xml.readNextStartElement()) {
        if (xml.name() == u"sst")
            continue;
        if (xml.name() == u"si") {
            strings << elementText(xml);
            characters += strings.last().size();
            if (characters > limits.maxBytes / 4) {
                *tooLarge = true;
                return std::nullopt;
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError() || !data->complete())
        return std::nullopt;
    return strings;
}

// 0-based column of a cell reference such as "AB12"; -1 when it has no letters. A reference
// beyond any sheet (more than seven letters) gives a column past every limit, not an overflow.
qint64 columnOfReference(QStringView ref)
{
    qint64 column = 0;
    int letters = 0;
    for (QChar ch : ref) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        if (++letters > 7)
            return std::numeric_limits<int>::max();
        column = column * 26 + (c - u'A' + 1);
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

// Where reading a worksheet stopped early.
enum class SheetEnd
{
    Read,    // read to its end
    Stopped, // the sink asked to stop
    Broken,  // its XML breaks (rows before that are delivered)
    TooMany, // a row or column beyond the limits (*error says which)
    Refused, // a cell that cannot be read truthfully (*error says which)
};

// "C" for the 0-based column 2.
QString columnName(qint64 column)
{
    QString name;
    for (qint64 n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + int((n - 1) % 26)));
    return name;
}

// Delivers the rows of one worksheet.
SheetEnd readSheet(QIODevice* data, const QString& name, const QStringList& strings, const RowSink& sink,
                   const Limits& limits, const QString& path, QString* error)
{
    QXmlStreamReader xml(data);
    qint64 rowIndex = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        const auto r = xml.attributes().value(QLatin1String("r"));
        rowIndex = r.isEmpty() ? rowIndex + 1 : r.toLongLong() - 1;
        if (rowIndex >= limits.maxRows) {
            fail(error, tooManyRows(path, name, limits));
            return SheetEnd::TooMany;
        }
        QStringList cells;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const auto attrs = xml.attributes();
            const QString type = attrs.value(QLatin1String("t")).toString();
            qint64 column = columnOfReference(attrs.value(QLatin1String("r")));
            if (column < 0)
                column = cells.size();
            if (column >= limits.maxColumns) {
                fail(error, tooManyColumns(path, name, rowIndex + 1, limits));
                return SheetEnd::TooMany;
            }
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
                fail(error, UnreadableFile + path +
                                QStringLiteral("（工作表“%1”第%2行%3列的公式没有保存计算结果，"
                                               "请用Excel打开该文件并保存后再导入）")
                                    .arg(name)
                                    .arg(rowIndex + 1)
                                    .arg(columnName(column)));
                return SheetEnd::Refused;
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
        if (trimRow(cells) && !sink(name, int(rowIndex), cells))
            return SheetEnd::Stopped;
    }
    return xml.hasError() ? SheetEnd::Broken : SheetEnd::Read;
}

} // namespace

bool readXlsx(const QString& path, const RowSink& sink, QString* error, const Limits& limits,
              const Progress& progress)
{
    ZipArchive zip(path, limits);
    if (!zip.isOpen())
        return fail(error, UnreadableFile + path + QStringLiteral("（不是有效的Excel工作簿）"));
    const auto sheets = sheetList(zip);
    bool tooManyTexts = false;
    const auto strings = sheets ? sharedStrings(zip, limits, &tooManyTexts) : std::nullopt;
    if (zip.overBudget() || tooManyTexts)
        return fail(error, tooLarge(path, limits));
    if (!sheets || !strings)
        return fail(error, UnreadableFile + path + QStringLiteral("（工作簿已损坏）"));
    // Progress counts the unpacked bytes of the sheets against the sizes the archive states.
    qint64 stated = 0;
    for (const SheetEntry& sheet : *sheets)
        stated += zip.statedSize(sheet.member);
    // A workbook that says it unpacks beyond the limit is refused before anything is unpacked;
    // one that lies about its sizes is still stopped by the count of what it really unpacks.
    if (stated + zip.unpacked() > limits.maxBytes)
        return fail(error, tooLarge(path, limits));
    const qint64 before = zip.unpacked();
    qint64 reported = 0;
    const auto onRead = [&] {
        const qint64 done = zip.unpacked() - before;
        if (progress && done - reported >= (1 << 20)) {
            reported = done;
            progress(std::min(done, stated), stated);
        }
    };
    for (const SheetEntry& sheet : *sheets) {
        const auto data = zip.open(sheet.member, onRead);
        const SheetEnd end =
            data ? readSheet(data.get(), sheet.name, *strings, sink, limits, path, error) : SheetEnd::Broken;
        if (data && data->overBudget())
            return fail(error, tooLarge(path, limits));
        if (end == SheetEnd::TooMany || end == SheetEnd::Refused)
            return false;
        if (end == SheetEnd::Stopped)
            return true;
        if (end == SheetEnd::Broken || !data->complete())
            return fail(error,
                        UnreadableFile + path + QStringLiteral("（工作表“%1”已损坏）").arg(sheet.name));
    }
    return true;
}

// --- .csv ---------------------------------------------------------------------------------

bool readCsv(const QString& path, const RowSink& sink, QString* error, const Limits& limits,
             const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, UnreadableFile + path);
    if (!fitsWhole(path, limits, error))
        return false;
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
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QChar separator = suffix == QLatin1String("txt") || suffix == QLatin1String("tsv") ? u'\t' : u',';
    QStringList cells;
    QString cell;
    bool quoted = false;
    int row = 0;
    bool limitBroken = false;
    const auto endCell = [&]() {
        cells << cell;
        cell.clear();
        if (cells.size() <= limits.maxColumns)
            return true;
        limitBroken = true;
        return fail(error, tooManyColumns(path, sheet, row + 1, limits));
    };
    const auto endRow = [&]() {
        if (!endCell())
            return false;
        if (row >= limits.maxRows) {
            limitBroken = true;
            return fail(error, tooManyRows(path, sheet, limits));
        }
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
        } else if (c == separator) {
            if (!endCell())
                return false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            if (progress && row % 1000 == 999)
                progress(i, text.size());
            if (!endRow())
                return !limitBroken;
        } else {
            cell += c;
        }
    }
    if (quoted)
        return fail(error, UnreadableFile + path + QStringLiteral("（引号没有结束）"));
    if ((!cell.isEmpty() || !cells.isEmpty()) && !endRow())
        return !limitBroken;
    return true;
}

// --- any ------------------------------------------------------------------------------------

bool read(const QString& path, const RowSink& sink, QString* error, const Limits& limits,
          const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, UnreadableFile + path);
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path, sink, error, limits, progress);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return readXls(path, sink, error, limits, progress);
    // A file named as a workbook that is none (a renamed text file, a broken download) is not
    // read as text: its "rows" would be whatever lines it happens to hold.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
        return fail(error, UnreadableFile + path + QStringLiteral("（不是有效的Excel工作簿）"));
    return readCsv(path, sink, error, limits, progress);
}

// --- writing --------------------------------------------------------------------------------

struct XlsxWriter::State
{
    QString path;
    QString temp;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* money = nullptr;
    QList<int> moneyColumns;
    lxw_row_t nextRow = 0;
    bool failed = false;
    QString failure;
};

XlsxWriter::XlsxWriter(const QString& path) : m_state(new State)
{
    m_state->path = path;
    // Written beside the target and moved over it only when complete.
    m_state->temp = path + QStringLiteral(".part");
    QFile::remove(m_state->temp);
    lxw_workbook_options options{};
    // Rows go to a temporary file as they come instead of piling up in memory.
    options.constant_memory = LXW_TRUE;
    m_state->workbook = workbook_new_opt(QFile::encodeName(m_state->temp).constData(), &options);
    if (!m_state->workbook) {
        m_state->failed = true;
        return;
    }
    m_state->bold = workbook_add_format(m_state->workbook);
    format_set_bold(m_state->bold);
    m_state->money = workbook_add_format(m_state->workbook);
    format_set_num_format(m_state->money, "#,##0.00;-#,##0.00");
}

XlsxWriter::~XlsxWriter()
{
    if (m_state->workbook) {
        workbook_close(m_state->workbook);
        QFile::remove(m_state->temp);
    }
    delete m_state;
}

bool XlsxWriter::addSheet(const QString& name, const QStringList& headings, const QList<int>& moneyColumns)
{
    if (m_state->failed)
        return false;
    m_state->sheet = workbook_add_worksheet(m_state->workbook, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!m_state->sheet) {
        m_state->failed = true;
        m_state->failure = QStringLiteral("（工作表名称无效）");
        return false;
    }
    m_state->moneyColumns = moneyColumns;
    m_state->nextRow = 0;
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(m_state->sheet, 0, lxw_col_t(c), headings.at(c).toUtf8().constData(), m_state->bold);
    m_state->nextRow = 1;
    return true;
}

bool XlsxWriter::addRow(const QVariantList& row)
{
    if (m_state->failed || !m_state->sheet)
        return false;
    const lxw_row_t r = m_state->nextRow++;
    for (int c = 0; c < row.size(); ++c) {
        const QVariant& v = row.at(c);
        if (v.isNull() || !v.isValid())
            continue;
        const auto type = v.typeId();
        lxw_error result;
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
            type == QMetaType::UInt || type == QMetaType::ULongLong) {
            result = worksheet_write_number(m_state->sheet, r, lxw_col_t(c), v.toDouble(),
                                            m_state->moneyColumns.contains(c) ? m_state->money : nullptr);
        } else {
            result = worksheet_write_string(m_state->sheet, r, lxw_col_t(c), v.toString().toUtf8().constData(),
                                            nullptr);
        }
        if (result != LXW_NO_ERROR && result != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            m_state->failed = true;
            return false;
        }
    }
    return true;
}

bool XlsxWriter::finish(QString* error)
{
    const QString cannotWrite = QStringLiteral("无法写入文件：") + m_state->path;
    if (!m_state->workbook)
        return fail(error, cannotWrite);
    const bool closed = workbook_close(m_state->workbook) == LXW_NO_ERROR;
    m_state->workbook = nullptr;
    if (m_state->failed || !closed) {
        QFile::remove(m_state->temp);
        return fail(error, cannotWrite + m_state->failure);
    }
    // Workbooks hold customers and orders: private like every file the program writes. The move
    // replaces the old file in one step, so a reader never sees half of either.
    QString reason;
    if (!PrivateFiles::restrictPath(m_state->temp, &reason) ||
        !PrivateFiles::moveIntoPlace(m_state->temp, m_state->path, &reason)) {
        QFile::remove(m_state->temp);
        return fail(error, cannotWrite + QStringLiteral("（") + reason + QStringLiteral("）"));
    }
    return true;
}

bool writeXlsx(const QString& path, const QList<Sheet>& sheets, QString* error)
{
    XlsxWriter writer(path);
    for (const Sheet& sheet : sheets) {
        if (!writer.addSheet(sheet.name, sheet.headings, sheet.moneyColumns))
            break;
        for (const QVariantList& row : sheet.rows)
            if (!writer.addRow(row))
                break;
    }
    return writer.finish(error);
}

} // namespace Workbook
