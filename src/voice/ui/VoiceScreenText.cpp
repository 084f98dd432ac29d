// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/VoiceScreenText.h"

#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"

// Goes through the shared Prompter instead of a QMessageBox of its own, so whichever prompter is
// installed decides how the message is shown.
void VoiceScreenText::say(QWidget* parent, const QString& text, QMessageBox::Icon icon)
{
    Prompter::instance().message(parent, QStringLiteral("提示"), text, icon);
}

QString VoiceScreenText::failure(const QString& message, const QString& reason)
{
    // With an empty reason, the message comes back alone; otherwise the reason follows it after
    // one newline.
    return reason.isEmpty() ? message : message + u'\n' + reason;
}

QString VoiceScreenText::programFolder(const AppContext& context)
{
    // A context without program values gives an empty folder instead of reading through a null
    // pointer.
    return context.values ? context.values->ProgramFolder : QString();
}
