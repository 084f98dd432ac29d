// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"
#include "common/IniFile.h"
#include "orders/PrintSettings.h"
#include "orders/catalogue/CatalogueModels.h"
#include "orders/catalogue/ProductCategories.h"
#include "orders/catalogue/ProductQueries.h"
#include "support/TempDataFolder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace CatalogueModels;

// Checks the catalogue's data layer without windows. It covers category keys and names, and the
// editable product, special-requirement, parameter and category grids. It also covers the product
// search filter, the product queries used by order entry, and the print settings kept in conf.ini.
// Grids hold edits as pending until submitAll(), which writes them or refuses with a message and
// keeps the rows in edit. Prices go in as text and are stored as raw integers at four decimals, so
// 28.50 is 285000.
TEST(Categories, KeysNamesAndTheDeleteRule)
{
    TempDataFolder folder;
    const QSqlDatabase db = folder.db();
    folder.exec("delete from product_group");
    // With no rows there is no largest key, so the first key is 1.
    EXPECT_EQ(ProductCategories::nextId(db), 1) << "an empty table starts at 1";

    int id = 0;
    // create trims the name, adds the category at top level with parent -1, and returns its key
    // through the last argument.
    EXPECT_EQ(ProductCategories::create(db, "  川菜 ", nullptr, &id),
              ProductCategories::CreateOutcome::Created);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(folder.scalar("select group_name||'/'||parent_group_id from product_group where group_id=1"),
              "川菜/-1");
    EXPECT_EQ(ProductCategories::create(db, "川菜", nullptr), ProductCategories::CreateOutcome::Duplicate);
    // A second category with an existing name is refused, and a name that trims to nothing is
    // refused as empty.
    EXPECT_EQ(ProductCategories::create(db, "  ", nullptr), ProductCategories::CreateOutcome::EmptyName);
    EXPECT_EQ(ProductCategories::create(db, "Soup", nullptr, &id), ProductCategories::CreateOutcome::Created);
    EXPECT_EQ(ProductCategories::create(db, "soup", nullptr), ProductCategories::CreateOutcome::Created)
        << "names compare case-sensitively";
    EXPECT_EQ(folder.scalar("select count(*) from product_group"), 3);

    // Keys follow the largest one, even one another window created meanwhile.
    folder.exec("insert into product_group values (10, '凉菜', -1)");
    EXPECT_EQ(ProductCategories::create(db, "面食", nullptr, &id), ProductCategories::CreateOutcome::Created);
    EXPECT_EQ(id, 11);

    folder.exec("insert into product(product_name, group_id) values ('宫保鸡丁', 1)");
    // A category still used by a dish is refused and its row stays.
    EXPECT_EQ(ProductCategories::remove(db, 1, nullptr), ProductCategories::DeleteOutcome::InUse);
    EXPECT_EQ(folder.scalar("select count(*) from product_group where group_id=1"), 1);
    EXPECT_EQ(ProductCategories::remove(db, 10, nullptr), ProductCategories::DeleteOutcome::Deleted);
    EXPECT_EQ(folder.scalar("select count(*) from product_group where group_id=10"), 0);
}

class ProductGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.exec("delete from product");
        folder.exec("delete from product_group");
        folder.exec("insert into product_group values (1, '川菜', -1), (2, '汤类', -1)");
        folder.exec("insert into product(product_name, presave8, group_id, unit, price, create_date) values "
                    "('宫保鸡丁','gbjd',1,'份',285000,'2026-01-01 00:00:00'),"
                    "('酸辣汤','slt',2,'碗',120000,'2026-01-01 00:00:00'),"
                    "('鱼香肉丝','YXRS',1,'份',260000,'2026-01-01 00:00:00')");
        // The model was built before these rows were written, so select() is what loads them.
        ASSERT_TRUE(model->select());
        // setCategories gives the model the names it shows in the category column, read from
        // product_group.
        setCategories(*model, *ProductCategories::list(folder.db(), nullptr));
    }
    QModelIndex cell(int row, int column) const { return model->index(row, column); }

    TempDataFolder folder;
    VirtualClock clock{QDateTime(QDate(2026, 3, 5), QTime(18, 30, 12))};
    // Declared after folder and clock because products() takes both when the fixture is built.
    std::unique_ptr<EditableTableModel> model = products(folder.db(), clock);
};

