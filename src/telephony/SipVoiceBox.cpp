// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SipVoiceBox.h"

#include "common/WaveFile.h"

#include "common/PrivateFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <deque>
#include <optional>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <linphone/core.h>
#include <linphone/logging.h>
#include <linphone/player.h>

namespace {

QString fromC(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The recorder's sound from `fromByte` of its data on, as 8 kHz mono 16-bit samples. The data
// chunk's own length is not trusted (the recorder's may claim more than it wrote, or nothing
// before it is closed), only where the data starts. A recorder that has not written its header
// yet has recorded nothing.
std::optional<QByteArray> recordedSound(const QString& path, qint64 fromByte, QString* error)
{
    QFile file(path);
    if (!file.exists() || file.size() < WaveWriter::HeaderBytes)
        return QByteArray();
    const auto wave = WaveFile::readInfo(path, error);
    if (!wave)
        return std::nullopt;
    if (wave->formatTag != WaveFile::Pcm || wave->bitsPerSample != 16 ||
        wave->sampleRate % WaveWriter::SampleRate != 0 || wave->channels > 2) {
        *error = QStringLiteral("录音格式无法转换（%1 Hz，%2 声道，%3 位）")
                     .arg(wave->sampleRate)
                     .arg(wave->channels)
                     .arg(wave->bitsPerSample);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly) || !file.seek(wave->dataOffset)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    const int frameBytes = 2 * wave->channels;
    const int step = wave->sampleRate / WaveWriter::SampleRate;
    const qint64 frames = data.size() / frameBytes;
    const qint64 firstFrame = qMin(frames, fromByte / frameBytes);
    QByteArray out;
    out.reserve(int((frames - firstFrame) / step * 2));
    for (qint64 f = firstFrame; f + step <= frames; f += step) {
        const char* at = data.constData() + f * frameBytes;
        int sample = qFromLittleEndian<qint16>(at);
        if (wave->channels == 2)
            sample = (sample + qFromLittleEndian<qint16>(at + 2)) / 2;
        char two[2];
        qToLittleEndian(qint16(sample), two);
        out.append(two, 2);
    }
    return out;
}

qint64 recordedBytes(const QString& path)
{
    const auto wave = QFile::exists(path) ? WaveFile::readInfo(path) : std::nullopt;
    return wave ? qMax<qint64>(0, QFileInfo(path).size() - wave->dataOffset) : 0;
}

QString registrationText(LinphoneRegistrationState state)
{
    switch (state) {
    case LinphoneRegistrationOk:
        return QStringLiteral("已注册");
    case LinphoneRegistrationProgress:
        return QStringLiteral("注册中");
    case LinphoneRegistrationCleared:
        return QStringLiteral("已注销");
    case LinphoneRegistrationFailed:
        return QStringLiteral("注册失败");
    default:
        return QStringLiteral("未注册");
    }
}

} // namespace

struct SipVoiceBox::Impl
{
    struct Recording
    {
        int handle = -1;
        std::unique_ptr<WaveWriter> writer; // the engine's file, written at the end
        qint64 fromByte = 0;                // where this recording starts in the call's recorder
    };
    struct Play
    {
        int handle = -1;
        QString file;
        bool intoCall = true;
        bool started = false;
        bool filler = false;          // the silence that keeps a call without sound card sounding
        std::optional<qint64> endsAt; // for sounds not played into the call
    };
    struct Channel
    {
        SipLineConfig config;
        LinphoneAccount* account = nullptr;
        QString registration = QStringLiteral("未注册");
        LinphoneCall* call = nullptr; // referenced while the channel holds it
        bool incoming = false;
        bool accepted = false;
        bool connected = false;
        bool streamsRunning = false;
        bool endedHere = false;
        bool playerWatched = false;
        bool recorderStarted = false; // the stack records the call into tempRecord
        bool micOn = true;
        bool speakerOn = true;
        QString tempRecord;
        std::optional<qint64> nextRingAt;
        std::deque<VoiceBoxEvent> events;
        std::optional<Recording> recording;
        QString lastDelivered;
        QString recordError;
        std::optional<Play> play;
    };

