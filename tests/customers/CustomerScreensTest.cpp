// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "core/UserRights.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerRecords.h"
#include "customers/ui/CustomerSearchBar.h"
#include "customers/ui/TfrmCustBlack.h"
#include "customers/ui/TfrmCustInfo.h"
#include "customers/ui/TfrmNewCust.h"
#include "customers/ui/TfrmQryCust.h"
#include "customers/ui/TfrmQryCust2.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A temporary data folder holding three customers, ids 1 to 3. Only customer 1 has numbers: mobile
// 13905912345 as type 1 and 059187654321 as type 0. The scripted prompter records each message in
// shown and each caption in captions, and answers questions from answers in order. A test
// therefore sets the replies before the action that asks.
struct ScreenFixture
{
    TempDataFolder folder;
    ScopedScriptedPrompter prompter;
    ScreenFixture()
    {
        folder.exec("delete from cust_phone");
        folder.exec("delete from cust_info");
        folder.exec("insert into cust_info(cust_id, cust_name, addr) values(1, '王建国', '五一路1号'), "
                    "(2, '李芳', '湖东路'), (3, '张伟', '广场')");
        folder.exec("insert into cust_phone(Tel, type, cust_id) values('13905912345', 1, 1), ('059187654321', 0, 1)");
    }
    // Takes the table with an optional where clause, as in count("cust_phone where cust_id=1").
    int count(const QString& table) const { return folder.scalar("select count(*) from " + table).toInt(); }
};

// Types into column 1 of the grid's current row, which is the row btAddPhoneClick leaves current.
// Without a current row that has an item, there is nothing to write into.
void typeNumber(TfrmNewCust& editor, const QString& tel)
{
    auto* grid = editor.findChild<QTableWidget*>("gridPhone");
    const int row = grid->currentRow();
    grid->item(row, 1)->setText(tel);
}

} // namespace

TEST(CustomerEditor, NumberBeforeNameIsRefusedAndCancelLeavesNothing)
{
    ScreenFixture f;
    TfrmNewCust editor(f.folder.db(), {});
    editor.startNew();
    EXPECT_EQ(editor.windowTitle(), "新增客户资料");
    // Adding a number before a name only shows a prompt and adds no row.
    editor.btAddPhoneClick();
    EXPECT_EQ(f.prompter.shown, QStringList({"请先输入客户名称"}));
    EXPECT_TRUE(editor.phones().isEmpty());

    editor.findChild<QLineEdit*>("cust_name")->setText("赵六");
    editor.btAddPhoneClick();
    // After the save-phone step the number holds only its digits, 05912.
    typeNumber(editor, "05-91 2");
    editor.btSavePhoneClick();
    EXPECT_EQ(editor.phones().at(0).Tel, "05912");
    f.prompter.answers = {false, true}; // "确定不保存吗？" No, then Yes
    // The first No keeps the editor open. result() reads Rejected here too, as it does for any
    // dialog not yet accepted.
    editor.btCancelClick();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    editor.btCancelClick();
    // mid(1) skips the name prompt from the start; each cancel asked once.
    EXPECT_EQ(f.prompter.shown.mid(1), QStringList({"确定不保存吗？", "确定不保存吗？"}));
    EXPECT_EQ(f.count("cust_info where cust_name='赵六'"), 0);
    // These 2 rows are the fixture's own; the typed number was never written.
    EXPECT_EQ(f.count("cust_phone"), 2);
}

