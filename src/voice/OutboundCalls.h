// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "telephony/LineStates.h"
#include "voice/VoiceJobStore.h"

#include <optional>
#include <vector>

class LineEngine;

// The calls the lines place on their own, each on a timer of the engine's clock: a line that is
// idle calls the owner of a mailbox about the messages left on it (every 60 s), and idle lines
// allowed for a voice job dial the customer's numbers until one answers and hears the job's
// recording (every 120 s). The engine carries the calls through its states 21 to 23 and 31 to
// 33 and logs every attempt as an outgoing call; it reports each job call's end to SetJobState.
class OutboundCalls
{
public:
    static constexpr int NoticeIntervalMs = 60000;
    static constexpr int JobIntervalMs = 120000;
    static constexpr int SeizePauseMs = 400;

    OutboundCalls() = default;
    ~OutboundCalls();
    OutboundCalls(const OutboundCalls&) = delete;
    OutboundCalls& operator=(const OutboundCalls&) = delete;

    // Both timers run from the engine's start to its stop.
    void start(LineEngine& engine);
    void stop(LineEngine& engine);

    void NotifyMessages(LineEngine& engine);
    void RunVoiceJobs(LineEngine& engine);
    // The job call of `line` ended: 3 delivered, 4 this number failed.
    void SetJobState(LineEngine& engine, int line, int value);

    const std::vector<TSpeechOut>& VoiceJobs() const { return m_jobs; }

private:
    // The messages of each line not notified yet come back from their rows once per start of the
    // engine, which also brings back those of rows stored after the start (a previous run's).
    void restoreNotices(LineEngine& engine);
    // Places the call of `job` on `line`; false when the job's row is pending no longer.
    bool dialJob(LineEngine& engine, int line, TSpeechOut& job, const QString& number);
    // Offers `job` to its lines; true when one of them is in a call (or just took this job).
    bool offerJob(LineEngine& engine, TSpeechOut& job);
    void writeResults(LineEngine& engine);
    // Dials `number` with the outside-line prefix on the seized line, which goes to `state`.
    static void dial(LineEngine& engine, int line, const QString& number, LineStateCode state);

    Clock* m_clock = nullptr;
    std::optional<Clock::TimerId> m_noticeTimer;
    std::optional<Clock::TimerId> m_jobTimer;
    bool m_noticesRestored = false;
    std::vector<TSpeechOut> m_jobs;
};
