/*
 * Drives the engine's refresh against a local HTTP server and checks what it leaves behind: the
 * return value, the status text, the parsed table, the files in download/, the settings and the
 * requests the server saw. A refresh test builds its own temporary environment, routes the two
 * real pages, writes a program folder whose waluty.ini points at the server, and then replaces a
 * route to stage its failure. The refresh goes from index page to table name to table file to
 * parsing, and a failure is told by a status number. ReadSettings comes before the refresh,
 * because the addresses live in the settings file. Some tests open a second engine on the same
 * folder to see what the next start would find.
 */
#include "HttpFetch.h"
#include "IniFile.h"
#include "LocalHttpServer.h"
#include "TestEnv.h"
#include "WalutyEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

// The download chain against a real HTTP server on 127.0.0.1.
class TestWalutyRefresh : public QObject
{
    Q_OBJECT

    static QByteArray fixture(const QString& name) { return ReadAll(TestEnv::fixture("nbp/" + name)); }

    // A program folder with download/ and waluty.ini pointing at the server.
    static QString makeFolder(const TestEnv& env, const LocalHttpServer& srv, bool withDownload = true,
                              const QString& knownName = QString())
    {
        const QString folder = env.root() + "/waluty";
        QDir().mkpath(folder);
        // Without this folder the refresh ends with status 6 before it sends a request, which the
        // "no download folder" row relies on.
        if (withDownload)
            QDir().mkpath(folder + "/download");
        IniFile ini(folder + "/waluty.ini");
        // Both addresses end in a slash because the engine appends the file name: the server then
        // sees /Kursy/KursyC.html and /Kursy/xml/c073z070413.xml.
        ini.writeString("DOWNLOAD", "NBPUrl", srv.base() + "Kursy/");
        ini.writeString("DOWNLOAD", "xmlUrl", srv.base() + "Kursy/xml/");
        // The key is left out entirely when no name is given, so the engine starts as on a first
        // run, with no earlier table to fall back on.
        if (!knownName.isEmpty())
            ini.writeString("EXCHANGE", "xmlFileName", knownName);
        return folder;
    }

    // Call this first and override afterwards: a later route or redirect for the same path takes
    // the place of the one set here.
    static void serveReal(LocalHttpServer& srv)
    {
        srv.route("/Kursy/KursyC.html", fixture("KursyC.html"));
        srv.route("/Kursy/xml/c073z070413.xml", fixture("c073z070413.xml"));
    }

private slots:
    void success()
    {
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        TWalutyEngine e(makeFolder(env, srv));
        e.ReadSettings();
        QVERIFY(e.RunRefreshChain());
        // An empty status text is how a successful refresh reads; any text here would be a failure
        // or the warning of status 2.
        QCOMPARE(e.uwagi(), QString());
        QCOMPARE(e.currentTableFileName(), QStringLiteral("c073z070413.xml"));
        QCOMPARE(ReadAll(e.downloadFolder() + "nbphtml.dat"), fixture("KursyC.html"));
        QCOMPARE(ReadAll(e.downloadFolder() + "c073z070413.xml"), fixture("c073z070413.xml"));
        // The name is read back through a fresh IniFile, so the check covers what was stored in
        // the settings and not only what the engine remembers.
        QCOMPARE(IniFile(e.iniPath()).readString("EXCHANGE", "xmlFileName"),
                 QStringLiteral("c073z070413.xml"));
        QCOMPARE(e.rateTable().count(), 14);
        QCOMPARE(e.rateTable().numer_tabeli, QStringLiteral("73/C/NBP/2007"));
        // The list is compared in order and in full: the index is asked for first, the table
        // second, and nothing is requested twice.
        QCOMPARE(srv.paths(), (QList<QByteArray>{"/Kursy/KursyC.html", "/Kursy/xml/c073z070413.xml"}));
        QVERIFY(srv.requests[0].contains("User-Agent: Mozilla/4.0 (compatible; ICS)"));
        // no stray temporary files beside the tables
        QCOMPARE(QDir(e.downloadFolder()).entryList(QDir::Files),
                 (QStringList{"c073z070413.xml", "nbphtml.dat"}));
    }

