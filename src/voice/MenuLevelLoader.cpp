// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/MenuLevelLoader.h"

#include "data/SqlUtil.h"
#include "data/VoicePromptSeed.h"
#include "voice/PromptFiles.h"

#include <QFileInfo>

MenuLevelLoader::MenuLevelLoader(QSqlDatabase db, QString programFolder)
    : m_db(std::move(db)), m_programFolder(std::move(programFolder))
{
}

// The query takes either the children of `parent` (parent_lead_id equals it) or, through the
// subquery, every node that shares `parent`'s own parent_lead_id. The bound values go in order:
// first the excluded mailbox node for "lead_id<>?", then `parent` for the placeholder of the level
// clause. The inner join drops a node whose prompt has no speech_files row. The left join keeps a
// node without a content file, and its contentFile then comes back empty.
std::optional<QList<TSpeechLead>> MenuLevelLoader::load(int parent, bool siblingsOfParent,
                                                        QString* error) const
{
    const QString level = siblingsOfParent
                              ? QStringLiteral("a.parent_lead_id in (select parent_lead_id from speech_lead "
                                               "where lead_id=?)")
                              : QStringLiteral("a.parent_lead_id=?");
    // The node that holds the mailbox menu is never part of a level. Two nodes on one key: the first in key
    // order wins, and lead_id makes that order stable.
    QSqlQuery q = Sql::select(
        m_db,
        QStringLiteral(
            "select a.lead_id, a.lead_name, a.press_key, a.parent_lead_id, a.part_no, a.lead_type, "
            "a.repeat_flag, b.file_name, c.file_name "
            "from (speech_lead a inner join speech_files b on a.file_id=b.file_id) "
            "left outer join speech_files c on a.content_file_id=c.file_id "
            "where a.lead_id<>? and ") +
            level + QStringLiteral(" order by a.press_key, a.lead_id"),
        {ReservedLead::MailboxMenu, parent}, error);
    // A failed select gives nullopt, so the caller can tell a tree that cannot be read from a
    // level that has no nodes.
    if (!q.isActive())
        return std::nullopt;
    QList<TSpeechLead> nodes;
    while (q.next()) {
        TSpeechLead node;
        node.lead_id = q.value(0).toInt();
        node.lead_name = q.value(1).toString();
        // Key and part number are trimmed so that surrounding spaces in the column do not keep a
        // pressed key from matching.
        node.press_key = q.value(2).toString().trimmed();
        node.parent_lead_id = q.value(3).toInt();
        node.part_no = q.value(4).toString().trimmed();
        node.lead_type = q.value(5).toInt();
        node.repeat_flag = q.value(6).toInt();
        node.promptFile = PromptFiles::fullPath(m_programFolder, q.value(7).toString());
        node.contentFile = PromptFiles::fullPath(m_programFolder, q.value(8).toString());
        // A node skipped here also gives no prompt to MenuPlayer::load, so MenuNodes and PlayList
        // keep the same index for the same node.
        if (node.promptFile.isEmpty() || !QFileInfo(node.promptFile).isFile())
            continue;
        nodes.append(node);
    }
    return nodes;
}
