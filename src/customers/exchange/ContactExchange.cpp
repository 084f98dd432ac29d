// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/exchange/ContactExchange.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/PrivateFiles.h"
#include "customers/CustomerRecords.h"
#include "customers/NumberLocation.h"
#include "customers/exchange/CustomerCursor.h"
#include "customers/exchange/CustomerExport.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/exchange/CustomerImport.h"
#include "customers/exchange/ExchangeLayout.h"
#include "customers/exchange/VCard.h"
#include "data/CustomerPhones.h"
#include "data/SqlUtil.h"

#include <QFile>
#include <QSaveFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// contactOf and exportContacts read a customer's values by these positions, which match the order
// of exportColumns. A column must be added at the same place in both.
enum Column { Name, Sex, Addr, Addr2, CompanyAddr, Birthday, Email, Company, Position, Remark, Url, Group, Uid };
const QStringList& exportColumns()
{
    // Built once on the first call and shared by every export.
    static const QStringList list{QStringLiteral("cust_name"), QStringLiteral("sex"), QStringLiteral("addr"),
                                  QStringLiteral("addr2"), QStringLiteral("company_addr"), QStringLiteral("birthday"),
                                  QStringLiteral("email1"), QStringLiteral("company"), QStringLiteral("position"),
                                  QStringLiteral("remark"), QStringLiteral("http_addr"), QStringLiteral("group_id"),
                                  QStringLiteral("contact_uid")};
    return list;
}

QStringList phoneTypes(const QVariant& type)
{
    // Maps a stored phone type to vCard TEL types: 0 is home voice, 1 is cell and 2 is fax. A
    // null, empty or any other value becomes plain VOICE. kindOf maps the types back on import.
    if (type.isNull() || type.toString().isEmpty())
        return {QStringLiteral("VOICE")};
    switch (type.toInt()) {
    case 0: return {QStringLiteral("HOME"), QStringLiteral("VOICE")};
    case 1: return {QStringLiteral("CELL")};
    case 2: return {QStringLiteral("FAX")};
    default: return {QStringLiteral("VOICE")};
    }
}

// FAX wins over CELL. A number not marked CELL whose digits start like a mobile number is still
// kind 1, so a VOICE "13800000001" is stored as a mobile. Anything else is 0.
int kindOf(const VCardContact::Phone& phone, const QString& digits)
{
    if (phone.types.contains(QStringLiteral("FAX")))
        return 2;
    if (phone.types.contains(QStringLiteral("CELL")) || IsMobileStart(digits))
        return 1;
    return 0;
}

// The group path of a customer as one category; a "/" inside a name would read back as a level.
QString categoryOf(const QStringList& path)
{
    QStringList names;
    // The loop takes each name by value, so replace does not touch path. A "/" inside a name
    // becomes the full-width slash U+FF0F: the path {"A/B","C"} gives "A／B/C", which categoryPath
    // splits back into two levels, not three.
    for (QString name : path)
        names << name.replace(ContactExchange::PathSeparator, QChar(0xFF0F));
    return names.join(ContactExchange::PathSeparator);
}

VCardContact contactOf(const CustomerCursor::Customer& c, const QString& uid, const QString& category)
{
    // Every text field is trimmed except Remark. Remark is taken as stored, so a note keeps its
    // surrounding spaces and line breaks.
    const auto text = [&c](Column column) { return c.values.at(column).toString().trimmed(); };
    VCardContact contact;
    contact.uid = uid;
    contact.formattedName = text(Name);
    // The whole name goes into both FN and the family name; no given name is split off.
    contact.familyName = text(Name);
    for (const CustomerCursor::Phone& phone : c.phones)
        contact.phones.append({phone.tel, phoneTypes(phone.type)});
    // There are at most three addresses: addr and addr2 as HOME, and company_addr as WORK. Empty
    // ones are left out. ContactWriter::values reads them back by type and order.
    if (!text(Addr).isEmpty())
        contact.addresses.append({text(Addr), {QStringLiteral("HOME")}});
    if (!text(Addr2).isEmpty())
        contact.addresses.append({text(Addr2), {QStringLiteral("HOME")}});
    if (!text(CompanyAddr).isEmpty())
        contact.addresses.append({text(CompanyAddr), {QStringLiteral("WORK")}});
    // Only the first ten characters are parsed, so "1990-05-01 00:00:00" becomes "1990-05-01". An
    // unparseable date gives an invalid QDate and so an empty string.
    contact.birthday = QDate::fromString(text(Birthday).left(10), Qt::ISODate).toString(Qt::ISODate);
    contact.email = text(Email);
    contact.organisation = text(Company);
    contact.title = text(Position);
    contact.note = c.values.at(Remark).toString();
    contact.url = text(Url);
    const QVariant sex = c.values.at(Sex);
    // A sex of 1 is written as F and any other non-empty value as M. A null or empty sex leaves
    // the gender out.
    if (!sex.isNull() && !sex.toString().isEmpty())
        contact.gender = sex.toInt() == 1 ? QStringLiteral("F") : QStringLiteral("M");
    if (!category.isEmpty())
        contact.categories << category;
    return contact;
}

