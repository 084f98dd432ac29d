// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;

// "设置密码": the mailbox PIN typed twice, hidden as it is typed. It is handed on to be hashed and
// never shown again.
class TfrmSetPin : public QDialog
{
    Q_OBJECT
public:
    TfrmSetPin(const QString& boxName, QWidget* parent = nullptr);

    QString pin() const;
    // Refuses two different entries or a PIN a caller could not key in.
    void btOkClick();

private:
    QLineEdit* edPin = nullptr;
    QLineEdit* edPinAgain = nullptr;
};
