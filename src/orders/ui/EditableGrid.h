// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>
#include <QWidget>

class EditableTableModel;
class QAbstractProxyModel;

// The grid of an EditableTableModel as the catalogue's screens show it: drop-downs for choice
// columns, refusals of typed values shown at once, and the four record buttons' operations
// ("新增", "删除", "取消", "保存") with the catalogue's messages. The model may sit behind a
// filter (`proxy`).
class EditableGrid : public QTableView
{
    Q_OBJECT
public:
    EditableGrid(EditableTableModel* model, QWidget* parent, QAbstractProxyModel* proxy = nullptr);

    EditableTableModel* editModel() const { return m_model; }
    // The model row of the current grid row; -1 when none.
    int currentModelRow() const;
    void setCurrentModelRow(int row, int column = 0);

    // Writes an open cell editor's text into the model.
    void commitOpenEditor();
    // "新增": appends a row and starts editing it.
    void appendRow(int column = 0);
    // "保存": stores every pending row; a refusal or error is shown. True when stored.
    bool save();
    // "取消": forgets every pending change.
    void cancel();
    // "删除": on a non-empty grid asks "确定要删除吗？" (caption "确认") and deletes the current row.
    bool deleteCurrent();
    // The column shows a drop-down of the eight units, and also takes a typed unit.
    void setUnitColumn(int column, const QStringList& units);

private:
    EditableTableModel* m_model;
    QAbstractProxyModel* m_proxy;
};
