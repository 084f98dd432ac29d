// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/IniFile.h"

#include "common/PrivateFiles.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Section and key names are compared without regard to case, so "[Main]" and "[MAIN]" name the
// same section and "Port" matches "port".
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Either character would turn one written line into two when the file is read back, so writeString
// refuses names and values that contain one.
bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Escapes each character below 0x20 and DEL as two hex digits, so a tab becomes "\x09". The cut
// takes the first 60 source characters before escaping, so the result can be longer than 60. The
// ellipsis is added only when the text itself is longer than 60.
QString IniFile::shownValue(const QString& text)
{
    QString shown;
    for (QChar c : text.left(60)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return text.size() > 60 ? shown + QStringLiteral("…") : shown;
}

// A file that cannot be read does not stop construction; the failure is left in lastError() and
// isWritable().
IniFile::IniFile(QString path) : m_path(std::move(path))
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

bool IniFile::load()
{
    QMutexLocker lock(&m_mutex);
    return loadLocked();
}

QString IniFile::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

// Refreshes first, so the answer describes the file as it is on disk now, not as it was at the
// last load.
bool IniFile::isWritable() const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return m_writable;
}

// Inode, size and modification time to the nanosecond identify one version of the file. A failed
// stat, as for a missing file, gives the default Stamp with exists false. A file that was
// replaced, touched or deleted therefore compares unequal to the loaded one.
IniFile::Stamp IniFile::currentStamp() const
{
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return Stamp{};
    return Stamp{true, qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                 qint64(st.st_mtim.tv_nsec)};
}

// The caller must hold m_mutex. Reloading only on a changed stamp keeps repeated reads from
// parsing the file each time.
void IniFile::refreshLocked() const
{
    if (currentStamp() != m_stamp)
        loadLocked();
}

// Resets every piece of loaded state before reading, so an error from an earlier load does not
// linger after the file is repaired. A missing file leaves no lines and stays writable.
bool IniFile::loadLocked() const
{
    m_lines.clear();
    m_writable = true;
    m_loadError.clear();
    m_lastError.clear();
    m_stamp = currentStamp();
    if (!m_stamp.exists)
        return true;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_writable = false;
        m_loadError = QStringLiteral("无法读取配置文件 %1：%2").arg(shownPath(m_path), file.errorString());
        m_lastError = m_loadError;
        return false;
    }
    QByteArray bytes = file.readAll();
    // A byte-order mark says the file was saved as UTF-8 (by an editor); without one it is GBK.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    if (utf8)
        bytes.remove(0, 3);
    // GBK trail bytes are never below 0x40, so a '\n' byte always ends a line and each line can
    // be decoded on its own; that also tells the user which line is damaged.
    QList<QByteArray> rawLines = bytes.split('\n');
    // A file ending in '\n' splits into one extra empty element: "a\nb\n" gives ["a", "b", ""].
    // Without this, each rewrite would add a blank line.
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast();
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QByteArray raw = rawLines[i];
        // Lines ending in "\r\n" lose the '\r' here; saveLocked writes "\r\n" back after every
        // line.
        if (raw.endsWith('\r'))
            raw.chop(1);
        const TextCodec::DecodeResult decoded = utf8 ? TextCodec::decodeUtf8(raw) : TextCodec::decodeGbk(raw);
        Line line;
        line.text = decoded.text;
        if (!decoded.ok) {
            // Only the first undecodable line is named in the message. The number is 1-based, as
            // an editor shows it.
            if (m_writable) {
                m_writable = false;
                m_loadError = QStringLiteral("配置文件 %1 含有无法识别的字符（第 %2 行）")
                                  .arg(shownPath(m_path))
                                  .arg(i + 1);
                m_lastError = m_loadError;
            }
            // An undecodable line keeps kind Other, so lookups never match it. Because the file is
            // then not writable, saveLocked never writes that decoded guess back.
            m_lines.append(line); // unreadable: kept as an opaque line
            continue;
        }
        const QString t = line.text.trimmed();
        // The name runs from after '[' to the first ']', or to the end when there is none: "[ Main
        // ] ; note" gives "Main".
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            line.kind = Line::Kind::Section;
            line.name = t.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (!t.startsWith(u';') && !t.startsWith(u'#')) {
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0 && !t.left(eq).trimmed().isEmpty()) {
                line.kind = Line::Kind::Entry;
                line.name = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        m_lines.append(line);
    }
    // Returns false after a decoding failure even though the readable lines were kept and can
    // still be read.
    return m_writable;
}

