// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TfrmUserManager.h"

#include "app/UserTableModel.h"
#include "common/ui/GridPainters.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A masked editor: what is typed there becomes the new password.
class PasswordDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the echo mode differs from the default editor. Loading the cell into it and storing it
    // back use QStyledItemDelegate's defaults.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
};

// The remark may run over several lines.
class MultiLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new QPlainTextEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cast relies on the editor coming from this delegate's createEditor.
        static_cast<QPlainTextEdit*>(editor)->setPlainText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The whole text, line breaks included, is written to the model in EditRole.
        model->setData(index, static_cast<QPlainTextEdit*>(editor)->toPlainText(), Qt::EditRole);
    }
};

} // namespace

TfrmUserManager::TfrmUserManager(QSqlDatabase db, Clock& clock, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("系统用户管理"));
    resize(640, 400);

    m_model = new UserTableModel(db, clock, this);
    QString error;
    // A failed load is reported but does not stop the dialog, which is built around whatever the
    // model holds.
    if (!m_model->load(&error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridUsers"));
    m_grid->setModel(m_model);
    // The delegates have the grid as parent, so they are deleted with it.
    m_grid->setItemDelegateForColumn(UserTableModel::PasswordColumn, new PasswordDelegate(m_grid));
    m_grid->setItemDelegateForColumn(UserTableModel::RemarkColumn, new MultiLineDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    applyGridLook(m_grid);
    // After the grid look: it brings its own header.
    m_grid->setColumnHidden(UserTableModel::CreateTimeColumn, true);
    m_grid->setColumnHidden(UserTableModel::UpdateTimeColumn, true);

    auto* layout = new QVBoxLayout(this);
    auto* navigator = new QHBoxLayout;
    auto* insert = namedButton(this, "btInsert", QStringLiteral("新增"));
    auto* remove = namedButton(this, "btDelete", QStringLiteral("删除"));
    auto* post = namedButton(this, "btPost", QStringLiteral("保存"));
    auto* cancel = namedButton(this, "btCancel", QStringLiteral("取消编辑"));
    for (QPushButton* b : {insert, remove, post, cancel}) {
        // Dialog push buttons are auto-default otherwise, so pressing Enter in a cell editor would
        // also click one of them.
        b->setAutoDefault(false);
        navigator->addWidget(b);
    }
    navigator->addStretch();
    layout->addLayout(navigator);
    layout->addWidget(m_grid);

    connect(insert, &QPushButton::clicked, this, &TfrmUserManager::btInsertClick);
    connect(remove, &QPushButton::clicked, this, &TfrmUserManager::btDeleteClick);
    connect(post, &QPushButton::clicked, this, &TfrmUserManager::btPostClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmUserManager::btCancelClick);
    // Leaving a row stores it, as a form posts its record when the cursor moves.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // `previous` is invalid on the first selection, when there is no row being left to
                // store.
                if (previous.isValid())
                    submit(previous.row());
            });
}

void TfrmUserManager::commitOpenEditor()
{
    // An open cell editor holds text the model has not seen yet; it belongs to the row stored.
    QWidget* editor = QApplication::focusWidget();
    const QModelIndex index = m_grid->currentIndex();
    // Only an editor inside the grid's viewport counts. When focus is elsewhere, nothing is
    // pending and nothing is committed.
    if (!editor || !index.isValid() || !m_grid->viewport()->isAncestorOf(editor))
        return;
    QAbstractItemDelegate* delegate = m_grid->itemDelegateForIndex(index);
    // commitData makes the delegate write the editor's text through setModelData. closeEditor with
    // NoHint then closes it without moving the cursor.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int TfrmUserManager::currentRow() const
{
    // This is -1 when no cell is current, and every caller checks for that.
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

void TfrmUserManager::showMessages(const QStringList& messages)
{
    for (const QString& text : messages)
        Prompter::instance().message(this, QStringLiteral("系统提示："), text, QMessageBox::Information);
}

void TfrmUserManager::submit(int row)
{
    QStringList messages;
    // The model collects its notices. Each one is then shown in its own information box; an empty
    // list shows nothing.
    m_model->submitRow(row, &messages);
    showMessages(messages);
}

void TfrmUserManager::btInsertClick()
{
    // appendUser returns the new row's index. Moving the cursor there fires currentRowChanged,
    // which stores the row just left before the name cell opens for editing.
    const int row = m_model->appendUser();
    m_grid->setCurrentIndex(m_model->index(row, UserTableModel::NameColumn));
    m_grid->edit(m_grid->currentIndex());
}

void TfrmUserManager::btDeleteClick()
{
    const int row = currentRow();
    // Nothing happens without a current row, not even the confirmation.
    if (row < 0)
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除用户吗？")))
        return;
    QString message;
    // A message appears only when the deletion fails.
    if (!m_model->deleteUser(row, &message))
        Prompter::instance().message(this, QStringLiteral("系统提示："), message, QMessageBox::Warning);
}

void TfrmUserManager::btPostClick()
{
    // The editor is committed first, so text still being typed is part of the row stored.
    commitOpenEditor();
    if (currentRow() >= 0)
        submit(currentRow());
}

void TfrmUserManager::btCancelClick()
{
    // The open editor is closed without commitData, which drops the typed text before the row
    // reverts to its stored values.
    if (QWidget* editor = QApplication::focusWidget(); editor && m_grid->viewport()->isAncestorOf(editor))
        emit m_grid->itemDelegateForIndex(m_grid->currentIndex())
            ->closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (currentRow() >= 0)
        m_model->revertRow(currentRow());
}

void TfrmUserManager::done(int result)
{
    // done() runs for accept, reject and closing alike, so every way out commits the open editor
    // and stores all rows. Their messages appear before the dialog closes, and a failure does not
    // keep it open.
    commitOpenEditor();
    QStringList messages;
    m_model->submitAll(&messages);
    showMessages(messages);
    QDialog::done(result);
}
