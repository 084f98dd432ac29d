// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/ManualLauncher.h"

#include "app/UserManual.h"
#include "common/ui/Prompter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace ManualLauncher {

namespace {
UrlOpener& installedOpener()
{
    // Created on first use and empty until setUrlOpener installs one.
    static UrlOpener opener;
    return opener;
}
} // namespace

void setUrlOpener(UrlOpener opener)
{
    installedOpener() = std::move(opener);
}

bool open(QWidget* parent, const QString& manualPath)
{
    // An empty argument means the manual is searched for beside the running executable.
    const QString path = manualPath.isEmpty() ? findUserManual(QCoreApplication::applicationDirPath()) : manualPath;
    // An empty result or a path that is not a regular file (a folder, say) gets the missing-manual
    // message.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Prompter::instance().message(parent, QStringLiteral("提示"),
                                     QStringLiteral("找不到使用手册，请重新安装本软件。"), QMessageBox::Warning);
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const UrlOpener& opener = installedOpener();
    // An installed opener replaces the desktop call completely.
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        Prompter::instance().message(parent, QStringLiteral("提示"),
                                     QStringLiteral("无法打开使用手册") + path +
                                         QStringLiteral("，请检查系统是否设置了默认的网页浏览器。"),
                                     QMessageBox::Warning);
    return opened;
}

} // namespace ManualLauncher
