// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PasswordHash.h"
#include "common/ProcessRunner.h"
#include "common/WaveFile.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"
#include "voice/MailboxDirectory.h"
#include "voice/MenuChartLayout.h"
#include "voice/PromptLibrary.h"
#include "voice/VoiceMenuTree.h"
#include "voice_screens/SoundFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A node whose prompt and content are both file 1, so a test changes only the fields it checks.
SpeechLeadRow newNode(int parent, const QString& key, const QString& name, int type = LeadType::Information)
{
    SpeechLeadRow row;
    row.parent_lead_id = parent;
    row.press_key = key;
    row.lead_name = name;
    row.lead_type = type;
    row.file_id = 1;
    row.content_file_id = 1;
    return row;
}

// SHA-256 of the whole file; a file that cannot be opened gives an empty array, so two missing
// files compare equal.
QByteArray digest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The menu tree

TEST(VoiceMenuTree, AddsNodesUnderTheirParentWithTheNextFreeIdAndListsThemInKeyOrder)
{
    TestContext t;
    VoiceMenuTree tree(t.folder.db());
    QString error;
    // The shipped nodes all have ids of 0 and below: the shop's first node is 1.
    const std::optional<int> first = tree.add(newNode(ReservedLead::Welcome, "2", "营业时间"), &error);
    ASSERT_EQ(first, 1) << error.toStdString();
    const std::optional<int> second = tree.add(newNode(ReservedLead::Welcome, "1", "订餐"), &error);
    ASSERT_EQ(second, 2) << error.toStdString();
    QStringList keys;
    for (const SpeechLeadRow& row : tree.children(ReservedLead::Welcome))
        keys << row.press_key + row.lead_name;
    // Children are listed by key, and the shipped key-9 node stays among the new ones.
    EXPECT_EQ(keys, (QStringList{"1订餐", "2营业时间", "9转留言系统"}));

    // A node below a parent deleted meanwhile is refused and nothing is stored.
    EXPECT_FALSE(tree.add(newNode(4711, "1", "孤儿"), &error));
    // Checks the database directly, since add returning empty does not alone prove nothing was
    // written.
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_lead where parent_lead_id=4711").toInt(), 0);
}

TEST(VoiceMenuTree, RefusesNodesWithoutNameKeyOrPrompt)
{
    // An empty problem means the row must be stored; any other text is the exact error expected.
    const struct
    {
        QString key;
        QString name;
        bool withPrompt;
        bool withContent;
        const char* problem;
    } cases[] = {
        {"1", "", true, true, "名称不能为空，请输入"},
        {"", "订餐", true, true, "按键只能是1-9、*或#中的一个"},
        {"0", "订餐", true, true, "按键只能是1-9、*或#中的一个"},
        {"12", "订餐", true, true, "按键只能是1-9、*或#中的一个"},
        {"1", "订餐", false, true, "请选择提示声音"},
        {"1", "订餐", true, false, "请选择播放内容"},
        {"#", "订餐", true, true, ""},
        {"*", "订餐", true, true, ""},
    };
    TestContext t;
    VoiceMenuTree tree(t.folder.db());
    for (const auto& c : cases) {
        SpeechLeadRow row = newNode(ReservedLead::Welcome, c.key, c.name);
        // The optional file ids are cleared to leave out the prompt or the content.
        if (!c.withPrompt)
            row.file_id.reset();
        if (!c.withContent)
            row.content_file_id.reset();
        QString error;
        const bool stored = tree.add(row, &error).has_value();
        // Each row is stored exactly when no error is expected, and the error is compared as well,
        // so an unexpected message fails too.
        EXPECT_EQ(stored, QString::fromUtf8(c.problem).isEmpty()) << c.key.toStdString() << c.name.toStdString();
        EXPECT_EQ(error, QString::fromUtf8(c.problem)) << c.key.toStdString() << c.name.toStdString();
    }
    // A sub-menu plays nothing itself, so it needs no content.
    SpeechLeadRow menu = newNode(ReservedLead::Welcome, "3", "菜单", LeadType::SubMenu);
    menu.content_file_id.reset();
    // add accepts a null error pointer.
    EXPECT_TRUE(tree.add(menu, nullptr));
}

