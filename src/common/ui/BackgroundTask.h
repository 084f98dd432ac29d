// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Workbook.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QThread;
class QTimer;

// Long work (an import, an export) on a worker thread, so the windows stay workable: the work
// reports how far it has come through its Control and looks at the cancel flag now and then;
// the task passes the progress on to the screen ten times a second and says when it ended.
// Destroying the task cancels the work and waits for it.
class BackgroundTask : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<bool(const Workbook::Control& control, QString* error)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    // False when a work is still running.
    bool start(Work work);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

signals:
    // How far the work has come, 0 to 1000; not emitted before the work knows its total.
    void progress(int permille);
    // The work ended; `error` is its message when it failed or was cancelled.
    void finished(bool ok, const QString& error);

private:
    struct Run;
    void showProgress();
    void end();

    std::shared_ptr<Run> m_run;
    QThread* m_thread = nullptr;
    QTimer* m_timer = nullptr;
};
