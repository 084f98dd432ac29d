// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QString>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QDateEdit;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// Small pieces that screens build the same way, so that they look and behave alike.

// The heading above a view: its caption, bold and four points larger than the parent's font.
QLabel* viewTitle(const QString& caption, QWidget* parent);

// A push button under `name`, the name tests and the screen's own code find it by.
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);

// A date box under `name` as the query pages have it: dates shown as yyyy-MM-dd, with a
// calendar to pick from.
QDateEdit* dateBox(QWidget* parent, const char* name);

// A grid of `model` under `name` that shows rows and never edits them: clicks select whole rows,
// the last column takes the spare width, and it has the grid look (applyGridLook).
QTableView* readOnlyGrid(QWidget* parent, const char* name, QAbstractItemModel* model,
                         QAbstractItemView::SelectionMode selection = QAbstractItemView::SingleSelection);

// The longest text a search box takes. Names, numbers and addresses are far shorter; a longer
// text (a paste gone wrong, a key held down) would only make every search slower.
inline constexpr int SearchTextLimit = 64;

// Makes `box` an editable box over a history of texts: what is typed stays exactly as typed (no
// inline completion, which would turn a typed "87" into a remembered "876" before Enter searches),
// and Enter adds nothing to the list by itself; the drop-down still offers the history. It takes
// at most SearchTextLimit characters.
void makeHistoryBox(QComboBox* box);

// A one-line editor under `name` that hides what is typed.
QLineEdit* passwordBox(QWidget* parent, const char* name);

// The bottom row of a dialog, pushed to the right: "确定" (btOk), the default button, for the
// caller to connect, and `cancelCaption` (btCancel), which rejects the dialog.
struct DialogButtons
{
    QHBoxLayout* row;
    QPushButton* ok;
};
DialogButtons okCancelButtons(QDialog* dialog, const QString& cancelCaption);

// The tooltip of a control whose screen comes with a later version: "此功能将在后续版本提供".
QString notYetAvailableHint();
// Disables `widget` (or a menu entry) with notYetAvailableHint() as its tooltip, until its screen
// lands.
void markNotYetAvailable(QWidget* widget);
void markNotYetAvailable(QAction* entry);
// Enables tab `index` of `tabs` when its page is available, else disables it with
// notYetAvailableHint() as its tooltip.
void markTabAvailable(QTabWidget* tabs, int index, bool available);
// Replaces what `page` shows (the widgets in its layout) by `view`; null leaves the page empty.
// For pages made afresh each time they are shown.
void replacePageContent(QWidget* page, QWidget* view);
