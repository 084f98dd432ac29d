// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/GsmLibrary.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <atomic>
#include <functional>

// A scripted phone: what it answers is set by the test, what the gateway did to it is recorded.
// Usable from a slot's worker thread; tests read it through the locked accessors while a
// gateway runs.
class FakeGsmConnection : public GsmConnection
{
public:
    // --- script
    GsmResult connectResult;
    bool hangOnConnect = false; // connect blocks until abort(): a modem that never answers
    GsmResult securityResult;
    SecurityState security = SecurityState::Ready;
    QString correctPin = QStringLiteral("1234");
    QList<IncomingSms> inbox;
    QList<GsmResult> sendResults; // taken in order; an empty list confirms
    bool announced = false;       // pollIncoming() reports a new message once
    bool gone = false;            // every call fails as if the modem was pulled out
    PhoneInfo info{QStringLiteral("Acme"),
                   QStringLiteral("M35"),
                   QStringLiteral("356938035643809"),
                   QStringLiteral("1.2"),
                   70,
                   QStringLiteral("CHINA MOBILE")};

    // --- record
    QList<OutgoingPart> sent;
    QStringList pinsEntered;
    QList<int> deletedLocations;
    int connects = 0;
    int disconnects = 0;

    QList<OutgoingPart> sentParts() const;
    int connectCount() const;
    void setGone(bool value);
    void addIncoming(const IncomingSms& message);

    GsmResult connect(const GsmConnectSettings& settings) override;
    void disconnect() override;
    void abort() override;
    GsmResult manufacturer(QString* out) override;
    GsmResult model(QString* out) override;
    GsmResult imei(QString* out) override;
    GsmResult firmware(QString* out) override;
    GsmResult signalPercent(int* out) override;
    GsmResult network(QString* out) override;
    GsmResult securityState(SecurityState* out) override;
    GsmResult enterPin(const QString& pin) override;
    bool pollIncoming() override;
    GsmResult nextMessage(bool start, IncomingSms* out) override;
    GsmResult deleteMessage(const IncomingSms& message) override;
    GsmResult sendPart(const OutgoingPart& part, int timeoutSeconds) override;

    GsmConnectSettings lastSettings;

private:
    GsmResult answer(const std::function<void()>& fill);
    mutable QRecursiveMutex m_mutex;
    std::atomic<bool> m_aborted{false};
    int m_readIndex = 0;
    int m_nextLocation = 1;
};

// Hands out the connections the test prepared, in order (slot 1's first when both start), and
// an idle phone for any further one.
class FakeGsmLibrary : public GsmLibrary
{
public:
    // The connection the next createConnection() returns; owned by the caller of that.
    FakeGsmConnection* prepare();
    std::unique_ptr<GsmConnection> createConnection() override;

private:
    QMutex m_mutex;
    QList<FakeGsmConnection*> m_prepared;
};
