// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "voice/PromptLibrary.h"
#include "voice/VoiceJobStore.h"
#include "voice/ui/VoiceScreenHooks.h"

#include <QWidget>

struct AppContext;
class CustomerGroupTree;
class CustomerListModel;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QTreeView;
class VoiceJobListModel;

// The voice job window ("语音群呼"): the administrator makes jobs that the lines call out on their
// own, for every customer of a group (with the groups below it), for the customers chosen in a
// search, or for one of them: a prompt of the voice menu's files, the lines allowed to call and
// the time window. Below, the newest jobs with their state (waiting, calling, delivered with the
// number reached, failed); waiting ones can be cancelled. Jobs written by other tools show too.
class TfrmSpeechOut : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ListedJobs = 1000;

    TfrmSpeechOut(AppContext& context, VoiceScreenHooks hooks, QWidget* parent = nullptr);
    ~TfrmSpeechOut() override;

    QRadioButton* groupChoice() const { return rbGroup; }
    QRadioButton* customerChoice() const { return rbCustomers; }
    CustomerGroupTree* groups() const { return m_groups; }
    QLineEdit* searchBox() const { return edSearch; }
    QTreeView* customersView() const { return tvCustomers; }
    QComboBox* promptBox() const { return cbPrompt; }
    QListWidget* linesList() const { return lbLines; }
    QDateTimeEdit* startEdit() const { return dtStart; }
    QDateTimeEdit* endEdit() const { return dtEnd; }
    QTableView* jobsGrid() const { return gridJobs; }

    void search();
    // Makes the jobs; false when nothing was made (the reason was shown).
    bool btCreateClick();
    void btCancelClick();
    void reloadJobs();

private:
    // The allowed lines as stored: "1,3".
    QString chosenLines() const;
    QList<int> chosenCustomers() const;
    void loadPrompts();

    AppContext& m_context;
    VoiceScreenHooks m_hooks;
    VoiceJobStore m_store;
    PromptLibrary m_library;
    QRadioButton* rbGroup = nullptr;
    QRadioButton* rbCustomers = nullptr;
    CustomerGroupTree* m_groups = nullptr;
    QLineEdit* edSearch = nullptr;
    QTreeView* tvCustomers = nullptr;
    CustomerListModel* m_customers = nullptr;
    QComboBox* cbPrompt = nullptr;
    QListWidget* lbLines = nullptr;
    QDateTimeEdit* dtStart = nullptr;
    QDateTimeEdit* dtEnd = nullptr;
    QTableView* gridJobs = nullptr;
    VoiceJobListModel* m_jobs = nullptr;
};
