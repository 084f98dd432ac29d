// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/VCard.h"

#include "common/TextCodec.h"

#include <QDate>
#include <QStringDecoder>

namespace {

// Reads and writes vCard contact files. To parse, the bytes go through unfold() to join folded
// lines, then parseLine() to split each line into a Property. apply() then decodes the value
// (quoted-printable, GBK or UTF-8) and copies it into the current VCardContact between BEGIN and
// END; cards left open are counted as broken. Writing produces version 3.0 cards, with each value
// escaped by escaped() and each line folded by folded(). The two directions mirror each other, so
// the address text, the N parts and the gender written here parse back into the same fields.
struct Property
{
    QString name;                  // upper case, group prefix removed
    QList<QPair<QString, QString>> params; // upper-case names; bare 2.1 types as TYPE
    QByteArray value;              // raw, after unfolding
};

// Lines with folding undone: a line starting with a space or tab continues the one before, and
// in quoted-printable values a "=" at the line end does too.
QList<QByteArray> unfold(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    const QList<QByteArray> raw = bytes.split('\n');
    bool softBreak = false;
    for (QByteArray line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        // After a quoted-printable soft break the next line is joined whole, leading space
        // included. Otherwise a leading space or tab marks a continuation and that one character
        // is dropped. A continuation with no line before it starts a new line.
        if (softBreak && !lines.isEmpty()) {
            lines.last() += line;
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !lines.isEmpty()) {
            lines.last() += line.mid(1);
        } else {
            lines << line;
        }
        const QByteArray& last = lines.last();
        // Tested on the joined line, so a value spread over several soft breaks keeps joining
        // while its header names QUOTED-PRINTABLE; the trailing '=' is removed before the join.
        softBreak = last.endsWith('=') && last.toUpper().contains("QUOTED-PRINTABLE");
        if (softBreak)
            lines.last().chop(1);
    }
    return lines;
}

// A line with no colon, or one that starts with a colon, gives nothing, and parse() skips it.
std::optional<Property> parseLine(const QByteArray& line)
{
    // The value starts after the first ':' outside a quoted parameter value.
    int colon = -1;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    Property p;
    p.value = line.mid(colon + 1);
    const QList<QByteArray> parts = line.left(colon).split(';');
    QString name = QString::fromLatin1(parts.first()).trimmed().toUpper();
    // A group prefix is dropped: "item1.TEL" becomes "TEL".
    if (const int dot = name.lastIndexOf(u'.'); dot >= 0)
        name = name.mid(dot + 1);
    p.name = name;
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const int eq = param.indexOf('=');
        // A parameter with no '=' is a bare type: "TEL;CELL;HOME" gives two TYPE entries, CELL and
        // HOME.
        if (eq < 0) {
            p.params.append({QStringLiteral("TYPE"), QString::fromLatin1(param).toUpper()});
            continue;
        }
        QString value = QString::fromUtf8(param.mid(eq + 1));
        value.remove(u'"');
        p.params.append({QString::fromLatin1(param.left(eq)).trimmed().toUpper(), value});
    }
    return p;
}

QString param(const Property& p, const QString& name)
{
    // The first match wins; a missing parameter gives an empty string.
    for (const auto& [key, value] : p.params)
        if (key == name)
            return value;
    return {};
}

QStringList types(const Property& p)
{
    QStringList list;
    // Gathers every TYPE parameter and splits comma lists, so "TYPE=cell,voice" and two bare types
    // both give upper-case entries.
    for (const auto& [key, value] : p.params)
        if (key == QLatin1String("TYPE"))
            for (const QString& t : value.split(u',', Qt::SkipEmptyParts))
                list << t.trimmed().toUpper();
    return list;
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        // A '=' followed by two hex digits becomes the one byte they spell. Anything else,
        // including a '=' with fewer than two characters after it, is copied unchanged.
        if (in.at(i) == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(byte);
                i += 2;
                continue;
            }
        }
        out += in.at(i);
    }
    return out;
}

QString decodeText(const Property& p)
{
    QByteArray bytes = p.value;
    // Quoted-printable is undone before the charset is chosen, because the charset applies to the
    // decoded bytes.
    if (param(p, QStringLiteral("ENCODING")).toUpper() == QLatin1String("QUOTED-PRINTABLE"))
        bytes = decodeQuotedPrintable(bytes);
    const QString charset = param(p, QStringLiteral("CHARSET")).toUpper();
    // A declared GBK-family charset is tried first. Otherwise UTF-8 is tried, with GBK as the
    // fallback when the bytes are not valid UTF-8. If GBK fails too, the UTF-8 text with its
    // replacement characters is returned.
    if (charset == QLatin1String("GBK") || charset == QLatin1String("GB2312") || charset == QLatin1String("GB18030")) {
        const TextCodec::DecodeResult gbk = TextCodec::decodeGbk(bytes);
        if (gbk.ok)
            return gbk.text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        const TextCodec::DecodeResult gbk = TextCodec::decodeGbk(bytes);
        if (gbk.ok)
            return gbk.text;
    }
    return text;
}

