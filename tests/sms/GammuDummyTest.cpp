// SPDX-License-Identifier: GPL-3.0-or-later
// The libgammu adapter on the library's own test phone, which keeps its messages as files in a
// folder: what it reads, how the gateway sorts and stores it, and what it deletes.
#include "SmsRig.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "sms/GammuLibrary.h"
#include "sms/SlotEngine.h"
#include "sms/SmsLogs.h"
#include "sms/SmsQueue.h"
#include "sms/SmsRecords.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Writes each UTF-16 code unit as four uppercase hex digits, so "A" (0x41) becomes "0041"; put
// uses this for both the number and the text.
QString ucs2Hex(const QString& text)
{
    QString hex;
    for (QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// By default an unread received message in Unicode coding in folder 1; each put call overrides
// only the fields it names.
struct StoredSms
{
    int folder = 1;
    QString number = {};
    QString text = {};
    QString pdu = QStringLiteral("Deliver");
    QString coding = QStringLiteral("Unicode_No_Compression");
    QString udh = {};
    QString time = QStringLiteral("20260105T080102");
};

class GammuDummyTest : public SmsRig
{
protected:
    // Points the slot at the library's dummy phone, which keeps its messages under phoneFolder;
    // customer 3 owns 13800138000, so messages from that number are stored with the customer's
    // name.
    GammuDummyTest()
    {
        phoneFolder = data.file(QStringLiteral("phone/"));
        slot.port = phoneFolder;
        slot.connection = QStringLiteral("none");
        slot.model = QStringLiteral("dummy");
        QDir().mkpath(phoneFolder + QStringLiteral("sms"));
        data.exec(QStringLiteral("insert into cust_info(cust_id,cust_name) values(3,'李先生')"));
        data.addPhone(3, QStringLiteral("13800138000"), 1);
    }

    // One message file of the test phone: sms/<folder>/<n> in libgammu's SMS backup format.
    void put(int n, const StoredSms& m)
    {
        const QString dir = phoneFolder + QStringLiteral("sms/%1/").arg(m.folder);
        QDir().mkpath(dir);
        // The first arg call fills %1 to %5 from its five strings; each later arg call fills the
        // lowest placeholder left, %6 with the folder and then %7 with the text.
        QString text =
            QStringLiteral("[SMSBackup000]\nPDU = %1\nState = UnRead\nNumber = \"%2\"\nNumberUnicode = %3\n"
                           "DateTime = %4\nCoding = %5\nFolder = %6\nClass = -1\nText00 = %7\n")
                .arg(m.pdu, m.number, ucs2Hex(m.number), m.time, m.coding)
                .arg(m.folder)
                .arg(ucs2Hex(m.text));
        // Only multipart messages get a UDH line.
        if (!m.udh.isEmpty())
            text += QStringLiteral("UDH = %1\n").arg(m.udh);
        QFile f(dir + QString::number(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Names come back sorted, so the lists compare in a fixed order.
    QStringList filesLeft(int folder) const
    {
        return QDir(phoneFolder + QStringLiteral("sms/%1").arg(folder)).entryList(QDir::Files, QDir::Name);
    }
    GammuLibrary library;
    QString phoneFolder;
};

TEST_F(GammuDummyTest, ReadsSortsStoresAndDeletes)
{
    put(1, {.number = QStringLiteral("+8613800138000"),
            .text = QStringLiteral("两行\r\n文字"),
            .time = QStringLiteral("20260105T090000")});
    // A long message whose parts lie on the phone in the wrong order.
    put(2, {.number = QStringLiteral("10086"),
            .text = QStringLiteral("后半"),
            .udh = QStringLiteral("050003AB0202")});
    // Its UDH matches file 2's except for the last byte; the stored text puts this file's part
    // first even though it lies after file 2 on the phone.
    put(3, {.number = QStringLiteral("10086"),
            .text = QStringLiteral("前半"),
            .udh = QStringLiteral("050003AB0201")});
    // Half of another long message: stays until its other part arrives.
    put(4, {.number = QStringLiteral("10010"),
            .text = QStringLiteral("等待"),
            .udh = QStringLiteral("050003070201")});
    // The status report, the 8bit message and the folder-2 draft are missing from the expected
    // contents: none of them is stored.
    put(5, {.number = QStringLiteral("10000"),
            .text = QStringLiteral("r"),
            .pdu = QStringLiteral("Status_Report")});
    put(6,
        {.number = QStringLiteral("10000"), .text = QStringLiteral("b"), .coding = QStringLiteral("8bit")});
    put(1, {.folder = 2,
            .number = QStringLiteral("10000"),
            .text = QStringLiteral("draft"),
            .pdu = QStringLiteral("Submit")});

    auto phone = library.createConnection();
    SlotEngine engine(*phone, slot, general, ini, logs, records, clock);
    ASSERT_TRUE(engine.connectPhone()) << engine.status().text.toStdString();
    EXPECT_EQ(contents(), (QStringList{QStringLiteral("|10086|前半后半|接收"),
                                       QStringLiteral("李先生|13800138000|两行 ~文字|接收")}));
    // Only the lone half stays in folder 1; every other file there, stored or not, is deleted,
    // while the draft in folder 2 is left alone.
    EXPECT_EQ(filesLeft(1), QStringList{QStringLiteral("4")});
    EXPECT_EQ(filesLeft(2), QStringList{QStringLiteral("1")});

    put(7, {.number = QStringLiteral("10010"),
            .text = QStringLiteral("完成"),
            .udh = QStringLiteral("050003070202")});
    // receivePass returns how many messages it stored: the completed pair counts as one.
    EXPECT_EQ(engine.receivePass(), 1);
    EXPECT_EQ(contents().last(), QStringLiteral("|10010|等待完成|接收"));
    // Once joined, both halves are deleted from the phone.
    EXPECT_TRUE(filesLeft(1).isEmpty());
}

TEST_F(GammuDummyTest, SendsAndReportsThePhone)
{
    auto phone = library.createConnection();
    SlotEngine engine(*phone, slot, general, ini, logs, records, clock);
    ASSERT_TRUE(engine.connectPhone());
    EXPECT_TRUE(engine.status().text.startsWith(QStringLiteral("已连接手机:")));
    const PhoneInfo info = engine.phoneInfo();
    EXPECT_FALSE(info.manufacturer.isEmpty());
    EXPECT_FALSE(info.imei.isEmpty());

    general.sendDir = data.path();
    // Enqueues a message of 100 copies of one Chinese character, which sendNext sends and records
    // with the customer's name.
    ASSERT_TRUE(SmsQueue(data.path())
                    .enqueue(QStringLiteral("13800138000"), QString(100, QChar(0x4E2D)), clock.now(), 1,
                             nullptr, nullptr));
    EXPECT_EQ(engine.sendNext(SmsQueue(data.path())), SendOutcome::Sent);
    EXPECT_EQ(contents(), QStringList{QStringLiteral("李先生|13800138000|") + QString(100, QChar(0x4E2D)) +
                                      QStringLiteral("|发送成功")});
    engine.disconnectPhone();
    EXPECT_FALSE(engine.status().connected());
}

TEST_F(GammuDummyTest, AMissingPortIsReportedNotHung)
{
    // An AT connection on a port that does not exist: connectPhone must return false with an
    // unreachable state and its message rather than wait on the port.
    slot.connection = QStringLiteral("at");
    slot.model.clear();
    slot.port = data.file(QStringLiteral("no-such-tty"));
    auto phone = library.createConnection();
    SlotEngine engine(*phone, slot, general, ini, logs, records, clock);
    EXPECT_FALSE(engine.connectPhone());
    EXPECT_EQ(engine.status().state, SlotStatus::State::Unreachable);
    EXPECT_EQ(engine.status().text, QStringLiteral("找不到手机端口"));
}

} // namespace
