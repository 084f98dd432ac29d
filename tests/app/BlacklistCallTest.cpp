// SPDX-License-Identifier: GPL-3.0-or-later
// A customer put on the blacklist from the customer screens is refused by the line engine on the
// real main window: the call is rejected, never pops up, and is logged as rejected.
#include "RunningProgram.h"
#include "app/ui/CustomersWiring.h"
#include "customers/CustomerRecords.h"
#include "telephony/LineEngine.h"
#include "telephony/ui/TfrmInCall.h"

#include <gtest/gtest.h>

TEST(EndToEnd, BlacklistedCustomerIsRejectedAndLoggedAsRejected)
{
    RunningProgram program;
    // 王建国 of the sample shop goes on the blacklist through the customer operation.
    const int custId = program.folder.scalar("select cust_id from cust_phone where Tel='13905912345'").toInt();
    ASSERT_TRUE(AddCustomerToSpecialList(program.folder.db(), custId, SpecialList::Blacklist));
    ASSERT_TRUE(program.start({{}, [](AppContext& context, TMainForm& main) { wireCustomers(context, main); }}));
    program.telephony->engine()->line(0).RejectEnabled = true;

    program.box->startCall(0, "13905912345");
    program.run(400);
    program.run(400);
    program.run(400);
    EXPECT_FALSE(program.telephony->callWindows()->window(0)->isVisible());
    EXPECT_FALSE(program.box->isCalling(0));
    const QVariant callId = program.folder.scalar("select max(call_id) from call_info where preserve8 is null");
    ASSERT_TRUE(callId.isValid());
    // status 2: rejected; nobody talked and nothing was recorded.
    EXPECT_EQ(program.folder.scalar("select call_tel||'|'||status||'|'||if_record||'|'||call_dur from call_info "
                            "where call_id=?",
                            {callId})
                  .toString(),
              "13905912345|2|0|0");
    program.telephony.reset();
}
