// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/BackgroundTask.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

// What the worker and the screen share while a work runs.
struct BackgroundTask::Run
{
    // Set by cancel() and by the destructor; the worker only sees it when the work itself checks
    // its Control.
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // ok and error are read only in end(), after wait() has returned, so the worker's writes to
    // them are complete by then.
    bool ok = false; // written by the worker before it ends
    QString error;
};

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    // A 100 ms interval passes progress on ten times a second while the work runs.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &BackgroundTask::showProgress);
}

BackgroundTask::~BackgroundTask()
{
    if (m_thread) {
        m_run->cancel = true;
        // Blocks until the work notices the flag; a work that never checks its Control keeps the
        // destructor waiting until it ends.
        m_thread->wait();
        delete m_thread;
    }
}

bool BackgroundTask::start(Work work)
{
    if (m_thread)
        return false;
    // The worker lambda holds its own reference to Run, so the Run outlives both end() moving
    // m_run away and the task itself.
    auto run = std::make_shared<Run>();
    m_run = run;
    m_thread = QThread::create([run, work = std::move(work)] {
        Workbook::Control control;
        control.cancel = &run->cancel;
        control.progress = [run](qint64 done, qint64 total) {
            run->total = total;
            run->done = done;
        };
        run->ok = work(control, &run->error);
    });
    // finished is emitted on the worker thread, so end() runs queued in this object's thread.
    connect(m_thread, &QThread::finished, this, &BackgroundTask::end);
    m_timer->start();
    m_thread->start();
    return true;
}

void BackgroundTask::cancel()
{
    if (m_run)
        m_run->cancel = true;
}

void BackgroundTask::showProgress()
{
    if (!m_run)
        return;
    const qint64 total = m_run->total;
    // Example: done 3,000,000 of total 12,000,000 gives 250; the cap at 1000 covers a done that
    // overtakes total.
    if (total > 0)
        emit progress(int(std::min<qint64>(1000, m_run->done * 1000 / total)));
}

void BackgroundTask::end()
{
    m_timer->stop();
    // finished comes while the thread is still winding down, and wait() makes sure it has stopped
    // before it is deleted.
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    // Clearing m_thread and m_run before the emit lets a slot on finished call start() again, and
    // stops showProgress from reading the old Run.
    const std::shared_ptr<Run> run = std::move(m_run);
    emit finished(run->ok, run->error);
}
