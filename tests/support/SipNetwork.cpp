// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SipNetwork.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>

#include <linphone/core.h>
#include <linphone/logging.h>
#include <linphone/player.h>

// The logging, configuration and media setup keep the stack off sound hardware and off files on
// disk. Only PCMU and telephone-event at 8000 Hz stay enabled, telephone-event carrying the RFC
// 2833 keys. Automatic iteration is off, so the 20 ms timer drives the stack. State callbacks
// therefore fire only while the Qt event loop runs.
SipNetwork::SipNetwork(int port) : m_port(port)
{
    linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelError);
    LinphoneFactory* factory = linphone_factory_get();
    LinphoneConfig* config = linphone_factory_create_config_from_string(
        factory, "[storage]\nuri=null\n[misc]\ncall_logs_database_path=null\nfriends_database_path=null\n");
    m_core = linphone_factory_create_core_with_config_3(factory, config, nullptr);
    linphone_config_unref(config);
    // The static callback finds this object again through the core's user data by way of of().
    linphone_core_set_user_data(m_core, this);
    LinphoneCoreCbs* cbs = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_call_state_changed(cbs,
                                             [](LinphoneCore* lc, LinphoneCall* call, LinphoneCallState state,
                                                const char*) { of(lc)->onState(call, int(state)); });
    // The core keeps its own reference to the callbacks, so ours is released right away.
    linphone_core_add_callbacks(m_core, cbs);
    linphone_core_cbs_unref(cbs);
    LinphoneTransports* transports = linphone_factory_create_transports(factory);
    linphone_transports_set_udp_port(transports, port);
    linphone_core_set_transports(m_core, transports);
    linphone_transports_unref(transports);
    linphone_core_set_audio_port(m_core, -1); // any free port
    // File-based sound with null play and record files means no sound device is opened. Null ring
    // and ringback keep the stack silent.
    linphone_core_set_use_files(m_core, TRUE);
    linphone_core_set_play_file(m_core, nullptr);
    linphone_core_set_record_file(m_core, nullptr);
    linphone_core_set_ring(m_core, nullptr);
    linphone_core_set_ringback(m_core, nullptr);
    linphone_core_enable_echo_cancellation(m_core, FALSE);
    linphone_core_enable_ipv6(m_core, FALSE);
    linphone_core_enable_video_capture(m_core, FALSE);
    linphone_core_enable_video_display(m_core, FALSE);
    linphone_core_set_media_resource_mode(m_core, LinphoneSharedMediaResources);
    // Every codec not matched is disabled. The list and each payload reference it holds are freed
    // afterwards.
    bctbx_list_t* payloads = linphone_core_get_audio_payload_types(m_core);
    for (bctbx_list_t* it = payloads; it; it = bctbx_list_next(it)) {
        auto* pt = static_cast<LinphonePayloadType*>(bctbx_list_get_data(it));
        const QString mime = QString::fromUtf8(linphone_payload_type_get_mime_type(pt)).toLower();
        linphone_payload_type_enable(pt, (mime == "pcmu" || mime == "telephone-event") &&
                                             linphone_payload_type_get_clock_rate(pt) == 8000);
    }
    bctbx_list_free_with_data(payloads, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));
    linphone_core_enable_auto_iterate(m_core, FALSE);
    linphone_core_start(m_core);
    // linphone_core_iterate runs only here, so nothing advances while the event loop is blocked.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { linphone_core_iterate(m_core); });
    m_timer.start(20);
}

// The timer stops first so no iteration runs during teardown. Every call seen in onState holds a
// reference that is dropped here, before the core is stopped and released.
SipNetwork::~SipNetwork()
{
    m_timer.stop();
    linphone_core_terminate_all_calls(m_core);
    for (auto& [call, state] : m_states)
        linphone_call_unref(call);
    linphone_core_stop(m_core);
    linphone_core_unref(m_core);
}

SipNetwork* SipNetwork::of(LinphoneCore* lc)
{
    return static_cast<SipNetwork*>(linphone_core_get_user_data(lc));
}

