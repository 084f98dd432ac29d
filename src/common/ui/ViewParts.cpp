// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/ViewParts.h"

#include "common/ui/GridPainters.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

QLabel* viewTitle(const QString& caption, QWidget* parent)
{
    auto* title = new QLabel(caption, parent);
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    return title;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QTableView* readOnlyGrid(QWidget* parent, const char* name, QAbstractItemModel* model,
                         QAbstractItemView::SelectionMode selection)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(selection);
    // Before the grid look, which carries the header's settings over to its own header.
    grid->horizontalHeader()->setStretchLastSection(true);
    applyGridLook(grid);
    return grid;
}
