// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"
#include "telephony/SimControlServer.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/VoiceBoxFactory.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One row of the parser table: a request line, whether parseRequest should accept it, and what
// detail to check.
struct ParseCase
{
    const char* request;
    bool valid;
    const char* detail; // the normalised argument, or a piece of the error message
};

// Splits on single spaces and drops empty pieces, so "  call   1 " gives ["call", "1"] and an
// empty request gives an empty list, which the parser refuses as "missing command".
QStringList words(const char* request)
{
    return QString(request).split(' ', Qt::SkipEmptyParts);
}

// exitCode stays -1 when the tool is not built, so a missing binary also fails every exit-code
// check that follows.
struct ToolResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs quorvel-phone while this thread's event loop keeps turning, because the server it talks
// to lives on this thread.
ToolResult runTool(const QStringList& args)
{
    // The path is fixed at compile time by joining the QUORVEL_BINARY_DIR macro with the tool's
    // place in the build tree.
    const QString tool = QStringLiteral(QUORVEL_BINARY_DIR "/tools/quorvel-phone/quorvel-phone");
    ToolResult result;
    if (!QFileInfo(tool).isExecutable()) {
        ADD_FAILURE() << "quorvel-phone is not built at " << tool.toStdString();
        return result;
    }
    QProcess process;
    QEventLoop loop;
    // Both finishing and failing to start end the local loop; errorOccurred covers a tool that
    // never starts, so the loop does not sit until the timer fires.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // A safety net so that a broken tool fails this test instead of hanging the suite.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(tool, args);
    // exec() keeps serving events on this thread until one of the three quits arrives.
    loop.exec();
    // If the 60-second timer ended the loop, the process is still running and this check reports
    // it.
    EXPECT_EQ(process.state(), QProcess::NotRunning) << "quorvel-phone did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    result.exitCode = process.exitCode();
    // Output is read only after the loop ends, so both streams hold everything the tool wrote.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Empties the line's queue, keeping only the event codes; getEvent returns a positive value while
// it took an event, so afterwards later calls see only new events.
std::vector<int> codes(SimVoiceBox& box, int line)
{
    std::vector<int> result;
    VoiceBoxEvent e;
    while (box.getEvent(line, e) > 0)
        result.push_back(e.code);
    return result;
}

} // namespace

TEST(SimControlRequest, AcceptsTheCommandSetAndExplainsRefusals)
{
    const ParseCase cases[] = {
        {"ring 0", true, ""},
        {"RING 1", true, ""},
        {"call 0 13912345678", true, "13912345678"},
        {"call 0 13912345678 --cid-first", true, "13912345678"},
        {"caller 1 P", true, "P"},
        {"dtmf 0 12ab*#", true, "12AB*#"},
        {"keys 0 8001", true, "8001"},
        {"headset 1 ON", true, "on"},
        {"status", true, ""},
        {"status 1", true, ""},
        {"", false, "missing command"},
        {"fly 0", false, "unknown command 'fly'"},
        {"ring", false, "needs a line number"},
        {"ring x", false, "'x' is not a line number"},
        {"ring -1", false, "'-1' is not a line number"},
        {"ring +1", false, "'+1' is not a line number"},
        {"ring 0 loud", false, "unexpected argument 'loud'"},
        {"call 0", false, "needs NUMBER"},
        {"call 0 139 12345", false, "unexpected argument '12345'"},
        {"ring 0 --cid-first", false, "unexpected argument '--cid-first'"},
        {"call 0 --cid-first 139", false, "unexpected argument '139'"},
        {"dtmf 0 12E", false, "not a DTMF key string"},
        {"keys 0 80a1", false, "not a handset digit string"},
        {"headset 0", false, "needs on|off"},
        {"headset 0 maybe", false, "takes on or off"},
        {"status 1 2", false, "unexpected argument '2'"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.request);
        QString error;
        const auto request = SimControlServer::parseRequest(words(c.request), &error);
        // ASSERT rather than EXPECT, because the next lines dereference request on rows that
        // should be accepted.
        ASSERT_EQ(request.has_value(), c.valid) << error.toStdString();
        if (c.valid)
            EXPECT_EQ(request->argument, c.detail);
        else
            EXPECT_TRUE(error.contains(c.detail)) << error.toStdString();
    }
    // A status without a line number parses with line -1; the execute test below shows such a
    // status listing every line.
    EXPECT_EQ(SimControlServer::parseRequest(words("status"), nullptr)->line, -1);
    EXPECT_EQ(SimControlServer::parseRequest(words("ring 1"), nullptr)->line, 1);
    // --cid-first is accepted after the number, in either position following it, but the table
    // refuses it before the number or on a ring.
    EXPECT_TRUE(SimControlServer::parseRequest(words("call 0 139 --cid-first"), nullptr)->numberFirst);
    EXPECT_FALSE(SimControlServer::parseRequest(words("call 0 139"), nullptr)->numberFirst);
}

