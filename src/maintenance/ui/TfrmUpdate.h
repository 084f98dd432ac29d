// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "maintenance/OnlineUpdate.h"

#include <QDialog>
#include <functional>
#include <optional>

struct AppContext;
class QLabel;
class QProgressBar;
class QPushButton;

// "软件更新": one second after it opens (or on "检查更新") it asks the update server for a newer
// version, offers it, downloads it with a progress bar and installs it; after an install the
// program ends so that the next start runs the new version. While a download runs, closing the
// window asks whether to cancel it.
class TfrmUpdate : public QDialog
{
    Q_OBJECT
public:
    // `endProgram` is called after an install (or a failed swap), once the user has read why.
    TfrmUpdate(OnlineUpdate& update, Clock& clock, std::function<void()> endProgram,
               QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    // "软件在线升级": the window for the running program, or "未设置升级服务器地址" when conf.ini
    // names no update server.
    static void open(AppContext& context, QWidget* parent);

    void btCheckClick();
    // The close box and Esc come here too: while a download runs the window asks and stays.
    void reject() override;

    static constexpr int CheckDelayMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void checked(OnlineUpdate::CheckResult result);
    void downloaded(OnlineUpdate::DownloadResult result);
    void installDownload();
    // True when the window may close; asks while a download runs.
    bool mayClose();
    void stopCheckTimer();
    void tell(const QString& text);

    OnlineUpdate& m_update;
    Clock& m_clock;
    std::function<void()> m_endProgram;
    std::optional<Clock::TimerId> m_checkTimer;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_check = nullptr;
    bool m_cancelled = false;
};
