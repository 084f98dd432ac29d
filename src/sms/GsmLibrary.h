// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

// The GSM phone library as the gateway sees it. One GsmConnection talks to one phone and is used
// from one thread only (the slot's worker); abort() is the one call another thread may make.
// The real implementation sits on libgammu; tests use a scripted fake.

// What a call came to. Every failing kind that means "the device is gone or unusable" is told
// apart, because the worker reacts to it (mark the slot disconnected, reconnect later).
enum class GsmStatus
{
    Ok,
    Timeout,
    Aborted,       // abort() ended the call
    DeviceMissing, // the port does not exist
    DeviceBusy,    // another program holds the port
    DeviceDenied,  // no permission to open the port
    DeviceLost,    // a read or write failed on an open port: the modem was pulled out
    NotConnected,
    NoSim,
    SecurityError, // the SIM asks for a code first
    Empty,         // nothing (more) to read
    SendRefused,   // the network or SMS centre refused a message; code holds its error number
    Other,
};

struct GsmResult
{
    GsmStatus status = GsmStatus::Ok;
    int code = 0; // the library's or the network's own number, for the logs
    bool ok() const { return status == GsmStatus::Ok; }
    // The device went away or never answered: the slot is not usable until it connects again.
    bool deviceGone() const;
};

struct GsmConnectSettings
{
    QString device;     // the slot's Port
    QString connection; // the slot's Connection
    QString logFile;    // empty: no connection log
    QString logLevel;
    QString model; // empty: the library finds out; "dummy" for its test phone
};

enum class SecurityState
{
    Ready,     // nothing to enter
    PinNeeded, // the SIM waits for its PIN
    OtherCode, // PUK, phone code, ...: nothing the gateway can enter
    NotKnown,  // the phone cannot tell
};

// One message as read from the phone, one part of a long message each.
struct IncomingSms
{
    int location = 0;
    int folder = 0;
    bool inbox = true;
    bool statusReport = false;
    bool eightBit = false;
    QString number; // as the phone reports it, "+86..." included
    QString text;
    QDateTime phoneTime; // the time stamp the SMS centre gave it
    // Parts of a concatenated message: same number and reference, numbered 1..partCount.
    int reference = -1; // -1: a message of its own
    int partCount = 1;
    int partNumber = 1;
};

// One SMS to hand to the network.
struct OutgoingPart
{
    QString number;
    QString text;
    bool unicode = true; // UCS-2; false: the default GSM alphabet
    int reference = -1;  // -1: a single message without header
    int partCount = 1;
    int partNumber = 1;
};

struct PhoneInfo
{
    QString manufacturer;
    QString model;
    QString imei;
    QString firmware;
    int signalPercent = -1; // -1: unknown
    QString network;        // operator name or code; empty when unknown
};

class GsmConnection
{
public:
    virtual ~GsmConnection() = default;

    // Opens the port and greets the phone; blocks until done, failed or aborted.
    virtual GsmResult connect(const GsmConnectSettings& settings) = 0;
    virtual void disconnect() = 0;
    // Ends a blocking call (connect, send) in progress from another thread; that call returns
    // Aborted. The connection stays aborted until the next connect.
    virtual void abort() = 0;

    virtual GsmResult manufacturer(QString* out) = 0;
    virtual GsmResult model(QString* out) = 0;
    virtual GsmResult imei(QString* out) = 0;
    virtual GsmResult firmware(QString* out) = 0;
    virtual GsmResult signalPercent(int* out) = 0;
    virtual GsmResult network(QString* out) = 0;

    virtual GsmResult securityState(SecurityState* out) = 0;
    virtual GsmResult enterPin(const QString& pin) = 0;

    // Lets the connection learn of its own events (a new message announced by the phone); true
    // when the phone announced a message since the last call.
    virtual bool pollIncoming() = 0;
    // One reading pass: start = true for the first message, then false until Empty.
    virtual GsmResult nextMessage(bool start, IncomingSms* out) = 0;
    virtual GsmResult deleteMessage(const IncomingSms& message) = 0;

    // Sends one part and waits up to timeoutSeconds for the SMS centre's answer.
    virtual GsmResult sendPart(const OutgoingPart& part, int timeoutSeconds) = 0;
};

// Makes the connections, one per modem slot.
class GsmLibrary
{
public:
    virtual ~GsmLibrary() = default;
    virtual std::unique_ptr<GsmConnection> createConnection() = 0;
};
