// SPDX-License-Identifier: GPL-3.0-or-later
// "选择收信人": mobile numbers by customer, group and everyone, never twice in the chosen list.
#include "common/ui/Prompter.h"
#include "customers/ui/CustomerGroupTree.h"
#include "sms/ui/TFrmAddPhone.h"
#include "support/TempDataFolder.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct PickerFixture
{
    // Groups 1 and 2 are roots (parent -1) and group 3 sits under group 1. Customer 1 has a name
    // padded with spaces, two mobiles (type 1, one of them padded) and a landline (type 0).
    // Customer 2 has only a landline. Customer 3 in group 2 has one mobile. Customer 4 in group 3
    // repeats customer 1's 13800138000.
    PickerFixture()
    {
        folder.exec("delete from cust_info");
        folder.exec("delete from cust_phone");
        folder.exec("delete from cust_group");
        folder.exec("insert into cust_group(group_id, group_name, parent_group) values(1, '1 老客户', -1), "
                    "(2, '2 公司', -1), (3, '楼上', 1)");
        folder.exec(
            "insert into cust_info(cust_id, cust_name, group_id) values(1, ' 王建国 ', 1), (2, '李芳', 1), "
            "(3, '张伟', 2), (4, '赵六', 3)");
        folder.exec("insert into cust_phone(Tel, type, cust_id) values(' 13905912345 ', 1, 1), "
                    "('13800138000', 1, 1), ('059187654321', 0, 1), ('059100000000', 0, 2), "
                    "('13700137000', 1, 3), ('13800138000', 1, 4)");
    }
    TempDataFolder folder;
    // The scripted prompter records each message in shown and answers from answers, so no real
    // dialog is opened.
    ScopedScriptedPrompter prompter;
};

TEST(SmsRecipientPicker, AddsMobileNumbersOnceAndSaysWhy)
{
    PickerFixture f;
    TFrmAddPhone picker(f.folder.db());
    // The first root is chosen and its customers listed, each with its "添加" button.
    EXPECT_EQ(picker.groups()->selectedGroup(), 1);
    // Group 1 holds customers 1 and 2 directly; customer 4 in subgroup 3 is not listed.
    ASSERT_EQ(picker.customers()->rowCount(), 2);
    // Delete stays disabled while nothing in the chosen list is selected.
    EXPECT_FALSE(picker.findChild<QPushButton*>("btDelete")->isEnabled());

    qobject_cast<QPushButton*>(picker.customers()->cellWidget(0, 1))->click();
    // Both of customer 1's mobiles are added trimmed and in stored order; the landline is left
    // out.
    EXPECT_EQ(picker.chosenNumbers(), QStringList({"13905912345", "13800138000"}));
    EXPECT_EQ(picker.chosen()->item(0, 0)->text(), "王建国");
    EXPECT_TRUE(f.prompter.shown.isEmpty());
    // The same customer again: told once.
    picker.addCustomer(0);
    EXPECT_EQ(f.prompter.shown, QStringList{"王建国已在收信人列表中！"});
    // No mobile number.
    picker.addCustomer(1);
    EXPECT_EQ(f.prompter.shown.last(),
              "李芳没有移动电话号码！\r\r\n请检查该客户电话列表并设置正确的号码类型!");
    EXPECT_EQ(picker.chosenNumbers().size(), 2);

    // Everyone: numbers already chosen are skipped silently.
    f.prompter.shown.clear();
    // Customer 1's numbers are already chosen, customer 2 has no mobile and customer 4's number is
    // a duplicate, so only customer 3's 13700137000 is added.
    picker.addEveryone();
    EXPECT_EQ(picker.chosenNumbers(), QStringList({"13905912345", "13800138000", "13700137000"}));
    EXPECT_TRUE(f.prompter.shown.isEmpty());

    // Selecting row 0 enables Delete, which then removes 13905912345.
    picker.chosen()->selectRow(0);
    ASSERT_TRUE(picker.findChild<QPushButton*>("btDelete")->isEnabled());
    picker.findChild<QPushButton*>("btDelete")->click();
    EXPECT_EQ(picker.chosenNumbers(), QStringList({"13800138000", "13700137000"}));
    picker.findChild<QPushButton*>("btClear")->click();
    EXPECT_TRUE(picker.chosenNumbers().isEmpty());

    // ">>" takes the chosen group's customers only (not its subgroups').
    picker.addGroup();
    EXPECT_EQ(picker.chosenNumbers(), QStringList({"13905912345", "13800138000"}));
    // The second root is "2 公司", which holds only customer 3.
    QTreeWidgetItem* company = picker.groups()->tree()->topLevelItem(1);
    picker.groups()->tree()->setCurrentItem(company);
    ASSERT_EQ(picker.customers()->rowCount(), 1);
    picker.addGroup();
    EXPECT_EQ(picker.chosenNumbers(), QStringList({"13905912345", "13800138000", "13700137000"}));
}

} // namespace
