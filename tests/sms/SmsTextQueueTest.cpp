// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextCodec.h"
#include "sms/SmsQueue.h"
#include "sms/SmsText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// toOneLine turns the CR of a CR LF pair into a space and the LF into "~". fromOneLine maps "~"
// back to a line feed only, so a CR LF text comes back with a space before its line break. Only
// the +86 prefix is dropped; a number without it, or with another country's prefix, stays as it
// is.
TEST(SmsText, OneLineRulesAndCountryPrefix)
{
    EXPECT_EQ(SmsText::toOneLine(QStringLiteral("第一行\r\n第二行")), QStringLiteral("第一行 ~第二行"));
    EXPECT_EQ(SmsText::fromOneLine(QStringLiteral("a~b")), QStringLiteral("a\nb"));
    EXPECT_EQ(SmsText::withoutCountryPrefix(QStringLiteral("+8613800138000")), QStringLiteral("13800138000"));
    EXPECT_EQ(SmsText::withoutCountryPrefix(QStringLiteral("13800138000")), QStringLiteral("13800138000"));
    EXPECT_EQ(SmsText::withoutCountryPrefix(QStringLiteral("+4412345")), QStringLiteral("+4412345"));
}

// One split expectation: the text, how many parts may be used, whether UCS-2 is expected, and the
// length of each part in UTF-16 code units.
struct SplitCase
{
    const char* name;
    QString text;
    int maxParts;
    bool unicode;
    QList<int> partLengths;
};

