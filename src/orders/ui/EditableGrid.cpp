// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/EditableGrid.h"

#include "common/ui/GridPainters.h"
#include "common/ui/Prompter.h"
#include "orders/catalogue/EditableTableModel.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {

// A drop-down of a choice column's texts; stores the chosen entry's value.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    // `column` is a column of the source model: choices are looked up there, not through any
    // proxy.
    ChoiceDelegate(EditableTableModel* model, int column, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_column(column)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        // Each choice shows its text and keeps its value as item data, which setModelData writes
        // back.
        for (const auto& [value, text] : m_model->column(m_column).choices)
            combo->addItem(text, value);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // A cell value that is not among the choices gives index -1, so the box opens with nothing
        // selected.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // With nothing chosen nothing is written, so the cell keeps its old value.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
    }

private:
    EditableTableModel* m_model;
    int m_column;
};

// An editable drop-down of fixed suggestions.
class SuggestionDelegate : public QStyledItemDelegate
{
public:
    SuggestionDelegate(QStringList items, QObject* parent)
        : QStyledItemDelegate(parent), m_items(std::move(items))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        // Editable, so any text may be typed; the list only offers suggestions.
        combo->setEditable(true);
        combo->addItems(m_items);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The current text is written as it is, whether or not it is one of the suggestions.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_items;
};

} // namespace

EditableGrid::EditableGrid(EditableTableModel* model, QWidget* parent, QAbstractProxyModel* proxy)
    : QTableView(parent), m_model(model), m_proxy(proxy)
{
    // With a proxy, the view shows the proxy over the model, and view rows must be mapped to model
    // rows, as currentModelRow and setCurrentModelRow do.
    if (m_proxy)
        m_proxy->setSourceModel(m_model);
    setModel(m_proxy ? static_cast<QAbstractItemModel*>(m_proxy) : m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a selected cell start editing at once.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    applyGridLook(this);
    horizontalHeader()->setStretchLastSection(true);
    // Delegates are parented to the grid and so are deleted with it; choice columns get a
    // drop-down, and other columns keep the default editor unless setUnitColumn replaces it.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->column(c).kind == TableColumn::Kind::Choice)
            setItemDelegateForColumn(c, new ChoiceDelegate(m_model, c, this));
    }
    // A refusal from the model, such as a rejected value, is shown as a warning over the grid.
    connect(m_model, &EditableTableModel::refused, this, [this](const QString& message) {
        Prompter::instance().message(this, QStringLiteral("提示"), message, QMessageBox::Warning);
    });
}

void EditableGrid::setUnitColumn(int column, const QStringList& units)
{
    setItemDelegateForColumn(column, new SuggestionDelegate(units, this));
}

int EditableGrid::currentModelRow() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return -1;
    // The row is a source-model row even when a proxy sorts or filters the view; -1 with no
    // current cell.
    return m_proxy ? m_proxy->mapToSource(index).row() : index.row();
}

void EditableGrid::setCurrentModelRow(int row, int column)
{
    // A row outside the model gives an invalid index, which appendRow checks before editing.
    QModelIndex index = m_model->index(row, column);
    if (m_proxy)
        index = m_proxy->mapFromSource(index);
    setCurrentIndex(index);
}

void EditableGrid::commitOpenEditor()
{
    // An open editor is recognised as the focus widget inside this view's viewport; focus
    // elsewhere means there is nothing to commit.
    QWidget* editor = QApplication::focusWidget();
    const QModelIndex index = currentIndex();
    if (!editor || !index.isValid() || !viewport()->isAncestorOf(editor))
        return;
    QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
    // Committing before closing pushes text typed but not yet confirmed into the model; without it
    // a save would miss the last edit.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EditableGrid::appendRow(int column)
{
    // The edit in progress is committed first, so it lands in its own row before the model grows.
    commitOpenEditor();
    const int row = m_model->appendRow();
    setCurrentModelRow(row, column);
    // Editing starts only when the new row could be made current.
    if (currentIndex().isValid())
        edit(currentIndex());
}

bool EditableGrid::save()
{
    commitOpenEditor();
    QString message;
    // A failed submit leaves the edits in the model and shows the model's message as a warning.
    if (m_model->submitAll(&message))
        return true;
    Prompter::instance().message(this, QStringLiteral("提示"), message, QMessageBox::Warning);
    return false;
}

void EditableGrid::cancel()
{
    if (QWidget* editor = QApplication::focusWidget(); editor && viewport()->isAncestorOf(editor))
        emit itemDelegateForIndex(currentIndex())->closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_model->revertAll();
}

bool EditableGrid::deleteCurrent()
{
    const int row = currentModelRow();
    // With no current row, or an empty model, nothing is asked and false is returned.
    if (m_model->rowCount() == 0 || row < 0)
        return false;
    // Declining the confirmation leaves the row untouched.
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除吗？")))
        return false;
    QString error;
    // The row is given as a model row, already mapped back from any proxy.
    if (m_model->removeRowAt(row, &error))
        return true;
    Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    return false;
}
