// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/VoicePromptSeed.h"

#include "common/PrivateFiles.h"
#include "common/WaveFile.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace {

// The words of each file are those spoken in it (tools/make-prompts.sh makes the files from
// them); they are kept as the row's description.
struct PromptFile
{
    // Stored as speech_files.file_id; the fileId and contentFileId of the lead nodes refer to
    // these numbers.
    int fileId;
    const char* name; // file name without ".wav", in resources/prompts/ and speech_files/
    // Stored as ch_name.
    const char* title;
    // Stored as remark.
    const char* words;
};

// Each entry installs one .wav file and inserts one speech_files row. The ids are
// DefaultGreetingFileId, 0 and -1 to -15, and kLeadNodes refers to them. This is why insertFiles
// runs before insertNodes.
const PromptFile kPromptFiles[] = {
    {DefaultGreetingFileId, "mailbox_greeting", "信箱问候语", "您好，电话暂时无人接听。"},
    {0, "welcome", "欢迎词", "您好，欢迎致电本店。"},
    {-1, "menu_message_system", "转留言系统", "留言或收听留言，请按9。"},
    {-2, "menu_leave_message", "留言", "留言请按1。"},
    {-3, "menu_listen_messages", "收听留言", "收听留言请按2。"},
    {-4, "record_after_tone", "提示音后留言", "请在提示音后开始留言，留言完毕请按井号键或挂机。"},
    {-5, "enter_box_number", "请输入信箱号码", "请输入信箱号码，以井号键结束。"},
    {-6, "enter_password", "请输入密码", "请输入密码，以井号键结束。"},
    {-7, "wrong_box_or_password", "信箱号码或密码错误",
     "信箱号码或密码错误，请重新输入信箱号码，以井号键结束。"},
    {-8, "no_new_message", "没有新留言", "您没有新的留言。"},
    {-9, "playback_next", "下一条留言", "下一条请按1。"},
    {-10, "playback_repeat", "重听留言", "重听请按2。"},
    {-11, "playback_previous", "上一条留言", "上一条请按3。"},
    {-12, "playback_last", "最后一条留言", "最后一条请按4。"},
    {-13, "playback_first", "第一条留言", "第一条请按5。"},
    {-14, "playback_mark_heard", "标记为已听", "标记为已听请按6。"},
    {-15, "back_to_mailbox_menu", "返回留言菜单", "返回留言菜单请按9。"},
};

// speech_lead.lead_type values the shipped nodes use.
enum LeadType
{
    Information = 1,
    LeaveMessage = 4,
    SubMenu = 5,
    OpenMailbox = 6,
    ToMessageSystem = 7,
    NextMessage = 11,
    RepeatMessage = 12,
    PreviousMessage = 13,
    LastMessage = 14,
    FirstMessage = 15,
    MarkHeard = 16,
};

// One speech_lead row. parentId is either a ReservedLead constant or the leadId of another entry,
// and key is bound as press_key.
struct LeadNode
{
    int leadId;
    int parentId;
    int type;
    const char* name;
    const char* key; // empty: the node only speaks, no key chooses it
    // The prompt the node speaks; std::nullopt is stored as NULL.
    std::optional<int> fileId;
    // A second prompt stored in content_file_id; std::nullopt is stored as NULL.
    std::optional<int> contentFileId;
    int repeatFlag;
};

using namespace ReservedLead;

// Ids follow from the parent: the child of P chosen by key k has id P*10 - k, and a child with no
// key has id P*10. For example, Welcome * 10 - 9 is key 9 under Welcome, and (MailboxMenu * 10 -
// 2) * 10 is the spoken-only child of key 2 under MailboxMenu.
const LeadNode kLeadNodes[] = {
    {Welcome, TopLevel, SubMenu, "欢迎词", "", 0, std::nullopt, 1},
    // A first menu level that works before the shop builds its own: 9 reaches the messages.
    {Welcome * 10 - 9, Welcome, ToMessageSystem, "转留言系统", "9", -1, std::nullopt, 0},

    // Plays nothing itself: every menu query leaves it out.
    {MailboxMenu, TopLevel, SubMenu, "留言系统", "", std::nullopt, std::nullopt, 1},
    {MailboxMenu * 10 - 1, MailboxMenu, LeaveMessage, "留言", "1", -2, -4, 0},
    {MailboxMenu * 10 - 2, MailboxMenu, OpenMailbox, "收听留言", "2", -3, std::nullopt, 0},
    {(MailboxMenu * 10 - 2) * 10, MailboxMenu * 10 - 2, Information, "请输入信箱号码", "", -5, std::nullopt,
     0},

    {AskPassword * 10, AskPassword, Information, "请输入密码", "", -6, std::nullopt, 0},
    {WrongBoxOrPassword * 10, WrongBoxOrPassword, Information, "信箱号码或密码错误", "", -7, std::nullopt, 0},

    {NoNewMessage * 10, NoNewMessage, Information, "没有新留言", "", -8, std::nullopt, 0},
    {NoNewMessage * 10 - 9, NoNewMessage, ToMessageSystem, "返回留言菜单", "9", -15, std::nullopt, 0},

    {PlaybackMenu * 10 - 1, PlaybackMenu, NextMessage, "下一条", "1", -9, std::nullopt, 0},
    {PlaybackMenu * 10 - 2, PlaybackMenu, RepeatMessage, "重听", "2", -10, std::nullopt, 0},
    {PlaybackMenu * 10 - 3, PlaybackMenu, PreviousMessage, "上一条", "3", -11, std::nullopt, 0},
    {PlaybackMenu * 10 - 4, PlaybackMenu, LastMessage, "最后一条", "4", -12, std::nullopt, 0},
    {PlaybackMenu * 10 - 5, PlaybackMenu, FirstMessage, "第一条", "5", -13, std::nullopt, 0},
    {PlaybackMenu * 10 - 6, PlaybackMenu, MarkHeard, "标记为已听", "6", -14, std::nullopt, 0},
    {PlaybackMenu * 10 - 9, PlaybackMenu, ToMessageSystem, "返回留言菜单", "9", -15, std::nullopt, 0},
};