QString nameOf(const VCardContact& c)
{
    // When FN is empty, the name falls back to family plus given name, with no space between them.
    if (!c.formattedName.isEmpty())
        return c.formattedName;
    return c.familyName + c.givenName;
}

// The group path a contact belongs to: its first category, cleaned, or the contacts' own group.
QString categoryPath(const VCardContact& contact)
{
    QStringList levels;
    // Only the first category counts. Levels are trimmed and blank ones dropped, so " A // B "
    // becomes "A/B".
    if (!contact.categories.isEmpty())
        for (const QString& level : contact.categories.first().split(ContactExchange::PathSeparator))
            if (!level.trimmed().isEmpty())
                levels << level.trimmed();
    // A contact with no usable level lands in DefaultGroup, the same path that categoriesOf offers
    // and importContacts compares against.
    if (levels.isEmpty())
        return QString::fromUtf8(ContactExchange::DefaultGroup);
    return levels.join(ContactExchange::PathSeparator);
}

std::optional<QList<VCardContact>> readContacts(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件：") + path;
        return std::nullopt;
    }
    // The size is checked after opening but before readAll, so an oversized file is never loaded
    // into memory.
    if (file.size() > VCard::MaxFileBytes) {
        *error = QStringLiteral("文件太大，不是通讯录文件：") + path;
        return std::nullopt;
    }
    int broken = 0;
    const QList<VCardContact> contacts = VCard::parse(file.readAll(), &broken);
    if (contacts.isEmpty()) {
        *error = QStringLiteral("文件中没有联系人（不是通讯录文件(vCard)）：") + path;
        return std::nullopt;
    }
    // Contacts without an end count as broken, and even one rejects the file. A truncated file
    // imports nothing rather than a part.
    if (broken > 0) {
        *error = QStringLiteral("通讯录文件不完整（%1个联系人没有结束），没有导入任何联系人：").arg(broken) + path;
        return std::nullopt;
    }
    return contacts;
}

// Stores parsed contacts one by one inside the import's transaction. It keeps one timestamp and a
// cache of group paths for its whole life, so one writer serves one import.
class ContactWriter
{
public:
    // The clock is read once, so every customer this writer adds or updates gets the same
    // timestamp.
    ContactWriter(const QSqlDatabase& db, const Clock& clock) : m_db(db), m_created(DateText::toDbText(clock.now())) {}

