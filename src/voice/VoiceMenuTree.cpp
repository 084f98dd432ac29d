// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/VoiceMenuTree.h"

#include "data/Keys.h"
#include "data/SqlUtil.h"
#include "voice/StoreRows.h"

#include <QSqlRecord>
#include <QVariant>

namespace {

// The order of these columns must match the indexes in readRow and the ? marks and values of the
// insert in add.
const QString Columns = QStringLiteral(
    "lead_id,parent_lead_id,lead_type,lead_name,press_key,file_id,content_file_id,repeat_flag,part_no");

std::optional<int> optionalInt(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

QVariant nullableInt(const std::optional<int>& v)
{
    // Makes a null of type int, so that an absent file id is stored as NULL and not as 0.
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

SpeechLeadRow readRow(const QSqlQuery& q)
{
    SpeechLeadRow row;
    row.lead_id = q.value(0).toInt();
    row.parent_lead_id = q.value(1).toInt();
    row.lead_type = q.value(2).toInt();
    row.lead_name = q.value(3).toString();
    row.press_key = q.value(4).toString();
    row.file_id = optionalInt(q.value(5));
    row.content_file_id = optionalInt(q.value(6));
    row.repeat_flag = q.value(7).toInt();
    row.part_no = q.value(8).toString();
    return row;
}

} // namespace

QString VoiceMenuTree::refusalText(Removal why)
{
    // Allowed and Failed get no text; a failure's reason is in *error.
    switch (why) {
    case Removal::IsWelcome:
        return QStringLiteral("对不起，不能删除欢迎词！");
    case Removal::IsSystem:
        return QStringLiteral("不能删除系统使用的语音导航节点!");
    case Removal::HasChildren:
        return QStringLiteral("无法删除，请先删除该项下的子项!");
    case Removal::Allowed:
    case Removal::Failed:
        break;
    }
    return {};
}

QString VoiceMenuTree::label(const SpeechLeadRow& node)
{
    // A top-level node is the welcome, which has no key, so it gets a fixed label.
    if (node.parent_lead_id == ReservedLead::TopLevel)
        return QStringLiteral("开始欢迎词");
    return QStringLiteral("按键[") + node.press_key + QStringLiteral("]\n") + node.lead_name;
}

// The checks run in order and the first one that fails gives the reason. A key such as "12", "0"
// or "a" fails the key check, and only system nodes may have no key at all.
QString VoiceMenuTree::problem(const SpeechLeadRow& node)
{
    if (node.lead_name.trimmed().isEmpty())
        return QStringLiteral("名称不能为空，请输入");
    const bool keyless = isSystemNode(node.lead_id) && node.press_key.isEmpty();
    if (!keyless && (node.press_key.size() != 1 || !QStringLiteral("123456789*#").contains(node.press_key)))
        return QStringLiteral("按键只能是1-9、*或#中的一个");
    if (!node.file_id)
        return QStringLiteral("请选择提示声音");
    if (node.lead_type == LeadType::Information && !node.content_file_id)
        return QStringLiteral("请选择播放内容");
    return {};
}

std::optional<SpeechLeadRow> VoiceMenuTree::node(int leadId, QString* error) const
{
    const QList<SpeechLeadRow> rows = StoreRows::all(
        m_db, QStringLiteral("select ") + Columns + QStringLiteral(" from speech_lead where lead_id=?"), {leadId}, error,
        readRow);
    // Both a missing row and a failed select give an empty result; only *error tells the two
    // apart.
    return rows.isEmpty() ? std::nullopt : std::optional<SpeechLeadRow>(rows.first());
}

QList<SpeechLeadRow> VoiceMenuTree::children(int parentId, QString* error) const
{
    return StoreRows::all(m_db,
                          QStringLiteral("select ") + Columns +
                              QStringLiteral(" from speech_lead where parent_lead_id=? order by press_key, lead_id"),
                          {parentId}, error, readRow);
}

std::optional<int> VoiceMenuTree::add(const SpeechLeadRow& node, QString* error)
{
    SpeechLeadRow row = node;
    row.lead_id = 1; // a new node is never a shipped one
    if (const QString why = problem(row); !why.isEmpty()) {
        StoreRows::fail(error, why);
        return std::nullopt;
    }
    int id = 0;
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* e) {
            // The parent is checked inside the transaction. A missing parent with no database
            // error gets its own reason, while a database error keeps the engine's text.
            if (!this->node(row.parent_lead_id, e))
                return e && e->isEmpty() ? StoreRows::fail(e, QStringLiteral("上级节点已不存在")) : false;
            // The id is taken inside the transaction, so a failed insert also undoes that step.
            const std::optional<int> next = Keys::nextKey(m_db, KeyColumn::SpeechLead);
            if (!next)
                return StoreRows::fail(e, QStringLiteral("无法分配节点编号"));
            id = *next;
            return Sql::exec(m_db,
                             QStringLiteral("insert into speech_lead(") + Columns +
                                 QStringLiteral(") values(?,?,?,?,?,?,?,?,?)"),
                             {id, row.parent_lead_id, row.lead_type, row.lead_name.trimmed(), row.press_key,
                              nullableInt(row.file_id), nullableInt(row.content_file_id), row.repeat_flag,
                              Sql::textOrEmpty(row.part_no)},
                             e);
        },
        error);
    return ok ? std::optional<int>(id) : std::nullopt;
}

