// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's rules and its way into the queue and out of the phone.
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "sms/SmsGateway.h"
#include "sms/SmsQueue.h"
#include "sms/SmsText.h"
#include "sms/ui/TFrmSendSMS.h"
#include "support/FakeGsmLibrary.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SmsComposerText, TheByteLimitCountsChineseTwice)
{
    struct Case
    {
        QString text;
        int bytes;
        QString cut; // cutToBytes(text, 138)
    };
    // In the composer's count, an ASCII character counts 1 byte and a Chinese one counts 2,
    // against ComposerByteLimit. A single cut that leaves exactly 138 is used throughout.
    const QString ascii138(138, QLatin1Char('a'));
    const QString chinese69(69, QChar(0x5916));
    const QString emoji = QString::fromUtf8("😀");
    const QList<Case> cases = {
        {ascii138, 138, ascii138},
        {ascii138 + QLatin1Char('b'), 139, ascii138},
        {chinese69, 138, chinese69},
        {chinese69 + QLatin1Char('x'), 139, chinese69},
        // 137 bytes, then a Chinese character that no longer fits whole.
        {QString(137, QLatin1Char('a')) + QChar(0x5916), 139, QString(137, QLatin1Char('a'))},
        // A surrogate pair is one character and is never split.
        {QString(136, QLatin1Char('a')) + emoji + QLatin1Char('b'), 139,
         QString(136, QLatin1Char('a')) + emoji},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SmsText::composerBytes(c.text), c.bytes) << c.text.size();
        EXPECT_EQ(SmsText::cutToBytes(c.text, SmsText::ComposerByteLimit), c.cut) << c.text.size();
    }
}

TEST(SmsComposerText, ImportKeepsDigitsAndCountsLinesWithoutThem)
{
    // Separators are stripped so only the digits of each number are kept. Three lines carrying no
    // digits are counted as discarded, and a repeated number is kept.
    const SmsText::ImportedNumbers imported = SmsText::importNumbers(
        QByteArray("138-0013-8000\r\n\r\n  \n(139) 0013 9000\n\xc0\xee\xcb\xc4\n13800138000\n"));
    EXPECT_EQ(imported.numbers, (QStringList{QStringLiteral("13800138000"), QStringLiteral("13900139000"),
                                             QStringLiteral("13800138000")}));
    EXPECT_EQ(imported.discarded, 3);
}

