// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmNewCust.h"

#include "common/Routines.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "customers/NumberLocation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the phone grid; PhoneColumns is their count and also the width of the hint
// row's span.
enum PhoneColumn { ColDial, ColTel, ColAttribute, ColKind, ColRemark, PhoneColumns };

// Text of the trailing hint row; clicking that row adds a number.
const QString kAddNumberRow = QStringLiteral("点击此处新增号码");

// Enter in a field of the record grid moves to the next field, as Tab does.
class RecordLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // Enter and Return move focus like Tab and are not passed on, so they never reach the dialog's
    // default "保存(&S)" button.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            focusNextChild();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// Each record field gets an object name so screens and tests can find it.
QLineEdit* field(QWidget* parent, const char* name)
{
    auto* e = new RecordLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A null box yields an invalid QVariant, so phoneAt tolerates a cell whose widget is missing or is
// not a combo box.
QVariant comboValue(const QComboBox* box)
{
    return box ? box->currentData() : QVariant();
}

// Items are matched by their data's string form, and an empty value matches the first item with
// null or invalid data. Example: sex 1 selects "女士" (index 2), a null sex selects "未知", and an
// unlisted 5 falls back to index 0.
void selectValue(QComboBox* box, const QVariant& value)
{
    int found = 0;
    for (int i = 0; i < box->count(); ++i) {
        const QVariant d = box->itemData(i);
        const bool bothEmpty = (d.isNull() || !d.isValid()) && (value.isNull() || !value.isValid() ||
                                                                value.toString().isEmpty());
        if (bothEmpty || (!d.isNull() && d.isValid() && !value.isNull() && value.toString() == d.toString())) {
            found = i;
            break;
        }
    }
    box->setCurrentIndex(found);
}

// Like selectValue, but a stored value the list does not offer (an attribute since removed, an
// unlisted kind) is added as an item of its own, so saving an unrelated change keeps it.
void selectOrKeepValue(QComboBox* box, const QVariant& value)
{
    // An empty value counts as already listed, because every phone combo starts with a blank item.
    const bool empty = value.isNull() || !value.isValid() || value.toString().isEmpty();
    bool listed = empty;
    for (int i = 0; i < box->count() && !listed; ++i) {
        const QVariant d = box->itemData(i);
        listed = d.isValid() && !d.isNull() && d.toString() == value.toString();
    }
    // The added item's text is the value's string form. Example: a stored kind 7 appears as the
    // item "7" and is saved back as 7.
    if (!listed)
        box->addItem(value.toString(), value);
    selectValue(box, value);
}

} // namespace

// buildUi must run before startNew, which clears and fills the widgets it creates.
TfrmNewCust::TfrmNewCust(const QSqlDatabase& db, CustomerHooks hooks, QWidget* parent)
    : QDialog(parent), m_db(db), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmNewCust"));
    buildUi();
    startNew();
}

