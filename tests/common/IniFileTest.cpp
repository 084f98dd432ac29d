// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/IniFile.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Each test gets its own temporary folder, so files written by one test never reach another.
class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("conf.ini")) const { return m_dir.filePath(name); }

    // ASSERT_TRUE may only be used in a function returning void. A failed open returns from this
    // helper alone, not from the calling test.
    void writeBytes(const QByteArray& bytes, const QString& name = QStringLiteral("conf.ini")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray bytesOnDisk(const QString& name = QStringLiteral("conf.ini")) const
    {
        QFile f(path(name));
        // A missing file reads as an empty array rather than failing, so tests can compare bytes
        // without checking that the file exists first.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(IniFileTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesItInGbkWithCrlf)
{
    IniFile ini(path());
    // A missing file is not an error: lastError stays empty and every read returns its default.
    EXPECT_TRUE(ini.lastError().isEmpty());
    EXPECT_EQ(ini.readString("productInfo", "productName", "Quorvel"), "Quorvel");
    EXPECT_EQ(ini.readInt("other", "serialNo", 7), 7);
    EXPECT_FALSE(QFile::exists(path())) << "reading must not create the file";

    // The first write creates the file. The expected bytes show sections and keys in the order
    // written, GBK text, and CRLF line ends.
    ASSERT_TRUE(ini.writeString("productInfo", "companyName", QStringLiteral(u"福州美食")));
    ASSERT_TRUE(ini.writeInt("other", "serialNo", 42));
    // 福州美食 in GBK: B8A3 D6DD C3C0 CAB3
    EXPECT_EQ(bytesOnDisk(), QByteArray("[productInfo]\r\ncompanyName=\xb8\xa3\xd6\xdd\xc3\xc0\xca\xb3\r\n"
                                        "[other]\r\nserialNo=42\r\n"));

    // A fresh object has to read the values back from disk, so the round trip does not rely on the
    // first object's memory.
    IniFile again(path());
    EXPECT_EQ(again.readString("productInfo", "companyName"), QStringLiteral(u"福州美食"));
    EXPECT_EQ(again.readInt("other", "serialNo", 0), 42);
}

TEST_F(IniFileTest, MatchesSectionsAndKeysWithoutRegardToCaseAndKeepsTheFileSpelling)
{
    // The file uses LF line ends, mixed-case names, and spaces around the equals sign and after
    // the value.
    writeBytes("[ProductInfo]\nProductName = Old Name \n");
    IniFile ini(path());
    // Lookup ignores case and the value is trimmed, so " Old Name " reads as "Old Name".
    EXPECT_EQ(ini.readString("PRODUCTINFO", "productname"), "Old Name");
    EXPECT_TRUE(ini.hasKey("productinfo", "PRODUCTNAME"));

    ASSERT_TRUE(ini.writeString("productinfo", "PRODUCTNAME", "New"));
    // The rewritten line keeps the file's spelling of the section and key, drops the spaces around
    // "=", and ends in CRLF like every line written.
    EXPECT_EQ(bytesOnDisk(), QByteArray("[ProductInfo]\r\nProductName=New\r\n"));
}

TEST_F(IniFileTest, RewriteKeepsCommentsBlankLinesAndJunkInPlace)
{
    // Comments starting with ";" or "#", blank lines, and a line with no "=" must all survive a
    // rewrite.
    writeBytes("; shop settings\n"
               "\n"
               "[other]\n"
               "# from the installer\n"
               "datapath=/srv/rec\n"
               "this line has no equals sign\n"
               "\n"
               "[print]\n"
               "copies=1\n");
    IniFile ini(path());
    EXPECT_TRUE(ini.lastError().isEmpty()) << "broken lines are not an error";
    ASSERT_TRUE(ini.writeString("other", "debug", "1"));  // new key: after the section's last entry
    ASSERT_TRUE(ini.writeString("print", "copies", "2")); // existing key: replaced in place
    ASSERT_TRUE(ini.writeString("update", "updateaddr", "http://127.0.0.1/")); // new section: at the end
    // Every kept line comes back byte for byte apart from LF turning into CRLF. The new key lands
    // before the junk line, so that line is not counted as the section's last entry.
    EXPECT_EQ(bytesOnDisk(), QByteArray("; shop settings\r\n"
                                        "\r\n"
                                        "[other]\r\n"
                                        "# from the installer\r\n"
                                        "datapath=/srv/rec\r\n"
                                        "debug=1\r\n"
                                        "this line has no equals sign\r\n"
                                        "\r\n"
                                        "[print]\r\n"
                                        "copies=2\r\n"
                                        "[update]\r\n"
                                        "updateaddr=http://127.0.0.1/\r\n"));
}

TEST_F(IniFileTest, TypedReadersFallBackToTheDefaultOnlyWhenTheValueIsNotANumber)
{
    // One section holds every awkward value form; trailing=12abc and lonely=" are the edge cases
    // of number parsing and quote stripping.
    writeBytes("[s]\nint=12\nneg= -3 \nhex=0x1F\nword=abc\nempty=\ntrailing=12abc\nzero=0\ntwo=2\n"
               "quoted=\"  spaced  \"\nsingle='x'\nlonely=\"\n");
    IniFile ini(path());
    struct IntCase
    {
        const char* key;
        int expected;
    };
    // The default here is -1, so an expected -1 means the value was refused. Hex with 0x is
    // accepted (0x1F is 31) and surrounding spaces are trimmed. Any trailing text refuses the
    // whole value rather than reading its leading digits.
    const IntCase ints[] = {{"int", 12},   {"neg", -3},      {"hex", 31},     {"word", -1},
                            {"empty", -1}, {"trailing", -1}, {"missing", -1}, {"zero", 0}};
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.readInt("s", c.key, -1), c.expected) << c.key;

    struct BoolCase
    {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // readBool reads the value as an integer and treats any non-zero one as true. Where no integer
    // can be read, the default comes back, as the two word cases show.
    const BoolCase bools[] = {{"zero", true, false},  {"int", false, true},   {"two", false, true},
                              {"word", true, true},   {"word", false, false}, {"missing", true, true},
                              {"empty", false, false}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(ini.readBool("s", c.key, c.defaultValue), c.expected) << c.key << " " << c.defaultValue;

    EXPECT_EQ(ini.readString("s", "empty", "default"), "") << "a key that is there with no value is empty";
    // A matching pair of double or single quotes is stripped and the spaces inside are kept; a
    // lone quote stays as it is.
    EXPECT_EQ(ini.readString("s", "quoted"), "  spaced  ");
    EXPECT_EQ(ini.readString("s", "single"), "x");
    EXPECT_EQ(ini.readString("s", "lonely"), "\"");
}

TEST_F(IniFileTest, FileWithBytesThatAreNotGbkIsReportedAndNeverRewritten)
{
    // The bytes 0xff 0xfe on the third line are not valid GBK, so the file cannot be decoded as a
    // whole.
    const QByteArray original(
        "[general]\r\nsenddir=out\r\nSMSNumber=\xff\xfe\r\n[modem1]\r\nPort=/dev/ttyUSB0\r\n");
    writeBytes(original);
    IniFile ini(path());
    EXPECT_FALSE(ini.isWritable());
    // The error gives both the line number and the file path.
    EXPECT_TRUE(ini.lastError().contains(QStringLiteral(u"含有无法识别的字符（第 3 行）")))
        << ini.lastError().toStdString();
    EXPECT_TRUE(ini.lastError().contains(path())) << ini.lastError().toStdString();
    // load reports the same failure when it is called again.
    EXPECT_FALSE(ini.load());

    // The readable lines still give their values.
    EXPECT_EQ(ini.readString("general", "senddir"), "out");
    EXPECT_EQ(ini.readString("modem1", "Port"), "/dev/ttyUSB0");

    // Every change is refused while the file is not writable, and the original bytes stay
    // untouched on disk.
    EXPECT_FALSE(ini.writeString("general", "senddir", "elsewhere"));
    EXPECT_FALSE(ini.lastError().isEmpty());
    EXPECT_FALSE(ini.removeSection("modem1"));
    EXPECT_EQ(bytesOnDisk(), original);
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAsItWas)
{
    writeBytes("[s]\r\nk=v\r\n");
    IniFile ini(path());
    struct Case
    {
        const char* section;
        const char* key;
        QString value;
    };
    // Each case breaks the line format or the encoding: a line break in a value, a key with "=" or
    // a leading "[", a section with "]", an empty key or section, and a character GBK cannot hold.
    const Case cases[] = {
        {"s", "k", QStringLiteral("two\nlines")}, {"s", "k", QStringLiteral("cr\rhere")},
        {"s", "a=b", QStringLiteral("v")},        {"s", "", QStringLiteral("v")},
        {"s", "[k", QStringLiteral("v")},         {"s]", "k", QStringLiteral("v")},
        {"", "k", QStringLiteral("v")},           {"s", "k", QStringLiteral(u"表情😀")}, // GBK cannot hold it
    };
    // One object takes every refusal, so each refusal must also leave its in-memory values alone,
    // as the final readString confirms.
    for (const Case& c : cases) {
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.section << "/" << c.key;
        EXPECT_FALSE(ini.lastError().isEmpty());
    }
    EXPECT_EQ(bytesOnDisk(), QByteArray("[s]\r\nk=v\r\n"));
    EXPECT_EQ(ini.readString("s", "k"), "v");

    // The missing folders are not created, so the write fails and lastError says why.
    IniFile inMissingFolder(m_dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_FALSE(inMissingFolder.writeString("s", "k", "v"));
    EXPECT_FALSE(inMissingFolder.lastError().isEmpty());
}

TEST_F(IniFileTest, TwoObjectsOnOneFileDoNotUndoEachOthersWrites)
{
    // Both objects are opened before either one writes, so each write must start from the file as
    // the other left it. Otherwise first's last write would drop second's [other] section.
    IniFile first(path());
    IniFile second(path());
    ASSERT_TRUE(first.writeString("print", "shop", "A"));
    ASSERT_TRUE(second.writeString("other", "debug", "1"));
    ASSERT_TRUE(first.writeString("print", "copies", "2"));
    EXPECT_EQ(second.readString("print", "copies"), "2");
    EXPECT_EQ(first.readString("other", "debug"), "1");
    EXPECT_EQ(bytesOnDisk(), QByteArray("[print]\r\nshop=A\r\ncopies=2\r\n[other]\r\ndebug=1\r\n"));
}

TEST_F(IniFileTest, ListsAndRemovesSectionsAndKeys)
{
    // [a] and [A] name the same section, and X repeats x within it.
    writeBytes("[a]\nx=1\nX=dup\ny=2\n[B]\nz=3\n[A]\nw=4\n");
    IniFile ini(path());
    // Section names come in file order, spelled as first seen; the later [A] heading adds no new
    // name.
    EXPECT_EQ(ini.sectionNames(), (QStringList{"a", "B"}));
    // Key names skip X as a repeat of x, and w under the later [A] heading is not listed either.
    EXPECT_EQ(ini.keyNames("A"), (QStringList{"x", "y"}));
    EXPECT_EQ(ini.readString("a", "x"), "1") << "the first occurrence wins";

    ASSERT_TRUE(ini.removeKey("A", "x"));
    EXPECT_FALSE(ini.hasKey("a", "x")) << "a duplicate must not reappear";
    // removeSection drops both the [a] and the [A] blocks, as the final bytes show.
    ASSERT_TRUE(ini.removeSection("a"));
    EXPECT_FALSE(ini.hasSection("a"));
    // Removing a key from a section that is not there still succeeds.
    EXPECT_TRUE(ini.removeKey("none", "k"));
    EXPECT_EQ(bytesOnDisk(), QByteArray("[B]\r\nz=3\r\n"));
}

TEST_F(IniFileTest, OneRuleForEveryIntegerKeyRefusesAndReportsWhatIsNotAnIntegerInRange)
{
    struct Case
    {
        QByteArray value;
        int expected;
        bool reported;
    };
    // With the range 1 to 64, only integers inside the range are taken. Anything else gives the
    // default 2 and one report, except an empty value, which gives the default silently.
    // 2147483648 is one past the largest int, and the last case puts a zero byte in the middle of
    // the value.
    const std::vector<Case> cases{
        {"8", 8, false},          {" 0x10 ", 16, false},        {"64", 64, false},   {"1", 1, false},
        {"", 2, false},           {"abc", 2, true},             {"2.5", 2, true},    {"2147483648", 2, true},
        {"0", 2, true},           {"65", 2, true},              {"-1", 2, true},     {"3abc", 2, true},
        {QByteArray("x\0y", 3), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // A UTF-8 byte-order mark before the first section does not hide it.
        writeBytes(QByteArray("\xEF\xBB\xBF[other]\r\nsimlines=") + c.value + "\r\n");
        IniFile ini(path());
        QStringList reported;
        // The handler collects each message as it is reported, and problems() keeps the same list
        // on the object.
        ini.setProblemHandler([&](const QString& message) { reported << message; });
        EXPECT_EQ(ini.readInt("other", "simlines", 2, 1, 64), c.expected);
        // The second, identical read checks that a bad value is reported only once per object.
        EXPECT_EQ(ini.readInt("other", "simlines", 2, 1, 64), c.expected);
        ASSERT_EQ(reported.size(), c.reported ? 1 : 0) << "reported once, however often it is read";
        if (c.reported) {
            const QString& message = reported.first();
            EXPECT_TRUE(message.contains("simlines")) << message.toStdString();
            EXPECT_TRUE(message.contains(path())) << message.toStdString();
            // The message must name the key, the file, the allowed range, and the default used in
            // its place.
            EXPECT_TRUE(message.contains("1 到 64 之间的整数")) << message.toStdString();
            EXPECT_TRUE(message.contains("默认值 2")) << message.toStdString();
            EXPECT_FALSE(message.contains(QChar(0))) << "no NUL bytes in messages";
            EXPECT_EQ(ini.problems(), reported);
        }
    }

    // Keys without a range refuse only what is not an integer; booleans are integers too.
    writeBytes("[other]\r\nserialNo=2147483647\r\nmachinePart=yes\r\n");
    // serialNo holds the largest int and has no range, so it is taken. machinePart=yes is not an
    // integer, so readBool falls back to false and reports it.
    IniFile ini(path());
    EXPECT_EQ(ini.readInt("other", "serialNo", 0), 2147483647);
    EXPECT_EQ(ini.readBool("other", "machinePart", false), false);
    ASSERT_EQ(ini.problems().size(), 1);
    EXPECT_TRUE(ini.problems().first().contains("machinePart")) << ini.problems().first().toStdString();
    // A byte-order mark is not written back.
    writeBytes("\xEF\xBB\xBF[other]\r\nvoicebox=sim\r\n");
    IniFile withMark(path());
    EXPECT_EQ(withMark.readString("other", "voicebox"), "sim");
    ASSERT_TRUE(withMark.writeInt("other", "simlines", 3));
    EXPECT_EQ(bytesOnDisk(), "[other]\r\nvoicebox=sim\r\nsimlines=3\r\n");
}

TEST_F(IniFileTest, AFileWithAUtf8MarkIsReadAsUtf8AndRewrittenInGbk)
{
    // "[print]\nshop=百年老店\n" as an editor saves it in UTF-8 with its mark.
    writeBytes(QByteArray("\xEF\xBB\xBF[print]\r\nshop=") + QString("百年老店").toUtf8() + "\r\n");
    IniFile ini(path());
    EXPECT_TRUE(ini.lastError().isEmpty()) << ini.lastError().toStdString();
    EXPECT_EQ(ini.readString("print", "shop"), "百年老店");
    // The write re-encodes the whole file in GBK without the mark, so the bytes of the existing
    // value change too.
    ASSERT_TRUE(ini.writeInt("print", "copies", 2));
    EXPECT_EQ(bytesOnDisk(),
              QByteArray("[print]\r\nshop=") + TextCodec::encodeGbk("百年老店").bytes + "\r\ncopies=2\r\n");
    IniFile again(path());
    EXPECT_EQ(again.readString("print", "shop"), "百年老店");

    // After the mark, bytes that are not UTF-8 (GBK text behind a stray mark) are not guessed.
    writeBytes(QByteArray("\xEF\xBB\xBF[print]\r\nshop=") + TextCodec::encodeGbk("百年老店").bytes + "\r\n");
    // The reader does not fall back to GBK. The undecodable value reads as empty, the file becomes
    // unwritable, and the error names its second line.
    IniFile broken(path());
    EXPECT_EQ(broken.readString("print", "shop"), "");
    EXPECT_FALSE(broken.isWritable());
    EXPECT_TRUE(broken.lastError().contains("第 2 行")) << broken.lastError().toStdString();
    EXPECT_FALSE(broken.writeInt("print", "copies", 2));
}
