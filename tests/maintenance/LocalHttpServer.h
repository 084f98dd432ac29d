// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

// A small HTTP/1.1 server on 127.0.0.1 for download tests: each path gets a prepared answer, which
// may lie about its length, stop part-way or go silent. Unknown paths get 404.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        QByteArray body;
        int status = 200;
        QByteArray location;   // for a redirect status
        qint64 announced = -1; // the Content-Length sent; -1: the body's size
        qint64 sent = -1;      // body bytes sent; -1: all
        bool holdOpen = false; // after sending, keep the connection open and say nothing more

        static Answer ok(QByteArray body)
        {
            Answer a;
            a.body = std::move(body);
            return a;
        }
        static Answer redirect(int status, QByteArray location)
        {
            Answer a;
            a.status = status;
            a.location = std::move(location);
            return a;
        }
    };

    LocalHttpServer();
    // "http://127.0.0.1:<port>"
    QString address() const;
    void serve(const QString& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    // The paths asked for, in order.
    const QStringList& requests() const { return m_requests; }

private:
    void answer(class QTcpSocket* socket, const QByteArray& path);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QStringList m_requests;
};
