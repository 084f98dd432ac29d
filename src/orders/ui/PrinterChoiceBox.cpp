// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/PrinterChoiceBox.h"

#include "orders/TicketSettings.h"

#include <QPrinterInfo>

namespace {
// conf.ini keeps "default"; the operator reads what it means.
const QString kDefault = QStringLiteral("default");
const QString kDefaultCaption = QStringLiteral("系统默认打印机");
} // namespace

PrinterChoiceBox::PrinterChoiceBox(QWidget* parent) : PrinterChoiceBox(QPrinterInfo::availablePrinterNames(), parent) {}

PrinterChoiceBox::PrinterChoiceBox(const QStringList& printers, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cbPrinter"));
    setEditable(true);
    // Typed text stays in the edit field and is not added as a list entry.
    setInsertPolicy(QComboBox::NoInsert);
    setToolTip(QStringLiteral("系统默认打印机，或选择打印机名称，"
                              "或填写热敏打印机地址，如 tcp://192.168.1.100:9100 或 /dev/usb/lp0"));
    fill(printers);
}

void PrinterChoiceBox::fill(const QStringList& printers)
{
    // The caption is the first entry; a system printer named "default" in any letter case is left
    // out, since that word already means the system default once stored.
    addItem(kDefaultCaption);
    for (const QString& name : printers) {
        if (name.compare(kDefault, Qt::CaseInsensitive) != 0)
            addItem(name);
    }
}

QString PrinterChoiceBox::value() const
{
    const QString text = currentText().trimmed();
    // Empty text and the caption both store as "default"; anything else is stored as typed,
    // trimmed.
    return text.isEmpty() || text == kDefaultCaption ? kDefault : text;
}

void PrinterChoiceBox::setValue(const QString& value)
{
    const QString text =
        value.trimmed().isEmpty() || value.trimmed() == kDefault ? kDefaultCaption : value.trimmed();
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
