// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// A page a subsystem offers to the workspace: the name of the workspace action that opens it and
// how to make it (created on first use, parented to the workspace's page stack). The app layer
// registers the pages; the workspace places them.
struct WorkspacePage
{
    QString actionName;
    std::function<QWidget*(QWidget* parent)> make;
};
using WorkspacePages = QList<WorkspacePage>;
