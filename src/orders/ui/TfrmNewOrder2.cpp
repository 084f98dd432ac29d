// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmNewOrder2.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "orders/OrderEntryModels.h"
#include "orders/ui/OrderGridDelegate.h"
#include "orders/ui/RequirementPicker.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shorthand for the no-id value used for orders and customers.
constexpr int NoId = OrderEntryParams::NoId;

QTableView* orderGrid(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    // With tab navigation off, Tab leaves the grid for the next widget instead of moving between
    // cells.
    grid->setTabKeyNavigation(false);
    return grid;
}

QLineEdit* hiddenRow(QFormLayout* form, QWidget* parent, const char* name, const QString& caption)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    form->addRow(caption, edit);
    // The row exists but is hidden. Its read-only editor still holds values set in code, such as
    // the order number, sale time, status and total.
    form->setRowVisible(edit, false);
    return edit;
}

void setComboItems(QComboBox* combo, const QStringList& items, const QString& text)
{
    combo->clear();
    combo->addItems(items);
    // clear() and addItems() reset the edit text, because adding to an empty list selects the
    // first item. The wanted text is therefore set last. Example: items {"A","B"} with text ""
    // show an empty field, not "A".
    combo->setEditText(text);
}

} // namespace

TfrmNewOrder2::TfrmNewOrder2(const OrderEntryServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_catalogue(services.context.db())
{
    setObjectName(QStringLiteral("frmNewOrder2"));
    buildUi();
}

TfrmNewOrder2::~TfrmNewOrder2() = default;

void TfrmNewOrder2::buildUi()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);

    // Left: categories and their dishes.
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    leftLayout->addWidget(new QLabel(QStringLiteral("菜单类"), left));
    m_categories = new QListWidget(left);
    m_categories->setObjectName(QStringLiteral("lvCategories"));
    m_categories->setViewMode(QListView::IconMode);
    m_categories->setIconSize(QSize(32, 32));
    m_categories->setMovement(QListView::Static);
    m_categories->setResizeMode(QListView::Adjust);
    m_categories->setWrapping(true);
    m_categories->setFlow(QListView::LeftToRight);
    m_categories->setGridSize(QSize(84, 64));
    // With 64-pixel grid cells, the fixed height of 140 fits two rows of category icons.
    m_categories->setFixedHeight(140);
    leftLayout->addWidget(m_categories);
    m_productTitle = viewTitle(QStringLiteral("菜谱"), left);
    m_productTitle->setObjectName(QStringLiteral("lbProductTitle"));
    leftLayout->addWidget(m_productTitle);
    m_productModel = new ProductListModel(this);
    m_products = orderGrid(left, "grdProducts", m_productModel);
    // Editing starts only by double click, a click on a selected cell or the edit key. A single
    // click on the Order or Requirement column can therefore act as a button through
    // productClicked.
    m_products->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
    m_productDelegate = new OrderGridDelegate(
        {{ProductListModel::Order}, ProductListModel::Requirement, ProductListModel::Quantity}, this);
    m_products->setItemDelegate(m_productDelegate);
    // ProductId and Surcharge stay in the model but are not shown.
    m_products->setColumnHidden(ProductListModel::ProductId, true);
    m_products->setColumnHidden(ProductListModel::Surcharge, true);
    m_products->setColumnWidth(ProductListModel::Name, 120);
    m_products->setColumnWidth(ProductListModel::Price, 60);
    m_products->setColumnWidth(ProductListModel::Quantity, 44);
    m_products->setColumnWidth(ProductListModel::Requirement, 96);
    m_products->setColumnWidth(ProductListModel::Order, 50);
    leftLayout->addWidget(m_products, 1);
    m_productFooter = new QLabel(left);
    m_productFooter->setObjectName(QStringLiteral("lbProductFooter"));
    leftLayout->addWidget(m_productFooter);

    // Right: the header grid, then the basket.
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    m_header = new QWidget(right);
    m_header->setObjectName(QStringLiteral("vgHeader"));
    auto* form = new QFormLayout(m_header);
    form->setContentsMargins(0, 0, 0, 0);
    m_orderNo = hiddenRow(form, m_header, "edOrderNo", QStringLiteral("订单号*"));
    m_custName = new QLineEdit(m_header);
    m_custName->setObjectName(QStringLiteral("edCustName"));
    form->addRow(QStringLiteral("客户名称"), m_custName);
    m_saleTime = hiddenRow(form, m_header, "edSaleTime", QStringLiteral("订餐时间"));
    m_status = hiddenRow(form, m_header, "edStatus", QStringLiteral("状态"));
    m_shipLimit = new QComboBox(m_header);
    m_shipLimit->setObjectName(QStringLiteral("cbShipLimit"));
    m_shipLimit->addItems(DeliveryLimit::choices());
    m_shipLimit->setCurrentIndex(-1);
    form->addRow(QStringLiteral("送餐时限 "), m_shipLimit);
    m_shipDate = new QDateTimeEdit(m_header);
    m_shipDate->setObjectName(QStringLiteral("deShipDate"));
    m_shipDate->setDisplayFormat(QStringLiteral("HH:mm"));
    form->addRow(QStringLiteral("送餐时间"), m_shipDate);
    m_shipAddr = new QComboBox(m_header);
    m_shipAddr->setObjectName(QStringLiteral("cbShipAddr"));
    m_shipAddr->setEditable(true);
    m_shipAddr->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("送餐地址"), m_shipAddr);
    m_shipTel = new QComboBox(m_header);
    m_shipTel->setObjectName(QStringLiteral("cbShipTel"));
    m_shipTel->setEditable(true);
    m_shipTel->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("联系电话"), m_shipTel);
    m_payment = new QComboBox(m_header);
    m_payment->setObjectName(QStringLiteral("cbPayment"));
    form->addRow(QStringLiteral("付款方式"), m_payment);
    m_remark = new QPlainTextEdit(m_header);
    m_remark->setObjectName(QStringLiteral("meRemark"));
    m_remark->setFixedHeight(48);
    m_remark->setTabChangesFocus(true);
    form->addRow(QStringLiteral("备注"), m_remark);
    m_total = hiddenRow(form, m_header, "edTotal", QStringLiteral("总金额"));
    rightLayout->addWidget(m_header);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(viewTitle(QStringLiteral("订单明细"), right));
    m_orderNumberLabel = new QLabel(right);
    m_orderNumberLabel->setObjectName(QStringLiteral("lbOrderNo"));
    titleRow->addWidget(m_orderNumberLabel);
    titleRow->addStretch(1);
    rightLayout->addLayout(titleRow);
    auto* band = new QLabel(QStringLiteral("购物篮"), right);
    band->setObjectName(QStringLiteral("lbBasketBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    rightLayout->addWidget(band);
    // The basket model reads m_draft. After m_draft changes, refreshBasket must be called for the
    // grid to follow.
    m_basketModel = new BasketModel(m_draft, this);
    m_basket = orderGrid(right, "grdBasket", m_basketModel);
    m_basket->setAccessibleName(QStringLiteral("已点菜"));
    // The basket is never edited in place. Lines change only by adding and removing.
    m_basket->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_basket->setItemDelegate(new OrderGridDelegate({{BasketModel::Remove}, -1, -1}, this));
    m_basket->setColumnHidden(BasketModel::ProductId, true);
    m_basket->setColumnHidden(BasketModel::DetailId, true);
    m_basket->setColumnWidth(BasketModel::Name, 130);
    m_basket->setColumnWidth(BasketModel::Price, 64);
    m_basket->setColumnWidth(BasketModel::Quantity, 44);
    m_basket->setColumnWidth(BasketModel::Subtotal, 70);
    m_basket->setColumnWidth(BasketModel::Requirement, 100);
    m_basket->setColumnWidth(BasketModel::Remove, 52);
    rightLayout->addWidget(m_basket, 1);
    m_basketFooter = new QLabel(right);
    m_basketFooter->setObjectName(QStringLiteral("lbBasketFooter"));
    rightLayout->addWidget(m_basketFooter);

    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    // Key presses on both grids go through eventFilter first, for quick-code typing and Enter.
    m_products->installEventFilter(this);
    m_basket->installEventFilter(this);
    connect(m_categories, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectCategory(m_categories->row(item)); });
    connect(m_products, &QTableView::clicked, this, &TfrmNewOrder2::productClicked);
    connect(m_basket, &QTableView::clicked, this, &TfrmNewOrder2::basketClicked);
    connect(m_shipLimit, &QComboBox::activated, this, &TfrmNewOrder2::deliveryLimitChosen);
    // Any edit in the product list, such as a quantity, refreshes the footers.
    connect(m_productModel, &QAbstractItemModel::dataChanged, this, [this] { updateFooters(); });
    // The focus proxy makes setFocus on the panel put the focus on the product grid.
    setFocusProxy(m_products);
}