TEST(VoiceMenuTree, KeepsTheWelcomeTheSystemNodesAndNodesWithChildren)
{
    TestContext t;
    VoiceMenuTree tree(t.folder.db());
    QString error;
    // Dereferencing asserts that add succeeded; the child then makes the parent undeletable.
    const int parent = *tree.add(newNode(ReservedLead::Welcome, "1", "订餐", LeadType::SubMenu), &error);
    const int child = *tree.add(newNode(parent, "1", "外卖"), &error);
    const int before = t.folder.scalar("select count(*) from speech_lead").toInt();

    const struct
    {
        int leadId;
        VoiceMenuTree::Removal expected;
        const char* message;
    } refused[] = {
        {ReservedLead::Welcome, VoiceMenuTree::Removal::IsWelcome, "对不起，不能删除欢迎词！"},
        {ReservedLead::MailboxMenu, VoiceMenuTree::Removal::IsSystem, "不能删除系统使用的语音导航节点!"},
        {ReservedLead::PlaybackMenu * 10 - 1, VoiceMenuTree::Removal::IsSystem, "不能删除系统使用的语音导航节点!"},
        {parent, VoiceMenuTree::Removal::HasChildren, "无法删除，请先删除该项下的子项!"},
    };
    for (const auto& r : refused) {
        // remove returns the reason it refused, and refusalText turns that reason into the text
        // shown.
        EXPECT_EQ(tree.remove(r.leadId, &error), r.expected) << r.leadId;
        EXPECT_EQ(VoiceMenuTree::refusalText(r.expected), QString::fromUtf8(r.message));
    }
    // No refused removal deleted anything.
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_lead").toInt(), before);

    // Children first, then the parent.
    EXPECT_EQ(tree.remove(child, &error), VoiceMenuTree::Removal::Allowed);
    EXPECT_EQ(tree.remove(parent, &error), VoiceMenuTree::Removal::Allowed);
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_lead").toInt(), before - 2);
    // node gives an empty optional for a deleted id.
    EXPECT_FALSE(tree.node(parent));
}

TEST(VoiceMenuTree, UpdatesANodeButNotOneDeletedMeanwhile)
{
    TestContext t;
    VoiceMenuTree tree(t.folder.db());
    QString error;
    const int id = *tree.add(newNode(ReservedLead::Welcome, "1", "订餐"), &error);
    SpeechLeadRow row = *tree.node(id);
    // The surrounding spaces are trimmed by update, as the next check shows.
    row.lead_name = "  外卖订餐 ";
    row.press_key = "#";
    ASSERT_TRUE(tree.update(row, &error)) << error.toStdString();
    EXPECT_EQ(tree.node(id)->lead_name, "外卖订餐");
    // A node's label is its key and name on two lines; the welcome node shows only its name.
    EXPECT_EQ(VoiceMenuTree::label(*tree.node(id)), "按键[#]\n外卖订餐");
    EXPECT_EQ(VoiceMenuTree::label(*tree.node(ReservedLead::Welcome)), "开始欢迎词");

    // The row is deleted behind the tree's back, so update must find it gone rather than insert it
    // again.
    t.folder.exec("delete from speech_lead where lead_id=?", {id});
    EXPECT_FALSE(tree.update(row, &error));
    EXPECT_EQ(error, "该节点已被删除");
}

TEST(MenuChartLayout, PlacesChildrenRightOfTheirParentWithoutOverlappingBranches)
{
    // -999 ─┬─ 1 ─┬─ 11
    //       │     └─ 12
    //       ├─ 2
    //       └─ 3 ── 31
    const QHash<int, QList<int>> children{{-999, {1, 2, 3}}, {1, {11, 12}}, {3, {31}}};
    // Each level moves 180 to the right and each leaf takes a new 80 row: 11 and 12 take y 0 and
    // 80, so 2 drops to 160 and 3 with 31 to 240.
    const QHash<int, QPointF> at = MenuChartLayout::place(-999, children);
    const QHash<int, QPointF> expected{{-999, {0, 0}},  {1, {180, 0}}, {11, {360, 0}}, {12, {360, 80}},
                                       {2, {180, 160}}, {3, {180, 240}}, {31, {360, 240}}};
    EXPECT_EQ(at, expected);

    // Nothing expanded: the welcome alone; a tree that loops back is drawn once.
    EXPECT_EQ(MenuChartLayout::place(-999, {}), (QHash<int, QPointF>{{-999, {0, 0}}}));
    // The loop 1 to 2 to 1 places each node once: two entries.
    EXPECT_EQ(MenuChartLayout::place(1, {{1, {2}}, {2, {1}}}).size(), 2);
}

