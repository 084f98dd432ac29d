// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ModemVoiceBox.h"

#include "common/Clock.h"
#include "common/WaveFile.h"
#include "telephony/CallerIdParser.h"
#include "telephony/ChannelEvents.h"
#include "telephony/ModemLines.h"

#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <deque>
#include <optional>

namespace {

constexpr char Dle = 0x10;
constexpr char Etx = 0x03;

// A line containing CONNECT with more after it (such as a speed) counts as success too; AT+VRX
// answers CONNECT before sound begins.
bool isFinalOk(const QString& line)
{
    return line == QLatin1String("OK") || line.startsWith(QLatin1String("CONNECT")) ||
           line == QLatin1String("VCON");
}

bool isFinalFailure(const QString& line)
{
    // Only exact matches fail a command; any other line goes to the pending command's info.
    static const QStringList failures{QStringLiteral("ERROR"),        QStringLiteral("NO CARRIER"),
                                      QStringLiteral("BUSY"),         QStringLiteral("NO DIALTONE"),
                                      QStringLiteral("NO DIAL TONE"), QStringLiteral("NO ANSWER")};
    return failures.contains(line);
}

// id is the number the modem gives the coding, which AT+VSM takes back; coding says how its
// samples are turned into 16-bit linear.
struct Coding
{
    int id = -1;
    WaveFile::Coding coding = WaveFile::Coding::Linear8;
};

// The best coding a modem lists for AT+VSM=? ('128,"8-BIT LINEAR",(7200,8000,11025)' and the
// like): 16-bit linear before the G.711 laws before 8-bit linear; codings we cannot convert
// (ADPCM, signed 8-bit) are passed over.
std::optional<Coding> bestCoding(const QStringList& lines)
{
    // Captures the leading number and the quoted name; other lines, such as the echo or OK, don't
    // match and are skipped.
    static const QRegularExpression entry(QStringLiteral("^\\s*(\\d+)\\s*,\\s*\"([^\"]*)\""));
    std::optional<Coding> best;
    int bestRank = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch())
            continue;
        // Upper case without hyphens and spaces, so "8-bit linear" and "8BIT LINEAR" both become
        // "8BITLINEAR".
        const QString name = m.captured(2).toUpper().remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        const bool linear = name.contains(QLatin1String("LINEAR")) || name.contains(QLatin1String("PCM"));
        int rank = 0;
        Coding c{m.captured(1).toInt()};
        // Example: '128,"8-BIT LINEAR"' ranks 1 and '131,"U-LAW"' ranks 3, so 131 wins; an
        // unranked entry such as ADPCM stays at 0 and is never chosen.
        if (linear && name.contains(QLatin1String("16"))) {
            rank = 4;
            c.coding = WaveFile::Coding::Linear16;
        } else if (name.contains(QLatin1String("ULAW")) || name.contains(QLatin1String("MULAW"))) {
            rank = 3;
            c.coding = WaveFile::Coding::MuLaw;
        } else if (name.contains(QLatin1String("ALAW"))) {
            rank = 2;
            c.coding = WaveFile::Coding::ALaw;
        } else if (linear && name.contains(QLatin1Char('8')) && !name.contains(QLatin1String("SIGNED"))) {
            rank = 1;
            c.coding = WaveFile::Coding::Linear8;
        }
        // Strictly greater: of two equal ranks the first listed stays, and nothing ranked leaves
        // nullopt.
        if (rank > bestRank) {
            bestRank = rank;
            best = c;
        }
    }
    return best;
}

} // namespace

