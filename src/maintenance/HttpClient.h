// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

// One GET request with the rules every download from outside follows: redirects only to the
// same host (and never from https down to http), a limit on the bytes taken, a time-out when the
// server stops sending, and a transfer counted complete only when every announced byte arrived.
struct HttpRequest
{
    QUrl url;
    qint64 maxBytes = -1;        // -1: no limit
    int stallTimeoutMs = 30'000; // the transfer fails when nothing arrives for this long
};

// A running or ended GET. Its bytes go to the consumer as they arrive; progress() reports them.
class HttpDownload : public QObject
{
    Q_OBJECT
public:
    enum class Result
    {
        Running,
        Complete,  // every announced byte arrived (or the server announced no length)
        Failed,    // network error, error status, time-out, refused redirect, cut short
        NotFound,  // the server answered 404
        TooLarge,  // the server offered or sent more than maxBytes
        Refused,   // the consumer did not take the bytes
        Cancelled, // abort()
    };
    using QObject::QObject;

    Result result() const { return m_result; }
    qint64 received() const { return m_received; }
    // The length the server announced; -1 when it gave none.
    qint64 announced() const { return m_announced; }
    // What went wrong, in the network library's words (for logs).
    QString errorText() const { return m_errorText; }

    // Ends the transfer; finished() follows (possibly before abort returns) with Cancelled.
    virtual void abort() = 0;

signals:
    void progress(qint64 received, qint64 announced);
    // Emitted once, when result() has left Running.
    void finished();

protected:
    Result m_result = Result::Running;
    qint64 m_received = 0;
    qint64 m_announced = -1;
    QString m_errorText;
};

// The network seam: the program's client is QtHttpClient; tests point it at a server of their own
// on 127.0.0.1.
class HttpClient
{
public:
    // Takes each chunk of the body; returning false ends the transfer with Refused.
    using Consumer = std::function<bool(QByteArrayView)>;

    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpDownload> get(const HttpRequest& request, Consumer consumer) = 0;
};

class QNetworkAccessManager;

class QtHttpClient : public HttpClient
{
public:
    QtHttpClient();
    ~QtHttpClient() override;
    std::unique_ptr<HttpDownload> get(const HttpRequest& request, Consumer consumer) override;

    // The same host as `from`, and not from https down to http.
    static bool redirectAllowed(const QUrl& from, const QUrl& to);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
