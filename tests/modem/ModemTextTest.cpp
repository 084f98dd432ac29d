// SPDX-License-Identifier: GPL-3.0-or-later
// What a modem's text means: caller ID in the forms modems print it, however the port cuts it; the
// [modem] settings and their refusal; the sound codings a modem records in.
#include "common/IniFile.h"
#include "common/WaveFile.h"
#include "telephony/CallerIdParser.h"
#include "telephony/ModemLines.h"
#include "telephony/ModemSettings.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The callers the bytes announce, read as the box reads its port: chunk by chunk, line by line.
std::vector<CallerId> callersIn(const std::vector<QByteArray>& chunks)
{
    // ModemLines keeps an unfinished line between chunks, and the parser returns a caller only on
    // some lines.
    ModemLines lines;
    CallerIdParser parser;
    std::vector<CallerId> callers;
    for (const QByteArray& chunk : chunks)
        for (const QString& line : lines.feed(chunk))
            if (auto caller = parser.takeLine(line))
                callers.push_back(*caller);
    return callers;
}

} // namespace

TEST(CallerIdParser, ReadsEveryFormModemsPrint)
{
    struct Case
    {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<CallerId> callers;
    };
    const CallerId wang{"13905912345", "WANG", "0321", "1405"};
    // A caller is reported when its NMBR line arrives, so a NAME after it is dropped and a NAME
    // before it is kept. P and O pass through as they are, separators are stripped, noise lines
    // are ignored, and a bad checksum or a number with letters yields no caller.
    const std::vector<Case> cases{
        {"formatted block between the rings",
         {"\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 13905912345\r\nNAME = WANG\r\n\r\nRING\r\n"},
         {{"13905912345", "", "0321", "1405"}}},
        {"single line", {"DATE=0321 TIME=1405 NMBR=13905912345 NAME=WANG\r\n"}, {wang}},
        {"withheld", {"DATE = 0321\r\nTIME = 1405\r\nNMBR = P\r\n"}, {{"P", "", "0321", "1405"}}},
        {"not available", {"NMBR=O\r\n"}, {{"O", "", "", ""}}},
        {"international with separators", {"NMBR = +86 139-0591-2345\r\n"}, {{"+8613905912345", "", "", ""}}},
        {"garbage between the lines",
         {"DATE = 0321\r\n\x7f#@!~~\r\nOK\r\nTIME = 1405\r\n\xff\xfe\r\nNMBR = 13905912345\r\n"},
         {{"13905912345", "", "0321", "1405"}}},
        {"block split across reads",
         {"\r\nDA", "TE = 03", "21\r", "\nTIME = 1405\r\nNM", "BR = 139059", "12345", "\r\n"},
         {{"13905912345", "", "0321", "1405"}}},
        {"unformatted single message",
         {"0413303332313134303531333930353931323334351F\r\n"},
         {{"13905912345", "", "0321", "1405"}}},
        {"unformatted multiple message after MESG",
         {"MESG = 801D01083033323131343035020B3133393035393132333435070457414E474B\r\n"},
         {wang}},
        {"unformatted withheld", {"800D0108303332313134303504015085\r\n"}, {{"P", "", "0321", "1405"}}},
        {"unformatted with a wrong checksum", {"0413303332313134303531333930353931323334351E\r\n"}, {}},
        {"a number that is none", {"NMBR = 13905abc\r\n", "NMBR=\r\n"}, {}},
        {"two calls, the first name not carried over",
         {"NAME=WANG\r\nNMBR=13905912345\r\n", "RING\r\nNMBR=059187654321\r\n"},
         {{"13905912345", "WANG", "", ""}, {"059187654321", "", "", ""}}},
    };
    // Every field of every caller must match, in order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CallerId> callers = callersIn(c.chunks);
        ASSERT_EQ(callers.size(), c.callers.size());
        for (size_t i = 0; i < callers.size(); ++i) {
            EXPECT_EQ(callers[i].number, c.callers[i].number);
            EXPECT_EQ(callers[i].name, c.callers[i].name);
            EXPECT_EQ(callers[i].date, c.callers[i].date);
            EXPECT_EQ(callers[i].time, c.callers[i].time);
        }
    }
}

TEST(ModemLines, CutsLinesAndShieldedEventsAcrossReads)
{
    ModemLines lines;
    // The empty line at the start is dropped, and "RI" is held until the rest of its line arrives.
    EXPECT_EQ(lines.feed("\r\nOK\r\nRI"), QStringList{"OK"});
    // The trailing 0x10 byte is held until the next byte arrives. The two then come out as one
    // entry: ModemLines::DleMark followed by that byte.
    EXPECT_EQ(lines.feed(QByteArray("NG\r\n\x10", 5)), QStringList{"RING"});
    EXPECT_EQ(lines.feed("R"), QStringList{QString(QChar(ModemLines::DleMark)) + "R"});
    // A line that never ends is noise: it does not grow without bound, and the next line is read.
    lines.feed(QByteArray(ModemLines::MaxLineBytes * 3, 'x'));
    EXPECT_EQ(lines.feed("\r\nNMBR=1\r\n"), QStringList{"NMBR=1"});
}

