// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextCodec.h"
#include "telephony/EngineRig.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a log that was never
// written reads back as empty and the read itself cannot fail the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DebugLog, EventsAreLoggedInGbkOnlyWhenDebugIsOn)
{
    EngineRig t;
    t.box.ring(0);
    t.run(200);
    EXPECT_FALSE(QFile::exists(t.data.file("debug.log")));

    // Debug is switched on through the running engine's settings with no restart, and each later
    // event adds one timestamped line.
    t.engine->settings().debug = 1;
    t.box.callerNumber(0, "13812345678");
    t.run(200);
    t.box.stopCall(0);
    t.run(200);
    const QByteArray bytes = readAll(t.data.file("debug.log"));
    const TextCodec::DecodeResult text = TextCodec::decodeGbk(bytes);
    // Asserting on ok stops the test before the text is compared when the bytes are not valid GBK.
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.text, "2026-01-05 09:00:00 来电号码13812345678\n"
                         "2026-01-05 09:00:00 对方停止呼叫\n");
}

TEST(DebugLog, EmptiedOnlyOnceLargerThanTheLimit)
{
    const QByteArray line = TextCodec::encodeGbk("2026-01-05 09:00:00 来电响铃\n").bytes;
    struct Case
    {
        qint64 size;
        qint64 expected;
    };
    // The cases sit around the limit. Logs of SizeLimit-1 or exactly SizeLimit bytes are appended
    // to, so each grows by one line. Only a log of SizeLimit+1 bytes is emptied first, which
    // leaves just the new line.
    for (const Case c : {Case{DebugLog::SizeLimit - 1, DebugLog::SizeLimit - 1 + line.size()},
                         Case{DebugLog::SizeLimit, DebugLog::SizeLimit + line.size()},
                         Case{DebugLog::SizeLimit + 1, line.size()}}) {
        EngineRig t;
        t.engine->settings().debug = 1;
        QFile log(t.data.file("debug.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        // Resizing pads the file to the case's size without writing any real lines.
        ASSERT_TRUE(log.resize(c.size));
        log.close();
        t.engine->WriteDebugLog("来电响铃");
        EXPECT_EQ(QFileInfo(log).size(), c.expected) << "log of " << c.size << " bytes";
        // Whether the log was kept or emptied, the new line is always the last thing in it.
        EXPECT_TRUE(readAll(log.fileName()).endsWith(line));
    }
}
