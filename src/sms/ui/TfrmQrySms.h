// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ui/CustomerHooks.h"
#include "sms/SmsRecordLog.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class HistoryComboBox;
class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class SmsRecordModel;

// What the records view borrows from the rest of the program, handed in by the wiring. An empty
// member leaves its menu entry disabled.
struct SmsRecordHooks
{
    // "自动拨号".
    std::function<void(const QString& number)> dial;
    // "再次发送短信" and "回复短信": the composer with this one recipient and this text, modal
    // over `parent`.
    std::function<void(QWidget* parent, const QString& number, const QString& text)> sendAgain;
    // The customer editor's needs ("添加客户资料", "修改客户资料").
    CustomerHooks customers;
    // "删除短信记录" is the administrator's; unset, nobody is.
    std::function<bool()> isAdministrator;
    // Today, for the first range (today - 7 to today).
    std::function<QDate()> today;
};

// "短信查询": the messages received and sent in a range of days, newest first, with the per-row
// actions in the grid's context menu. Embedded in the workspace.
class TfrmQrySms : public QWidget
{
    Q_OBJECT
public:
    TfrmQrySms(const QSqlDatabase& db, SmsRecordHooks hooks, QWidget* parent = nullptr);

    // "查询(&F)".
    void btFindClick();
    void restoreLayout(const QString& path);
    void saveLayout(const QString& path) const;

    void prepareContextMenu();
    QAction* menuEntry(const char* name) const;
    void addCustomer();
    void editCustomer();
    void dialNumber();
    void sendAgain();
    // "回复短信": the composer with the row's number and an empty text.
    void reply();
    void deleteRecords();
    void printGrid();

    QTableView* grid() const { return m_grid; }
    SmsRecordModel* model() const { return m_model; }
    QDateEdit* startDate() const { return m_start; }
    QDateEdit* endDate() const { return m_end; }
    HistoryComboBox* nameBox() const { return m_name; }
    HistoryComboBox* numberBox() const { return m_number; }
    // "短信总条数:" + the rows of the query.
    QString footerText() const;
    // start "至" end " 的短信记录".
    QString printTitle() const;

private:
    const SmsRecordRow* currentRow() const;

    QSqlDatabase m_db;
    SmsRecordHooks m_hooks;
    SmsRecordModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_footer = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    HistoryComboBox* m_name = nullptr;
    HistoryComboBox* m_number = nullptr;
    QMenu* m_menu = nullptr;
};
