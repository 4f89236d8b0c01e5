/*
 * Runs one GET at a time on Qt's asynchronous network classes and waits for it in a local event
 * loop. While the loop runs, the reply's signals call lambdas that write the body out, count it,
 * and abort the reply when a limit is passed or a write fails. Each such abort leaves its own
 * mark, because Qt reports them alike as a cancelled operation. After the loop get() looks at
 * those marks first, then at the status, the length and Qt's own error. The lambdas refer to
 * get()'s local variables, so they are tied to the loop object and end with it.
 */
#include "HttpFetch.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#endif

namespace
{
constexpr int MaxRedirects = 10;

bool completesNormally(int status)
{
    // A status of 0, meaning that none arrived, passes here too, so get() tests for it separately.
    return status < 400 || status == 401 || status == 407;
}
} // namespace

HttpFetch::HttpFetch(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
    m_nam->setProxy(QNetworkProxy::NoProxy);
    m_headers = {{"User-Agent", "Mozilla/4.0 (compatible; ICS)"},
                 {"Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"}};
}

HttpFetch::~HttpFetch()
{
    abort();
}

void HttpFetch::setTimeout(int ms)
{
    // Zero and negative values keep the earlier setting; to Qt a transfer time-out of 0 would mean
    // no time-out.
    if (ms > 0)
        m_timeoutMs = ms;
}

void HttpFetch::setTotalTimeout(int ms)
{
    if (ms > 0)
        m_totalTimeoutMs = ms;
}

QString HttpFetch::TotalTimeoutText(int ms)
{
    // Rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 1 ms gives 1 rather than 0.
    return QStringLiteral("Przekroczono dopuszczalny czas pobierania (%1 s)").arg((ms + 999) / 1000);
}

void HttpFetch::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (qsizetype i = 0; i < m_headers.size(); ++i) {
        // Header names ignore case, so "user-agent" replaces the default "User-Agent" instead of
        // adding a second entry.
        if (m_headers[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                m_headers.removeAt(i);
            else
                m_headers[i].second = value;
            return;
        }
    }
    if (!value.isEmpty())
        m_headers.append({name, value});
}

void HttpFetch::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_extraCa += certificates;
}

void HttpFetch::abort()
{
    if (m_reply) {
        m_aborted = true;
        // This finishes the reply, which quits the loop in get(); the flag tells get() why.
        m_reply->abort();
    }
}

QString HttpFetch::TooLargeText(qint64 maxBodyBytes)
{
    return QStringLiteral("Odpowiedź serwera przekracza dopuszczalny rozmiar %1 bajtów").arg(maxBodyBytes);
}

bool HttpFetch::getToFile(const QUrl& url, const QString& path, qint64 maxBodyBytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // get() does not run on this path, so the status and count of an earlier request are
        // cleared here.
        m_status = 0;
        m_written = 0;
        m_error = QStringLiteral("Nie można utworzyć pliku %1: %2").arg(path, f.errorString());
        return false;
    }
    const bool ok = get(url, &f, maxBodyBytes);
    f.close();
    // QFile buffers its writes, so a full disk may show only when close() flushes them, after
    // get() has succeeded.
    if (ok && f.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("Błąd zapisu pliku %1: %2").arg(path, f.errorString());
        return false;
    }
    return ok;
}

bool HttpFetch::get(const QUrl& url, QIODevice* out, qint64 maxBodyBytes)
{
    m_status = 0;
    m_written = 0;
    m_error.clear();
    m_finalUrl = url;
    m_aborted = false;
    if (m_reply) {
        m_error = QStringLiteral("Poprzednie pobieranie jeszcze trwa");
        return false;
    }
    if (!out || !out->isWritable()) {
        m_error = QStringLiteral("Brak pliku docelowego");
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_error = QStringLiteral("Nieprawidłowy adres: %1").arg(url.toString());
        return false;
    }

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(MaxRedirects);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setTransferTimeout(m_timeoutMs);
    for (const auto& h : m_headers)
        req.setRawHeader(h.first, h.second);
#if QT_CONFIG(ssl)
    if (!m_extraCa.isEmpty()) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        // The configuration is a copy of the default, so the added certificates count for this
        // request alone.
        conf.addCaCertificates(m_extraCa);
        req.setSslConfiguration(conf);
    }