void TfrmNewCust::buildUi()
{
    auto* layout = new QVBoxLayout(this);

    auto* record = new QWidget(this);
    record->setObjectName(QStringLiteral("vgCust"));
    auto* form = new QFormLayout(record);
    m_name = field(record, "cust_name");
    m_sex = new QComboBox(record);
    m_sex->setObjectName(QStringLiteral("sex"));
    // "未知" carries a null QVariant, so collectFields stores a null sex rather than a number.
    m_sex->addItem(QStringLiteral("未知"), QVariant());
    m_sex->addItem(QStringLiteral("先生"), 0);
    m_sex->addItem(QStringLiteral("女士"), 1);
    m_addr = field(record, "addr");
    m_addr2 = field(record, "addr2");
    m_companyAddr = field(record, "company_addr");
    m_nationality = field(record, "nationality");
    m_remark = field(record, "remark");
    form->addRow(QStringLiteral("客户名"), m_name);
    form->addRow(QStringLiteral("称谓"), m_sex);
    form->addRow(QStringLiteral("送餐地址"), m_addr);
    form->addRow(QStringLiteral("送餐地址2"), m_addr2);
    form->addRow(QStringLiteral("附近街道"), m_companyAddr);
    form->addRow(QStringLiteral("地图方位"), m_nationality);
    form->addRow(QStringLiteral("备注"), m_remark);
    layout->addWidget(record);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcCust"));
    auto* phonePage = new QWidget(m_pages);
    auto* phoneLayout = new QHBoxLayout(phonePage);
    // The grid holds one row per number plus the hint row, which is always last.
    m_phoneGrid = new QTableWidget(0, PhoneColumns, phonePage);
    m_phoneGrid->setObjectName(QStringLiteral("gridPhone"));
    m_phoneGrid->setHorizontalHeaderLabels({QStringLiteral("拨号"), QStringLiteral("电话号码"), QStringLiteral("号码属性"),
                                            QStringLiteral("类型"), QStringLiteral("备注")});
    m_phoneGrid->horizontalHeader()->setStretchLastSection(true);
    m_phoneGrid->verticalHeader()->hide();
    m_phoneGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_phoneGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    phoneLayout->addWidget(m_phoneGrid, 1);
    auto* phoneButtons = new QVBoxLayout;
    QPushButton* add = namedButton(phonePage, "btAddPhone", QStringLiteral("新增"));
    QPushButton* del = namedButton(phonePage, "btDeletePhone", QStringLiteral("删除"));
    QPushButton* save = namedButton(phonePage, "btSavePhone", QStringLiteral("保存"));
    QPushButton* cancel = namedButton(phonePage, "btCancelPhone", QStringLiteral("取消编辑"));
    // Without autoDefault false, pressing Enter in the grid could click one of these buttons
    // instead of the default "保存(&S)".
    for (QPushButton* b : {add, del, save, cancel}) {
        b->setAutoDefault(false);
        phoneButtons->addWidget(b);
    }
    phoneButtons->addStretch();
    phoneLayout->addLayout(phoneButtons);
    m_pages->addTab(phonePage, QStringLiteral("电话列表"));

    m_ordersPage = new QWidget(m_pages);
    m_ordersPage->setObjectName(QStringLiteral("tsOrders"));
    new QVBoxLayout(m_ordersPage);
    m_pages->addTab(m_ordersPage, QStringLiteral("订餐记录"));
    m_statisticsPage = new QWidget(m_pages);
    m_statisticsPage->setObjectName(QStringLiteral("tsStats"));
    new QVBoxLayout(m_statisticsPage);
    m_pages->addTab(m_statisticsPage, QStringLiteral("订餐统计"));
    m_smsPage = new QWidget(m_pages);
    m_smsPage->setObjectName(QStringLiteral("tsSms"));
    new QVBoxLayout(m_smsPage);
    m_pages->addTab(m_smsPage, QStringLiteral("短信"));
    // Tab indexes 1 to 3 must match pageShown's mapping; a page whose hook is missing is marked
    // unavailable.
    markTabAvailable(m_pages, 1, bool(m_hooks.ordersView));
    markTabAvailable(m_pages, 2, bool(m_hooks.statisticsView));
    markTabAvailable(m_pages, 3, bool(m_hooks.smsView));
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* print = namedButton(this, "btPrint", QStringLiteral("打印(&P)"));
    QPushButton* ok = namedButton(this, "btSave", QStringLiteral("保存(&S)"));
    QPushButton* close = namedButton(this, "btCancel", QStringLiteral("取消(&C)"));
    print->setAutoDefault(false);
    close->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(640, 560);

    connect(add, &QPushButton::clicked, this, &TfrmNewCust::btAddPhoneClick);
    connect(del, &QPushButton::clicked, this, &TfrmNewCust::btDeletePhoneClick);
    connect(save, &QPushButton::clicked, this, &TfrmNewCust::btSavePhoneClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmNewCust::btCancelPhoneClick);
    connect(ok, &QPushButton::clicked, this, &TfrmNewCust::btSaveClick);
    connect(close, &QPushButton::clicked, this, &TfrmNewCust::btCancelClick);
    connect(print, &QPushButton::clicked, this, &TfrmNewCust::print);
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmNewCust::pageShown);
    // The hint row's index equals the number of phone rows, so clicking it acts like "新增".
    connect(m_phoneGrid, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row == phoneRowCount())
            btAddPhoneClick();
    });
}

