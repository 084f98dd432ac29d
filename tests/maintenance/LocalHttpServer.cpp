// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system choose a free loopback port. address() reads the port back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Parenting to the server deletes each socket together with it.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Bytes are gathered in the socket's "head" property across readyRead signals
                // until the blank line ending the headers arrives. The "answered" flag stops a
                // second reply when more data follows.
                const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                socket->setProperty("head", head);
                if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                // The request target is the second space-separated token: "GET /a HTTP/1.1" gives
                // "/a".
                answer(socket, head.split(' ').value(1));
            });
        }
    });
}

QString LocalHttpServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

// Records every requested path. Unknown paths get 404. Content-Length uses `announced` when it is
// set, and only `sent` bytes of the body are written. With a 10-byte body and sent=4, the header
// says 10 but only 4 bytes go out.
void LocalHttpServer::answer(QTcpSocket* socket, const QByteArray& path)
{
    m_requests << QString::fromLatin1(path);
    const auto found = m_answers.constFind(QString::fromLatin1(path));
    Answer a;
    if (found == m_answers.cend())
        a.status = 404;
    else
        a = *found;
    const qint64 announced = a.announced >= 0 ? a.announced : a.body.size();
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Other") + "\r\n";
    if (!a.location.isEmpty())
        out += "Location: " + a.location + "\r\n";
    out += "Content-Length: " + QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n";
    out += a.body.left(a.sent >= 0 ? a.sent : a.body.size());
    socket->write(out);
    // With holdOpen, the connection stays open after the reply instead of being closed.
    if (!a.holdOpen)
        socket->disconnectFromHost();
}
