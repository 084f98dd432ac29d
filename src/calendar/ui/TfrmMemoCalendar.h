// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarEntry.h"
#include "calendar/ui/CalendarView.h"

#include <QWidget>
#include <functional>

class BackgroundTask;
class CalendarModel;
class MemoCalendar;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPrinter;
class QRadioButton;

// What the calendar page borrows from the rest of the program.
struct MemoCalendarHooks
{
    // Opens the customer a memo is about; empty: memos offer no customer.
    std::function<void(QWidget* parent, int custId)> openCustomer;
};

// The workspace page "备忘录": the calendar's tool bar (new memo, data export, calendar exchange,
// print, the six views), the calendar view and the entry editor.
class TfrmMemoCalendar : public QWidget
{
    Q_OBJECT
public:
    static const QString PrintRefusal;

    // `calendar` must outlive the page.
    TfrmMemoCalendar(MemoCalendar& calendar, MemoCalendarHooks hooks, QWidget* parent = nullptr);
    ~TfrmMemoCalendar() override;

    // A memo starting and ending now with its reminder on, opened in the editor for the user to
    // complete or cancel; stored when the editor is confirmed.
    void AddMemo(const QString& caption, const QString& message, const QVariant& custId, const QString& custName);
    // Opens a stored entry in the editor.
    void editEntry(int id);
    // The view choice: the calendar first goes to today.
    void setViewMode(CalendarViewMode mode);
    CalendarView* view() const { return m_view; }

    void btPrintClick();
    void btExportClick();
    void btExchangeClick();
    // Draws the current view onto a page (the print preview's pages).
    void printView(QPrinter* printer);

private:
    QWidget* makeToolBar();
    QGroupBox* makeExportPanel();
    QGroupBox* makeExchangePanel();
    // Runs the editor on `entry`; stores, deletes or opens the customer as the user chose.
    void runEditor(const CalendarEntry& entry, bool stored);
    void showError(const QString& error);
    void refresh();
    QDate today() const;

    MemoCalendar& m_calendar;
    MemoCalendarHooks m_hooks;
    CalendarModel* m_model = nullptr;
    CalendarView* m_view = nullptr;
    QLabel* m_period = nullptr;
    QButtonGroup* m_viewChoice = nullptr;
    QGroupBox* m_exportPanel = nullptr;
    QComboBox* m_fileType = nullptr;
    QGroupBox* m_exchangePanel = nullptr;
    QRadioButton* m_import = nullptr;
    BackgroundTask* m_exportTask = nullptr;
};