TEST(CustomerEditor, SaveWritesCustomerAndNumbersTogether)
{
    ScreenFixture f;
    TfrmNewCust editor(f.folder.db(), {});
    editor.startNew();
    editor.findChild<QLineEdit*>("cust_name")->setText("赵六");
    // Index 2 of the sex box is stored as 1.
    editor.findChild<QComboBox*>("sex")->setCurrentIndex(2);
    editor.btAddPhoneClick();
    typeNumber(editor, "139-0000-0001"); // still being edited when the customer is saved
    editor.btAddPhoneClick();
    editor.btCancelPhoneClick(); // a new row cancelled goes away
    // Saving commits the row still being edited, with its dashes dropped. It writes the customer
    // and its numbers under the new id 4, one above the fixture's highest id, 3.
    editor.btSaveClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.customer().cust_id, 4);
    EXPECT_EQ(f.folder.scalar("select cust_name||'/'||sex from cust_info where cust_id=4").toString(), "赵六/1");
    EXPECT_EQ(f.folder.scalar("select group_concat(Tel) from cust_phone where cust_id=4").toString(), "13900000001");

    TfrmNewCust edit(f.folder.db(), {});
    ASSERT_TRUE(edit.startEdit(1));
    EXPECT_EQ(edit.windowTitle(), "修改客户资料");
    ASSERT_EQ(edit.phones().size(), 2);
    // Row 0 is 13905912345, the first number inserted for customer 1.
    edit.findChild<QTableWidget*>("gridPhone")->setCurrentCell(0, 1);
    f.prompter.answers = {true};
    edit.btDeletePhoneClick();
    EXPECT_EQ(f.prompter.shown.last(), "确定要删除吗？");
    edit.btSaveClick();
    // After the save only the number that was not deleted is left.
    EXPECT_EQ(f.folder.scalar("select group_concat(Tel) from cust_phone where cust_id=1").toString(), "059187654321");
}

// Saving an unrelated change leaves the number rows as they were: an attribute added after the
// editor was made, one no longer listed and a kind the list does not offer all survive.
TEST(CustomerEditor, SavingAnUnrelatedChangeKeepsTheNumberRows)
{
    ScreenFixture f;
    TfrmNewCust editor(f.folder.db(), {});
    // Added after the editor exists; the check below shows the editor's row 0 still offers it.
    f.folder.exec("insert into sys_params(param_type_id, param_value, param_name, remark) "
                  "values(4, '夜宵专线', '电话号码属性', '')");
    const int added = f.folder.scalar("select max(param_id) from sys_params where param_type_id=4").toInt();
    // 13905912345 gets the new attribute and a presave1 value the editor does not show.
    f.folder.exec("update cust_phone set tel_type_id=?, presave1='前台' where Tel='13905912345'", {added});
    // 059187654321 gets an attribute id that does not exist, a type of -1 and if_ext 1, none of
    // which the editor's lists offer.
    f.folder.exec("update cust_phone set tel_type_id=9999, type=-1, if_ext=1 where Tel='059187654321'");
    // Collects each of these columns in insertion order, with nulls shown as '-'. A change to any
    // value, or to the order, shows up as a different string.
    const QString rows = "select group_concat(Tel||'/'||ifnull(type,'-')||'/'||ifnull(if_ext,'-')||'/'||"
                         "ifnull(tel_type_id,'-')||'/'||ifnull(presave1,'-'), ' ') "
                         "from (select * from cust_phone where cust_id=1 order by rowid)";
    const std::string before = f.folder.scalar(rows).toString().toStdString();

    ASSERT_TRUE(editor.startEdit(1));
    auto* grid = editor.findChild<QTableWidget*>("gridPhone");
    EXPECT_EQ(qobject_cast<QComboBox*>(grid->cellWidget(0, 2))->currentText(), "夜宵专线");
    editor.findChild<QLineEdit*>("addr")->setText("五一路2号");
    // Only the address changed. The save writes it and must leave every number row's values as
    // they were.
    editor.btSaveClick();
    ASSERT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(f.folder.scalar("select addr from cust_info where cust_id=1").toString(), "五一路2号");
    EXPECT_EQ(f.folder.scalar(rows).toString().toStdString(), before);
}

