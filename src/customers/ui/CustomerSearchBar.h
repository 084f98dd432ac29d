// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/CustomerSearch.h"

#include <QWidget>

class HistoryComboBox;

// The three search boxes of the customer query page and the picker: "名 称" (name), "电话号码"
// (number) and "地 址" (address), each remembering what was searched in it.
class CustomerSearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerSearchBar(QWidget* parent = nullptr);

    CustomerCriteria criteria() const;
    HistoryComboBox* nameBox() const { return m_name; }
    HistoryComboBox* numberBox() const { return m_number; }
    HistoryComboBox* addressBox() const { return m_address; }

signals:
    // Enter was pressed in one of the boxes.
    void entered();

private:
    HistoryComboBox* m_name;
    HistoryComboBox* m_number;
    HistoryComboBox* m_address;
};
