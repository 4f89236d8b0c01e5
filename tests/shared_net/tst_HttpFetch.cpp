/*
 * Drives HttpFetch against a LocalHttpServer living in the same thread and checks what a caller
 * sees afterwards: the returned bool, the status, the error text and the bytes in the target. The
 * server can answer only while get() spins the event loop, so routes, time-outs and timers have to
 * be in place before that call. A path without a route is answered with 404, so a forgotten route
 * shows up as a failed fetch. Slots ending in _data supply the rows for the test of the same name.
 * Error texts are compared literally in several tests, so rewording a message in HttpFetch means
 * changing it here too.
 */
#include "HttpFetch.h"
#include "LocalHttpServer.h"
#include "TestEnv.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

// Tests share no fixture: servers, fetches and buffers are locals of the slot, so routes and
// recorded requests do not carry over from one test to the next.
class TestHttpFetch : public QObject
{
    Q_OBJECT
    static QString certDir() { return TestEnv::sourceDir() + QStringLiteral("/tests/shared_net"); }

    // Numbered lines make a lost, repeated or swapped piece visible in a comparison. The digits
    // take 188890 bytes and the three-byte line ends 120000, so the body is 308890 bytes long, too
    // much to pass as a single small read.
    static QByteArray bigBody()
    {
        QByteArray b;
        for (int i = 0; i < 40000; ++i)
            b += QByteArray::number(i) + ";\r\n";
        return b;
    }

private slots:
    void bodyArrivesWhole()
    {
        LocalHttpServer srv;
        const QByteArray body = bigBody();
        srv.route("/kursy/a.xml", body);
        HttpFetch fetch;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY2(fetch.get(srv.url("/kursy/a.xml"), &out), qPrintable(fetch.errorString()));
        QCOMPARE(out.data(), body);
        QCOMPARE(fetch.status(), 200);
        // The counter must agree with the bytes that reached the buffer, not merely with the
        // announced length.
        QCOMPARE(fetch.bytesWritten(), body.size());
        QVERIFY(fetch.errorString().isEmpty());
    }

    void sendsTheToolsHeaders()
    {
        LocalHttpServer srv;
        srv.route("/x", "ok");
        HttpFetch fetch;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(fetch.get(srv.url("/x"), &out));
        QCOMPARE(srv.requests.size(), 1);
        const QByteArray head = srv.requests.first();
        QVERIFY2(head.startsWith("GET /x HTTP/1."), head.constData());
        // The leading line break ties the match to the start of a header line and the trailing one
        // makes the value exact. The Accept check below has no trailing break, because the
        // recorded head is cut before the blank line and its last header therefore has none.
        QVERIFY(head.contains("\r\nUser-Agent: Mozilla/4.0 (compatible; ICS)\r\n"));
        QVERIFY(head.contains("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"));

        // Headers set on the object apply to its next get(). An empty value for Accept must at
        // least keep the default list from being sent, which the missing image/gif shows.
        fetch.setHeader("User-Agent", "Zelvane");
        fetch.setHeader("Accept", QByteArray());
        QVERIFY(fetch.get(srv.url("/x"), &out));
        QVERIFY(srv.requests.last().contains("\r\nUser-Agent: Zelvane"));
        QVERIFY(!srv.requests.last().contains("image/gif"));
    }