    SipSettings settings;
    std::vector<Channel> channels;
    LinphoneCore* core = nullptr;
    QTimer timer;
    QElapsedTimer clock;
    QString folder;      // the box's private folder, with a trailing "/"
    QString silenceFile; // played into calls while nothing else is, when there is no sound card
    QString address;
    std::vector<int> stackSockets;
    std::vector<std::unique_ptr<QSocketNotifier>> socketWatch;
    bool open = false;
    int nextHandle = 1;
    int callSeq = 0;
    std::function<void(const QString&)> reporter;

    bool valid(int ch) const { return ch >= 0 && ch < int(channels.size()); }
    Channel* channel(int ch) { return open && valid(ch) ? &channels[size_t(ch)] : nullptr; }
    std::function<void()> notify; // wakes the engine: the stack reports its events as they happen
    void queue(Channel& c, int code, const QString& text = {})
    {
        c.events.push_back(VoiceBoxEvent::make(code, text));
        if (notify)
            notify();
    }
    void report(const QString& text)
    {
        if (reporter)
            reporter(text);
    }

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
        for (Channel& c : channels)
            if (c.config.isDirect() && c.config.user.isEmpty())
                return &c;
        return nullptr;
    }

    QString newTempRecord(int index)
    {
        return folder + QStringLiteral("line%1-%2.wav").arg(index).arg(++callSeq);
    }

    // How a line names itself in calls it places: its user at the address the box listens on.
    QByteArray contactOf(const Channel& c) const
    {
        const QString user = c.config.user.isEmpty() ? QString() : c.config.user + QLatin1Char('@');
        return QStringLiteral("sip:%1%2:%3").arg(user, address).arg(settings.sipPort).toUtf8();
    }

    LinphoneCallParams* callParams(LinphoneCall* call, const QString& record)
    {
        LinphoneCallParams* params = linphone_core_create_call_params(core, call);
        linphone_call_params_enable_video(params, FALSE);
        linphone_call_params_set_record_file(params, record.toLocal8Bit().constData());
        return params;
    }

    void takeCall(Channel& c, LinphoneCall* call, bool incoming)
    {
        c.call = linphone_call_ref(call);
        c.incoming = incoming;
        c.accepted = !incoming;
        c.connected = false;
        c.streamsRunning = false;
        c.endedHere = false;
        c.playerWatched = false;
        c.recorderStarted = false;
        c.lastDelivered.clear();
    }

    // The call is over: what it recorded is delivered now, and the recorder's file, which holds
    // the caller's voice, goes at once.
    void releaseCall(Channel& c)
    {
        deliverRecording(c);
        c.recording.reset();
        if (!c.tempRecord.isEmpty())
            QFile::remove(c.tempRecord);
        if (c.call)
            linphone_call_unref(c.call);
        c.call = nullptr;
        c.nextRingAt.reset();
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
        WaveWriter& writer = *c.recording->writer;
        QString reason;
        auto sound = recordedSound(c.tempRecord, c.recording->fromByte, &reason);
        if (sound && c.recorderStarted && !QFile::exists(c.tempRecord)) {
            sound.reset();
            reason = QStringLiteral("通话录音的临时文件丢失");
        }
        if (sound) {
            writer.appendSound(*sound);
            reason = writer.errorReason();
        } else if (reason.isEmpty()) {
            reason = QStringLiteral("通话录音无法读取");
        }
        const QString target = writer.path();
        const bool empty = writer.samplesWritten() == 0;
        writer.close();
        if (!reason.isEmpty())
            c.recordError = reason;
        // A call that never talked (refused, not answered) recorded nothing: no file claims it did.
        if (!reason.isEmpty() || empty)
            QFile::remove(target);
    }

    void startRecorder(Channel& c)
    {
        linphone_call_start_recording(c.call);
        c.recorderStarted = true;
    }