QDateTime TfrmNewOrder2::now() const
{
    // Times come from the application context, so every timestamp here follows one source.
    return m_services.context.now();
}

void TfrmNewOrder2::initialise()
{
    m_orderNumberLabel->clear();
    m_search.clear();
    m_draft.clear();
    // The ellipsis in the product grid is offered only when a requirement picker exists.
    // pickRequirement does nothing without one.
    m_productDelegate->setEllipsisEnabled(m_services.picker != nullptr);

    QString error;
    m_categories->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    // error is shared by the catalogue reads of this method and is only logged at the end. A read
    // error is not shown, and the window still opens.
    for (const OrderCatalogue::Category& c : m_catalogue.categories(&error)) {
        auto* item = new QListWidgetItem(icon, c.name, m_categories);
        // The item carries the category's groupId, which selectCategory and showCategoryOfSearch
        // read.
        item->setData(Qt::UserRole, c.groupId);
    }
    m_productTitle->setText(QStringLiteral("菜谱"));
    // The product list is emptied first, so it stays empty when there are no categories.
    m_productModel->setRows({});
    if (m_categories->count() > 0)
        selectCategory(0);

    m_payment->clear();
    for (const OrderCatalogue::PaymentMethod& p : m_catalogue.paymentMethods(&error))
        m_payment->addItem(p.name, p.paramId);

    // Fills the name, phones and addresses from the customer. For an order being edited,
    // showHeader then overwrites the name, address and phone with the stored ones.
    fillCustomerFields(m_params.custId);
    m_remark->clear();
    m_shipLimit->setCurrentIndex(-1);

    bool loaded = false;
    if (m_params.edit) {
        loadStoredOrder();
        // loadStoredOrder clears m_params.edit when the order cannot be read, so loaded tells
        // whether a stored order was shown.
        loaded = m_params.edit;
    }
    if (!loaded) {
        // A new order (or one to edit that no longer exists: taken as new, customer unknown).
        m_draft.header = OrderHeader{};
        const QDateTime moment = now();
        m_draft.header.saleTime = moment;
        m_saleTime->setText(DateText::toDbText(moment));
        m_shipDate->setDateTime(moment);
        m_orderNo->clear();
        // A new order starts with status 0 and with the first payment method, if there is one.
        m_status->setText(QStringLiteral("0"));
        m_payment->setCurrentIndex(m_payment->count() > 0 ? 0 : -1);
        // shipDate and payment are copied from what the editors show, and rememberShown takes the
        // same values as the baseline. readHeader then leaves them alone unless the operator
        // changes them.
        m_draft.header.shipDate = m_shipDate->dateTime();
        m_draft.header.payment = m_payment->currentIndex() >= 0 ? m_payment->currentData() : QVariant();
        rememberShown();
    }
    // The header fields are shown only for delivery orders. For a stored order, orderType has
    // already been taken from the order.
    m_header->setVisible(m_params.orderType == OrderType::Delivery);
    refreshBasket();
    if (!error.isEmpty())
        qWarning("order window: %s", qPrintable(error));
}