struct ModemVoiceBox::Impl
{
    struct Channel;
    using Done = std::function<void(Channel&, bool ok, const QStringList& info)>;
    // done is called once the final answer comes, with whether it was a success and the lines that
    // came between.
    struct Command
    {
        QByteArray text;
        Done done;
        int timeoutMs = CommandTimeoutMs;
    };
    // Starting lasts through the setup commands; Ready comes when the caller ID command has been
    // answered, whether or not it was accepted.
    enum class Link
    {
        Closed,
        Starting,
        Ready,
    };
    enum class Sound
    {
        None,
        Receiving,
        Stopping, // the end was asked for; what still comes is not kept
    };
    struct Recording
    {
        int handle = -1;
        std::unique_ptr<WaveWriter> writer;
    };
    struct Channel
    {
        int index = 0;
        QString port;
        std::unique_ptr<QSerialPort> serial;
        Link link = Link::Closed;
        // Set by lose, so BoxInserted is raised when a lost line comes back, not at the first
        // opening.
        bool wasLost = false;
        // The error handler compares it, so an error queued for one opening cannot close a later
        // one.
        int attempt = 0; // counts the opening attempts
        // Empty until AT+FCLASS=8 has been answered; then whether the modem took voice mode.
        std::optional<bool> voice;
        std::optional<Coding> coding;
        bool callerIdRefused = false;
        std::deque<Command> queue;
        // At most one command waits for its final answer; the others wait in queue.
        std::optional<Command> pending;
        QStringList info;
        qint64 sentAt = 0;
        ModemLines lines;
        CallerIdParser callerId;
        ChannelEvents events;
        bool ringing = false;
        qint64 lastRingAt = 0;
        bool offHook = false;
        Sound sound = Sound::None;
        // A DLE was the last byte of a read during sound; its partner comes first in the next
        // read.
        bool soundDle = false;
        bool soundLineEnd = false; // the line feed of "CONNECT" may still come
        qint64 stopAskedAt = 0;
        std::optional<Recording> recording;
        QString recordError;
        qint64 retryAt = 0;
        qint64 lastHeardAt = 0;
        QString problem;
    };

    Impl(ModemSettings s, Clock& c) : settings(std::move(s)), clock(c) {}

    ModemSettings settings;
    Clock& clock;
    std::vector<Channel> channels;
    std::optional<Clock::TimerId> timer;
    std::function<void()> notify;
    bool open = false;
    int nextHandle = 1;

    qint64 now() const { return clock.elapsedMs(); }
    bool valid(int ch) const { return ch >= 0 && ch < int(channels.size()); }
    // Null while the box is not open or the index is out of range, so the public calls that go
    // through it do nothing then.
    Channel* channel(int ch) { return open && valid(ch) ? &channels[size_t(ch)] : nullptr; }

    void queue(Channel& c, int code, const QString& text = {}) { c.events.push(code, text, notify); }

    // ---- commands

    void send(Channel& c, const QByteArray& text, Done done = {}, int timeoutMs = CommandTimeoutMs)
    {
        c.queue.push_back({text, std::move(done), timeoutMs});
        sendNext(c);
    }

    void sendNext(Channel& c)
    {
        // Nothing goes out while the port is closed, a command awaits its answer, or sound is
        // coming and the modem is not in command state.
        if (c.link == Link::Closed || c.pending || c.sound != Sound::None || c.queue.empty())
            return;
        c.pending = std::move(c.queue.front());
        c.queue.pop_front();
        // Lines still arriving for the previous answer must not be credited to this command.
        c.info.clear();
        c.sentAt = now();
        c.serial->write(c.pending->text + '\r');
    }

    void finish(Channel& c, bool ok)
    {
        // pending is cleared before the callback, so a command sent from inside it goes out at
        // once; the sendNext after it then finds pending set and does nothing.
        Command done = std::move(*c.pending);
        c.pending.reset();
        const QStringList info = std::move(c.info);
        c.info.clear();
        if (done.done)
            done.done(c, ok, info);
        sendNext(c);
    }

    // ---- the line coming up

