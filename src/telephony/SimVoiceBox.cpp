// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SimVoiceBox.h"

#include "common/Clock.h"
#include "telephony/SimControlServer.h"

#include <limits>

namespace {

// Used by catchUp to turn a recording's elapsed milliseconds into a sample count; it is the
// integer division of the writer's sample rate by 1000.
constexpr int SamplesPerMs = WaveWriter::SampleRate / 1000;

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString hookText(bool offHook)
{
    return offHook ? QStringLiteral("off-hook") : QStringLiteral("on-hook");
}

} // namespace

// The line count is clamped, so 0 gives one line and 100 gives MaxLines. Line i gets serial
// SerialBase + i. The box starts closed, and driver calls do nothing until initialize.
SimVoiceBox::SimVoiceBox(Clock& clock, int lines) : m_clock(clock)
{
    m_channels.resize(size_t(qBound(1, lines, MaxLines)));
    for (size_t i = 0; i < m_channels.size(); ++i)
        m_channels[i].serial = SerialBase + int(i);
}

// The control server goes first, so no request reaches the box while it is torn down; then each
// running recording is finalised at the current clock time.
SimVoiceBox::~SimVoiceBox()
{
    m_server.reset();
    for (Channel& ch : m_channels)
        finishRecording(ch);
}

// Only the first call after closing resets the channels; a second call leaves queued events and
// timers alone. Always reports success.
int SimVoiceBox::initialize()
{
    if (!m_open) {
        for (Channel& ch : m_channels)
            resetRuntime(ch);
        m_open = true;
    }
    return 1;
}

// Only the box serial, which is the first channel's, opens the box; any other serial, including a
// later channel's, returns 0.
int SimVoiceBox::initializeOfSerial(int serial)
{
    if (serial != boxSerial())
        return 0;
    return initialize();
}

// Zero while closed, so an engine that counts channels sees none until initialize.
int SimVoiceBox::channelCount()
{
    return m_open ? lineCount() : 0;
}

int SimVoiceBox::serialOf(int channel)
{
    return valid(channel) ? m_channels[size_t(channel)].serial : 0;
}

void SimVoiceBox::setOffHookType(int channel, int type)
{
    log(channel, QStringLiteral("setOffHookType %1").arg(type));
}

void SimVoiceBox::setLocalTelSpeed(int channel, int value, int offHook)
{
    log(channel, QStringLiteral("setLocalTelSpeed %1 offHook=%2").arg(value).arg(offHook));
}

// openChannel catches up first, so rings, prompt ends and dial ends due by now are already queued
// before the oldest event is taken. Returns 0 for a closed box, an unknown channel or an empty
// queue.
int SimVoiceBox::getEvent(int channel, VoiceBoxEvent& event)
{
    Channel* ch = openChannel(channel);
    if (!ch || ch->events.empty())
        return 0;
    event = ch->events.front();
    ch->events.pop_front();
    return 1;
}

void SimVoiceBox::setEventNotifier(std::function<void()> notify)
{
    m_notify = std::move(notify);
}

void SimVoiceBox::announceEvents()
{
    if (!m_notify)
        return;
    // Calls the notifier at most once, however many lines hold events; pendingEvents also catches
    // each line up to the clock.
    for (int line = 0; line < lineCount(); ++line) {
        if (pendingEvents(line) > 0) {
            m_notify();
            return;
        }
    }
}

void SimVoiceBox::clearEvents(int channel)
{
    log(channel, QStringLiteral("clearEvents"));
    if (Channel* ch = openChannel(channel))
        ch->events.clear();
}

// The box going off-hook ends a running call's repeated rings and forgets the caller's number. No
// event is queued for the box's own action.
void SimVoiceBox::offHook(int channel)
{
    log(channel, QStringLiteral("offHook"));
    if (Channel* ch = openChannel(channel)) {
        ch->boxOffHook = true;
        endRings(*ch);
    }
}

