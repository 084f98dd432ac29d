// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SipVoiceBox.h"

#include "common/PrivateFiles.h"
#include "common/WaveFile.h"
#include "telephony/ChannelEvents.h"
#include "telephony/SipCallPlayer.h"
#include "telephony/SipRecorderFile.h"
#include "telephony/SipStack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <optional>

#include <linphone/core.h>

namespace {

// Turns a C string from the stack into a QString. A null pointer gives an empty string, so callers
// can test isEmpty() whatever the stack returned.
QString fromC(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// The box's state, and the stack's listener. The stack calls onCallState, onDtmf, onRegistration
// and onIterated on its own thread. These turn what happened into events queued on a channel,
// which getEvent later takes one by one.
struct SipVoiceBox::Impl : SipStack::Listener
{
    using Channel = SipLine;

    SipSettings settings;
    // One channel per configured line, in the order of settings.lines. The vector is sized once in
    // the constructor, so pointers into it and the index arithmetic `&c - channels.data()` stay
    // valid.
    std::vector<Channel> channels;
    // The stack reports into this same Impl, which owns it.
    SipStack stack{*this};
    // When a play into a call finishes, the player hands back the channel, and PlayFinished is
    // queued on it.
    SipCallPlayer player{channels, [this](Channel& c) { queue(c, VoiceEvent::PlayFinished); }};
    // Started once the stack runs. Ring times and the ends of timed plays are counted in its
    // milliseconds.
    QElapsedTimer clock;
    QString folder; // the box's private folder, with a trailing "/"
    QString address;
    bool open = false;
    // One counter for both plays and recordings, so the two never hand out the same handle. It
    // starts at 1, so a handle is never 0 or the -1 that means failure.
    int nextHandle = 1;
    // Counts every temporary recording name made, incoming or outgoing, so two calls on the same
    // line get different files.
    int callSeq = 0;
    std::function<void(const QString&)> reporter;

    bool valid(int ch) const { return ch >= 0 && ch < int(channels.size()); }
    // Null until initialize has opened the box, and for an index out of range. Every driver call
    // that acts on a line goes through it, so a closed box ignores them all.
    Channel* channel(int ch) { return open && valid(ch) ? &channels[size_t(ch)] : nullptr; }
    std::function<void()> notify; // wakes the engine: the stack reports its events as they happen
    // Passes notify along, so that the engine is woken each time an event is pushed.
    void queue(Channel& c, int code, const QString& text = {}) { c.events.push(code, text, notify); }
    void report(const QString& text)
    {
        if (reporter)
            reporter(text);
    }

    // Linear search. After releaseCall has cleared c.call, later states of the same call (End,
    // then Released) find no channel and are dropped, so each call ends only once.
    Channel* channelOf(LinphoneCall* call)
    {
        for (Channel& c : channels)
            if (c.call == call)
                return &c;
        return nullptr;
    }

    // The line an incoming call is for: the called user, or the only catch-all direct line.
    Channel* lineFor(LinphoneCall* call)
    {
        const LinphoneAddress* to = linphone_call_get_to_address(call);
        const QString user = to ? fromC(linphone_address_get_username(to)) : QString();
        for (Channel& c : channels)
            if (!c.config.user.isEmpty() && c.config.user == user)
                return &c;
        // Only reached when no line names the called user. Example: lines "201" and a direct line
        // without user. A call to 201 goes to "201"; a call to 305 goes to the user-less direct
        // line. With several such lines, the first one wins.
        for (Channel& c : channels)
            if (c.config.isDirect() && c.config.user.isEmpty())
                return &c;
        return nullptr;
    }

    // Built from the folder, the line's index and the next sequence number.
    QString newTempRecord(int index) { return SipRecorderFile::name(folder, index, ++callSeq); }

    // How a line names itself in calls it places: its user at the address the box listens on.
    QByteArray contactOf(const Channel& c) const
    {
        const QString user = c.config.user.isEmpty() ? QString() : c.config.user + QLatin1Char('@');
        return QStringLiteral("sip:%1%2:%3").arg(user, address).arg(settings.sipPort).toUtf8();
    }

    LinphoneCallParams* callParams(LinphoneCall* call, const QString& record)
    {
        // Made from the call when answering, or from nullptr for a new call (startDial). Video is
        // off, and the stack records the call's sound into `record`. The caller unrefs the params.
        LinphoneCallParams* params = linphone_core_create_call_params(stack.core(), call);
        linphone_call_params_enable_video(params, FALSE);
        linphone_call_params_set_record_file(params, record.toLocal8Bit().constData());
        return params;
    }

    void takeCall(Channel& c, LinphoneCall* call, bool incoming)
    {
        // Holds its own reference until releaseCall unrefs it. Outgoing calls count as accepted
        // from the start, which is how onEnded tells them from unanswered ringing calls. Every
        // per-call flag is reset because a channel is reused for each call.
        c.call = linphone_call_ref(call);
        c.incoming = incoming;
        c.accepted = !incoming;
        c.connected = false;
        c.streamsRunning = false;
        c.endedHere = false;
        c.playerWatched = false;
        c.recorderStarted = false;
        // Cleared so that a new call's recording never deletes a file delivered during an earlier
        // call (see startRecordFile).
        c.lastDelivered.clear();
    }

    // The call is over: what it recorded is delivered now, and the recorder's file, which holds
    // the caller's voice, goes at once.
    void releaseCall(Channel& c)
    {
        // Delivery comes first, while the temporary file still exists to be copied.
        deliverRecording(c);
        c.recording.reset();
        if (!c.tempRecord.isEmpty())
            QFile::remove(c.tempRecord);
        if (c.call)
            linphone_call_unref(c.call);
        c.call = nullptr;
        c.nextRingAt.reset();
        // Only a play into the call ends with it. A play of the PC's own sound (flag 1) still ends
        // at its timed end in onIterated.
        if (c.play && c.play->intoCall)
            c.play.reset();
    }

    // Writes what was recorded since the recording started into the engine's file. A recording
    // whose sound could not be delivered is no recording: its file goes, so that no empty or cut
    // file passes for one, and recordError tells the engine why.
    void deliverRecording(Channel& c)
    {
        if (!c.recording)
            return;
        // Copies from fromByte, the temporary file's size when this recording started, so a second
        // recording in the same call gets only what came after it. An empty reason means success
        // and leaves recordError as it was.
        const QString reason = SipRecorderFile::deliver(*c.recording->writer, c.tempRecord,
                                                        c.recording->fromByte, c.recorderStarted);
        if (!reason.isEmpty())
            c.recordError = reason;
    }

    void startRecorder(Channel& c)
    {
        // Called only once streams run. recorderStarted tells deliver whether the stack was ever
        // asked to write.
        linphone_call_start_recording(c.call);
        c.recorderStarted = true;
    }

    void applyAudio(Channel& c)
    {
        if (!c.call)
            return;
        // Also applied at StreamsRunning, since flags set before then are only stored on the
        // channel.
        linphone_call_set_microphone_muted(c.call, !c.micOn);
        linphone_call_set_speaker_muted(c.call, !c.speakerOn);
    }

    void onIncoming(LinphoneCall* call)
    {
        if (!open) {
            // Nobody polls a box that was not opened: its lines would ring unseen for as long as
            // the caller waits. The gateway hears at once that the PC cannot take the call.
            linphone_call_decline(call, LinphoneReasonTemporarilyUnavailable);
            return;
        }
        Channel* c = lineFor(call);
        // An unknown user with no catch-all line is refused as not found; a line that already
        // holds a call is refused as busy. The check comes before takeCall, so the existing call's
        // reference is never overwritten.
        if (!c || c->call) {
            linphone_call_decline(call, c ? LinphoneReasonBusy : LinphoneReasonNotFound);
            return;
        }
        takeCall(*c, call, true);
        // The line's index, from its position in the vector.
        c->tempRecord = newTempRecord(int(c - channels.data()));
        QString identity;
        // P-Asserted-Identity wins; the From user is only used when that header is missing or
        // empty.
        if (const LinphoneCallParams* remote = linphone_call_get_remote_params(call))
            identity = fromC(linphone_call_params_get_custom_header(remote, "P-Asserted-Identity"));
        if (identity.isEmpty())
            if (const LinphoneAddress* from = linphone_call_get_remote_address(call))
                identity = fromC(linphone_address_get_username(from));
        queue(*c, VoiceEvent::Ring);
        queue(*c, VoiceEvent::CallerNumber, SipVoiceBox::nationalNumber(identity));
        // The first Ring is queued at once, the next one RingIntervalMs later. Example: a call at
        // 10000 ms rings at 10000, 14000, 18000… until offHook or the end of the call resets
        // nextRingAt.
        c->nextRingAt = clock.elapsed() + RingIntervalMs;
    }

    void onEnded(Channel& c, LinphoneCall* call)
    {
        // endedHere is set by hangUp and stopCore, so a call ended from this side queues no event.
        if (!c.endedHere) {
            if (c.incoming && !c.accepted) {
                queue(c, VoiceEvent::CallerStopped);
            } else if (!c.incoming && !c.connected) {
                if (linphone_call_get_reason(call) == LinphoneReasonBusy) {
                    queue(c, VoiceEvent::Busy);
                } else {
                    queue(c, VoiceEvent::NoAnswer);
                    queue(c, VoiceEvent::RemoteHangUp);
                }
            } else {
                queue(c, VoiceEvent::RemoteHangUp);
            }
        }
        releaseCall(c);
    }

    void onCallState(LinphoneCall* call, LinphoneCallState state) override
    {
        if (state == LinphoneCallIncomingReceived) {
            onIncoming(call);
            return;
        }
        Channel* c = channelOf(call);
        if (!c)
            return;
        switch (state) {
        case LinphoneCallConnected:
            // Sent once for an outgoing call, because connected is set right after. Incoming calls
            // never get it.
            if (!c->incoming && !c->connected)
                queue(*c, VoiceEvent::RemoteAnswered);
            c->connected = true;
            break;
        case LinphoneCallStreamsRunning:
            c->connected = true;
            c->streamsRunning = true;
            // A recording started before the sound flowed begins now, and the player starts any
            // play that waited for the call.
            applyAudio(*c);
            if (c->recording)
                startRecorder(*c);
            player.start(*c);
            break;
        case LinphoneCallError:
        case LinphoneCallEnd:
        case LinphoneCallReleased:
            onEnded(*c, call);
            break;
        default:
            break;
        }
    }

    void onDtmf(LinphoneCall* call, int key) override
    {
        if (Channel* c = channelOf(call))
            queue(*c, VoiceEvent::Dtmf, QString(QChar(key)));
    }

    void onRegistration(LinphoneAccount* account, LinphoneRegistrationState state,
                        const char* message) override
    {
        for (Channel& c : channels) {
            if (c.account != account)
                continue;
            // Read before the text is replaced, so a recovery is reported only after a failure,
            // not on a line's first success.
            const bool wasFailed = c.registration.startsWith(QStringLiteral("注册失败"));
            c.registration = SipStack::registrationText(state);
            const QString name =
                QStringLiteral("SIP线路%1（%2）").arg(int(&c - channels.data())).arg(c.config.shownName());
            if (state == LinphoneRegistrationFailed) {
                // The reason is taken from the account's error phrase, then the stack's message,
                // then a fixed fallback text.
                QString why;
                if (const LinphoneErrorInfo* info = linphone_account_get_error_info(account))
                    why = fromC(linphone_error_info_get_phrase(info));
                if (why.isEmpty())
                    why = fromC(message);
                if (why.isEmpty())
                    why = QStringLiteral("服务器没有回应");
                c.registration += QStringLiteral("：") + why;
                report(name + QStringLiteral("注册失败：") + why);
            } else if (state == LinphoneRegistrationOk && wasFailed) {
                report(name + QStringLiteral("已注册"));
            }
        }
    }

    // After every run of the stack: the lines' own timers.
    void onIterated() override
    {
        // Runs after each iteration, woken by the timer or the socket, so the lines' timers are
        // only as exact as that pace.
        const qint64 now = clock.elapsed();
        for (Channel& c : channels) {
            if (c.nextRingAt && now >= *c.nextRingAt) {
                queue(c, VoiceEvent::Ring);
                *c.nextRingAt += RingIntervalMs;
            }
            // Only flag-1 plays have endsAt. Plays into the call end through the player's callback
            // instead.
            if (c.play && c.play->endsAt && now >= *c.play->endsAt) {
                c.play.reset();
                queue(c, VoiceEvent::PlayFinished);
            }
            player.keepSounding(c);
        }
    }

    bool startCore(QString* error);
    void addAccount(Channel& c);
    void stopCore();
};

bool SipVoiceBox::Impl::startCore(QString* error)
{
    // Every failure before stack.start returns with no core, so isStarted stays false. A failure
    // of stack.start fills the error itself.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QString reason;
    if (!PrivateFiles::makeFolder(folder, &reason))
        return fail(QStringLiteral("无法建立 SIP 线路的文件夹：") + reason);
    // A recorder's file left by a run that did not end holds a caller's voice: it goes.
    SipRecorderFile::removeStale(folder);
    address = settings.listenAddress(&reason);
    if (address.isEmpty())
        return fail(reason);
    if (!stack.start(settings, folder, address, error))
        return false;
    // Without a sound card, the player first makes the silence the lines send.
    if (!stack.usesSoundCard())
        player.makeSilence(folder);
    // Direct lines get no account, only a registration text.
    for (Channel& c : channels)
        if (!c.config.isDirect())
            addAccount(c);
        else
            c.registration = QStringLiteral("直连（不注册）");
    stack.run();
    clock.start();
    return true;
}

void SipVoiceBox::Impl::addAccount(Channel& c)
{
    QString why;
    // On failure the line keeps no account. Its calls are then placed like a direct line's, with
    // the box's contact (see startDial).
    c.account = stack.addAccount(c.config, &why);
    if (!c.account) {
        c.registration = QStringLiteral("注册失败：") + why;
        report(QStringLiteral("SIP线路%1（%2）注册失败：%3")
                   .arg(int(&c - channels.data()))
                   .arg(c.config.shownName(), why));
        return;
    }
    c.registration = QStringLiteral("注册中");
}

void SipVoiceBox::Impl::stopCore()
{
    // Nothing may wake the stack while its calls are ended and released here.
    stack.stopWaking();
    // A box that never started has nothing to end.
    if (!stack.core())
        return;
    for (Channel& c : channels) {
        if (c.call) {
            // Set before terminating, so that no hang-up event is queued for it.
            c.endedHere = true;
            linphone_call_terminate(c.call);
            releaseCall(c);
        }
        if (c.account) {
            linphone_account_unref(c.account);
            c.account = nullptr;
        }
    }
    // Comes only after every call and account has been released, as the stack requires.
    stack.stop();
}

SipVoiceBox::SipVoiceBox(SipSettings settings, QString privateFolder) : d(std::make_unique<Impl>())
{
    d->settings = std::move(settings);
    // cleanPath drops any trailing slash, so "a/b" and "a/b/" both become "a/b/".
    d->folder = QDir::cleanPath(privateFolder) + QLatin1Char('/');
    d->channels.resize(d->settings.lines.size());
    for (size_t i = 0; i < d->channels.size(); ++i)
        d->channels[i].config = d->settings.lines[i];
}

SipVoiceBox::~SipVoiceBox()
{
    // disable runs while the box is still open, so recordings are delivered and calls hung up
    // through the driver path before the stack stops.
    disable();
    d->stopCore();
}

bool SipVoiceBox::start(QString* error)
{
    if (error)
        error->clear();
    // Starting twice is harmless: the second call returns true with the error cleared.
    if (d->stack.core())
        return true;
    return d->startCore(error);
}

bool SipVoiceBox::isStarted() const
{
    return d->stack.core() != nullptr;
}

void SipVoiceBox::setStatusReporter(std::function<void(const QString&)> reporter)
{
    d->reporter = std::move(reporter);
}

std::vector<SipVoiceBox::LineStatus> SipVoiceBox::lineStatus() const
{
    std::vector<LineStatus> out;
    for (const SipLine& c : d->channels)
        out.push_back({c.config.shownName(),
                       c.config.isDirect() ? QStringLiteral("直连") : QStringLiteral("注册"),
                       c.registration});
    return out;
}

const SipSettings& SipVoiceBox::settings() const
{
    return d->settings;
}

QString SipVoiceBox::nationalNumber(const QString& identity)
{
    QString text = identity.trimmed();
    // "Name" <sip:user@host;params>: the URI between the angle brackets.
    const int lt = text.indexOf(QLatin1Char('<'));
    if (lt >= 0) {
        const int gt = text.indexOf(QLatin1Char('>'), lt);
        // Without a closing '>', everything after '<' is kept.
        text = text.mid(lt + 1, gt < 0 ? -1 : gt - lt - 1);
    }
    for (const char* scheme : {"sips:", "sip:", "tel:"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            text = text.mid(int(strlen(scheme)));
    // The user part: what comes before '@', then before the first ';' parameter.
    text = text.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(';'), 0, 0);
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()]"));
    QString number = text;
    number.remove(separators);
    static const QRegularExpression digits(QStringLiteral("^\\+?\\d+$"));
    // Names such as "anonymous" come back with their separators intact.
    if (!digits.match(number).hasMatch())
        return text;
    if (number.startsWith(QLatin1Char('+')))
        number = QStringLiteral("00") + number.mid(1);
    // Example: "+86 10 1234 5678" becomes "00861012345678". The national part "1012345678" starts
    // with 1 but has 10 digits, so it is no mobile number and becomes "01012345678".
    // "+8613800138000" gives "13800138000".
    if (number.startsWith(QLatin1String("0086"))) {
        const QString national = number.mid(4);
        const bool mobile = national.startsWith(QLatin1Char('1')) && national.size() == 11;
        return mobile || national.startsWith(QLatin1Char('0')) ? national : QStringLiteral("0") + national;
    }
    return number;
}

QString SipVoiceBox::dialledUser(const QString& digits)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()]"));
    static const QRegularExpression dialable(QStringLiteral("^\\+?[0-9*#]+$"));
    QString user = digits;
    user.remove(separators);
    // Example: "+86 (10) 1234-5678" gives "+861012345678", and "12a" gives an empty string. The
    // pattern allows '+' only at the start.
    return dialable.match(user).hasMatch() ? user : QString();
}