    void startPlayer(Channel& c)
    {
        if (!c.play || !c.play->intoCall || c.play->started || !c.call || !c.streamsRunning)
            return;
        LinphonePlayer* player = linphone_call_get_player(c.call);
        if (player && !c.playerWatched) {
            LinphonePlayerCbs* cbs = linphone_factory_create_player_cbs(linphone_factory_get());
            linphone_player_cbs_set_user_data(cbs, this);
            linphone_player_cbs_set_eof_reached(cbs, [](LinphonePlayer* p) {
                static_cast<Impl*>(
                    linphone_player_cbs_get_user_data(linphone_player_get_current_callbacks(p)))
                    ->onPlayerEnd(p);
            });
            linphone_player_add_callbacks(player, cbs);
            linphone_player_cbs_unref(cbs);
            c.playerWatched = true;
        }
        if (!player || linphone_player_open(player, c.play->file.toLocal8Bit().constData()) != 0 ||
            linphone_player_start(player) != 0) {
            // The prompt cannot be played: the engine goes on as after its end.
            const bool filler = c.play->filler;
            c.play.reset();
            if (filler)
                silenceFile.clear(); // no second try on every tick
            else
                queue(c, VoiceEvent::PlayFinished);
            return;
        }
        c.play->started = true;
    }

    void stopPlayer(Channel& c)
    {
        if (c.play && c.play->started && c.call)
            if (LinphonePlayer* player = linphone_call_get_player(c.call))
                linphone_player_close(player);
        c.play.reset();
    }

    void applyAudio(Channel& c)
    {
        if (!c.call)
            return;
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
        if (!c || c->call) {
            linphone_call_decline(call, c ? LinphoneReasonBusy : LinphoneReasonNotFound);
            return;
        }
        takeCall(*c, call, true);
        c->tempRecord = newTempRecord(int(c - channels.data()));
        QString identity;
        if (const LinphoneCallParams* remote = linphone_call_get_remote_params(call))
            identity = fromC(linphone_call_params_get_custom_header(remote, "P-Asserted-Identity"));
        if (identity.isEmpty())
            if (const LinphoneAddress* from = linphone_call_get_remote_address(call))
                identity = fromC(linphone_address_get_username(from));
        queue(*c, VoiceEvent::Ring);
        queue(*c, VoiceEvent::CallerNumber, SipVoiceBox::nationalNumber(identity));
        c->nextRingAt = clock.elapsed() + RingIntervalMs;
    }