    void tryOpen(Channel& c)
    {
        // Set before the attempt, so a failed open waits RetryIntervalMs before tick tries again.
        c.retryAt = now() + RetryIntervalMs;
        // The port object and its two connections are made once per channel and kept across
        // attempts.
        if (!c.serial) {
            c.serial = std::make_unique<QSerialPort>();
            QSerialPort* port = c.serial.get();
            const int index = c.index;
            // Captures the index, not a reference to the Channel; the lambda looks the channel up
            // when it runs.
            QObject::connect(port, &QSerialPort::readyRead, port, [this, index] { onReadable(index); });
            QObject::connect(port, &QSerialPort::errorOccurred, port,
                             [this, index](QSerialPort::SerialPortError e) {
                                 if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError)
                                     return;
                                 // Closed outside the port's own signal, unless the port was
                                 // opened again since (the error was that of a failed attempt).
                                 Channel& ch = channels[size_t(index)];
                                 // Queued, so lose closes the port after the signal has returned;
                                 // the captured attempt makes the handler skip the close if the
                                 // port was opened again in between.
                                 QMetaObject::invokeMethod(
                                     ch.serial.get(),
                                     [this, index, attempt = ch.attempt, reason = ch.serial->errorString()] {
                                         Channel& ch = channels[size_t(index)];
                                         if (ch.link != Link::Closed && ch.attempt == attempt)
                                             lose(ch, reason);
                                     },
                                     Qt::QueuedConnection);
                             });
        }
        QSerialPort& port = *c.serial;
        ++c.attempt;
        port.setPortName(c.port);
        // The line stays Closed with the port's reason, which lineStatus shows; the error is
        // cleared so the next attempt starts without it.
        if (!port.open(QIODevice::ReadWrite)) {
            c.problem = port.errorString();
            port.clearError();
            return;
        }
        port.setBaudRate(BaudRate);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        c.link = Link::Starting;
        c.problem.clear();
        c.lastHeardAt = now();
        // The modem may have changed since the last opening, so what was learned about it is
        // forgotten.
        c.lines.clear();
        c.callerId.reset();
        c.voice.reset();
        c.coding.reset();
        c.callerIdRefused = false;
        // Setup runs as a chain: init, then AT+FCLASS=8 whose success decides voice, then AT+VSM=?
        // for a coding (or AT+FCLASS=0 when voice failed), then caller ID. Failures of init, VSM
        // and FCLASS=0 don't stop it; a step that gets no answer ends in lose through tick.
        send(c, settings.init.toLatin1(), [this](Channel& ch, bool, const QStringList&) {
            send(ch, "AT+FCLASS=8", [this](Channel& ch, bool voice, const QStringList&) {
                ch.voice = voice;
                if (voice)
                    send(ch, "AT+VSM=?", [this](Channel& ch, bool, const QStringList& info) {
                        ch.coding = bestCoding(info);
                        enableCallerId(ch);
                    });
                else
                    send(ch, "AT+FCLASS=0",
                         [this](Channel& ch, bool, const QStringList&) { enableCallerId(ch); });
            });
        });
    }

    void enableCallerId(Channel& c)
    {
        send(c, settings.callerId.toLatin1(), [this](Channel& ch, bool ok, const QStringList&) {
            ch.callerIdRefused = !ok;
            ch.link = Link::Ready;
            if (ch.wasLost)
                queue(ch, VoiceEvent::BoxInserted);
            ch.wasLost = false;
        });
    }

    // The modem is gone or mute: the call on it ends, and the port is tried again later.
    void lose(Channel& c, const QString& reason)
    {
        // A line already closed is left alone, so BoxRemoved is raised once per loss.
        if (c.link == Link::Closed)
            return;
        // With recordError set, closeRecording deletes the half-written file.
        if (c.recording) {
            c.recordError = QStringLiteral("调制解调器断开，录音中断");
            closeRecording(c);
        }
        // The call on the line is ended first, before BoxRemoved: a held line hears a remote
        // hang-up, a ringing one the caller stopping.
        if (c.offHook)
            queue(c, VoiceEvent::RemoteHangUp);
        else if (c.ringing)
            queue(c, VoiceEvent::CallerStopped);
        c.ringing = false;
        c.offHook = false;
        c.sound = Sound::None;
        // Dropped without calling their callbacks; a recording waiting on them was closed just
        // above.
        c.pending.reset();
        c.queue.clear();
        c.serial->close();
        c.serial->clearError();
        c.link = Link::Closed;
        c.wasLost = true;
        c.problem = reason;
        c.retryAt = now() + RetryIntervalMs;
        queue(c, VoiceEvent::BoxRemoved);
    }

    // ---- what the modem says

    void onReadable(int index)
    {
        Channel& c = channels[size_t(index)];
        if (c.link == Link::Closed)
            return;
        const QByteArray bytes = c.serial->readAll();
        if (bytes.isEmpty())
            return;
        c.lastHeardAt = now();
        // One read may hold CONNECT and the first sound, or DLE ETX and the next lines: CONNECT's
        // callback switches sound on inside takeLine, so the rest of the same bytes goes to
        // takeSound, and back again after DLE ETX. The loop stops once lose has closed the line.
        for (qsizetype at = 0; at < bytes.size() && c.link != Link::Closed;) {
            if (c.sound != Sound::None) {
                takeSound(c, bytes, at);
                continue;
            }
            const QString line = c.lines.takeLine(bytes, at);
            if (!line.isEmpty())
                takeLine(c, line);
        }
    }

    void takeLine(Channel& c, const QString& line)
    {
        if (line.size() == 2 && line[0] == QChar(ModemLines::DleMark)) {
            takeShielded(c, line[1].toLatin1());
            return;
        }
        // The modem's echo of the pending command, compared without case, is not an answer.
        if (c.pending && line.compare(QString::fromLatin1(c.pending->text), Qt::CaseInsensitive) == 0)
            return; // the modem's echo of the command
        if (line == QLatin1String("RING") || line.startsWith(QLatin1String("RING "))) {
            ring(c);
            return;
        }
        bool callerIdText = false;
        // A line the caller ID parser has taken without yet yielding a number sets callerIdText
        // and is dropped, so it never joins a command's info.
        if (const auto caller = c.callerId.takeLine(line, &callerIdText)) {
            queue(c, VoiceEvent::CallerNumber, caller->number);
            return;
        }
        if (callerIdText)
            return;
        // Lines that come with no command pending and mean nothing here are dropped.
        if (c.pending && isFinalOk(line)) {
            finish(c, true);
        } else if (c.pending && isFinalFailure(line)) {
            finish(c, false);
        } else if (c.pending) {
            c.info << line;
        }
    }

    // A voice modem's DLE-shielded event.
    void takeShielded(Channel& c, char code)
    {
        if (code == 'R') {
            ring(c);
        } else if ((code == 'b' || code == 'd') && c.offHook) {
            // busy or dial tone on a line we hold: the other side has gone
            queue(c, VoiceEvent::RemoteHangUp);
        } else if (c.offHook && ((code >= '0' && code <= '9') || code == '*' || code == '#')) {
            queue(c, VoiceEvent::Dtmf, QString(QChar::fromLatin1(code)));
        }
    }

    void ring(Channel& c)
    {
        // Rings on a held line are ignored, so they can't restart ringing and a later
        // CallerStopped.
        if (c.offHook)
            return;
        c.ringing = true;
        // Each ring moves lastRingAt on; tick raises CallerStopped once RingGapMs pass without
        // one.
        c.lastRingAt = now();
        queue(c, VoiceEvent::Ring);
    }

    // Sound after AT+VRX's CONNECT: samples with DLE doubled, events shielded by DLE, and DLE ETX
    // at the end, after which the modem is back in command state.
    void takeSound(Channel& c, const QByteArray& bytes, qsizetype& at)
    {
        QByteArray samples;
        samples.reserve(bytes.size() - at);
        bool ended = false;
        while (at < bytes.size() && !ended) {
            const char b = bytes[at++];
            // After CONNECT's CR, ModemLines stopped before its LF; a first byte of LF is skipped,
            // any other byte is treated as sound.
            if (c.soundLineEnd) {
                c.soundLineEnd = false;
                if (b == '\n')
                    continue;
            }
            if (c.soundDle) {
                c.soundDle = false;
                // DLE DLE gives one DLE sample, DLE ETX ends the sound, and DLE with any other
                // byte is an event such as a DTMF digit.
                if (b == Dle)
                    samples.append(b);
                else if (b == Etx)
                    ended = true;
                else
                    takeShielded(c, b);
            } else if (b == Dle) {
                c.soundDle = true;
            } else {
                samples.append(b);
            }
        }
        // Samples are kept only while Receiving; once DLE ! was sent (Stopping) they are dropped.
        if (c.sound == Sound::Receiving && c.recording && c.coding)
            c.recording->writer->appendSound(WaveFile::toLinear16(c.coding->coding, samples));
        if (ended) {
            // The modem ends the sound with OK; commands wait for it, so that it answers none of
            // theirs.
            c.sound = Sound::None;
            c.lines.clear();
            c.pending = Command{};
            c.sentAt = now();
        }
    }

    // ---- recording

    void closeRecording(Channel& c)
    {
        if (!c.recording)
            return;
        WaveWriter& writer = *c.recording->writer;
        const QString path = writer.path();
        writer.close();
        // A reason set before (such as the line being lost) is kept over the writer's own.
        if (c.recordError.isEmpty())
            c.recordError = writer.errorReason();
        // A recording whose sound did not come is no recording: no file claims it is one.
        if (!c.recordError.isEmpty())
            QFile::remove(path);
        c.recording.reset();
    }

    void stopSound(Channel& c)
    {
        // Only Receiving moves on, so DLE ! is written at most once per recording.
        if (c.sound != Sound::Receiving)
            return;
        c.sound = Sound::Stopping;
        c.stopAskedAt = now();
        c.serial->write(QByteArray(1, Dle) + '!');
    }

    // ---- time

    void tick()
    {
        // Each channel in turn: a closed one is reopened when due; an open one is checked for
        // time-outs, the end of ringing and keep-alive.
        const qint64 t = now();
        for (Channel& c : channels) {
            if (c.link == Link::Closed) {
                if (t >= c.retryAt)
                    tryOpen(c);
                continue;
            }
            // Each command has its own limit; dialling is given DialTimeoutMs.
            if (c.pending && t - c.sentAt >= c.pending->timeoutMs) {
                lose(c, QStringLiteral("调制解调器没有应答"));
                continue;
            }
            if (c.sound == Sound::Stopping && t - c.stopAskedAt >= CommandTimeoutMs) {
                lose(c, QStringLiteral("调制解调器没有结束录音"));
                continue;
            }
            if (c.ringing && t - c.lastRingAt >= RingGapMs) {
                c.ringing = false;
                queue(c, VoiceEvent::CallerStopped);
            }
            // A keep-alive AT goes only to an idle line, and lastHeardAt is moved on so one AT is
            // sent per KeepAliveMs; if it isn't answered, the command time-out loses the line.
            const bool idle = c.link == Link::Ready && !c.pending && c.queue.empty() &&
                              c.sound == Sound::None && !c.ringing && !c.offHook;
            if (idle && t - c.lastHeardAt >= KeepAliveMs) {
                c.lastHeardAt = t; // the answer, or its time-out, decides
                send(c, "AT");
            }
        }
    }
};