TEST_F(ProductGrid, ShowsMoneyAndCategoryNames)
{
    // 285000 raw is 28.5, shown with two decimals in both roles, so an editor starts from the same
    // text the grid shows.
    EXPECT_EQ(cell(0, ProductPrice).data().toString(), "28.50");
    EXPECT_EQ(cell(0, ProductPrice).data(Qt::EditRole).toString(), "28.50");
    EXPECT_EQ(cell(1, ProductGroup).data().toString(), "汤类");
    EXPECT_EQ(model->headerData(ProductQuickCode, Qt::Horizontal, Qt::DisplayRole).toString(), "快速查询码*");
}

TEST_F(ProductGrid, NewRowDefaultsAndTheMissingCategoryRule)
{
    const int row = model->appendRow();
    // A new row starts with unit 份 and the clock's day at midnight: 18:30:12 becomes 00:00:00.
    EXPECT_EQ(cell(row, ProductUnit).data().toString(), "份");
    EXPECT_EQ(cell(row, ProductCreateDate).data().toString(), "2026-03-05 00:00:00");
    model->setData(cell(row, ProductName), "水煮鱼", Qt::EditRole);
    // Thousands separators are accepted and four decimals kept: "1,234.5678" becomes raw 12345678.
    ASSERT_TRUE(model->setData(cell(row, ProductPrice), "1,234.5678", Qt::EditRole));

    QString message;
    EXPECT_FALSE(model->submitAll(&message));
    EXPECT_EQ(message, MissingCategoryMessage);
    // A refused submit writes nothing and leaves the new row pending, so the user can add the
    // category and save again.
    EXPECT_TRUE(model->isPending(row)) << "the row stays in edit";
    EXPECT_EQ(folder.scalar("select count(*) from product"), 3);

    model->setData(cell(row, ProductGroup), 2, Qt::EditRole);
    ASSERT_TRUE(model->submitAll(&message)) << message.toStdString();
    EXPECT_FALSE(model->isPending(row));
    // wh_amount is 100 for the new row although the test never set it.
    EXPECT_EQ(folder.scalar("select price||'/'||unit||'/'||wh_amount||'/'||group_id from product where "
                            "product_name='水煮鱼'"),
              "12345678/份/100/2");
    // After submit the row has its database key.
    EXPECT_TRUE(model->key(row).has_value());
}

TEST_F(ProductGrid, PriceThatDoesNotParseIsRefusedNeverStored)
{
    QSignalSpy refused(model.get(), &EditableTableModel::refused);
    // Each is refused: letters, a unit suffix, a fifth decimal, and separators that do not mark
    // thousands.
    for (const char* text : {"abc", "12元", "1.23456", "1,2,3"}) {
        EXPECT_FALSE(model->setData(cell(0, ProductPrice), QString::fromUtf8(text), Qt::EditRole)) << text;
    }
    // refused fires once per rejected text, carrying the message shown to the user.
    EXPECT_EQ(refused.count(), 4);
    // Rejected text leaves no pending edit and the old price.
    EXPECT_FALSE(model->isPending(0));
    EXPECT_EQ(cell(0, ProductPrice).data().toString(), "28.50");
}

TEST_F(ProductGrid, PriceBeyondTheLimitsIsRefusedWithTheFieldNamed)
{
    QSignalSpy refused(model.get(), &EditableTableModel::refused);
    const struct
    {
        const char* text;
        const char* refusal; // empty: taken
    } cases[] = {
        {"1000000.0001", "“价格”不能大于1,000,000.00"},
        {"99999999999", "“价格”不能大于1,000,000.00"},
        {"-0.01", "“价格”不能为负数"},
        {"1,000,000", ""},
        {"0", ""},
    };
    // The cases run in turn on the same cell; an empty refusal means the value must be taken.
    // 1,000,000 sits exactly on the limit and is taken, while 1000000.0001 is one raw unit above
    // it and is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        refused.clear();
        EXPECT_EQ(model->setData(cell(0, ProductPrice), QString::fromUtf8(c.text), Qt::EditRole),
                  !*c.refusal);
        if (*c.refusal) {
            ASSERT_EQ(refused.count(), 1);
            EXPECT_EQ(refused.first().first().toString(), QString::fromUtf8(c.refusal));
        }
    }
    // The last accepted case, 0, is what the cell holds.
    EXPECT_EQ(cell(0, ProductPrice).data().toString(), "0.00");
}