int SipVoiceBox::initialize()
{
    if (!d->stack.core())
        return 0;
    // Once open, channel() gives out lines, and incoming calls ring instead of being declined.
    d->open = true;
    return 1;
}

int SipVoiceBox::initializeOfSerial(int serial)
{
    // SerialBase is the only serial this box answers to.
    return serial == SerialBase ? initialize() : 0;
}

int SipVoiceBox::channelCount()
{
    return d->open ? int(d->channels.size()) : 0;
}

int SipVoiceBox::serialOf(int channel)
{
    return d->valid(channel) ? SerialBase + channel : 0;
}

// These driver settings have no effect on a SIP line; the calls are accepted and ignored.
void SipVoiceBox::setOffHookType(int, int) {}

void SipVoiceBox::setLocalTelSpeed(int, int, int) {}

int SipVoiceBox::getEvent(int channel, VoiceBoxEvent& event)
{
    SipLine* c = d->channel(channel);
    // 0 when the box is closed or the channel is invalid.
    return c ? c->events.take(event) : 0;
}

void SipVoiceBox::setEventNotifier(std::function<void()> notify)
{
    d->notify = std::move(notify);
}

void SipVoiceBox::clearEvents(int channel)
{
    if (SipLine* c = d->channel(channel))
        c->events.clear();
}

