// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/GsmLibrary.h"
#include "sms/SmsQueue.h"
#include "sms/SmsSettings.h"

#include <QMetaType>
#include <QString>
#include <functional>

class Clock;
class IniFile;
class SmsLogs;
class SmsRecords;

// What one modem slot is doing, as the status panel, the menus and the sending dispatch see it.
struct SlotStatus
{
    enum class State
    {
        NotStarted, // neither sending nor receiving
        Connecting,
        Ready,       // connected, SIM usable
        NoSim,       // connected, but the phone has no SIM
        Locked,      // connected, but the SIM waits for a code the gateway cannot give
        Unreachable, // the port is missing or busy, or the phone does not answer
        Disconnected // was connected, then went away
    };
    int slot = 1;
    State state = State::NotStarted;
    QString text; // for the status panel, Chinese
    bool send = false;

    // The phone answers (the phone information can be read).
    bool connected() const
    {
        return state == State::Ready || state == State::NoSim || state == State::Locked;
    }
    bool canSend() const { return state == State::Ready && send; }
};
Q_DECLARE_METATYPE(SlotStatus)

// What one run of the sending step came to.
enum class SendOutcome
{
    NotReady, // the slot cannot send now; the queue is untouched
    QueueEmpty,
    Sent,        // every part confirmed; recorded and removed
    Failed,      // a part was refused; the attempt is counted (file rewritten or, at the limit, removed)
    Interrupted, // the phone went away mid-way; the file keeps what was confirmed, no attempt counted
    SetAside,    // the file could not be read and was moved out of the queue
};

// The rules of one modem slot: connecting with its PIN handling, reading and storing what
// arrives, and sending one queue file at a time. Every call blocks and runs on the thread that
// owns the slot's connection; nothing here is shared with another thread except the logs, which
// serialise themselves.
class SlotEngine
{
public:
    struct Hooks
    {
        std::function<void(const SlotStatus&)> statusChanged;
        // A received message was stored.
        std::function<void(int slot)> messageStored;
    };

    // `ini` is Quorvel.ini, written only where a setting must change (a refused PIN is removed,
    // a connection log that cannot be written goes back to its default path).
    SlotEngine(GsmConnection& phone, SlotSettings slot, GatewaySettings general, IniFile& ini, SmsLogs& logs,
               SmsRecords& records, Clock& clock, Hooks hooks = {});

    const SlotSettings& settings() const { return m_slot; }
    const SlotStatus& status() const { return m_status; }

    // Connects, checks the SIM, says who answered and reads what waits on the phone. False when
    // the phone could not be reached (the status says why); the caller tries again later.
    bool connectPhone();
    // Ends the connection ("中断连接").
    void disconnectPhone();

    // Lets the connection hear the phone; reads the messages it announced.
    void poll();

    // Reads every message on the phone, stores the complete ones and deletes them there. The
    // number of rows stored.
    int receivePass();

    // Sends the first file of `queue`.
    SendOutcome sendNext(const SmsQueue& queue);

    // Everything the phone tells about itself; empty fields for what it does not answer. Asked
    // regularly, it also finds a phone that stopped answering (it is marked disconnected).
    PhoneInfo phoneInfo();

    // The reference of the next multipart message. Process-wide, so that two messages started
    // within one second, on either slot, get different ones.
    static int nextReference();

private:
    void setStatus(SlotStatus::State state, const QString& text);
    void log(const QString& text);
    GsmConnectSettings connectSettings();
    void checkSecurity();
    void enterPin();
    void announceConnected();
    void markLost();
    bool storeReceived(const IncomingSms& first, const QString& text);
    SendOutcome countFailure(QueuedSms& sms, const GsmResult& result, int partNumber, const QDateTime& began,
                             const QString& sentText);
    static QString unreachableText(const GsmResult& result);

    GsmConnection& m_phone;
    SlotSettings m_slot;
    GatewaySettings m_general;
    IniFile& m_ini;
    SmsLogs& m_logs;
    SmsRecords& m_records;
    Clock& m_clock;
    Hooks m_hooks;
    SlotStatus m_status;
    bool m_securityReported = false;
};