// ---------------------------------------------------------------------------------------------
// The prompt files

struct PromptFixture : ::testing::Test
{
    TestContext t;
    QProcessRunner runner;
    // The library works on the data folder's database and path and uses the runner for
    // conversions.
    PromptLibrary library{t.folder.db(), t.folder.path(), runner};
    // Source files live outside the data folder, so copies and deletes cannot be confused with
    // them.
    QTemporaryDir outside;

    QString source(const QString& name) const { return outside.filePath(name); }
    int fileRows() const { return t.folder.scalar("select count(*) from speech_files").toInt(); }
};

TEST_F(PromptFixture, CopiesAnEightKilohertzWaveIntoThePromptFolder)
{
    // A source name with a space and non-ASCII text; the stored name does not depend on it.
    const QString wave = source("问候 语.wav");
    ASSERT_TRUE(SoundFiles::writeTone(wave, 8000, 1, 16, 1500));
    QString error;
    // The title is trimmed before it is stored.
    const std::optional<int> id = library.add("  午市问候 ", wave, &error);
    ASSERT_TRUE(id) << error.toStdString();
    const PromptFileRow row = *library.file(*id);
    EXPECT_EQ(row.ch_name, "午市问候");
    // The stored file is named by its id, not by the source file.
    EXPECT_EQ(row.file_name, QString("speech_files/%1.wav").arg(*id));
    EXPECT_EQ(library.fullPath(row.file_name), t.folder.file(row.file_name));
    // An 8 kHz source is copied byte for byte, with no conversion.
    EXPECT_EQ(digest(t.folder.file(row.file_name)), digest(wave));
    // 1500 ms is stored as 2 seconds.
    EXPECT_EQ(t.folder.scalar("select time_len from speech_files where file_id=?", {*id}).toInt(), 2);
    // The 0x0077 mask holds the group and other bits of Qt's permission flags, so none may be set.
    EXPECT_EQ(QFile::permissions(t.folder.file(row.file_name)) & 0x0077, 0); // nobody else reads it
    // A stored name written with backslashes is found all the same.
    EXPECT_EQ(library.fullPath(QString("speech_files\\%1.wav").arg(*id)), t.folder.file(row.file_name));
}

TEST_F(PromptFixture, ConvertsOtherWaveFilesToEightKilohertzMono)
{
    const QString wave = source("cd.wav");
    ASSERT_TRUE(SoundFiles::writeTone(wave, 44100, 2, 16, 1000));
    const QByteArray original = digest(wave);
    QString error;
    const std::optional<int> id = library.add("CD 音质", wave, &error);
    ASSERT_TRUE(id) << error.toStdString();
    const std::optional<WaveInfo> info = WaveFile::readInfo(t.folder.file(library.file(*id)->file_name));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 8000);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->bitsPerSample, 16);
    // Conversion may shift the length a little, so 20 ms is allowed.
    EXPECT_NEAR(double(info->durationMs), 1000.0, 20.0);
    // The source file is left as it was.
    EXPECT_EQ(digest(wave), original);
}