void TfrmNewOrder2::selectCategory(int index)
{
    QListWidgetItem* item = m_categories->item(index);
    if (!item)
        return;
    // setCurrentRow keeps the highlight in step when the category is chosen by code, as with index
    // 0 or from a quick code.
    m_categories->setCurrentRow(index);
    loadProducts(item->data(Qt::UserRole).toInt(), item->text());
}

void TfrmNewOrder2::loadProducts(int groupId, const QString& title)
{
    QString error;
    m_productModel->setRows(m_catalogue.products(groupId, &error));
    if (!error.isEmpty())
        qWarning("products of category %d: %s", groupId, qPrintable(error));
    m_productTitle->setText(title);
    // The first product is focused, so Enter or a quick code acts at once.
    if (m_productModel->rowCount() > 0)
        m_products->setCurrentIndex(m_productModel->index(0, ProductListModel::Name));
    updateFooters();
}

void TfrmNewOrder2::fillCustomerFields(int custId)
{
    // The fields are reset before the lookup, so with no customer only the caller's number
    // remains.
    setComboItems(m_shipTel, {}, m_params.callerNumber);
    setComboItems(m_shipAddr, {}, QString());
    m_custName->clear();
    if (custId == NoId)
        return;
    const std::optional<OrderCatalogue::CustomerFields> customer = m_catalogue.customer(custId);
    if (!customer) {
        // An id with no customer behind it is reset to NoId, and the fields stay empty.
        m_params.custId = NoId;
        return;
    }
    m_custName->setText(customer->name);
    // The caller's number wins, and only without one is the customer's first phone used. Example:
    // caller "" with phones {"5551","5552"} gives "5551". Caller "5553" gives "5553" even though
    // it is not in the list.
    const QString phone = m_params.callerNumber.isEmpty() && !customer->phones.isEmpty()
                              ? customer->phones.first()
                              : m_params.callerNumber;
    setComboItems(m_shipTel, customer->phones, phone);
    setComboItems(m_shipAddr, customer->addresses,
                  customer->addresses.isEmpty() ? QString() : customer->addresses.first());
}