// Relative to the program folder. The same text builds the copy target and the stored file_name,
// so file_name resolves against that folder.
const QString kPromptFolder = QStringLiteral("speech_files");

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// An empty optional becomes a null QVariant of type int, which binds as NULL; any id binds as the
// number.
QVariant optionalId(const std::optional<int>& id)
{
    return id ? QVariant(*id) : QVariant(QMetaType::fromType<int>());
}

// Length of a prompt in whole seconds, rounded up (0 when the file is not a wave file a box plays).
int waveSeconds(const QString& path)
{
    const std::optional<WaveInfo> info = WaveFile::readInfo(path);
    // Rounds up by adding 999 before dividing: 1500 ms gives (1500 + 999) / 1000 = 2, 2000 ms
    // gives 2, and 0 ms gives 0.
    return info ? int((info->durationMs + 999) / 1000) : 0;
}

// A file already at the target is kept, never overwritten, so a prompt the shop replaced survives
// the creation of a new database. Otherwise the resource copy is made and its permissions are set
// through PrivateFiles::restrictPath.
bool installFile(const PromptFile& prompt, const QDir& programFolder, QString* error)
{
    const QString target = programFolder.filePath(kPromptFolder + QLatin1Char('/') +
                                                  QString::fromLatin1(prompt.name) + QStringLiteral(".wav"));
    if (QFile::exists(target))
        return true;
    const QString source = QStringLiteral(":/prompts/%1.wav").arg(QString::fromLatin1(prompt.name));
    if (!QFile::copy(source, target))
        return fail(error, QStringLiteral("无法复制语音文件到 %1").arg(target));
    // Copies out of the resources are read-only; the shop may want to replace a prompt.
    return PrivateFiles::restrictPath(target, error);
}

// For each prompt, the file is installed before its row is inserted, because the row's length is
// read from the file on disk. One prepared statement is reused for every row.
bool insertFiles(QSqlDatabase& db, const QDir& programFolder, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("insert into speech_files(file_id,ch_name,file_name,time_len,state,remark) "
                                  "values(:id,:title,:file,:seconds,0,:words)")))
        return fail(error, q.lastError().text());
    for (const PromptFile& prompt : kPromptFiles) {
        if (!installFile(prompt, programFolder, error))
            return false;
        const QString relative =
            kPromptFolder + QLatin1Char('/') + QString::fromLatin1(prompt.name) + QStringLiteral(".wav");
        q.bindValue(QStringLiteral(":id"), prompt.fileId);
        q.bindValue(QStringLiteral(":title"), QString::fromUtf8(prompt.title));
        q.bindValue(QStringLiteral(":file"), relative);
        // The length comes from the installed file, not the resource. It may therefore be a file
        // the shop put there earlier.
        q.bindValue(QStringLiteral(":seconds"), waveSeconds(programFolder.filePath(relative)));
        q.bindValue(QStringLiteral(":words"), QString::fromUtf8(prompt.words));
        if (!q.exec())
            return fail(error, QStringLiteral("speech_files: %1").arg(q.lastError().text()));
    }
    return true;
}

// Each key is bound as Latin-1 text, so a node without a key gets "" rather than NULL. part_no is
// always "".
bool insertNodes(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("insert into speech_lead(lead_id,parent_lead_id,lead_type,lead_name,file_id,"
                           "content_file_id,press_key,repeat_flag,part_no) "
                           "values(:id,:parent,:type,:name,:file,:content,:key,:repeat,'')")))
        return fail(error, q.lastError().text());
    for (const LeadNode& node : kLeadNodes) {
        q.bindValue(QStringLiteral(":id"), node.leadId);
        q.bindValue(QStringLiteral(":parent"), node.parentId);
        q.bindValue(QStringLiteral(":type"), node.type);
        q.bindValue(QStringLiteral(":name"), QString::fromUtf8(node.name));
        q.bindValue(QStringLiteral(":file"), optionalId(node.fileId));
        q.bindValue(QStringLiteral(":content"), optionalId(node.contentFileId));
        q.bindValue(QStringLiteral(":key"), QString::fromLatin1(node.key));
        q.bindValue(QStringLiteral(":repeat"), node.repeatFlag);
        if (!q.exec())
            return fail(error, QStringLiteral("speech_lead: %1").arg(q.lastError().text()));
    }
    return true;
}

} // namespace

// The speech_files folder must exist before installFile copies into it. Its own error text is
// discarded in favour of a message naming the folder. Files go in before nodes, since the nodes
// refer to the file ids.
bool seedVoicePrompts(QSqlDatabase db, const QString& programFolder, QString* error)
{
    const QDir folder(programFolder);
    if (!PrivateFiles::makeFolder(folder.filePath(kPromptFolder), nullptr))
        return fail(error, QStringLiteral("无法创建语音文件夹 %1").arg(folder.filePath(kPromptFolder)));
    return insertFiles(db, folder, error) && insertNodes(db, error);
}