void SipVoiceBox::offHook(int channel)
{
    SipLine* c = d->channel(channel);
    // Acts only on a ringing incoming call.
    if (!c || !c->call || !c->incoming || c->accepted)
        return;
    LinphoneCallParams* params = d->callParams(c->call, c->tempRecord);
    // The call is recorded into the temporary file named at onIncoming. If the accept fails, the
    // call stays ringing and its Rings go on.
    if (linphone_call_accept_with_params(c->call, params) == 0) {
        c->accepted = true;
        c->nextRingAt.reset();
    }
    linphone_call_params_unref(params);
}

void SipVoiceBox::hangUp(int channel)
{
    SipLine* c = d->channel(channel);
    if (!c || !c->call)
        return;
    // Set first, so that onEnded queues no event for this side's own hang-up.
    c->endedHere = true;
    d->player.stop(*c);
    LinphoneCall* call = c->call;
    // A ringing call is refused with 603 Decline rather than 486 Busy Here: the shop refuses this
    // caller, and a busy answer would invite the gateway or the carrier to hunt on to the shop's
    // other lines or to its call-forward-on-busy number, ringing again for the refused caller.
    if (c->incoming && !c->accepted)
        linphone_call_decline(call, LinphoneReasonDeclined);
    else
        linphone_call_terminate(call);
    // Released at once rather than at the End state; later states of this call find no channel.
    d->releaseCall(*c);
}