// Returns the first header with that name, which makes the first occurrence of a repeated section
// the one that is read. The caller must hold m_mutex.
qsizetype IniFile::findSection(const QString& section) const
{
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, wanted))
            return i;
    return -1;
}

// Returns the index of the next header, or the line count at the end of the file. Entries above
// the first header belong to no section and are never found.
qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

// The pointer goes into m_lines, so it is valid only while the lock is held and no reload happens.
const IniFile::Line* IniFile::findEntry(const QString& section, const QString& key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return nullptr;
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Entry && sameName(m_lines[i].name, wanted))
            return &m_lines[i];
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    const Line* entry = findEntry(section, key);
    if (!entry)
        return defaultValue;
    const QString& v = entry->value;
    // Strips only a matching pair, so the value `"a'` stays as written. A lone `"` is kept because
    // it is shorter than two characters.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// readString takes and releases the lock itself; the lock is taken again below only to record the
// problem. Parsing into 64 bits lets "2147483648" convert and then fail the range test, so it is
// reported rather than wrapped. "0x1F" gives 31. "-0x5" fails, because only a leading "0x" selects
// base 16.
int IniFile::readInt(const QString& section, const QString& key, int defaultValue, int minimum, int maximum) const
{
    const QString text = readString(section, key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    qlonglong value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    if (ok && value >= minimum && value <= maximum)
        return int(value);

    const QString range = minimum == INT_MIN && maximum == INT_MAX
                              ? QStringLiteral("整数")
                              : QStringLiteral("%1 到 %2 之间的整数").arg(minimum).arg(maximum);
    const QString message = QStringLiteral("配置文件 %1 中 [%2] 的 %3 的值“%4”不是%5，已改用默认值 %6。")
                                .arg(shownPath(m_path), shownValue(section), shownValue(key), shownValue(text), range,
                                     QString::number(defaultValue));
    // The handler is copied under the lock and called after the lock is released. A handler that
    // calls back into this object, for example problems(), would otherwise deadlock on the
    // non-recursive QMutex.
    std::function<void(const QString&)> handler;
    {
        QMutexLocker lock(&m_mutex);
        // The message includes the value, so the same key is reported again if it later holds a
        // different bad value.
        if (m_problems.contains(message))
            return defaultValue;
        m_problems << message;
        handler = m_problemHandler;
    }
    if (handler)
        handler(message);
    return defaultValue;
}

void IniFile::setProblemHandler(std::function<void(const QString&)> handler)
{
    QMutexLocker lock(&m_mutex);
    m_problemHandler = std::move(handler);
}

QStringList IniFile::problems() const
{
    QMutexLocker lock(&m_mutex);
    return m_problems;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Words such as "true" are not integers, so they give the default and are reported.
    return readInt(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::hasSection(const QString& section) const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return findEntry(section, key) != nullptr;
}

// Names repeated in another case are listed once, with the spelling of their first occurrence.
QStringList IniFile::sectionNames() const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    QStringList names;
    for (const Line& line : std::as_const(m_lines)) {
        if (line.kind != Line::Kind::Section)
            continue;
        bool seen = false;
        for (const QString& n : std::as_const(names))
            seen = seen || sameName(n, line.name);
        if (!seen)
            names << line.name;
    }
    return names;
}

// Lists only the keys of the first section with that name, matching what readString can reach.
QStringList IniFile::keyNames(const QString& section) const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    QStringList names;
    const qsizetype header = findSection(section);
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind != Line::Kind::Entry)
            continue;
        bool seen = false;
        for (const QString& n : std::as_const(names))
            seen = seen || sameName(n, m_lines[i].name);
        if (!seen)
            names << m_lines[i].name;
    }
    return names;
}

// The caller must hold m_mutex. loadLocked also clears m_lastError, so a successful write leaves
// lastError() empty.
bool IniFile::update(const std::function<bool(QVector<Line>&)>& change)
{
    // Always start from the file as it is now, so that changes another object wrote since our
    // last look are kept.
    loadLocked();
    if (!m_writable) {
        m_lastError = m_loadError + QStringLiteral("，修改未保存");
        return false;
    }
    // `change` works on a copy, so a failed save leaves the loaded state alone; the copy starts
    // identical to m_lines, so positions found with findSection() hold for it.
    QVector<Line> lines = m_lines;
    if (!change(lines))
        return true; // nothing to change
    return saveLocked(lines);
}

