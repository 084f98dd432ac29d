// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/HttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Wraps one QNetworkReply. Body chunks go to the consumer as they arrive, the maxBytes limit and
// the same-host redirect rule are enforced, and every outcome, including abort, goes through
// end(), so finished() is emitted once.
class QtHttpDownload : public HttpDownload
{
public:
    QtHttpDownload(QNetworkAccessManager& manager, const HttpRequest& request, HttpClient::Consumer consumer)
        : m_request(request), m_consumer(std::move(consumer))
    {
        // Only http and https are requested. For any other scheme no reply is created, so m_reply
        // stays null and end() only records Failed and emits finished().
        const QString scheme = request.url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            m_errorText = QStringLiteral("unsupported address %1").arg(request.url.toString());
            // Reported from the event loop, like every other outcome, once the caller is connected.
            QMetaObject::invokeMethod(
                this, [this] { end(Result::Failed); }, Qt::QueuedConnection);
            return;
        }
        QNetworkRequest networkRequest(request.url);
        // With this policy Qt emits redirected() and waits for redirectAllowed() before it follows
        // a redirect, so onRedirected decides each hop.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::UserVerifiedRedirectPolicy);
        networkRequest.setMaximumRedirectsAllowed(5);
        // A stall longer than this makes Qt abort the reply with a network error, which onFinished
        // turns into Failed.
        networkRequest.setTransferTimeout(request.stallTimeoutMs);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                    QNetworkRequest::AlwaysNetwork);
        // The bytes counted must be the bytes announced and signed: no transparent decompression.
        networkRequest.setRawHeader("Accept-Encoding", "identity");
        m_reply = manager.get(networkRequest);
        connect(m_reply, &QNetworkReply::redirected, this, &QtHttpDownload::onRedirected);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &QtHttpDownload::onMetaData);
        connect(m_reply, &QNetworkReply::readyRead, this, &QtHttpDownload::onReadyRead);
        connect(m_reply, &QNetworkReply::finished, this, &QtHttpDownload::onFinished);
    }

    // The signals are disconnected before the abort, so the aborted reply's finished() cannot
    // reach an object being destroyed. deleteLater is used because the reply may still be inside
    // one of its own signals.
    ~QtHttpDownload() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    // The abort goes through stop(), so finished() with Cancelled is emitted inside this call,
    // before abort() returns.
    void abort() override { stop(Result::Cancelled); }

private:
    void onRedirected(const QUrl& target)
    {
        const QUrl resolved = m_reply->url().resolved(target);
        if (!QtHttpClient::redirectAllowed(m_request.url, resolved)) {
            m_errorText = QStringLiteral("redirect to another host refused: %1").arg(resolved.toString());
            stop(Result::Failed);
            return;
        }
        emit m_reply->redirectAllowed();
    }

    void onMetaData()
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // The headers of a 3xx answer belong to the redirect itself, so its Content-Length must
        // not be taken as the body's length.
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return; // the redirect's own headers
        // Without a length, m_announced is -1, and -1 never exceeds a limit of 0 or more. For
        // example, with maxBytes 1000 and an announced 5000, TooLarge ends the transfer before any
        // body is read.
        m_announced = length.isValid() ? length.toLongLong() : -1;
        if (m_request.maxBytes >= 0 && m_announced > m_request.maxBytes)
            stop(Result::TooLarge);
        else
            emit progress(m_received, m_announced);
    }

    void onReadyRead()
    {
        if (!m_reply || m_result != Result::Running)
            return;
        const QByteArray chunk = m_reply->readAll();
        m_received += chunk.size();
        // The limit is checked before the consumer runs, so the consumer never sees bytes past it.
        // For example, with maxBytes 100 and 80 bytes received, a 30-byte chunk gives 110, which
        // ends in TooLarge, and the chunk is dropped.
        if (m_request.maxBytes >= 0 && m_received > m_request.maxBytes) {
            stop(Result::TooLarge);
            return;
        }
        if (!m_consumer(chunk)) {
            stop(Result::Refused);
            return;
        }
        emit progress(m_received, m_announced);
    }

    void onFinished()
    {
        if (!m_reply || m_result != Result::Running)
            return;
        // Bytes still buffered are read first; they may end the transfer as TooLarge or Refused,
        // which the next check catches.
        onReadyRead();
        if (m_result != Result::Running)
            return;
        const QNetworkReply::NetworkError error = m_reply->error();
        m_errorText = m_reply->errorString();
        if (error == QNetworkReply::ContentNotFoundError)
            end(Result::NotFound);
        else if (error != QNetworkReply::NoError)
            end(Result::Failed);
        else if (m_announced >= 0 && m_received != m_announced) {
            m_errorText = QStringLiteral("%1 of %2 bytes received").arg(m_received).arg(m_announced);
            end(Result::Failed);
        } else
            end(Result::Complete);
    }

    // Ends the transfer with `result`; an early end drops the connection.
    void stop(Result result) { end(result, true); }

    // Every path to finished() goes through here. The Running guard keeps a second call, such as
    // abort() after a normal end, from emitting again. A normal end (dropConnection false) does
    // not abort the reply.
    void end(Result result, bool dropConnection = false)
    {
        if (m_result != Result::Running)
            return;
        m_result = result;
        if (m_reply) {
            m_reply->disconnect(this);
            if (dropConnection)
                m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        emit finished();
    }

    HttpRequest m_request;
    HttpClient::Consumer m_consumer;
    // The QPointer becomes null if the reply is deleted elsewhere, which the null checks in the
    // handlers rely on.
    QPointer<QNetworkReply> m_reply;
};

} // namespace

QtHttpClient::QtHttpClient() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

QtHttpClient::~QtHttpClient() = default;

std::unique_ptr<HttpDownload> QtHttpClient::get(const HttpRequest& request, Consumer consumer)
{
    // manager.get only starts work; every signal comes later from the event loop, so a caller who
    // connects after get() returns misses nothing.
    return std::make_unique<QtHttpDownload>(*m_manager, request, std::move(consumer));
}

bool QtHttpClient::redirectAllowed(const QUrl& from, const QUrl& to)
{
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    // For example, http to https on the same host passes, while https to http, a different host,
    // or an empty host is refused. Host names are compared without regard to case.
    const bool schemeOk =
        toScheme == fromScheme || (fromScheme == QLatin1String("http") && toScheme == QLatin1String("https"));
    return schemeOk && !to.host().isEmpty() && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}
