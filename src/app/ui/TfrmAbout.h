// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class ProgramValues;

// The About window: product, version and company texts. The start-up also shows it for a
// moment as the splash.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    TfrmAbout(const ProgramValues& values, QWidget* parent = nullptr);
};