void TfrmNewCust::startNew()
{
    setWindowTitle(QStringLiteral("新增客户资料"));
    // Read at each opening: one editor serves many customers while attributes may be added.
    m_attributes = CustomerRecords::numberAttributes(m_db);
    // Starting from a default record makes isNew() true again, which btAddPhoneClick checks before
    // allowing numbers.
    m_customer = CustomerRecord();
    collectFields();
    for (QLineEdit* e : {m_name, m_addr, m_addr2, m_companyAddr, m_nationality, m_remark})
        e->clear();
    m_sex->setCurrentIndex(0);
    setPhones({});
    m_pages->setCurrentIndex(0);
}

void TfrmNewCust::startNewWithNumber(const QString& number)
{
    startNew();
    CustomerNumber phone;
    phone.Tel = number.trimmed();
    // 1 is the mobile kind and 0 the fixed one, both among the kinds offered in each row's kind
    // box.
    phone.type = IsMobileStart(phone.Tel) ? 1 : 0;
    setPhones({phone});
}

// Numbers are read only when the customer exists. The error check comes before the existence
// check, so a failed read is reported rather than taken for a deleted customer.
bool TfrmNewCust::startEdit(int custId, bool* gone)
{
    if (gone)
        *gone = false;
    QString error;
    const std::optional<CustomerRecord> c = CustomerRecords::load(m_db, custId, &error);
    const QList<CustomerNumber> numbers =
        c ? CustomerRecords::phones(m_db, custId, &error) : QList<CustomerNumber>();
    if (!error.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return false;
    }
    if (!c) {
        if (gone)
            *gone = true;
        return false;
    }
    setWindowTitle(QStringLiteral("修改客户资料"));
    // Attributes are read before setPhones, whose rows build their attribute lists from them.
    m_attributes = CustomerRecords::numberAttributes(m_db);
    m_customer = *c;
    m_name->setText(c->cust_name);
    // selectValue, not selectOrKeepValue: a sex value the list does not offer shows as "未知" and is
    // saved as null.
    selectValue(m_sex, c->sex);
    m_addr->setText(c->addr);
    m_addr2->setText(c->addr2);
    m_companyAddr->setText(c->company_addr);
    m_nationality->setText(c->nationality);
    m_remark->setText(c->remark);
    setPhones(numbers);
    m_pages->setCurrentIndex(0);
    return true;
}

void TfrmNewCust::collectFields()
{
    // Only the name is trimmed; the other fields are stored exactly as typed.
    m_customer.cust_name = m_name->text().trimmed();
    m_customer.sex = comboValue(m_sex);
    m_customer.addr = m_addr->text();
    m_customer.addr2 = m_addr2->text();
    m_customer.company_addr = m_companyAddr->text();
    m_customer.nationality = m_nationality->text();
    m_customer.remark = m_remark->text();
}

// Counts phone rows only; the hint row has no entry in m_committed.
int TfrmNewCust::phoneRowCount() const
{
    return int(m_committed.size());
}

void TfrmNewCust::setPhones(const QList<CustomerNumber>& phones)
{
    // The hint row's span must be cleared before the rows are rebuilt, or it would carry over onto
    // the new first row.
    m_phoneGrid->clearSpans();
    m_phoneGrid->setRowCount(0);
    m_committed.clear();
    m_rowSaved.clear();
    // The row that reads "点击此处新增号码" stays last.
    m_phoneGrid->setRowCount(1);
    auto* hint = new QTableWidgetItem(kAddNumberRow);
    hint->setFlags(Qt::ItemIsEnabled);
    hint->setForeground(Qt::gray);
    m_phoneGrid->setItem(0, 0, hint);
    m_phoneGrid->setSpan(0, 0, 1, PhoneColumns);
    for (const CustomerNumber& p : phones) {
        appendPhoneRow(p);
        // Numbers that were loaded count as saved, so "取消编辑" reverts them instead of removing
        // them.
        m_rowSaved.last() = true;
    }
}

