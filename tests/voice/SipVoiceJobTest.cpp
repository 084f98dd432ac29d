// SPDX-License-Identifier: GPL-3.0-or-later
// A voice job on a SIP line, in real time on the in-process network: the line dials the
// customer, the far side answers and hears the job's recording, and the job is delivered.
#include "sip/SipRig.h"

#include "voice/OutboundCalls.h"
#include "voice/VoiceLineServices.h"

TEST(SipVoiceJob, TheCustomerAnswersAndHearsTheRecording)
{
    VoiceLineServices services;
    SipRig rig(SipRig::Options{1, QStringLiteral("127.0.0.1"), 0, true, &services});
    ASSERT_TRUE(rig.started);
    const QString advert = rig.data.file(QStringLiteral("advert.wav"));
    writeToneFile(advert, 700, 2500);
    rig.data.exec(QStringLiteral("insert into cust_info(cust_id,cust_name) values(7,'张三')"));
    rig.data.exec(QStringLiteral("insert into cust_phone(tel,cust_id,type) values('13900000001',7,1)"));
    rig.data.exec(QStringLiteral("insert into speech_out(cust_id,content,state,lines) values(7,?,0,'1')"),
                  {advert});
    const QString heard = rig.data.file(QStringLiteral("heard.wav"));
    rig.network.recordAnswersTo(heard);

    services.outbound().RunVoiceJobs(*rig.engine); // the job timer's tick
    ASSERT_EQ(rig.engine->line(0).LineState, LineStateCode::DiallingVoiceJob);
    ASSERT_TRUE(
        rig.waitFor([&] { return rig.network.incoming() && rig.network.isTalking(rig.network.incoming()); }));
    EXPECT_EQ(rig.network.incomingUser(), QStringLiteral("13900000001"));
    // The recording has played: the line hangs up and the call is logged.
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1; }, 15000));
    EXPECT_TRUE(rig.waitFor([&] { return rig.network.hasEnded(rig.network.incoming()); }));
    EXPECT_TRUE(rig.rows().first().startsWith(QStringLiteral("type=1 status=1 tel=13900000001")))
        << rig.rows().first().toStdString();
    EXPECT_EQ(rig.data.scalar(QStringLiteral("select state||' '||acc_nbr from speech_out")).toString(),
              QStringLiteral("3 13900000001"));
    EXPECT_GT(toneShare(heard, 700), 0.2) << "the far side did not hear the recording";
}
