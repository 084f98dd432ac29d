// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QStyledItemDelegate>

// Paints the cells of the order grids that act rather than show: button columns ("点菜",
// "删除") drawn as push buttons, a text column with a "…" button at its right end (the special
// requirements), and a spin box (at least 1) for the quantity. The screen reacts to clicks on
// those columns itself.
class OrderGridDelegate : public QStyledItemDelegate
{
public:
    struct Columns
    {
        QSet<int> buttons;
        int ellipsis = -1;
        int spin = -1;
    };
    OrderGridDelegate(Columns columns, QObject* parent);

    // Without a handler behind the "…" button it is drawn disabled and explains why.
    void setEllipsisEnabled(bool enabled) { m_ellipsisEnabled = enabled; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    Columns m_columns;
    bool m_ellipsisEnabled = true;
};