void SipVoiceBox::startDial(int channel, const QString& digits, int)
{
    SipLine* c = d->channel(channel);
    if (!c)
        return;
    if (c->call) {
        // Digits dialled on a line that has a call go into the call (an extension, a menu).
        if (c->streamsRunning)
            linphone_call_send_dtmfs(c->call, digits.toLatin1().constData());
        d->queue(*c, VoiceEvent::DialFinished);
        return;
    }
    // Queued before trying, so the engine always gets DialFinished first, then an answer, Busy, or
    // NoAnswer with RemoteHangUp.
    d->queue(*c, VoiceEvent::DialFinished);
    LinphoneCall* call = nullptr;
    const QString user = dialledUser(digits);
    if (user.isEmpty())
        d->report(QStringLiteral("SIP线路%1：号码“%2”无法拨打（只能包含数字、*、# 和开头的 +）")
                      .arg(channel)
                      .arg(digits.left(40)));
    // A direct line with no gateway address has no server and ends in Busy below.
    if (!c->config.server.isEmpty() && !user.isEmpty()) {
        const QByteArray uri = ("sip:" + c->config.server).toUtf8();
        if (LinphoneAddress* to = linphone_core_create_address(d->stack.core(), uri.constData())) {
            // Set as the user part, so that '#' and '+' are escaped and nothing can name a host.
            linphone_address_set_username(to, user.toUtf8().constData());
            // The default account and primary contact are core-wide, so they are set before each
            // call. A line without an account names itself with its own user at the box's address.
            if (c->account) {
                linphone_core_set_default_account(d->stack.core(), c->account);
            } else {
                linphone_core_set_default_account(d->stack.core(), nullptr);
                linphone_core_set_primary_contact(d->stack.core(), d->contactOf(*c).constData());
            }
            const QString record = d->newTempRecord(channel);
            LinphoneCallParams* params = d->callParams(nullptr, record);
            call = linphone_core_invite_address_with_params(d->stack.core(), to, params);
            linphone_call_params_unref(params);
            linphone_address_unref(to);
            // If the invite fails, the line keeps no call and its tempRecord stays as it was.
            if (call) {
                d->takeCall(*c, call, false);
                c->tempRecord = record;
            }
        }
    }
    if (!call) // a direct line without a gateway address, or a number that is no address
        d->queue(*c, VoiceEvent::Busy);
}