// Every line is written with "\r\n" and encoded as GBK without a byte-order mark, even when the
// file was read as UTF-8.
bool IniFile::saveLocked(const QVector<Line>& lines)
{
    QString text;
    for (const Line& line : lines) {
        text += line.text;
        text += QLatin1String("\r\n");
    }
    const TextCodec::EncodeResult encoded = TextCodec::encodeGbk(text);
    if (!encoded.ok) {
        m_lastError =
            QStringLiteral("无法保存配置文件 %1：内容含有 GBK 编码无法表示的字符").arg(shownPath(m_path));
        return false;
    }
    QString reason;
    if (!PrivateFiles::saveWhole(m_path, encoded.bytes, &reason)) {
        m_lastError = QStringLiteral("无法保存配置文件 %1：%2").arg(shownPath(m_path), reason);
        return false;
    }
    m_lines = lines;
    // Taking the new stamp keeps the next read from reloading the file this object has just
    // written.
    m_stamp = currentStamp();
    m_lastError.clear();
    return true;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QMutexLocker lock(&m_mutex);
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // Each refused character would change how the line parses on reload. A ']' ends the header
    // early. A '=' in a key moves the split. A key starting with '[', ';' or '#' would read as a
    // header or a comment.
    if (s.isEmpty() || s.contains(u']') || hasLineBreak(s) || k.isEmpty() || k.contains(u'=') ||
        k.startsWith(u'[') || k.startsWith(u';') || k.startsWith(u'#') || hasLineBreak(k) ||
        hasLineBreak(value)) {
        m_lastError =
            QStringLiteral("无法保存配置文件 %1：节名、键名或值含有不能保存的字符").arg(shownPath(m_path));
        return false;
    }
    return update([&](QVector<Line>& lines) {
        const qsizetype header = findSection(s);
        if (header < 0) {
            // A new section and its entry are appended at the end of the file.
            lines.append(Line{Line::Kind::Section, QLatin1Char('[') + s + QLatin1Char(']'), s, {}});
            lines.append(Line{Line::Kind::Entry, k + QLatin1Char('=') + value, k, value.trimmed()});
            return true;
        }
        const qsizetype end = sectionEnd(header);
        // Starting at the header places a new key right after the last existing entry, ahead of
        // trailing comments or blank lines. In a section without entries it goes directly after
        // the header. For a header at 4, entries at 5 and 6 and a blank line at 7, the key is
        // inserted at 7.
        qsizetype lastEntry = header;
        for (qsizetype i = header + 1; i < end; ++i) {
            if (lines[i].kind != Line::Kind::Entry)
                continue;
            // Only the first match is rewritten; later duplicates remain but are never read. The
            // rebuilt line drops spacing such as "Key = old".
            if (sameName(lines[i].name, k)) {
                // Keep the key as the file spells it.
                lines[i].text = lines[i].name + QLatin1Char('=') + value;
                lines[i].value = value.trimmed();
                return true;
            }
            lastEntry = i;
        }
        lines.insert(lastEntry + 1,
                     Line{Line::Kind::Entry, k + QLatin1Char('=') + value, k, value.trimmed()});
        return true;
    });
}

bool IniFile::writeInt(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Only the first section with that name is searched; repeated sections keep their entries.
bool IniFile::removeKey(const QString& section, const QString& key)
{
    QMutexLocker lock(&m_mutex);
    return update([&](QVector<Line>& lines) {
        const qsizetype header = findSection(section);
        if (header < 0)
            return false;
        // Duplicates go too: afterwards the key reads as missing.
        const qsizetype before = lines.size();
        const auto first = lines.begin() + header + 1;
        const auto last = lines.begin() + sectionEnd(header);
        lines.erase(std::remove_if(first, last,
                                   [&](const Line& l) {
                                       return l.kind == Line::Kind::Entry && sameName(l.name, key.trimmed());
                                   }),
                    last);
        // An unchanged size means no entry matched, so update writes nothing and reports success.
        return lines.size() != before;
    });
}

// Removes every section with that name, each together with all lines up to the next header,
// comments included.
bool IniFile::removeSection(const QString& section)
{
    QMutexLocker lock(&m_mutex);
    return update([&](QVector<Line>& lines) {
        bool removed = false;
        for (qsizetype i = 0; i < lines.size();) {
            if (lines[i].kind == Line::Kind::Section && sameName(lines[i].name, section.trimmed())) {
                qsizetype end = i + 1;
                while (end < lines.size() && lines[end].kind != Line::Kind::Section)
                    ++end;
                // The index is not advanced after a removal, because the next line has moved to
                // position i.
                lines.remove(i, end - i);
                removed = true;
            } else {
                ++i;
            }
        }
        return removed;
    });
}
