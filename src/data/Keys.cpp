// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Keys.h"

#include <QSqlQuery>

namespace {
// Each enumerator maps to one fixed statement, so no table or column name is ever built from
// input; only a value outside the enumerators reaches the nullptr after the switch.
const char* maxStatement(KeyColumn key)
{
    switch (key) {
    case KeyColumn::CustInfo: return "select max(cust_id) from cust_info";
    case KeyColumn::CustGroup: return "select max(group_id) from cust_group";
    case KeyColumn::Users: return "select max(user_id) from users";
    case KeyColumn::ProductGroup: return "select max(group_id) from product_group";
    case KeyColumn::Faq: return "select max(faq_id) from faq";
    case KeyColumn::FaqFiles: return "select max(file_id) from faq_files";
    case KeyColumn::BusiInfo: return "select max(busi_id) from busi_info";
    case KeyColumn::BusiFiles: return "select max(file_id) from busi_files";
    case KeyColumn::SpeechLead: return "select max(lead_id) from speech_lead";
    case KeyColumn::SpeechFiles: return "select max(file_id) from speech_files";
    case KeyColumn::SpeechBox: return "select max(box_id) from speech_box";
    case KeyColumn::CallInfo: return "select max(call_id) from call_info";
    case KeyColumn::DateInfo: return "select max(ID) from date_info";
    case KeyColumn::SmsRecord: return "select max(SmsIndex) from SmsRecordTable";
    case KeyColumn::LineConf: return "select max(line_no) from line_conf";
    }
    return nullptr;
}
} // namespace

std::optional<int> Keys::nextKey(const QSqlDatabase& db, KeyColumn key)
{
    QSqlQuery q(db);
    // On an empty table max() still returns one row holding NULL, so next() succeeds; only a
    // failed statement gives nullopt.
    if (!q.exec(QString::fromLatin1(maxStatement(key))) || !q.next())
        return std::nullopt;
    // NULL from an empty table counts as 0, and the value is read as 64-bit so the following +1 is
    // added before narrowing.
    const qint64 max = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    if (key == KeyColumn::LineConf)
        return max + 1 < 0 ? 0 : int(max + 1);
    // Every other table starts at 1: a maximum of 7 gives 8, while 0 or any negative maximum gives
    // 1.
    return max > 0 ? int(max + 1) : 1;
}
