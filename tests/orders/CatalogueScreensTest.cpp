// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ui/Prompter.h"
#include "orders/ui/PrinterChoiceBox.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/catalogue/EditableTableModel.h"
#include "orders/catalogue/SpecialRequirementPicker.h"
#include "orders/ui/EditableGrid.h"
#include "orders/ui/TfrmExtend_conf.h"
#include "orders/ui/TfrmImportProd.h"
#include "orders/ui/TfrmProduct.h"
#include "orders/ui/TfrmProductSpecial.h"
#include "orders/ui/TfrmSelProductSpec.h"
#include "support/FakeProcessRunner.h"
#include "support/TempDataFolder.h"
#include "support/TestWorkbooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace CatalogueModels;

// Exercises the catalogue window, the import dialog, the settings dialog's category, parameter and
// print pages, and the special-requirement screens. Each test runs over a temporary data folder
// reset to two categories and two dishes. The fixture gives the screens one AppContext holding the
// database, program values, ini file, a virtual clock and a fake process runner, so time is fixed
// and launches are only recorded. Messages a screen would show go to a scripted prompter, which
// records them in shown and answers yes/no questions from answers. Each test can therefore assert
// on the exact text a user would have seen.
class Screens : public ::testing::Test
{
protected:
    Screens()
    {
        values.ProgramFolder = folder.path();
        // Tables are emptied and refilled so every test starts from the same two categories and
        // two dishes, whatever rows the data folder already had.
        folder.exec("delete from product");
        folder.exec("delete from product_group");
        folder.exec("insert into product_group values (1, '川菜', -1), (2, '汤类', -1)");
        // Prices are stored raw at four decimals: 285000 shows as 28.50 and 120000 as 12.
        folder.exec("insert into product(product_name, presave8, group_id, unit, price) values "
                    "('宫保鸡丁','gbjd',1,'份',285000), ('酸辣汤','slt',2,'碗',120000)");
        // Members are all built before this body runs, so conf already points at the folder's
        // conf.ini when it is loaded.
        conf.load();
    }
    void click(QWidget* window, const char* button) { window->findChild<QPushButton*>(button)->click(); }

    // Declaration order matters: context takes pointers to folder's database, values, conf, clock
    // and runner, so each must be declared above it.
    TempDataFolder folder;
    ProgramValues values;
    IniFile conf{folder.file("conf.ini")};
    VirtualClock clock{QDateTime(QDate(2026, 3, 5), QTime(18, 30))};
    FakeProcessRunner runner;
    AppContext context{&folder.database(), &values, &conf, &clock, &runner};
    ScopedScriptedPrompter prompter;
};

TEST_F(Screens, CatalogueWindowRefusesADishWithoutCategoryThenStoresIt)
{
    TfrmProduct window(context);
    window.refresh();
    EXPECT_EQ(window.grid()->model()->rowCount(), 2);
    click(&window, "btAdd");
    // btAdd makes the new row current, so its model row is read from the grid and used for every
    // edit below.
    const int row = window.grid()->currentModelRow();
    EditableTableModel* model = window.model();
    model->setData(model->index(row, ProductName), "水煮鱼", Qt::EditRole);
    click(&window, "btSave");
    // A row with a name but no category is refused at save: the message is shown and the table
    // still holds two dishes.
    ASSERT_EQ(prompter.shown, QStringList{"类别不能为空, 请选择类别"});
    EXPECT_EQ(folder.scalar("select count(*) from product"), 2);

    model->setData(model->index(row, ProductGroup), 1, Qt::EditRole);
    click(&window, "btSave");
    EXPECT_EQ(folder.scalar("select count(*) from product where product_name='水煮鱼' and group_id=1"), 1);

    // A price that is not money is refused in the grid, with a message, and never stored.
    EXPECT_FALSE(model->setData(model->index(0, ProductPrice), "二十八", Qt::EditRole));
    EXPECT_TRUE(prompter.shown.last().contains("二十八"));
}

