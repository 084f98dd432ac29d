// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"
#include "customers/exchange/ContactExchange.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/exchange/VCard.h"
#include "support/TempDataFolder.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Each Shop gets a data folder and a virtual clock. The constructor empties the phone, customer
// and group tables, so every test starts with no customers, numbers or groups, whatever the folder
// was seeded with.
struct Shop
{
    TempDataFolder folder;
    VirtualClock clock;
    Shop()
    {
        folder.exec("delete from cust_phone");
        folder.exec("delete from cust_info");
        folder.exec("delete from cust_group");
    }
    // The open result is not checked; callers only use the returned path.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // "name|sex|addr|company_addr|birthday|group path|tel/type,..." in id order.
    QStringList customers() const
    {
        // Each customer becomes one line: name, sex ('-' when null), address, company address,
        // birthday, group path joined with '/', and its numbers as Tel/type in insertion (rowid)
        // order, so the tests can compare whole customers as strings.
        QStringList list;
        QSqlQuery q(folder.db());
        q.exec("select cust_id, cust_name, coalesce(sex,'-'), coalesce(addr,''), coalesce(company_addr,''), "
               "coalesce(birthday,''), group_id, (select group_concat(Tel||'/'||type, ',') from (select Tel, type "
               "from cust_phone p where p.cust_id=c.cust_id order by rowid)) from cust_info c order by cust_id");
        while (q.next())
            list << QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString(), q.value(5).toString(),
                                CustomerGroups::path(folder.db(), q.value(6).toInt()).join('/'), q.value(7).toString()}
                        .join('|');
        return list;
    }
};

// As an Android phone exports its contacts: vCard 2.1, quoted-printable UTF-8 names folded with
// soft line breaks, bare type parameters, two mobile numbers, no UID, no category.
const QByteArray PhoneExport =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E8=8A=B3;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=E8=8A=\r\n"
    "=B3\r\n"
    "TEL;CELL:+86 138-0000-0001\r\n"
    "TEL;CELL;PREF:139 0000 0002\r\n"
    "TEL;HOME:0591-87654321\r\n"
    "TEL;WORK;FAX:0591-87654322\r\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E4=BA=94=E4=B8=80=E8=B7=AF1=E5=8F=B7;=E7=A6=8F=E5=B7=9E;;;\r\n"
    "BDAY:1980-03-15\r\n"
    "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
    " /2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGBgUGBgUGBgU\r\n"
    "\r\n"
    "END:VCARD\r\n"
    // vCard 3.0 as desktop address books write it: a folded note with escapes, a category path.
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:abc-123\r\n"
    "FN:李雷\r\n"
    "N:李;雷;;;\r\n"
    "TEL;TYPE=WORK,VOICE:(0591) 8888-0000\r\n"
    "ADR;TYPE=WORK:;;八一路2号;;;;\r\n"
    "NOTE:不要辣\\, 多放葱\\n周五订\r\n"
    " 餐\r\n"
    "CATEGORIES:老客户/月结\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:only@example.com\r\nEND:VCARD\r\n";

} // namespace

TEST(VCard, ReadsCardsAsPhonesAndAddressBooksWriteThem)
{
    // The first card's name is folded with a quoted-printable soft break yet still decodes whole.
    // Its PHOTO data, with a continuation line and a blank line, must not end the card or add
    // fields. The note's "\," and "\n" escapes are unescaped, and its folded continuation is
    // joined.
    const QList<VCardContact> cards = VCard::parse(PhoneExport);
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards.at(0).formattedName, "王芳");
    EXPECT_EQ(cards.at(0).familyName + cards.at(0).givenName, "王芳");
    ASSERT_EQ(cards.at(0).phones.size(), 4);
    EXPECT_EQ(cards.at(0).phones.at(1).types, (QStringList{"CELL", "PREF"}));
    EXPECT_EQ(cards.at(0).addresses.at(0).text, "福州五一路1号");
    EXPECT_EQ(cards.at(0).birthday, "1980-03-15");
    EXPECT_EQ(cards.at(1).note, "不要辣, 多放葱\n周五订餐");
    EXPECT_EQ(cards.at(1).categories, QStringList{"老客户/月结"});

    // A card that never reaches END:VCARD is left out of the result and counted in broken instead.
    int broken = 0;
    EXPECT_EQ(VCard::parse("BEGIN:VCARD\r\nFN:甲\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:乙\r\n", &broken).size(), 1);
    EXPECT_EQ(broken, 1);
}

TEST(VCard, WrittenCardsFoldLongLinesWithoutSplittingCharactersAndReadBack)
{
    // The note mixes 60 three-byte UTF-8 characters with ';', ',', '\' and a newline, all of which
    // need escaping, so folding happens in the middle of multibyte text. Re-encoding each line to
    // identical bytes shows that no UTF-8 sequence was split at a fold.
    VCardContact c;
    c.uid = "u-1";
    c.formattedName = "王芳";
    c.familyName = "王芳";
    c.note = QString(60, QChar(0x8FA3)) + ";,\\\n末";
    c.phones.append(VCardContact::Phone{"13800000001", {"CELL"}});
    c.categories << "老客户/月结" << "分店";
    const QByteArray bytes = VCard::write({c});
    for (const QByteArray& line : bytes.split('\n')) {
        EXPECT_LE(line.size(), 76); // 75 octets and the CR
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line); // no character cut in two
    }
    const QList<VCardContact> back = VCard::parse(bytes);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.at(0).note, c.note);
    EXPECT_EQ(back.at(0).categories, c.categories);
    EXPECT_EQ(back.at(0).uid, "u-1");
}

