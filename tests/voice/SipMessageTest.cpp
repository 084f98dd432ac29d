// SPDX-License-Identifier: GPL-3.0-or-later
// The voice menu on a SIP line, in real time on the in-process network: the caller hears the
// shop's own prompts, chooses by RFC 4733 keys, leaves a message and ends it with "#" sent by
// SIP INFO.
#include "sip/SipRig.h"

#include "common/PasswordHash.h"
#include "common/WaveFile.h"
#include "voice/VoiceLineServices.h"

namespace {

// The shop has recorded short prompts of its own in place of the shipped ones it plays here.
void replacePrompts(SipRig& rig)
{
    const struct
    {
        int fileId;
        const char* name;
    } own[] = {
        {0, "welcome"}, {-1, "menu_message_system"}, {-2, "menu_leave_message"}, {-4, "record_after_tone"}};
    for (const auto& prompt : own) {
        const QString relative = QStringLiteral("speech_files/own_%1.wav").arg(QLatin1String(prompt.name));
        writeToneFile(rig.data.file(relative), 600, 500);
        rig.data.exec(QStringLiteral("update speech_files set file_name=? where file_id=?"),
                      {relative, prompt.fileId});
    }
}

} // namespace

TEST(SipVoiceMenu, CallerLeavesAMessageByKeys)
{
    VoiceLineServices services;
    SipRig rig(SipRig::Options{1, QStringLiteral("127.0.0.1"), 0, true, &services});
    ASSERT_TRUE(rig.started);
    replacePrompts(rig);
    rig.data.exec(QStringLiteral("insert into speech_box(box_id,box_name,part_no,password,ring_num,box_type,"
                                 "file_id,line_no) values(1,'前台','8001',?,2,0,1,1)"),
                  {PasswordHash::hash(QStringLiteral("1234"))});
    LineRecord& line = rig.engine->line(0);
    line.SpeechMode = 1;
    line.LineBoxId = 1;

    LinphoneCall* call =
        rig.network.call(QStringLiteral("201"), rig.boxPort(), QStringLiteral("13812345678"));
    ASSERT_TRUE(call);
    // The box answers with the welcome, then offers the first level ("9": the message system).
    ASSERT_TRUE(rig.waitFor([&] { return rig.network.isTalking(call); }));
    ASSERT_TRUE(rig.waitFor([&] { return line.VoiceStep == VoiceSteps::Menu; }));
    rig.network.sendDtmf(call, '9', false);
    ASSERT_TRUE(rig.waitFor([&] { return line.CurrentNodeName == QStringLiteral("转留言系统"); }));
    rig.network.sendDtmf(call, '1', false);
    ASSERT_TRUE(rig.waitFor([&] { return line.LineState == LineStateCode::RecordingMessage; }));

    const QString voice = rig.data.file(QStringLiteral("voice.wav"));
    writeToneFile(voice, 1000, 1500);
    ASSERT_TRUE(rig.network.play(call, voice));
    QTest::qWait(1700);
    rig.network.sendDtmf(call, '#', true); // by SIP INFO
    ASSERT_TRUE(rig.waitFor([&] { return rig.rows().size() == 1 && rig.network.hasEnded(call); }));

    EXPECT_EQ(rig.rows(), QStringList{QStringLiteral("type=2 status=0 tel=13812345678 rec=1 line=1")});
    EXPECT_EQ(rig.data.scalar(QStringLiteral("select box_id||'|'||remark from call_info")).toString(),
              QStringLiteral("1|\r转留言系统\r留言"));
    const QString recording = rig.recordingOf(0);
    const auto info = WaveFile::readInfo(recording);
    ASSERT_TRUE(info.has_value()) << recording.toStdString();
    EXPECT_GT(info->durationMs, 1000);
    EXPECT_GT(toneShare(recording, 1000), 0.2) << "the caller's words are missing from the message";
}
