// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/SipSettings.h"

#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include <linphone/core.h>

// The SIP stack of the SIP lines: how it is configured, started and stopped, and what wakes it.
// It runs on the thread that made it, woken by its SIP socket and by a timer of that thread's
// event loop; every wake-up handles all the messages waiting, so a burst of requests is answered
// at once. What the stack reports (calls, keys, registrations) goes to its listener, which also
// gets a turn after every run of the stack for its own timers.
class SipStack
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onCallState(LinphoneCall* call, LinphoneCallState state) = 0;
        virtual void onDtmf(LinphoneCall* call, int key) = 0;
        virtual void onRegistration(LinphoneAccount* account, LinphoneRegistrationState state,
                                    const char* message) = 0;
        virtual void onIterated() = 0;
    };

    explicit SipStack(Listener& listener);
    ~SipStack();
    SipStack(const SipStack&) = delete;
    SipStack& operator=(const SipStack&) = delete;

    // Makes and starts the stack listening on `address` only, keeping whatever it stores in
    // `folder` (private, with a trailing "/"). False with the reason when it cannot start.
    bool start(const SipSettings& settings, const QString& folder, const QString& address, QString* error);
    // Watches the SIP sockets and starts the timer: from now on the stack runs by itself.
    void run();
    // Neither the timer nor the sockets wake the stack any more.
    void stopWaking();
    // Stops and frees the stack; its calls and accounts must be released first.
    void stop();

    LinphoneCore* core() const { return core_; }
    // False when the calls' sound goes to and from files, as the machine has no sound card.
    bool usesSoundCard() const { return soundCard; }
    // Registers `line` at its server. Null with the reason when its identity is no address.
    LinphoneAccount* addAccount(const SipLineConfig& line, QString* error);

    // How a registration state reads on the settings screen.
    static QString registrationText(LinphoneRegistrationState state);

private:
    void drain();
    void iterate();
    bool messagesWaiting() const;
    void watchSockets();
    static SipStack* of(LinphoneCore* lc);

    Listener& listener;
    LinphoneCore* core_ = nullptr;
    int sipPort = 0;
    QString transport;
    bool soundCard = true;
    QTimer timer;
    std::vector<int> stackSockets;
    std::vector<std::unique_ptr<QSocketNotifier>> socketWatch;
};
