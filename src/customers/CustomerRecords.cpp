// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerRecords.h"

#include "common/Routines.h"
#include "customers/NumberLocation.h"
#include "data/CustomerPhones.h"
#include "data/Keys.h"
#include "data/SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace {

// A null, invalid or empty-text value becomes a typed NULL int, so the column is stored as NULL
// rather than 0. For example "" gives NULL and "1" gives 1. A non-numeric text such as "x" gives
// 0, because toInt fails.
QVariant intOrNull(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || v.toString().isEmpty())
        return QVariant(QMetaType::fromType<int>());
    return v.toInt();
}

// The order here (name, sex, addr, addr2, company_addr, nationality, remark) is the placeholder
// order of both the update and the insert in writeCustomer. Any change must be made to all three.
QVariantList visibleValues(const CustomerRecord& c)
{
    return {Sql::textOrNull(c.cust_name),    intOrNull(c.sex),
            Sql::textOrNull(c.addr),         Sql::textOrNull(c.addr2),
            Sql::textOrNull(c.company_addr), Sql::textOrNull(c.nationality),
            Sql::textOrNull(c.remark)};
}

// An existing customer is updated with cust_id bound last. A new one takes NextCustId, and its id
// is written back only after the insert succeeds, so a failed insert leaves the record new.
bool writeCustomer(const QSqlDatabase& db, CustomerRecord& customer, QString* error)
{
    if (!customer.isNew()) {
        QVariantList values = visibleValues(customer);
        values << customer.cust_id;
        return Sql::exec(db,
                         QStringLiteral("update cust_info set cust_name=?, sex=?, addr=?, addr2=?, company_addr=?, "
                                        "nationality=?, remark=? where cust_id=?"),
                         values, error);
    }
    const std::optional<int> id = NextCustId(db);
    if (!id) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QVariantList values{*id};
    values << visibleValues(customer);
    if (!Sql::exec(db,
                   QStringLiteral("insert into cust_info(cust_id, cust_name, sex, addr, addr2, company_addr, "
                                  "nationality, remark) values(?,?,?,?,?,?,?,?)"),
                   values, error))
        return false;
    customer.cust_id = *id;
    return true;
}

} // namespace

// Null or empty gives an empty caption. -1 (unclassified) and any other unlisted value also give
// an empty caption.
QString PhoneKinds::caption(const QVariant& type)
{
    if (type.isNull() || !type.isValid() || type.toString().isEmpty())
        return {};
    switch (type.toInt()) {
    case 0: return QStringLiteral("－固定电话");
    case 1: return QStringLiteral("－移动电话");
    case 2: return QStringLiteral("－传真号码");
    default: return {};
    }
}

QString PhoneKinds::sexCaption(const QVariant& sex)
{
    if (sex.isNull() || !sex.isValid() || sex.toString().isEmpty())
        return {};
    switch (sex.toInt()) {
    case 0: return QStringLiteral("先生");
    case 1: return QStringLiteral("女士");
    default: return {};
    }
}

std::optional<int> NextCustId(const QSqlDatabase& db)
{
    return Keys::nextKey(db, KeyColumn::CustInfo);
}

// Gives nullopt both when the statement fails and when no row has this id.
std::optional<CustomerRecord> CustomerRecords::load(const QSqlDatabase& db, int custId, QString* error)
{
    QSqlQuery q(db);
    if (!Sql::exec(
            q,
            QStringLiteral("select cust_id, cust_name, sex, addr, addr2, company_addr, nationality, remark "
                           "from cust_info where cust_id=?"),
            {custId}, error) ||
        !q.next())
        return std::nullopt;
    CustomerRecord c;
    c.cust_id = q.value(0).toInt();
    c.cust_name = q.value(1).toString();
    // Kept as a QVariant so that a NULL sex stays distinct from 0.
    c.sex = q.value(2);
    c.addr = q.value(3).toString();
    c.addr2 = q.value(4).toString();
    c.company_addr = q.value(5).toString();
    c.nationality = q.value(6).toString();
    c.remark = q.value(7).toString();
    return c;
}

QList<CustomerNumber> CustomerRecords::phones(const QSqlDatabase& db, int custId, QString* error)
{
    QList<CustomerNumber> list;
    QSqlQuery q(db);
    // Prepared through Sql::exec so that a failed prepare reports the engine's own text.
    if (!Sql::exec(
            q,
            QStringLiteral("select Tel, type, if_ext, tel_type_id, presave1 from cust_phone where cust_id=? "
                           "order by rowid"),
            {custId}, error))
        return list;
    while (q.next())
        list.append({q.value(0).toString(), q.value(1), q.value(2), q.value(3), q.value(4).toString()});
    return list;
}