TEST(SmsText, SplitsIntoPartsAndCutsToTheLimit)
{
    const QString ascii300(300, QLatin1Char('a'));
    const QString chinese100(100, QChar(0x4E2D));
    // A surrogate pair (U+1F600) straddling the 67-unit boundary of a UCS-2 part.
    const QString pairAtEdge =
        QString(66, QChar(0x4E2D)) + QString::fromUtf8("😀") + QString(10, QChar(0x4E2D));
    // Limits traced: a GSM 7-bit SMS holds 160 characters alone and 153 per part with a header, so
    // 300 'a' in three parts give 153 + 147; UCS-2 holds 70 alone and 67 per part. The pair case
    // has 78 units: 66 plus the pair would be 68, more than 67, so the first part stops at 66 and
    // the second takes 2 + 10 = 12. Eighty '{' take two septets each, 160 in all, which still fits
    // one part.
    const QList<SplitCase> cases = {
        {"300 ASCII, one part allowed: cut to one SMS", ascii300, 1, false, {160}},
        {"300 ASCII, three allowed: all of it", ascii300, 3, false, {153, 147}},
        {"160 ASCII fit one SMS without header", QString(160, QLatin1Char('x')), 3, false, {160}},
        {"Chinese always UCS-2, one part", chinese100, 1, true, {70}},
        {"Chinese in parts of 67", chinese100, 3, true, {67, 33}},
        {"Chinese cut at the limit", QString(300, QChar(0x4E2D)), 3, true, {67, 67, 67}},
        {"a surrogate pair is never split", pairAtEdge, 3, true, {66, 12}},
        {"extension characters count twice", QString(80, QLatin1Char('{')), 1, false, {80}},
        {"empty text is one empty SMS", QString(), 1, false, {0}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SmsText::Split s = SmsText::split(c.text, c.maxParts);
        EXPECT_EQ(s.unicode, c.unicode);
        QList<int> lengths;
        for (const QString& p : s.parts)
            lengths.append(int(p.size()));
        EXPECT_EQ(lengths, c.partLengths);
        // However the text is cut, what is sent must be a prefix of the original text.
        EXPECT_TRUE(c.text.startsWith(s.sentText()));
    }
}

class SmsQueueTest : public ::testing::Test
{
protected:
    // Ends with a slash so a file name can be appended directly.
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    // Asks a fresh queue on the folder for its pending files, so each call sees the folder as it
    // is now; only the file names are kept.
    QStringList names() const
    {
        QStringList n;
        for (const QString& p : SmsQueue(folder()).pending())
            n.append(QFileInfo(p).fileName());
        return n;
    }
    QTemporaryDir m_dir;
    // One fixed timestamp for every enqueue, so names differ only by position and collision
    // suffix.
    const QDateTime m_at{QDate(2007, 4, 12), QTime(14, 5, 9)};
};

TEST_F(SmsQueueTest, NamesNeverCollideAndComeOutInOrder)
{
    const SmsQueue queue(folder());
    // Positions 1 to 3 are queued twice in the same second, then 4 to 10 once: 6 + 7 = 13 files.
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(queue.enqueue(QStringLiteral("1380013800%1").arg(i), QStringLiteral("你好"), m_at, i,
                                      nullptr, nullptr));
    for (int i = 4; i <= 10; ++i)
        ASSERT_TRUE(queue.enqueue(QStringLiteral("1"), QStringLiteral("x"), m_at, i, nullptr, nullptr));
    const QStringList n = names();
    ASSERT_EQ(n.size(), 13);
    // Order is numeric by position: as plain text "_10" would sort right after "_1", yet here it
    // comes last.
    EXPECT_EQ(n.at(0), QStringLiteral("OUTBOX_USER20070412_140509_1.txt"));
    // The same position in the same second: the second confirmation gets its own name.
    EXPECT_EQ(n.at(1), QStringLiteral("OUTBOX_USER20070412_140509_1_2.txt"));
    EXPECT_EQ(n.at(2), QStringLiteral("OUTBOX_USER20070412_140509_2.txt"));
    EXPECT_EQ(n.last(), QStringLiteral("OUTBOX_USER20070412_140509_10.txt"));
    // No half-written file or temporary name is left in the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 13);
    // 0x0077 covers the group and other permission bits of Qt's flags, so group and others must
    // have no access at all.
    EXPECT_EQ(QFile(folder() + n.at(0)).permissions() & 0x0077, QFileDevice::Permissions());
}

TEST_F(SmsQueueTest, FileFormatRoundTripsWithProgress)
{
    QString path;
    ASSERT_TRUE(SmsQueue(folder()).enqueue(QStringLiteral("13800138000"), QStringLiteral("今晚\n加菜"), m_at,
                                           1, &path, nullptr));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is GBK: the number, the message as one line, then 0, each ended by CR LF.
    EXPECT_EQ(f.readAll(), TextCodec::encodeGbk(QStringLiteral("13800138000\r\n今晚~加菜\r\n0\r\n")).bytes);

    QueuedSms sms;
    ASSERT_TRUE(SmsQueue::read(path, &sms, nullptr));
    // A file that was just enqueued has not been started.
    EXPECT_FALSE(sms.started());
    sms.attempts = 1;
    sms.reference = 200;
    sms.partsSent = 2;
    sms.partCount = 3;
    // rewrite takes no path; the progress lands in the file that read() filled the QueuedSms from,
    // so the second read sees it.
    ASSERT_TRUE(SmsQueue::rewrite(sms, nullptr));
    QueuedSms again;
    ASSERT_TRUE(SmsQueue::read(path, &again, nullptr));
    EXPECT_EQ(again.line, QStringLiteral("今晚~加菜"));
    EXPECT_EQ(again.attempts, 1);
    EXPECT_EQ(again.reference, 200);
    EXPECT_EQ(again.partsSent, 2);
    EXPECT_EQ(again.partCount, 3);
}

TEST_F(SmsQueueTest, ANumberThatIsNotOneLineIsRefused)
{
    // An empty number, one holding a line feed, and one holding a CR with "~" must all fail with
    // the same error prefix.
    for (const QString& number : {QString(), QStringLiteral("138\n0"), QStringLiteral("138\r~x")}) {
        QString error;
        EXPECT_FALSE(SmsQueue(folder()).enqueue(number, QStringLiteral("x"), m_at, 1, nullptr, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("收信人号码无效")));
    }
    // A refused number leaves no file behind.
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(SmsQueueTest, UnreadableFilesAreRefusedAndSetAside)
{
    QFile bad(folder() + QStringLiteral("OUTBOX_bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Two 0xFF bytes and a line end, a content the test expects read() to refuse.
    bad.write("\xff\xff\r\n");
    bad.close();
    QueuedSms sms;
    QString error;
    EXPECT_FALSE(SmsQueue::read(bad.fileName(), &sms, &error));
    EXPECT_FALSE(error.isEmpty());
    // setAside puts a BAD_ prefix on the name so pending() no longer lists the file; a non-empty
    // result is taken as success.
    EXPECT_FALSE(SmsQueue::setAside(bad.fileName()).isEmpty());
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("BAD_OUTBOX_bad.txt")));
}

} // namespace
