// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/BackgroundWork.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <memory>

bool runInBackground(QWidget* parent, const QString& label,
                     const std::function<bool(const DatabaseSnapshot::Progress& progress)>& work)
{
    // An empty cancel text gives no cancel button. The range 0..0 shows a busy bar until the first
    // progress report sets the maximum to 100.
    QProgressDialog dialog(label, QString(), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("dlgProgress"));
    dialog.setWindowTitle(QStringLiteral("请稍候"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.show();

    QPointer<QProgressDialog> shown(&dialog);
    // This runs on the worker thread. The update is posted to the dialog's thread with a queued
    // call, and the QPointer skips it if the dialog is already gone.
    const DatabaseSnapshot::Progress progress = [shown](qint64 done, qint64 total) {
        // Percent, so that files of any size fit the bar's int range.
        const int percent = total > 0 ? int(done * 100 / total) : 0;
        QMetaObject::invokeMethod(
            shown.data(),
            [shown, percent] {
                if (shown) {
                    shown->setMaximum(100);
                    shown->setValue(percent);
                }
            },
            Qt::QueuedConnection);
    };
    bool result = false;
    // `result` is captured by reference and read only after wait(), so the worker's write has
    // finished before the return.
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(progress); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The local loop keeps events moving until the thread's finished signal quits it.
    loop.exec();
    thread->wait();
    return result;
}
