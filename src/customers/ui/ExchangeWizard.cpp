// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/ExchangeWizard.h"

#include "common/ui/BackgroundTask.h"
#include "common/ui/ViewParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ExchangeWizard::ExchangeWizard(const QString& caption, const QString& actionCaption, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    resize(520, 400);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lbStep"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_pages = new QStackedWidget(this);

    // The result page is not a step. It always sits after the steps, at index m_steps.size(), and
    // shows the action button instead of Next.
    m_lastPage = new QWidget(this);
    m_summary = new QLabel(m_lastPage);
    m_summary->setObjectName(QStringLiteral("lbSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_progress = new QProgressBar(m_lastPage);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    // The task's progress feeds setValue directly, so it reports on a 0 to 1000 scale;
    // QProgressBar ignores values outside that range.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    auto* last = new QVBoxLayout(m_lastPage);
    last->addWidget(new QLabel(QStringLiteral("选择结果"), m_lastPage));
    last->addWidget(m_summary);
    last->addStretch();
    last->addWidget(m_progress);

    m_back = namedButton(this, "btBack", QStringLiteral("上一步"));
    m_next = namedButton(this, "btNext", QStringLiteral("下一步"));
    m_action = namedButton(this, "btAction", actionCaption);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_action);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    m_task = new BackgroundTask(this);
    connect(m_task, &BackgroundTask::progress, m_progress, &QProgressBar::setValue);
    connect(m_back, &QPushButton::clicked, this, &ExchangeWizard::back);
    connect(m_next, &QPushButton::clicked, this, &ExchangeWizard::next);
    // Clicks while the work runs are ignored.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (!m_task->isRunning())
            runAction();
    });
}

ExchangeWizard::~ExchangeWizard() = default;

QWidget* ExchangeWizard::addStep(const QString& title, std::function<bool()> leave)
{
    auto* page = new QWidget(m_pages);
    page->setProperty("stepTitle", title);
    // leave may be empty, which lets the step be left without a check.
    m_steps.append({page, std::move(leave)});
    m_pages->addWidget(page);
    // The first step also adds the result page and shows step 0. Each later step takes the result
    // page out and puts it back so it stays last: after three steps the stack is step 0, 1, 2 and
    // the result page at index 3.
    if (m_steps.size() == 1) {
        m_pages->addWidget(m_lastPage); // kept last whatever steps follow
        showStep(0);
    } else {
        m_pages->removeWidget(m_lastPage);
        m_pages->addWidget(m_lastPage);
    }
    return page;
}

int ExchangeWizard::currentStep() const
{
    return m_pages->currentIndex();
}

void ExchangeWizard::showStep(int index)
{
    m_pages->setCurrentIndex(index);
    // The result page is the one whose index equals the step count.
    const bool last = index == m_steps.size();
    m_title->setText(last ? QStringLiteral("完成") : m_steps.at(index).page->property("stepTitle").toString());
    m_back->setEnabled(index > 0);
    m_next->setVisible(!last);
    m_action->setVisible(last);
    if (last) {
        m_progress->setValue(0);
        showSummary();
    }
}

void ExchangeWizard::next()
{
    const int index = currentStep();
    // On the result page Next does nothing.
    if (index >= m_steps.size())
        return;
    // A leave callback returning false keeps the wizard on its step.
    if (m_steps.at(index).leave && !m_steps.at(index).leave())
        return;
    showStep(index + 1);
}

void ExchangeWizard::back()
{
    // Going back is refused while the work runs, besides being disabled by setBusy.
    if (currentStep() > 0 && !m_task->isRunning())
        showStep(currentStep() - 1);
}

void ExchangeWizard::setBusy(bool busy)
{
    // Next is not touched because it is hidden on the result page, where the work runs.
    m_back->setEnabled(!busy);
    m_action->setEnabled(!busy);
}

void ExchangeWizard::reject()
{
    // Closing while the work runs cancels it; the wizard closes once the work has ended.
    if (m_task->isRunning()) {
        // The dialog stays open here; a later reject closes it once the task is no longer running.
        m_task->cancel();
        return;
    }
    QDialog::reject();
}