    // Returns false only when a database step fails, with the message in error. A skipped contact
    // returns true.
    bool store(const VCardContact& contact, ContactExchange::ImportResult& result, QString* error)
    {
        // The name is cut to 100 characters before matching, so the name lookup compares the
        // shortened form that gets stored.
        const QString name = nameOf(contact).left(100);
        QStringList numbers;
        QList<int> kinds;
        // Numbers are cleaned to digits and de-duplicated, keeping each first occurrence with its
        // kind, so numbers and kinds stay index-aligned. For example, "+86 138-0000-0001" and
        // "13800000001" on one contact collapse into one entry.
        for (const VCardContact::Phone& phone : contact.phones) {
            const QString digits = ContactExchange::cleanNumber(phone.number);
            if (!digits.isEmpty() && !numbers.contains(digits)) {
                numbers << digits;
                kinds << kindOf(phone, digits);
            }
        }
        // A contact with neither name nor number is counted as skipped and does not stop the
        // import.
        if (name.isEmpty() && numbers.isEmpty()) {
            ++result.skipped;
            return true;
        }
        bool failed = false;
        // failed tells a query error apart from "no match", since both leave the optional empty.
        std::optional<qint64> id = existing(contact.uid, name, numbers, &failed, error);
        if (failed)
            return false;
        if (id) {
            if (!update(*id, contact, name, error))
                return false;
            ++result.updated;
        } else {
            id = insert(contact, name, error);
            if (!id)
                return false;
            ++result.added;
        }
        // Only numbers the customer does not have yet are added. Existing numbers keep their
        // kinds, and none is removed.
        QStringList known;
        for (const CustomerNumber& n : CustomerRecords::phones(m_db, int(*id), error))
            known << n.Tel;
        for (int i = 0; i < numbers.size(); ++i) {
            if (known.contains(numbers.at(i)))
                continue;
            CustomerPhoneRow phone;
            phone.custId = int(*id);
            phone.tel = numbers.at(i);
            phone.type = kinds.at(i);
            phone.ifExt = 0;
            if (!CustomerPhones::insert(m_db, phone, error))
                return false;
        }
        return true;
    }

private:
    // Matches by UID first. When there is no UID, or no customer holds it, the first number also
    // held by a customer of exactly this name decides. min() picks the lowest id when several
    // customers match.
    std::optional<qint64> existing(const QString& uid, const QString& name, const QStringList& numbers, bool* failed,
                                   QString* error)
    {
        if (!uid.isEmpty()) {
            const auto id = Sql::scalar(m_db, QStringLiteral("select min(cust_id) from cust_info where contact_uid=?"),
                                        {uid}, error);
            if (!id)
                *failed = true;
            else if (!id->isNull())
                return id->toLongLong();
        }
        for (const QString& number : numbers) {
            const auto id = Sql::scalar(m_db,
                                        QStringLiteral("select min(c.cust_id) from cust_phone p join cust_info c on "
                                                       "c.cust_id=p.cust_id where p.Tel=? and c.cust_name=?"),
                                        {number, name}, error);
            if (!id)
                *failed = true;
            else if (!id->isNull())
                return id->toLongLong();
        }
        return std::nullopt;
    }

    int groupOf(const VCardContact& contact, QString* error)
    {
        const QString category = categoryPath(contact);
        // Each category path is resolved once per writer. Later contacts with the same path reuse
        // the cached id.
        if (const auto found = m_groups.constFind(category); found != m_groups.cend())
            return *found;
        const QStringList path = category.split(ContactExchange::PathSeparator);
        // Paths deeper than CustomerGroups::MaxDepth are cut to that many levels, while the cache
        // key stays the full path.
        const std::optional<int> id = CustomerGroups::ensurePath(m_db, path.mid(0, CustomerGroups::MaxDepth), error);
        // 0 means no group could be made. insert() then returns no id, and the contact fails.
        if (!id)
            return 0;
        m_groups.insert(category, *id);
        return *id;
    }

    // Gives the twelve customer fields in the order both the insert and the update bind them after
    // their own leading values: name, sex, three addresses, birthday, email, company, position,
    // remark, url and uid.
    QVariantList values(const VCardContact& c, const QString& name)
    {
        // Returns the nth address of the asked kind; an address not marked WORK counts as HOME.
        // seen only grows for matching addresses, because && stops before seen++ otherwise.
        // Addresses beyond the three stored ones are dropped.
        const auto address = [&c](const QString& type, int nth) {
            int seen = 0;
            for (const VCardContact::Address& a : c.addresses) {
                const bool work = a.types.contains(QStringLiteral("WORK"));
                if ((type == QLatin1String("WORK")) == work && seen++ == nth)
                    return a.text;
            }
            return QString();
        };
        // An unknown or missing gender leaves sex a null QVariant, which update's coalesce turns
        // into keeping the stored sex.
        QVariant sex;
        if (c.gender == QLatin1String("M"))
            sex = 0;
        else if (c.gender == QLatin1String("F"))
            sex = 1;
        // Birthday and uid pass through Sql::textOrNull when empty. The other texts stay strings,
        // which update's nullif(?,'') treats as empty and so leaves the old value.
        return {name,
                sex,
                address(QStringLiteral("HOME"), 0),
                address(QStringLiteral("HOME"), 1),
                address(QStringLiteral("WORK"), 0),
                Sql::textOrNull(c.birthday.isEmpty() ? QString() : c.birthday),
                c.email,
                c.organisation,
                c.title,
                c.note,
                c.url,
                Sql::textOrNull(c.uid.isEmpty() ? QString() : c.uid)};
    }