#endif

    QNetworkReply* reply = m_nam->get(req);
    m_reply = reply;
    // Qt keeps no more than this of the body unread: what arrives is written out
    // (and counted) as it comes.
    reply->setReadBufferSize(256 * 1024);
    QString writeError;
    bool tooLarge = false;
    bool overTime = false;

    // Bodies of redirections never reach readyRead; an error status's body is dropped.
    auto drain = [&]() {
        if (!reply->isOpen())
            return;
        // Read before the tests below: the read buffer is bounded, and a body left in it would
        // stall the transfer. Even the body of a 404 is therefore taken and dropped.
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !writeError.isEmpty() || tooLarge)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!completesNormally(status))
            return;
        // Checked before writing, so the target never gets more than the limit. With a limit of
        // 1000 and 900 written, a chunk of 100 is stored, while one of 101 ends the request and
        // none of it is written.
        if (m_written + chunk.size() > maxBodyBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        // A short write is a failure as well, and its bytes are not counted in m_written.
        if (out->write(chunk) != chunk.size()) {
            writeError = QStringLiteral("Błąd zapisu: %1").arg(out->errorString());
            reply->abort();
            return;
        }
        m_written += chunk.size();
    };

    // A length announced over the limit ends the request before the body comes.
    auto checkAnnounced = [&]() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The length of a redirection belongs to a body that is never written, and an error status
        // fails by its code later, so neither is held against the limit.
        if (length.isValid() && length.toLongLong() > maxBodyBytes && completesNormally(status) &&
            !(status >= 300 && status < 400)) {
            tooLarge = true;
            reply->abort();
        }
    };

    QEventLoop loop;
    QTimer total;
    total.setSingleShot(true);
    connect(&total, &QTimer::timeout, &loop, [&]() {
        overTime = true;
        reply->abort();
    });
    total.start(m_totalTimeoutMs);
    connect(reply, &QNetworkReply::metaDataChanged, &loop, checkAnnounced);
    connect(reply, &QNetworkReply::readyRead, &loop, drain);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not signal again, and the loop would have nothing to
    // quit it.
    if (!reply->isFinished())
        loop.exec();
    // The application quitting ends every event loop, this one included.
    if (!reply->isFinished()) {
        m_aborted = true;
        reply->abort();
    }
    total.stop();
    // Takes what is still unread, so that the count is final before it is compared with the
    // announced length. This call can still set tooLarge or writeError.
    drain();

    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_finalUrl = reply->url();
    // Qt may finish a reply whose connection closed early without an error, so the
    // announced length is checked against what was written. A compressed body is
    // announced in its compressed size; Qt checks those streams itself.
    qint64 announced = -1;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        bool lengthOk = false;
        const qint64 n = reply->rawHeader("Content-Length").trimmed().toLongLong(&lengthOk);
        // A missing or unreadable length leaves -1, which turns the comparison off; an announced 0
        // is compared like any other.
        if (lengthOk && n >= 0)
            announced = n;
    }
    const QNetworkReply::NetworkError err = reply->error();
    const QString qtError = reply->errorString();
    // All that is needed from the reply has been copied by now. Clearing the pointer lets the next
    // get() start, though the object lives on until an event loop deletes it.
    m_reply = nullptr;
    reply->deleteLater();

    // The order decides the message: a body cut off at the limit is also shorter than announced,
    // and would be reported as incomplete if the length were compared first.
    if (!writeError.isEmpty()) {
        m_error = writeError;
        return false;
    }
    if (tooLarge) {
        m_error = TooLargeText(maxBodyBytes);
        return false;
    }
    if (overTime) {
        m_error = TotalTimeoutText(m_totalTimeoutMs);
        return false;
    }
    if (m_aborted) {
        m_error = QStringLiteral("Pobieranie przerwane");
        return false;
    }
    if (m_status > 0) {
        if (!completesNormally(m_status)) {
            m_error = QStringLiteral("Serwer odpowiedział kodem %1").arg(m_status);
            return false;
        }
        if (announced >= 0 && m_written != announced) {
            m_error = QStringLiteral("Odpowiedź serwera jest niepełna: otrzymano %1 z %2 bajtów")
                          .arg(m_written)
                          .arg(announced);
            return false;
        }
        // 401/407 end as authentication errors in Qt; here they are ordinary answers.
        if (err == QNetworkReply::NoError || err == QNetworkReply::AuthenticationRequiredError ||
            err == QNetworkReply::ProxyAuthenticationRequiredError)
            return true;
    }
    // Reached without a status, or when the transfer broke after a good one. Our own aborts have
    // returned above, so a cancellation left here is Qt's transfer time-out.
    if (err == QNetworkReply::OperationCanceledError)
        m_error = QStringLiteral("Przekroczono czas oczekiwania na odpowiedź serwera");
    else if (err == QNetworkReply::TooManyRedirectsError || err == QNetworkReply::InsecureRedirectError)
        m_error = QStringLiteral("Nieprawidłowe przekierowanie: %1").arg(qtError);
    else if (err != QNetworkReply::NoError)
        m_error = qtError;
    else
        m_error = QStringLiteral("Brak odpowiedzi serwera");
    return false;
}
