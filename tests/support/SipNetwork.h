// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>
#include <map>
#include <set>

typedef struct _LinphoneCore LinphoneCore;
typedef struct _LinphoneCall LinphoneCall;

// The telephone network of the SIP tests: a second SIP stack in the same process on 127.0.0.1,
// calling the box's lines, answering (or refusing) the box's calls, playing sound and sending
// DTMF into a call, hanging up. Needs neither a network nor a sound card.
class SipNetwork
{
public:
    enum class Answer
    {
        Accept,
        Busy,
    };

    explicit SipNetwork(int port);
    ~SipNetwork();

    int port() const { return m_port; }
    // Calls `user` at the box on `boxPort` as `caller`; with `assertedIdentity` non-empty it is
    // sent as P-Asserted-Identity. Null when the call cannot be placed.
    LinphoneCall* call(const QString& user, int boxPort, const QString& caller,
                       const QString& assertedIdentity = {});
    void setAnswer(Answer answer) { m_answer = answer; }
    // Calls the network answers from now on record what they hear into `file` (a wave file).
    void recordAnswersTo(const QString& file) { m_recordFile = file; }
    // The call the box placed to the network, once it came in.
    LinphoneCall* incoming() const { return m_incoming; }
    QString incomingUser() const { return m_incomingUser; }

    bool isTalking(LinphoneCall* call) const;
    bool hasEnded(LinphoneCall* call) const;
    // The call was answered at some time (200 OK), even if only for a moment.
    bool wasAnswered(LinphoneCall* call) const { return m_answered.count(call) > 0; }
    // The SIP status that ended the call (486, 603...), 0 when none came.
    int endStatus(LinphoneCall* call) const;
    // RTP packets of the call's sound that reached the network so far.
    qint64 soundPacketsReceived(LinphoneCall* call) const;
    // Plays a wave file into the call.
    bool play(LinphoneCall* call, const QString& file);
    // One key, by RFC 4733 or by SIP INFO.
    void sendDtmf(LinphoneCall* call, char key, bool byInfo);
    void hangUp(LinphoneCall* call);

private:
    static SipNetwork* of(LinphoneCore* lc);
    void onState(LinphoneCall* call, int state);

    int m_port;
    LinphoneCore* m_core = nullptr;
    QTimer m_timer;
    Answer m_answer = Answer::Accept;
    LinphoneCall* m_incoming = nullptr;
    QString m_incomingUser;
    std::map<LinphoneCall*, int> m_states;
    std::set<LinphoneCall*> m_answered;
    QString m_recordFile;
    std::set<LinphoneCall*> m_recording;
};

// A bare SIP endpoint on a UDP port of 127.0.0.1 that writes requests by hand and keeps every
// message it receives as text: it shows what the box puts on the wire, and it floods. Final
// answers to its INVITEs are acknowledged, so the box does not repeat them.
class SipWire
{
public:
    SipWire();

    int port() const { return m_socket.localPort(); }
    // `count` OPTIONS at once to host:port.
    void sendOptions(const QString& host, int port, int count);
    // One INVITE without sound offer for `user` at host:port.
    void sendInvite(const QString& user, const QString& host, int port);
    // Received messages whose first line starts with `startLine` ("SIP/2.0 200", "INVITE ").
    QStringList received(const QString& startLine) const;

private:
    void readPending();
    void send(const QByteArray& message, const QString& host, int port);

    QUdpSocket m_socket;
    QStringList m_received;
    int m_sequence = 0;
};

// The value of the first `name` header of a SIP message (compact forms not handled), or the line
// of its sound offer that starts with `name` when `name` ends with '=' ("c=").
QString sipHeader(const QString& message, const QString& name);

// A wave file of `ms` milliseconds of a sine tone at `hz` (8 kHz mono 16-bit).
void writeToneFile(const QString& path, double hz, int ms);
// Energy of the recording at `hz` relative to its whole energy (Goertzel), 0..1.
double toneShare(const QString& wavePath, double hz);