void SipVoiceBox::startFlash(int, int, int) {}

// Returns the play's handle, or -1 on failure.
int SipVoiceBox::startPlayFile(int channel, const QString& file, int flag)
{
    SipLine* c = d->channel(channel);
    if (!c)
        return -1;
    const auto info = WaveFile::readInfo(file);
    if (!info)
        return -1;
    // The current play is stopped even when the new one is then refused.
    d->player.stop(*c);
    SipLine::Play play;
    play.handle = d->nextHandle++;
    play.file = file;
    play.intoCall = flag != 1;
    if (!play.intoCall) {
        // Flag 1 is the PC's own sound: its end is timed from the file's length, and it needs no
        // call.
        play.endsAt = d->clock.elapsed() + info->durationMs;
    } else if (!c->call) {
        return -1;
    }
    c->play = play;
    d->player.start(*c);
    // The player may clear the play when it cannot start it; the result is then -1.
    return c->play ? play.handle : -1;
}

void SipVoiceBox::stopPlayFile(int channel, int)
{
    if (SipLine* c = d->channel(channel))
        d->player.stop(*c);
}

void SipVoiceBox::closeDoPlay(int) {}

int SipVoiceBox::startRecordFile(int channel, const QString& file)
{
    SipLine* c = d->channel(channel);
    if (!c)
        return -1;
    // Any earlier recording on this line is stopped and delivered first.
    if (c->recording)
        stopRecordFile(channel, c->recording->handle);
    c->recordError.clear();
    if (!c->call) {
        c->recordError = QStringLiteral("线路上没有通话");
        return -1;
    }
    // A recording never replaces another call's, only this call's own earlier start.
    if (file == c->lastDelivered)
        QFile::remove(file);
    auto writer = std::make_unique<WaveWriter>();
    if (!writer->open(file)) {
        c->recordError = writer->errorReason();
        return -1;
    }
    c->lastDelivered = file;
    c->recording =
        SipLine::Recording{d->nextHandle++, std::move(writer), SipRecorderFile::recordedBytes(c->tempRecord)};
    // If the sound does not flow yet, the recorder starts at StreamsRunning.
    if (c->streamsRunning)
        d->startRecorder(*c);
    return c->recording->handle;
}

