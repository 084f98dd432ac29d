// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/HistoryComboBox.h"

#include "common/ui/ViewParts.h"

#include <QLineEdit>

HistoryComboBox::HistoryComboBox(QWidget* parent) : QComboBox(parent)
{
    // The history is kept by remember(), not by the box adding every Enter on its own.
    makeHistoryBox(this);
    setMinimumWidth(140);
    connect(lineEdit(), &QLineEdit::returnPressed, this, &HistoryComboBox::entered);
}

QString HistoryComboBox::text() const
{
    return currentText().trimmed();
}

void HistoryComboBox::remember()
{
    const QString value = text();
    if (value.isEmpty())
        return;
    const int existing = findText(value, Qt::MatchExactly);
    if (existing >= 0)
        removeItem(existing);
    insertItem(0, value);
    setCurrentIndex(0);
}
