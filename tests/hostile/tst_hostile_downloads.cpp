#include "BankLists.h"
#include "ElementScanner.h"
#include "IniFile.h"
#include "LocalHttpServer.h"
#include "TestEnv.h"
#include "WalutyEngine.h"
#include "net/HttpFetch.h"

#include <QDir>
#include <QtTest>

// Each hostile answer ends in the step's numbered message, and the files that were
// there before stay as they were.
class TestHostileDownloads : public QObject
{
    Q_OBJECT

    static QByteArray fixture(const QString& name) { return ReadAll(TestEnv::fixture(name)); }

    static LocalHttpServer::Route hostile(const QString& kind, qint64 limit, const QByteArray& record)
    {
        LocalHttpServer::Route r;
        if (kind == QLatin1String("over the limit")) {
            r.mode = LocalHttpServer::Announce;
            r.announced = limit + 1;
            r.body = record;
        } else if (kind == QLatin1String("endless body")) {
            r.mode = LocalHttpServer::Endless;
            r.body = record + "\r\n";
        } else if (kind == QLatin1String("slow body")) {
            // a byte now and then, never silent for long: only the total limit ends it
            // (whole, it would take seconds and be a good answer)
            r.mode = LocalHttpServer::Trickle;
            while (r.body.size() < 200)
                r.body += record + "\r\n";
        } else if (kind == QLatin1String("endless line")) {
            r.mode = LocalHttpServer::Endless;
            r.body = "<";
        } else { // many positions: within the size limit, more records than allowed
            QByteArray body = "<?xml version=\"1.0\"?>\r\n";
            const int n = record.startsWith("<pozycja") ? kMaxRatePositions + 1 : kMaxBankRows + 1;
            body.reserve(body.size() + n * (record.size() + 2));
            for (int k = 0; k < n; ++k)
                body += record + "\r\n";
            r.body = body;
        }
        return r;
    }

private slots:
    void rateTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("indexPage"); // hostile index page, else hostile table
        QTest::addColumn<int>("message");
        for (const char* kind : {"over the limit", "endless body", "endless line", "slow body"}) {
            QTest::addRow("index page, %s", kind) << QString::fromLatin1(kind) << true << 4;
            QTest::addRow("table, %s", kind) << QString::fromLatin1(kind) << false << 5;
        }
        QTest::newRow("table, many positions") << QStringLiteral("many positions") << false << 3;
    }
    void rateTable()
    {
        QFETCH(QString, kind);
        QFETCH(bool, indexPage);
        QFETCH(int, message);
        TestEnv env;
        LocalHttpServer srv;
        const QString folder = env.root() + "/waluty";
        QDir().mkpath(folder + "/download");
        IniFile ini(folder + "/waluty.ini");
        ini.writeString("DOWNLOAD", "NBPUrl", srv.base() + "Kursy/");
        ini.writeString("DOWNLOAD", "xmlUrl", srv.base() + "Kursy/xml/");
        // what an earlier refresh left
        const QByteArray oldIndex = fixture("nbp/KursyC.html");
        const QByteArray oldTable = fixture("nbp/c001z020102-browser-copy.xml");
        QVERIFY(WriteAll(folder + "/download/nbphtml.dat", oldIndex));
        QVERIFY(WriteAll(folder + "/download/c073z070413.xml", oldTable));

        const QByteArray position = "<pozycja><kod_waluty>USD</kod_waluty></pozycja>";
        if (indexPage) {
            srv.route("/Kursy/KursyC.html", hostile(kind, HttpFetch::MaxRateFileBytes, position));
        } else {
            srv.route("/Kursy/KursyC.html", oldIndex);
            srv.route("/Kursy/xml/c073z070413.xml", hostile(kind, HttpFetch::MaxRateFileBytes, position));
        }
        TWalutyEngine e(folder);
        e.setTimeout(60000); // a hang would show as the test's own time-out
        if (kind == QLatin1String("slow body"))
            e.setTotalTimeout(300);
        e.ReadSettings();
        QVERIFY(!e.RunRefreshChain());
        QCOMPARE(e.uwagi(), TWalutyEngine::StatusText(message));
        QCOMPARE(e.rateTable().count(), 0);
        QCOMPARE(ReadAll(folder + "/download/nbphtml.dat"), oldIndex);
        // a table that arrived whole but does not read as one is not stored either
        QCOMPARE(ReadAll(folder + "/download/c073z070413.xml"), oldTable);
        QCOMPARE(QDir(folder + "/download").entryList(QDir::Files),
                 (QStringList{"c073z070413.xml", "nbphtml.dat"}));
    }

    void bankLists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("banks"); // hostile bank list, else hostile branch list
        QTest::addColumn<QString>("message");
        for (const char* kind : {"over the limit", "endless body", "endless line", "slow body"}) {
            QTest::addRow("banks, %s", kind) << QString::fromLatin1(kind) << true << BankStatusMessage(5);
            QTest::addRow("branches, %s", kind) << QString::fromLatin1(kind) << false << BankStatusMessage(9);
        }
        // arrives whole, but is refused as a list: it never replaces the stored one
        QTest::newRow("banks, many records") << QStringLiteral("many") << true << BankStatusMessage(5);
        QTest::newRow("branches, many records") << QStringLiteral("many") << false << BankStatusMessage(9);
    }
    void bankLists()
    {
        QFETCH(QString, kind);
        QFETCH(bool, banks);
        QFETCH(QString, message);
        TestEnv env;
        const QString dl = env.root() + "/download";
        QDir().mkpath(dl);
        const QByteArray oldBanks = fixture("banki/plbanki.xml");
        const QByteArray oldBranches = "<oddzial><NRODDZIALU>1</NRODDZIALU></oddzial>";
        QVERIFY(WriteAll(dl + "/plbanki.xml", oldBanks));
        QVERIFY(WriteAll(dl + "/ploddzialy.xml", oldBranches));
        LocalHttpServer srv;
        const QByteArray record = banks ? "<bank></bank>" : "<oddzial></oddzial>";
        const LocalHttpServer::Route bad = hostile(kind, HttpFetch::MaxBankListBytes, record);
        // the other list is good and replaces its file
        const QByteArray good = banks ? QByteArray("<oddzial><NRODDZIALU>2</NRODDZIALU></oddzial>")
                                      : QByteArray("<bank><NRBANKU>2</NRBANKU></bank>");
        srv.route(banks ? "/plbanki.xml" : "/ploddzialy.xml", bad);
        srv.route(banks ? "/ploddzialy.xml" : "/plbanki.xml", good);

        QStringList status;
        HttpFetch fetch;
        fetch.setTimeout(60000);
        if (kind == QLatin1String("slow body"))
            fetch.setTotalTimeout(300);
        QVERIFY(!DownloadBankLists(fetch, srv.base(), dl, [&status](const QString& s) { status << s; }));
        QCOMPARE(status, QStringList{message});
        QCOMPARE(ReadAll(dl + "/plbanki.xml"), banks ? oldBanks : good);
        QCOMPARE(ReadAll(dl + "/ploddzialy.xml"), banks ? good : oldBranches);
        // nothing of the hostile answer stays behind
        QCOMPARE(QDir(dl).entryList(QDir::Files), (QStringList{"plbanki.xml", "ploddzialy.xml"}));
    }

    // Many short lines cost a few bytes each beyond the file itself; the lines and an
    // element that is never closed are views, not copies.
    void manyShortLines()
    {
        QByteArray data = "<bank>\n";
        data += QByteArray(20 * 1024 * 1024, '\n');
        const TLines lines(data);
        // The opening tag's line plus 20,971,520 empty ones make 20,971,521. The final line break
        // ends the last line and does not start another.
        QCOMPARE(lines.size(), qsizetype(20 * 1024 * 1024 + 1));
        QCOMPARE(lines.at(0), QByteArrayView("<bank>"));
        QVERIFY(lines.at(lines.size() - 1).isEmpty());
        int i = 0;
        const auto open = ScanElementIn(lines, "bank", i);
        // With no closing tag the scan takes everything up to the end and leaves i there. The
        // first entry is what follows the tag on its own line, here nothing.
        QCOMPARE(open.size(), lines.size());
        QCOMPARE(i, int(lines.size()));
        QVERIFY(open.first().isEmpty());
    }
};

// The guiless main provides a QCoreApplication, enough for networking and timers without a
// display.
QTEST_GUILESS_MAIN(TestHostileDownloads)
#include "tst_hostile_downloads.moc"