TEST(ContactExchange, ImportCleansNumbersMakesGroupsAndUpdatesContactsSeenBefore)
{
    // The expected lines encode several rules. "+86 138-0000-0001" becomes 13800000001, and the
    // other numbers keep only their digits. CELL gives type 1, HOME 0, WORK with FAX 2, and WORK
    // with VOICE 0. The home address puts the locality before the street, while a WORK address
    // goes to the company address. A card with no category lands in group 联系人. A category with '/'
    // becomes nested groups.
    Shop shop;
    const QString path = shop.write("phone.vcf", PhoneExport);
    QString error;
    const auto first = ContactExchange::importContacts(shop.folder.db(), shop.clock, path, &error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(first->added, 2);
    EXPECT_EQ(first->skipped, 1); // the card with an e-mail address only
    EXPECT_EQ(shop.customers(),
              (QStringList{"王芳|-|福州五一路1号||1980-03-15|联系人|13800000001/1,13900000002/1,059187654321/0,"
                           "059187654322/2",
                           "李雷|-||八一路2号||老客户/月结|059188880000/0"}));

    // The same file again, then a card that differs: nothing doubles, new numbers are added.
    ASSERT_TRUE(ContactExchange::importContacts(shop.folder.db(), shop.clock, path, &error));
    // This card carries the same UID, abc-123, as the second card of the first file, so it updates
    // that customer. X-GENDER Male sets sex to 0, and the new mobile number is appended after the
    // old one with type 1. Address and group stay as they were.
    const QString changed = shop.write("changed.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc-123\r\nFN:李雷\r\n"
                                                      "TEL;TYPE=CELL:13700000003\r\nX-GENDER:Male\r\nEND:VCARD\r\n");
    const auto again = ContactExchange::importContacts(shop.folder.db(), shop.clock, changed, &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->updated, 1);
    EXPECT_EQ(shop.customers().size(), 2);
    EXPECT_EQ(shop.customers().at(1), "李雷|0||八一路2号||老客户/月结|059188880000/0,13700000003/1");
}

TEST(ContactExchange, ABrokenOrForeignFileStoresNothing)
{
    // The cut file ends inside the second card, and the error must call it incomplete. A file with
    // no vCard at all is refused too. Neither import leaves any customer or group behind, even
    // though the cut file's first card was whole.
    Shop shop;
    QString error;
    const QString cut = shop.write("cut.vcf", PhoneExport.left(PhoneExport.indexOf("END:VCARD\r\nBEGIN:VCARD\r\n"
                                                                                  "VERSION:3.0\r\nEMAIL")));
    EXPECT_FALSE(ContactExchange::importContacts(shop.folder.db(), shop.clock, cut, &error));
    EXPECT_TRUE(error.contains("不完整")) << error.toStdString();
    EXPECT_FALSE(ContactExchange::importContacts(shop.folder.db(), shop.clock, shop.write("x.vcf", "hello"), &error));
    EXPECT_TRUE(shop.customers().isEmpty());
    EXPECT_EQ(shop.folder.scalar("select count(*) from cust_group").toInt(), 0);
}

TEST(ContactExchange, ExportedContactsReadBackAsTheSameCustomers)
{
    // Customer 50 is added by SQL with no contact_uid, and its group name contains '/'. The export
    // of all three customers must give every one of them a UID in the database, which lets the
    // re-import below find all three again as updates.
    Shop shop;
    const QString phone = shop.write("phone.vcf", PhoneExport);
    ASSERT_TRUE(ContactExchange::importContacts(shop.folder.db(), shop.clock, phone, nullptr));
    shop.folder.exec("insert into cust_group(group_id, group_name, parent_group) values(99, 'A/B', -1)");
    shop.folder.exec("insert into cust_info(cust_id, cust_name, group_id, sex) values(50, '张三', 99, 1)");
    const QStringList before = shop.customers();

    const QString out = shop.folder.file("out.vcf");
    QString error;
    ASSERT_EQ(ContactExchange::exportContacts(shop.folder.db(), {}, out, &error), 3) << error.toStdString();
    EXPECT_EQ(shop.folder.scalar("select count(*) from cust_info where contact_uid is null").toInt(), 0);
    // Read back into the same shop: every contact is found again by its UID.
    const auto same = ContactExchange::importContacts(shop.folder.db(), shop.clock, out, &error);
    ASSERT_TRUE(same) << error.toStdString();
    EXPECT_EQ(same->updated, 3);
    EXPECT_EQ(shop.customers(), before);

    // Into an empty shop: the same customers, groups made from the categories ("/" in a name kept).
    shop.folder.exec("delete from cust_phone");
    shop.folder.exec("delete from cust_info");
    shop.folder.exec("delete from cust_group");
    ASSERT_TRUE(ContactExchange::importContacts(shop.folder.db(), shop.clock, out, &error));
    QStringList expected = before;
    // On import into an empty shop, '/' in a category separates group levels. So the single group
    // "A/B" comes back as one group whose name has a full-width slash in place of the '/'.
    expected.last().replace("|A/B|", "|A／B|");
    EXPECT_EQ(shop.customers(), expected);
}
