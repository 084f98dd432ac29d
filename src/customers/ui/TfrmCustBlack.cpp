// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmCustBlack.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "customers/SpecialNumbers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// Builds one tab per list, each with its own table model over spec_phone, and all four edit
// buttons act on the tab in front through current(). The `now` function supplies timestamps for
// completed rows; an empty one falls back to the current date and time. With autoDefault off, none
// of the buttons becomes the dialog's default button, so Enter in a cell editor does not press
// one.
TfrmCustBlack::TfrmCustBlack(const QSqlDatabase& db, std::function<QDateTime()> now, QWidget* parent)
    : QDialog(parent), m_db(db), m_now(std::move(now))
{
    setObjectName(QStringLiteral("frmCustBlack"));
    setWindowTitle(QStringLiteral("特殊号码管理"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcSpecial"));
    m_blacklist = makePage(SpecialList::Blacklist, QStringLiteral("黑名单"), "gridBlack");
    m_noRecord = makePage(SpecialList::DoNotRecord, QStringLiteral("不录音号码"), "gridNoRecord");

    auto* navigator = new QHBoxLayout;
    QPushButton* insert = namedButton(this, "btInsert", QStringLiteral("新增"));
    QPushButton* remove = namedButton(this, "btDelete", QStringLiteral("删除"));
    QPushButton* save = namedButton(this, "btPost", QStringLiteral("保存"));
    QPushButton* cancel = namedButton(this, "btCancelEdit", QStringLiteral("取消"));
    for (QPushButton* b : {insert, remove, save, cancel}) {
        b->setAutoDefault(false);
        navigator->addWidget(b);
    }
    navigator->addStretch();
    QPushButton* close = namedButton(this, "btClose", QStringLiteral("关闭"));
    close->setAutoDefault(false);
    navigator->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(navigator);
    resize(640, 420);

    connect(insert, &QPushButton::clicked, this, &TfrmCustBlack::insertRow);
    connect(remove, &QPushButton::clicked, this, &TfrmCustBlack::deleteRows);
    connect(save, &QPushButton::clicked, this, &TfrmCustBlack::saveRows);
    connect(cancel, &QPushButton::clicked, this, &TfrmCustBlack::cancelEdits);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// OnManualSubmit keeps inserts, edits and removals cached in the model until saveRows submits
// them. The fixed filter splits the one table between the lists: type 2 for the blacklist, type 0
// for the do-not-record list.
TfrmCustBlack::Page TfrmCustBlack::makePage(SpecialList list, const QString& caption, const char* name)
{
    Page page;
    page.list = list;
    page.model = new QSqlTableModel(this, m_db);
    page.model->setTable(QStringLiteral("spec_phone"));
    page.model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Fixed filters, no user text.
    page.model->setFilter(list == SpecialList::Blacklist ? QStringLiteral("type=2") : QStringLiteral("type=0"));
    page.model->select();
    // Column positions are looked up by name in the selected record, so the captions and hidden
    // flags do not depend on the table's column order.
    const QSqlRecord columns = page.model->record();
    const struct
    {
        const char* column;
        QString caption;
        bool hidden;
    } shown[] = {
        {"Tel", QStringLiteral("电话号码"), false},      {"cust_name", QStringLiteral("客户名称"), false},
        {"remark", QStringLiteral("备注"), false},        {"cust_id", QStringLiteral("客户标识"), true},
        {"Create_date", QStringLiteral("更新时间"), true}, {"type", QStringLiteral("类型"), true},
    };
    page.grid = new QTableView(m_pages);
    page.grid->setObjectName(QString::fromLatin1(name));
    page.grid->setModel(page.model);
    page.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    page.grid->horizontalHeader()->setStretchLastSection(true);
    for (const auto& s : shown) {
        const int c = columns.indexOf(QString::fromLatin1(s.column));
        page.model->setHeaderData(c, Qt::Horizontal, s.caption);
        page.grid->setColumnHidden(c, s.hidden);
    }
    // Visible columns in the order 电话号码, 客户名称, 备注.
    QHeaderView* header = page.grid->horizontalHeader();
    // visualIndex turns the remark column's logical index into its current visual position,
    // because moveSection takes visual positions; moving it to position 2 places it after the
    // number and the customer name.
    header->moveSection(header->visualIndex(columns.indexOf(QStringLiteral("remark"))), 2);
    // Before each insert or update reaches the database, SpecialNumbers::completeRow fills in the
    // row for this page's list; isNew tells an insert from an update. `list` is captured per page,
    // so each tab's rows are completed for their own list.
    auto complete = [this, list](QSqlRecord& row, bool isNew) {
        SpecialNumbers::completeRow(row, list, isNew, m_now ? m_now() : QDateTime::currentDateTime());
    };
    connect(page.model, &QSqlTableModel::beforeInsert, this, [complete](QSqlRecord& row) { complete(row, true); });
    connect(page.model, &QSqlTableModel::beforeUpdate, this,
            [complete](int, QSqlRecord& row) { complete(row, false); });
    m_pages->addTab(page.grid, caption);
    return page;
}

const TfrmCustBlack::Page& TfrmCustBlack::current() const
{
    // Tab 0 is the blacklist because its page is added first in the constructor; any other index
    // means the do-not-record page.
    return m_pages->currentIndex() == 0 ? m_blacklist : m_noRecord;
}

QSqlTableModel* TfrmCustBlack::model(SpecialList list) const
{
    return list == SpecialList::Blacklist ? m_blacklist.model : m_noRecord.model;
}

QTableView* TfrmCustBlack::grid(SpecialList list) const
{
    return list == SpecialList::Blacklist ? m_blacklist.grid : m_noRecord.grid;
}

// Appends a row to the model's cache, not yet to the database. It then makes the Tel cell current
// and opens its editor so the number can be typed at once.
void TfrmCustBlack::insertRow()
{
    const Page& page = current();
    const int row = page.model->rowCount();
    page.model->insertRow(row);
    page.grid->setCurrentIndex(page.model->index(row, page.model->record().indexOf(QStringLiteral("Tel"))));
    page.grid->edit(page.grid->currentIndex());
}

// Deletes the selected rows, or the current row when nothing is selected, after confirmation.
void TfrmCustBlack::deleteRows()
{
    const Page& page = current();
    QList<int> rows;
    for (const QModelIndex& index : page.grid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && page.grid->currentIndex().isValid())
        rows << page.grid->currentIndex().row();
    if (rows.isEmpty())
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除吗？")))
        return;
    // Removes rows from the bottom up so each removal leaves the remaining indexes valid. For rows
    // 2 and 5, removing 5 first keeps row 2 in place, while removing 2 first would turn the old
    // row 5 into row 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        page.model->removeRow(row);
    // The deletion is submitted at once rather than waiting for 保存. submitAll also writes any
    // other pending edits on the same page.
    saveRows();
}

// Submits every cached change of the page in front. On failure it shows the model's last database
// error and returns false.
bool TfrmCustBlack::saveRows()
{
    const Page& page = current();
    if (page.model->submitAll())
        return true;
    Prompter::instance().message(this, QStringLiteral("错误"), page.model->lastError().text(), QMessageBox::Critical);
    return false;
}

void TfrmCustBlack::cancelEdits()
{
    // Discards the unsubmitted changes of the page in front only; the other tab keeps its own
    // pending edits.
    current().model->revertAll();
}
