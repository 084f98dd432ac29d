// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

struct AppContext;
class QWidget;

// What the voice screens say to the operator, in one way for all of them.
namespace VoiceScreenText {

// A message captioned "提示".
void say(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Warning);
// The Chinese message of a failed action, with the reason on a second line when there is one.
QString failure(const QString& message, const QString& reason);
// Where the prompt files' relative names start.
QString programFolder(const AppContext& context);

} // namespace VoiceScreenText
