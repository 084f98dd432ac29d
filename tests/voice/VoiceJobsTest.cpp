// SPDX-License-Identifier: GPL-3.0-or-later
// Voice jobs on three simulated lines in virtual time: which job a free line takes, which number
// it dials, what the far side does and what is written back to speech_out and call_info.
#include "telephony/EngineRig.h"
#include "voice/OutboundCalls.h"
#include "voice/VoiceLineServices.h"

#include <functional>
#include <string>

namespace {

// The job timer's interval. nextTick rounds the virtual clock up to the next multiple of it, so
// each test step lands exactly on a timer firing. The times in this file's comments (09:02, then
// 09:06 two ticks later) show one tick as two minutes of virtual time.
constexpr int Tick = OutboundCalls::JobIntervalMs;

// Three lines numbered 1 to 3; the clock starts at 09:00 and the job timer first fires at 09:02.
class JobRig
{
public:
    // Every job's content is this 3000 ms prompt. answer() checks that the played file ends with
    // advert.wav, and the tests allow a little over 3000 ms for it to finish.
    JobRig() { advert = t.prompt(QStringLiteral("speech_files/advert.wav"), 3000); }

    // Writes one cust_info row named after the id and one type-1 cust_phone row per number, stored
    // exactly as given. This lets the tests hand the engine padded or blank numbers such as "
    // 13900000001 " and "  ".
    void addCustomer(int custId, const QStringList& numbers)
    {
        t.data.exec(QStringLiteral("insert into cust_info(cust_id,cust_name) values(?,?)"),
                    {custId, QStringLiteral("客户%1").arg(custId)});
        for (const QString& n : numbers)
            t.data.exec(QStringLiteral("insert into cust_phone(tel,cust_id,type) values(?,?,1)"),
                        {n, custId});
    }

    // Inserts a waiting job (state 0) that may use the given lines. An empty start or end becomes
    // SQL NULL, so the job has no window on that side.
    int addJob(int custId, const QString& lines, const QString& start = {}, const QString& end = {})
    {
        t.data.exec(QStringLiteral("insert into speech_out(cust_id,content,state,lines,start_time,end_time) "
                                   "values(?,?,0,?,?,?)"),
                    {custId, advert, lines, start.isEmpty() ? QVariant() : QVariant(start),
                     end.isEmpty() ? QVariant() : QVariant(end)});
        // Returns the id of the row just written, since it holds the highest speech_id. The first
        // job of a fresh rig is 1, which the HearsItAll case relies on when it reads job(1).
        return t.data.scalar(QStringLiteral("select max(speech_id) from speech_out")).toInt();
    }

    // "<state> <acc_nbr>" of a job's row.
    QString job(int speechId) const
    {
        // coalesce keeps the result a fixed shape. A NULL state reads "null" and a NULL acc_nbr
        // leaves the part after the space empty, so a fresh job reads "0 " and a delivered one
        // reads "3 13900000001".
        return t.data
            .scalar(QStringLiteral("select coalesce(state,'null')||' '||coalesce(acc_nbr,'') from speech_out "
                                   "where speech_id=?"),
                    {speechId})
            .toString();
    }

    // The numbers dialled on a line, in order.
    QStringList dialled(int line) const
    {
        QStringList numbers;
        // Lines are zero-based box lines. Only "startDial" entries count, and their second
        // space-separated field is the number, so "startDial 801 mode=0" gives "801".
        for (const QString& call : t.box.callLog(line))
            if (call.startsWith(QLatin1String("startDial ")))
                numbers << call.section(QLatin1Char(' '), 1, 1);
        return numbers;
    }

    // Runs until the job timer has fired once more.
    void nextTick()
    {
        // Integer division rounds down, then one tick is added. At 2.5 ticks elapsed it runs half
        // a tick; at exactly 2 ticks it runs a whole tick rather than zero. So two calls in a row
        // always pass two separate firings.
        const qint64 next = (t.clock.elapsedMs() / Tick + 1) * Tick;
        t.run(int(next - t.clock.elapsedMs()));
    }

    // From a job call being dialled on `line` up to the answer: the content plays.
    void answer(int line)
    {
        // Three seconds covers the simulated dialling. After that the line must be waiting for the
        // answer. An ASSERT failing here leaves only answer(); the calling test goes on with the
        // failure recorded.
        t.run(3000); // dialling ends
        ASSERT_EQ(t.line(line).LineState, VoiceJobDialled);
        t.box.remoteAnswer(line);
        // One poll interval is enough for the engine to see the answer and start the job's
        // content.
        t.run(LineEngine::PollIntervalMs);
        ASSERT_EQ(t.line(line).LineState, PlayingVoiceJob);
        EXPECT_TRUE(t.box.playingFile(line).endsWith(QLatin1String("advert.wav")));
    }

