// SPDX-License-Identifier: GPL-3.0-or-later
// Faults around a call: special lists that cannot be read, and the files a line writes staying
// private whatever the umask.
#include "telephony/EngineRig.h"

#include "common/TextCodec.h"
#include "telephony/CallRecoveryFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString Caller = QStringLiteral("13812345678");

QString debugLog(const EngineRig& t)
{
    QFile file(t.data.file("debug.log"));
    return file.open(QIODevice::ReadOnly) ? TextCodec::decodeGbk(file.readAll()).text : QString();
}

} // namespace

// The special lists cannot be read. A caller who may have asked not to be recorded is not
// recorded. A caller who may be blacklisted is not rejected (a rejection answers the line and
// would turn every customer away while the database is unwell): the call rings on for the
// operator to decide. Either way the operator sees why in the status bar for as long as the call
// lasts, and debug.log keeps it with the debug setting off.
TEST(SpecialListFault, UnreadableListsFailClosedAndAreShown)
{
    struct Case
    {
        const char* name;
        bool blacklistOn;
        QString shown;
        QString row;
    };
    const Case cases[] = {
        {"blacklist", true, "线路1查询黑名单失败（未自动拒接）：",
         "1 type=0 status=1 tel=" + Caller + " cust=-999/未知 loc=未知 rec=0 dur=2 line=1"},
        {"no-record list", false, "线路1查询不录音名单失败（本次通话不录音）：",
         "1 type=0 status=1 tel=" + Caller + " cust=-999/未知 loc=未知 rec=0 dur=2 line=1"},
    };
    for (const Case& c : cases) {
        EngineRig t;
        t.data.exec("insert into spec_phone(Tel, type) values(?, 2)", {Caller});
        t.line().RejectEnabled = c.blacklistOn;
        t.line().AutoRecord = c.blacklistOn ? 0 : 1; // one list asked per case
        t.data.exec("alter table spec_phone rename to spec_phone_away");
        t.box.startCall(0, Caller);
        t.run(400);
        t.box.handsetOffHook(0);
        t.run(200);
        t.run(2000);
        const QString status = t.display.statusHistory.last();
        EXPECT_TRUE(status.contains(c.shown)) << c.name << ": " << status.toStdString();
        t.box.handsetOnHook(0);
        t.run(200);
        EXPECT_EQ(t.rows(), QStringList{c.row}) << c.name;
        EXPECT_FALSE(t.driverCalls().contains("offHook")) << c.name << ": rejected";
        EXPECT_TRUE(debugLog(t).contains(c.shown)) << c.name;
        EXPECT_FALSE(t.display.statusHistory.last().contains(c.shown)) << c.name << ": gone with the call";
    }
}

// debug.log, the recordings and the recovery file are 0600 whatever the umask.
TEST(LineFiles, ArePrivateWhateverTheUmask)
{
    for (const mode_t mask : {mode_t(000), mode_t(022)}) {
        const mode_t before = ::umask(mask);
        {
            EngineRig t;
            t.engine->settings().debug = 1;
            t.data.exec("alter table call_info rename to call_info_away"); // the row has to wait
            t.box.startCall(0, Caller);
            t.run(400);
            t.box.handsetOffHook(0);
            t.run(1200);
            t.box.handsetOnHook(0);
            t.run(200);
            for (const QString& name : {QStringLiteral("debug.log"), QStringLiteral("wavefile/1.wav"),
                                        QString::fromLatin1(CallRecoveryFile::FileName)}) {
                const QFileInfo file(t.data.file(name));
                ASSERT_TRUE(file.exists()) << name.toStdString();
                EXPECT_EQ(file.permissions() & QFileDevice::Permissions::fromInt(0x7077),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    << name.toStdString() << " under umask " << std::oct << mask;
            }
        }
        ::umask(before);
    }
}
