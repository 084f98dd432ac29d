// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/VoicePromptSeed.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

// Every field stays zero when the file cannot be opened or is not RIFF/WAVE, so the format checks
// fail instead of reading garbage.
struct WaveInfo
{
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    qint64 dataBytes = 0;
};

// Reads the whole file and checks the RIFF header and the WAVE tag at offset 8. It then walks the
// chunks from offset 12. Each chunk is a 4-byte id, a 4-byte little-endian size, and a body padded
// to an even length.
WaveInfo readWave(const QString& path)
{
    WaveInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray b = file.readAll();
    if (!b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return info;
    // The loop runs only while a full 8-byte chunk header remains, so the size read below never
    // passes the end of the buffer.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const quint32 size = qFromLittleEndian<quint32>(b.constData() + at + 4);
        // The fmt fields need 24 bytes from the chunk start: the 8-byte header plus 16 bytes of
        // body. The offsets are format at +8, channels at +10, sample rate at +12 and bits per
        // sample at +22, with byte rate and block align lying in between.
        if (b.mid(at, 4) == "fmt " && at + 24 <= b.size()) {
            info.format = qFromLittleEndian<quint16>(b.constData() + at + 8);
            info.channels = qFromLittleEndian<quint16>(b.constData() + at + 10);
            info.sampleRate = int(qFromLittleEndian<quint32>(b.constData() + at + 12));
            info.bits = qFromLittleEndian<quint16>(b.constData() + at + 22);
        } else if (b.mid(at, 4) == "data") {
            // Capped to the bytes actually present. A data chunk declaring 16000 bytes with only
            // 10000 after its header reports 10000.
            info.dataBytes = qMin<qint64>(size, b.size() - at - 8);
        }
        // Skips the header, the body and a pad byte for odd sizes. A chunk of size 7 advances
        // 8+7+1=16 bytes.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return info;
}

// A node as the voice-menu engine loads it, with its prompt and content files.
struct MenuNode
{
    int leadId;
    QString key;
    int type;
    QString promptFile;
    QString contentFile;
};

// Seeds inside a transaction, committing on success and rolling back on failure, so a failed seed
// leaves no prompt rows. If the transaction cannot begin, it returns false without setting
// `error`.
bool seed(TempDataFolder& folder, QString* error)
{
    QSqlDatabase db = folder.db();
    if (!db.transaction())
        return false;
    const bool ok = seedVoicePrompts(db, folder.path(), error);
    if (ok)
        db.commit();
    else
        db.rollback();
    return ok;
}

class VoicePromptSeedTest : public ::testing::Test
{
protected:
    // m_folder is a member, so each test gets a fresh folder, cleared and seeded here.
    void SetUp() override
    {
        // Start from no prompt rows whether or not database creation already installed them.
        m_folder.exec(QStringLiteral("delete from speech_files"));
        m_folder.exec(QStringLiteral("delete from speech_lead"));
        QString error;
        ASSERT_TRUE(seed(m_folder, &error)) << error.toStdString();
    }

    // The level query of the voice-menu engine: -888 is never part of a level and a node whose
    // prompt names no file is left out.
    QList<MenuNode> loadLevel(int parent) const
    {
        // The left join keeps nodes without a content file; for them contentFile is empty. Rows
        // come back sorted by press key. A failed exec is reported, and an empty list is returned.
        QSqlQuery q(m_folder.db());
        q.prepare(QStringLiteral(
            "select a.lead_id, a.press_key, a.lead_type, b.file_name, c.file_name as content_file_name "
            "from (speech_lead a inner join speech_files b on a.file_id=b.file_id) "
            "left outer join speech_files c on a.content_file_id=c.file_id "
            "where a.lead_id<>-888 and a.parent_lead_id=? order by a.press_key"));
        q.addBindValue(parent);
        EXPECT_TRUE(q.exec());
        QList<MenuNode> nodes;
        while (q.next())
            nodes.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                          q.value(3).toString(), q.value(4).toString()});
        return nodes;
    }

    // A multiset keeps duplicates, so comparing with an expected multiset checks how many nodes of
    // each type there are, not just which types appear.
    static std::multiset<int> typesOf(const QList<MenuNode>& nodes)
    {
        std::multiset<int> types;
        for (const MenuNode& n : nodes)
            types.insert(n.type);
        return types;
    }

    TempDataFolder m_folder;
};

TEST_F(VoicePromptSeedTest, EveryPromptIsATelephoneWaveInTheProgramFolder)
{
    QSqlQuery q(m_folder.db());
    ASSERT_TRUE(q.exec(QStringLiteral("select file_id, file_name, time_len from speech_files")));
    int files = 0;
    while (q.next()) {
        ++files;
        const QString name = q.value(1).toString();
        SCOPED_TRACE(name.toStdString());
        // Prompt names are stored relative and resolved inside the test folder through file().
        EXPECT_FALSE(QDir::isAbsolutePath(name));
        const WaveInfo wave = readWave(m_folder.file(name));
        EXPECT_EQ(wave.format, 1) << "PCM";
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.sampleRate, 8000);
        EXPECT_EQ(wave.bits, 16);
        ASSERT_GT(wave.dataBytes, 0);
        // At 8000 samples per second, mono, 16 bits, one second holds 16000 bytes. time_len must
        // be the length rounded up: 24000 bytes gives 1.5 s and so 2.
        const double seconds = double(wave.dataBytes) / (8000 * 2);
        EXPECT_EQ(q.value(2).toInt(), int(std::ceil(seconds)));
    }
    EXPECT_GT(files, 0);
}

