// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <optional>

// Tables whose key is the maximum plus one, allocated by the program. Only these pairs of table
// and column can be asked for, so no caller ever formats a name into SQL.
enum class KeyColumn {
    CustInfo,     // cust_info.cust_id
    CustGroup,    // cust_group.group_id
    Users,        // users.user_id
    ProductGroup, // product_group.group_id
    Faq,          // faq.faq_id
    FaqFiles,     // faq_files.file_id
    BusiInfo,     // busi_info.busi_id
    BusiFiles,    // busi_files.file_id
    SpeechLead,   // speech_lead.lead_id
    SpeechFiles,  // speech_files.file_id
    SpeechBox,    // speech_box.box_id
    CallInfo,     // call_info.call_id
    DateInfo,     // date_info.ID
    SmsRecord,    // SmsRecordTable.SmsIndex
    LineConf,     // line_conf.line_no
};

namespace Keys {

// select max(KEY) plus one; 1 for an empty table or a maximum that is not positive. For
// line_conf.line_no an empty table gives 1 and a negative maximum gives 0. Empty on a database
// error.
std::optional<int> nextKey(const QSqlDatabase& db, KeyColumn key);

} // namespace Keys
