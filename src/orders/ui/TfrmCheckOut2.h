// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;

// "结算": what the operator is about to mark as paid, for a last look before OK.
class TfrmCheckOut2 : public QDialog
{
    Q_OBJECT
public:
    // `amount` as shown ("￥30.50"), `orderIds` the ids joined by ",".
    TfrmCheckOut2(int orderCount, const QString& amount, const QString& orderIds, QWidget* parent = nullptr);
};