// Errors are not reported: a failed prepare or exec simply yields an empty list. The bound 4
// selects the number attributes.
QList<QPair<int, QString>> CustomerRecords::numberAttributes(const QSqlDatabase& db)
{
    QList<QPair<int, QString>> list;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select param_id, param_value from sys_params where param_type_id=? order by param_id"));
    q.addBindValue(4);
    if (q.exec())
        while (q.next())
            list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

// Tel is passed as given, so callers normalise it first: save keeps digits only, and attachNumber
// only trims. Optional fields become NULL through intOrNull and textOrNull.
bool CustomerRecords::insertPhone(const QSqlDatabase& db, int custId, const CustomerNumber& phone, QString* error)
{
    // Through the data layer, which writes the reversed copy the caller lookup searches.
    return CustomerPhones::insert(db,
                                  {custId, phone.Tel, intOrNull(phone.type), intOrNull(phone.if_ext),
                                   intOrNull(phone.tel_type_id), Sql::textOrNull(phone.presave1)},
                                  error);
}

// Works on a copy so that a rollback leaves `customer` untouched. For example, a new customer is
// given id 42, but a later phone insert fails: everything rolls back and customer.cust_id stays
// NewCustomerId. The copy is assigned back only on success.
bool CustomerRecords::save(const QSqlDatabase& db, CustomerRecord& customer, const QList<CustomerNumber>& phones,
                           QString* error)
{
    CustomerRecord written = customer;
    const bool ok = Sql::inTransaction(
        db,
        [&](QString* err) {
            if (!writeCustomer(db, written, err))
                return false;
            // Tests the original record, because `written` already carries the new id. A new
            // customer has no numbers to delete.
            if (!customer.isNew() &&
                !Sql::exec(db, QStringLiteral("delete from cust_phone where cust_id=?"), {written.cust_id}, err))
                return false;
            // Each number is taken by value, so normalising it leaves the caller's list unchanged.
            // For example " 138-0000 " is stored as "1380000", while "--" becomes empty and is
            // skipped.
            for (CustomerNumber phone : phones) {
                phone.Tel = DigitsOnly(phone.Tel.trimmed());
                if (phone.Tel.isEmpty())
                    continue;
                if (!insertPhone(db, written.cust_id, phone, err))
                    return false;
            }
            return true;
        },
        error);
    if (ok)
        customer = written;
    return ok;
}

// The first failing delete aborts the loop and rolls back every customer. A duplicated id is
// harmless, because its second deletes match no rows.
bool CustomerRecords::remove(const QSqlDatabase& db, const QList<int>& custIds, QString* error)
{
    return Sql::inTransaction(
        db,
        [&](QString* err) {
            for (int id : custIds) {
                if (!Sql::exec(db, QStringLiteral("delete from cust_phone where cust_id=?"), {id}, err) ||
                    !Sql::exec(db, QStringLiteral("delete from cust_info where cust_id=?"), {id}, err))
                    return false;
            }
            return true;
        },
        error);
}

// tel_type_id stays invalid and so is written as NULL.
bool CustomerRecords::attachNumber(const QSqlDatabase& db, int custId, const QString& number, QString* error)
{
    const QString trimmed = number.trimmed();
    CustomerNumber phone;
    phone.Tel = trimmed;
    phone.type = IsMobileStart(trimmed) ? 1 : 0;
    phone.if_ext = 0;
    // The picker's result may be older than the customer: a number attached to a customer deleted
    // meanwhile would belong to nobody and its caller would stay unknown.
    return Sql::inTransaction(
        db,
        [&](QString* err) {
            // The check and the insert run in the same transaction. No value means the count
            // itself failed.
            const auto exists = Sql::scalar(
                db, QStringLiteral("select count(*) from cust_info where cust_id=?"), {custId}, err);
            if (!exists)
                return false;
            if (exists->toInt() == 0) {
                if (err)
                    *err = QString::fromUtf8(CustomerGoneMessage);
                return false;
            }
            return insertPhone(db, custId, phone, err);
        },
        error);
}

// Delete-then-insert means that repeating the call leaves one row per distinct number, not
// duplicates. A customer with no numbers loses their old rows of that list and gains none. `type`
// is bound first because its placeholder in the select list precedes cust_id=?.
bool AddCustomerToSpecialList(const QSqlDatabase& db, int custId, SpecialList list, QString* error)
{
    const int type = int(list);
    return Sql::inTransaction(
        db,
        [&](QString* err) {
            return Sql::exec(db, QStringLiteral("delete from spec_phone where cust_id=? and type=?"), {custId, type},
                             err) &&
                   Sql::exec(db,
                             QStringLiteral("insert into spec_phone(tel, cust_id, cust_name, type) "
                                            "select distinct a.tel, b.cust_id, b.cust_name, ? from cust_phone a, "
                                            "cust_info b where a.cust_id = b.cust_id and a.cust_id=?"),
                             {type, custId}, err);
        },
        error);
}