class SmsComposerTest : public ::testing::Test
{
protected:
    SmsComposerTest() : ini(data.file(QStringLiteral("Quorvel.ini")))
    {
        // Slot 1 may send, SendInterval 0 lets queued messages go out without a pause, and
        // SMSNumber 2 caps how many parts a message may take.
        ini.writeBool(QStringLiteral("modem1"), QStringLiteral("Send"), true);
        ini.writeString(QStringLiteral("modem1"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0"));
        ini.writeInt(QStringLiteral("general"), QStringLiteral("SendInterval"), 0);
        ini.writeInt(QStringLiteral("general"), QStringLiteral("SMSNumber"), 2);
    }
    // Lists the file names of the messages still pending in the data folder.
    QStringList queued() const
    {
        QStringList names;
        for (const QString& p : SmsQueue(data.path()).pending())
            names << QFileInfo(p).fileName();
        return names;
    }
    TempDataFolder data;
    // The fixed time decides the queue file names that the tests expect.
    VirtualClock clock{QDateTime(QDate(2007, 4, 12), QTime(14, 5, 9))};
    IniFile ini;
    FakeGsmLibrary library;
};

TEST_F(SmsComposerTest, ConfirmedMessageGoesToEveryRecipientAndLeavesThePhoneWithItsLineBreak)
{
    // prepare() hands back the fake phone that the gateway's connection will use, so sent parts
    // can be read after the gateway sends them.
    FakeGsmConnection* phone = library.prepare();
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    TFrmSendSMS composer(gateway);
    auto* send = composer.findChild<QPushButton*>(QStringLiteral("btSend"));
    // Sending stays disabled until there is at least one recipient and some text.
    EXPECT_FALSE(send->isEnabled());

    // Duplicates from different sources are kept.
    composer.presetRecipients({QStringLiteral("13800138000"), QStringLiteral("13900139000")});
    auto* pick = composer.findChild<QPushButton*>(QStringLiteral("btAddPhone"));
    // The pick button works only once a picker is set.
    EXPECT_FALSE(pick->isEnabled());
    composer.setRecipientPicker(
        [](QWidget*) { return std::optional<QStringList>(QStringList{QStringLiteral("13800138000")}); });
    QTest::mouseClick(pick, Qt::LeftButton);
    EXPECT_TRUE(send->isEnabled());
    composer.setText(QStringLiteral("外卖\n已出发"));
    // The text is 5 Chinese characters plus a newline: 5 × 2 + 1 = 11 bytes, which leaves 138 − 11
    // = 127.
    EXPECT_EQ(composer.counterText(), QStringLiteral("还可输入127字节，将分1条短信发送"));
    // Typing past the limit keeps what fits; 90 characters of Chinese take two parts, which the
    // settings allow.
    composer.findChild<QPlainTextEdit*>()->setPlainText(QString(90, QChar(0x5916)));
    // 90 characters would be 180 bytes, so the text is cut to 69 characters, exactly 138 bytes.
    EXPECT_EQ(composer.text(), QString(69, QChar(0x5916)));
    EXPECT_EQ(composer.counterText(), QStringLiteral("还可输入0字节，将分1条短信发送"));
    composer.setText(QStringLiteral("外卖\n已出发"));

    gateway.startConnections();
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(composer.result(), QDialog::Accepted);
    // There is one file per recipient, numbered in recipient order, and the duplicate gets its own
    // file.
    EXPECT_EQ(queued(), (QStringList{QStringLiteral("OUTBOX_USER20070412_140509_1.txt"),
                                     QStringLiteral("OUTBOX_USER20070412_140509_2.txt"),
                                     QStringLiteral("OUTBOX_USER20070412_140509_3.txt")}));
    QueuedSms first;
    ASSERT_TRUE(SmsQueue::read(data.path() + queued().at(0), &first, nullptr));
    // The newline is stored in the queue file as "~".
    EXPECT_EQ(first.line, QStringLiteral("外卖~已出发"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return queued().isEmpty(); }, 5000));
    const QList<OutgoingPart> sent = phone->sentParts();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(1).number, QStringLiteral("13900139000"));
    EXPECT_EQ(sent.at(2).text, QStringLiteral("外卖\n已出发"));
    // The composer keeps both for the next use.
    EXPECT_EQ(composer.recipients().size(), 3);
    EXPECT_EQ(composer.text(), QStringLiteral("外卖\n已出发"));
}

TEST_F(SmsComposerTest, AMessageThatCannotBeQueuedForEveryoneIsQueuedForNobody)
{
    SmsGateway gateway(library, ini, data.path(), data.database().filePath(), clock);
    // Every name the second recipient could take is taken, in the one folder there is.
    const QString stem = data.path() + QStringLiteral("OUTBOX_USER20070412_140509_2");
    QStringList blocking{stem + QStringLiteral(".txt")};
    for (int copy = 2; copy <= 1000; ++copy)
        blocking << stem + QStringLiteral("_%1.txt").arg(copy);
    for (const QString& path : blocking) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList before = queued();

    TFrmSendSMS composer(gateway);
    composer.presetRecipients(
        {QStringLiteral("13800138000"), QStringLiteral("13900139000"), QStringLiteral("13700137000")});
    composer.setText(QStringLiteral("x"));
    ScopedScriptedPrompter prompter;
    QTest::mouseClick(composer.findChild<QPushButton*>(QStringLiteral("btSend")), Qt::LeftButton);
    // The dialog stays open, and the file already written for the first recipient has been removed
    // again, so the queue matches before.
    EXPECT_NE(composer.result(), QDialog::Accepted);
    EXPECT_EQ(queued(), before);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown.at(0).contains(QStringLiteral("没有发送给任何人")))
        << prompter.shown.at(0).toStdString();
    EXPECT_TRUE(prompter.shown.at(0).contains(QStringLiteral("已写入的1个队列文件已删除")));

    // A blank recipient is refused before anything is written.
    prompter.shown.clear();
    // A recipient of only a space is rejected before any file is written. The message names the
    // recipient by position.
    composer.presetRecipients({QStringLiteral("13800138000"), QStringLiteral(" ")});
    QTest::mouseClick(composer.findChild<QPushButton*>(QStringLiteral("btSend")), Qt::LeftButton);
    EXPECT_EQ(queued(), before);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown.at(0).startsWith(QStringLiteral("第2个收信人")));
}

} // namespace
