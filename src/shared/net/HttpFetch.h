#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;

// A synchronous HTTP GET for the windowed tools (waluty, tarsilo).
//
// get() returns when the response is complete, but runs a local event loop
// meanwhile, so windows keep repainting (callers disable their window to keep
// commands out). The body is written to the target device as it arrives.
//
//  - http and https; redirections are followed (at most 10, never from https
//    down to http);
//  - no proxy, no authentication: a 401 or 407 completes normally with its body;
//  - fails on a transport error, on a time-out, on a body shorter or longer than
//    its Content-Length announced, and on any other status >= 400
//    (the body of such a response is not written);
//  - the time-out is the longest wait for the next byte of the response, and the
//    total time-out the longest the whole request may take (a server that sends
//    a byte now and then never trips the first);
//  - fails on a body longer than the call's limit: an announced length over it
//    ends the request at once, otherwise the bytes are counted as they arrive
//    (after decompression) and the request ends when they pass it;
//  - request headers: User-Agent "Mozilla/4.0 (compatible; ICS)" and
//    Accept "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*" unless
//    changed with setHeader().
//
//   HttpFetch fetch;
//   fetch.setTimeout(20000);
//   QFile f(path);
//   if (!f.open(QIODevice::WriteOnly) || !fetch.get(url, &f)) ... fetch.errorString()
class HttpFetch : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 30000;
    // Room for the largest bank list on a slow line.
    static constexpr int DefaultTotalTimeoutMs = 5 * 60 * 1000;
    // Body limits by what is fetched.
    static constexpr qint64 MaxRateFileBytes = qint64(4) << 20;  // the rate index page and a rate table
    static constexpr qint64 MaxBankListBytes = qint64(64) << 20; // a bank or branch list
    static constexpr qint64 MaxSmallFileBytes = qint64(1) << 20; // news, update information, tips
    static constexpr qint64 DefaultMaxBodyBytes = qint64(16) << 20;

    explicit HttpFetch(QObject* parent = nullptr);
    ~HttpFetch() override;

    // Longest wait for the server, in milliseconds (> 0).
    void setTimeout(int ms);
    int timeout() const { return m_timeoutMs; }
    // Longest a whole get() may take, in milliseconds (> 0).
    void setTotalTimeout(int ms);
    int totalTimeout() const { return m_totalTimeoutMs; }
    // The failure message of a request over its total time.
    static QString TotalTimeoutText(int ms);
    // Sets (or, with an empty value, removes) a request header.
    void setHeader(const QByteArray& name, const QByteArray& value);
    // Certificates trusted in addition to the system's (a test server's own CA).
    void addCaCertificates(const QList<QSslCertificate>& certificates);

    // Fetches `url` into `out` (open for writing), at most maxBodyBytes of body.
    // true on success.
    bool get(const QUrl& url, QIODevice* out, qint64 maxBodyBytes = DefaultMaxBodyBytes);
    // Convenience: creates or truncates the file, then get(). The file keeps what
    // was written before a failure.
    bool getToFile(const QUrl& url, const QString& path, qint64 maxBodyBytes = DefaultMaxBodyBytes);
    // The failure message of a body over its limit.
    static QString TooLargeText(qint64 maxBodyBytes);

    // Ends a get() that is waiting (for example when its window closes); that get()
    // then returns false. Safe to call when nothing is running.
    void abort();
    bool isRunning() const { return !m_reply.isNull(); }

    // Of the last get():
    int status() const { return m_status; }         // final HTTP status, 0 when none arrived
    QString errorString() const { return m_error; } // empty after success
    qint64 bytesWritten() const { return m_written; }
    QUrl finalUrl() const { return m_finalUrl; } // after redirections

private:
    QNetworkAccessManager* m_nam;
    QPointer<QNetworkReply> m_reply;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QList<QSslCertificate> m_extraCa;
    int m_timeoutMs = DefaultTimeoutMs;
    int m_totalTimeoutMs = DefaultTotalTimeoutMs;
    int m_status = 0;
    QString m_error;
    qint64 m_written = 0;
    QUrl m_finalUrl;
    bool m_aborted = false;
};
