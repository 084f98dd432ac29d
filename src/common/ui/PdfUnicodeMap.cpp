// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/PdfUnicodeMap.h"

#include "common/TextCodec.h"

#include <QHash>
#include <QRawFont>
#include <QSet>

namespace PdfUnicodeMap {

namespace {

// The unified ideographs that GBK holds, each in two bytes.
constexpr char16_t FirstIdeograph = 0x4E00;
constexpr char16_t LastIdeograph = 0x9FA5;

bool isRadical(char16_t c)
{
    return c >= 0x2E80 && c <= 0x2FDF;
}

bool isIdeograph(char16_t c)
{
    return c >= FirstIdeograph && c <= LastIdeograph;
}

// GB 2312's hanzi are GBK's two-byte codes with both bytes in its own rows.
bool gb2312Bytes(uchar lead, uchar trail)
{
    return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

class Ordinary
{
public:
    explicit Ordinary(const QRawFont& font) : m_font(font)
    {
        QString ideographs;
        for (char16_t c = FirstIdeograph; c <= LastIdeograph; ++c)
            ideographs.append(QChar(c));
        const TextCodec::EncodeResult gbk = TextCodec::encodeGbk(ideographs);
        const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
        if (!gbk.ok || gbk.bytes.size() != 2 * ideographs.size() || glyphs.size() != ideographs.size())
            return;
        for (qsizetype i = 0; i < ideographs.size(); ++i) {
            const char16_t c = ideographs.at(i).unicode();
            const bool common = gb2312Bytes(uchar(gbk.bytes.at(2 * i)), uchar(gbk.bytes.at(2 * i + 1)));
            if (common)
                m_gb2312.insert(c);
            if (glyphs.at(i) == 0)
                continue;
            // The first GB 2312 character of each glyph, or the first of all when none is.
            const auto found = m_byGlyph.constFind(glyphs.at(i));
            if (found == m_byGlyph.constEnd() || (common && !m_gb2312.contains(*found)))
                m_byGlyph.insert(glyphs.at(i), c);
        }
    }

    char16_t of(char16_t c) const
    {
        if (c < 0x20)
            return u' ';
        const bool radical = isRadical(c);
        if (!radical && !(isIdeograph(c) && !m_gb2312.contains(c)))
            return c;
        const QList<quint32> glyph = m_font.glyphIndexesForString(QString(QChar(c)));
        if (glyph.size() != 1 || glyph.first() == 0)
            return c;
        const char16_t other = m_byGlyph.value(glyph.first(), c);
        // A twin is replaced only by a character of the common set.
        return radical || m_gb2312.contains(other) ? other : c;
    }

private:
    const QRawFont& m_font;
    QHash<quint32, char16_t> m_byGlyph;
    QSet<char16_t> m_gb2312;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Replaces the four-digit value "<hhhh>" at `at` in place; false when there is none there.
bool replaceValue(QByteArray& pdf, qsizetype at, const Ordinary& ordinary)
{
    if (at + 6 > pdf.size() || pdf.at(at) != '<' || pdf.at(at + 5) != '>')
        return false;
    int value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int digit = hexValue(pdf.at(at + i));
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    const char16_t replacement = ordinary.of(char16_t(value));
    if (replacement != value)
        pdf.replace(at + 1, 4, QByteArray::number(int(replacement), 16).toUpper().rightJustified(4, '0'));
    return true;
}

// Every "<hhhh>" between `from` and `to`.
void replaceValues(QByteArray& pdf, qsizetype from, qsizetype to, const Ordinary& ordinary)
{
    for (qsizetype at = pdf.indexOf('<', from); at >= 0 && at < to; at = pdf.indexOf('<', at + 1))
        replaceValue(pdf, at, ordinary);
}

// The lines of each "begin<kind>" … "end<kind>" block of the maps.
template <typename EachLine> void forEachLine(const QByteArray& pdf, const char* kind, EachLine eachLine)
{
    const QByteArray begin = QByteArray("begin") + kind, end = QByteArray("end") + kind;
    for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at + 1)) {
        const qsizetype stop = pdf.indexOf(end, at);
        if (stop < 0)
            return;
        for (qsizetype line = pdf.indexOf('\n', at) + 1; line > 0 && line < stop;) {
            qsizetype next = pdf.indexOf('\n', line);
            if (next < 0 || next > stop)
                next = stop;
            eachLine(line, next);
            line = next + 1;
        }
    }
}

} // namespace

QByteArray withOrdinaryCharacters(const QByteArray& pdf, const QRawFont& font)
{
    if (!pdf.contains("beginbfrange") && !pdf.contains("beginbfchar"))
        return pdf;
    const Ordinary ordinary(font);
    QByteArray out = pdf;
    // "<first> <last> [<value> <value> …]": each glyph of the range named on its own.
    forEachLine(out, "bfrange", [&](qsizetype line, qsizetype end) {
        const qsizetype open = out.indexOf('[', line);
        if (open >= 0 && open < end)
            replaceValues(out, open, end, ordinary);
    });
    // "<glyph> <value>".
    forEachLine(out, "bfchar", [&](qsizetype line, qsizetype end) {
        const qsizetype second = out.indexOf('<', out.indexOf('>', line));
        if (second > line && second < end)
            replaceValue(out, second, ordinary);
    });
    return out;
}

} // namespace PdfUnicodeMap
