// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Answers the next modal dialog of type `Dialog` as the user would, once it is open (the screen
// waits on it). A dialog of another type fails the test and is closed.
template <typename Dialog> void whenDialogOpens(std::function<void(Dialog*)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* open = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(open);
        if (!dialog) {
            ADD_FAILURE() << "expected dialog not open";
            if (auto* other = qobject_cast<QDialog*>(open))
                other->reject();
            return;
        }
        answer(dialog);
    });
}

// With QUORVEL_SCREENSHOTS naming a folder, saves what `window` shows there as `name`.png for a
// person to look at.
inline void saveGrab(QWidget* window, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS"))
        return;
    QApplication::processEvents();
    window->grab().save(qEnvironmentVariable("QUORVEL_SCREENSHOTS") + "/" + name + ".png");
}
