// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialHistory.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, so the comparisons fail without a crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE can be used here because the helper returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DialHistory, MostRecentFirstWithoutDuplicates)
{
    DialHistory history;
    history.use("88880001");
    history.use("13900000000");
    // Using a number again moves it to the front instead of adding a second entry.
    history.use("88880001");
    EXPECT_EQ(history.numbers(), QStringList({"88880001", "13900000000"}));
}

TEST(DialHistory, SavesTheTwentyMostRecentAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(DialHistory::fileName());
    DialHistory history;
    // The numbers 8001 to 8025 are used in order. Saving keeps the 20 newest, so the list runs
    // from 8025 down to 8006, with CRLF after each line.
    for (int i = 1; i <= 25; ++i)
        history.use(QString::number(8000 + i));
    ASSERT_TRUE(history.save(path));

    DialHistory again;
    again.load(path);
    ASSERT_EQ(again.numbers().size(), 20);
    EXPECT_EQ(again.numbers().first(), "8025");
    EXPECT_EQ(again.numbers().last(), "8006");
    EXPECT_TRUE(readAll(path).startsWith("8025\r\n8024\r\n"));
}

TEST(DialHistory, FileIsGbkAndEmptyHistoryLeavesItAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(DialHistory::fileName());
    // A GBK file with a blank line and mixed line ends; loading skips the blank line and keeps
    // both numbers.
    writeAll(path, TextCodec::encodeGbk("总机8001\n\n88880002\r\n").bytes);

    DialHistory history;
    history.load(path);
    EXPECT_EQ(history.numbers(), QStringList({"总机8001", "88880002"}));

    DialHistory empty;
    empty.load(dir.filePath("missing.txt"));
    EXPECT_TRUE(empty.numbers().isEmpty());
    // Saving an empty history leaves the existing file exactly as it was, blank line and all.
    ASSERT_TRUE(empty.save(path));
    EXPECT_EQ(TextCodec::decodeGbk(readAll(path)).text, "总机8001\n\n88880002\r\n");

    // Text GBK cannot hold is left out rather than written as a guess.
    history.use("☃");
    // The snowman cannot be written in GBK, so it is left out. The rewrite writes CRLF line ends
    // and no blank line.
    ASSERT_TRUE(history.save(path));
    EXPECT_EQ(TextCodec::decodeGbk(readAll(path)).text, "总机8001\r\n88880002\r\n");

    // A history that cannot be written is reported, not taken as saved.
    QString error;
    // The folder does not exist, so saving fails and the error text starts with the Chinese
    // message.
    EXPECT_FALSE(history.save(dir.filePath("missing/QuickTel.txt"), &error));
    EXPECT_TRUE(error.startsWith("无法保存拨号记录")) << error.toStdString();
}

TEST(DialHistory, BadBytesKeepTheNumbersBeforeThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(DialHistory::fileName());
    // The invalid bytes in the third line stop the reading there, so only 8001 and 8002 are kept;
    // 8004, after the bad bytes, is lost too.
    writeAll(path, QByteArray("8001\r\n8002\r\n80\xff\xff"
                              "03\r\n8004\r\n"));
    DialHistory history;
    history.load(path);
    EXPECT_EQ(history.numbers(), QStringList({"8001", "8002"}));
}

} // namespace
