// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/ViewParts.h"

#include "common/ui/GridPainters.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

QLabel* viewTitle(const QString& caption, QWidget* parent)
{
    auto* title = new QLabel(caption, parent);
    QFont font = title->font();
    // The size grows from the label's own font, which it takes from `parent`: a 9-point font
    // becomes 13 points.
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

QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    // A fixed format rather than the system locale's, so the same date reads the same on every
    // machine.
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

QTableView* readOnlyGrid(QWidget* parent, const char* name, QAbstractItemModel* model,
                         QAbstractItemView::SelectionMode selection)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    // With no edit triggers, no double-click or key opens an editor, whatever flags the model
    // reports.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(selection);
    // Before the grid look, which carries the header's settings over to its own header.
    grid->horizontalHeader()->setStretchLastSection(true);
    applyGridLook(grid);
    return grid;
}

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // Password mode shows a mask character for each typed one; text() still returns what was
    // typed.
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

DialogButtons okCancelButtons(QDialog* dialog, const QString& cancelCaption)
{
    // Both buttons are children of `dialog`; being the default, OK is pressed by Enter anywhere in
    // the dialog. The returned row has no parent, so the caller must put it into a layout.
    QPushButton* ok = namedButton(dialog, "btOk", QStringLiteral("确定"));
    ok->setDefault(true);
    QPushButton* cancel = namedButton(dialog, "btCancel", cancelCaption);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    // Only Cancel is wired here; OK is left to the caller so it can check the input before
    // accepting.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {row, ok};
}

QString notYetAvailableHint()
{
    // One source for this text, so every disabled control and tab shows the same hint.
    return QStringLiteral("此功能将在后续版本提供");
}

void makeHistoryBox(QComboBox* box)
{
    box->setEditable(true); // creates the box's inline completer, removed next
    box->setCompleter(nullptr);
    // NoInsert keeps Enter from appending the text; HistoryComboBox::remember() puts it in the
    // list instead.
    box->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() exists only once the box is editable, so this has to come after
    // setEditable(true).
    box->lineEdit()->setMaxLength(SearchTextLimit);
}

void markNotYetAvailable(QWidget* widget)
{
    widget->setEnabled(false);
    widget->setToolTip(notYetAvailableHint());
}

void markNotYetAvailable(QAction* entry)
{
    entry->setEnabled(false);
    entry->setToolTip(notYetAvailableHint());
}

void markTabAvailable(QTabWidget* tabs, int index, bool available)
{
    tabs->setTabEnabled(index, available);
    // The empty string clears the hint, so a tab that becomes available again loses its tooltip.
    tabs->setTabToolTip(index, available ? QString() : notYetAvailableHint());
}

void replacePageContent(QWidget* page, QWidget* view)
{
    QLayout* layout = page->layout();
    // `page` must already have a layout. Taking item 0 until none is left empties it; a spacer or
    // nested layout has no widget, and deleting the null pointer does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without a view the emptied layout stays on the page, ready for the next call.
    if (view)
        layout->addWidget(view);
}