// A call's first state takes a reference, so its pointer stays valid as a map key and for later
// queries after the stack releases the call. `m_states` keeps only the latest state.
void SipNetwork::onState(LinphoneCall* call, int state)
{
    if (!m_states.count(call))
        linphone_call_ref(call);
    m_states[call] = state;
    if (state == LinphoneCallConnected || state == LinphoneCallStreamsRunning)
        m_answered.insert(call);
    // Recording starts once per call: `insert(...).second` is true only the first time. It starts
    // only for the remembered incoming call, when a record file is set and its streams run.
    if (state == LinphoneCallStreamsRunning && call == m_incoming && !m_recordFile.isEmpty() &&
        m_recording.insert(call).second)
        linphone_call_start_recording(call);
    // A newer incoming call replaces the remembered one. The user name comes from the To address,
    // meaning whom the box dialled.
    if (state == LinphoneCallIncomingReceived) {
        m_incoming = call;
        m_incomingUser = QString::fromUtf8(linphone_address_get_username(linphone_call_get_to_address(call)));
        if (m_answer == Answer::Busy) {
            linphone_call_decline(call, LinphoneReasonBusy);
        } else {
            LinphoneCallParams* params = linphone_core_create_call_params(m_core, call);
            if (!m_recordFile.isEmpty())
                linphone_call_params_set_record_file(params, m_recordFile.toUtf8().constData());
            // The record file only goes into the accept parameters here. Recording itself begins
            // later, at StreamsRunning.
            linphone_call_accept_with_params(call, params);
            linphone_call_params_unref(params);
        }
    }
}

LinphoneCall* SipNetwork::call(const QString& user, int boxPort, const QString& caller,
                               const QString& assertedIdentity)
{
    const QByteArray from = QStringLiteral("sip:%1@127.0.0.1:%2").arg(caller).arg(m_port).toUtf8();
    linphone_core_set_primary_contact(m_core, from.constData());
    const QByteArray to = QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(boxPort).toUtf8();
    LinphoneAddress* address = linphone_core_create_address(m_core, to.constData());
    LinphoneCallParams* params = linphone_core_create_call_params(m_core, nullptr);
    if (!assertedIdentity.isEmpty())
        linphone_call_params_add_custom_header(params, "P-Asserted-Identity",
                                               assertedIdentity.toUtf8().constData());
    LinphoneCall* call = linphone_core_invite_address_with_params(m_core, address, params);
    linphone_call_params_unref(params);
    linphone_address_unref(address);
    return call;
}

// A call never seen in onState counts as not talking.
bool SipNetwork::isTalking(LinphoneCall* call) const
{
    const auto it = m_states.find(call);
    return it != m_states.end() && it->second == LinphoneCallStreamsRunning;
}

// Any of the three final states counts as ended. An unseen call counts as not ended.
bool SipNetwork::hasEnded(LinphoneCall* call) const
{
    const auto it = m_states.find(call);
    return it != m_states.end() && (it->second == LinphoneCallEnd || it->second == LinphoneCallReleased ||
                                    it->second == LinphoneCallError);
}

// Reads the error info the stack keeps for the call; with no info the result is 0.
int SipNetwork::endStatus(LinphoneCall* call) const
{
    const LinphoneErrorInfo* info = linphone_call_get_error_info(call);
    return info ? linphone_error_info_get_protocol_code(info) : 0;
}

// The stats object is released after the packet count is read. Missing stats or RTP counters give
// 0.
qint64 SipNetwork::soundPacketsReceived(LinphoneCall* call) const
{
    LinphoneCallStats* stats = linphone_call_get_audio_stats(call);
    if (!stats)
        return 0;
    const rtp_stats_t* rtp = linphone_call_stats_get_rtp_stats(stats);
    const qint64 packets = rtp ? qint64(rtp->packet_recv) : 0;
    linphone_call_stats_unref(stats);
    return packets;
}

