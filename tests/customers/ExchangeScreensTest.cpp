// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "customers/exchange/CustomerGroups.h"
#include "customers/exchange/ExchangeLayout.h"
#include "customers/ui/CustomerGroupTree.h"
#include "customers/ui/TfrmExportCust.h"
#include "customers/ui/TfrmImportCust.h"
#include "customers/ui/TfrmSyncOut.h"
#include "support/TestContext.h"
#include "support/TestWorkbooks.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class ExchangeScreens : public ::testing::Test
{
protected:
    ExchangeScreens()
    {
        t.folder.exec("delete from cust_phone");
        t.folder.exec("delete from cust_info");
        t.folder.exec("delete from cust_group");
        group = *CustomerGroups::create(t.folder.db(), "老客户", CustomerGroups::TopLevel, nullptr);
    }
    // Finds the button by its object name and clicks it.
    void click(QWidget* window, const char* button) { window->findChild<QPushButton*>(button)->click(); }
    int customers() const { return t.folder.scalar("select count(*) from cust_info").toInt(); }

    TestContext t;
    ScopedScriptedPrompter prompter;
    ScopedScriptedChooser chooser;
    int group = 0;
};

// Builds a "客户" sheet under the exchange headings, turning each string into a QVariant cell; the
// last two sheet members stay empty.
Workbook::Sheet customersSheet(const QList<QStringList>& rows)
{
    Workbook::Sheet sheet{"客户", ExchangeLayout::headings(), {}, {}};
    for (const QStringList& r : rows) {
        QVariantList cells;
        for (const QString& c : r)
            cells << c;
        sheet.rows << cells;
    }
    return sheet;
}

} // namespace