ModemVoiceBox::ModemVoiceBox(ModemSettings settings, Clock& clock)
    : d(std::make_unique<Impl>(std::move(settings), clock))
{
    // One channel per configured port, in the configured order; each keeps a "not opened" reason
    // until its first attempt.
    d->channels.resize(size_t(d->settings.ports.size()));
    for (int i = 0; i < int(d->channels.size()); ++i) {
        d->channels[size_t(i)].index = i;
        d->channels[size_t(i)].port = d->settings.ports[i];
        d->channels[size_t(i)].problem = QStringLiteral("未打开");
    }
}

ModemVoiceBox::~ModemVoiceBox()
{
    disable();
}

const ModemSettings& ModemVoiceBox::settings() const
{
    return d->settings;
}

// The first matching state wins, in the order Closed, Starting, recording, off hook, ringing;
// awaiting shows the command the modem has yet to answer.
std::vector<ModemVoiceBox::LineStatus> ModemVoiceBox::lineStatus() const
{
    std::vector<LineStatus> out;
    for (const Impl::Channel& c : d->channels) {
        LineStatus s;
        s.port = c.port;
        s.voice = !c.voice   ? QStringLiteral("未知")
                  : *c.voice ? QStringLiteral("支持语音")
                             : QStringLiteral("不支持语音");
        if (c.link == Impl::Link::Closed)
            s.state = QStringLiteral("设备未连接：") + c.problem;
        else if (c.link == Impl::Link::Starting)
            s.state = QStringLiteral("正在初始化");
        else if (c.recording)
            s.state = QStringLiteral("录音中");
        else if (c.offHook)
            s.state = QStringLiteral("摘机");
        else if (c.ringing)
            s.state = QStringLiteral("振铃");
        else
            s.state = QStringLiteral("已连接");
        if (c.pending)
            s.awaiting = QString::fromLatin1(c.pending->text);
        if (c.link == Impl::Link::Ready && c.callerIdRefused)
            s.state += QStringLiteral("（来电显示命令被拒绝）");
        out.push_back(s);
    }
    return out;
}

