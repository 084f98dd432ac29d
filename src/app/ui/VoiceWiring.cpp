// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/VoiceWiring.h"

#include "app/MainActions.h"
#include "app/ui/CallLogWiring.h"
#include "app/ui/TMainForm.h"
#include "core/AppContext.h"
#include "data/Keys.h"
#include "telephony/EngineStartup.h"
#include "telephony/LineEngine.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "voice/ui/TfrmSpeechBox.h"
#include "voice/ui/TfrmSpeechLead.h"
#include "voice/ui/TfrmSpeechOut.h"

#include <QPointer>

namespace {

VoiceScreenHooks voiceScreenHooks(AppContext& context, TMainForm& mainForm, TelephonyWorkspace& telephony)
{
    VoiceScreenHooks hooks;
    TelephonyWorkspace* lines = &telephony;
    // The list is built on each call, so it reflects the engine at that time and is empty while no
    // engine runs.
    hooks.lineNumbers = [lines] {
        QList<int> numbers;
        if (LineEngine* engine = lines->engine())
            for (int line = 0; line < engine->LineCount(); ++line)
                numbers.append(engine->line(line).LineNo);
        return numbers;
    };
    const QSqlDatabase db = context.db();
    hooks.nextBoxId = [lines, db] {
        // The largest id stored wins too: a mailbox made before the lines started.
        const int stored = Keys::nextKey(db, KeyColumn::SpeechBox).value_or(1);
        EngineStartup* startup = lines->startup();
        if (!startup)
            return stored;
        // Ids are taken from the startup until one reaches the stored key, and each take consumes
        // an id. For example, with stored 7 and the startup at 3, the ids 3 to 6 are discarded and
        // 7 is returned.
        int id = startup->TakeNextBoxId();
        while (id < stored)
            id = startup->TakeNextBoxId();
        return id;
    };
    // The recordings folder is borrowed from the call log hooks, so both use the same folder.
    hooks.recordingsFolder = callLogHooks(context, mainForm, telephony).recordingsFolder;
    QPointer<TMainForm> main(&mainForm);
    // The QPointer keeps a hook that runs after the main window is gone from touching it.
    hooks.todayChanged = [main] {
        if (main)
            reloadTodayCalls(*main);
    };
    return hooks;
}

} // namespace

void wireVoiceScreens(AppContext& context, TMainForm& mainForm, TelephonyWorkspace& telephony)
{
    // The handlers keep a pointer to `context` and a reference to `mainForm`, so both must outlive
    // the handlers.
    AppContext* ctx = &context;
    mainForm.setHandler(MainAction::SpeechLead, [&mainForm, ctx] {
        mainForm.openDocument(QStringLiteral("frmSpeechLead"), [ctx] { return new TfrmSpeechLead(*ctx); });
    });
    // The hooks are built once and copied into both handlers. They hold a pointer to `telephony`,
    // which must therefore outlive the main window's use of them.
    const VoiceScreenHooks hooks = voiceScreenHooks(context, mainForm, telephony);
    mainForm.setHandler(MainAction::SpeechBox, [&mainForm, ctx, hooks] {
        mainForm.openDocument(QStringLiteral("frmSpeechBox"), [ctx, hooks] { return new TfrmSpeechBox(*ctx, hooks); });
    });
    mainForm.setHandler(MainAction::SpeechOut, [&mainForm, ctx, hooks] {
        mainForm.openDocument(QStringLiteral("frmSpeechOut"), [ctx, hooks] { return new TfrmSpeechOut(*ctx, hooks); });
    });
}
