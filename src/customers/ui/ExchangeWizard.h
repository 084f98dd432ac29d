// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class BackgroundTask;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The frame of the customer exchange wizards: one step shown at a time ("第一步", "第二步", ...),
// "上一步" and "下一步" between them, and on the last step a summary, a progress bar and the
// action button ("导入", "导出"). The action's long work runs on a BackgroundTask; closing the
// wizard while it runs cancels it.
class ExchangeWizard : public QDialog
{
    Q_OBJECT
public:
    ExchangeWizard(const QString& caption, const QString& actionCaption, QWidget* parent = nullptr);
    ~ExchangeWizard() override;

    int currentStep() const;
    void next();
    void back();
    QPushButton* actionButton() const { return m_action; }
    QProgressBar* progressBar() const { return m_progress; }
    BackgroundTask* task() const { return m_task; }

protected:
    // Adds a step with its title; `leave` says whether "下一步" may go on (it shows its own message).
    QWidget* addStep(const QString& title, std::function<bool()> leave = {});
    // The last step: the summary label above the progress bar.
    QLabel* summaryLabel() const { return m_summary; }
    // Called when the last step is shown, to fill the summary.
    virtual void showSummary() = 0;
    // The action button was clicked.
    virtual void runAction() = 0;
    // Disables the navigation while the action runs.
    void setBusy(bool busy);
    void reject() override;

private:
    void showStep(int index);

    struct Step
    {
        QWidget* page;
        std::function<bool()> leave;
    };
    QList<Step> m_steps;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_action = nullptr;
    BackgroundTask* m_task = nullptr;
    QWidget* m_lastPage = nullptr;
};
