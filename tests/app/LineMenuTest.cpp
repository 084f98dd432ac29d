// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LineMenu.h"
#include "LineEngineRig.h"
#include "common/DateText.h"

#include <gtest/gtest.h>

namespace {

using Service = LineMenu::Service;

TEST(LineMenu, TogglesStoreTheModeAndMarkTheCaption)
{
    struct Case
    {
        const char* title;
        int modeBefore;
        Service service;
        const char* captionBefore;
        int modeAfter;
        const char* captionAfter;
    };
    // Mode 0 is no service, 1 is the voice menu and 2 is the mailbox. The marker line replaces
    // whatever second line the caption had, "\r\n" comes out as "\n", and toggling the running
    // service off drops the marker.
    const Case cases[] = {
        {"start mailbox", 0, Service::Mailbox, " 空闲", 2, " 空闲\n [已启动信箱]"},
        {"stop mailbox", 2, Service::Mailbox, " 空闲\n [已启动信箱]", 0, " 空闲"},
        {"start voice menu", 0, Service::VoiceMenu, "通话中...", 1, "通话中...\n [已启动导航]"},
        {"mailbox replaces the running voice menu", 1, Service::Mailbox, " 空闲\n启动导航", 2,
         " 空闲\n [已启动信箱]"},
        {"voice menu replaces the running mailbox", 2, Service::VoiceMenu, " 空闲\r\n [已启动信箱]", 1,
         " 空闲\n [已启动导航]"},
    };
    // Toggling engine index 1 writes the rows of line_no 2, because the rig numbers channel c as
    // line c + 1.
    LineEngineRig rig;
    // Line 2 has its own rows; line 1's must stay as they are.
    rig.folder.exec(
        "insert into sysconfig(line_no,conf_id,conf_name,conf_value) values(1,12,'语音服务','0')");
    rig.folder.exec(
        "insert into sysconfig(line_no,conf_id,conf_name,conf_value) values(2,12,'语音服务','0')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        rig.engine->line(1).SpeechMode = c.modeBefore;
        // The mode is set on the line before each toggle, but the database row carries over from
        // case to case.
        const auto result = LineMenu::toggle(*rig.engine, 1, c.service, c.captionBefore);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.speechMode, c.modeAfter);
        EXPECT_EQ(rig.engine->line(1).SpeechMode, c.modeAfter);
        EXPECT_EQ(result.caption, c.captionAfter);
        // After every case the line's conf_id 12 row holds the same mode as the engine.
        EXPECT_EQ(
            rig.folder.scalar("select conf_value from sysconfig where line_no=2 and conf_id=12").toInt(),
            c.modeAfter);
    }
    EXPECT_EQ(rig.folder.scalar("select conf_value from sysconfig where line_no=1 and conf_id=12").toString(),
              "0");
    EXPECT_EQ(
        rig.folder.scalar("select conf_value from sysconfig where line_no=-1 and conf_id=12").toString(),
        "0");
}

TEST(LineMenu, AFailedStoreChangesNeitherTheLineNorItsRows)
{
    LineEngineRig rig;
    // Rows 9 to 14 exist, so the toggle reaches conf_id 14 after it has already written conf_id 12
    // in the same store.
    for (int confId = 9; confId <= 14; ++confId)
        rig.folder.exec("insert into sysconfig(line_no,conf_id,conf_name,conf_value) values(2,?,'x','0')",
                        {confId});
    // The line's own number is stored after its voice service: refusing it must undo the mode.
    rig.folder.exec("create trigger refuse_own_number before update on sysconfig when new.conf_id=14 "
                    "begin select raise(abort, 'disk full'); end");
    // The trigger aborts the update of conf_id 14, so the earlier write of the mode has to be
    // rolled back.
    const auto result = LineMenu::toggle(*rig.engine, 1, Service::Mailbox, " 空闲");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("disk full")) << result.error.toStdString();
    // The in-memory mode is restored too, not only the database row.
    EXPECT_EQ(rig.engine->line(1).SpeechMode, 0);
    EXPECT_EQ(rig.folder.scalar("select conf_value from sysconfig where line_no=2 and conf_id=12").toString(),
              "0");
    // The connection is usable afterwards: no transaction left open.
    rig.folder.exec("drop trigger refuse_own_number");
    // This succeeds only if the failed attempt ended its transaction, and it writes 2 for the
    // mailbox.
    EXPECT_TRUE(LineMenu::toggle(*rig.engine, 1, Service::Mailbox, " 空闲").ok);
    EXPECT_EQ(rig.folder.scalar("select conf_value from sysconfig where line_no=2 and conf_id=12").toString(),
              "2");
}

TEST(LineMenu, AToggleThatChangedNoRowIsNotReportedAsDone)
{
    LineEngineRig rig;
    rig.folder.exec("delete from sysconfig where line_no=2");
    rig.engine->line(1).SpeechMode = 0;
    const auto result = LineMenu::toggle(*rig.engine, 1, Service::Mailbox, " 空闲");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(rig.engine->line(1).SpeechMode, 0);
}

TEST(LineMenu, LatestCallOfToday)
{
    TempDataFolder folder;
    const QDate today(2026, 3, 2);
    const auto add = [&](int id, const QDateTime& start, int lineNo, const char* tel, int type) {
        folder.exec("insert into call_info(call_id,start_time,line_no,call_tel,call_type) values(?,?,?,?,?)",
                    {id, DateText::toDbText(start), lineNo, tel, type});
    };
    add(1, QDateTime(today.addDays(-1), QTime(23, 59, 59)), 1, "yesterday", 0);
    add(2, QDateTime(today, QTime(0, 0)), 1, "first", 0);
    add(3, QDateTime(today, QTime(9, 30)), 1, "latest", 1);
    add(4, QDateTime(today, QTime(10, 0)), 2, "other line", 0);
    add(5, QDateTime(today.addDays(1), QTime(0, 0)), 1, "tomorrow", 0);

    // The second argument is the stored line_no, not an engine index.
    const auto call = LineMenu::latestCallToday(folder.db(), 1, today);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->callTel, "latest");
    EXPECT_EQ(call->callType, 1);
    EXPECT_EQ(call->lineNo, 1);
    EXPECT_FALSE(LineMenu::latestCallToday(folder.db(), 3, today).has_value());
    EXPECT_EQ(LineMenu::latestCallToday(folder.db(), 1, today.addDays(-2)), std::nullopt);
}

} // namespace
