// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QStringList>

// The "打印机" field of the print settings: conf.ini [print] printer. Offers "系统默认打印机" (stored
// as "default") and the system's printers, and takes a typed receipt-printer address
// (tcp://HOST:PORT or a device path) as well. error() says why a typed value cannot be used, so the page can
// refuse it before it is stored.
class PrinterChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    // `printers` are the system printers to offer; by default those Qt's print support lists.
    explicit PrinterChoiceBox(QWidget* parent = nullptr);
    PrinterChoiceBox(const QStringList& printers, QWidget* parent);

    // The value to store, trimmed; an empty field stores "default".
    QString value() const;
    void setValue(const QString& value);
    // Empty when value() can be used.
    QString error() const;

private:
    void fill(const QStringList& printers);
};