// Opening a customer whose numbers cannot be read would show none, and saving would then delete
// them all: the editor refuses to open for editing instead.
TEST(CustomerEditor, NumbersThatCannotBeReadAreNotOpenedForEditing)
{
    ScreenFixture f;
    TfrmNewCust editor(f.folder.db(), {});
    // Renaming the table makes reading customer 1's numbers fail while the customer row itself
    // still loads.
    f.folder.exec("alter table cust_phone rename to cust_phone_away");
    bool gone = true;
    // This failure is told apart from a missing customer: gone is false, and one error with the
    // caption 错误 names cust_phone.
    EXPECT_FALSE(editor.startEdit(1, &gone));
    EXPECT_FALSE(gone);
    EXPECT_EQ(f.prompter.captions, QStringList({"错误"}));
    ASSERT_EQ(f.prompter.shown.size(), 1);
    EXPECT_TRUE(f.prompter.shown.at(0).contains("cust_phone")) << f.prompter.shown.at(0).toStdString();
    EXPECT_EQ(editor.windowTitle(), "新增客户资料"); // left as it was, not holding customer 1
    // Restored; both numbers are still there because nothing was saved.
    f.folder.exec("alter table cust_phone_away rename to cust_phone");
    EXPECT_EQ(f.count("cust_phone where cust_id=1"), 2);

    EXPECT_FALSE(editor.startEdit(99, &gone)); // a customer that is gone is no error
    EXPECT_TRUE(gone);
    // No further message for a missing customer.
    EXPECT_EQ(f.prompter.shown.size(), 1);
}

TEST(CustomerEditor, EscAndTheCloseBoxAskBeforeDiscardingTheInput)
{
    ScreenFixture f;
    // Each way of leaving the editor, paired with a name used in failure messages.
    const struct
    {
        const char* way;
        std::function<void(TfrmNewCust&)> leave;
    } ways[] = {
        {"Esc",
         [](TfrmNewCust& e) { QTest::keyClick(e.findChild<QLineEdit*>("cust_name"), Qt::Key_Escape); }},
        {"close box", [](TfrmNewCust& e) { e.close(); }},
    };
    for (const auto& w : ways) {
        TfrmNewCust editor(f.folder.db(), {});
        editor.startNew();
        // Shown so that Esc and close() act on a visible window.
        editor.show();
        auto* name = editor.findChild<QLineEdit*>("cust_name");
        name->setFocus();
        name->setText("赵六");
        // Cleared each round so that the check below sees only this round's questions.
        f.prompter.shown.clear();
        f.prompter.answers = {false};
        // Answered No: the editor stays visible and keeps the typed name.
        w.leave(editor);
        EXPECT_TRUE(editor.isVisible()) << w.way;
        EXPECT_EQ(name->text(), "赵六") << w.way;
        f.prompter.answers = {true};
        // Answered Yes: the editor hides with the result Rejected.
        w.leave(editor);
        EXPECT_FALSE(editor.isVisible()) << w.way;
        EXPECT_EQ(editor.result(), QDialog::Rejected) << w.way;
        EXPECT_EQ(f.prompter.shown, QStringList({"确定不保存吗？", "确定不保存吗？"})) << w.way;
    }
    // Neither way wrote the customer.
    EXPECT_EQ(f.count("cust_info where cust_name='赵六'"), 0);
}

// The administrator's entries need the administrator known: a window given no way to learn who
// is logged in, or told that nobody is, hides them.
TEST(CustomerManagement, AdministratorEntriesNeedAKnownAdministrator)
{
    ScreenFixture f;
    // Builds a new window for each set of hooks and returns the texts of the context-menu entries
    // that are visible.
    const auto visibleEntries = [&](const CustomerHooks& hooks) {
        TfrmCustInfo window(f.folder.db(), hooks);
        QStringList visible;
        for (QAction* a : window.contextMenu()->actions())
            if (a->isVisible())
                visible << a->text();
        return visible;
    };
    // currentUserId is left unset, so the window cannot learn who is logged in.
    CustomerHooks unknown;
    EXPECT_FALSE(visibleEntries(unknown).contains("加入黑名单"));
    CustomerHooks nobody;
    nobody.currentUserId = [] { return UserRights::NoUser; };
    EXPECT_FALSE(visibleEntries(nobody).contains("加入黑名单"));
    CustomerHooks administrator;
    administrator.currentUserId = [] { return UserRights::AdministratorId; };
    EXPECT_TRUE(visibleEntries(administrator).contains("加入黑名单"));
    EXPECT_TRUE(visibleEntries(administrator).contains("导出客户资料"));
}