// Clears only the hook flag: a playing prompt, a recording and pending dialling carry on.
void SimVoiceBox::hangUp(int channel)
{
    log(channel, QStringLiteral("hangUp"));
    if (Channel* ch = openChannel(channel))
        ch->boxOffHook = false;
}

// Dialling takes DialMsPerDigit per digit, so "12345" started at 1000 ms is due at 2000 ms, when
// catchUp queues DialFinished. A new dial replaces the pending one, whose end is then never
// reported. Empty digits finish at the next catch-up.
void SimVoiceBox::startDial(int channel, const QString& digits, int mode)
{
    log(channel, QStringLiteral("startDial %1 mode=%2").arg(digits).arg(mode));
    if (Channel* ch = openChannel(channel)) {
        ch->lastDialled = digits;
        ch->dialDoneAt = m_clock.elapsedMs() + qint64(digits.size()) * DialMsPerDigit;
    }
}

void SimVoiceBox::startFlash(int channel, int durationMs, int mode)
{
    log(channel, QStringLiteral("startFlash %1 mode=%2").arg(durationMs).arg(mode));
}

// A file that readInfo rejects is not played; the call returns -1 and the reason is logged.
// Handles count up across all channels and are never reused, and the play ends durationMs after
// now.
int SimVoiceBox::startPlayFile(int channel, const QString& file, int flag)
{
    int handle = -1;
    QString reason;
    if (Channel* ch = openChannel(channel)) {
        if (const auto info = WaveFile::readInfo(file, &reason)) {
            handle = m_nextPlayHandle++;
            ch->play = Play{handle, file, m_clock.elapsedMs() + info->durationMs};
        }
    }
    QString entry = QStringLiteral("startPlayFile %1 flag=%2 -> %3").arg(file).arg(flag).arg(handle);
    if (!reason.isEmpty())
        entry += QStringLiteral(" (%1)").arg(reason);
    log(channel, entry);
    return handle;
}

void SimVoiceBox::stopPlayFile(int channel, int handle)
{
    log(channel, QStringLiteral("stopPlayFile %1").arg(handle));
    if (Channel* ch = openChannel(channel))
        ch->play.reset();
}

void SimVoiceBox::closeDoPlay(int channel)
{
    log(channel, QStringLiteral("closeDoPlay"));
}

int SimVoiceBox::startRecordFile(int channel, const QString& file)
{
    int handle = -1;
    QString reason;
    if (Channel* ch = openChannel(channel)) {
        // The previous recording is finalised first, so its length ends at this moment.
        finishRecording(*ch);
        auto writer = std::make_unique<WaveWriter>();
        // The space limit is read when a recording starts, so setRecordingSpace only affects later
        // recordings.
        if (m_recordingSpace)
            writer->setByteLimit(*m_recordingSpace);
        ch->recordError.clear();
        if (writer->open(file, &reason)) {
            handle = m_nextRecordHandle++;
            ch->recording = Recording{handle, m_clock.elapsedMs(), std::move(writer)};
        } else {
            // A failed open leaves no recording and keeps the writer's reason for recordError.
            ch->recordError = writer->errorReason();
        }
    }
    QString entry = QStringLiteral("startRecordFile %1 -> %2").arg(file).arg(handle);
    if (!reason.isEmpty())
        entry += QStringLiteral(" (%1)").arg(reason);
    log(channel, entry);
    return handle;
}

void SimVoiceBox::stopRecordFile(int channel, int handle)
{
    log(channel, QStringLiteral("stopRecordFile %1").arg(handle));
    if (Channel* ch = openChannel(channel))
        finishRecording(*ch);
}

QString SimVoiceBox::recordError(int channel)
{
    const Channel* ch = openChannel(channel);
    return ch ? ch->recordError : QString();
}

void SimVoiceBox::setRecordingSpace(qint64 bytes)
{
    // A negative count removes the limit, so writers created later get none.
    if (bytes < 0)
        m_recordingSpace.reset();
    else
        m_recordingSpace = bytes;
}

int SimVoiceBox::isMicIn(int channel)
{
    // Reads the headset flag even on a closed box; only the channel index is checked.
    return valid(channel) && m_channels[size_t(channel)].headset ? 1 : 0;
}

