// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// A customer as the customer screens edit it: the visible columns of cust_info. The other
// columns are never written by these screens, so an edit carries them along untouched.
struct CustomerRecord
{
    static constexpr int NewCustomerId = -1000; // placeholder until the first save

    int cust_id = NewCustomerId;
    QString cust_name;
    QVariant sex; // null = not stated, 0 "先生", 1 "女士"
    QString addr;
    QString addr2;
    QString company_addr;
    QString nationality;
    QString remark;

    bool isNew() const { return cust_id == NewCustomerId; }
};

// One cust_phone row of a customer.
struct CustomerNumber
{
    QString Tel;
    QVariant type;        // 0 fixed, 1 mobile, 2 fax, -1 unclassified, null when not given
    QVariant if_ext;      // the editor leaves it empty; the picker and the import write 0
    QVariant tel_type_id; // sys_params.param_id of type 4
    QString presave1;     // remark on this number
};

// The kinds of cust_phone.type and their captions in the phone grid.
namespace PhoneKinds {
QString caption(const QVariant& type); // "－固定电话", "－移动电话", "－传真号码", empty otherwise
QString sexCaption(const QVariant& sex); // "" (not stated), "先生", "女士"
} // namespace PhoneKinds

// spec_phone.type: the two lists the line engine consults for every call.
enum class SpecialList { DoNotRecord = 0, Blacklist = 2 };

// The next free cust_id: the largest one plus one, 1 for an empty table. Shared by every screen
// that creates customers (editor, management window, call window, order entry); read at the
// moment of the insert, inside its transaction, so two screens never hand out the same number.
std::optional<int> NextCustId(const QSqlDatabase& db);

namespace CustomerRecords {

std::optional<CustomerRecord> load(const QSqlDatabase& db, int custId, QString* error = nullptr);
QList<CustomerNumber> phones(const QSqlDatabase& db, int custId, QString* error = nullptr);

// Writes a customer and exactly these numbers in one transaction: a new customer takes
// NextCustId (written back into `customer`), an existing one is updated and its numbers are
// replaced. Numbers are stored digits-only and rows left without digits are dropped. On failure
// nothing is written and *error holds the engine's text.
bool save(const QSqlDatabase& db, CustomerRecord& customer, const QList<CustomerNumber>& phones, QString* error);

// Deletes customers together with their numbers, all in one transaction. Their spec_phone and
// orders rows stay.
bool remove(const QSqlDatabase& db, const QList<int>& custIds, QString* error);

// Attaches one number to a customer as received (trimmed, not filtered to digits: the call
// window compares it with the caller's number as the line delivered it), typed mobile or fixed
// by the mobile test of number location, if_ext 0. The picker's way of adding a caller. A
// customer that no longer exists gets nothing: false with CustomerGoneMessage in *error.
bool attachNumber(const QSqlDatabase& db, int custId, const QString& number, QString* error);
inline constexpr const char* CustomerGoneMessage = "该客户已被删除，号码没有加入。请重新查询后再选择客户。";

// The number attributes ("号码属性"): sys_params of type 4, param_id and param_value.
QList<QPair<int, QString>> numberAttributes(const QSqlDatabase& db);

// The one place customer screens insert a cust_phone row.
bool insertPhone(const QSqlDatabase& db, int custId, const CustomerNumber& phone, QString* error);

} // namespace CustomerRecords

// Puts every number of a customer on a special list: the customer's old rows of that list are
// replaced by one row per distinct number, with the customer's id and name. Both steps run in
// one transaction, so a failure leaves the list as it was.
bool AddCustomerToSpecialList(const QSqlDatabase& db, int custId, SpecialList list, QString* error = nullptr);