TEST(CustomerManagement, FilterDeleteAndAdministratorEntries)
{
    ScreenFixture f;
    CustomerHooks hooks;
    // User 3 is neither NoUser nor the administrator, so the ordinary entries show and the
    // administrator's do not.
    hooks.currentUserId = [] { return 3; };
    TfrmCustInfo window(f.folder.db(), hooks);
    EXPECT_EQ(window.objectName(), "frmCustInfo");
    EXPECT_EQ(window.model()->rowCount(), 3);
    // The two customers whose address contains 路 remain, so the filter matches addresses.
    window.setFilterText("路");
    EXPECT_EQ(window.model()->rowCount(), 2);
    window.setFilterText("");
    EXPECT_EQ(window.model()->rowCount(), 3);

    QStringList visible;
    for (QAction* a : window.contextMenu()->actions())
        if (a->isVisible())
            visible << a->text();
    EXPECT_EQ(visible, QStringList({"新增客户", "删除客户", "修改资料", "呼叫客户", "发送短信", "导入客户资料"}));
    EXPECT_FALSE(window.findChild<QPushButton*>("btOrder")->isEnabled()); // no order entry yet
    EXPECT_EQ(window.findChild<QPushButton*>("btOrder")->toolTip(), "此功能将在后续版本提供");

    // Row 0 is customer 1: no cust_phone rows remain after the delete, and only customer 1 had
    // numbers.
    window.grid()->setCurrentIndex(window.model()->index(0, 0));
    f.prompter.answers = {false};
    // Answered No: all three customers stay.
    window.deleteCustomers();
    EXPECT_EQ(f.count("cust_info"), 3);
    f.prompter.answers = {true};
    window.deleteCustomers();
    EXPECT_EQ(f.prompter.shown, QStringList({"确定要删除客户资料吗？", "确定要删除客户资料吗？"}));
    EXPECT_EQ(f.count("cust_info"), 2);
    EXPECT_EQ(f.count("cust_phone"), 0);
    // The list reloads after the delete and shows the two customers left.
    EXPECT_EQ(window.model()->rowCount(), 2);
}

// The screens hand their lists the search to run, not a statement built once: the list refreshed
// after an edit finds a customer the short fragment did not find before.
TEST(CustomerManagement, ListsRefreshedAfterAnEditSearchAgain)
{
    ScreenFixture f;
    TfrmCustInfo window(f.folder.db(), {});
    // Both screens search for 赵 and find nobody until the customer is inserted; refresh then runs
    // each search again and finds it.
    window.setFilterText("赵");
    TfrmQryCust page(f.folder.db(), {});
    page.searchBar()->nameBox()->setEditText("赵");
    page.btFindClick();
    ASSERT_EQ(window.model()->rowCount(), 0);
    ASSERT_EQ(page.model()->rowCount(), 0);
    f.folder.exec("insert into cust_info(cust_id, cust_name) values(4, '赵六')");
    window.model()->refresh();
    page.model()->refresh();
    EXPECT_EQ(window.model()->rowCount(), 1);
    EXPECT_EQ(page.model()->rowCount(), 1);
}

TEST(CustomerManagement, BlacklistEntryFollowsTheFirstLine)
{
    ScreenFixture f;
    std::optional<bool> rejects;
    CustomerHooks hooks;
    // The hook is read each time prepareContextMenu runs. false disables the blacklist entry, true
    // enables it, and no value (no line at all) also enables it.
    hooks.firstLineRejects = [&rejects] { return rejects; };
    hooks.currentUserId = [] { return UserRights::AdministratorId; }; // the administrator's entry
    TfrmCustInfo window(f.folder.db(), hooks);
    auto* blacklist = window.findChild<QAction*>("acBlacklist");
    ASSERT_NE(blacklist, nullptr);
    rejects = false;
    window.prepareContextMenu();
    EXPECT_FALSE(blacklist->isEnabled());
    rejects = true;
    window.prepareContextMenu();
    EXPECT_TRUE(blacklist->isEnabled());
    rejects.reset(); // no line at all
    window.prepareContextMenu();
    EXPECT_TRUE(blacklist->isEnabled());

    // Row 0 is customer 1. Answering Yes writes both its numbers as type 2 rows and then reports
    // success.
    window.grid()->setCurrentIndex(window.model()->index(0, 0));
    f.prompter.answers = {true};
    window.addToBlacklist();
    EXPECT_EQ(f.prompter.shown, QStringList({"拒接该客户的所有号码??", "成功加入"}));
    EXPECT_EQ(f.count("spec_phone where type=2 and cust_id=1"), 2);
}

