// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SeedData.h"

#include "common/DateText.h"
#include "common/PasswordHash.h"
#include "data/Database.h"
#include "data/DemoData.h"
#include "data/ReferenceData.h"
#include "data/SqlUtil.h"
#include "data/VoicePromptSeed.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One sysconfig row of the line template; insertTemplates stores confId, name and value as
// conf_id, conf_name and conf_value, with line_no -1.
struct TemplateSetting
{
    int confId;
    const char* name;
    const char* value;
};

// Per-line settings every new line starts from (line_no -1 is the template).
const TemplateSetting kLineTemplate[] = {
    {9, "来电铃声", "0"},   {10, "铃声文件", ""},   {11, "通话录音", "1"},
    {12, "语音服务", "0"},  {13, "拒接黑名单", "1"}, {14, "本机号码", ""},
};

// One group of sys_params rows. Each entry of `values` becomes its own row, carrying `type` as
// param_type_id and `caption` as param_name.
struct PickList
{
    int type;
    const char* caption;
    QStringList values;
};

// Built once on first call. Types 0 to 8 each appear once, and their values are inserted in the
// order listed.
const QList<PickList>& starterPickLists()
{
    static const QList<PickList> lists = {
        {0, "业务联系类型", {"电话咨询", "订餐", "投诉", "回访"}},
        {1, "付款方式", {"现金", "微信支付", "支付宝", "银行卡", "挂账"}},
        {2, "部门", {"前台", "厨房", "配送部", "财务部"}},
        {3, "客户级别", {"普通客户", "会员客户", "VIP客户"}},
        {4, "电话号码属性", {"住宅电话", "单位电话", "手机", "传真"}},
        {5, "货运公司", {"本店配送", "第三方配送"}},
        {6, "订单状态", {"未结帐", "已结帐"}},
        {7, "餐桌位置", {"大厅", "包间", "露台"}},
        {8, "餐桌等级", {"普通桌", "豪华桌"}},
    };
    return lists;
}

// Inserts user 0 named admin with a NULL passwd and only then hashes a password into it. The
// password comes from the setup, or else from QUORVEL_ADMIN_PASSWORD in the environment. When both
// are empty the row keeps its NULL passwd.
bool insertAdministrator(QSqlDatabase& db, const DatabaseSetup& setup, QString* error)
{
    QString password = setup.adminPassword;
    if (password.isEmpty())
        password = qEnvironmentVariable("QUORVEL_ADMIN_PASSWORD");
    // A single timestamp is bound once to :now, so create_time and update_time always hold the
    // same text.
    const QString now = DateText::toDbText(QDateTime::currentDateTime());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into users(user_id,user_name,passwd,create_time,update_time,remark) "
                             "values(0,'admin',NULL,:now,:now,:remark)"));
    q.bindValue(QStringLiteral(":now"), now);
    q.bindValue(QStringLiteral(":remark"), QStringLiteral("系统管理员"));
    if (!Sql::exec(q, error))
        return false;
    // An empty password ends here with success and no hashing. Otherwise the update needs the row
    // inserted just above, which is why the insert comes first.
    return password.isEmpty() || SeedData::setAdministratorPassword(db, password, error);
}

// Writes the template rows for line_no -1 using one prepared statement, then writes the template
// mailbox, which also has line_no -1.
bool insertTemplates(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into sysconfig(line_no,conf_id,conf_name,conf_value) "
                             "values(-1,:id,:name,:value)"));
    for (const auto& t : kLineTemplate) {
        q.bindValue(QStringLiteral(":id"), t.confId);
        q.bindValue(QStringLiteral(":name"), QString::fromUtf8(t.name));
        q.bindValue(QStringLiteral(":value"), QString::fromUtf8(t.value));
        if (!Sql::exec(q, error))
            return false;
    }
    // The mailbox template: its box id 0 is never a real mailbox, so the first line gets box 1.
    QSqlQuery box(db);
    box.prepare(QStringLiteral(
        "insert into speech_box(box_id,box_name,part_no,password,nobody_msg,busy_msg,ring_num,box_type,"
        "file_id,receive_nbr,msg_flag,msg_status,line_no) values(0,:name,'','',0,0,4,0,1,'',0,0,-1)"));
    box.bindValue(QStringLiteral(":name"), QStringLiteral("语音信箱"));
    return Sql::exec(box, error);
}

// Uses one prepared statement for every row. For example, the type 1 list yields five rows, all
// with the same param_name.
bool insertPickLists(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into sys_params(param_type_id,param_value,param_name,remark) "
                             "values(:type,:value,:name,'')"));
    for (const PickList& list : starterPickLists()) {
        for (const QString& value : list.values) {
            q.bindValue(QStringLiteral(":type"), list.type);
            q.bindValue(QStringLiteral(":value"), value);
            q.bindValue(QStringLiteral(":name"), QString::fromUtf8(list.caption));
            if (!Sql::exec(q, error))
                return false;
        }
    }
    return true;
}

} // namespace

// Hashes first; an empty hash means hashing failed and nothing is written. The update targets only
// user_id 0. When that row does not exist the statement changes nothing, yet it still reports
// success.
bool SeedData::setAdministratorPassword(QSqlDatabase& db, const QString& password, QString* error)
{
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法生成密码摘要");
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update users set passwd=:hash where user_id=0"));
    q.bindValue(QStringLiteral(":hash"), hashed);
    return Sql::exec(q, error);
}

// The && chain runs the steps in order and stops at the first failure, leaving earlier rows for
// the caller's rollback. The administrator must come first because setAdministratorPassword
// updates that row. Demo rows are added last, and only when setup.demo is set.
bool SeedData::seedNewDatabase(QSqlDatabase& db, const QString& programFolder, const DatabaseSetup& setup,
                               QString* error)
{
    return insertAdministrator(db, setup, error) && insertTemplates(db, error) && insertPickLists(db, error) &&
           loadReferenceData(db, error) && seedVoicePrompts(db, programFolder, error) &&
           (!setup.demo || DemoData::insert(db, error));
}
