// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTimer>
#include <map>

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
    // The call the box placed to the network, once it came in.
    LinphoneCall* incoming() const { return m_incoming; }
    QString incomingUser() const { return m_incomingUser; }

    bool isTalking(LinphoneCall* call) const;
    bool hasEnded(LinphoneCall* call) const;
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
};

// A wave file of `ms` milliseconds of a sine tone at `hz` (8 kHz mono 16-bit).
void writeToneFile(const QString& path, double hz, int ms);
// Energy of the recording at `hz` relative to its whole energy (Goertzel), 0..1.
double toneShare(const QString& wavePath, double hz);