TEST(CustomerQueryPage, SearchesNewestFirstAndRemembersTexts)
{
    ScreenFixture f;
    TfrmQryCust page(f.folder.db(), {});
    // Print stays off until a search has run.
    EXPECT_FALSE(page.findChild<QPushButton*>("btPrint")->isEnabled());
    page.searchBar()->addressBox()->setEditText("路");
    page.btFindClick();
    EXPECT_TRUE(page.findChild<QPushButton*>("btPrint")->isEnabled());
    // Two customers have 路 in their address; the newest, id 2, comes first.
    ASSERT_EQ(page.model()->rowCount(), 2);
    EXPECT_EQ(page.model()->custId(page.model()->index(0, 0)), 2);
    // The searched address text is kept as one history item.
    EXPECT_EQ(page.searchBar()->addressBox()->count(), 1);

    // Row 1 is customer 1. After a Yes, its two numbers go on the do-not-record list as type 0
    // rows.
    page.grid()->setCurrentIndex(page.model()->index(1, 0));
    f.prompter.answers = {true};
    page.findChild<QAction*>("acNoRecord")->trigger();
    EXPECT_EQ(f.prompter.shown, QStringList({"该客户的所有号码都不录音?", "成功加入"}));
    EXPECT_EQ(f.count("spec_phone where type=0 and cust_id=1"), 2);
}

TEST(CustomerQueryPage, AddToMemoNamesTheCustomerOfTheRowOrOfItsNumber)
{
    ScreenFixture f;
    QList<std::pair<int, QString>> memos;
    CustomerHooks hooks;
    // Records each memo request instead of opening a calendar.
    hooks.addMemo = [&memos](int custId, const QString& custName) { memos.append({custId, custName}); };
    TfrmQryCust page(f.folder.db(), hooks);
    page.searchBar()->nameBox()->setEditText("王");
    page.btFindClick();
    ASSERT_EQ(page.model()->rowCount(), 1);
    auto* entry = page.findChild<QAction*>("acMemo");
    ASSERT_NE(entry, nullptr);
    page.grid()->setCurrentIndex(page.model()->index(0, 0));
    entry->trigger();
    // On one of the customer's numbers, the memo is still about the customer.
    page.grid()->expandAll();
    // The model is a tree: row 0 under the customer's row is one of its numbers, and the entry
    // still names customer 1.
    page.grid()->setCurrentIndex(page.model()->index(0, 0, page.model()->index(0, 0)));
    entry->trigger();
    EXPECT_EQ(memos, (QList<std::pair<int, QString>>{{1, "王建国"}, {1, "王建国"}}));
    // Without the calendar the entry waits for a later version.
    TfrmQryCust bare(f.folder.db(), {});
    EXPECT_FALSE(bare.findChild<QAction*>("acMemo")->isEnabled());
}

