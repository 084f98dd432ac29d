// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;
struct PrinterTarget;

// Hands the bytes of a raw (ESC/POS) print job to a receipt printer. Sending never waits for
// the printer on the caller's thread longer than the time-out: `done` is called exactly once,
// with an empty text on success or the reason for the operator.
class RawTicketSink
{
public:
    using Done = std::function<void(const QString& error)>;
    static constexpr int TimeoutMs = 3000;

    virtual ~RawTicketSink() = default;
    virtual void send(const QByteArray& bytes, Done done) = 0;

    // The sink for a raw target (tcp:// or a device path); nullptr for any other target.
    static std::unique_ptr<RawTicketSink> create(const PrinterTarget& target);
};

// A network receipt printer (usually port 9100): connect, write, close.
class TcpTicketSink : public QObject, public RawTicketSink
{
public:
    TcpTicketSink(QString host, quint16 port, int timeoutMs = TimeoutMs);
    ~TcpTicketSink() override;
    void send(const QByteArray& bytes, Done done) override;

private:
    void finish(const QString& error);

    QString m_host;
    quint16 m_port;
    int m_timeoutMs;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QByteArray m_bytes;
    Done m_done;
};

// A printer device node (/dev/usb/lp0, a parallel port) or a named pipe. Anything else, such as
// a regular file, is refused so that a mistyped setting cannot overwrite a file.
class DeviceTicketSink : public RawTicketSink
{
public:
    explicit DeviceTicketSink(QString path);
    void send(const QByteArray& bytes, Done done) override;
    // The same as send(), returning the error text.
    QString write(const QByteArray& bytes) const;

private:
    QString m_path;
};