void TfrmNewOrder2::loadStoredOrder()
{
    QString error;
    const std::optional<OrderCatalogue::StoredOrder> order = m_catalogue.order(m_params.orderId, &error);
    if (!order) {
        // An order that cannot be read falls back to a new order with no customer, so edit, the
        // order id and the customer id are all reset.
        m_params.edit = false;
        m_params.orderId = NoId;
        m_params.custId = NoId;
        fillCustomerFields(NoId);
        return;
    }
    // The order keeps the type it was taken as: a pick-up order edited stays a pick-up order.
    m_params.orderType = order->orderType;
    m_draft.header = order->header;
    // storedHeader keeps the header as read, beside the copy the operator edits.
    m_draft.storedHeader = order->header;
    m_draft.setStoredLines(order->lines);
    showHeader(order->header);
    showOrderNumber();
}

void TfrmNewOrder2::showHeader(const OrderHeader& h)
{
    m_orderNo->setText(QString::number(m_params.orderId));
    m_custName->setText(h.custName);
    m_saleTime->setText(DateText::toDbText(h.saleTime));
    m_status->setText(QString::number(h.status));
    // An invalid stored delivery time shows the current time. readHeader keeps the stored value
    // unless the operator changes the editor.
    m_shipDate->setDateTime(h.shipDate.isValid() ? h.shipDate : now());
    m_shipAddr->setEditText(h.shipAddr);
    m_shipTel->setEditText(h.shipTel);
    m_remark->setPlainText(h.remark);
    // findData gives -1 when the stored method is no longer listed, so no method is selected.
    // rememberShown records that -1 as the baseline.
    m_payment->setCurrentIndex(h.payment.isNull() ? -1 : m_payment->findData(h.payment.toInt()));
    rememberShown();
}

void TfrmNewOrder2::rememberShown()
{
    // These are the baselines that readHeader compares against.
    m_shownShipDate = m_shipDate->dateTime();
    m_shownPayment = m_payment->currentIndex();
}

void TfrmNewOrder2::readHeader()
{
    OrderHeader& h = m_draft.header;
    h.custName = m_custName->text();
    // The time editor shows hours and minutes only and no invalid time, and the payment list
    // only the methods that still exist: what the operator did not touch keeps the stored value.
    if (m_shipDate->dateTime() != m_shownShipDate)
        h.shipDate = m_shipDate->dateTime();
    // The address and phone are taken as typed. They are free text, not limited to the lists.
    h.shipAddr = m_shipAddr->currentText();
    h.shipTel = m_shipTel->currentText();
    // Example: a stored payment 7 that is no longer listed shows index -1. If the operator leaves
    // it untouched, -1 equals the baseline and 7 is kept. Picking a method replaces it.
    if (m_payment->currentIndex() != m_shownPayment)
        h.payment = m_payment->currentIndex() >= 0 ? m_payment->currentData() : QVariant();
    h.remark = m_remark->toPlainText();
}