// ports may be split by commas, spaces or semicolons and must hold 1 to 8 names, none repeated. An
// empty or missing init or callerid takes its default. A value that is not an AT command, or that
// holds a control character, is refused, with the key named and the character shown escaped.
TEST(ModemSettings, ReadsThePortsAndRefusesWhatCannotWorkNamingTheKey)
{
    struct Case
    {
        const char* conf;
        const char* error; // empty: accepted
        QStringList ports;
        const char* init;
        const char* callerId;
    };
    const std::vector<Case> cases{
        {"ports=/dev/ttyACM0", "", {"/dev/ttyACM0"}, "ATE0V1", "AT+VCID=1"},
        {"ports=/dev/ttyACM0, /dev/ttyUSB1;ttyS0\ninit=ATZ\ncallerid=AT#CID=1",
         "",
         {"/dev/ttyACM0", "/dev/ttyUSB1", "ttyS0"},
         "ATZ",
         "AT#CID=1"},
        {"ports=/dev/ttyACM0\ninit=\ncallerid=", "", {"/dev/ttyACM0"}, "ATE0V1", "AT+VCID=1"},
        {"", "配置文件中 [modem] 的 ports 必须列出 1 到 8 个", {}, "", ""},
        {"ports=a b c d e f g h i", "配置文件中 [modem] 的 ports 必须列出 1 到 8 个", {}, "", ""},
        {"ports=/dev/ttyACM0,/dev/ttyACM0",
         "配置文件中 [modem] 的 ports 的值“/dev/ttyACM0”重复出现。",
         {},
         "",
         ""},
        {"ports=/dev/tty$(reboot)",
         "配置文件中 [modem] 的 ports 的值“/dev/tty$(reboot)”不是串口的名称。",
         {},
         "",
         ""},
        {"ports=/dev/ttyACM0\ninit=ATZ;rm", "", {"/dev/ttyACM0"}, "ATZ;rm", "AT+VCID=1"},
        {"ports=/dev/ttyACM0\ninit=reset", "配置文件中 [modem] 的 init 的值“reset”不是 AT 命令", {}, "", ""},
        {"ports=/dev/ttyACM0\ncallerid=AT+VCID=1\x01",
         "配置文件中 [modem] 的 callerid 的值“AT+VCID=1\\x01”",
         {},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        QTemporaryDir dir;
        QFile file(dir.filePath("conf.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[modem]\n") + c.conf + "\n");
        file.close();
        IniFile conf(file.fileName());
        // Starting with "stale" shows that a successful read clears the error.
        QString error = "stale";
        const auto settings = ModemSettings::read(conf, &error);
        if (QString(c.error).isEmpty()) {
            ASSERT_TRUE(settings) << error.toStdString();
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(settings->ports, c.ports);
            EXPECT_EQ(settings->init, c.init);
            EXPECT_EQ(settings->callerId, c.callerId);
        } else {
            EXPECT_FALSE(settings);
            // Only the start of the message is checked, so the exact ending may vary.
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        }
    }
}

TEST(WaveFile, ModemCodingsBecomeLinearSamples)
{
    struct Case
    {
        WaveFile::Coding coding;
        QByteArray in;
        std::vector<qint16> out;
    };
    // Linear8 is unsigned: (byte - 128) * 256, so 0xff gives 127 * 256 = 32512. Linear16 is
    // little-endian, so 01 02 gives 0x0201, and the odd fifth byte is dropped.
    const std::vector<Case> cases{
        {WaveFile::Coding::MuLaw, QByteArray("\xff\x7f\x00\x80", 4), {0, 0, -32124, 32124}},
        {WaveFile::Coding::ALaw, QByteArray("\xd5\x55\x2a\xaa", 4), {8, -8, -32256, 32256}},
        {WaveFile::Coding::Linear8, QByteArray("\x80\x00\xff", 3), {0, -32768, 32512}},
        {WaveFile::Coding::Linear16, QByteArray("\x01\x02\xff\xff\x07", 5), {0x0201, -1}},
    };
    for (const Case& c : cases) {
        const QByteArray pcm = WaveFile::toLinear16(c.coding, c.in);
        // The result has two bytes for each output sample.
        ASSERT_EQ(pcm.size(), qsizetype(c.out.size() * 2));
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(qFromLittleEndian<qint16>(pcm.constData() + 2 * i), c.out[i])
                << int(c.coding) << " " << i;
    }
}
