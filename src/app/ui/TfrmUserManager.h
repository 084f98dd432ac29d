// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class Clock;
class QTableView;
class UserTableModel;

// The administrator's list of users. A row is stored when the cursor leaves it, with "保存", or
// when the dialog closes.
class TfrmUserManager : public QDialog
{
    Q_OBJECT
public:
    TfrmUserManager(QSqlDatabase db, Clock& clock, QWidget* parent = nullptr);

    void btInsertClick();
    void btDeleteClick();
    void btPostClick();
    void btCancelClick();

    UserTableModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }

protected:
    void done(int result) override;

private:
    void commitOpenEditor();
    void submit(int row);
    void showMessages(const QStringList& messages);
    int currentRow() const;

    UserTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};