TEST_F(Screens, CatalogueWindowSearchesAddsCategoriesAndExports)
{
    TfrmProduct window(context);
    window.refresh();
    // The search text is trimmed and matched against the quick code, so "  slt " leaves only the
    // soup.
    window.searchBox()->setEditText("  slt ");
    EXPECT_EQ(window.grid()->model()->rowCount(), 1);
    window.searchBox()->setEditText("");
    EXPECT_EQ(window.grid()->model()->rowCount(), 2);

    // The asker is replaced so the test supplies the name without opening an input box.
    window.setCategoryNameAsker([](QWidget*) { return std::optional<QString>("川菜"); });
    click(&window, "btAddGroup");
    // A name already present is refused with a message and no row is added.
    EXPECT_EQ(prompter.shown.last(), "该名称的类别已经存在");
    window.setCategoryNameAsker([](QWidget*) { return std::optional<QString>(" 凉菜 "); });
    click(&window, "btAddGroup");
    // The name is trimmed before storing, and its key is one above the largest existing key: 2 + 1
    // = 3.
    EXPECT_EQ(folder.scalar("select group_id from product_group where group_name='凉菜'"), 3);

    const QString path = folder.file("out.xlsx");
    window.setSaveFileChooser([&](QWidget*) { return path; });
    // Filtering the grid down to one dish does not narrow the export.
    window.searchBox()->setEditText("gbjd"); // the export still holds every dish
    click(&window, "btExport");
    EXPECT_EQ(prompter.shown.last(), "导出成功");
    const QStringList rows = TestWorkbooks::readAll(path);
    // Three rows are read back; the last is the second dish, its raw price 120000 written as 12.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(2), "菜谱|2|酸辣汤|碗|12|slt|汤类") << "the dish was added without a date";
}

TEST_F(Screens, ImportDialogAsksForAFileImportsAndOpensTheSample)
{
    TfrmImportProd dialog(context);
    // Clicking import with an empty file box only asks for a file.
    click(&dialog, "btImport");
    EXPECT_EQ(prompter.shown.last(), "请选择要导入的Excel文件");

    const QString path = folder.file("menu.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The second data row has a price that is not a number, so only one of the two dishes can
        // be imported.
        f.write("name,unit,price,code,group\n新菜,份,9.9,xc,汤类\n坏行,份,两块,x,汤类\n");
    }
    // The file is read on a worker thread behind a progress dialog; a file that is not a workbook
    // leaves the catalogue as it was, even with "清空原有菜谱" checked.
    QSignalSpy finished(&dialog, &TfrmImportProd::importFinished);
    const QString notWorkbook = folder.file("menu.xls");
    // The same CSV bytes under an .xls name make the reader try a workbook and fail.
    QFile::copy(path, notWorkbook);
    dialog.fileBox()->setText(notWorkbook);
    dialog.clearBox()->setChecked(true);
    click(&dialog, "btImport");
    // The progress dialog exists right after the click, showing that the import is still running
    // when click() returns.
    EXPECT_NE(dialog.progressDialog(), nullptr);
    // The signal may have fired before wait() is reached, so the count is checked first; otherwise
    // the wait would wait the full 30 seconds for a signal already received.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(30000));
    EXPECT_EQ(dialog.progressDialog(), nullptr);
    EXPECT_TRUE(prompter.shown.last().contains("不是有效的Excel工作簿"))
        << prompter.shown.last().toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The earlier dishes are still there even though clearing was checked: an unreadable file
    // changes nothing.
    EXPECT_NE(folder.scalar("select count(*) from product").toInt(), 0);

    dialog.fileBox()->setText(path);
    click(&dialog, "btImport");
    ASSERT_TRUE(finished.count() == 2 || finished.wait(30000));
    // Clearing is still checked, so the good row replaces the catalogue and the bad-price row is
    // counted as dropped; "\r" splits the message into two lines.
    EXPECT_EQ(prompter.shown.last(), "成功导入1条数据\r丢弃1条数据");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // group_concat over the whole table yields only the imported dish, so both fixture dishes were
    // cleared.
    EXPECT_EQ(folder.scalar("select group_concat(product_name) from product"), "新菜");

    // The sample opens with the desktop's default program, the path handed over as one argument.
    QFile::remove(dialog.samplePath());
    // With the sample file removed, the dialog reports it and launches nothing.
    click(&dialog, "btSample");
    EXPECT_TRUE(prompter.shown.last().startsWith("找不到样本文件"));
    EXPECT_TRUE(runner.calls().isEmpty());
    const QString sample = folder.file("impProd.xlsx");
    // A workbook written as impProd.xlsx in the program folder is the file samplePath() points to.
    ASSERT_TRUE(TestWorkbooks::writeXlsx(sample, {{"菜谱", {"a", "b", "c", "d", "e"}, {}, {}}}));
    ASSERT_EQ(dialog.samplePath(), sample);
    click(&dialog, "btSample");
    ASSERT_EQ(runner.calls().size(), 1);
    EXPECT_EQ(runner.calls().at(0).program, "xdg-open");
    // The path is passed as a single argument rather than through a shell command line, so it
    // needs no quoting.
    EXPECT_EQ(runner.calls().at(0).arguments, QStringList{sample});
}

