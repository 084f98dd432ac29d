// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/RawTicketSink.h"

#include "orders/TicketSettings.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Only the two raw kinds get a sink; every other target kind gives nullptr.
std::unique_ptr<RawTicketSink> RawTicketSink::create(const PrinterTarget& target)
{
    switch (target.kind) {
    case PrinterTarget::Kind::RawTcp:
        return std::make_unique<TcpTicketSink>(target.name, target.port);
    case PrinterTarget::Kind::RawDevice:
        return std::make_unique<DeviceTicketSink>(target.name);
    default:
        return nullptr;
    }
}

// --- TCP ------------------------------------------------------------------------------------

TcpTicketSink::TcpTicketSink(QString host, quint16 port, int timeoutMs)
    : m_host(std::move(host)), m_port(port), m_timeoutMs(timeoutMs)
{
}

// The socket is a child of this object; aborting it first drops any open connection at once
// instead of closing it gracefully.
TcpTicketSink::~TcpTicketSink()
{
    if (m_socket)
        m_socket->abort();
}

// The timer starts before connecting, so one timeout covers connect, write and disconnect
// together. On success the chain is: connected, write all bytes, disconnect once nothing is left
// to write, then disconnected, which finishes with no error.
void TcpTicketSink::send(const QByteArray& bytes, Done done)
{
    m_bytes = bytes;
    m_done = std::move(done);
    m_socket = new QTcpSocket(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        finish(QStringLiteral("打印机%1:%2无响应（超时%3秒）").arg(m_host).arg(m_port).arg(m_timeoutMs / 1000.0));
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_socket->write(m_bytes); });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0)
            m_socket->disconnectFromHost();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish({}); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        finish(QStringLiteral("无法连接打印机%1:%2：").arg(m_host).arg(m_port) + m_socket->errorString());
    });
    m_timer->start(m_timeoutMs);
    m_socket->connectToHost(m_host, m_port);
}

// Finishes once only. m_done is moved out and cleared before the callback, so a later timeout,
// error or disconnected signal returns here early. The socket is aborted only on error; on success
// it has already disconnected.
void TcpTicketSink::finish(const QString& error)
{
    if (!m_done)
        return;
    m_timer->stop();
    Done done = std::move(m_done);
    m_done = nullptr;
    if (!error.isEmpty())
        m_socket->abort();
    done(error);
}

// --- Device ---------------------------------------------------------------------------------

DeviceTicketSink::DeviceTicketSink(QString path) : m_path(std::move(path)) {}

// Writes synchronously, so `done` runs before send returns.
void DeviceTicketSink::send(const QByteArray& bytes, Done done)
{
    done(write(bytes));
}

QString DeviceTicketSink::write(const QByteArray& bytes) const
{
    const QByteArray path = m_path.toLocal8Bit();
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return QStringLiteral("找不到打印设备") + m_path;
    // Only a character device or a FIFO is accepted; a regular file or a directory at that path is
    // refused.
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
        return m_path + QStringLiteral("不是打印设备");
    // Opened without blocking: a printer that is off or out of paper must not freeze the
    // program; what it does not take within the time-out is reported.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QStringLiteral("无法打开打印设备%1：%2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    QDeadlineTimer deadline(RawTicketSink::TimeoutMs);
    qsizetype written = 0;
    QString error;
    // One deadline covers the whole ticket, not each write. When a write takes nothing, or fails
    // with EAGAIN, EWOULDBLOCK or EINTR, the loop waits for POLLOUT with whatever time is left,
    // then retries. A poll error also leads back to a retry.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error = QStringLiteral("打印设备%1写入失败：%2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        const int left = int(deadline.remainingTime());
        if (left <= 0 || ::poll(&p, 1, left) == 0) {
            error = QStringLiteral("打印设备%1无响应（超时%2秒）").arg(m_path).arg(RawTicketSink::TimeoutMs / 1000);
            break;
        }
    }
    ::close(fd);
    // Empty when every byte was written; otherwise the message that ended the loop.
    return error;
}