    // Declared before t, so it is built before the engine rig that is given its address and
    // destroyed after it.
    VoiceLineServices services;
    EngineRig t{3, &services};
    QString advert;
};

struct FarSide
{
    std::string name;
    std::function<void(JobRig&)> firstCall; // on line 0, from the dialling of the first number
    QStringList dialled;
    QString row;
    int rows; // call_info rows: one per attempt
};

// Lets gtest print a parameter by its name instead of dumping bytes, because std::function has no
// printer.
void PrintTo(const FarSide& f, std::ostream* os)
{
    *os << f.name;
}

class JobFarSide : public ::testing::TestWithParam<FarSide>
{
};

// The customer's second number answers every time.
TEST_P(JobFarSide, TriesTheNextNumberUntilOneHearsTheContent)
{
    const FarSide& f = GetParam();
    JobRig j;
    // The first number carries spaces, yet every case expects "13900000001" to be dialled. This
    // shows the numbers are trimmed before dialling.
    j.addCustomer(7, {QStringLiteral(" 13900000001 "), QStringLiteral("13900000002")});
    const int id = j.addJob(7, QStringLiteral("1"));
    j.nextTick();
    ASSERT_EQ(j.t.line(0).LineState, DiallingVoiceJob);
    f.firstCall(j);
    // Busy and NobodyAnswers end the first attempt without delivery, so fewer numbers have been
    // dialled than expected. The job then waits for the next tick, dials the second number, that
    // number answers and the 3000 ms content plays out within 5000 ms.
    if (j.dialled(0).size() < f.dialled.size()) {
        EXPECT_EQ(j.job(id), "1 ") << "between the calls the job waits for its next number";
        j.nextTick();
        j.answer(0);
        j.t.run(5000);
    }
    EXPECT_EQ(j.t.line(0).LineState, Idle);
    EXPECT_EQ(j.dialled(0), f.dialled);
    EXPECT_EQ(j.job(id), f.row);
    // Each attempt writes a type=1 row. Only the last one, the call that was heard, has to carry
    // status=1.
    const QStringList rows = j.t.rows();
    EXPECT_EQ(rows.size(), f.rows) << rows.join('\n').toStdString();
    for (const QString& row : rows)
        EXPECT_TRUE(row.contains(" type=1 ")) << row.toStdString();
    EXPECT_TRUE(rows.last().contains(" status=1 ")) << rows.last().toStdString();
    // Nothing is dialled again later.
    j.nextTick();
    j.nextTick();
    EXPECT_EQ(j.dialled(0), f.dialled);
}

INSTANTIATE_TEST_SUITE_P(, JobFarSide,
                         ::testing::Values(FarSide{"HearsItAll",
                                                   [](JobRig& j) {
                                                       j.answer(0);
                                                       // The 3000 ms content plus one poll, so the engine
                                                       // sees the playback end and hangs up.
                                                       j.t.run(3000 + LineEngine::PollIntervalMs);
                                                       // Stored at once, not only when the timer next writes
                                                       // its results.
                                                       EXPECT_EQ(j.job(1), "3 13900000001");
                                                   },
                                                   {"13900000001"},
                                                   "3 13900000001",
                                                   1},
                                           FarSide{"HangsUpWhileItPlays",
                                                   [](JobRig& j) {
                                                       j.answer(0);
                                                       j.t.run(1000);
                                                       // A hang-up one second into the content still counts
                                                       // as delivered to the first number (state 3), with
                                                       // no second number tried.
                                                       j.t.box.remoteHangUp(0);
                                                       j.t.run(LineEngine::PollIntervalMs);
                                                   },
                                                   {"13900000001"},
                                                   "3 13900000001",
                                                   1},
                                           FarSide{"Busy",
                                                   [](JobRig& j) {
                                                       j.t.run(3000);
                                                       // Busy after three seconds of dialling moves the job
                                                       // on to the customer's next number at the following
                                                       // tick.
                                                       j.t.box.busy(0);
                                                       j.t.run(LineEngine::PollIntervalMs);
                                                   },
                                                   {"13900000001", "13900000002"},
                                                   "3 13900000002",
                                                   2},
                                           FarSide{"NobodyAnswers",
                                                   [](JobRig& j) { j.t.run(LineEngine::IdleLimitMs + 4000); },
                                                   {"13900000001", "13900000002"},
                                                   "3 13900000002",
                                                   2}),
                         [](const auto& info) { return info.param.name; });

// With its only number busy, the job's result is held back for one tick: it reads "1 " after the
// first tick and "4 " (failed, no acc_nbr) after the second, and nothing is dialled twice.
TEST(VoiceJobs, FailsWhenEveryNumberFailed)
{
    JobRig j;
    j.addCustomer(7, {QStringLiteral("13900000001")});
    const int id = j.addJob(7, QStringLiteral("1"));
    j.nextTick();
    j.t.run(3000);
    j.t.box.busy(0);
    j.t.run(LineEngine::PollIntervalMs);
    j.nextTick(); // no number left; results wait while a job was being retried
    EXPECT_EQ(j.job(id), "1 ");
    j.nextTick();
    EXPECT_EQ(j.job(id), "4 ");
    EXPECT_EQ(j.dialled(0), QStringList({"13900000001"}));
}

// A case where some numbers must not be called. setUp creates customer 7 and any spec_phone
// entries, and the expected state covers both "delivered elsewhere" (3) and "failed without
// dialling" (4).
struct NoCall
{
    std::string name;
    std::function<void(JobRig&)> setUp; // customer 7
    QStringList dialled;
    QString row;
};

void PrintTo(const NoCall& c, std::ostream* os)
{
    *os << c.name;
}

class JobNumbers : public ::testing::TestWithParam<NoCall>
{
};

TEST_P(JobNumbers, NeverCallsWhomItMustNot)
{
    JobRig j;
    GetParam().setUp(j);
    const int id = j.addJob(7, QStringLiteral("1,2"));
    j.nextTick();
    if (j.t.line(0).LineState == DiallingVoiceJob)
        j.answer(0);
    j.t.run(5000);
    j.nextTick();
    EXPECT_EQ(j.dialled(0), GetParam().dialled);
    EXPECT_TRUE(j.dialled(1).isEmpty());
    EXPECT_EQ(j.job(id), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    , JobNumbers,
    ::testing::Values(
        NoCall{"CustomerWithoutNumber", [](JobRig& j) { j.addCustomer(7, {}); }, {}, "4 "},
        NoCall{"OnlyEmptyNumbers", [](JobRig& j) { j.addCustomer(7, {QStringLiteral("  ")}); }, {}, "4 "},
        NoCall{"BlacklistedNumberSkipped",
               [](JobRig& j) {
                   j.addCustomer(7, {QStringLiteral("13900000001"), QStringLiteral("13900000002")});
                   // A type-2 spec_phone entry blocks the number itself even though it belongs to
                   // customer 99, so only the second number is dialled and delivered.
                   j.t.data.exec("insert into spec_phone(tel,cust_id,type) values('13900000001',99,2)");
               },
               {"13900000002"},
               "3 13900000002"},
        NoCall{"NumberOnlyOnTheNoRecordList",
               [](JobRig& j) {
                   j.addCustomer(7, {QStringLiteral("13900000001")});
                   // A type-0 entry for the same customer does not stop the number from being
                   // dialled.
                   j.t.data.exec("insert into spec_phone(tel,cust_id,type) values('13900000001',7,0)");
               },
               {"13900000001"},
               "3 13900000001"},
        NoCall{"CustomerBlacklisted",
               [](JobRig& j) {
                   j.addCustomer(7, {QStringLiteral("13900000001")});
                   // A type-2 entry under customer 7 whose tel matches none of its numbers still
                   // blocks the whole customer: nothing is dialled and the job fails (4).
                   j.t.data.exec("insert into spec_phone(tel,cust_id,type) values('020-1',7,2)");
               },
               {},
               "4 "}),
    [](const auto& info) { return info.param.name; });

// The clock's day is the day of the first window. Job 7 may start at 09:05, job 8's window ended
// before the clock started, and job 9's start cannot be read as a time.
TEST(VoiceJobs, WaitsForItsWindow)
{
    JobRig j;
    j.addCustomer(7, {QStringLiteral("13900000001")});
    j.addCustomer(8, {QStringLiteral("13900000002")});
    j.addCustomer(9, {QStringLiteral("13900000009")});
    // Another tool may write the window in ISO form.
    const int later = j.addJob(7, QStringLiteral("1"), QStringLiteral("2026-01-05T09:05:00"),
                               QStringLiteral("2026-01-05 18:00:00"));
    const int over = j.addJob(8, QStringLiteral("2"), QStringLiteral("2026-01-04 09:00:00"),
                              QStringLiteral("2026-01-05 08:00:00"));
    const int unreadable = j.addJob(9, QStringLiteral("3"), QStringLiteral("明天上午"), {});
    // At 09:02 job 7's window is not yet open, so it stays waiting (0) rather than failing.
    j.nextTick(); // 09:02
    EXPECT_TRUE(j.dialled(0).isEmpty());
    EXPECT_EQ(j.job(later), "0 ");
    j.nextTick();
    j.nextTick(); // 09:06
    EXPECT_EQ(j.dialled(0), QStringList({"13900000001"}));
    EXPECT_TRUE(j.dialled(1).isEmpty());
    EXPECT_EQ(j.job(over), "0 ") << "a job past its window is left as it is";
    EXPECT_TRUE(j.dialled(2).isEmpty());
    EXPECT_EQ(j.job(unreadable), "0 ") << "a window that is no time is never open";
}

TEST(VoiceJobs, WaitsForItsBusyLineWithoutSkippingANumber)
{
    JobRig j;
    j.addCustomer(7, {QStringLiteral("13900000001"), QStringLiteral("13900000002")});
    const int id = j.addJob(7, QStringLiteral("3"));
    j.t.box.startCall(2, QStringLiteral("13812345678")); // line 3 rings in
    j.nextTick();
    EXPECT_EQ(j.t.line(2).LineState, Ringing) << "a ringing line is never seized";
    EXPECT_TRUE(j.dialled(2).isEmpty());
    EXPECT_TRUE(j.dialled(0).isEmpty()) << "a line the job does not allow stays free";
    j.t.box.handsetOffHook(2);
    j.t.run(10000);
    j.t.box.handsetOnHook(2);
    j.t.run(LineEngine::PollIntervalMs);
    ASSERT_EQ(j.t.line(2).LineState, Idle);
    j.nextTick();
    EXPECT_EQ(j.dialled(2), QStringList({"13900000001"}));
    // State 2 marks a job whose call is in progress, with no acc_nbr written yet.
    EXPECT_EQ(j.job(id), "2 ");
}

TEST(VoiceJobs, UsesAtMostTheAllowedLinesAndOneLinePerJob)
{
    JobRig j;
    for (int c = 1; c <= 4; ++c)
        j.addCustomer(c, {QStringLiteral("1390000000%1").arg(c)});
    for (int c = 1; c <= 4; ++c)
        j.addJob(c, QStringLiteral("line 1 and 2"));
    j.nextTick();
    EXPECT_EQ(j.dialled(0), QStringList({"13900000001"}));
    EXPECT_EQ(j.dialled(1), QStringList({"13900000002"}));
    EXPECT_TRUE(j.dialled(2).isEmpty());
    EXPECT_EQ(j.t.data.scalar("select count(*) from speech_out where state=2").toInt(), 2);
}

// Two ticks that found no job must not stop a job written afterwards from being picked up at the
// next tick.
TEST(VoiceJobs, FindsJobsWrittenAfterAnEmptyTick)
{
    JobRig j;
    j.addCustomer(7, {QStringLiteral("13900000001")});
    j.nextTick();
    j.nextTick();
    const int id = j.addJob(7, QStringLiteral("1"));
    j.nextTick();
    EXPECT_EQ(j.dialled(0), QStringList({"13900000001"}));
    EXPECT_EQ(j.job(id), "2 ");
}

TEST(VoiceJobs, CancelledJobIsNotDialled)
{
    JobRig j;
    j.addCustomer(7, {QStringLiteral("13900000001"), QStringLiteral("13900000002")});
    j.addCustomer(8, {QStringLiteral("13900000003")});
    const int first = j.addJob(7, QStringLiteral("1"));
    const int second = j.addJob(8, QStringLiteral("1"));
    j.nextTick(); // job 7 calls on line 1, job 8 waits for the line in memory
    j.t.run(3000);
    j.t.box.busy(0);
    j.t.run(LineEngine::PollIntervalMs);
    // Cancelling both jobs reports two rows. Afterwards neither job 7's second number nor job 8's
    // number is dialled, even though job 8 was already held in memory.
    EXPECT_EQ(VoiceJobStore(j.t.data.db()).cancel({first, second}, nullptr), 2);
    j.nextTick();
    j.nextTick();
    EXPECT_EQ(j.dialled(0), QStringList({"13900000001"}));
}

// Job 7 is dialling (state 2) when the rig restarts. The restart puts it back to waiting (1), and
// after one new interval it is dialled again, answered and delivered.
TEST(VoiceJobs, CallInterruptedByARestartIsTriedAgain)
{
    JobRig j;
    j.addCustomer(7, {QStringLiteral("13900000001")});
    const int id = j.addJob(7, QStringLiteral("1"));
    j.nextTick();
    ASSERT_EQ(j.job(id), "2 ");
    j.t.run(3000);
    // The program dies while the line waits for the answer; the box starts over with it.
    j.t.box.hangUp(0);
    j.t.restart();
    EXPECT_EQ(j.job(id), "1 ");
    j.t.run(Tick); // the timers count from the new start
    j.answer(0);
    j.t.run(5000);
    EXPECT_EQ(j.job(id), "3 13900000001");
}

} // namespace