void TfrmNewCust::appendPhoneRow(const CustomerNumber& phone)
{
    const int row = phoneRowCount();
    // Inserting at the phone row count places the new row just above the hint row and keeps the
    // hint row last.
    m_phoneGrid->insertRow(row);
    m_committed.append(phone);
    m_rowSaved.append(false);
    auto* dial = new QPushButton(QStringLiteral("拨号"), m_phoneGrid);
    dial->setObjectName(QStringLiteral("btDial"));
    dial->setAutoDefault(false);
    dial->setEnabled(bool(m_hooks.dial));
    // The row is looked up at click time, because deletions shift rows and a captured index would
    // go stale.
    connect(dial, &QPushButton::clicked, this, [this, dial] {
        for (int r = 0; r < phoneRowCount(); ++r)
            if (m_phoneGrid->cellWidget(r, ColDial) == dial)
                dialRow(r);
    });
    m_phoneGrid->setCellWidget(row, ColDial, dial);
    auto* attribute = new QComboBox(m_phoneGrid);
    // The blank first item stands for "no value", which selectValue and comboValue map to a null
    // QVariant.
    attribute->addItem(QString(), QVariant());
    for (const auto& [id, text] : m_attributes)
        attribute->addItem(text, id);
    m_phoneGrid->setCellWidget(row, ColAttribute, attribute);
    auto* kind = new QComboBox(m_phoneGrid);
    kind->addItem(QString(), QVariant());
    // Kinds 0 to 2 are offered; any other stored kind is added by selectOrKeepValue.
    for (int k : {0, 1, 2})
        kind->addItem(PhoneKinds::caption(k), k);
    m_phoneGrid->setCellWidget(row, ColKind, kind);
    writePhoneRow(row, phone);
}

void TfrmNewCust::writePhoneRow(int row, const CustomerNumber& phone)
{
    // New items replace the old ones, and the grid takes ownership of them.
    m_phoneGrid->setItem(row, ColTel, new QTableWidgetItem(phone.Tel));
    m_phoneGrid->setItem(row, ColRemark, new QTableWidgetItem(phone.presave1));
    selectOrKeepValue(qobject_cast<QComboBox*>(m_phoneGrid->cellWidget(row, ColAttribute)),
                      phone.tel_type_id);
    selectOrKeepValue(qobject_cast<QComboBox*>(m_phoneGrid->cellWidget(row, ColKind)), phone.type);
}

CustomerNumber TfrmNewCust::phoneAt(int row) const
{
    CustomerNumber p = m_committed.at(row); // carries the columns the grid does not show (if_ext)
    const QTableWidgetItem* tel = m_phoneGrid->item(row, ColTel);
    const QTableWidgetItem* remark = m_phoneGrid->item(row, ColRemark);
    // A cell without an item reads as an empty string.
    p.Tel = tel ? tel->text() : QString();
    p.presave1 = remark ? remark->text() : QString();
    p.tel_type_id = comboValue(qobject_cast<QComboBox*>(m_phoneGrid->cellWidget(row, ColAttribute)));
    p.type = comboValue(qobject_cast<QComboBox*>(m_phoneGrid->cellWidget(row, ColKind)));
    return p;
}

QList<CustomerNumber> TfrmNewCust::phones() const
{
    QList<CustomerNumber> list;
    for (int r = 0; r < phoneRowCount(); ++r)
        list << phoneAt(r);
    return list;
}