    std::optional<qint64> insert(const VCardContact& c, const QString& name, QString* error)
    {
        // The group is made before an id is taken, so a group failure adds no customer.
        const int group = groupOf(c, error);
        if (group == 0)
            return std::nullopt;
        // NextCustId reports failure only through the connection's last error, which becomes the
        // message here.
        const std::optional<int> id = NextCustId(m_db);
        if (!id) {
            *error = Sql::errorText(m_db.lastError());
            return std::nullopt;
        }
        // The bind order is id, group, the twelve fields from values, and then the writer's
        // timestamp for create_date, matching the 15 placeholders.
        QVariantList v{*id, group};
        v << values(c, name) << m_created;
        if (!Sql::exec(m_db,
                       QStringLiteral("insert into cust_info(cust_id, group_id, cust_name, sex, addr, addr2, "
                                      "company_addr, birthday, email1, company, position, remark, http_addr, "
                                      "contact_uid, create_date) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                       v, error))
            return std::nullopt;
        return *id;
    }

    // What the contact says replaces what the customer had; what it leaves empty stays.
    bool update(qint64 id, const VCardContact& c, const QString& name, QString* error)
    {
        // The writer's timestamp goes to update_date and the id to the where clause, matching the
        // 14 placeholders. create_date is not touched.
        QVariantList v = values(c, name);
        v << m_created << id;
        return Sql::exec(
            m_db,
            QStringLiteral(
                "update cust_info set cust_name=coalesce(nullif(?,''), cust_name), sex=coalesce(?, sex), "
                "addr=coalesce(nullif(?,''), addr), addr2=coalesce(nullif(?,''), addr2), "
                "company_addr=coalesce(nullif(?,''), company_addr), birthday=coalesce(?, birthday), "
                "email1=coalesce(nullif(?,''), email1), company=coalesce(nullif(?,''), company), "
                "position=coalesce(nullif(?,''), position), remark=coalesce(nullif(?,''), remark), "
                "http_addr=coalesce(nullif(?,''), http_addr), contact_uid=coalesce(?, contact_uid), "
                "update_date=? where cust_id=?"),
            v, error);
    }

    QSqlDatabase m_db;
    // Timestamp text fixed at construction, used as create_date for inserts and update_date for
    // updates.
    QString m_created;
    // Category path to group id, filled by groupOf.
    QHash<QString, int> m_groups;
};

} // namespace

QString ContactExchange::cleanNumber(const QString& number)
{
    QString trimmed = number.trimmed();
    // At most one prefix is removed: +86, or else 0086. A bare 86 at the start stays, unlike in
    // MobilePrefix.
    if (trimmed.startsWith(QLatin1String("+86")))
        trimmed = trimmed.mid(3);
    else if (trimmed.startsWith(QLatin1String("0086")))
        trimmed = trimmed.mid(4);
    return ExchangeLayout::digitsOf(trimmed);
}

QString ContactExchange::summary(const ImportResult& result)
{
    QString text = QStringLiteral("导入完成：新增%1个客户，更新%2个客户。").arg(result.added).arg(result.updated);
    // The skipped line is added only when some contact was skipped.
    if (result.skipped > 0)
        text += QStringLiteral("\n%1个联系人没有姓名也没有电话，没有导入。").arg(result.skipped);
    return text;
}

std::optional<int> ContactExchange::exportContacts(const QSqlDatabase& db, const Scope& scope, const QString& path,
                                                   QString* error, const Workbook::Control& control)
{
    QString localError;
    // error may be null; a local string then takes the messages, so the code below can always
    // write through it.
    if (!error)
        error = &localError;
    const QList<int> groups = scope.all ? QList<int>{} : CustomerGroups::subtree(db, scope.group, error);
    CustomerCursor cursor(db, exportColumns(), groups);
    if (!cursor.open(error))
        return std::nullopt;
    // Written contact by contact (a million customers never sit in memory at once), beside its
    // place, and moved there only when complete.
    QSaveFile file(path);
    // Only PrivateFiles::restrict fills reason. When it stays empty, the message uses the file's
    // own error string.
    QString reason;
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file, &reason)) {
        *error = QStringLiteral("无法写入文件：") + path + QStringLiteral("（") +
                 (reason.isEmpty() ? file.errorString() : reason) + QStringLiteral("）");
        return std::nullopt;
    }
    // Group paths are looked up once per group id, not once per customer.
    QHash<int, QString> categories;
    // UIDs made during the export are written to the customers only after the file is committed,
    // so a failed or cancelled export leaves the customers unchanged.
    QList<QPair<qint64, QString>> newUids;
    int written = 0;
    while (const std::optional<CustomerCursor::Customer> c = cursor.next()) {
        if (control.stopAt(written, cursor.total())) {
            // Cancelling discards the partial file before anything is stored in the database.
            file.cancelWriting();
            *error = QString::fromUtf8(CustomerExport::CancelledMessage);
            return std::nullopt;
        }
        QString uid = c->values.at(Uid).toString();
        // A customer without a UID gets a fresh one, so importing this file later matches the
        // customer by UID instead of by name and number.
        if (uid.isEmpty()) {
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            newUids.append({c->id, uid});
        }
        const int group = c->values.at(Group).toInt();
        if (!categories.contains(group))
            categories.insert(group, categoryOf(CustomerGroups::path(db, group)));
        // Each contact is written as its own one-element vCard chunk, appended to the file.
        file.write(VCard::write({contactOf(*c, uid, categories.value(group))}));
        ++written;
    }
    // A cursor read error ends the loop just like the last row does. It is checked here so that a
    // partial file is never committed.
    if (const QString failure = cursor.error(); !failure.isEmpty()) {
        file.cancelWriting();
        *error = failure;
        return std::nullopt;
    }
    // A failed earlier write is caught here. commit replaces the target only when the whole write
    // succeeded.
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        *error = QStringLiteral("无法写入文件：") + path + QStringLiteral("（") + file.errorString() + QStringLiteral("）");
        return std::nullopt;
    }
    // The file is written: the customers now keep the identities it gave them.
    const bool stored = Sql::inTransaction(
        db,
        [&](QString* e) {
            // All new UIDs are stored in one transaction. If any update fails, the file stays
            // written while the error is returned.
            for (const auto& [id, uid] : newUids)
                if (!Sql::exec(db, QStringLiteral("update cust_info set contact_uid=? where cust_id=?"), {uid, id}, e))
                    return false;
            return true;
        },
        error);
    if (!stored)
        return std::nullopt;
    // The final report marks the progress as complete.
    control.report(written, written);
    return written;
}

