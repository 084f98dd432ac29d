// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <optional>

class QListWidget;

// "选择订餐类型": delivery or pick-up, asked before a new order that does not come from a call.
class TfrmSelOrderType : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelOrderType(QWidget* parent = nullptr);
    // orders.order_type of the chosen item: 0 for "外  卖", 2 for "自  取".
    int orderType() const;

    // Asks modally; empty when the operator closed the dialog.
    static std::optional<int> choose(QWidget* parent);

private:
    QListWidget* m_types = nullptr;
};