TEST(SimControlServer, ExecutesRequestsAgainstTheBox)
{
    // The virtual clock moves only when advance() is called, so no timed ring can fire during
    // these requests.
    VirtualClock clock;
    SimVoiceBox box(clock);
    SimControlServer server(box);

    // a box the program has not opened takes no calls, but can still be inspected
    EXPECT_EQ(server.execute("ring 0"), "error: the voice box is not open\n");
    // Status still answers on a closed box and shows each line with its serial and the closed
    // state.
    EXPECT_TRUE(server.execute("status").startsWith("ok\nline 0 serial=710000 box closed\n"));

    box.initialize();
    EXPECT_EQ(server.execute("ring 2"), "error: no line 2, the box has lines 0 to 1\n");
    EXPECT_EQ(server.execute("status 2"), "error: no line 2, the box has lines 0 to 1\n");
    EXPECT_TRUE(server.execute("fly 0").startsWith("error: unknown command"));

    // Extra and surrounding spaces in the request are tolerated.
    EXPECT_TRUE(server.execute("  call   1  13912345678 ").startsWith("ok\nline 1 "));
    EXPECT_TRUE(server.execute("headset 1 on").startsWith("ok\n"));
    EXPECT_EQ(box.isMicIn(1), 1);
    EXPECT_TRUE(server.execute("offhook 1").startsWith("ok\n"));
    EXPECT_TRUE(server.execute("dtmf 1 9#").startsWith("ok\n"));
    // The call gives Ring then CallerNumber, the headset gives no event, offhook gives
    // LocalOffHook, and "9#" gives one Dtmf per key.
    EXPECT_EQ(codes(box, 1),
              (std::vector<int>{VoiceEvent::Ring, VoiceEvent::CallerNumber, VoiceEvent::LocalOffHook,
                                VoiceEvent::Dtmf, VoiceEvent::Dtmf}));
    EXPECT_TRUE(codes(box, 0).empty());

    // A status for all lines answers "ok" and then one line per channel, in channel order.
    const QStringList status = server.execute("status").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(status.size(), 3);
    EXPECT_EQ(status[0], "ok");
    EXPECT_TRUE(status[1].startsWith("line 0 "));
    EXPECT_TRUE(status[2].startsWith("line 1 "));
    EXPECT_TRUE(status[2].contains("handset=off-hook"));
}

