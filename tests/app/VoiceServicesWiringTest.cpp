// SPDX-License-Identifier: GPL-3.0-or-later
// The program's lines come with the voice menu and the mailboxes: the line menu switches a line
// to its mailbox, and a caller on that line leaves a message that lands in call_info with its
// recording.
#include "RunningProgram.h"
#include "app/ui/LineButtonBar.h"
#include "common/WaveFile.h"
#include "telephony/LineEngine.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Runs the program until the line plays `file` (a base name); false when it does not in time.
bool runUntilPlaying(RunningProgram& program, const QString& file, int limitMs = 60000)
{
    for (int ms = 0; ms < limitMs; ms += 200) {
        if (program.box->playingFile(0).endsWith("/" + file + ".wav"))
            return true;
        program.run(200);
    }
    return false;
}

} // namespace

TEST(VoiceServicesWiring, MailboxSwitchedOnFromTheLineMenuTakesAMessage)
{
    RunningProgram program;
    ASSERT_TRUE(program.start());
    LineButtonBar& bar = program.main->lineBar();
    QAction* mailbox = bar.openLineMenu(0)->findChild<QAction*>("actMailbox");
    ASSERT_NE(mailbox, nullptr);
    EXPECT_TRUE(mailbox->isEnabled());
    EXPECT_NE(mailbox->toolTip(), "此功能将在后续版本提供");
    bar.toggleService(0, LineMenu::Service::Mailbox);
    EXPECT_EQ(program.telephony->engine()->line(0).SpeechMode, 2);
    EXPECT_EQ(
        program.folder.scalar("select conf_value from sysconfig where line_no=1 and conf_id=12").toInt(), 2);

    const int boxId = program.telephony->engine()->line(0).LineBoxId;
    ASSERT_GT(boxId, 0);
    program.box->startCall(0, "13905912345");
    ASSERT_TRUE(runUntilPlaying(program, "mailbox_greeting"));
    ASSERT_TRUE(runUntilPlaying(program, "menu_leave_message"));
    program.box->dtmf(0, "1");
    ASSERT_TRUE(runUntilPlaying(program, "record_after_tone"));
    for (int ms = 0;
         ms < 20000 && program.telephony->engine()->line(0).LineState != LineStateCode::RecordingMessage;
         ms += 200)
        program.run(200);
    program.run(3000);
    program.box->dtmf(0, "#");
    program.run(200);

    const QVariant callId =
        program.folder.scalar("select max(call_id) from call_info where call_type=2 and box_id=?", {boxId});
    ASSERT_TRUE(callId.isValid());
    EXPECT_EQ(
        program.folder
            .scalar("select call_tel||'|'||status||'|'||if_record from call_info where call_id=?", {callId})
            .toString(),
        "13905912345|0|1");
    const QString recording =
        program.folder.scalar("select rec_file from call_info where call_id=?", {callId}).toString();
    const auto info = WaveFile::readInfo(program.folder.file(recording));
    ASSERT_TRUE(info.has_value());
    EXPECT_NEAR(info->durationMs, 3200, 200);
}