// A remembered "876" must not turn a typed "87" into "876": the search runs with what was typed.
TEST(CustomerSearchBoxes, TypedTextIsNotCompletedFromTheHistory)
{
    ScreenFixture f;
    // Amy and Amos share the prefix Am used in the second half.
    f.folder.exec("insert into cust_info(cust_id, cust_name) values(4, 'Amy'), (5, 'Amos')");
    // Customer 2 gets a number containing 87 but not 876.
    f.folder.exec("insert into cust_phone(Tel, type, cust_id) values('13987000000', 1, 2)");

    TfrmQryCust page(f.folder.db(), {});
    HistoryComboBox* number = page.searchBar()->numberBox();
    // 876 matches only 059187654321; the search stores it as history item 0.
    number->setEditText("876");
    page.btFindClick();
    ASSERT_EQ(page.model()->rowCount(), 1);
    ASSERT_EQ(number->itemText(0), "876");
    number->clearEditText();
    page.show(); // the box completes only while it has the focus
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    number->setFocus();
    // Typing 87 while 876 is in the history must leave the text as typed.
    QTest::keyClicks(number->lineEdit(), "87");
    EXPECT_EQ(number->currentText(), "87");
    QTest::keyClick(number->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(page.model()->rowCount(), 2); // 059187654321 and 13987000000

    TfrmCustInfo window(f.folder.db(), {});
    auto* filter = window.findChild<QComboBox*>("edSearch");
    // A history entry that begins with the text about to be typed.
    filter->addItem("Amos"); // searched before
    filter->clearEditText();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    filter->setFocus();
    // The filter reacts while typing: Am matches both Amy and Amos without a Return.
    QTest::keyClicks(filter->lineEdit(), "Am");
    EXPECT_EQ(filter->currentText(), "Am");
    EXPECT_EQ(window.model()->rowCount(), 2);
    EXPECT_EQ(filter->count(), 1); // the history is still offered
}

TEST(CustomerPicker, AttachesTheCallersNumberToThePickedCustomer)
{
    ScreenFixture f;
    TfrmQryCust2 picker(f.folder.db(), {});
    // -999 means nothing has been picked.
    EXPECT_EQ(picker.pickedCustId(), -999);
    picker.setNumber("17712345678");
    EXPECT_EQ(picker.findChild<QLabel*>("lbNumber")->text(), "号码:17712345678");
    EXPECT_FALSE(picker.finish(true)); // no result yet: nothing attached
    picker.searchBar()->nameBox()->setEditText("李");
    picker.btFindClick();
    ASSERT_EQ(picker.model()->rowCount(), 1);
    // With one result, finishing with OK picks it. Customer 2 gets the number, typed 1 as a mobile
    // number, with if_ext 0.
    EXPECT_TRUE(picker.finish(true));
    EXPECT_EQ(picker.pickedCustId(), 2);
    EXPECT_EQ(f.folder.scalar("select Tel||'/'||type||'/'||if_ext from cust_phone where cust_id=2").toString(),
              "17712345678/1/0");
    EXPECT_FALSE(picker.finish(false)); // Cancel attaches nothing
    // Still the one row from before.
    EXPECT_EQ(f.count("cust_phone where cust_id=2"), 1);

    // The zero-delay timer rejects the picker once events are processed after pickFor starts, so
    // pickFor reports that nothing was picked.
    QTimer::singleShot(0, &picker, [&picker] { picker.reject(); });
    EXPECT_FALSE(picker.pickFor("0591000"));
}

// The picker keeps its last result between calls: a customer deleted meanwhile gets no number
// (a cust_phone row of nobody), and the operator is told.
TEST(CustomerPicker, CustomerDeletedSinceTheSearchGetsNoNumber)
{
    ScreenFixture f;
    TfrmQryCust2 picker(f.folder.db(), {});
    picker.setNumber("17712345678");
    picker.searchBar()->nameBox()->setEditText("李");
    picker.btFindClick();
    ASSERT_EQ(picker.model()->rowCount(), 1);
    // Deleted behind the picker's back while its result still lists the customer.
    f.folder.exec("delete from cust_info where cust_id=2");
    // finish checks that the customer still exists before attaching: no row is written and
    // CustomerGoneMessage is shown once.
    EXPECT_FALSE(picker.finish(true));
    EXPECT_EQ(f.count("cust_phone where cust_id=2"), 0);
    ASSERT_EQ(f.prompter.shown.size(), 1);
    EXPECT_EQ(f.prompter.shown.first(), QString::fromUtf8(CustomerRecords::CustomerGoneMessage));
}

TEST(SpecialNumbersDialog, TypedRowsAreCompletedAndDeletesAsk)
{
    ScreenFixture f;
    f.folder.exec("insert into spec_phone(Tel, cust_id, cust_name, type) values('111', 1, '王建国', 2), "
                  "('222', 1, '王建国', 0)");
    // The clock is passed in, so the completed Create_date is a known value.
    TfrmCustBlack dialog(f.folder.db(), [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
    // Each list shows only its own type: 111 (type 2) on the blacklist, 222 (type 0) on the
    // do-not-record list.
    EXPECT_EQ(dialog.model(SpecialList::Blacklist)->rowCount(), 1);
    EXPECT_EQ(dialog.model(SpecialList::DoNotRecord)->rowCount(), 1);
    // The new row lands at index 1 of the blacklist model, after 111.
    dialog.insertRow();
    QSqlTableModel* black = dialog.model(SpecialList::Blacklist);
    black->setData(black->index(1, black->fieldIndex("Tel")), "13900000000");
    // Only Tel was typed. Saving fills in customer -1, the name 未知, type 2 and the clock's time.
    ASSERT_TRUE(dialog.saveRows());
    EXPECT_EQ(f.folder.scalar("select cust_id||'/'||cust_name||'/'||type||'/'||Create_date from spec_phone "
                              "where Tel='13900000000'")
                  .toString(),
              "-1/未知/2/2026-01-02 03:04:05");
    // Row 0 is 111; the first delete is answered No, the second Yes.
    dialog.grid(SpecialList::Blacklist)->setCurrentIndex(black->index(0, 0));
    f.prompter.answers = {false};
    dialog.deleteRows();
    EXPECT_EQ(f.count("spec_phone where type=2"), 2);
    f.prompter.answers = {true};
    dialog.deleteRows();
    EXPECT_EQ(f.prompter.shown, QStringList({"确定要删除吗？", "确定要删除吗？"}));
    EXPECT_EQ(f.count("spec_phone where type=2"), 1);
    // Deletes on the blacklist leave the do-not-record row untouched.
    EXPECT_EQ(f.count("spec_phone where type=0"), 1);
}

// A key held down or a paste gone wrong never reaches a search longer than the boxes take.
TEST(CustomerSearchBoxes, TakeAtMostSixtyFourCharacters)
{
    ScreenFixture f;
    TfrmQryCust page(f.folder.db(), {});
    TfrmQryCust2 picker(f.folder.db(), {});
    TfrmCustInfo window(f.folder.db(), {});
    // The management window's filter plus the three boxes of both search bars, seven boxes in all.
    QList<QComboBox*> boxes{window.findChild<QComboBox*>("edSearch")};
    for (CustomerSearchBar* bar : {page.searchBar(), picker.searchBar()})
        boxes << bar->nameBox() << bar->numberBox() << bar->addressBox();
    for (QComboBox* box : boxes) {
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(box->objectName().toStdString());
        // Digits, which every box takes (QTest types only what a keyboard has keys for).
        QTest::keyClicks(box->lineEdit(), QString(100, u'8'));
        // 100 characters typed, 64 kept.
        EXPECT_EQ(box->currentText(), QString(64, u'8'));
    }
}

TEST(CustomerQueryPage, SendSmsOffersTheCustomersMobileNumbersOnly)
{
    ScreenFixture f;
    // Besides the fixture's two numbers, customer 1 gets a padded mobile number and one of type
    // -1.
    f.folder.exec(
        "insert into cust_phone(Tel, type, cust_id) values(' 13800138000 ', 1, 1), ('13700137000', -1, 1)");
    {
        // A page built without a sendSms hook, destroyed before the second one is made.
        TfrmQryCust page(f.folder.db(), {});
        EXPECT_FALSE(page.findChild<QAction*>("acSms")->isEnabled());
        EXPECT_EQ(page.findChild<QAction*>("acSms")->toolTip(), "此功能将在后续版本提供");
    }
    QList<QStringList> asked;
    CustomerHooks hooks;
    hooks.sendSms = [&asked](QWidget*, const QStringList& numbers) { asked << numbers; };
    TfrmQryCust page(f.folder.db(), hooks);
    page.searchBar()->addressBox()->setEditText("路");
    page.btFindClick();
    // Row 1 of the newest-first results is customer 1.
    page.grid()->setCurrentIndex(page.model()->index(1, 0));
    ASSERT_EQ(page.model()->custId(page.grid()->currentIndex()), 1);
    page.findChild<QAction*>("acSms")->trigger();
    ASSERT_EQ(asked.size(), 1);
    // Only the type 1 numbers are offered, trimmed and in insertion order. The type 0 landline and
    // the type -1 13700137000 are left out.
    EXPECT_EQ(asked.at(0), QStringList({"13905912345", "13800138000"}));
}