TEST(SimControlServer, QuorvelPhoneDrivesARunningBox)
{
    QTemporaryDir dir;
    VirtualClock clock;
    SimVoiceBox box(clock);
    box.initialize();
    QString error;
    // The control server's socket is placed according to the data folder; the tool finds it by
    // being given the same folder.
    ASSERT_TRUE(box.startControlServer(dir.path(), &error)) << error.toStdString();
    const QStringList dataDir{"--data-dir", dir.path()};

    ToolResult r = runTool(dataDir + QStringList{"call", "0", "13912345678"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Without --cid-first both events are queued at once, with no clock advance.
    EXPECT_EQ(codes(box, 0), (std::vector<int>{VoiceEvent::Ring, VoiceEvent::CallerNumber}));
    EXPECT_TRUE(box.isCalling(0));

    // The number first, the first ring half a second later.
    r = runTool(dataDir + QStringList{"call", "1", "13912345678", "--cid-first"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(codes(box, 1), (std::vector<int>{VoiceEvent::CallerNumber}));
    // Advancing by NumberLeadMs releases the delayed first ring.
    clock.advance(SimVoiceBox::NumberLeadMs);
    EXPECT_EQ(codes(box, 1), (std::vector<int>{VoiceEvent::Ring}));

    r = runTool(dataDir + QStringList{"status"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("line 0 ") && r.out.contains("calling=13912345678") &&
                r.out.contains("line 1 "))
        << r.out.toStdString();

    struct Refusal
    {
        QStringList args;
        int exitCode;
        const char* message;
    };
    // Request errors exit with 2 and a message on stderr; a data folder with no running program
    // exits with 1.
    const std::vector<Refusal> refusals{
        {dataDir + QStringList{"ring", "5"}, 2, "no line 5"},      // only the server knows the line count
        {dataDir + QStringList{"ring"}, 2, "needs a line number"}, // refused before connecting
        {dataDir + QStringList{"fly", "0"}, 2, "unknown command 'fly'"},
        {dataDir + QStringList{"caller", "0"}, 2, "needs NUMBER"},
        // A line break would end the request and start another; a space splits the number.
        {dataDir + QStringList{"call", "0", "1390006\nonhook 0"}, 2, "'1390006\\x0aonhook 0' contains a space or a control character"},
        {dataDir + QStringList{"call", "0", "139 0006"}, 2, "contains a space"},
        {dataDir + QStringList{"caller", "0", QString("1390006") + QChar(0x7)}, 2, "control character"},
        {{"--data-dir"}, 2, "usage: quorvel-phone"},
        {{"--data-dir", dir.filePath("elsewhere"), "ring", "0"}, 1, "not running"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_TRUE(codes(box, 0).empty());
}

TEST(SimControlServer, ServesADataFolderWithALongChinesePath)
{
    QTemporaryDir dir;
    // Forty Chinese characters are 120 bytes: more than a socket path may hold.
    const QString folder = dir.filePath(QString("外卖订餐数据文件夹").repeated(5).left(40));
    ASSERT_TRUE(QDir().mkpath(folder));
    VirtualClock clock;
    SimVoiceBox box(clock);
    box.initialize();
    QString error;
    ASSERT_TRUE(box.startControlServer(folder, &error)) << error.toStdString();
    // A Unix socket path holds at most 107 bytes plus its terminating zero, so the socket path
    // cannot simply be this folder plus a file name.
    EXPECT_LE(QFile::encodeName(SimControlServer::socketPath(folder)).size(), 107);
    // The same folder written another way reaches the same program.
    for (const QString& spelling : {folder, folder + "/", folder + "/./"}) {
        const ToolResult r = runTool({"--data-dir", spelling, "ring", "0"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // One ring per spelling, so all three spellings reached the same server.
    EXPECT_EQ(codes(box, 0), (std::vector<int>{VoiceEvent::Ring, VoiceEvent::Ring, VoiceEvent::Ring}));
    // Different folders must map to different sockets, or two programs could collide.
    EXPECT_NE(SimControlServer::socketPath(folder), SimControlServer::socketPath(dir.path()));
}

TEST(VoiceBoxFactory, BuildsTheChosenBox)
{
    QTemporaryDir dir;
    VirtualClock clock;
    struct Case
    {
        const char* kind;
        int lines;
        QString folder;
        bool built;
        const char* error; // empty: none expected
    };
    // Blank, "none" and " NONE " build no box and report no error, so the kind is trimmed and
    // compared without case; sim builds even with an empty folder; line counts outside 1 to 64 are
    // refused.
    const std::vector<Case> cases{
        {"", 2, dir.path(), false, ""},
        {"none", 2, dir.path(), false, ""},
        {" NONE ", 2, dir.path(), false, ""},
        {"sim", 4, {}, true, ""},
        {"Sim", 2, dir.path(), true, ""},
        {"fax", 2, dir.path(), false, "“fax”无法识别（可用 none、sim、sip 或 modem）"},
        {"sim", 0, dir.path(), false, "1 到 64 之间"},
        {"sim", 65, dir.path(), false, "1 到 64 之间"},
        // The socket does not live in the data folder: any folder path can be served.
        {"sim", 2, dir.filePath("missing/folder"), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Preset to a non-empty value so that rows expecting no error prove createVoiceBox clears
        // it.
        QString error = "stale";
        auto box = createVoiceBox(c.kind, c.lines, clock, c.folder, &error);
        EXPECT_EQ(box != nullptr, c.built);
        EXPECT_TRUE(QString(c.error).isEmpty() ? error.isEmpty() : error.contains(c.error))
            << error.toStdString();
        if (box) {
            // A built box opens and has exactly the requested number of lines.
            EXPECT_GT(box->initialize(), 0);
            EXPECT_EQ(box->channelCount(), c.lines);
        }
    }
    // the socket lives as long as the box
    {
        // Giving a folder starts the control server; when box leaves this scope the box is
        // destroyed and the socket file must go with it.
        auto box = createVoiceBox("sim", 2, clock, dir.path());
        EXPECT_TRUE(QFile::exists(SimControlServer::socketPath(dir.path())));
    }
    EXPECT_FALSE(QFile::exists(SimControlServer::socketPath(dir.path())));
}

TEST(SimControlServer, ReplacesASocketLeftByACrashedRun)
{
    QTemporaryDir dir;
    // A plain file at the socket path imitates one left by a run that crashed; starting the server
    // must replace it rather than fail.
    QFile stale(SimControlServer::socketPath(dir.path()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    VirtualClock clock;
    SimVoiceBox box(clock);
    box.initialize();
    QString error;
    ASSERT_TRUE(box.startControlServer(dir.path(), &error)) << error.toStdString();
    // The tool reaching the new server shows the leftover file was replaced by a working socket.
    const ToolResult r = runTool({"--data-dir", dir.path(), "ring", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(codes(box, 1), std::vector<int>{VoiceEvent::Ring});
}