// The handle is ignored: whatever recording is current on the line is stopped.
void SipVoiceBox::stopRecordFile(int channel, int)
{
    SipLine* c = d->channel(channel);
    if (!c || !c->recording)
        return;
    // The stack's recorder stops before delivery, so the temporary file is complete when it is
    // copied.
    if (c->call && c->streamsRunning)
        linphone_call_stop_recording(c->call);
    d->deliverRecording(*c);
    c->recording.reset();
}

QString SipVoiceBox::recordError(int channel)
{
    // Readable even after the box is closed, since it checks only the index.
    return d->valid(channel) ? d->channels[size_t(channel)].recordError : QString();
}

int SipVoiceBox::isMicIn(int channel)
{
    // 1 for any configured line, whether or not the box is open.
    return d->valid(channel) ? 1 : 0;
}

void SipVoiceBox::enableMic(int channel, int on)
{
    if (SipLine* c = d->channel(channel)) {
        // Stored even without a call, and applied when one exists and again at StreamsRunning.
        c->micOn = on != 0;
        d->applyAudio(*c);
    }
}

void SipVoiceBox::enableMicSpk(int channel, int on)
{
    if (SipLine* c = d->channel(channel)) {
        c->speakerOn = on != 0;
        d->applyAudio(*c);
    }
}

void SipVoiceBox::disable()
{
    if (!d->open)
        return;
    // For each line, the recording is delivered before the call is hung up, then events are
    // dropped. Both calls need channel(), so open is cleared only after the loop.
    for (int ch = 0; ch < int(d->channels.size()); ++ch) {
        stopRecordFile(ch, -1);
        hangUp(ch);
        d->channels[size_t(ch)].events.clear();
    }
    d->open = false;
}
