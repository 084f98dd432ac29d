// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/OrderDraft.h"

#include <QAbstractTableModel>
#include <QStringList>

// The dishes of the selected category. Only the quantity is edited in place (at least 1); the
// requirement text and surcharge come from the picker.
class ProductListModel : public QAbstractTableModel
{
public:
    enum Column
    {
        Name,        // "菜名"
        Price,       // "单价"
        Quantity,    // "数量"
        Requirement, // "特殊要求"
        Order,       // "点菜" button
        QuickCode,   // "查询码"
        ProductId,   // "菜谱标识", hidden
        Surcharge,   // "配料金额", hidden
        ColumnCount
    };

    explicit ProductListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(const QList<ProductRow>& rows);
    const QList<ProductRow>& rows() const { return m_rows; }
    ProductRow& row(int index) { return m_rows[index]; }
    // Tells the views that row `index` changed (after an add reset it, or the picker filled it).
    void rowChanged(int index);
    QStringList quickCodes() const;
    int totalQuantity() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ProductRow> m_rows;
};

// The basket "已点菜" over an OrderDraft; nothing in it is editable.
class BasketModel : public QAbstractTableModel
{
public:
    enum Column
    {
        Name,        // "菜名"
        Price,       // "单价"
        Quantity,    // "数量"
        Subtotal,    // "小计"
        Requirement, // "特殊要求"
        Remove,      // "删除" button
        QuickCode,   // "查询码"
        ProductId,   // "菜谱标识", hidden
        DetailId,    // "明细编号", hidden
        ColumnCount
    };

    // `draft` must outlive the model.
    explicit BasketModel(const OrderDraft& draft, QObject* parent = nullptr);
    // Call after the draft's lines changed.
    void refresh();
    QStringList quickCodes() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const OrderDraft& m_draft;
};
