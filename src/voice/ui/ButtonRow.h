// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QPushButton;
class QWidget;

// One button of a screen's row of buttons: its object name, caption and what a click does.
struct ButtonSpec
{
    const char* name;
    const char* caption; // UTF-8
    std::function<void()> clicked;
};

// Adds the buttons to `row` in order, as children of `parent`; none takes Enter for itself.
// Returns the last one added.
QPushButton* addButtons(QWidget* parent, QBoxLayout* row, std::initializer_list<ButtonSpec> buttons);