// A second call does nothing; the first tries every port at once, then tick retries the rest.
int ModemVoiceBox::initialize()
{
    if (d->open)
        return 1;
    d->open = true;
    for (Impl::Channel& c : d->channels)
        d->tryOpen(c);
    d->timer = d->clock.startTimer(TickMs, [this] { d->tick(); });
    return 1;
}

int ModemVoiceBox::initializeOfSerial(int serial)
{
    // Only SerialBase is accepted; any other serial gives 0.
    return serial == SerialBase ? initialize() : 0;
}

int ModemVoiceBox::channelCount()
{
    // 0 until initialize, and again after disable.
    return d->open ? int(d->channels.size()) : 0;
}

int ModemVoiceBox::serialOf(int channel)
{
    // Answers for any valid index, whether or not the box is open.
    return d->valid(channel) ? SerialBase + channel : 0;
}

void ModemVoiceBox::setOffHookType(int, int) {}

void ModemVoiceBox::setLocalTelSpeed(int, int, int) {}

int ModemVoiceBox::getEvent(int channel, VoiceBoxEvent& event)
{
    Impl::Channel* c = d->channel(channel);
    // 0 when the box is closed or the channel is out of range.
    return c ? c->events.take(event) : 0;
}

void ModemVoiceBox::setEventNotifier(std::function<void()> notify)
{
    d->notify = std::move(notify);
}