TEST_F(ProductGrid, EditsAreStoredTogetherOrCancelled)
{
    model->setData(cell(0, ProductName), "宫保鸡丁(大)", Qt::EditRole);
    model->appendRow();
    // revertAll drops both the pending rename and the appended row.
    model->revertAll();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(cell(0, ProductName).data().toString(), "宫保鸡丁");

    model->setData(cell(1, ProductPrice), "13", Qt::EditRole);
    ASSERT_TRUE(model->submitAll(nullptr));
    // 13 is stored raw as 130000.
    EXPECT_EQ(folder.scalar("select price from product where product_name='酸辣汤'"), 130000);

    // removeRowAt deletes from the table at once, without a separate submitAll.
    ASSERT_TRUE(model->removeRowAt(1, nullptr));
    EXPECT_EQ(folder.scalar("select count(*) from product where product_name='酸辣汤'"), 0);
}

TEST_F(ProductGrid, QuickSearchMatchesNameOrQuickCode)
{
    ProductSearchFilter filter;
    filter.setSourceModel(model.get());
    const struct
    {
        const char* text;
        int rows;
    } cases[] = {{"", 3}, {"   ", 3}, {"鸡", 1}, {" 肉丝 ", 1}, {"yx", 1}, {"S", 2}, {"没有", 0}};
    for (const auto& c : cases) {
        filter.setSearchText(QString::fromUtf8(c.text));
        EXPECT_EQ(filter.rowCount(), c.rows) << c.text;
    }
    filter.setSearchText("鸡");
    model->appendRow();
    // The new, still empty row passes the filter, so it stays in view for editing.
    EXPECT_EQ(filter.rowCount(), 2) << "a dish being added stays in view";
}

TEST_F(ProductGrid, OrderEntryListsTheDishesOfACategory)
{
    const auto sichuan = ProductQueries::inCategory(folder.db(), 1);
    ASSERT_TRUE(sichuan);
    ASSERT_EQ(sichuan->size(), 2);
    // Of the two dishes in category 1, the second inserted is at index 1.
    EXPECT_EQ(sichuan->at(1).name, "鱼香肉丝");
    EXPECT_EQ(sichuan->at(1).price, Money::fromRaw(260000));
    EXPECT_EQ(sichuan->at(1).quickCode, "YXRS");
    // byId returns the same record as the list entry, and nothing for an unknown id.
    EXPECT_EQ(ProductQueries::byId(folder.db(), sichuan->at(0).id), sichuan->at(0));
    EXPECT_FALSE(ProductQueries::byId(folder.db(), 999));
    EXPECT_EQ(ProductQueries::all(folder.db())->size(), 3);
}

TEST(SpecialRequirementGrid, NewRowsAreFreeAndShowTheirType)
{
    TempDataFolder folder;
    auto model = specialRequirements(folder.db());
    ASSERT_TRUE(model->select());
    const int row = model->appendRow();
    // A new special requirement defaults to the free type, shown by its caption rather than a
    // number.
    EXPECT_EQ(model->index(row, SpecialType).data().toString(), "不收费");
    model->setData(model->index(row, SpecialName), "加饭", Qt::EditRole);
    model->setData(model->index(row, SpecialType), 1, Qt::EditRole);
    model->setData(model->index(row, SpecialPrice), "2", Qt::EditRole);
    ASSERT_TRUE(model->submitAll(nullptr));
    // Type 1 is stored as given and price 2 as raw 20000.
    EXPECT_EQ(folder.scalar(
                  "select special_type||'/'||price from product_special where product_special_name='加饭'"),
              "1/20000");
}

