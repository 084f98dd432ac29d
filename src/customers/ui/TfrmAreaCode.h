// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

struct AppContext;
class HistoryComboBox;
class QPushButton;
class QSqlQueryModel;
class QTableView;

// Workspace view "区号查询": the fixed-line area codes, filtered by code, city or province, and
// printed as "电话区号表".
class TfrmAreaCode : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAreaCode(AppContext& context, QWidget* parent = nullptr);

    void btFindClick();
    void btPrintClick();

private:
    AppContext& m_context;
    HistoryComboBox* m_code = nullptr;
    HistoryComboBox* m_city = nullptr;
    HistoryComboBox* m_province = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_print = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_model = nullptr;
};