    void followsRedirection()
    {
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        // This replaces the table's route set by serveReal, so the bytes can only come from the
        // /static/ address after the 301 is followed.
        srv.redirect("/Kursy/xml/c073z070413.xml", "/static/c073z070413.xml", 301);
        srv.route("/static/c073z070413.xml", fixture("c073z070413.xml"));
        TWalutyEngine e(makeFolder(env, srv));
        e.ReadSettings();
        QVERIFY2(e.RunRefreshChain(), qPrintable(e.uwagi()));
        QCOMPARE(ReadAll(e.tablePath()), fixture("c073z070413.xml"));
    }

    void failures_data()
    {
        // The message column is the number given to StatusText. The requests column is how many
        // requests must have reached the server, which shows the stage where the chain stopped: 0
        // before the index, 1 after it, 2 after the table.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("no download folder") << "nodownload" << 6 << 0;
        QTest::newRow("index 404") << "index404" << 4 << 1;
        QTest::newRow("index 500") << "index500" << 4 << 1;
        // No request is counted because the address is changed to a port where nobody listens, so
        // the test server is never contacted.
        QTest::newRow("index refused") << "refused" << 4 << 0;
        QTest::newRow("index never answers") << "indexsilent" << 4 << 1;
        QTest::newRow("index cut short") << "indexcut" << 4 << 1;
        QTest::newRow("no qualifying line, no name known") << "noline" << 7 << 1;
        // The index has arrived, but the table name cannot be stored, so the chain stops there and
        // the table is not requested.
        QTest::newRow("settings cannot be written") << "inidir" << 1 << 1;
        QTest::newRow("table 404") << "table404" << 5 << 2;
        QTest::newRow("table never answers") << "tablesilent" << 5 << 2;
        QTest::newRow("table cut short, held open") << "tablecuthold" << 5 << 2;
        // The bytes arrive whole, so this is no download error (5); the table is refused for its
        // content (3).
        QTest::newRow("table of random bytes") << "random" << 3 << 2;
        // one line just under the size limit of a rate table (past it: the hostile-download tests)
        QTest::newRow("table of one 4 MB line") << "hugeline" << 3 << 2;
    }
    void failures()
    {
        QFETCH(QString, scenario);
        QFETCH(int, message);
        QFETCH(int, requests);
        TestEnv env;
        LocalHttpServer srv;
        // The real routes are the ground state. Each scenario below changes only what it needs, so
        // a failure can be put down to that one change.
        serveReal(srv);
        LocalHttpServer::Route silent;
        silent.mode = LocalHttpServer::Silent;
        LocalHttpServer::Route cut;
        cut.mode = LocalHttpServer::CutShort;
        cut.body = "<html>";
        if (scenario == "index404")
            srv.route("/Kursy/KursyC.html", "<html>brak</html>", 404);
        if (scenario == "index500")
            srv.route("/Kursy/KursyC.html", "<html>błąd</html>", 500);
        if (scenario == "indexsilent")
            srv.route("/Kursy/KursyC.html", silent);
        if (scenario == "indexcut")
            srv.route("/Kursy/KursyC.html", cut);
        if (scenario == "noline")
            srv.route("/Kursy/KursyC.html", "<html>nic</html>");
        if (scenario == "table404")
            srv.route("/Kursy/xml/c073z070413.xml", "brak", 404);
        if (scenario == "tablesilent")
            srv.route("/Kursy/xml/c073z070413.xml", silent);
        if (scenario == "tablecuthold") {
            LocalHttpServer::Route held;
            held.mode = LocalHttpServer::CutShortHold;
            // The first 300 bytes of the real table are sent and the connection then stays open,
            // so only the timeout can end the wait.
            held.body = fixture("c073z070413.xml").left(300);
            srv.route("/Kursy/xml/c073z070413.xml", held);
        }
        if (scenario == "random") {
            QByteArray junk;
            // The junk is the same on every run. The factor 7919 is odd, so any 256 consecutive
            // steps give each byte value once: the bytes begin 13, 252, 235, and over 4096 steps
            // each value occurs 16 times.
            for (int i = 0; i < 4096; ++i)
                junk += char((i * 7919 + 13) % 256);
            srv.route("/Kursy/xml/c073z070413.xml", junk);
        }
        // One byte under the limit lets the file pass the size check, so the refusal has to come
        // from parsing (3) and not from the download (5).
        if (scenario == "hugeline")
            srv.route("/Kursy/xml/c073z070413.xml", QByteArray(HttpFetch::MaxRateFileBytes - 1, 'k'));

        QString folder = makeFolder(env, srv, scenario != "nodownload");
        if (scenario == "refused") {
            QTcpServer probe;
            // Port 0 lets the system pick a free port. Closing the probe leaves that port with no
            // listener, so a connection to it is refused at once.
            probe.listen(QHostAddress::LocalHost, 0);
            const quint16 port = probe.serverPort();
            probe.close();
            IniFile(folder + "/waluty.ini")
                .writeString("DOWNLOAD", "NBPUrl", QStringLiteral("http://127.0.0.1:%1/Kursy/").arg(port));
        }
        if (scenario == "inidir") {
            // settings are read, then the file is replaced by a folder: it cannot be written
            TWalutyEngine probe(folder);
            probe.ReadSettings();
        }
        TWalutyEngine e(folder);
        // The short timeout keeps the silent and held-open scenarios quick; it must be set before
        // the chain runs.
        e.setTimeout(300);
        e.ReadSettings();
        // The swap has to follow ReadSettings, since the engine needs the addresses from the real
        // file. A folder standing at the path then makes every write to it fail.
        if (scenario == "inidir") {
            QFile::remove(e.iniPath());
            QDir().mkpath(e.iniPath());
        }
        QElapsedTimer t;
        t.start();
        QVERIFY(!e.RunRefreshChain());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(message));
        QCOMPARE(srv.requests.size(), requests);
        // A bound of ten seconds, far above the timeout, catches a wait that does not end by
        // itself.
        QVERIFY(t.elapsed() < 10000);
        QVERIFY(!e.isDownloading());
        // This engine never had a good table, so a refused one must leave no positions. Where a
        // table was parsed before, garbledRatesKeepTheTable expects that one to stay.
        if (message == 3)
            QCOMPARE(e.rateTable().count(), 0);
    }

    // (2) does not stop the refresh: the table known before is fetched.
    void noQualifyingLineUsesTheKnownName()
    {
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        // The page holds the path of a table but no complete file name, so no line qualifies.
        srv.route("/Kursy/KursyC.html", "<html>Kursy/xml/bez-konca</html>");
        TWalutyEngine e(makeFolder(env, srv, true, "c073z070413.xml"));
        e.ReadSettings();
        // The steps are called one by one because status 2 has to be read right after the name
        // search, before a later step can change it. The search still returns true, as the
        // settings supply a known name; without one the chain ends with 7.
        QVERIFY(e.DownloadIndexPage());
        QVERIFY(e.FindTableFileName());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(2));
        QCOMPARE(e.currentTableFileName(), QStringLiteral("c073z070413.xml"));
        QVERIFY(e.DownloadRateTable());
        QVERIFY(e.ParseRateTable());
        QCOMPARE(e.rateTable().count(), 14);
    }

    // A page naming a file outside download/ is not followed there.
    void nameReachingOutOfDownloadIsRefused()
    {
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        srv.route("/Kursy/KursyC.html", "<a href=\"Kursy/xml/../../x.xml\">\r\n");
        // The server would answer this path, so the name must be turned down by the engine itself
        // and not by a 404.
        srv.route("/Kursy/xml/../../x.xml", "<numer_tabeli>1</numer_tabeli>");
        const QString folder = makeFolder(env, srv, true, "c073z070413.xml");
        TWalutyEngine e(folder);
        e.ReadSettings();
        QVERIFY(e.RunRefreshChain());
        QCOMPARE(e.currentTableFileName(), QStringLiteral("c073z070413.xml"));
        // Seen from waluty/download/, the name ../../x.xml leads to the root of the test
        // environment, so this is where a followed name would have left its file.
        QVERIFY(!QFile::exists(env.root() + "/x.xml"));
        QCOMPARE(IniFile(e.iniPath()).readString("EXCHANGE", "xmlFileName"),
                 QStringLiteral("c073z070413.xml"));
    }

    // A failed fetch of a table already on disk leaves the good copy whole.
    void failedRefetchKeepsTheTable()
    {
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        TWalutyEngine e(makeFolder(env, srv));
        e.setTimeout(2000);
        e.ReadSettings();
        // The first run stores the good copy that the cut-off second download must not damage.
        QVERIFY(e.RunRefreshChain());
        LocalHttpServer::Route cut;
        cut.mode = LocalHttpServer::CutShort;
        cut.body = fixture("c073z070413.xml").left(300);
        srv.route("/Kursy/xml/c073z070413.xml", cut);
        QVERIFY(!e.RunRefreshChain());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(5));
        QCOMPARE(ReadAll(e.tablePath()), fixture("c073z070413.xml"));
        // Only the index page and the table may remain; a third file would be a partial download
        // left behind.
        QCOMPARE(QDir(e.downloadFolder()).entryList(QDir::Files).size(), 2);
    }

    // A newer table that is refused leaves the table shown before as the one the next
    // start opens: the settings keep its name, not that of a file never stored.
    void refusedNewTableKeepsTheShownOneForTheNextStart()
    {
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        const QString folder = makeFolder(env, srv);
        {
            TWalutyEngine e(folder);
            e.ReadSettings();
            QVERIFY(e.RunRefreshChain());
            QByteArray page = fixture("KursyC.html");
            // The check guards the replacement below: if the fixture no longer held the name, the
            // page would go on pointing at the old table and the test would prove nothing.
            QVERIFY(page.contains("c073z070413.xml"));
            page.replace("c073z070413.xml", "c074z070416.xml");
            srv.route("/Kursy/KursyC.html", page);
            QByteArray garbled = fixture("c073z070413.xml");
            // One rate with a letter in front is enough to refuse the whole table with status 3.
            garbled.replace("<kurs_kupna>2,8210<", "<kurs_kupna>X2,8210<");
            srv.route("/Kursy/xml/c074z070416.xml", garbled);
            QVERIFY(!e.RunRefreshChain());
            QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(3));
            QCOMPARE(e.currentTableFileName(), QStringLiteral("c073z070413.xml"));
            QVERIFY(!QFile::exists(e.downloadFolder() + "c074z070416.xml"));
        }
        QCOMPARE(IniFile(folder + "/waluty.ini").readString("EXCHANGE", "xmlFileName"),
                 QStringLiteral("c073z070413.xml"));
        // The new engine only parses and does not download, so its 14 positions come from the name
        // in the settings and the file on disk.
        TWalutyEngine next(folder);
        next.ReadSettings();
        QVERIFY(next.ParseRateTable());
        QCOMPARE(next.rateTable().count(), 14);
    }

    // A table that arrives whole with a rate that is no number is a failed refresh:
    // the table parsed before and its file on disk stay as they were.
    void garbledRatesKeepTheTable_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("garbage before the rate")
            << QByteArray("<kurs_sprzedazy>2,8780<") << QByteArray("<kurs_sprzedazy>\xa1>2,8780<");
        // The digit 1 in 2,8210 becomes a small letter l, which is easy to overlook by eye but is
        // no number.
        QTest::newRow("letter in the rate")
            << QByteArray("<kurs_kupna>2,8210<") << QByteArray("<kurs_kupna>2,82l0<");
        QTest::newRow("multiplier not a number")
            << QByteArray("<przelicznik>1<") << QByteArray("<przelicznik>jeden<");
    }
    void garbledRatesKeepTheTable()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        TWalutyEngine e(makeFolder(env, srv));
        e.ReadSettings();
        QVERIFY(e.RunRefreshChain());
        QByteArray garbled = fixture("c073z070413.xml");
        // A row whose text is not in the fixture would change nothing and the refresh would
        // succeed, so this is checked first. The replacement then changes every occurrence.
        QVERIFY(garbled.contains(from));
        garbled.replace(from, to);
        srv.route("/Kursy/xml/c073z070413.xml", garbled);
        QVERIFY(!e.RunRefreshChain());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(3));
        // The engine still holds the table of the first refresh: the refused one must not replace
        // it, wholly or in part.
        QCOMPARE(e.rateTable().count(), 14);
        QCOMPARE(e.rateTable().positions[0].kurs_kupna, QStringLiteral("2,8210"));
        QCOMPARE(e.rateTable().positions[0].kurs_sprzedazy, QStringLiteral("2,8780"));
        QCOMPARE(ReadAll(e.tablePath()), fixture("c073z070413.xml"));
        QCOMPARE(QDir(e.downloadFolder()).entryList(QDir::Files),
                 (QStringList{"c073z070413.xml", "nbphtml.dat"}));
        // the next start shows the good table
        TWalutyEngine next(e.folder());
        next.ReadSettings();
        QVERIFY(next.ParseRateTable());
        QCOMPARE(next.rateTable().positions[0].kurs_sprzedazy, QStringLiteral("2,8780"));
    }

    // A table that is already on disk is overwritten by the new copy.
    void refetchOverwrites()
    {
        TestEnv env;
        LocalHttpServer srv;
        serveReal(srv);
        const QString folder = makeFolder(env, srv);
        // The old file is filled with x, and the whole content is compared afterwards, so any
        // remainder of it would show.
        QVERIFY(WriteAll(folder + "/download/c073z070413.xml", QByteArray(20000, 'x')));
        TWalutyEngine e(folder);
        e.ReadSettings();
        QVERIFY(e.RunRefreshChain());
        QCOMPARE(ReadAll(e.tablePath()), fixture("c073z070413.xml"));
    }

    void stepsAlone()
    {
        TestEnv env;
        LocalHttpServer srv;
        TWalutyEngine e(makeFolder(env, srv));
        e.ReadSettings();
        // No routes are set in this test: each step must fail on its own precondition, and the
        // last line confirms that the server was never asked.
        QVERIFY(!e.FindTableFileName()); // no stored index page
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(1));
        e.setCurrentTableFileName("c999z991231.xml");
        QVERIFY(!e.ParseRateTable());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(3));
        // An empty name is refused by both steps, each with its own status: parsing gives 3, as
        // for a file that does not exist, and downloading gives 7.
        e.setCurrentTableFileName(QString());
        QVERIFY(!e.ParseRateTable());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(3));
        QVERIFY(!e.DownloadRateTable());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(7));
        QCOMPARE(srv.requests.size(), 0);
    }

    void statusTexts()
    {
        // The texts are compared word for word, with the number in brackets at the end, since the
        // other tests only compare against StatusText itself and would not notice a changed
        // wording.
        QCOMPARE(TWalutyEngine::StatusText(1),
                 QStringLiteral("Wystąpił błąd podczas otwierania danych NBP do analizy (1)"));
        QCOMPARE(
            TWalutyEngine::StatusText(7),
            QStringLiteral("Nastąpił błąd podczas zapisywania tabeli kursów walut na dysku twardym (7)"));
        QCOMPARE(TWalutyEngine::ConnectingText(),
                 QStringLiteral("Pobieranie najnowszych kursów. Łączenie z Internetem..."));
    }
};

QTEST_GUILESS_MAIN(TestWalutyRefresh)
#include "tst_WalutyRefresh.moc"
