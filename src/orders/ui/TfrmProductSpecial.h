// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QWidget>

class EditableGrid;
class EditableTableModel;

// The special-requirements view "点菜特殊要求" of the workspace (page "点菜特殊要求管理"): the
// requirements that order entry offers, with whether they cost extra and their default amount.
// Saving tells the picker, when it exists, to read its list again.
class TfrmProductSpecial : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProductSpecial(QSqlDatabase db, QWidget* parent = nullptr);

    // Reads the list again (pending edits are dropped).
    void reload();

    EditableGrid* grid() const { return m_grid; }
    EditableTableModel* model() const { return m_model; }

    void btDeleteClick();
    void btPrintClick();
    void btSaveClick();
    void btAddClick();
    void btCancelClick();

private:
    EditableTableModel* m_model = nullptr;
    EditableGrid* m_grid = nullptr;
};
