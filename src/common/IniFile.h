// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>
#include <climits>
#include <functional>

// A Windows-style INI file in GBK: "[section]" headers and "key=value" lines. Sections and keys
// match without regard to case, and the first occurrence wins. Values are read trimmed, and a
// value wrapped in a matching pair of single or double quotes is read without them. Every other
// line (comments, blank lines, lines without "=") is kept in place when the file is rewritten.
//
// Each write goes to disk at once, atomically, after re-reading the file, so that two objects
// (or another program) working on the same file do not undo each other's changes; a missing
// file is created by the first write. Reads see changes made to the file since the last read.
// The object may be shared between threads.
//
// A file that starts with a UTF-8 byte-order mark, as some editors save it, is read as UTF-8; a
// rewrite stores it in GBK, the program's own encoding, without the mark.
//
// A file holding bytes that are not GBK (or not UTF-8, after the mark) is never rewritten: the program would
// otherwise store its guess of those bytes for good. Loading it sets lastError() and writes fail; the lines
// that can be read still give their values.
class IniFile
{
public:
    explicit IniFile(QString path);
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString path() const { return m_path; }
    // Reads the file again. A missing file is empty and not an error. False (with lastError())
    // when the file cannot be read or holds bytes that are not GBK.
    bool load();
    // The message of the last failed load or write, for the user; empty after a success.
    QString lastError() const;
    // False while the file on disk cannot be read or is not valid GBK.
    bool isWritable() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The one rule for every integer key: a whole number, decimal or hexadecimal with "0x",
    // between `minimum` and `maximum`. A missing or empty key gives the default quietly; any other
    // value ("abc", "2.5", "2147483648", out of range) gives the default and is reported once, with
    // the key and the file named, through the problem handler.
    int readInt(const QString& section, const QString& key, int defaultValue, int minimum = INT_MIN,
                int maximum = INT_MAX) const;
    // An integer key: 0 is false, anything else true; not an integer gives the default (reported).
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Receives each distinct refused value's message (Chinese), on the thread that read it. Without
    // a handler the messages are only kept in problems().
    void setProblemHandler(std::function<void(const QString&)> handler);
    // Every message reported so far, oldest first.
    QStringList problems() const;

    // A text read from a file as it may appear in a message: control characters (NUL bytes
    // included) shown as "\xNN", cut to a readable length.
    static QString shownValue(const QString& text);

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;

    // False (with lastError()) when nothing could be written: a name that cannot be stored
    // (empty key, "=" in a key, "]" in a section, a line break anywhere), text GBK cannot hold,
    // a file that is not valid GBK or cannot be replaced. The file is then left as it was.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);
    // Stored as 1 or 0.
    bool writeBool(const QString& section, const QString& key, bool value);
    // Removing what is not there succeeds without touching the file.
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

private:
    struct Line
    {
        enum class Kind
        {
            Other,
            Section,
            Entry
        };
        Kind kind = Kind::Other;
        QString text;  // the line as it is written to the file, without its line end
        QString name;  // section name or key, trimmed
        QString value; // entry value, trimmed
    };
    struct Stamp
    {
        bool exists = false;
        qint64 inode = 0, size = 0, mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };

    Stamp currentStamp() const;
    bool loadLocked() const;
    void refreshLocked() const;
    const Line* findEntry(const QString& section, const QString& key) const;
    qsizetype findSection(const QString& section) const;
    qsizetype sectionEnd(qsizetype header) const;
    bool saveLocked(const QVector<Line>& lines);
    bool update(const std::function<bool(QVector<Line>&)>& change);

    QString m_path;
    mutable QMutex m_mutex;
    mutable QVector<Line> m_lines;
    mutable Stamp m_stamp;
    mutable bool m_writable = true;
    mutable QString m_loadError;
    mutable QString m_lastError;
    mutable QStringList m_problems;
    std::function<void(const QString&)> m_problemHandler;
};