// Splits a structured value at unescaped ';' and undoes the escapes of each part.
QStringList components(const QString& value, QChar separator = u';')
{
    QStringList parts;
    QString current;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash takes the next character literally, with n or N meaning a newline, so
        // "a\;b;c" gives ["a;b", "c"]. A backslash at the very end stays an ordinary character.
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            current += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else if (c == separator) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is always appended, so an empty value gives one empty part and "a;" gives
    // ["a", ""].
    parts << current;
    return parts;
}

QString unescaped(const QString& value)
{
    // Splitting at QChar(0) and joining the parts with nothing leaves the value whole with its
    // escapes undone.
    return components(value, QChar(0)).join(QString());
}

QString dateOf(const QString& value)
{
    // Only the date part is read. "1990-03-15" matches the first format, and "19900315T000000"
    // fails it but matches yyyyMMdd on its first eight characters; both give "1990-03-15".
    // Anything else gives an empty string.
    const QString v = value.trimmed().left(10);
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyyMMdd")}) {
        const QDate d = QDate::fromString(v.left(format.size()), format);
        if (d.isValid())
            return d.toString(Qt::ISODate);
    }
    return {};
}

void apply(VCardContact& c, const Property& p)
{
    const QString text = decodeText(p);
    // Unknown property names fall through every branch and are dropped. Later occurrences
    // overwrite single fields, except EMAIL, where the first one is kept.
    if (p.name == QLatin1String("UID"))
        c.uid = unescaped(text).trimmed();
    else if (p.name == QLatin1String("FN"))
        c.formattedName = unescaped(text).trimmed();
    else if (p.name == QLatin1String("N")) {
        const QStringList parts = components(text);
        c.familyName = parts.value(0).trimmed();
        c.givenName = parts.value(1).trimmed();
    } else if (p.name == QLatin1String("TEL")) {
        QString number = unescaped(text).trimmed();
        // The URI form "tel:..." loses its scheme prefix before the empty check.
        if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number = number.mid(4);
        if (!number.isEmpty())
            c.phones.append({number, types(p)});
    } else if (p.name == QLatin1String("ADR")) {
        // Chinese addresses read from the largest part down: country, region, city, street, then
        // the extended part and the post-office box; the postal code has a field of its own.
        const QStringList parts = components(text);
        QString line;
        // The parts are joined with no separator, and the postal code at index 5 is never used.
        for (int index : {6, 4, 3, 2, 1, 0})
            line += parts.value(index).trimmed();
        if (!line.isEmpty())
            c.addresses.append({line, types(p)});
    } else if (p.name == QLatin1String("BDAY"))
        c.birthday = dateOf(text);
    else if (p.name == QLatin1String("EMAIL") && c.email.isEmpty())
        c.email = unescaped(text).trimmed();
    else if (p.name == QLatin1String("ORG"))
        c.organisation = components(text).value(0).trimmed();
    else if (p.name == QLatin1String("TITLE"))
        c.title = unescaped(text).trimmed();
    else if (p.name == QLatin1String("NOTE"))
        c.note = unescaped(text);
    else if (p.name == QLatin1String("URL"))
        c.url = unescaped(text).trimmed();
    else if (p.name == QLatin1String("GENDER") || p.name == QLatin1String("X-GENDER")) {
        const QString g = components(text).value(0).trimmed().toUpper();
        // Matches an M or F prefix such as MALE or FEMALE, which covers what write() produces, or
        // the Chinese characters; any other value leaves gender as it was.
        if (g.startsWith(u'M') || g == QStringLiteral("男"))
            c.gender = QStringLiteral("M");
        else if (g.startsWith(u'F') || g == QStringLiteral("女"))
            c.gender = QStringLiteral("F");
    } else if (p.name == QLatin1String("CATEGORIES")) {
        for (const QString& category : components(text, u','))
            if (!category.trimmed().isEmpty())
                c.categories << category.trimmed();
    }
}