TEST_F(PromptFixture, RefusesWhatIsNotAPlayableWaveFileAndStoresNothing)
{
    const QString text = source("menu.wav");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("这不是声音文件，只是改了扩展名的文本。");
    }
    const QByteArray original = digest(text);
    const int rows = fileRows();
    // Hidden files are listed too, so a leftover temporary file would also show up in the
    // comparison.
    const QStringList before = QDir(t.folder.file("speech_files")).entryList(QDir::Files | QDir::Hidden);

    QString error;
    EXPECT_FALSE(library.add("菜单", text, &error));
    EXPECT_EQ(error, "所选文件不是声音文件（wav），无法读取");
    // A wave header sox cannot read either.
    const QString broken = source("broken.wav");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only the 16-byte start of a wave header, so it looks like a wave file but cannot be
        // converted.
        file.write(QByteArray("RIFF\x04\0\0\0WAVEjunk", 16));
    }
    EXPECT_FALSE(library.add("坏文件", broken, &error));
    EXPECT_EQ(error, "无法把该声音文件转换成 8 KHz 的声音文件");
    // An empty title fails before the file is looked at, even though the file is unreadable.
    EXPECT_FALSE(library.add("", text, &error));
    EXPECT_EQ(error, "文件标题不能为空，请输入");
    EXPECT_FALSE(library.add("菜单", source("missing.wav"), &error));
    EXPECT_EQ(error, "请选择声音文件");

    EXPECT_EQ(digest(text), original);
    EXPECT_EQ(fileRows(), rows);
    // No failed add left a row or a file behind.
    EXPECT_EQ(QDir(t.folder.file("speech_files")).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(PromptFixture, ModifiesTitleAndSound)
{
    const QString first = source("a.wav");
    const QString second = source("b.wav");
    ASSERT_TRUE(SoundFiles::writeTone(first, 8000, 1, 16, 500));
    ASSERT_TRUE(SoundFiles::writeTone(second, 8000, 1, 16, 3000));
    QString error;
    const int id = *library.add("旧标题", first, &error);
    const QString stored = t.folder.file(library.file(id)->file_name);

    // Passing the stored file itself leaves the sound unchanged and changes only the title.
    ASSERT_TRUE(library.modify(id, "新标题", stored, &error)) << error.toStdString(); // its own file: title only
    EXPECT_EQ(library.file(id)->ch_name, "新标题");
    EXPECT_EQ(digest(stored), digest(first));

    ASSERT_TRUE(library.modify(id, "新标题", second, &error)) << error.toStdString();
    EXPECT_EQ(digest(stored), digest(second));
    // The new 3000 ms sound gives 3 seconds.
    EXPECT_EQ(t.folder.scalar("select time_len from speech_files where file_id=?", {id}).toInt(), 3);

    // A blank title is refused and the old one stays.
    EXPECT_FALSE(library.modify(id, " ", second, &error));
    EXPECT_EQ(library.file(id)->ch_name, "新标题");
}

TEST_F(PromptFixture, DeletesOnlyTheShopsFilesAndNeverAFileOutsideThePromptFolder)
{
    const QString wave = source("a.wav");
    ASSERT_TRUE(SoundFiles::writeTone(wave, 8000, 1, 16, 500));
    QString error;
    const int id = *library.add("留言提示", wave, &error);
    const QString stored = t.folder.file(library.file(id)->file_name);
    EXPECT_EQ(library.remove(id, &error), PromptLibrary::Removal::Removed);
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_FALSE(library.file(id));

    // The shipped prompts stay.
    EXPECT_EQ(library.remove(0, &error), PromptLibrary::Removal::IsSystem);
    EXPECT_EQ(PromptLibrary::refusalText(PromptLibrary::Removal::IsSystem), "不能删除系统使用的声音文件信息!");
    EXPECT_TRUE(library.file(0));

    // A row naming the database (or any file elsewhere) loses its row, never that file.
    t.folder.exec("insert into speech_files(file_id,ch_name,file_name) values(50,'x','data/calllog2.db')");
    t.folder.exec("insert into speech_files(file_id,ch_name,file_name) values(51,'y','speech_files/../data/calllog2.db')");
    // Both rows point outside the prompt folder, one through a parent-folder step, so their rows
    // go but the database file stays.
    EXPECT_EQ(library.remove(50, &error), PromptLibrary::Removal::Removed);
    EXPECT_EQ(library.remove(51, &error), PromptLibrary::Removal::Removed);
    EXPECT_TRUE(QFile::exists(t.folder.file("data/calllog2.db")));

    // A file two rows share stays while the other row still names it.
    ASSERT_TRUE(SoundFiles::writeTone(t.folder.file("speech_files/shared.wav"), 8000, 1, 16, 200));
    t.folder.exec("insert into speech_files(file_id,ch_name,file_name) values(60,'a','speech_files/shared.wav')");
    t.folder.exec("insert into speech_files(file_id,ch_name,file_name) values(61,'b','speech_files/shared.wav')");
    // After the first row goes, the file stays while row 61 still names it; only the last removal
    // deletes it.
    library.remove(60, &error);
    EXPECT_TRUE(QFile::exists(t.folder.file("speech_files/shared.wav")));
    library.remove(61, &error);
    EXPECT_FALSE(QFile::exists(t.folder.file("speech_files/shared.wav")));
}

// ---------------------------------------------------------------------------------------------
// The mailboxes

struct MailboxFixture : ::testing::Test
{
    TestContext t;
    // The id supplier starts at 7, so the first saved new mailbox is box 7.
    int nextId = 7;
    MailboxDirectory boxes{t.folder.db(), [this] { return nextId++; }};

    void SetUp() override
    {
        t.folder.exec("insert into speech_box(box_id,box_name,part_no,password,ring_num,box_type,file_id,line_no) "
                      "values(1,'一号线','801','',4,0,1,1)");
        t.folder.exec("insert into speech_box(box_id,box_name,part_no,password,ring_num,box_type,file_id,line_no) "
                      "values(2,'二号线','802','',4,0,1,2)");
    }
};

TEST_F(MailboxFixture, StoresTheHashOfAPinTypedOnAPhoneAndNeverReadsItBack)
{
    QString error;
    ASSERT_TRUE(boxes.setPin(2, "4321", &error)) << error.toStdString();
    const QString stored = t.folder.scalar("select password from speech_box where box_id=2").toString();
    EXPECT_NE(stored, "4321");
    EXPECT_FALSE(stored.contains("4321"));
    EXPECT_TRUE(PasswordHash::verify("4321", stored));
    EXPECT_FALSE(PasswordHash::verify("1234", stored));
    EXPECT_TRUE(boxes.mailbox(2)->hasPin);
    EXPECT_FALSE(boxes.mailbox(1)->hasPin);

    // Empty, letters, a space, a star and 17 digits are all refused with a message, and the stored
    // hash stays.
    for (const char* bad : {"", "12a4", "12 34", "*123", "12345678901234567"}) {
        EXPECT_FALSE(boxes.setPin(2, QString::fromUtf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(t.folder.scalar("select password from speech_box where box_id=2").toString(), stored);
    // Box 99 does not exist, so setPin reports it deleted.
    EXPECT_FALSE(boxes.setPin(99, "1234", &error));
    EXPECT_EQ(error, "该语音信箱已被删除");

    // Saving the grid leaves the PIN alone.
    QList<MailboxRow> rows = boxes.mailboxes({2});
    rows[0].box_name = "外卖信箱";
    ASSERT_TRUE(boxes.save(rows, &error)) << error.toStdString();
    EXPECT_EQ(t.folder.scalar("select password from speech_box where box_id=2").toString(), stored);
}

TEST_F(MailboxFixture, NewMailboxesTakeTheEnginesIdsAndTheirDefaultsAllOrNothing)
{
    QList<MailboxRow> rows = boxes.mailboxes({1, 2});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(boxes.mailboxes({2}).size(), 1);
    MailboxRow fresh;
    fresh.box_name = "新信箱";
    fresh.part_no = "803";
    fresh.line_no = 2;
    fresh.box_type = 1;
    // These settings are replaced on save: the stored new mailbox has 4 rings, type 0 and msg_flag
    // 0.
    fresh.ring_num = 9;
    rows.append(fresh);
    rows[0].box_name = "改名";
    QString error;
    ASSERT_TRUE(boxes.save(rows, &error)) << error.toStdString();
    // save writes the new id back into the caller's row.
    EXPECT_EQ(rows[2].box_id, 7);
    const MailboxRow stored = *boxes.mailbox(7);
    EXPECT_EQ(stored.box_name, "新信箱");
    EXPECT_EQ(stored.file_id, 1);
    EXPECT_EQ(stored.ring_num, 4);
    EXPECT_EQ(stored.box_type, 0);
    EXPECT_EQ(stored.msg_flag, 0);
    EXPECT_EQ(boxes.mailbox(1)->box_name, "改名");

    // A bad row anywhere stores none of them.
    rows[0].box_name = "不该保存";
    // A ring count of 0 fails validation, so the whole save is refused and row 0's rename is not
    // stored.
    rows[1].ring_num = 0;
    EXPECT_FALSE(boxes.save(rows, &error));
    EXPECT_EQ(error, "响铃次数必须大于0");
    EXPECT_EQ(boxes.mailbox(1)->box_name, "改名");
}

TEST_F(MailboxFixture, DeletesAMailboxWithItsRulesButNotTheFirstOrTheTemplate)
{
    QString error;
    MailboxRow box = *boxes.mailbox(2);
    box.box_type = 1;
    // The rule with a blank number is dropped; the other two are stored.
    ASSERT_TRUE(boxes.saveSettings(box, {{"13800000000", 1, 1}, {"  ", 1, 1}, {"02088888888", 1, 0}}, &error))
        << error.toStdString();
    // A row with number -1 is kept but not listed by rules.
    t.folder.exec("insert into speech_auto_cfg(tel,file_id,state,box_id) values('-1',1,1,2)");
    // The first rule listed is the 02088888888 one.
    ASSERT_EQ(boxes.rules(2).size(), 2); // the blank one is left out, the hidden one not listed
    EXPECT_EQ(boxes.rules(2)[0].tel, "02088888888");
    EXPECT_EQ(boxes.mailbox(2)->box_type, 1);

    // Saving the rules again keeps the hidden one.
    ASSERT_TRUE(boxes.saveSettings(box, {{"13800000000", 1, 1}}, &error));
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_auto_cfg where box_id=2").toInt(), 2);

    // Box 1 and id 0 are both refused as protected.
    EXPECT_EQ(boxes.remove(1, &error), MailboxDirectory::Removal::Protected);
    EXPECT_EQ(boxes.remove(0, &error), MailboxDirectory::Removal::Protected);
    EXPECT_EQ(MailboxDirectory::refusalText(MailboxDirectory::Removal::Protected), "不能删除该信箱!");
    EXPECT_EQ(boxes.remove(2, &error), MailboxDirectory::Removal::Removed);
    EXPECT_FALSE(boxes.mailbox(2));
    // Removing the mailbox also removes its rules, the hidden one included.
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_auto_cfg where box_id=2").toInt(), 0);
}

TEST_F(MailboxFixture, ListsTheMessagesOfAMailboxNewestFirstAndMarksThemHeard)
{
    const char* insert = "insert into call_info(call_id,start_time,call_tel,call_type,status,box_id,rec_file,call_dur) "
                         "values(?,?,?,?,0,?,?,?)";
    t.folder.exec(insert, {1, "2026-12-01 09:00:00", "13800000001", 2, 2, "wavefile/1.wav", 20});
    t.folder.exec(insert, {2, "2026-12-02 09:00:00", "13800000002", 2, 2, "wavefile/2.wav", 75});
    // call_type 0 is not a message, so it is not listed.
    t.folder.exec(insert, {3, "2026-12-03 09:00:00", "13800000003", 0, 2, "wavefile/3.wav", 30}); // a call
    // This message belongs to box 1.
    t.folder.exec(insert, {4, "2026-12-04 09:00:00", "13800000004", 2, 1, "wavefile/4.wav", 30}); // box 1
    const QList<CallLogRow> messages = boxes.messages(2);
    ASSERT_EQ(messages.size(), 2);
    // Messages come newest first by start time.
    EXPECT_EQ(messages[0].call_id, 2);
    EXPECT_EQ(messages[1].call_id, 1);

    QString error;
    ASSERT_TRUE(boxes.markHeard(2, &error));
    EXPECT_EQ(boxes.messages(2)[0].status, 1);
    EXPECT_EQ(boxes.messages(2)[1].status, 0);
    // markHeard on a row that is not a message still returns true but leaves its status at 0.
    ASSERT_TRUE(boxes.markHeard(3, &error)); // not a message: left as it is
    EXPECT_EQ(t.folder.scalar("select status from call_info where call_id=3").toInt(), 0);
}