    void statuses_data()
    {
        // The columns are the status served, the name of an optional challenge header, the
        // expected result of get(), and what the target must hold afterwards.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("200") << 200 << QByteArray() << true << QByteArray("body");
        QTest::newRow("203") << 203 << QByteArray() << true << QByteArray("body");
        // 401 and 407 count as delivered pages: get() succeeds and stores their body, with or
        // without a challenge header.
        QTest::newRow("401 with challenge")
            << 401 << QByteArray("WWW-Authenticate") << true << QByteArray("body");
        QTest::newRow("401 bare") << 401 << QByteArray() << true << QByteArray("body");
        QTest::newRow("407") << 407 << QByteArray("Proxy-Authenticate") << true << QByteArray("body");
        // From here on the statuses are failures, and the server's error page must not reach the
        // target even though it was sent.
        QTest::newRow("400") << 400 << QByteArray() << false << QByteArray();
        QTest::newRow("403") << 403 << QByteArray() << false << QByteArray();
        QTest::newRow("404") << 404 << QByteArray() << false << QByteArray();
        QTest::newRow("500") << 500 << QByteArray() << false << QByteArray();
        QTest::newRow("503") << 503 << QByteArray() << false << QByteArray();
    }
    void statuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, header);
        QFETCH(bool, ok);
        QFETCH(QByteArray, stored);
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.status = status;
        r.body = "body";
        if (!header.isEmpty())
            r.headers = {{header, "Basic realm=\"kursy\""}};
        srv.route("/p", r);
        HttpFetch fetch;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QCOMPARE(fetch.get(srv.url("/p"), &out), ok);
        QCOMPARE(fetch.status(), status);
        QCOMPARE(out.data(), stored);
        // The error text is empty exactly when get() succeeded, so callers may test either one.
        QCOMPARE(fetch.errorString().isEmpty(), ok);
        QCOMPARE(srv.requests.size(), 1); // no second try with credentials
    }

    void followsRedirections_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("301") << 301;
        QTest::newRow("302") << 302;
        QTest::newRow("303") << 303;
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }
    void followsRedirections()
    {
        QFETCH(int, status);
        LocalHttpServer srv;
        // The first hop uses an absolute Location and the second a relative one, so both forms are
        // covered for each status.
        srv.redirect("/old", srv.url("/mid").toString().toLatin1(), status);
        srv.redirect("/mid", "/new/file.xml", status); // relative location
        srv.route("/new/file.xml", "the table");
        HttpFetch fetch;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY2(fetch.get(srv.url("/old"), &out), qPrintable(fetch.errorString()));
        QCOMPARE(out.data(), QByteArray("the table")); // no redirection body mixed in
        QCOMPARE(fetch.status(), 200);
        // The relative location must have been resolved against the address of the second hop,
        // giving a full address with the server's port.
        QCOMPARE(fetch.finalUrl(), srv.url("/new/file.xml"));
        // Qt sends a GET again when the connection it picked was just closed by the
        // server; what counts is the order of the distinct requests
        QList<QByteArray> distinct;
        // Only neighbouring repeats are dropped: /old, /old, /mid becomes /old, /mid. A return to
        // an earlier path would stay in the list and fail the comparison.
        for (const QByteArray& p : srv.paths())
            if (distinct.isEmpty() || distinct.last() != p)
                distinct << p;
        QCOMPARE(distinct, (QList<QByteArray>{"/old", "/mid", "/new/file.xml"}));
    }

    void redirectionLoopFails()
    {
        LocalHttpServer srv;
        srv.redirect("/a", "/b");
        srv.redirect("/b", "/a");
        HttpFetch fetch;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!fetch.get(srv.url("/a"), &out));
        QVERIFY(!fetch.errorString().isEmpty());
        // Ten redirections make eleven requests; the bound of 24 leaves room for each of them
        // being sent twice.
        QVERIFY(srv.requests.size() <= 2 * 12); // given up after 10 redirections
    }

    void transportFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error"); // empty: any message
        // "partial" is 7 bytes and the two cut-short modes announce 1000 more than the body, hence
        // 7 of 1007.
        const QString shortfall =
            QStringLiteral("Odpowiedź serwera jest niepełna: otrzymano 7 z 1007 bajtów");
        QTest::newRow("cut short, closed") << int(LocalHttpServer::CutShort) << shortfall;
        // the client gives up waiting for the rest; what it reports is still the shortfall
        QTest::newRow("cut short, held open") << int(LocalHttpServer::CutShortHold) << shortfall;
        QTest::newRow("closed at once") << int(LocalHttpServer::CloseAtOnce) << QString();
    }
    void transportFailures()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.body = "partial";
        r.mode = LocalHttpServer::Mode(mode);
        srv.route("/t", r);
        HttpFetch fetch;
        // With the connection held open nothing but the time-out ends the wait, so it is kept
        // short. The other modes end by the server closing, and 5000 ms is only an upper bound for
        // them.
        fetch.setTimeout(mode == LocalHttpServer::CutShortHold ? 300 : 5000);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!fetch.get(srv.url("/t"), &out));
        if (error.isEmpty())
            QVERIFY(!fetch.errorString().isEmpty());
        else
            QCOMPARE(fetch.errorString(), error);
    }

    // The server splits the body into two chunks of 154445 bytes and sends no Content-Length.
    // Equality with the route's body proves that the chunk sizes and separators were stripped and
    // that the end was recognised without an announced length.
    void chunkedBodyArrivesWhole()
    {
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.body = bigBody();
        r.mode = LocalHttpServer::Chunked;
        srv.route("/c", r);
        HttpFetch fetch;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY2(fetch.get(srv.url("/c"), &out), qPrintable(fetch.errorString()));
        QCOMPARE(out.data(), r.body);
    }

    void refusedConnection()
    {
        quint16 port;
        {
            // Listening on port 0 lets the system pick a free port. The probe is destroyed at the
            // end of the block, which leaves a port number nobody listens on.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        HttpFetch fetch;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!fetch.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), &out));
        // No response line ever came, so the status stays 0; this is how a caller tells a
        // transport failure from an HTTP error.
        QCOMPARE(fetch.status(), 0);
        QVERIFY(!fetch.errorString().isEmpty());
    }

    // A server that never answers: the fetch gives up after its time-out, and the
    // event loop keeps running meanwhile (windows repaint).
    void silentServerTimesOut()
    {
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.mode = LocalHttpServer::Silent;
        srv.route("/slow", r);
        HttpFetch fetch;
        fetch.setTimeout(400);
        int ticks = 0;
        QTimer tick;
        // These ticks can only be delivered by the loop inside get(). In 400 ms about 20 would
        // fit; asking for 5 tolerates a loaded machine and still fails if the wait blocks the
        // thread.
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer t;
        t.start();
        QVERIFY(!fetch.get(srv.url("/slow"), &out));
        // The lower bound sits 50 ms under the time-out to allow for timer inaccuracy; the upper
        // one only catches a wait that ignores the time-out.
        QVERIFY2(t.elapsed() >= 350 && t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(ticks >= 5);
        QCOMPARE(fetch.errorString(), QStringLiteral("Przekroczono czas oczekiwania na odpowiedź serwera"));
        QVERIFY(!fetch.isRunning());
    }

    // A server that keeps the connection busy, a byte now and then or the rest never
    // coming, never trips the silence limit: the total limit ends the request.
    void totalTimeLimit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<bool>("ok");
        // 300 bytes at one per 20 ms need about 6 s, so the 300 ms limit strikes after roughly 15
        // of them. In the last row 3 bytes are through in under 0.1 s, far inside the limit.
        QTest::newRow("a byte now and then") << int(LocalHttpServer::Trickle) << 300 << 300 << false;
        QTest::newRow("the rest never comes") << int(LocalHttpServer::CutShortHold) << 300 << 300 << false;
        QTest::newRow("slow but within the limit") << int(LocalHttpServer::Trickle) << 3 << 60000 << true;
    }
    void totalTimeLimit()
    {
        QFETCH(int, mode);
        QFETCH(int, bodyBytes);
        QFETCH(int, totalMs);
        QFETCH(bool, ok);
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.mode = LocalHttpServer::Mode(mode);
        r.body = QByteArray(bodyBytes, 'k');
        srv.route("/slow", r);
        HttpFetch fetch;
        // The silence limit is set far above the short total limit, so a request that ends early
        // can only have been ended by the total one.
        fetch.setTimeout(20000);
        fetch.setTotalTimeout(totalMs);
        QCOMPARE(fetch.totalTimeout(), totalMs);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QCOMPARE(fetch.get(srv.url("/slow"), &out), ok);
        QVERIFY(!fetch.isRunning());
        if (ok) {
            QCOMPARE(out.data(), r.body);
            return;
        }
        QCOMPARE(fetch.errorString(), HttpFetch::TotalTimeoutText(totalMs));
        // A limit below one second is shown as 1 s, not as 0 s.
        QCOMPARE(HttpFetch::TotalTimeoutText(300),
                 QStringLiteral("Przekroczono dopuszczalny czas pobierania (1 s)"));
        // Left out for the held-open mode, where all 300 body bytes do arrive and only the
        // announced extra 1000 are missing.
        if (mode == LocalHttpServer::Trickle)
            QVERIFY(fetch.bytesWritten() < bodyBytes); // ended while it trickled
    }

    void abortEndsTheWait()
    {
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.mode = LocalHttpServer::Silent;
        srv.route("/slow", r);
        HttpFetch fetch;
        fetch.setTimeout(10000);
        // Fires inside the loop that get() is spinning, so abort() is called while get() is still
        // on the stack. It has to be armed before get(), which does not return until the wait is
        // over.
        QTimer::singleShot(100, &fetch, [&] {
            QVERIFY(fetch.isRunning());
            fetch.abort();
        });
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer t;
        t.start();
        QVERIFY(!fetch.get(srv.url("/slow"), &out));
        // Well under the 10000 ms time-out, so it was the abort that ended the wait.
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(fetch.errorString(), QStringLiteral("Pobieranie przerwane"));
        // usable again afterwards
        srv.route("/ok", "fine");
        QBuffer out2;
        out2.open(QIODevice::WriteOnly);
        // The same object is used again: an abort must not stick to the following request.
        QVERIFY(fetch.get(srv.url("/ok"), &out2));
        QCOMPARE(out2.data(), QByteArray("fine"));
    }

    void https()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend on this machine");
        LocalHttpServer srv(true, certDir());
        srv.route("/secure.xml", "over tls");
        HttpFetch fetch;
        fetch.setTimeout(5000);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // a certificate nobody vouches for is refused
        QVERIFY(!fetch.get(srv.url("/secure.xml"), &out));
        // The buffer is used again for the second fetch, so anything stored by the refused one
        // would also spoil the final comparison.
        QVERIFY(out.data().isEmpty());

        HttpFetch trusting;
        // The server's own certificate is added as an authority, to this object only; the first
        // fetch keeps the default set.
        trusting.addCaCertificates({LocalHttpServer::certificate(certDir())});
        QVERIFY2(trusting.get(srv.url("/secure.xml"), &out), qPrintable(trusting.errorString()));
        QCOMPARE(out.data(), QByteArray("over tls"));
    }

    void badTargets()
    {
        HttpFetch fetch;
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QVERIFY(!fetch.get(QUrl("http://127.0.0.1:1/"), &readOnly));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // A well-formed address with another scheme is turned down, and so is "nonsense", which
        // parses as a relative address without scheme or host.
        QVERIFY(!fetch.get(QUrl("ftp://127.0.0.1/x"), &out));
        QVERIFY(!fetch.get(QUrl("nonsense"), &out));
        QVERIFY(!fetch.errorString().isEmpty());
    }

    void getToFile()
    {
        TestEnv env;
        LocalHttpServer srv;
        srv.route("/f", "new content");
        HttpFetch fetch;
        const QString path = env.root() + "/f.dat";
        // The old content is 27 bytes and the new one 11, so a target that was not truncated would
        // keep a visible tail.
        QVERIFY(WriteAll(path, "old and much longer content"));
        QVERIFY(fetch.getToFile(srv.url("/f"), path));
        QCOMPARE(ReadAll(path), QByteArray("new content")); // truncated, not overwritten in place

        // The parent folder does not exist, so the target cannot be created. The request count
        // below still being 1, from the first call, shows the target is opened before the server
        // is contacted.
        QVERIFY(!fetch.getToFile(srv.url("/f"), env.root() + "/missing/f.dat"));
        QVERIFY(fetch.errorString().startsWith(QStringLiteral("Nie można utworzyć pliku")));
        QCOMPARE(srv.requests.size(), 1); // nothing requested without a target
    }

    void fullDiskFails()
    {
        // This Linux device opens normally but fails writes with "no space left", so the error
        // arises after the target was opened successfully.
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full");
        LocalHttpServer srv;
        srv.route("/f", bigBody());
        HttpFetch fetch;
        QVERIFY(!fetch.getToFile(srv.url("/f"), "/dev/full"));
        QVERIFY(!fetch.errorString().isEmpty());
    }

    // The program quitting ends the wait; the request goes with it.
    void applicationQuitEndsTheWait()
    {
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.mode = LocalHttpServer::Silent;
        srv.route("/slow", r);
        HttpFetch fetch;
        fetch.setTimeout(10000);
        QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer t;
        t.start();
        QVERIFY(!fetch.get(srv.url("/slow"), &out));
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(!fetch.isRunning());
        QCOMPARE(fetch.errorString(), QStringLiteral("Pobieranie przerwane"));
        // exit() leaves every later event loop ending at once until an exec() has run
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // The quit posted just above is delivered as soon as this loop starts, so exec() returns
        // at once. It must be queued first, since exec() would otherwise not come back.
        QCoreApplication::exec();
        // No route exists for /ok, and the 404 can only be received if a complete exchange ran
        // through the event loop; a loop that ended at once would leave no such status.
        QVERIFY(fetch.get(QUrl(srv.url("/slow")).resolved(QUrl("/ok")), &out) ==
                false); // 404: loops work again
        QCOMPARE(fetch.status(), 404);
    }

    // The body limit of a call: what fits passes, one byte more fails, whichever
    // way the server sends it; an announced length over it fails before the body.
    void bodyLimit_data()
    {
        // The size column depends on the mode: the body length for plain and chunked answers, the
        // repeated unit for the endless one, and the announced length for the last row.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ok");
        QTest::newRow("at the limit") << int(LocalHttpServer::Answer) << 1000 << true;
        QTest::newRow("one over") << int(LocalHttpServer::Answer) << 1001 << false;
        QTest::newRow("chunked at the limit") << int(LocalHttpServer::Chunked) << 1000 << true;
        QTest::newRow("chunked one over") << int(LocalHttpServer::Chunked) << 1001 << false;
        // The 10-byte unit is repeated into blocks of 65540 bytes and sent without a length, so
        // only counting received bytes can stop this one.
        QTest::newRow("endless") << int(LocalHttpServer::Endless) << 10 << false;
        QTest::newRow("announced over, never sent") << int(LocalHttpServer::Announce) << 1001 << false;
    }
    void bodyLimit()
    {
        QFETCH(int, mode);
        QFETCH(int, size);
        QFETCH(bool, ok);
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.mode = LocalHttpServer::Mode(mode);
        // The announcing route sends just 10 bytes and then holds the connection open, so its
        // failure has to come from the announced 1001, not from the bytes received.
        r.body = QByteArray(mode == LocalHttpServer::Announce ? 10 : size, 'a');
        r.announced = size;
        srv.route("/big", r);
        HttpFetch fetch;
        fetch.setTimeout(60000); // a hang would show as the test's own time-out
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QCOMPARE(fetch.get(srv.url("/big"), &out, 1000), ok);
        if (ok) {
            QCOMPARE(out.data().size(), size);
        } else {
            // The exact text separates a refusal for size from a time-out, which would also make
            // get() return false.
            QCOMPARE(fetch.errorString(), HttpFetch::TooLargeText(1000));
            // Whatever arrives beyond the limit must not be written; a part up to 1000 bytes may
            // already be in the target.
            QVERIFY(out.data().size() <= 1000);
        }
    }
};

// Creates a QCoreApplication, so the tests need no display yet have the event loop that sockets
// and timers depend on. The moc output included below is required because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_HttpFetch.moc"
