// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

// With QUORVEL_SCREENSHOTS naming a folder, saves the whole screen there as `name`.png for a
// person to look at (run the test under a real window system, Xvfb at the counter's 1366x768).
inline void saveScreenshot(const QString& name)
{
    if (!qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS"))
        return;
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(); // the window system maps and paints what was just shown
    QApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("QUORVEL_SCREENSHOTS") + "/" +
                                                      name + ".png");
}
