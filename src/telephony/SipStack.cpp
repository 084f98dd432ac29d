// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SipStack.h"

#include "telephony/SipVoiceBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <linphone/logging.h>

namespace {

// The stack's own sockets on the SIP port: its UDP socket, or its TCP listening socket.
std::vector<int> socketsOnPort(int port)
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

} // namespace

SipStack::SipStack(Listener& listener) : listener(listener)
{
    timer.setTimerType(Qt::PreciseTimer);
}

SipStack::~SipStack()
{
    stop();
}

SipStack* SipStack::of(LinphoneCore* lc)
{
    return static_cast<SipStack*>(linphone_core_get_user_data(lc));
}

bool SipStack::start(const SipSettings& settings, const QString& folder, const QString& address,
                     QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    sipPort = settings.sipPort;
    transport = settings.transport;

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
    core_ = linphone_factory_create_core_with_config_3(factory, linphoneConfig, nullptr);
    linphone_config_unref(linphoneConfig);
    if (!core_)
        return fail(QStringLiteral("SIP 协议栈无法启动。"));
    linphone_core_set_user_data(core_, this);

    LinphoneCoreCbs* cbs = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_call_state_changed(cbs,
                                             [](LinphoneCore* lc, LinphoneCall* call, LinphoneCallState state,
                                                const char*) { of(lc)->listener.onCallState(call, state); });
    linphone_core_cbs_set_dtmf_received(
        cbs, [](LinphoneCore* lc, LinphoneCall* call, int key) { of(lc)->listener.onDtmf(call, key); });
    linphone_core_cbs_set_account_registration_state_changed(
        cbs, [](LinphoneCore* lc, LinphoneAccount* account, LinphoneRegistrationState state,
                const char* message) { of(lc)->listener.onRegistration(account, state, message); });
    linphone_core_add_callbacks(core_, cbs);
    linphone_core_cbs_unref(cbs);

    LinphoneTransports* transports = linphone_factory_create_transports(factory);
    if (settings.transport == QLatin1String("tcp"))
        linphone_transports_set_tcp_port(transports, settings.sipPort);
    else
        linphone_transports_set_udp_port(transports, settings.sipPort);
    linphone_core_set_transports(core_, transports);
    linphone_transports_unref(transports);
    linphone_core_set_audio_port_range(core_, settings.rtpPort,
                                       settings.rtpPort + 2 * SipSettings::MaxLines + 1);
    linphone_core_enable_video_capture(core_, FALSE);
    linphone_core_enable_video_display(core_, FALSE);
    linphone_core_enable_echo_cancellation(core_, FALSE);
    linphone_core_enable_ipv6(core_, FALSE);
    // The engine decides how long a call may ring and when silence ends it.
    linphone_core_set_inc_timeout(core_, 3600);
    // Several lines talk at once: a new call must never put another on hold.
    linphone_core_set_media_resource_mode(core_, LinphoneSharedMediaResources);
    linphone_core_set_ring(core_, nullptr);
    linphone_core_set_ringback(core_, nullptr);
    linphone_core_set_remote_ringback_tone(core_, nullptr);

    soundCard = settings.soundCard;
    if (soundCard) {
        bctbx_list_t* devices = linphone_core_get_sound_devices_list(core_);
        soundCard = devices != nullptr;
        bctbx_list_free_with_data(devices, bctbx_free);
    }
    if (!soundCard) {
        // No sound card: calls are still answered, recorded and played to, with silence locally
        // (the lines play silence into the call themselves).
        linphone_core_set_use_files(core_, TRUE);
        linphone_core_set_play_file(core_, nullptr);
        linphone_core_set_record_file(core_, nullptr);
    }

    bctbx_list_t* payloads = linphone_core_get_audio_payload_types(core_);
    for (bctbx_list_t* it = payloads; it; it = bctbx_list_next(it)) {
        auto* pt = static_cast<LinphonePayloadType*>(bctbx_list_get_data(it));
        const QString mime = QString::fromUtf8(linphone_payload_type_get_mime_type(pt)).toLower();
        const int rate = linphone_payload_type_get_clock_rate(pt);
        const bool wanted =
            ((mime == QLatin1String("pcmu") || mime == QLatin1String("pcma")) && rate == 8000) ||
            (mime == QLatin1String("telephone-event") && rate == 8000);
        linphone_payload_type_enable(pt, wanted);
    }
    bctbx_list_free_with_data(payloads, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));

    linphone_core_enable_auto_iterate(core_, FALSE);
    if (linphone_core_start(core_) != 0) {
        stop();
        return fail(QStringLiteral("SIP 协议栈无法启动（端口 %1 可能已被占用）。").arg(settings.sipPort));
    }
    LinphoneTransports* used = linphone_core_get_transports_used(core_);
    const int bound = settings.transport == QLatin1String("tcp") ? linphone_transports_get_tcp_port(used)
                                                                 : linphone_transports_get_udp_port(used);
    linphone_transports_unref(used);
    if (bound <= 0) {
        stop();
        return fail(QStringLiteral("SIP 端口 %1 无法使用（可能已被其他程序占用）。").arg(settings.sipPort));
    }
    // Only valid once the core runs.
    linphone_core_set_use_rfc2833_for_dtmf(core_, TRUE);
    linphone_core_set_use_info_for_dtmf(core_, FALSE);
    // Calls name the configured address as it is, not the address of the default route.
    linphone_core_set_guess_hostname(core_, FALSE);
    linphone_core_set_primary_contact(core_, ("sip:" + address).toUtf8().constData());
    return true;
}