    void onEnded(Channel& c, LinphoneCall* call)
    {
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

    void onState(LinphoneCall* call, LinphoneCallState state)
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
            if (!c->incoming && !c->connected)
                queue(*c, VoiceEvent::RemoteAnswered);
            c->connected = true;
            break;
        case LinphoneCallStreamsRunning:
            c->connected = true;
            c->streamsRunning = true;
            applyAudio(*c);
            if (c->recording)
                startRecorder(*c);
            startPlayer(*c);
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

    void onDtmf(LinphoneCall* call, int key)
    {
        if (Channel* c = channelOf(call))
            queue(*c, VoiceEvent::Dtmf, QString(QChar(key)));
    }

    void onPlayerEnd(LinphonePlayer* player)
    {
        for (Channel& c : channels) {
            if (c.call && c.play && c.play->started && linphone_call_get_player(c.call) == player) {
                linphone_player_close(player);
                const bool filler = c.play->filler;
                c.play.reset();
                if (!filler)
                    queue(c, VoiceEvent::PlayFinished);
            }
        }
    }

    void onRegistration(LinphoneAccount* account, LinphoneRegistrationState state, const char* message)
    {
        for (Channel& c : channels) {
            if (c.account != account)
                continue;
            const bool wasFailed = c.registration.startsWith(QStringLiteral("注册失败"));
            c.registration = registrationText(state);
            const QString name =
                QStringLiteral("SIP线路%1（%2）").arg(int(&c - channels.data())).arg(c.config.shownName());
            if (state == LinphoneRegistrationFailed) {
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

    // One wake-up: the stack runs until no message waits on its sockets (each run of the stack
    // takes one), within DrainBudgetMs; what is left wakes it again at once.
    void drain()
    {
        QElapsedTimer spent;
        spent.start();
        do {
            tick();
        } while (core && messagesWaiting() && spent.elapsed() < DrainBudgetMs);
    }

    bool messagesWaiting() const
    {
        std::vector<pollfd> fds;
        for (int fd : stackSockets)
            fds.push_back(pollfd{fd, POLLIN, 0});
        return !fds.empty() && poll(fds.data(), nfds_t(fds.size()), 0) > 0;
    }

    // The stack's own sockets on the SIP port: its UDP socket, or its TCP listening socket.
    static std::vector<int> socketsOnPort(int port)
    {
        std::vector<int> found;
        const QStringList entries = QDir(QStringLiteral("/proc/self/fd"))
                                        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool ok = false;
            const int fd = entry.toInt(&ok);
            sockaddr_in local{};
            socklen_t length = sizeof local;
            if (ok && getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
                local.sin_family == AF_INET && ntohs(local.sin_port) == port)
                found.push_back(fd);
        }
        return found;
    }

    void watchSockets()
    {
        stackSockets = socketsOnPort(settings.sipPort);
        for (int fd : stackSockets) {
            auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
            socketWatch.push_back(std::move(notifier));
        }
    }

    void tick()
    {
        if (!core)
            return;
        linphone_core_iterate(core);
        const qint64 now = clock.elapsed();
        for (Channel& c : channels) {
            if (c.nextRingAt && now >= *c.nextRingAt) {
                queue(c, VoiceEvent::Ring);
                *c.nextRingAt += RingIntervalMs;
            }
            if (c.play && c.play->endsAt && now >= *c.play->endsAt) {
                c.play.reset();
                queue(c, VoiceEvent::PlayFinished);
            }
            keepSounding(c);
        }
    }

    // Without sound card nothing feeds a call's sound: silence is played into it whenever no
    // prompt is, since gateways end calls that send no sound (RTP) for a while.
    void keepSounding(Channel& c)
    {
        if (silenceFile.isEmpty() || c.play || !c.call || !c.streamsRunning)
            return;
        Play silence;
        silence.file = silenceFile;
        silence.filler = true;
        c.play = silence;
        startPlayer(c);
    }

    static Impl* of(LinphoneCore* lc) { return static_cast<Impl*>(linphone_core_get_user_data(lc)); }

    bool startCore(QString* error);
    void addAccount(Channel& c, LinphoneFactory* factory);
    void stopCore();
};

bool SipVoiceBox::Impl::startCore(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QString reason;
    if (!PrivateFiles::makeFolder(folder, &reason))
        return fail(QStringLiteral("无法建立 SIP 线路的文件夹：") + reason);
    // A recorder's file left by a run that did not end holds a caller's voice: it goes.
    for (const QString& stale : QDir(folder).entryList({QStringLiteral("line*.wav")}, QDir::Files))
        QFile::remove(folder + stale);
    address = settings.listenAddress(&reason);
    if (address.isEmpty())
        return fail(reason);

    // Messages of the SIP stack could quote what it sends, credentials included: only errors.
    linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelError);

    LinphoneFactory* factory = linphone_factory_get();
    // Whatever the stack still keeps of its own (key caches) stays in the box's private folder.
    // The stack appends its file names to these folders as they are: the "/" at the end is what
    // keeps them inside.
    const QByteArray privateFolder = QFile::encodeName(folder);
    linphone_factory_set_data_dir(factory, privateFolder.constData());
    linphone_factory_set_config_dir(factory, privateFolder.constData());
    // Nothing of the stack's own is stored on disk: no call history, contacts or message store.
    // SIP and RTP listen on the shop's address only, and the calls' sound offers name it.
    const QByteArray config =
        QStringLiteral(
            "[storage]\nuri=null\n[misc]\ncall_logs_database_path=null\nfriends_database_path=null\n"
            "[sip]\nbind_address=%1\n[rtp]\nbind_address=%1\n"
            "[sound]\necho_cancellation=0\n[video]\ncapture=0\ndisplay=0\n")
            .arg(address)
            .toUtf8();
    LinphoneConfig* linphoneConfig = linphone_factory_create_config_from_string(factory, config.constData());
    core = linphone_factory_create_core_with_config_3(factory, linphoneConfig, nullptr);
    linphone_config_unref(linphoneConfig);
    if (!core)
        return fail(QStringLiteral("SIP 协议栈无法启动。"));
    linphone_core_set_user_data(core, this);

    LinphoneCoreCbs* cbs = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_call_state_changed(cbs,
                                             [](LinphoneCore* lc, LinphoneCall* call, LinphoneCallState state,
                                                const char*) { of(lc)->onState(call, state); });
    linphone_core_cbs_set_dtmf_received(
        cbs, [](LinphoneCore* lc, LinphoneCall* call, int key) { of(lc)->onDtmf(call, key); });
    linphone_core_cbs_set_account_registration_state_changed(
        cbs, [](LinphoneCore* lc, LinphoneAccount* account, LinphoneRegistrationState state,
                const char* message) { of(lc)->onRegistration(account, state, message); });
    linphone_core_add_callbacks(core, cbs);
    linphone_core_cbs_unref(cbs);

    LinphoneTransports* transports = linphone_factory_create_transports(factory);
    if (settings.transport == QLatin1String("tcp"))
        linphone_transports_set_tcp_port(transports, settings.sipPort);
    else
        linphone_transports_set_udp_port(transports, settings.sipPort);
    linphone_core_set_transports(core, transports);
    linphone_transports_unref(transports);
    linphone_core_set_audio_port_range(core, settings.rtpPort,
                                       settings.rtpPort + 2 * SipSettings::MaxLines + 1);
    linphone_core_enable_video_capture(core, FALSE);
    linphone_core_enable_video_display(core, FALSE);
    linphone_core_enable_echo_cancellation(core, FALSE);
    linphone_core_enable_ipv6(core, FALSE);
    // The engine decides how long a call may ring and when silence ends it.
    linphone_core_set_inc_timeout(core, 3600);
    // Several lines talk at once: a new call must never put another on hold.
    linphone_core_set_media_resource_mode(core, LinphoneSharedMediaResources);
    linphone_core_set_ring(core, nullptr);
    linphone_core_set_ringback(core, nullptr);
    linphone_core_set_remote_ringback_tone(core, nullptr);

    bool useCard = settings.soundCard;
    if (useCard) {
        bctbx_list_t* devices = linphone_core_get_sound_devices_list(core);
        useCard = devices != nullptr;
        bctbx_list_free_with_data(devices, bctbx_free);
    }
    if (!useCard) {
        // No sound card: calls are still answered, recorded and played to, with silence locally
        // and silence into the call (keepSounding).
        linphone_core_set_use_files(core, TRUE);
        linphone_core_set_play_file(core, nullptr);
        linphone_core_set_record_file(core, nullptr);
        silenceFile = folder + QStringLiteral("silence.wav");
        QFile::remove(silenceFile);
        WaveWriter silence;
        if (silence.open(silenceFile))
            silence.appendSilence(WaveWriter::SampleRate * 10);
        if (!silence.errorReason().isEmpty())
            silenceFile.clear();
    }

    bctbx_list_t* payloads = linphone_core_get_audio_payload_types(core);
    for (bctbx_list_t* it = payloads; it; it = bctbx_list_next(it)) {
        auto* pt = static_cast<LinphonePayloadType*>(bctbx_list_get_data(it));
        const QString mime = fromC(linphone_payload_type_get_mime_type(pt)).toLower();
        const int rate = linphone_payload_type_get_clock_rate(pt);
        const bool wanted =
            ((mime == QLatin1String("pcmu") || mime == QLatin1String("pcma")) && rate == 8000) ||
            (mime == QLatin1String("telephone-event") && rate == 8000);
        linphone_payload_type_enable(pt, wanted);
    }
    bctbx_list_free_with_data(payloads, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));

    linphone_core_enable_auto_iterate(core, FALSE);
    if (linphone_core_start(core) != 0) {
        stopCore();
        return fail(QStringLiteral("SIP 协议栈无法启动（端口 %1 可能已被占用）。").arg(settings.sipPort));
    }
    LinphoneTransports* used = linphone_core_get_transports_used(core);
    const int bound = settings.transport == QLatin1String("tcp") ? linphone_transports_get_tcp_port(used)
                                                                 : linphone_transports_get_udp_port(used);
    linphone_transports_unref(used);
    if (bound <= 0) {
        stopCore();
        return fail(QStringLiteral("SIP 端口 %1 无法使用（可能已被其他程序占用）。").arg(settings.sipPort));
    }
    // Only valid once the core runs.
    linphone_core_set_use_rfc2833_for_dtmf(core, TRUE);
    linphone_core_set_use_info_for_dtmf(core, FALSE);
    // Calls name the configured address as it is, not the address of the default route.
    linphone_core_set_guess_hostname(core, FALSE);
    linphone_core_set_primary_contact(core, ("sip:" + address).toUtf8().constData());

    for (Channel& c : channels)
        if (!c.config.isDirect())
            addAccount(c, factory);
        else
            c.registration = QStringLiteral("直连（不注册）");

    watchSockets();
    QObject::connect(&timer, &QTimer::timeout, [this] { drain(); });
    timer.start(IterateIntervalMs);
    clock.start();
    return true;
}

void SipVoiceBox::Impl::addAccount(Channel& c, LinphoneFactory* factory)
{
    const QByteArray transport = settings.transport.toLatin1();
    const QByteArray server = ("sip:" + c.config.server + ";transport=" + settings.transport).toUtf8();
    const QByteArray identity = ("sip:" + c.config.user + "@" + c.config.server).toUtf8();
    LinphoneAccountParams* params = linphone_core_create_account_params(core);
    LinphoneAddress* address = linphone_factory_create_address(factory, identity.constData());
    if (!address) {
        c.registration = QStringLiteral("注册失败：地址无效");
        report(QStringLiteral("SIP线路%1（%2）注册失败：地址无效")
                   .arg(int(&c - channels.data()))
                   .arg(c.config.shownName()));
        linphone_account_params_unref(params);
        return;
    }
    linphone_account_params_set_identity_address(params, address);
    linphone_address_unref(address);
    linphone_account_params_set_server_addr(params, server.constData());
    linphone_account_params_set_register_enabled(params, TRUE);
    c.account = linphone_core_create_account(core, params);
    linphone_account_params_unref(params);
    LinphoneAuthInfo* auth =
        linphone_factory_create_auth_info(factory, c.config.user.toUtf8().constData(), nullptr,
                                          c.config.password.toUtf8().constData(), nullptr, nullptr, nullptr);
    linphone_core_add_auth_info(core, auth);
    linphone_auth_info_unref(auth);
    linphone_core_add_account(core, c.account);
    c.registration = QStringLiteral("注册中");
}

void SipVoiceBox::Impl::stopCore()
{
    // Neither the timer nor the sockets may wake a core that is going away.
    timer.stop();
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    socketWatch.clear();
    stackSockets.clear();
    if (!core)
        return;
    for (Channel& c : channels) {
        if (c.call) {
            c.endedHere = true;
            linphone_call_terminate(c.call);
            releaseCall(c);
        }
        if (c.account) {
            linphone_account_unref(c.account);
            c.account = nullptr;
        }
    }
    linphone_core_stop(core);
    linphone_core_unref(core);
    core = nullptr;
}

SipVoiceBox::SipVoiceBox(SipSettings settings, QString privateFolder) : d(std::make_unique<Impl>())
{
    d->settings = std::move(settings);
    d->folder = QDir::cleanPath(privateFolder) + QLatin1Char('/');
    d->channels.resize(d->settings.lines.size());
    for (size_t i = 0; i < d->channels.size(); ++i)
        d->channels[i].config = d->settings.lines[i];
    d->timer.setTimerType(Qt::PreciseTimer);
}

SipVoiceBox::~SipVoiceBox()
{
    disable();
    d->stopCore();
}

bool SipVoiceBox::start(QString* error)
{
    if (error)
        error->clear();
    if (d->core)
        return true;
    return d->startCore(error);
}

bool SipVoiceBox::isStarted() const
{
    return d->core != nullptr;
}

void SipVoiceBox::setStatusReporter(std::function<void(const QString&)> reporter)
{
    d->reporter = std::move(reporter);
}

std::vector<SipVoiceBox::LineStatus> SipVoiceBox::lineStatus() const
{
    std::vector<LineStatus> out;
    for (const Impl::Channel& c : d->channels)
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
        text = text.mid(lt + 1, gt < 0 ? -1 : gt - lt - 1);
    }
    for (const char* scheme : {"sips:", "sip:", "tel:"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            text = text.mid(int(strlen(scheme)));
    text = text.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(';'), 0, 0);
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()]"));
    QString number = text;
    number.remove(separators);
    static const QRegularExpression digits(QStringLiteral("^\\+?\\d+$"));
    if (!digits.match(number).hasMatch())
        return text;
    if (number.startsWith(QLatin1Char('+')))
        number = QStringLiteral("00") + number.mid(1);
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
    return dialable.match(user).hasMatch() ? user : QString();
}