void ModemVoiceBox::clearEvents(int channel)
{
    if (Impl::Channel* c = d->channel(channel))
        c->events.clear();
}

void ModemVoiceBox::offHook(int channel)
{
    Impl::Channel* c = d->channel(channel);
    // Only a Ready line that is not held is taken off hook; ringing is cleared so tick raises no
    // CallerStopped for the answered call.
    if (!c || c->link != Impl::Link::Ready || c->offHook)
        return;
    c->offHook = true;
    c->ringing = false;
    // Voice modems lift the line with AT+VLS=1, others with ATH1.
    d->send(*c, c->voice.value_or(false) ? QByteArray("AT+VLS=1") : QByteArray("ATH1"));
}

void ModemVoiceBox::hangUp(int channel)
{
    Impl::Channel* c = d->channel(channel);
    if (!c)
        return;
    // The recording stops first; with sound Stopping, the hang-up command waits for DLE ETX and
    // the OK after it.
    stopRecordFile(channel, -1);
    if (!c->offHook)
        return;
    c->offHook = false;
    d->send(*c, c->voice.value_or(false) ? QByteArray("AT+VLS=0") : QByteArray("ATH0"));
}

void ModemVoiceBox::startDial(int channel, const QString& digits, int)
{
    Impl::Channel* c = d->channel(channel);
    if (!c)
        return;
    // Only digits, *, # and comma are kept: "12-34 x" dials "1234".
    QByteArray dialled;
    for (const QChar ch : digits)
        if (ch.isDigit() || ch == QLatin1Char('*') || ch == QLatin1Char('#') || ch == QLatin1Char(','))
            dialled.append(ch.toLatin1());
    // A line that can't dial reports Busy at once, which the caller handles like a failed dial.
    if (c->link != Impl::Link::Ready || !c->voice.value_or(false) || dialled.isEmpty()) {
        d->queue(*c, VoiceEvent::Busy);
        return;
    }
    // Held before the modem answers, so a dial that gets no answer ends in lose, which reports
    // RemoteHangUp.
    c->offHook = true;
    // The semicolon keeps the modem in command state after dialling: the call is talked on the
    // telephone beside it.
    d->send(
        *c, "ATDT" + dialled + ';',
        [this](Impl::Channel& ch, bool ok, const QStringList&) {
            // OK gives DialFinished; BUSY, NO DIALTONE and the other failures give Busy.
            d->queue(ch, ok ? VoiceEvent::DialFinished : VoiceEvent::Busy);
        },
        DialTimeoutMs);
}

void ModemVoiceBox::startFlash(int, int, int) {}

int ModemVoiceBox::startPlayFile(int, const QString&, int)
{
    // Playing is not done here; -1 for every call.
    return -1;
}

void ModemVoiceBox::stopPlayFile(int, int) {}

void ModemVoiceBox::closeDoPlay(int) {}

