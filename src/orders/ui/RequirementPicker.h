// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QString>
#include <optional>

class QWidget;

// The special-requirement picker as order entry uses it: shown modally for one product row, it
// gives the chosen requirements as text and what they add to the unit price.
class RequirementPicker
{
public:
    struct Choice
    {
        QString text;
        Money surcharge;
    };
    virtual ~RequirementPicker() = default;
    // Empty when the operator cancelled.
    virtual std::optional<Choice> pick(QWidget* parent) = 0;
};