int SipVoiceBox::initialize()
{
    if (!d->core)
        return 0;
    d->open = true;
    return 1;
}

int SipVoiceBox::initializeOfSerial(int serial)
{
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

void SipVoiceBox::setOffHookType(int, int) {}

void SipVoiceBox::setLocalTelSpeed(int, int, int) {}

int SipVoiceBox::getEvent(int channel, VoiceBoxEvent& event)
{
    Impl::Channel* c = d->channel(channel);
    if (!c || c->events.empty())
        return 0;
    event = c->events.front();
    c->events.pop_front();
    return 1;
}

void SipVoiceBox::setEventNotifier(std::function<void()> notify)
{
    d->notify = std::move(notify);
}

void SipVoiceBox::clearEvents(int channel)
{
    if (Impl::Channel* c = d->channel(channel))
        c->events.clear();
}

void SipVoiceBox::offHook(int channel)
{
    Impl::Channel* c = d->channel(channel);
    if (!c || !c->call || !c->incoming || c->accepted)
        return;
    LinphoneCallParams* params = d->callParams(c->call, c->tempRecord);
    if (linphone_call_accept_with_params(c->call, params) == 0) {
        c->accepted = true;
        c->nextRingAt.reset();
    }
    linphone_call_params_unref(params);
}

void SipVoiceBox::hangUp(int channel)
{
    Impl::Channel* c = d->channel(channel);
    if (!c || !c->call)
        return;
    c->endedHere = true;
    d->stopPlayer(*c);
    LinphoneCall* call = c->call;
    // A ringing call is refused with 603 Decline rather than 486 Busy Here: the shop refuses this
    // caller, and a busy answer would invite the gateway or the carrier to hunt on to the shop's
    // other lines or to its call-forward-on-busy number, ringing again for the refused caller.
    if (c->incoming && !c->accepted)
        linphone_call_decline(call, LinphoneReasonDeclined);
    else
        linphone_call_terminate(call);
    d->releaseCall(*c);
}

void SipVoiceBox::startDial(int channel, const QString& digits, int)
{
    Impl::Channel* c = d->channel(channel);
    if (!c)
        return;
    if (c->call) {
        // Digits dialled on a line that has a call go into the call (an extension, a menu).
        if (c->streamsRunning)
            linphone_call_send_dtmfs(c->call, digits.toLatin1().constData());
        d->queue(*c, VoiceEvent::DialFinished);
        return;
    }
    d->queue(*c, VoiceEvent::DialFinished);
    LinphoneCall* call = nullptr;
    const QString user = dialledUser(digits);
    if (user.isEmpty())
        d->report(QStringLiteral("SIP线路%1：号码“%2”无法拨打（只能包含数字、*、# 和开头的 +）")
                      .arg(channel)
                      .arg(digits.left(40)));
    if (!c->config.server.isEmpty() && !user.isEmpty()) {
        const QByteArray uri = ("sip:" + c->config.server).toUtf8();
        if (LinphoneAddress* to = linphone_core_create_address(d->core, uri.constData())) {
            // Set as the user part, so that '#' and '+' are escaped and nothing can name a host.
            linphone_address_set_username(to, user.toUtf8().constData());
            if (c->account) {
                linphone_core_set_default_account(d->core, c->account);
            } else {
                linphone_core_set_default_account(d->core, nullptr);
                linphone_core_set_primary_contact(d->core, d->contactOf(*c).constData());
            }
            const QString record = d->newTempRecord(channel);
            LinphoneCallParams* params = d->callParams(nullptr, record);
            call = linphone_core_invite_address_with_params(d->core, to, params);
            linphone_call_params_unref(params);
            linphone_address_unref(to);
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

int SipVoiceBox::startPlayFile(int channel, const QString& file, int flag)
{
    Impl::Channel* c = d->channel(channel);
    if (!c)
        return -1;
    const auto info = WaveFile::readInfo(file);
    if (!info)
        return -1;
    d->stopPlayer(*c);
    Impl::Play play;
    play.handle = d->nextHandle++;
    play.file = file;
    play.intoCall = flag != 1;
    if (!play.intoCall) {
        play.endsAt = d->clock.elapsed() + info->durationMs;
    } else if (!c->call) {
        return -1;
    }
    c->play = play;
    d->startPlayer(*c);
    return c->play ? play.handle : -1;
}

void SipVoiceBox::stopPlayFile(int channel, int)
{
    if (Impl::Channel* c = d->channel(channel))
        d->stopPlayer(*c);
}

void SipVoiceBox::closeDoPlay(int) {}

int SipVoiceBox::startRecordFile(int channel, const QString& file)
{
    Impl::Channel* c = d->channel(channel);
    if (!c)
        return -1;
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
    c->recording = Impl::Recording{d->nextHandle++, std::move(writer), recordedBytes(c->tempRecord)};
    if (c->streamsRunning)
        d->startRecorder(*c);
    return c->recording->handle;
}

void SipVoiceBox::stopRecordFile(int channel, int)
{
    Impl::Channel* c = d->channel(channel);
    if (!c || !c->recording)
        return;
    if (c->call && c->streamsRunning)
        linphone_call_stop_recording(c->call);
    d->deliverRecording(*c);
    c->recording.reset();
}

QString SipVoiceBox::recordError(int channel)
{
    return d->valid(channel) ? d->channels[size_t(channel)].recordError : QString();
}

int SipVoiceBox::isMicIn(int channel)
{
    return d->valid(channel) ? 1 : 0;
}

void SipVoiceBox::enableMic(int channel, int on)
{
    if (Impl::Channel* c = d->channel(channel)) {
        c->micOn = on != 0;
        d->applyAudio(*c);
    }
}

void SipVoiceBox::enableMicSpk(int channel, int on)
{
    if (Impl::Channel* c = d->channel(channel)) {
        c->speakerOn = on != 0;
        d->applyAudio(*c);
    }
}

void SipVoiceBox::disable()
{
    if (!d->open)
        return;
    for (int ch = 0; ch < int(d->channels.size()); ++ch) {
        stopRecordFile(ch, -1);
        hangUp(ch);
        d->channels[size_t(ch)].events.clear();
    }
    d->open = false;
}