SaveResult TfrmNewOrder2::save(QString* error)
{
    // A quantity still being typed counts.
    if (QWidget* editor = m_products->indexWidget(m_products->currentIndex()))
        editor->clearFocus();
    // Moving the focus to the grid closes the open editor, so its value reaches the model before
    // the draft is saved.
    m_products->setFocus();
    // readHeader must run before the save, so the draft holds the header as shown.
    readHeader();
    // The hidden total field gets the draft's total, or the out-of-range text.
    m_total->setText(totalText());

    const OrderSaver::Outcome outcome = OrderSaver(m_services.context.db()).save(m_params, m_draft);
    // On a refusal the draft and params are left as they were, so the operator can correct the
    // order and save again.
    if (outcome.result != SaveResult::Stored) {
        if (error)
            *error = outcome.error;
        return outcome.result;
    }
    // The detail ids the save gave to new lines are handed to the draft.
    m_draft.markStored(outcome.newDetailIds);
    m_params.orderId = outcome.orderId;
    m_params.custId = outcome.custId;
    m_params.edit = true; // a second save updates the same order
    m_orderNo->setText(QString::number(outcome.orderId));
    showOrderNumber();
    refreshBasket();
    return SaveResult::Stored;
}

void TfrmNewOrder2::showOrderNumber()
{
    // Example: order 1024 shows "（订单号：1024）".
    m_orderNumberLabel->setText(QStringLiteral("（订单号：") + QString::number(m_params.orderId) +
                                QStringLiteral("）"));
}

void TfrmNewOrder2::refreshBasket()
{
    m_basketModel->refresh();
    // The footers read the draft, so they are redone after every basket change.
    updateFooters();
}

void TfrmNewOrder2::updateFooters()
{
    m_productFooter->setText(QStringLiteral("数量：%1").arg(m_productModel->totalQuantity()));
    // Example: two lines with quantities 2 and 1 show 数量：3 and 共 2 项.
    m_basketFooter->setText(QStringLiteral("数量：%1    小计：%2    共 %3 项")
                                .arg(m_draft.totalQuantity())
                                .arg(totalText())
                                .arg(m_draft.lines().size()));
}

QString TfrmNewOrder2::totalText() const
{
    const std::optional<Money> total = m_draft.total();
    // An empty optional is shown as "超出范围" instead of an amount.
    return total ? total->format() : QStringLiteral("超出范围");
}

void TfrmNewOrder2::addFocusedProduct()
{
    const int row = m_products->currentIndex().row();
    if (row < 0 || row >= m_productModel->rowCount())
        return;
    QString refusal;
    // addProduct returns the basket line index, or a negative value with the reason in refusal.
    const int line = m_draft.addProduct(m_productModel->row(row), &refusal);
    if (line < 0) {
        Prompter::instance().message(this, QStringLiteral("提示"), refusal);
        return;
    }
    // Tells the product view that this row may have changed.
    m_productModel->rowChanged(row);
    refreshBasket();
    // The basket cursor moves to the line that was added or increased.
    m_basket->setCurrentIndex(m_basketModel->index(line, BasketModel::Name));
}

void TfrmNewOrder2::removeFocusedLine()
{
    const int line = m_basket->currentIndex().row();
    if (line < 0 || line >= m_draft.lines().size())
        return;
    m_draft.removeLine(line);
    refreshBasket();
    // Example: with three lines, removing the last (2) puts the cursor on min(2, 1) = 1, the new
    // last line. Removing the only line leaves no cursor.
    if (!m_draft.lines().isEmpty())
        m_basket->setCurrentIndex(
            m_basketModel->index(qMin(line, int(m_draft.lines().size()) - 1), BasketModel::Name));
}

void TfrmNewOrder2::pickRequirement(int productRow)
{
    if (!m_services.picker || productRow < 0 || productRow >= m_productModel->rowCount())
        return;
    // A cancelled pick gives an empty optional. The row is then unchanged, but the focus is still
    // returned below.
    if (const std::optional<RequirementPicker::Choice> choice = m_services.picker->pick(this)) {
        ProductRow& row = m_productModel->row(productRow);
        // The text and its surcharge are stored on the product row. The surcharge column is
        // hidden.
        row.requirement = choice->text;
        row.surcharge = choice->surcharge;
        m_productModel->rowChanged(productRow);
    }
    // The cursor goes to that row's Order column, so the next Enter adds that dish.
    m_products->setCurrentIndex(m_productModel->index(productRow, ProductListModel::Order));
    m_products->setFocus();
}

void TfrmNewOrder2::productClicked(const QModelIndex& index)
{
    // A click on the Order column adds the dish, and a click on Requirement opens the picker.
    // Other columns only select.
    if (index.column() == ProductListModel::Order)
        addFocusedProduct();
    else if (index.column() == ProductListModel::Requirement)
        pickRequirement(index.row());
}