TEST(ParameterGrid, NewRowsJoinTheChosenListAndNeedAValue)
{
    TempDataFolder folder;
    // The list at index 2 is the departments list; new rows take its param_type_id and caption.
    const ParameterList& departments = parameterLists().at(2);
    ASSERT_EQ(QString::fromUtf8(departments.caption), "部门");
    auto model = parameters(folder.db(), departments);
    ASSERT_TRUE(model->select());
    const int before = model->rowCount();
    const int row = model->appendRow();
    QString message;
    // A new row with no value is refused with EmptyParamValueMessage.
    EXPECT_FALSE(model->submitAll(&message));
    EXPECT_EQ(message, EmptyParamValueMessage);
    model->setData(model->index(row, 0), "后厨", Qt::EditRole);
    ASSERT_TRUE(model->submitAll(&message)) << message.toStdString();
    EXPECT_EQ(folder.scalar("select param_type_id||'/'||param_name from sys_params where param_value='后厨'"),
              "2/部门");
    // Reselecting reads the table again, and the stored row appears with the others.
    ASSERT_TRUE(model->select());
    EXPECT_EQ(model->rowCount(), before + 1);
}

TEST(CategoryGrid, RenamingKeepsNamesUniqueAndNonEmpty)
{
    TempDataFolder folder;
    folder.exec("delete from product_group");
    folder.exec("insert into product_group values (1, '川菜', -1), (2, '汤类', -1)");
    auto model = categories(folder.db());
    ASSERT_TRUE(model->select());
    QString message;
    // Renaming onto an existing name is refused, and so is a name of only spaces; a unique name
    // then saves.
    model->setData(model->index(1, CategoryName), "川菜", Qt::EditRole);
    EXPECT_FALSE(model->submitAll(&message));
    EXPECT_EQ(message, ProductCategories::DuplicateMessage);
    model->setData(model->index(1, CategoryName), " ", Qt::EditRole);
    EXPECT_FALSE(model->submitAll(&message));
    EXPECT_EQ(message, ProductCategories::EmptyNameMessage);
    model->setData(model->index(1, CategoryName), "汤羹", Qt::EditRole);
    ASSERT_TRUE(model->submitAll(&message));
    EXPECT_EQ(folder.scalar("select group_name from product_group where group_id=2"), "汤羹");
}

TEST(PrintSettingsPage, EntriesParseWithTheirFallbacks)
{
    const struct
    {
        const char* text;
        int copies;
    } copies[] = {{"3", 3}, {" 5 ", 5}, {"0", 0}, {"", 2}, {"两份", 2}};
    for (const auto& c : copies)
        EXPECT_EQ(PrintSettings::parseCopies(QString::fromUtf8(c.text)), c.copies) << c.text;
    EXPECT_EQ(PrintSettings::parseWidth(2), 2);
    // A width index of -1, the value a combo box reports with nothing chosen, maps to 0.
    EXPECT_EQ(PrintSettings::parseWidth(-1), 0);
}

TEST(PrintSettingsPage, OnlyChangedKeysAreWritten)
{
    TempDataFolder folder;
    const QString path = folder.file("conf.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file uses CRLF line ends, holds a comment line, and sets only shop and copies.
        f.write("[print]\r\nshop=Old shop\r\n; keep me\r\ncopies=1\r\n");
    }
    IniFile conf(path);
    ASSERT_TRUE(conf.load());
    PrintSettings current = PrintSettings::load(conf);
    EXPECT_EQ(current.service, PrintSettings().service) << "missing keys keep their defaults";

    PrintSettings edited = current;
    edited.shop = QStringLiteral("好味餐厅");
    // saveChanged compares current with edited, writes only the keys that differ, then updates
    // current to match.
    ASSERT_TRUE(PrintSettings::saveChanged(conf, current, edited, nullptr));
    EXPECT_EQ(current, edited);
    ASSERT_TRUE(conf.load());
    EXPECT_EQ(conf.readString("print", "shop"), "好味餐厅");
    EXPECT_FALSE(conf.hasKey("print", "service")) << "unchanged values are not written";
    EXPECT_FALSE(conf.hasKey("print", "type"));
    // copies was already in the file and keeps its value of 1.
    EXPECT_EQ(conf.readInt("print", "copies", -1), 1);
}

} // namespace
