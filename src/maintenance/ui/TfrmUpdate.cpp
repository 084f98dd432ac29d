// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TfrmUpdate.h"

#include "common/ui/Prompter.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// Messages shared by the manual check, the server's check result and the download result.
const QString kCaption = QStringLiteral("提示");
const QString kNoServer = QStringLiteral("未设置升级服务器地址");
const QString kNetworkError = QStringLiteral("网络连接错误!");
const QString kNotVerified = QStringLiteral("更新文件校验失败，未安装。");
} // namespace

// OnlineUpdate reports back through its signals: check() ends in checked, download() ends in
// downloaded, and progress arrives in between.
TfrmUpdate::TfrmUpdate(OnlineUpdate& update, Clock& clock, std::function<void()> endProgram, QWidget* parent)
    : QDialog(parent), m_update(update), m_clock(clock), m_endProgram(std::move(endProgram))
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("软件更新"));
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setMinimumWidth(360);
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);
    m_check = new QPushButton(QStringLiteral("检查更新"), this);
    m_check->setObjectName(QStringLiteral("btCheck"));
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_check, 0, Qt::AlignRight);
    connect(m_check, &QPushButton::clicked, this, &TfrmUpdate::btCheckClick);
    connect(&m_update, &OnlineUpdate::checked, this, &TfrmUpdate::checked);
    connect(&m_update, &OnlineUpdate::downloaded, this, &TfrmUpdate::downloaded);
    connect(&m_update, &OnlineUpdate::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Sizes are capped far below the bar's range by the manifest.
        m_progress->setMaximum(int(total));
        m_progress->setValue(int(qMin(received, total)));
    });
}

TfrmUpdate::~TfrmUpdate()
{
    stopCheckTimer();
}

void TfrmUpdate::open(AppContext& context, QWidget* parent)
{
    const UpdateSetup setup = UpdateSetup::forRunningProgram(*context.values, *context.conf);
    if (setup.serverAddress.isEmpty()) {
        Prompter::instance().message(parent, kCaption, kNoServer);
        return;
    }
    // The HTTP client and the update live on the stack, and the window only holds references to
    // them. They are declared first, so they outlive the window.
    QtHttpClient http;
    OnlineUpdate update(http, *context.processRunner, setup);
    // Leaving the event loop ends the program the careful way: the lines finish as it shuts down.
    TfrmUpdate window(
        update, *context.clock, [] { QCoreApplication::exit(0); }, parent);
    // Blocks until the window closes; the update and the client are destroyed on return.
    execWindowModal(window);
}

void TfrmUpdate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The automatic check is scheduled only once: no timer is pending and the button is still
    // enabled, so showing the window again after a check starts nothing.
    if (!m_checkTimer && m_check->isEnabled())
        m_checkTimer = m_clock.startTimer(CheckDelayMs, [this] { btCheckClick(); });
}

void TfrmUpdate::stopCheckTimer()
{
    if (m_checkTimer)
        m_clock.stopTimer(*std::exchange(m_checkTimer, std::nullopt));
}

void TfrmUpdate::tell(const QString& text)
{
    Prompter::instance().message(this, kCaption, text);
}

void TfrmUpdate::btCheckClick()
{
    // Cancels a pending automatic check, so a click within the first second does not lead to a
    // second check.
    stopCheckTimer();
    // One check per window: the button stays disabled.
    m_check->setEnabled(false);
    m_update.check();
}

void TfrmUpdate::checked(OnlineUpdate::CheckResult result)
{
    // After an error the window stays open with the button disabled; only UpToDate closes it, as
    // rejected.
    switch (result) {
    case OnlineUpdate::CheckResult::NoServerAddress:
        tell(kNoServer);
        return;
    case OnlineUpdate::CheckResult::NetworkError:
        tell(kNetworkError);
        return;
    case OnlineUpdate::CheckResult::NotVerified:
        tell(kNotVerified);
        return;
    case OnlineUpdate::CheckResult::UpToDate:
        tell(QStringLiteral("没有找到比当前更新的软件版本！"));
        done(QDialog::Rejected);
        return;
    case OnlineUpdate::CheckResult::NewerVersion:
        // Declining leaves the window open and nothing is downloaded; m_cancelled is reset before
        // each download so that a new download's status is not taken for a cancelled one.
        if (!Prompter::instance().ask(this, kCaption, QStringLiteral("已有更新版本的软件，需要更新吗？")))
            return;
        m_cancelled = false;
        m_status->setText(QStringLiteral("正在下载更新软件..."));
        m_update.download();
        return;
    }
}

void TfrmUpdate::downloaded(OnlineUpdate::DownloadResult result)
{
    // The status is set before any result is handled, so a Cancelled result shows only "已取消, 请关闭"
    // and no message box.
    m_status->setText(m_cancelled ? QStringLiteral("已取消, 请关闭") : QStringLiteral("完毕"));
    switch (result) {
    case OnlineUpdate::DownloadResult::Complete:
        installDownload();
        return;
    case OnlineUpdate::DownloadResult::NetworkError:
        tell(kNetworkError);
        return;
    case OnlineUpdate::DownloadResult::NotVerified:
        tell(kNotVerified);
        return;
    case OnlineUpdate::DownloadResult::WriteError:
        tell(m_update.detail());
        return;
    case OnlineUpdate::DownloadResult::Cancelled:
        return;
    }
}

void TfrmUpdate::installDownload()
{
    // Installed and NotInstalled both show their status and then end the program; PackageReady
    // shows the install command from detail() and keeps the program running.
    switch (m_update.install()) {
    case OnlineUpdate::InstallResult::Installed:
        m_status->setText(QStringLiteral("更新成功,请重新启动软件!"));
        break;
    case OnlineUpdate::InstallResult::NotInstalled:
        m_status->setText(QStringLiteral("更新失败，请重启软件!"));
        break;
    case OnlineUpdate::InstallResult::PackageReady:
        tell(QStringLiteral("更新软件包已下载并通过校验，请在终端中执行以下命令安装：\n") +
             m_update.detail());
        return;
    }
    tell(m_status->text());
    m_endProgram();
}

bool TfrmUpdate::mayClose()
{
    // Only a running download holds the window; in every other state it closes at once.
    if (m_update.state() != OnlineUpdate::State::Downloading)
        return true;
    if (Prompter::instance().ask(this, kCaption, QStringLiteral("正在下载, 要取消更新？"))) {
        m_cancelled = true;
        m_status->setText(QStringLiteral("正在取消,请稍候"));
        m_update.cancel();
    }
    // The window stays open even after the user agrees to cancel: the cancel is only requested,
    // and the status tells the user to close it once downloaded reports the end.
    return false;
}

void TfrmUpdate::reject()
{
    if (mayClose())
        QDialog::reject();
}