void TfrmNewOrder2::basketClicked(const QModelIndex& index)
{
    // Only the Remove column acts. removeFocusedLine uses the current row, which the click has
    // just set.
    if (index.column() == BasketModel::Remove)
        removeFocusedLine();
}

void TfrmNewOrder2::deliveryLimitChosen(int index)
{
    // The item text is mapped to minutes, and a choice without positive minutes leaves the time
    // alone. Example: 30 gives now plus 1800 seconds.
    const int minutes = DeliveryLimit::minutes(m_shipLimit->itemText(index));
    if (minutes > 0)
        m_shipDate->setDateTime(now().addSecs(qint64(minutes) * 60));
}

void TfrmNewOrder2::typeSearch(const QString& text)
{
    // Each typed character extends the search buffer before matching.
    m_search.type(text);
    int product = m_search.firstMatch(m_productModel->quickCodes());
    // If the open category has no match, the category holding the code is opened and searched
    // again.
    if (product < 0 && showCategoryOfSearch())
        product = m_search.firstMatch(m_productModel->quickCodes());
    if (product >= 0) {
        m_products->setCurrentIndex(m_productModel->index(product, ProductListModel::Name));
        m_products->scrollTo(m_products->currentIndex());
    }
    // The basket is searched separately from the products, so Shift+Enter can remove a line with
    // the same code.
    const int line = m_search.firstMatch(m_basketModel->quickCodes());
    if (line >= 0)
        m_basket->setCurrentIndex(m_basketModel->index(line, BasketModel::Name));
}

bool TfrmNewOrder2::showCategoryOfSearch()
{
    QString error;
    // The category is looked up for the whole typed buffer. An error is logged and counts as not
    // found.
    const std::optional<int> groupId = m_catalogue.categoryOfQuickCode(m_search.buffer(), &error);
    if (!error.isEmpty())
        qWarning("quick code search: %s", qPrintable(error));
    if (!groupId)
        return false;
    // The category must also be among the listed ones, otherwise false is returned.
    for (int i = 0; i < m_categories->count(); ++i) {
        if (m_categories->item(i)->data(Qt::UserRole).toInt() == *groupId) {
            selectCategory(i);
            return true;
        }
    }
    return false;
}

bool TfrmNewOrder2::searchFound(const QTableView* grid, const QStringList& codes) const
{
    const int row = grid->currentIndex().row();
    // An empty buffer accepts the current row. Otherwise the current row's quick code must contain
    // the buffer, case-sensitive. Example: buffer "hs" with code "hsrs" is found, but buffer "HS"
    // is not.
    return m_search.buffer().isEmpty() ||
           (row >= 0 && row < codes.size() && codes.at(row).contains(m_search.buffer(), Qt::CaseSensitive));
}

void TfrmNewOrder2::enterPressed(bool remove)
{
    // With a code typed, Enter acts only on a row that code found: the row focused before the
    // typing is not what the operator asked for.
    const bool found = remove ? searchFound(m_basket, m_basketModel->quickCodes())
                              : searchFound(m_products, m_productModel->quickCodes());
    // Shift decides the target: Shift+Enter removes the found basket line, and Enter adds the
    // found product.
    if (!found)
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QStringLiteral("没有找到菜品: ") + m_search.buffer());
    else if (remove)
        removeFocusedLine();
    else
        addFocusedProduct();
    // The buffer is cleared after every Enter, found or not, so the next code starts afresh.
    m_search.clear();
}

bool TfrmNewOrder2::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the two grids are handled here. Everything else passes on unchanged.
    if ((watched != m_products && watched != m_basket) || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        m_search.clear();
        return true; // the buffer, not the window
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A set Shift modifier converts to true, meaning remove from the basket.
        enterPressed(key->modifiers() & Qt::ShiftModifier);
        return true;
    default:
        break;
    }
    const QString text = key->text();
    // Printable non-space characters without Ctrl or Alt go to the quick-code search and are
    // consumed, so the grid's own keyboard search does not also act. Arrows, space and shortcuts
    // pass through.
    if (!text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        text.at(0).isPrint() && !text.at(0).isSpace()) {
        typeSearch(text);
        return true;
    }
    // Keys not handled above reach the grid as usual.
    return QWidget::eventFilter(watched, event);
}