void TfrmNewCust::btAddPhoneClick()
{
    // A new customer needs a name before any number is added; an existing customer does not.
    if (m_customer.isNew() && m_name->text().trimmed().isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("请先输入客户名称"));
        m_name->setFocus();
        return;
    }
    appendPhoneRow(CustomerNumber());
    const int row = phoneRowCount() - 1;
    m_phoneGrid->setCurrentCell(row, ColTel);
    // Opens the number cell for typing at once.
    m_phoneGrid->editItem(m_phoneGrid->item(row, ColTel));
}

void TfrmNewCust::btDeletePhoneClick()
{
    const int row = m_phoneGrid->currentRow();
    // The hint row, or no current row, deletes nothing.
    if (phoneRowCount() == 0 || row < 0 || row >= phoneRowCount())
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除吗？")))
        return;
    // Grid rows, m_committed and m_rowSaved are removed together, keeping the three in step by
    // index.
    m_phoneGrid->removeRow(row);
    m_committed.removeAt(row);
    m_rowSaved.removeAt(row);
}

void TfrmNewCust::btSavePhoneClick()
{
    const int row = m_phoneGrid->currentRow();
    if (row < 0 || row >= phoneRowCount())
        return;
    CustomerNumber p = phoneAt(row);
    // The number is stored and shown as DigitsOnly makes it from the trimmed text, and the row is
    // rewritten so the grid shows the stored form.
    p.Tel = DigitsOnly(p.Tel.trimmed());
    m_committed[row] = p;
    m_rowSaved[row] = true;
    writePhoneRow(row, p);
}

void TfrmNewCust::btCancelPhoneClick()
{
    const int row = m_phoneGrid->currentRow();
    if (row < 0 || row >= phoneRowCount())
        return;
    // A row that was never saved is dropped completely; a saved one goes back to its last saved
    // values.
    if (!m_rowSaved.at(row)) {
        m_phoneGrid->removeRow(row);
        m_committed.removeAt(row);
        m_rowSaved.removeAt(row);
        return;
    }
    writePhoneRow(row, m_committed.at(row));
}

void TfrmNewCust::dialRow(int row)
{
    const QString number = phoneAt(row).Tel.trimmed();
    // An empty number, or no dial hook, does nothing.
    if (!number.isEmpty() && m_hooks.dial)
        m_hooks.dial(number);
}

void TfrmNewCust::btSaveClick()
{
    // phones() reads the grid as it is now, so numbers edited but not saved with "保存" in the phone
    // list are written as well.
    collectFields();
    // Saving works on a copy, so a failed save leaves m_customer as it was.
    CustomerRecord saved = m_customer;
    QString error;
    if (!CustomerRecords::save(m_db, saved, phones(), &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return; // the edit stays open
    }
    // The copy carries what save wrote into it, such as the real id of a new customer.
    m_customer = saved;
    accept();
}

void TfrmNewCust::btCancelClick()
{
    reject();
}

void TfrmNewCust::reject()
{
    if (Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定不保存吗？")))
        QDialog::reject();
}

void TfrmNewCust::pageShown(int index)
{
    // Index 0 (the phone list) maps to no page. For any index other than 1 or 2 the smsView hook
    // is picked, but the null page makes the call return.
    QWidget* page = index == 1 ? m_ordersPage : index == 2 ? m_statisticsPage : index == 3 ? m_smsPage : nullptr;
    const auto& make = index == 1 ? m_hooks.ordersView : index == 2 ? m_hooks.statisticsView : m_hooks.smsView;
    if (!page || !make)
        return;
    // Each showing reads the customer's orders afresh.
    replacePageContent(page, make(page, m_customer.cust_id));
}

void TfrmNewCust::print()
{
    // Refreshes the orders page before the dialog is captured.
    if (m_hooks.ordersView)
        pageShown(1);
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (execWindowModal(dialog) != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    // Captures the dialog as currently drawn and scales it to fit the page, keeping its
    // proportions. Example: 640x560 on a 4800x6600 viewport becomes 4800x4200.
    const QPixmap page = grab();
    const QRect area = painter.viewport();
    const QSize size = page.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(area.topLeft(), size), page);
}
