// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ui/CustomerHooks.h"
#include "telephony/CallLog.h"
#include "telephony/ui/TfrmInCall.h"

#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

struct AppContext;
struct CallRecord;
class CallLogModel;
class CallLogFilter;
class HistoryComboBox;
class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

// What the call log borrows from the rest of the program, handed in by the application's wiring.
// An empty member leaves its menu entry disabled ("此功能将在后续版本提供").
struct CallLogHooks
{
    // "查看详细信息": the call window's detail view of a logged call, modal.
    std::function<TfrmInCall::Settled(QWidget* parent, const TfrmInCall::LoggedCall& call)> showDetails;
    // "自动拨号": the shared dialling operation.
    std::function<void(const QString& number)> dial;
    // "发送短信": the composer with these recipients, modal over `parent`.
    std::function<void(QWidget* parent, const QStringList& recipients)> sendSms;
    // The customer editor's needs ("添加客户资料", "修改客户资料").
    CustomerHooks customers;
    // Whether line index 0 rejects blacklisted callers; empty when there is no line.
    std::function<std::optional<bool>()> firstLineRejects;
    // Rows of today were deleted here: the today list must read its rows again.
    std::function<void()> todayChanged;
    // "添加到备忘录": the calendar's new memo (caption, message, customer id or null, customer name),
    // opened in its editor.
    std::function<void(const QString& caption, const QString& message, const QVariant& custId,
                       const QString& custName)>
        addMemo;
    // The data folder the recordings' names are relative to: the one the lines record into,
    // which the telephone settings may move while the program runs. Unset: the program folder.
    std::function<QString()> recordingsFolder;
};

// The call log view: the calls of a range of days, newest first, missed calls on yellow, with
// the per-call actions in the grid's context menu. The workspace holds two: the today list,
// which shows every call as the line engine logs it, and the history query page.
class TfrmQryCall : public QWidget
{
    Q_OBJECT
public:
    enum class Mode
    {
        Today,
        History
    };

    // `context` must outlive the view.
    TfrmQryCall(AppContext& context, Mode mode, CallLogHooks hooks, QWidget* parent = nullptr);
    ~TfrmQryCall() override;

    Mode mode() const { return m_mode; }
    // Runs the query of the date boxes and the texts ("查询(&F)").
    void btFindClick();
    // The 30-minute refresh: moves to the new day once the date has changed; otherwise nothing.
    void refreshToday();
    // Reads the rows of the current range again (after a change elsewhere).
    void reload();
    // A call the line engine has just logged: shown at once when it belongs to the list.
    void addLoggedCall(const CallRecord& record);

    // The grid's column layout (Config/<user>call.ini).
    void restoreLayout(const QString& path);
    void saveLayout(const QString& path) const;

    // The context menu entries, as the grid's right click prepares them.
    QMenu* contextMenu() const { return m_menu; }
    void prepareContextMenu();
    QAction* menuEntry(const char* name) const;
    void viewDetails();
    void playRecording();
    void addCustomer();
    void editCustomer();
    void addToMemo();
    void dialBack();
    void sendSms();
    void addToNoRecordList();
    void addToBlacklist();
    void deleteCalls();
    void printGrid();

    QTableView* grid() const { return m_grid; }
    CallLogModel* model() const { return m_model; }
    QDateEdit* startDate() const { return m_start; }
    QDateEdit* endDate() const { return m_end; }
    HistoryComboBox* nameBox() const { return m_name; }
    HistoryComboBox* numberBox() const { return m_number; }
    HistoryComboBox* quickFilter() const { return m_quick; }
    // "总数:" + the rows listed.
    QString footerText() const;
    // The title of the printed list: start "至" end " 的通话记录".
    QString printTitle() const;
    // The rows in view order (quick filter applied).
    int visibleRows() const;
    const CallLogRow* visibleRow(int row) const;

private:
    void buildUi();
    void runQuery(const CallLogCriteria& criteria);
    const CallLogRow* currentRow() const;
    QList<CallLogRow> selectedRows() const;
    void applyQuickFilter(const QString& text);
    void updateFooter();
    void addToSpecialList(SpecialList list, const QString& question);
    QDate today() const;
    QString recordingsFolder() const;

    AppContext& m_context;
    const Mode m_mode;
    CallLogHooks m_hooks;
    CallLogModel* m_model = nullptr;
    CallLogFilter* m_filter = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_footer = nullptr;
    QLabel* m_header = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    HistoryComboBox* m_name = nullptr;
    HistoryComboBox* m_number = nullptr;
    HistoryComboBox* m_quick = nullptr;
    QPushButton* m_print = nullptr;
    QMenu* m_menu = nullptr;
};