void SimVoiceBox::enableMic(int channel, int on)
{
    log(channel, QStringLiteral("enableMic %1").arg(on));
}

void SimVoiceBox::enableMicSpk(int channel, int on)
{
    log(channel, QStringLiteral("enableMicSpk %1").arg(on));
}

void SimVoiceBox::disable()
{
    // Does nothing when already closed. Each channel is caught up so that due events and recording
    // growth reach the current time, then its recording is finalised and its runtime state
    // cleared.
    if (!m_open)
        return;
    for (Channel& ch : m_channels) {
        catchUp(ch);
        finishRecording(ch);
        resetRuntime(ch);
    }
    m_open = false;
}

bool SimVoiceBox::startControlServer(const QString& dataFolder, QString* error)
{
    // A server that fails to listen is dropped and any running one is kept; on success the new one
    // replaces it.
    auto server = std::make_unique<SimControlServer>(*this);
    if (!server->listen(dataFolder, error))
        return false;
    m_server = std::move(server);
    return true;
}

bool SimVoiceBox::ring(int line)
{
    Channel* ch = openChannel(line);
    if (ch)
        queue(*ch, VoiceEvent::Ring);
    return ch != nullptr;
}

bool SimVoiceBox::callerNumber(int line, const QString& number)
{
    Channel* ch = openChannel(line);
    if (ch)
        queue(*ch, VoiceEvent::CallerNumber, number);
    return ch != nullptr;
}

// Worked case: called at 0 ms, Ring and CallerNumber are queued and the next ring is due at 4000.
// Asked at 9000, catchUp queues rings for 4000 and 8000 and then waits for 12000. With numberFirst
// only CallerNumber comes now, and the rings follow at 500, 4500 and so on.
bool SimVoiceBox::startCall(int line, const QString& number, bool numberFirst)
{
    Channel* ch = openChannel(line);
    if (!ch)
        return false;
    ch->callingNumber = number;
    if (numberFirst) {
        queue(*ch, VoiceEvent::CallerNumber, number);
        ch->nextRingAt = m_clock.elapsedMs() + NumberLeadMs;
        return true;
    }
    queue(*ch, VoiceEvent::Ring);
    queue(*ch, VoiceEvent::CallerNumber, number);
    ch->nextRingAt = m_clock.elapsedMs() + RingIntervalMs;
    return true;
}

bool SimVoiceBox::stopCall(int line)
{
    // Queues CallerStopped even when no call was ringing.
    Channel* ch = openChannel(line);
    if (ch) {
        endRings(*ch);
        queue(*ch, VoiceEvent::CallerStopped);
    }
    return ch != nullptr;
}

bool SimVoiceBox::handsetOffHook(int line)
{
    Channel* ch = openChannel(line);
    // Lifting the handset ends the repeated rings just as the box going off-hook does, and also
    // queues LocalOffHook for the engine.
    if (ch) {
        ch->handsetOffHook = true;
        endRings(*ch);
        queue(*ch, VoiceEvent::LocalOffHook);
    }
    return ch != nullptr;
}

bool SimVoiceBox::handsetOnHook(int line)
{
    Channel* ch = openChannel(line);
    if (ch) {
        ch->handsetOffHook = false;
        queue(*ch, VoiceEvent::LocalOnHook);
    }
    return ch != nullptr;
}

bool SimVoiceBox::handsetDigits(int line, const QString& digits)
{
    Channel* ch = openChannel(line);
    if (ch) {
        // lastKeys keeps only the latest string, for status.
        ch->lastKeys = digits;
        queue(*ch, VoiceEvent::HandsetDigits, digits);
    }
    return ch != nullptr;
}

bool SimVoiceBox::ringBack(int line, const QString& number)
{
    Channel* ch = openChannel(line);
    if (ch)
        queue(*ch, VoiceEvent::RingBack, number);
    return ch != nullptr;
}