// Each step runs only if the one before succeeded; any failure returns false. The path is passed
// in the local 8-bit encoding.
bool SipNetwork::play(LinphoneCall* call, const QString& file)
{
    LinphonePlayer* player = linphone_call_get_player(call);
    return player && linphone_player_open(player, file.toLocal8Bit().constData()) == 0 &&
           linphone_player_start(player) == 0;
}

// The DTMF mode is a core setting, so it is set before every key. The two methods are set to
// exclusive values.
void SipNetwork::sendDtmf(LinphoneCall* call, char key, bool byInfo)
{
    linphone_core_set_use_info_for_dtmf(m_core, byInfo);
    linphone_core_set_use_rfc2833_for_dtmf(m_core, !byInfo);
    linphone_call_send_dtmf(call, key);
}

// The resulting state changes arrive later through onState, during iteration.
void SipNetwork::hangUp(LinphoneCall* call)
{
    linphone_call_terminate(call);
}

// At 8 kHz there are 8 samples per millisecond. For 100 ms that is 800 samples, 1600 data bytes
// and a RIFF size of 36 + 1600 = 1636. The amplitude of 12000 stays inside the 16-bit range.
void writeToneFile(const QString& path, double hz, int ms)
{
    const int samples = 8 * ms;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian(qint16(std::lround(12000 * std::sin(2 * M_PI * hz * i / 8000.0))),
                        data.data() + 2 * i);
    QByteArray header(44, '\0');
    char* h = header.data();
    memcpy(h, "RIFF", 4);
    qToLittleEndian(quint32(36 + data.size()), h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    // These are the standard PCM fields: format 1, one channel, 8000 samples per second, 16000
    // bytes per second (8000 × 2), 2 bytes per frame, 16 bits.
    qToLittleEndian(quint32(16), h + 16);
    qToLittleEndian(quint16(1), h + 20);
    qToLittleEndian(quint16(1), h + 22);
    qToLittleEndian(quint32(8000), h + 24);
    qToLittleEndian(quint32(16000), h + 28);
    qToLittleEndian(quint16(2), h + 32);
    qToLittleEndian(quint16(16), h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian(quint32(data.size()), h + 40);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(header + data);
}

// Assumes the 44-byte header that writeToneFile writes and treats the rest as 16-bit samples. A
// trailing odd byte is ignored. A missing file, no samples or silence give 0.
double toneShare(const QString& wavePath, double hz)
{
    QFile f(wavePath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll().mid(44);
    const int n = int(data.size() / 2);
    const double coeff = 2 * std::cos(2 * M_PI * hz / 8000.0);
    double s1 = 0, s2 = 0, total = 0;
    // This is the Goertzel recurrence at `hz`. Alongside it, `total` sums the squared samples,
    // giving the signal's whole energy.
    for (int i = 0; i < n; ++i) {
        const double x = qFromLittleEndian<qint16>(data.constData() + 2 * i);
        const double s = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
        total += x * x;
    }
    if (n == 0 || total <= 0)
        return 0;
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A pure sine of amplitude A over n samples: power = (A n / 2)^2, total = A^2 n / 2.
    return power / (total * n / 2);
}

// Port 0 picks a free local port, which port() then reports. Datagrams are read only from the
// event loop.
SipWire::SipWire()
{
    m_socket.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] { readPending(); });
}

void SipWire::send(const QByteArray& message, const QString& host, int port)
{
    m_socket.writeDatagram(message, QHostAddress(host), quint16(port));
}

// Each request takes a new sequence number, used in its branch, tag and Call-ID, so every request
// is a separate transaction even though CSeq stays 1. Argument %3 is this socket's port, used in
// Via and From.
void SipWire::sendOptions(const QString& host, int port, int count)
{
    for (int i = 0; i < count; ++i) {
        const int n = ++m_sequence;
        const QString request =
            QStringLiteral("OPTIONS sip:%1:%2 SIP/2.0\r\n"
                           "Via: SIP/2.0/UDP 127.0.0.1:%3;branch=z9hG4bK-wire-%4;rport\r\n"
                           "Max-Forwards: 70\r\n"
                           "From: <sip:wire@127.0.0.1:%3>;tag=w%4\r\n"
                           "To: <sip:%1:%2>\r\n"
                           "Call-ID: wire-%4@127.0.0.1\r\n"
                           "CSeq: 1 OPTIONS\r\n"
                           "Content-Length: 0\r\n\r\n")
                .arg(host)
                .arg(port)
                .arg(this->port())
                .arg(n);
        send(request.toUtf8(), host, port);
    }
}

// `user` is the last argument, filling %5 in the request line and To. From and Contact use a fixed
// number, and there is no body.
void SipWire::sendInvite(const QString& user, const QString& host, int port)
{
    const int n = ++m_sequence;
    const QString request = QStringLiteral("INVITE sip:%5@%1:%2 SIP/2.0\r\n"
                                           "Via: SIP/2.0/UDP 127.0.0.1:%3;branch=z9hG4bK-wire-%4;rport\r\n"
                                           "Max-Forwards: 70\r\n"
                                           "From: <sip:13800000000@127.0.0.1:%3>;tag=w%4\r\n"
                                           "To: <sip:%5@%1:%2>\r\n"
                                           "Call-ID: wire-%4@127.0.0.1\r\n"
                                           "CSeq: 1 INVITE\r\n"
                                           "Contact: <sip:13800000000@127.0.0.1:%3>\r\n"
                                           "Content-Length: 0\r\n\r\n")
                                .arg(host)
                                .arg(port)
                                .arg(this->port())
                                .arg(n)
                                .arg(user);
    send(request.toUtf8(), host, port);
}

// Every datagram is kept as text, whatever it contains.
void SipWire::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        QHostAddress from;
        quint16 fromPort = 0;
        QByteArray data(int(m_socket.pendingDatagramSize()), '\0');
        m_socket.readDatagram(data.data(), data.size(), &from, &fromPort);
        const QString message = QString::fromUtf8(data);
        m_received << message;
        // A final refusal of an INVITE is acknowledged within its own transaction.
        static const QRegularExpression refusal(QStringLiteral("^SIP/2.0 [3-6]\\d\\d"));
        // Only 3xx to 6xx answers whose CSeq method is INVITE get an ACK. Success answers and
        // answers to OPTIONS are stored only.
        if (!refusal.match(message).hasMatch() ||
            !sipHeader(message, QStringLiteral("CSeq")).endsWith(QLatin1String("INVITE")))
            continue;
        const QString uri = sipHeader(message, QStringLiteral("To"))
                                .section(QLatin1Char('<'), 1)
                                .section(QLatin1Char('>'), 0, 0);
        // Via, From, To (with the answerer's tag) and Call-ID are copied from the answer so the
        // ACK matches its transaction. It goes back to the address and port the answer came from.
        const QString ack =
            QStringLiteral("ACK %1 SIP/2.0\r\nVia: %2\r\nMax-Forwards: 70\r\nFrom: %3\r\nTo: %4\r\n"
                           "Call-ID: %5\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n")
                .arg(uri, sipHeader(message, QStringLiteral("Via")),
                     sipHeader(message, QStringLiteral("From")), sipHeader(message, QStringLiteral("To")),
                     sipHeader(message, QStringLiteral("Call-ID")));
        m_socket.writeDatagram(ack.toUtf8(), from, fromPort);
    }
}

// Matches a prefix of the whole message text, in arrival order.
QStringList SipWire::received(const QString& startLine) const
{
    QStringList out;
    for (const QString& message : m_received)
        if (message.startsWith(startLine))
            out << message;
    return out;
}

QString sipHeader(const QString& message, const QString& name)
{
    const bool sdpLine = name.endsWith(QLatin1Char('='));
    for (const QString& line : message.split(QStringLiteral("\r\n"))) {
        if (sdpLine && line.startsWith(name))
            return line.mid(name.size()).trimmed();
        if (!sdpLine && line.startsWith(name + QLatin1Char(':'), Qt::CaseInsensitive))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}
