// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

struct AppContext;
class HistoryComboBox;
class QPushButton;
class QSqlQueryModel;
class QTableView;

// Workspace view "常用电话查询": the directory of common telephone numbers, searched by number
// and description, printed as "常用电话列表"; its context menu dials the selected number.
class TfrmCommonPhone : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCommonPhone(AppContext& context, QWidget* parent = nullptr);

    void btFindClick();
    void btPrintClick();
    // The number of the selected row; empty without a selection.
    QString selectedNumber() const;
    // "拨号": asks for the selected number to be dialled.
    void dialSelected();

signals:
    void dialRequested(const QString& number);

private:
    AppContext& m_context;
    HistoryComboBox* m_number = nullptr;
    HistoryComboBox* m_remark = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_print = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_model = nullptr;
};