bool SimVoiceBox::remoteAnswer(int line)
{
    Channel* ch = openChannel(line);
    if (ch)
        queue(*ch, VoiceEvent::RemoteAnswered);
    return ch != nullptr;
}

bool SimVoiceBox::remoteHangUp(int line)
{
    Channel* ch = openChannel(line);
    if (ch) {
        endRings(*ch);
        queue(*ch, VoiceEvent::RemoteHangUp);
    }
    return ch != nullptr;
}

bool SimVoiceBox::busy(int line)
{
    Channel* ch = openChannel(line);
    if (ch)
        queue(*ch, VoiceEvent::Busy);
    return ch != nullptr;
}

bool SimVoiceBox::noAnswer(int line)
{
    Channel* ch = openChannel(line);
    if (ch)
        queue(*ch, VoiceEvent::NoAnswer);
    return ch != nullptr;
}

// Each character is its own event: "12#" queues "1", "2" and "#" in that order.
bool SimVoiceBox::dtmf(int line, const QString& digits)
{
    Channel* ch = openChannel(line);
    if (ch)
        for (const QChar key : digits)
            queue(*ch, VoiceEvent::Dtmf, QString(key));
    return ch != nullptr;
}

// Only changes what isMicIn reports; no event is queued.
bool SimVoiceBox::setHeadset(int line, bool plugged)
{
    Channel* ch = openChannel(line);
    if (ch)
        ch->headset = plugged;
    return ch != nullptr;
}

// Only marks the channel and queues BoxRemoved; the channel still takes driver and network calls.
bool SimVoiceBox::unplug(int line)
{
    Channel* ch = openChannel(line);
    if (ch) {
        ch->plugged = false;
        queue(*ch, VoiceEvent::BoxRemoved);
    }
    return ch != nullptr;
}

bool SimVoiceBox::plug(int line)
{
    Channel* ch = openChannel(line);
    if (ch) {
        ch->plugged = true;
        queue(*ch, VoiceEvent::BoxInserted);
    }
    return ch != nullptr;
}

QStringList SimVoiceBox::callLog(int line) const
{
    return valid(line) ? m_channels[size_t(line)].log : QStringList();
}

bool SimVoiceBox::isBoxOffHook(int line) const
{
    return valid(line) && m_channels[size_t(line)].boxOffHook;
}

bool SimVoiceBox::isHandsetOffHook(int line) const
{
    return valid(line) && m_channels[size_t(line)].handsetOffHook;
}

QString SimVoiceBox::lastDialled(int line) const
{
    return valid(line) ? m_channels[size_t(line)].lastDialled : QString();
}

QString SimVoiceBox::playingFile(int line)
{
    const Channel* ch = openChannel(line);
    return ch && ch->play ? ch->play->file : QString();
}

QString SimVoiceBox::recordingFile(int line)
{
    const Channel* ch = openChannel(line);
    return ch && ch->recording ? ch->recording->writer->path() : QString();
}

bool SimVoiceBox::isCalling(int line)
{
    const Channel* ch = openChannel(line);
    return ch && ch->nextRingAt.has_value();
}

int SimVoiceBox::pendingEvents(int line)
{
    const Channel* ch = openChannel(line);
    return ch ? int(ch->events.size()) : 0;
}

QString SimVoiceBox::status(int line)
{
    if (!valid(line))
        return {};
    openChannel(line); // brings a running box up to the current time
    const Channel& ch = m_channels[size_t(line)];
    QString text = QStringLiteral("line %1 serial=%2").arg(line).arg(ch.serial);
    if (!m_open)
        return text + QStringLiteral(" box closed");
    text += QStringLiteral(" box=%1 handset=%2 headset=%3")
                .arg(hookText(ch.boxOffHook), hookText(ch.handsetOffHook),
                     ch.headset ? QStringLiteral("on") : QStringLiteral("off"));
    if (!ch.plugged)
        text += QStringLiteral(" unplugged");
    if (ch.nextRingAt)
        text += QStringLiteral(" calling=%1").arg(orDash(ch.callingNumber));
    text += QStringLiteral(" playing=%1 recording=%2 dialled=%3 keys=%4 events=%5")
                .arg(orDash(ch.play ? ch.play->file : QString()),
                     orDash(ch.recording ? ch.recording->writer->path() : QString()), orDash(ch.lastDialled),
                     orDash(ch.lastKeys))
                .arg(ch.events.size());
    return text;
}

