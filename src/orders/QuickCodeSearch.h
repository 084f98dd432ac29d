// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The operator's typed quick code while the product list or the basket has the focus. Each
// typed character extends the buffer; the first row whose quick code contains the buffer
// (case-sensitive) becomes the focused row of each list.
class QuickCodeSearch
{
public:
    const QString& buffer() const { return m_buffer; }
    void type(const QString& text) { m_buffer += text; }
    void clear() { m_buffer.clear(); }

    // Index of the first code containing the buffer; -1 when none does or the buffer is empty.
    int firstMatch(const QStringList& codes) const;

private:
    QString m_buffer;
};

// The fixed choices of "送餐时限 " and the minutes each adds to the current time.
namespace DeliveryLimit {
QStringList choices();
// Minutes of a choice; 0 for a text that is not one of them.
int minutes(const QString& choice);
} // namespace DeliveryLimit
