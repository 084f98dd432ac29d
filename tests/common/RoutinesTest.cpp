// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Routines.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

TEST(Routines, DigitsOnlyKeepsAsciiDigitsInOrder)
{
    // Each case pairs UTF-8 input with the digits expected from it. Only ASCII 0 to 9 survive, in
    // their original order. For example, "tel:138\t0000-1111x" loses the letters, the tab, the
    // hyphen and the x, leaving 13800001111.
    struct Case
    {
        const char* text; // UTF-8
        const char* digits;
    };
    const Case cases[] = {
        {"+86 (0591) 8765-4321", "86059187654321"},
        {"", ""},
        {"no digits", ""},
        {"１３８ 0012", "0012"}, // full-width digits are not digits here
        {"tel:138\t0000-1111x", "13800001111"},
        {"٣4", "4"}, // nor are other scripts' digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitsOnly(QString::fromUtf8(c.text)), QString::fromLatin1(c.digits)) << c.text;
}

// NumberInList splits the list at every character that is not an ASCII digit and compares each run
// of digits, read as a number, with n. So "03" matches 3, while "13" does not. An empty list, or
// one made only of separators, matches nothing.
TEST(Routines, NumberInListComparesEveryListedNumber)
{
    struct Case
    {
        int n;
        const char* list; // UTF-8
        bool expected;
    };
    // For -3 in "-3", the minus sign is a separator, so only the run "3" is read; -3 is never
    // found, but 3 is. "99999999999" is beyond int range, so that run matches nothing, and the
    // scan still reaches 2147483647 after the comma.
    const Case cases[] = {
        {3, "1,3", true},
        {3, "3", true},
        {3, "13", false},
        {1, "", false},
        {4, "1,3,4", true}, // the last number counts too
        {1, "1,3,4", true},
        {2, "1,3,4", false},
        {3, " 1, 3 ", true},
        {3, "1;3", true}, // any non-digit separates
        {3, "1 3", true},
        {3, "1、3", true},
        {3, "x3y", true},
        {3, "03", true},
        {0, "0", true},
        {0, ",,,", false},
        {3, "１,３", false}, // full-width digits are separators, not numbers
        {-3, "-3", false},   // the minus sign is a separator: only 3 is listed
        {3, "-3", true},
        {2147483647, "99999999999,2147483647", true}, // an oversized run matches nothing, the scan goes on
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberInList(c.n, QString::fromUtf8(c.list)), c.expected)
            << c.n << " in \"" << c.list << "\"";
}

TEST(Routines, ZeroPadFillsToTheWidth)
{
    struct Case
    {
        int value;
        int width;
        const char* expected;
    };
    // ZeroPad left-fills with zeros up to the width. A width of zero or less, or a value already
    // that wide, comes back unpadded. A width of 20 is cut to 11, the length of "-2147483648". For
    // -5 at width 3, the sign takes one place and "05" the other two. For INT_MAX at width 11, the
    // ten digits get one leading zero.
    const Case cases[] = {
        {7, 2, "07"},
        {5, 2, "05"},
        {2009, 4, "2009"},
        {12345, 2, "12345"}, // wider than the field: unpadded
        {0, 3, "000"},
        {7, 0, "7"},
        {7, -2, "7"},
        {7, 20, "00000000007"}, // at most 11 characters
        {-5, 3, "-05"},         // the sign leads and counts towards the width
        {-5, 1, "-5"},
        {-123, 3, "-123"},
        {std::numeric_limits<int>::min(), 11, "-2147483648"},
        {std::numeric_limits<int>::max(), 11, "02147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeroPad(c.value, c.width), QString::fromLatin1(c.expected)) << c.value << "/" << c.width;
}

namespace {

// Each test gets its own temporary directory, which QTemporaryDir deletes along with the fixture.
// read() returns the "<missing>" marker for a file it cannot open, so an absent file never equals
// any expected content, not even empty content.
class CopyFileContentsTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // A failed ASSERT inside this void helper only returns from the helper; the calling test keeps
    // running.
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const char* name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CopyFileContentsTest, CopiesEveryByteAndReplacesAnExistingDestination)
{
    QByteArray data;
    // 7 is odd, so i * 7 % 256 runs through all 256 byte values in every 256 consecutive bytes.
    for (int i = 0; i < 700000; ++i) // more than one chunk, every byte value
        data += char(i * 7 % 256);
    write("prompt.wav", data);
    // The destination starts longer than the source. Requiring an exact match afterwards shows
    // that the copy truncates the file instead of overwriting its start and leaving a tail.
    write("old.wav", "previous, longer content that must not survive");
    EXPECT_EQ(CopyFileContents(path("prompt.wav"), path("old.wav")), QString());
    EXPECT_EQ(read("old.wav"), data);

    write("empty.wav", QByteArray());
    EXPECT_EQ(CopyFileContents(path("empty.wav"), path("new.wav")), QString());
    EXPECT_EQ(read("new.wav"), QByteArray());
}

// Each failure message must name the offending file or folder. b.wav keeping "BBBB" shows that a
// source which cannot be read stops the copy before the destination is touched.
TEST_F(CopyFileContentsTest, FailuresAreReportedAndDestroyNothing)
{
    write("a.wav", "AAAA");
    write("b.wav", "BBBB");

    const QString missingSource = CopyFileContents(path("missing.wav"), path("b.wav"));
    EXPECT_FALSE(missingSource.isEmpty());
    EXPECT_TRUE(missingSource.contains(QStringLiteral("missing.wav"))) << missingSource.toStdString();
    EXPECT_EQ(read("b.wav"), "BBBB");

    const QString missingFolder = CopyFileContents(path("a.wav"), path("no/such/dir/a.wav"));
    EXPECT_FALSE(missingFolder.isEmpty());
    EXPECT_TRUE(missingFolder.contains(QStringLiteral("no/such/dir"))) << missingFolder.toStdString();

    // Copying a file onto itself would truncate it before reading it.
    EXPECT_FALSE(CopyFileContents(path("a.wav"), path("a.wav")).isEmpty());
    // "/./" spells the same file differently, so the copy has to recognise it as the same file
    // even though the path strings differ.
    EXPECT_FALSE(CopyFileContents(path("a.wav"), m_dir.path() + "/./a.wav").isEmpty());
    EXPECT_EQ(read("a.wav"), "AAAA");
}