// Every driver and network call on a channel passes through here, so everything due by now is
// queued before the call acts. A ring that falls due before an offHook call is therefore reported
// before the hook changes.
SimVoiceBox::Channel* SimVoiceBox::openChannel(int channel)
{
    if (!m_open || !valid(channel))
        return nullptr;
    Channel& ch = m_channels[size_t(channel)];
    catchUp(ch);
    return &ch;
}

void SimVoiceBox::log(int channel, const QString& entry)
{
    // Logs even when the box is closed, as long as the channel exists. The oldest entry is dropped
    // once MaxLogEntries is passed.
    if (!valid(channel))
        return;
    QStringList& log = m_channels[size_t(channel)].log;
    log.append(entry);
    if (log.size() > MaxLogEntries)
        log.removeFirst();
}

void SimVoiceBox::catchUp(Channel& ch)
{
    const qint64 now = m_clock.elapsedMs();
    // Stands for a timer that is not set, so the minimum below picks only timers that are set.
    constexpr qint64 Never = std::numeric_limits<qint64>::max();
    for (;;) {
        // The earliest due happening goes first; on a tie play before dial before ring.
        const qint64 playAt = ch.play ? ch.play->endsAt : Never;
        const qint64 dialAt = ch.dialDoneAt.value_or(Never);
        const qint64 ringAt = ch.nextRingAt.value_or(Never);
        const qint64 next = qMin(playAt, qMin(dialAt, ringAt));
        // Timers are handled one at a time, earliest first, until the earliest lies in the future.
        // Each pass clears or advances the timer it handled, so the loop ends.
        if (next > now)
            break;
        if (next == playAt) {
            ch.play.reset();
            queue(ch, VoiceEvent::PlayFinished);
        } else if (next == dialAt) {
            ch.dialDoneAt.reset();
            queue(ch, VoiceEvent::DialFinished);
        } else if (ch.boxOffHook || ch.handsetOffHook) {
            endRings(ch); // answered: the caller hears the call picked up, not more rings
        } else {
            queue(ch, VoiceEvent::Ring);
            *ch.nextRingAt += RingIntervalMs;
        }
    }
    if (ch.recording) {
        // Grows the file to exactly the elapsed time. Started at 1000 ms and asked at 1250 ms, the
        // target is 250 × SamplesPerMs samples, and only the part not yet written is appended.
        const qint64 target = (now - ch.recording->startedAt) * SamplesPerMs;
        ch.recording->writer->appendTone(target - ch.recording->writer->samplesWritten());
    }
}

void SimVoiceBox::queue(Channel& ch, int code, const QString& text)
{
    ch.events.push_back(VoiceBoxEvent::make(code, text));
}

void SimVoiceBox::finishRecording(Channel& ch)
{
    if (!ch.recording)
        return;
    // The file's length is exactly the clock time from start to stop.
    catchUp(ch);
    ch.recording->writer->close();
    // Kept after the writer is gone, so recordError can still report it.
    ch.recordError = ch.recording->writer->errorReason();
    ch.recording.reset();
}

void SimVoiceBox::endRings(Channel& ch)
{
    // Clearing callingNumber as well stops status showing a caller once the rings end.
    ch.nextRingAt.reset();
    ch.callingNumber.clear();
}

// Clears what belongs to one open session. The recording is dropped without being closed, so
// disable finalises it first. Handset, headset and plug state, the log, the last digits and
// recordError all survive.
void SimVoiceBox::resetRuntime(Channel& ch)
{
    ch.boxOffHook = false;
    ch.events.clear();
    ch.play.reset();
    ch.recording.reset();
    ch.dialDoneAt.reset();
    endRings(ch);
}
