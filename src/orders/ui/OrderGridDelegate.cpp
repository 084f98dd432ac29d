// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/OrderGridDelegate.h"

#include "common/ui/ViewParts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QSpinBox>
#include <QToolTip>

namespace {
QRect ellipsisRect(const QRect& cell)
{
    // The button is as wide as the cell is high plus 4, capped at the cell width: a cell at x 0–99
    // and 22 high gets w = 26, a button from x 74 to 98, and 1 pixel in from top and bottom.
    const int w = qMin(cell.height() + 4, cell.width());
    return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
}
} // namespace

OrderGridDelegate::OrderGridDelegate(Columns columns, QObject* parent)
    : QStyledItemDelegate(parent), m_columns(std::move(columns))
{
}

void OrderGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // Button columns draw only the push button, with the cell's text as its caption; the base
    // painting, selection highlight included, is skipped.
    if (m_columns.buttons.contains(index.column())) {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(2, 1, -2, -1);
        button.text = index.data().toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        return;
    }
    if (index.column() == m_columns.ellipsis) {
        QStyleOptionViewItem textOption = option;
        // The text ends just left of the button, so it does not run under it.
        textOption.rect.setRight(ellipsisRect(option.rect).left() - 1);
        QStyledItemDelegate::paint(painter, textOption, index);
        QStyleOptionButton button;
        button.rect = ellipsisRect(option.rect);
        button.text = QStringLiteral("…");
        // Without State_Enabled the style draws the button greyed out.
        button.state =
            m_ellipsisEnabled ? QStyle::State_Enabled | QStyle::State_Raised : QStyle::State_Raised;
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* OrderGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    if (index.column() != m_columns.spin)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // Quantity editor: values 1 to 9999, frameless to fit the cell; every other column gets the
    // default editor.
    auto* spin = new QSpinBox(parent);
    spin->setRange(1, 9999);
    spin->setFrame(false);
    return spin;
}

bool OrderGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Only the disabled "…" column gets its own tooltip; returning true keeps the base tooltip
    // from replacing it.
    if (event && index.column() == m_columns.ellipsis && !m_ellipsisEnabled) {
        QToolTip::showText(event->globalPos(), notYetAvailableHint(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
