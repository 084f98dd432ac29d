// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeGsmLibrary.h"

#include <QThread>

namespace {
// The answer to every call made after the modem was pulled out.
GsmResult lost()
{
    return {GsmStatus::DeviceLost, 0};
}
} // namespace

QList<OutgoingPart> FakeGsmConnection::sentParts() const
{
    QMutexLocker lock(&m_mutex);
    return sent;
}

int FakeGsmConnection::connectCount() const
{
    QMutexLocker lock(&m_mutex);
    return connects;
}

void FakeGsmConnection::setGone(bool value)
{
    QMutexLocker lock(&m_mutex);
    gone = value;
}

void FakeGsmConnection::addIncoming(const IncomingSms& message)
{
    QMutexLocker lock(&m_mutex);
    inbox.append(message);
    announced = true;
}

// Shared by the phone-information getters: under the lock it fails when gone, and otherwise lets
// the getter copy its scripted value.
GsmResult FakeGsmConnection::answer(const std::function<void()>& fill)
{
    QMutexLocker lock(&m_mutex);
    if (gone)
        return lost();
    fill();
    return {};
}

// The count and settings are recorded under the lock, but the wait for abort() happens outside it,
// so other threads can still read the record or call setGone while connect hangs. m_aborted is
// atomic for that reason and is never reset. A missing modem gives DeviceMissing here, not
// DeviceLost.
GsmResult FakeGsmConnection::connect(const GsmConnectSettings& settings)
{
    {
        QMutexLocker lock(&m_mutex);
        ++connects;
        lastSettings = settings;
    }
    while (hangOnConnect && !m_aborted)
        QThread::msleep(5);
    if (m_aborted)
        return {GsmStatus::Aborted, 0};
    QMutexLocker lock(&m_mutex);
    return gone ? GsmResult{GsmStatus::DeviceMissing, 0} : connectResult;
}

void FakeGsmConnection::disconnect()
{
    QMutexLocker lock(&m_mutex);
    ++disconnects;
}

void FakeGsmConnection::abort()
{
    m_aborted = true;
}

GsmResult FakeGsmConnection::manufacturer(QString* out)
{
    return answer([&] { *out = info.manufacturer; });
}

GsmResult FakeGsmConnection::model(QString* out)
{
    return answer([&] { *out = info.model; });
}

GsmResult FakeGsmConnection::imei(QString* out)
{
    return answer([&] { *out = info.imei; });
}

GsmResult FakeGsmConnection::firmware(QString* out)
{
    return answer([&] { *out = info.firmware; });
}

GsmResult FakeGsmConnection::signalPercent(int* out)
{
    return answer([&] { *out = info.signalPercent; });
}

GsmResult FakeGsmConnection::network(QString* out)
{
    return answer([&] { *out = info.network; });
}

GsmResult FakeGsmConnection::securityState(SecurityState* out)
{
    QMutexLocker lock(&m_mutex);
    if (gone)
        return lost();
    *out = security;
    // Hands out the scripted state and, separately, the scripted result, so a test can make the
    // query itself fail.
    return securityResult;
}

// Each PIN is recorded, right or wrong, and a right one makes the SIM ready for the next
// securityState call; gone is not checked here.
GsmResult FakeGsmConnection::enterPin(const QString& pin)
{
    QMutexLocker lock(&m_mutex);
    pinsEntered.append(pin);
    if (pin != correctPin)
        return {GsmStatus::SecurityError, 0};
    security = SecurityState::Ready;
    return {};
}

bool FakeGsmConnection::pollIncoming()
{
    QMutexLocker lock(&m_mutex);
    // Reports an announcement once and clears it, so a second poll without a new addIncoming
    // returns false.
    return std::exchange(announced, false);
}

// start rewinds to the first held message. Locations are given on first read and stored in the
// inbox, counting from 1, so rereading a message returns the same location.
GsmResult FakeGsmConnection::nextMessage(bool start, IncomingSms* out)
{
    QMutexLocker lock(&m_mutex);
    if (gone)
        return lost();
    if (start)
        m_readIndex = 0;
    if (m_readIndex >= inbox.size())
        return {GsmStatus::Empty, 0};
    IncomingSms& m = inbox[m_readIndex++];
    if (m.location == 0)
        m.location = m_nextLocation++;
    *out = m;
    return {};
}

GsmResult FakeGsmConnection::deleteMessage(const IncomingSms& message)
{
    QMutexLocker lock(&m_mutex);
    if (gone)
        return lost();
    deletedLocations.append(message.location);
    // Removes every held message with that location; the location is recorded even when no message
    // matches.
    inbox.removeIf([&](const IncomingSms& m) { return m.location == message.location; });
    return {};
}

GsmResult FakeGsmConnection::sendPart(const OutgoingPart& part, int /*timeoutSeconds*/)
{
    QMutexLocker lock(&m_mutex);
    if (gone)
        return lost();
    // Each send takes the next scripted result, and only a confirmed part is recorded in sent.
    const GsmResult r = sendResults.isEmpty() ? GsmResult{} : sendResults.takeFirst();
    if (r.ok())
        sent.append(part);
    return r;
}

FakeGsmConnection* FakeGsmLibrary::prepare()
{
    QMutexLocker lock(&m_mutex);
    // The fake stays in m_prepared until createConnection hands it over.
    m_prepared.append(new FakeGsmConnection);
    return m_prepared.last();
}

std::unique_ptr<GsmConnection> FakeGsmLibrary::createConnection()
{
    QMutexLocker lock(&m_mutex);
    // Without a prepared one, a fresh idle phone with the default script is made.
    if (m_prepared.isEmpty())
        return std::make_unique<FakeGsmConnection>();
    return std::unique_ptr<GsmConnection>(m_prepared.takeFirst());
}
