// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderDraft.h"
#include "orders/OrderStore.h"
#include "orders/QuickCodeSearch.h"
#include "orders/ui/OrderEntryServices.h"

#include <QWidget>

class BasketModel;
class OrderGridDelegate;
class ProductListModel;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableView;

// The order panel inside the order window: the product list by category on the left, the
// order header and the basket on the right. It holds the window's behaviour; the host only owns
// the buttons and hands in the entry parameters.
class TfrmNewOrder2 : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmNewOrder2(const OrderEntryServices& services, QWidget* parent = nullptr);
    ~TfrmNewOrder2() override;

    void setParams(const OrderEntryParams& params) { m_params = params; }
    // After a save: the stored order's id, edit mode, the resolved customer.
    const OrderEntryParams& params() const { return m_params; }

    // Starts afresh from the parameters: catalogue, payment methods, customer fields, and the
    // stored order in edit mode. Runs on every show.
    void initialise();
    // Stores the order. With DatabaseError nothing is stored and *error says why; the panel
    // keeps everything the operator entered whatever the result.
    SaveResult save(QString* error);

    const OrderDraft& draft() const { return m_draft; }
    const QuickCodeSearch& search() const { return m_search; }

    // What the operator does, for the host and for tests that drive the panel.
    void selectCategory(int index);
    void addFocusedProduct();
    void removeFocusedLine();
    void pickRequirement(int productRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void loadProducts(int groupId, const QString& title);
    void fillCustomerFields(int custId);
    void loadStoredOrder();
    void readHeader();
    void rememberShown();
    void showHeader(const OrderHeader& header);
    void refreshBasket();
    void updateFooters();
    QString totalText() const;
    void showOrderNumber();
    void typeSearch(const QString& text);
    // Shows the category holding the first dish whose quick code contains the typed code; false
    // when no category has one.
    bool showCategoryOfSearch();
    // Whether the grid's focused row is one the typed code found (always, when nothing is typed).
    bool searchFound(const QTableView* grid, const QStringList& codes) const;
    // Enter adds the focused dish, Shift+Enter removes the focused basket line.
    void enterPressed(bool remove);
    void deliveryLimitChosen(int index);
    void productClicked(const QModelIndex& index);
    void basketClicked(const QModelIndex& index);
    QDateTime now() const;

    OrderEntryServices m_services;
    OrderCatalogue m_catalogue;
    OrderEntryParams m_params;
    OrderDraft m_draft;
    QuickCodeSearch m_search;

    QListWidget* m_categories = nullptr; // "菜单类"
    QLabel* m_productTitle = nullptr;
    QTableView* m_products = nullptr;
    ProductListModel* m_productModel = nullptr;
    OrderGridDelegate* m_productDelegate = nullptr;
    QLabel* m_productFooter = nullptr;

    QWidget* m_header = nullptr; // the header grid
    QLineEdit* m_custName = nullptr;
    QComboBox* m_shipLimit = nullptr;
    QDateTimeEdit* m_shipDate = nullptr;
    QDateTime m_shownShipDate; // what showHeader put into the editors, to tell what the operator changed
    int m_shownPayment = -1;
    QComboBox* m_shipAddr = nullptr;
    QComboBox* m_shipTel = nullptr;
    QComboBox* m_payment = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QLineEdit* m_orderNo = nullptr; // hidden rows
    QLineEdit* m_saleTime = nullptr;
    QLineEdit* m_status = nullptr;
    QLineEdit* m_total = nullptr;

    QLabel* m_orderNumberLabel = nullptr;
    QTableView* m_basket = nullptr;
    BasketModel* m_basketModel = nullptr;
    QLabel* m_basketFooter = nullptr;
};