TEST_F(VoicePromptSeedTest, ACallStartsWithTheWelcomeAloneAndItsMenuReachesTheMessages)
{
    const QList<MenuNode> top = loadLevel(ReservedLead::TopLevel);
    ASSERT_EQ(top.size(), 1) << "the mailbox-menu parent must stay out of the top level";
    EXPECT_EQ(top.first().leadId, ReservedLead::Welcome);

    const QList<MenuNode> first = loadLevel(ReservedLead::Welcome);
    ASSERT_FALSE(first.isEmpty());
    // Among the welcome's children, exactly one node must have type 7.
    EXPECT_EQ(typesOf(first).count(7), 1u) << "a key that opens the mailbox menu";
}

TEST_F(VoicePromptSeedTest, ReservedGroupsHoldWhatTheMailboxEngineExpects)
{
    // Expected child types per reserved group, each compared as a whole multiset, so an extra or
    // missing node fails.
    const struct
    {
        int parent;
        std::multiset<int> types;
    } cases[] = {
        {ReservedLead::MailboxMenu, {4, 6}},                       // leave a message, hear messages
        {ReservedLead::AskPassword, {1}},                          // spoken prompt only
        {ReservedLead::WrongBoxOrPassword, {1}},                   // spoken prompt only
        {ReservedLead::NoNewMessage, {1, 7}},                      // prompt, back to the mailbox menu
        {ReservedLead::PlaybackMenu, {7, 11, 12, 13, 14, 15, 16}}, // every playback control
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        const QList<MenuNode> level = loadLevel(c.parent);
        EXPECT_EQ(typesOf(level), c.types);

        std::set<QString> keys;
        for (const MenuNode& n : level) {
            EXPECT_TRUE(QFile::exists(m_folder.file(n.promptFile))) << n.promptFile.toStdString();
            // Nodes without a key still have their prompt file checked above but skip the key
            // checks.
            if (n.key.isEmpty())
                continue;
            // contains() alone would accept a substring such as "12", so the size check limits
            // keys to one character. The digit 0 is not in the allowed set.
            EXPECT_TRUE(QStringLiteral("123456789*#").contains(n.key) && n.key.size() == 1)
                << n.key.toStdString();
            // set::insert reports false in .second when the key is already present in this level.
            EXPECT_TRUE(keys.insert(n.key).second) << "key " << n.key.toStdString() << " used twice";
        }
    }
}

TEST_F(VoicePromptSeedTest, MailboxMenuNodesLeadWhereTheirTypesNeed)
{
    // Only types 4 and 6 are checked here; nodes of other types pass without checks.
    for (const MenuNode& n : loadLevel(ReservedLead::MailboxMenu)) {
        SCOPED_TRACE(n.leadId);
        if (n.type == 4) {
            // Leaving a message plays the content, and the recording starts when it ends.
            EXPECT_TRUE(QFile::exists(m_folder.file(n.contentFile))) << n.contentFile.toStdString();
        } else if (n.type == 6) {
            // Opening a mailbox asks for its number with the node's children.
            EXPECT_FALSE(loadLevel(n.leadId).isEmpty());
        }
    }
}

TEST_F(VoicePromptSeedTest, NewMailboxesFindTheirGreeting)
{
    // The mailbox template (line -1) that new lines copy points at the default greeting.
    QSqlQuery q(m_folder.db());
    // Joins the mailbox template row to its prompt file through file_id.
    q.prepare(QStringLiteral("select b.file_name from speech_box a, speech_files b "
                             "where a.file_id=b.file_id and a.line_no=?"));
    q.addBindValue(-1);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(QFile::exists(m_folder.file(q.value(0).toString())));
    // A missing DefaultGreetingFileId row gives a null value, which toInt() turns into 0 and fails
    // the check.
    EXPECT_GT(m_folder
                  .scalar(QStringLiteral("select file_id from speech_files where file_id=?"),
                          {DefaultGreetingFileId})
                  .toInt(),
              0)
        << "the greeting is the shop's to replace, so it is listed with the user files";
}

// Writes its own bytes to speech_files/welcome.wav before seeding. Seeding must leave that file
// byte for byte as it was.
TEST(VoicePromptSeed, KeepsAPromptFileAlreadyInTheFolder)
{
    TempDataFolder folder;
    folder.exec(QStringLiteral("delete from speech_files"));
    folder.exec(QStringLiteral("delete from speech_lead"));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("speech_files")));
    const QByteArray own = "the shop's own welcome";
    {
        QFile f(folder.file(QStringLiteral("speech_files/welcome.wav")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(own);
    }
    QString error;
    ASSERT_TRUE(seed(folder, &error)) << error.toStdString();
    QFile f(folder.file(QStringLiteral("speech_files/welcome.wav")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), own);
}

// A plain file named speech_files sits where the prompt folder belongs, so the folder cannot be
// created. Seeding must then fail with a non-empty error.
TEST(VoicePromptSeed, FailsWhenThePromptFolderCannotBeMade)
{
    TempDataFolder folder;
    folder.exec(QStringLiteral("delete from speech_files"));
    folder.exec(QStringLiteral("delete from speech_lead"));
    QDir(folder.file(QStringLiteral("speech_files"))).removeRecursively();
    {
        QFile blocker(folder.file(QStringLiteral("speech_files")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QString error;
    EXPECT_FALSE(seed(folder, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
