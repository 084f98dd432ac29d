// SPDX-License-Identifier: GPL-3.0-or-later
// The product's central job on the real main window: a call rings in on a simulated line, the
// line's call window pops up with the customer, the operator lifts and hangs up, and the call is
// logged with its recording.
#include "RunningProgram.h"
#include "common/WaveFile.h"
#include "telephony/ui/TfrmInCall.h"

#include <gtest/gtest.h>

TEST(EndToEnd, IncomingCallPopsUpTheCustomerAndIsLoggedWithItsRecording)
{
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm* main = program.main;
    TfrmInCall* window = program.telephony->callWindows()->window(0);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());

    // 王建国 of the sample shop calls line 0.
    program.box->startCall(0, "13905912345");
    program.run(400);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "来电号码13905912345... 线路1");
    EXPECT_EQ(window->customerName(), "王建国");
    EXPECT_TRUE(main->statusText(0).startsWith("线路1-")) << main->statusText(0).toStdString();

    program.box->handsetOffHook(0);
    program.run(200);
    program.run(6000);
    program.box->handsetOnHook(0);
    program.run(200);
    EXPECT_FALSE(window->isVisible());

    const QVariant callId = program.folder.scalar("select max(call_id) from call_info where preserve8 is null");
    ASSERT_TRUE(callId.isValid());
    EXPECT_EQ(program.folder
                  .scalar("select call_tel||'|'||cust_name||'|'||cust_id||'|'||call_type||'|'||status||'|'||"
                          "if_record||'|'||call_dur||'|'||line_no from call_info where call_id=?",
                          {callId})
                  .toString(),
              "13905912345|王建国|1|0|1|1|6|1");
    const QString recording =
        program.folder.scalar("select rec_file from call_info where call_id=?", {callId}).toString();
    EXPECT_EQ(recording, "wavefile/" + callId.toString() + ".wav"); // below the data program.folder
    const auto info = WaveFile::readInfo(program.folder.file(recording));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->durationMs, 6200);

    // A call without caller ID, picked up at the third ring, still brings up its window.
    for (int ring = 0; ring < 3; ++ring) {
        program.box->ring(0);
        program.run(4000);
    }
    EXPECT_FALSE(window->isVisible());
    program.box->handsetOffHook(0);
    program.run(200);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().startsWith("来电号码...")) << window->windowTitle().toStdString();
    EXPECT_EQ(window->customerName(), "未知");

    // The program closes during that call: it is finished and logged with its recording.
    program.run(3000);
    const QVariant before = program.folder.scalar("select count(*) from call_info");
    program.telephony.reset(); // the lines go before the main window, as in the program
    EXPECT_EQ(program.folder.scalar("select count(*) from call_info").toInt(), before.toInt() + 1);
    EXPECT_EQ(program.folder
                  .scalar("select call_tel||'|'||status||'|'||if_record from call_info "
                          "where call_id=(select max(call_id) from call_info)")
                  .toString(),
              "|1|1");
}