TEST_F(Screens, SettingsCategoryPageKeepsCategoriesInUse)
{
    TfrmExtend_conf dialog(context);
    dialog.pages()->setCurrentIndex(TfrmExtend_conf::CategoriesPage);
    EditableGrid* grid = dialog.categoryGrid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    grid->setCurrentModelRow(0);
    // Yes is queued in case a confirmation is asked, so the refusal below comes from the in-use
    // rule, not from the answer.
    prompter.answers = {true};
    click(&dialog, "btCategoryDelete");
    EXPECT_EQ(prompter.shown.last(), "无法删除该类别，请先删除该类别对应的菜谱");
    EXPECT_EQ(grid->model()->rowCount(), 2);

    // Category 2 loses its dish, so only the confirmation stands between it and deletion.
    folder.exec("delete from product where group_id=2");
    grid->setCurrentModelRow(1);
    prompter.answers = {false};
    click(&dialog, "btCategoryDelete");
    EXPECT_EQ(prompter.shown.last(), "确定要删除吗？");
    EXPECT_EQ(grid->model()->rowCount(), 2) << "No keeps it";
    prompter.answers = {true};
    click(&dialog, "btCategoryDelete");
    // Answering yes removes the row from the grid and from product_group at once.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(folder.scalar("select count(*) from product_group"), 1);
}

TEST_F(Screens, SettingsParametersFollowTheChosenList)
{
    // Both lists are reset so the counts below depend only on these three rows.
    folder.exec("delete from sys_params where param_type_id in (1, 2)");
    folder.exec("insert into sys_params(param_type_id, param_value, param_name) values (1,'现金','付款方式'),"
                "(1,'微信','付款方式'),(2,'前台','部门')");
    TfrmExtend_conf dialog(context);
    // The type box opens on the list with two values, and the grid shows them.
    EXPECT_EQ(dialog.paramTypeBox()->currentText(), "付款方式");
    EXPECT_EQ(dialog.parameterGrid()->model()->rowCount(), 2);
    // Index 2 selects the list with param_type_id 2, which holds one row.
    dialog.paramTypeBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.parameterGrid()->model()->rowCount(), 1);
    click(&dialog, "btParamAdd");
    EditableTableModel* model = dialog.parameterGrid()->editModel();
    // The appended row lands after the one existing value, at row 1.
    model->setData(model->index(1, 0), "后厨", Qt::EditRole);
    click(&dialog, "btParamSave");
    // The stored param_name is the chosen list's caption, filled in for the new row.
    EXPECT_EQ(folder.scalar("select param_name from sys_params where param_value='后厨' and param_type_id=2"),
              "部门");
}

TEST_F(Screens, SettingsWriteOnlyTheChangedPrintKeysWhenClosing)
{
    TfrmExtend_conf dialog(context);
    EXPECT_EQ(dialog.shopBox()->text(), "百年老店快餐配送");
    dialog.shopBox()->setText("好味餐厅");
    // Closing with reject() still writes the edited shop name, and only that key; every other
    // print key stays absent from the file.
    dialog.reject();
    ASSERT_TRUE(conf.load());
    EXPECT_EQ(conf.readString("print", "shop"), "好味餐厅");
    EXPECT_EQ(conf.keyNames("print"), QStringList{"shop"});

    TfrmExtend_conf again(context);
    EXPECT_EQ(again.shopBox()->text(), "好味餐厅");
    // Clearing the copies entry falls back to 2, as parseCopies does for empty text.
    again.copiesBox()->findChild<QLineEdit*>()->clear(); // an empty entry is saved as 2
    // The width box's index is stored as the type key.
    again.widthBox()->setCurrentIndex(2);
    again.accept();
    ASSERT_TRUE(conf.load());
    EXPECT_EQ(conf.readInt("print", "copies", -1), 2);
    EXPECT_EQ(conf.readInt("print", "type", -1), 2);
    EXPECT_FALSE(conf.hasKey("print", "service"));
}

