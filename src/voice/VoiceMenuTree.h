// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/VoicePromptSeed.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One node of the voice menu (a speech_lead row).
struct SpeechLeadRow
{
    int lead_id = 0;
    int parent_lead_id = ReservedLead::TopLevel;
    int lead_type = 1;
    QString lead_name;
    QString press_key;
    std::optional<int> file_id;         // the prompt that announces the node in its parent's menu
    std::optional<int> content_file_id; // what an information node plays when chosen
    int repeat_flag = 0;
    QString part_no;
};

// The node types the editor offers; the shipped rows use others too (see VoicePromptSeed).
namespace LeadType {
constexpr int Information = 1;     // "语音"
constexpr int Back = 3;            // "回上级目录"
constexpr int SubMenu = 5;         // "目录"
constexpr int ToMessageSystem = 7; // "转留言系统"
} // namespace LeadType

// Editing the voice menu tree. The tree the callers walk hangs below the welcome node; the
// shipped nodes (negative ids: the welcome, the mailbox menu and the prompt groups the engine
// addresses by id) stay, so that the menu and the mailboxes keep working whatever the shop does.
// Every change is one transaction.
class VoiceMenuTree
{
public:
    explicit VoiceMenuTree(QSqlDatabase db) : m_db(std::move(db)) {}

    // Why a node cannot be deleted, or Allowed.
    enum class Removal
    {
        Allowed,     // may be (or was) deleted
        IsWelcome,   // "对不起，不能删除欢迎词！"
        IsSystem,    // "不能删除系统使用的语音导航节点!"
        HasChildren, // "无法删除，请先删除该项下的子项!"
        Failed,      // a database error, in *error
    };
    static QString refusalText(Removal why);
    static bool isSystemNode(int leadId) { return leadId < 0; }

    // The node's label in the flow chart: "按键[" + key + "]" + line feed + name; a node right
    // below the top (the welcome) is "开始欢迎词".
    static QString label(const SpeechLeadRow& node);
    // Empty when `node` may be stored, else the Chinese reason: a name, a key of 1-9, "*" or "#"
    // (shipped nodes that only speak keep theirs empty) and a prompt.
    static QString problem(const SpeechLeadRow& node);

    std::optional<SpeechLeadRow> node(int leadId, QString* error = nullptr) const;
    // The children of `parentId` in key order.
    QList<SpeechLeadRow> children(int parentId, QString* error = nullptr) const;

    // Stores `node` as a new child of node.parent_lead_id under the next free id (the largest
    // plus one, at least 1), which it returns. Empty with the reason in *error.
    std::optional<int> add(const SpeechLeadRow& node, QString* error);
    // Stores the editable fields of an existing node (its id and parent stay).
    bool update(const SpeechLeadRow& node, QString* error);
    // Whether `leadId` may be deleted now (asked before the user confirms).
    Removal canRemove(int leadId, QString* error = nullptr) const;
    // Deletes the node when canRemove allows it, checked again inside the deleting transaction.
    Removal remove(int leadId, QString* error);

private:
    QSqlDatabase m_db;
};
