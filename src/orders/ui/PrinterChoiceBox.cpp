// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/PrinterChoiceBox.h"

#include "orders/TicketSettings.h"

#include <QPrinterInfo>

namespace {
const QString kDefault = QStringLiteral("default");
}

PrinterChoiceBox::PrinterChoiceBox(QWidget* parent) : PrinterChoiceBox(QPrinterInfo::availablePrinterNames(), parent) {}

PrinterChoiceBox::PrinterChoiceBox(const QStringList& printers, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cbPrinter"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setToolTip(QStringLiteral("default：系统默认打印机；也可选择打印机名称，"
                              "或填写热敏打印机地址，如 tcp://192.168.1.100:9100 或 /dev/usb/lp0"));
    fill(printers);
}

void PrinterChoiceBox::fill(const QStringList& printers)
{
    addItem(kDefault);
    for (const QString& name : printers) {
        if (name.compare(kDefault, Qt::CaseInsensitive) != 0)
            addItem(name);
    }
}

QString PrinterChoiceBox::value() const
{
    const QString text = currentText().trimmed();
    return text.isEmpty() ? kDefault : text;
}

void PrinterChoiceBox::setValue(const QString& value)
{
    const QString text = value.trimmed().isEmpty() ? kDefault : value.trimmed();
    const int index = findText(text);
    if (index >= 0)
        setCurrentIndex(index);
    else
        setEditText(text);
}

QString PrinterChoiceBox::error() const
{
    return PrinterTarget::check(value());
}
