// SPDX-License-Identifier: GPL-3.0-or-later
// A program killed while it sends loses no queued message and sends no part again that the phone
// had confirmed and the queue file recorded: a child sends three-part messages from a queue and
// is killed with SIGKILL at random moments, then started again on the same queue.
#include "common/Clock.h"
#include "common/IniFile.h"
#include "sms/SlotEngine.h"
#include "sms/SmsLogs.h"
#include "sms/SmsQueue.h"
#include "sms/SmsRecords.h"
#include "support/ChildTest.h"
#include "support/FakeGsmLibrary.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const char* const kQueueVariable = "QUORVEL_SMS_KILL_QUEUE";
const char* const kPhoneLogVariable = "QUORVEL_SMS_KILL_PHONE_LOG";
constexpr int Messages = 30;

// A phone that writes every part it confirms to a file before it answers, as the network would
// have it: what is in that file was sent.
class LoggingPhone : public FakeGsmConnection
{
public:
    explicit LoggingPhone(const QString& path) : m_log(path) { m_log.open(QIODevice::Append); }
    GsmResult sendPart(const OutgoingPart& part, int timeoutSeconds) override
    {
        QThread::msleep(3); // the time a modem takes, for the kill to land between parts
        const GsmResult r = FakeGsmConnection::sendPart(part, timeoutSeconds);
        m_log.write(
            QStringLiteral("%1 %2 %3\n").arg(part.number).arg(part.reference).arg(part.partNumber).toUtf8());
        m_log.flush();
        ::fsync(m_log.handle());
        return r;
    }

private:
    QFile m_log;
};

} // namespace

// The child: runs only when started by the test below.
TEST(SmsSendKill, DISABLED_SendUntilKilled)
{
    const QString queueFolder = qEnvironmentVariable(kQueueVariable);
    if (queueFolder.isEmpty())
        GTEST_SKIP() << "started by SmsSendKill.NoPartIsLostOrSentAgain only";
    TempDataFolder data;
    VirtualClock clock;
    IniFile ini(data.file(QStringLiteral("Quorvel.ini")));
    SmsLogs logs(ini, data.path(), clock);
    SmsRecords records(data.db());
    LoggingPhone phone(qEnvironmentVariable(kPhoneLogVariable));
    SlotSettings slot;
    slot.send = true;
    GatewaySettings general;
    general.programFolder = data.path();
    general.smsNumber = 3;
    SlotEngine engine(phone, slot, general, ini, logs, records, clock);
    ASSERT_TRUE(engine.connectPhone());
    const SmsQueue queue(queueFolder);
    for (;;) {
        const SendOutcome outcome = engine.sendNext(queue);
        ASSERT_TRUE(outcome == SendOutcome::Sent || outcome == SendOutcome::QueueEmpty);
        ChildTest::reportRoundDone();
        if (outcome == SendOutcome::QueueEmpty)
            QThread::sleep(60); // done: waits to be ended
    }
}

TEST(SmsSendKill, NoPartIsLostOrSentAgain)
{
    QTemporaryDir dir;
    const QString queueFolder = dir.path() + QStringLiteral("/queue/");
    const QString phoneLog = dir.path() + QStringLiteral("/phone.log");
    ASSERT_TRUE(QDir().mkpath(queueFolder));
    const SmsQueue queue(queueFolder);
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 0));
    for (int i = 0; i < Messages; ++i)
        ASSERT_TRUE(queue.enqueue(QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')),
                                  QString(150, QChar(0x4E2D)), at, i + 1, nullptr, nullptr));

    QRandomGenerator random(20261214);
    int kills = 0;
    while (!queue.pending().isEmpty() && kills < 40) {
        QProcess child;
        ChildTest::start(child, "SmsSendKill.DISABLED_SendUntilKilled",
                         {{kQueueVariable, queueFolder}, {kPhoneLogVariable, phoneLog}});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray printed;
        ASSERT_TRUE(ChildTest::waitForFirstRound(child, &printed))
            << printed.toStdString() << ChildTest::unreadOutput(child);
        QThread::msleep(random.bounded(40));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        ++kills;
    }
    ASSERT_TRUE(queue.pending().isEmpty()) << "the queue was not worked off in " << kills << " runs";

    // Every part of every message reached the phone, all parts of a message under one reference.
    QFile log(phoneLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QMap<QString, QMap<int, int>> timesSent; // number -> part -> how often
    QMap<QString, QSet<QString>> references;
    int duplicates = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 3)
            continue;
        const QString number = QString::fromLatin1(f.at(0));
        references[number].insert(QString::fromLatin1(f.at(1)));
        if (++timesSent[number][f.at(2).toInt()] > 1)
            ++duplicates;
    }
    ASSERT_EQ(timesSent.size(), Messages);
    for (auto it = timesSent.cbegin(); it != timesSent.cend(); ++it) {
        EXPECT_EQ(it.value().keys(), (QList<int>{1, 2, 3})) << it.key().toStdString();
        EXPECT_EQ(references.value(it.key()).size(), 1) << it.key().toStdString();
    }
    // A part is sent again only when the kill fell between the phone's answer and the queue
    // file's update: at most one part per kill, never a whole message again.
    EXPECT_LE(duplicates, kills);
}