int ModemVoiceBox::startRecordFile(int channel, const QString& file)
{
    Impl::Channel* c = d->channel(channel);
    if (!c)
        return -1;
    // A recording still running on the channel ends first.
    stopRecordFile(channel, -1);
    c->recordError.clear();
    // The first failing condition gives the reason, and -1 is returned before any file is made.
    if (c->link != Impl::Link::Ready)
        c->recordError = QStringLiteral("调制解调器未连接");
    else if (!c->voice.value_or(false))
        c->recordError = QStringLiteral("调制解调器不支持语音，无法录音");
    else if (!c->coding)
        c->recordError = QStringLiteral("调制解调器没有可以转换的录音格式");
    else if (!c->offHook)
        c->recordError = QStringLiteral("线路上没有通话");
    if (!c->recordError.isEmpty())
        return -1;
    auto writer = std::make_unique<WaveWriter>();
    if (!writer->open(file)) {
        c->recordError = writer->errorReason();
        return -1;
    }
    // The handle is returned before the modem has started; a later failure shows only in
    // recordError.
    const int handle = d->nextHandle++;
    c->recording = Impl::Recording{handle, std::move(writer)};
    // Example: coding id 128 gives "AT+VSM=128,8000", 8000 samples a second.
    const QByteArray select = "AT+VSM=" + QByteArray::number(c->coding->id) + ",8000";
    d->send(*c, select, [this, handle](Impl::Channel& ch, bool ok, const QStringList&) {
        // A recording stopped or replaced while this command waited is not touched by its answer.
        if (!ch.recording || ch.recording->handle != handle)
            return;
        if (!ok) {
            ch.recordError = QStringLiteral("调制解调器不接受录音格式");
            d->closeRecording(ch);
            return;
        }
        d->send(ch, "AT+VRX", [this, handle](Impl::Channel& ch, bool ok, const QStringList&) {
            if (!ok) {
                if (ch.recording && ch.recording->handle == handle) {
                    ch.recordError = QStringLiteral("调制解调器拒绝录音");
                    d->closeRecording(ch);
                }
                return;
            }
            // Sound starts even when the recording is gone, because the modem has already sent
            // CONNECT.
            ch.sound = Impl::Sound::Receiving;
            ch.soundDle = false;
            ch.soundLineEnd = true;
            // Stopped before the modem began: it ends at once.
            if (!ch.recording || ch.recording->handle != handle)
                d->stopSound(ch);
        });
    });
    return handle;
}

void ModemVoiceBox::stopRecordFile(int channel, int)
{
    Impl::Channel* c = d->channel(channel);
    // Does nothing when no recording runs; the handle is not compared.
    if (!c || !c->recording)
        return;
    d->stopSound(*c);
    // The file is closed at once; what the modem still sends before DLE ETX is discarded.
    d->closeRecording(*c);
}

QString ModemVoiceBox::recordError(int channel)
{
    // Read even while the box is closed, so the reason for the last failure stays visible.
    return d->valid(channel) ? d->channels[size_t(channel)].recordError : QString();
}

bool ModemVoiceBox::isConnected(int channel)
{
    return d->valid(channel) && d->channels[size_t(channel)].link != Impl::Link::Closed;
}

int ModemVoiceBox::isMicIn(int channel)
{
    const Impl::Channel* c = d->channel(channel);
    // 1 only for an open line whose modem took voice mode.
    return c && c->link != Impl::Link::Closed && c->voice.value_or(false) ? 1 : 0;
}

void ModemVoiceBox::enableMic(int, int) {}

void ModemVoiceBox::enableMicSpk(int, int) {}

void ModemVoiceBox::disable()
{
    if (!d->open)
        return;
    for (int ch = 0; ch < int(d->channels.size()); ++ch) {
        // Hangs up and stops any recording; a hang-up command that could go out at once is written
        // and flushed below, others are dropped with the queue.
        hangUp(ch);
        Impl::Channel& c = d->channels[size_t(ch)];
        if (c.serial && c.serial->isOpen()) {
            c.serial->flush();
            c.serial->close();
        }
        // Closed without lose, so no BoxRemoved is raised and events already waiting are cleared.
        c.link = Impl::Link::Closed;
        c.events.clear();
        c.pending.reset();
        c.queue.clear();
        c.sound = Impl::Sound::None;
        c.ringing = false;
    }
    if (d->timer)
        d->clock.stopTimer(*d->timer);
    d->timer.reset();
    // With open false, channel() answers null and the public calls do nothing until initialize.
    d->open = false;
}