TEST_F(Screens, PrinterChoiceIsStoredOnlyWhenUsable)
{
    // This local prompter shadows the fixture's, and every check below reads its record.
    ScopedScriptedPrompter prompter;
    TfrmExtend_conf dialog(context);
    EXPECT_EQ(dialog.printerBox()->value(), "default");
    dialog.printerBox()->setEditText("tcp://192.168.1.50:9100");
    dialog.accept();
    ASSERT_TRUE(conf.load());
    EXPECT_EQ(conf.readString("print", "printer"), "tcp://192.168.1.50:9100");
    EXPECT_TRUE(prompter.shown.isEmpty());

    // A receipt-printer address that cannot be used is refused; the printer stays as it was.
    TfrmExtend_conf again(context);
    EXPECT_EQ(again.printerBox()->value(), "tcp://192.168.1.50:9100");
    // 99999 is above the 65535 limit of a TCP port, so the address cannot be used; accept() shows
    // one message and leaves the stored printer as it was.
    again.printerBox()->setEditText("tcp://printer:99999");
    again.accept();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown.first().contains("打印机设置无效")) << prompter.shown.first().toStdString();
    ASSERT_TRUE(conf.load());
    EXPECT_EQ(conf.readString("print", "printer"), "tcp://192.168.1.50:9100");
}

TEST_F(Screens, SpecialRequirementsSaveReloadsThePicker)
{
    TfrmProductSpecial view(folder.db());
    click(&view, "btAdd");
    EditableTableModel* model = view.model();
    model->setData(model->index(0, SpecialName), "加饭", Qt::EditRole);
    // Type 1 makes the requirement carry its price; the text "2" is stored raw as 20000.
    model->setData(model->index(0, SpecialType), 1, Qt::EditRole);
    model->setData(model->index(0, SpecialPrice), "2", Qt::EditRole);
    click(&view, "btSave");
    EXPECT_EQ(folder.scalar("select count(*) from product_special"), 1);

    // instance() returns one shared picker window, which this test deletes at its end.
    TfrmSelProductSpec* shared = TfrmSelProductSpec::instance(folder.db(), nullptr);
    ASSERT_EQ(shared->picker()->rowCount(), 1);
    // A row written directly to the table reaches the picker only when the picker reloads.
    folder.exec(
        "insert into product_special(product_special_name, special_type, price) values ('不要辣',0,0)");
    click(&view, "btSave"); // nothing pending: the picker is not told
    click(&view, "btAdd");
    model->setData(model->index(1, SpecialName), "少盐", Qt::EditRole);
    click(&view, "btSave");
    // Saving the new row reloads the picker, so it now holds all three rows, including the one
    // inserted directly.
    EXPECT_EQ(shared->picker()->rowCount(), 3);

    // Confirming takes the checked rows; showing again starts with nothing checked.
    QTimer::singleShot(0, shared, [shared] {
        SpecialRequirementPicker* list = shared->picker();
        list->setData(list->index(0, SpecialRequirementPicker::SelectColumn), Qt::Checked,
                      Qt::CheckStateRole);
        list->setData(list->index(1, SpecialRequirementPicker::SelectColumn), Qt::Checked,
                      Qt::CheckStateRole);
        shared->accept();
    });
    ASSERT_TRUE(shared->choose());
    EXPECT_EQ(shared->requirementText(), "加饭,不要辣");
    // Only the first checked row carries a price, so the surcharge is 2 + 0 = 2.
    EXPECT_EQ(shared->surcharge(), Money(2));
    QTimer::singleShot(0, shared, [shared] { shared->reject(); });
    EXPECT_FALSE(shared->choose());
    EXPECT_EQ(shared->requirementText(), "加饭,不要辣") << "Cancel keeps the previous result";
    // Showing the dialog again clears the checks, so the current choices yield empty text.
    EXPECT_EQ(pickRequirements(shared->picker()->choices()).text, "");
    delete shared;
}

} // namespace