bool VoiceMenuTree::update(const SpeechLeadRow& node, QString* error)
{
    if (const QString why = problem(node); !why.isEmpty())
        return StoreRows::fail(error, why);
    return Sql::inTransaction(
        m_db,
        [&](QString* e) {
            const std::optional<int> changed = Sql::execCountingRows(
                m_db,
                QStringLiteral("update speech_lead set lead_type=?,lead_name=?,press_key=?,file_id=?,"
                               "content_file_id=?,repeat_flag=?,part_no=? where lead_id=?"),
                {node.lead_type, node.lead_name.trimmed(), node.press_key, nullableInt(node.file_id),
                 nullableInt(node.content_file_id), node.repeat_flag, Sql::textOrEmpty(node.part_no),
                 node.lead_id},
                e);
            // Zero rows changed means the node was deleted after it was read. This is reported as
            // a failure and not as success.
            if (changed && *changed == 0)
                return StoreRows::fail(e, QStringLiteral("该节点已被删除"));
            return changed.has_value();
        },
        error);
}

VoiceMenuTree::Removal VoiceMenuTree::canRemove(int leadId, QString* error) const
{
    // Checked first, so the welcome node is refused as the welcome even if it is also a system
    // node.
    if (leadId == ReservedLead::Welcome)
        return Removal::IsWelcome;
    if (isSystemNode(leadId))
        return Removal::IsSystem;
    QString failure;
    const std::optional<QVariant> children =
        Sql::scalar(m_db, QStringLiteral("select count(*) from speech_lead where parent_lead_id=?"), {leadId}, &failure);
    if (!children) {
        StoreRows::fail(error, failure);
        return Removal::Failed;
    }
    return children->toInt() > 0 ? Removal::HasChildren : Removal::Allowed;
}

VoiceMenuTree::Removal VoiceMenuTree::remove(int leadId, QString* error)
{
    Removal result = Removal::Failed;
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* e) {
            // The check and the delete happen in one transaction, so a child added in between
            // cannot slip past the count.
            result = canRemove(leadId, e);
            if (result != Removal::Allowed)
                return false;
            if (!Sql::exec(m_db, QStringLiteral("delete from speech_lead where lead_id=?"), {leadId}, e)) {
                result = Removal::Failed;
                return false;
            }
            return true;
        },
        error);
    // A refusal is returned as it is. If the check allowed the delete but the transaction still
    // failed, for example when committing, the result is Failed; if it committed, the result is
    // Allowed.
    return ok || result != Removal::Allowed ? result : Removal::Failed;
}