QString escaped(QString text)
{
    // Backslashes go first so the escapes added below are not doubled. "\r\n" is replaced before a
    // lone \n or \r, so a Windows line break becomes one \n, not two.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u';', QStringLiteral("\\;"));
    text.replace(u',', QStringLiteral("\\,"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\n"));
    return text;
}

// A content line folded at 75 octets, never inside a UTF-8 sequence.
QByteArray folded(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    int lineLength = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes.at(i));
        if ((lead & 0xC0) == 0x80) { // the rest of a character, kept with its first byte
            out += bytes.at(i);
            ++lineLength;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The whole character must fit: at lineLength 73, a three-byte CJK character (73 + 3 > 75)
        // moves to a new line, which starts at length 1 to count its leading space.
        if (lineLength + length > 75) {
            out += "\r\n ";
            lineLength = 1;
        }
        out += bytes.at(i);
        ++lineLength;
    }
    return out + "\r\n";
}

} // namespace

QList<VCardContact> VCard::parse(const QByteArray& bytes, int* broken)
{
    QList<VCardContact> contacts;
    std::optional<VCardContact> current;
    int unfinished = 0;
    QByteArray data = bytes;
    // A UTF-8 byte-order mark is removed so the first line still parses as BEGIN.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    for (const QByteArray& line : unfold(data)) {
        const std::optional<Property> p = parseLine(line);
        if (!p)
            continue;
        if (p->name == QLatin1String("BEGIN") && p->value.trimmed().toUpper() == "VCARD") {
            // A BEGIN inside an open card counts that card as unfinished and drops it. An END with
            // no open card does nothing, and properties outside any card are ignored.
            if (current)
                ++unfinished;
            current = VCardContact{};
        } else if (p->name == QLatin1String("END") && p->value.trimmed().toUpper() == "VCARD") {
            if (current)
                contacts << *current;
            current.reset();
        } else if (current) {
            apply(*current, *p);
        }
    }
    // A card still open at the end of the data is counted as unfinished too.
    if (current)
        ++unfinished;
    if (broken)
        *broken = unfinished;
    return contacts;
}

QByteArray VCard::write(const QList<VCardContact>& contacts)
{
    QByteArray out;
    for (const VCardContact& c : contacts) {
        // FN and N are written even when empty, each with CRLF line ends like every line here.
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        if (!c.uid.isEmpty())
            out += folded(QStringLiteral("UID:") + escaped(c.uid));
        out += folded(QStringLiteral("FN:") + escaped(c.formattedName));
        out += folded(QStringLiteral("N:") + escaped(c.familyName) + u';' + escaped(c.givenName) + QStringLiteral(";;;"));
        for (const VCardContact::Phone& phone : c.phones) {
            const QString type = phone.types.isEmpty() ? QString() : QStringLiteral(";TYPE=") + phone.types.join(u',');
            out += folded(QStringLiteral("TEL") + type + u':' + escaped(phone.number));
        }
        for (const VCardContact::Address& a : c.addresses) {
            const QString type = a.types.isEmpty() ? QString() : QStringLiteral(";TYPE=") + a.types.join(u',');
            // The address text goes into the street slot (index 2) of ADR's seven parts, so
            // parse() reads it back as the same text.
            out += folded(QStringLiteral("ADR") + type + QStringLiteral(":;;") + escaped(a.text) + QStringLiteral(";;;;"));
        }
        if (!c.birthday.isEmpty())
            out += folded(QStringLiteral("BDAY:") + c.birthday);
        if (!c.email.isEmpty())
            out += folded(QStringLiteral("EMAIL;TYPE=INTERNET:") + escaped(c.email));
        if (!c.organisation.isEmpty())
            out += folded(QStringLiteral("ORG:") + escaped(c.organisation));
        if (!c.title.isEmpty())
            out += folded(QStringLiteral("TITLE:") + escaped(c.title));
        if (!c.url.isEmpty())
            out += folded(QStringLiteral("URL:") + escaped(c.url));
        if (!c.gender.isEmpty())
            out += folded(QStringLiteral("X-GENDER:") + (c.gender == QLatin1String("F") ? QStringLiteral("Female")
                                                                                          : QStringLiteral("Male")));
        if (!c.note.isEmpty())
            out += folded(QStringLiteral("NOTE:") + escaped(c.note));
        if (!c.categories.isEmpty()) {
            QStringList list;
            for (const QString& category : c.categories)
                list << escaped(category);
            // Each category is escaped, so a comma inside one becomes \, and the joining commas
            // stay the only separators, matching how apply() splits them.
            out += folded(QStringLiteral("CATEGORIES:") + list.join(u','));
        }
        out += "END:VCARD\r\n";
    }
    return out;
}