std::optional<QStringList> ContactExchange::categoriesOf(const QString& path, QString* error)
{
    const std::optional<QList<VCardContact>> contacts = readContacts(path, error);
    if (!contacts)
        return std::nullopt;
    QStringList paths;
    for (const VCardContact& c : *contacts) {
        const QString own = categoryPath(c);
        if (!paths.contains(own))
            paths << own;
    }
    // Sorting puts a parent path before its children, as "A" comes before "A/B".
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<ContactExchange::ImportResult> ContactExchange::importContacts(const QSqlDatabase& db, const Clock& clock,
                                                                             const QString& path, QString* error,
                                                                             const Workbook::Control& control,
                                                                             const QString& category)
{
    QString localError;
    // As in exportContacts, a null error gets a local string.
    if (!error)
        error = &localError;
    std::optional<QList<VCardContact>> contacts = readContacts(path, error);
    if (!contacts)
        return std::nullopt;
    const QString root = QString::fromUtf8(DefaultGroup);
    if (!category.isEmpty() && category != root) {
        QList<VCardContact> chosen;
        for (const VCardContact& c : *contacts) {
            const QString own = categoryPath(c);
            // Matches the path itself or a path below it. Appending the separator keeps "A" from
            // taking "AB".
            if (own == category || own.startsWith(category + PathSeparator))
                chosen << c;
        }
        *contacts = chosen;
    }
    ImportResult result;
    ContactWriter writer(db, clock);
    bool cancelled = false;
    const bool ok = Sql::inTransaction(
        db,
        [&](QString* e) {
            for (int i = 0; i < contacts->size(); ++i) {
                if (control.stopAt(i, contacts->size())) {
                    cancelled = true;
                    // Cancelling also returns false from the lambda, so a cancelled import ends
                    // the same way as a failed one.
                    return false;
                }
                if (!writer.store(contacts->at(i), result, e))
                    return false;
            }
            return true;
        },
        error);
    // A cancel replaces whatever message the transaction left, and ok is false as well.
    if (cancelled)
        *error = QString::fromUtf8(CustomerImport::CancelledMessage);
    if (!ok)
        return std::nullopt;
    // Progress is reported complete only after a successful import.
    control.report(contacts->size(), contacts->size());
    return result;
}