LinphoneAccount* SipStack::addAccount(const SipLineConfig& line, QString* error)
{
    LinphoneFactory* factory = linphone_factory_get();
    const QByteArray server = ("sip:" + line.server + ";transport=" + transport).toUtf8();
    const QByteArray identity = ("sip:" + line.user + "@" + line.server).toUtf8();
    LinphoneAccountParams* params = linphone_core_create_account_params(core_);
    LinphoneAddress* address = linphone_factory_create_address(factory, identity.constData());
    if (!address) {
        *error = QStringLiteral("地址无效");
        linphone_account_params_unref(params);
        return nullptr;
    }
    linphone_account_params_set_identity_address(params, address);
    linphone_address_unref(address);
    linphone_account_params_set_server_addr(params, server.constData());
    linphone_account_params_set_register_enabled(params, TRUE);
    LinphoneAccount* account = linphone_core_create_account(core_, params);
    linphone_account_params_unref(params);
    LinphoneAuthInfo* auth =
        linphone_factory_create_auth_info(factory, line.user.toUtf8().constData(), nullptr,
                                          line.password.toUtf8().constData(), nullptr, nullptr, nullptr);
    linphone_core_add_auth_info(core_, auth);
    linphone_auth_info_unref(auth);
    linphone_core_add_account(core_, account);
    return account;
}

void SipStack::run()
{
    watchSockets();
    QObject::connect(&timer, &QTimer::timeout, [this] { drain(); });
    timer.start(SipVoiceBox::IterateIntervalMs);
}

void SipStack::stopWaking()
{
    timer.stop();
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    socketWatch.clear();
    stackSockets.clear();
}

void SipStack::stop()
{
    // Neither the timer nor the sockets may wake a stack that is going away.
    stopWaking();
    if (!core_)
        return;
    linphone_core_stop(core_);
    linphone_core_unref(core_);
    core_ = nullptr;
}

// One wake-up: the stack runs until no message waits on its sockets (each run of the stack takes
// one), within DrainBudgetMs; what is left wakes it again at once.
void SipStack::drain()
{
    QElapsedTimer spent;
    spent.start();
    do {
        iterate();
    } while (core_ && messagesWaiting() && spent.elapsed() < SipVoiceBox::DrainBudgetMs);
}

void SipStack::iterate()
{
    if (!core_)
        return;
    linphone_core_iterate(core_);
    listener.onIterated();
}

bool SipStack::messagesWaiting() const
{
    std::vector<pollfd> fds;
    for (int fd : stackSockets)
        fds.push_back(pollfd{fd, POLLIN, 0});
    return !fds.empty() && poll(fds.data(), nfds_t(fds.size()), 0) > 0;
}

void SipStack::watchSockets()
{
    stackSockets = socketsOnPort(sipPort);
    for (int fd : stackSockets) {
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
        socketWatch.push_back(std::move(notifier));
    }
}

QString SipStack::registrationText(LinphoneRegistrationState state)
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
