// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QUrl;
class QWidget;

// "使用手册": opens the user manual in the desktop's default browser. A manual that is missing,
// or that no program takes, is reported in a message.
namespace ManualLauncher {

// What hands a URL to the desktop; true when a program took it. Tests install their own so that
// nothing opens; an empty opener restores the desktop's.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

// Opens the manual at `manualPath` (found with findUserManual beside the running program when
// empty); false when it is missing or could not be opened, after telling the user.
bool open(QWidget* parent, const QString& manualPath = {});

} // namespace ManualLauncher