// Next without a file warns and stays at step 0; the group step refuses to go on until a group is
// chosen, and the summary then shows the group and the path.
TEST_F(ExchangeScreens, ImportWizardChecksEachStepAsksAboutTakenNumbersAndStoresInTheGroup)
{
    t.folder.exec("insert into cust_info(cust_id, cust_name) values(9, '老王')");
    t.folder.exec("insert into cust_phone(cust_id, Tel) values(9, '13900000009')");
    const QString path = t.folder.file("in.xlsx");
    ASSERT_TRUE(TestWorkbooks::writeXlsx(
        path, {customersSheet({{"王芳", "女", "五一路1号", "", "", "", "", "13800000001"},
                               {"冒名", "男", "八一路", "", "", "", "", "139-0000-0009"}})}));
    TfrmImportCust wizard(t.context);
    click(&wizard, "btNext");
    EXPECT_EQ(prompter.shown.last(), "请选择要导入的Excel文件");
    EXPECT_EQ(wizard.currentStep(), 0);
    wizard.fileBox()->setText(path);
    click(&wizard, "btNext");
    click(&wizard, "btNext");
    EXPECT_EQ(prompter.shown.last(), "请选择导入数据归属的客户分组!");
    wizard.groupTree()->selectGroup(group);
    click(&wizard, "btNext");
    EXPECT_EQ(wizard.findChild<QLabel*>("lbSummary")->text(), "导入的客户组: 老客户\n导入文件名: " + path);

    QSignalSpy finished(&wizard, &TfrmImportCust::importFinished);
    // Answering false skips that row, leaving one imported customer beside 老王, two in all.
    prompter.answers << false; // skip the row whose number is taken
    click(&wizard, "btAction");
    // The import reports through importFinished, whose first argument is the success flag; the
    // wait allows up to 30 seconds.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.first().first().toBool());
    // The question about the taken number is second to last; the summary comes last.
    EXPECT_TRUE(prompter.shown.at(prompter.shown.size() - 2).contains("已属于 老王"));
    EXPECT_TRUE(prompter.shown.last().startsWith("成功导入1条数据,存放在老客户 分组下!")) << prompter.shown.last().toStdString();
    EXPECT_EQ(customers(), 2);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(ExchangeScreens, ImportWizardReportsABrokenFileAndStoresNothing)
{
    const QString path = t.folder.file("broken.xls");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes are not a workbook, so the import must fail, store no customers and leave the
    // dialog not accepted.
    f.write("this is no workbook");
    f.close();
    TfrmImportCust wizard(t.context);
    wizard.fileBox()->setText(path);
    click(&wizard, "btNext");
    wizard.groupTree()->selectGroup(group);
    click(&wizard, "btNext");
    QSignalSpy finished(&wizard, &TfrmImportCust::importFinished);
    click(&wizard, "btAction");
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(prompter.shown.last().contains("不是有效的Excel工作簿")) << prompter.shown.last().toStdString();
    EXPECT_EQ(customers(), 0);
    EXPECT_NE(wizard.result(), QDialog::Accepted);
}

TEST_F(ExchangeScreens, ExportWizardWritesTheChosenFormatOfAllCustomers)
{
    // A customer with group_id -999 is exported only because "all" is checked.
    t.folder.exec("insert into cust_info(cust_id, cust_name, group_id) values(1, '王芳', -999)");
    TfrmExportCust wizard(t.context);
    click(&wizard, "btNext");
    EXPECT_EQ(prompter.shown.last(), "请选择要导出的客户组!");
    wizard.allBox()->setChecked(true);
    click(&wizard, "btNext");
    wizard.setFormat(CustomerExport::Format::Text);
    click(&wizard, "btNext");
    EXPECT_EQ(wizard.findChild<QLabel*>("lbSummary")->text(), "导出所有客户\n导出文件类型: 文本文件");
    const QString path = t.folder.file("out.txt");
    chooser.answers << path;
    QSignalSpy finished(&wizard, &TfrmExportCust::exportFinished);
    click(&wizard, "btAction");
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(prompter.shown.last(), "导出成功！");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The text export is tab-separated, and a customer with no sex set is written as "未知".
    EXPECT_TRUE(out.readAll().contains("王芳\t未知"));
}

TEST_F(ExchangeScreens, SyncWizardImportsTheChosenFolderOfAContactsFile)
{
    const QString path = t.folder.file("phone.vcf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "同事/午餐" is a nested folder 同事 > 午餐; 乙 sits in 家人 and must not be imported.
    f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:甲\r\nTEL:13800000001\r\nCATEGORIES:同事/午餐\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:乙\r\nTEL:13800000002\r\nCATEGORIES:家人\r\nEND:VCARD\r\n");
    f.close();
    TfrmSyncOut wizard(t.context);
    wizard.importChoice()->setChecked(true);
    click(&wizard, "btNext");
    click(&wizard, "btNext");
    EXPECT_EQ(prompter.shown.last(), "请选择要导入的通讯录文件夹!");
    wizard.fileBox()->setText(path);
    ASSERT_TRUE(wizard.loadFolders());
    // MatchRecursive searches the whole folder tree, and exactly one "同事" item must exist.
    const QList<QTreeWidgetItem*> colleagues = wizard.folderTree()->findItems("同事", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(colleagues.size(), 1);
    wizard.folderTree()->setCurrentItem(colleagues.first());
    click(&wizard, "btNext");
    EXPECT_EQ(wizard.findChild<QPushButton*>("btAction")->text(), "导入");
    QSignalSpy finished(&wizard, &TfrmSyncOut::syncFinished);
    click(&wizard, "btAction");
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(prompter.shown.last().startsWith("系统成功将[ 同事 ]下的联系人相关资料导入到[ 同事 ]客户组！"))
        << prompter.shown.last().toStdString();
    // Choosing 同事 imports only 甲, from its subfolder 午餐.
    EXPECT_EQ(t.folder.scalar("select group_concat(cust_name) from cust_info").toString(), "甲");
    const int lunch = t.folder.scalar("select group_id from cust_info").toInt();
    // The imported customer's group path recreates the contacts file's folder nesting.
    EXPECT_EQ(CustomerGroups::path(t.folder.db(), lunch), (QStringList{"同事", "午餐"}));
}
