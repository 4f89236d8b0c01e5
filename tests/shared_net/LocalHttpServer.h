#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the download tests: fixed answers per
// path, optionally over TLS, runs in the test's own thread (the fetch under test
// spins the event loop that serves it).
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class LocalHttpServer : public QObject
{
public:
    enum Mode {
        Answer,       // status line, headers, Content-Length, body, close
        Silent,       // accepts the connection and never answers
        CutShort,     // announces more bytes than it sends, then closes
        CutShortHold, // announces more bytes than it sends, then keeps the connection open
        CloseAtOnce,  // closes the connection without a word
        Chunked,      // the body in chunked encoding, then closes
        Endless,      // no length; sends the body again and again until the client goes
        Announce,     // announces `announced` bytes, sends the body, keeps the connection open
        Trickle,      // announces the body, sends it one byte every `trickleMs`, then closes
    };
    struct Route {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Mode mode = Answer;
        qint64 announced = 0; // for Announce
        int trickleMs = 20;   // for Trickle: well within any silence limit
    };

    // With tls set the server speaks https with tests/shared_net/loopback-*.pem.
    explicit LocalHttpServer(bool tls = false, const QString& certDir = QString())
    {
        if (tls) {
            auto* s = new QSslServer(this);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(certificate(certDir));
            QFile k(certDir + QStringLiteral("/loopback-key.pem"));
            k.open(QIODevice::ReadOnly);
            conf.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa));
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            s->setSslConfiguration(conf);
            m_server = s;
            m_tls = true;
        } else {
            m_server = new QTcpServer(this);
        }
        // Taken out of the pending list at once, so the server never owns a socket
        // that has already gone (a TLS one is handed over after its handshake).
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* sock = m_server->nextPendingConnection())
                watch(sock);
        });
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    static QSslCertificate certificate(const QString& certDir)
    {
        QFile c(certDir + QStringLiteral("/loopback-cert.pem"));
        c.open(QIODevice::ReadOnly);
        return QSslCertificate(c.readAll());
    }

    quint16 port() const { return m_server->serverPort(); }
    QUrl url(const QString& path) const
    {
        return QUrl(
            QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? "https" : "http").arg(port()).arg(path));
    }
    QString base() const { return url(QStringLiteral("/")).toString(); }

    void route(const QByteArray& path, const Route& r) { m_routes.insert(path, r); }
    void route(const QByteArray& path, const QByteArray& body, int status = 200)
    {
        Route r;
        r.status = status;
        r.body = body;
        m_routes.insert(path, r);
    }
    void redirect(const QByteArray& path, const QByteArray& location, int status = 302)
    {
        Route r;
        r.status = status;
        r.body = "moved";
        r.headers = {{"Location", location}};
        m_routes.insert(path, r);
    }
    void clearRoutes() { m_routes.clear(); }

    // Request heads received so far (request line and headers), in order.
    QList<QByteArray> requests;
    // Called with the path of each request as it arrives, before it is answered.
    std::function<void(const QByteArray&)> onRequest;
    QList<QByteArray> paths() const
    {
        QList<QByteArray> r;
        for (const QByteArray& h : requests)
            r << h.split(' ').value(1);
        return r;
    }

private:
    void watch(QTcpSocket* sock)
    {
        auto* buf = new QByteArray;
        connect(sock, &QObject::destroyed, this, [buf] { delete buf; });
        connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
        auto onData = [this, sock, buf] {
            buf->append(sock->readAll());
            const qsizetype end = buf->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buf->left(end);
            buf->clear();
            requests.append(head);
            const QByteArray path = head.split(' ').value(1);
            if (onRequest)
                onRequest(path);
            answer(sock, path);
        };
        connect(sock, &QTcpSocket::readyRead, this, onData);
        if (sock->bytesAvailable() > 0)
            onData();
    }

    void answer(QTcpSocket* sock, const QByteArray& path)
    {
        Route r;
        if (m_routes.contains(path)) {
            r = m_routes.value(path);
        } else {
            r.status = 404;
            r.body = "<html>404 Not Found</html>";
        }
        if (r.mode == Silent)
            return;
        if (r.mode == CloseAtOnce) {
            sock->disconnectFromHost();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        if (r.mode == Chunked) {
            out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            const qsizetype half = r.body.size() / 2;
            for (const QByteArray& part : {r.body.left(half), r.body.mid(half)})
                if (!part.isEmpty())
                    out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            out += "0\r\n\r\n";
            sock->write(out);
            sock->disconnectFromHost();
            return;
        }
        if (r.mode == Endless) {
            out += "Connection: close\r\n\r\n";
            sock->write(out);
            const QByteArray unit = r.body.isEmpty() ? QByteArray("x") : r.body;
            QByteArray block;
            while (block.size() < 64 * 1024)
                block += unit;
            sock->write(block);
            connect(sock, &QTcpSocket::bytesWritten, sock, [sock, block] {
                if (sock->state() == QAbstractSocket::ConnectedState &&
                    sock->bytesToWrite() < 2 * block.size())
                    sock->write(block);
            });
            return;
        }
        if (r.mode == Trickle) {
            out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
            sock->write(out);
            auto* tick = new QTimer(sock);
            auto sent = std::make_shared<qsizetype>(0);
            connect(tick, &QTimer::timeout, sock, [sock, tick, sent, body = r.body] {
                if (*sent >= body.size()) {
                    tick->stop();
                    sock->disconnectFromHost();
                    return;
                }
                sock->write(body.mid((*sent)++, 1));
            });
            tick->start(r.trickleMs);
            return;
        }
        const bool shortBody = r.mode == CutShort || r.mode == CutShortHold;
        const qint64 announced = r.mode == Announce ? r.announced
                                 : shortBody        ? r.body.size() + 1000
                                                    : r.body.size();
        out += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        out += "Connection: close\r\n";
        for (const auto& h : r.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n" + r.body;
        sock->write(out);
        if (r.mode != CutShortHold && r.mode != Announce)
            sock->disconnectFromHost();
    }

    QTcpServer* m_server = nullptr;
    bool m_tls = false;
    QHash<QByteArray, Route> m_routes;
};
