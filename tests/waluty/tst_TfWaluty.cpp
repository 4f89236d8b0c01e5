/*
 * Drives the TfWaluty main window from the outside, through simulated clicks, key presses and
 * wheel events, and checks its labels, combo boxes, grid, settings, archive file and exported CSV.
 * Each test creates a TestEnv, lets makeFolder lay out a program folder below its root, and builds
 * the window over that folder, so settings, tables and archive have to be on disk before the
 * constructor runs. Downloads are answered by a LocalHttpServer whose routes a test can swap
 * between two clicks. A refresh click returns only when the download and its information dialog
 * are over, so an InfoAnswerer must be running beforehand to press OK.
 */
#include "Converter.h"
#include "IniFile.h"
#include "LocalHttpServer.h"
#include "RateArchive.h"
#include "RateGrid.h"
#include "ScriptedMessenger.h"
#include "Tdinformacja.h"
#include "TestEnv.h"
#include "TfWaluty.h"
#include "WalutyEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace
{
// Returns the raw bytes of a file below the nbp fixture folder. They stay undecoded, so the same
// data can serve as an HTTP answer, as a file on disk and as the expected content in a comparison.
QByteArray fixture(const QString& name)
{
    return ReadAll(TestEnv::fixture("nbp/" + name));
}

// Answers the information dialog as a user would: reads it and presses OK.
struct InfoAnswerer {
    // One appearance of the dialog, copied at the moment it was seen, because the same dialog
    // object is shown again with other texts later.
    struct Shown {
        QString first, second, caption;
        bool windowEnabled;
    };
    // Keeps references to the form and to itself in the timer's handler, so it has to be declared
    // after the window and is then destroyed before it. The timer is a member, which ends the
    // connection together with the object.
    explicit InfoAnswerer(TfWaluty& form)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &form] {
            Tdinformacja* d = form.infoDialog();
            // infoDialog() gives a dialog even while none is on screen, so visibility decides
            // whether there is something to answer. Without this check each tick would add an
            // entry and the counts in the tests would mean nothing.
            if (!d->isVisible())
                return;
            // Recorded before the click, since OK closes the dialog.
            shown.append({d->napis1()->text(), d->napis2()->text(), d->windowTitle(), form.isEnabled()});
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        });
        // The ticks are delivered by whatever event loop is running, including the one that waits
        // for the dialog. That is how the dialog gets answered while the test itself is still
        // inside its mouseClick call.
        timer.start(10);
    }
    QTimer timer;
    QList<Shown> shown;
};

// Finds a control at any depth by object name and type. A wrong name or type ends the whole run
// through qFatal, so callers use the result without a null check; renaming a control in the form
// means renaming it here too.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
} // namespace

// The private slots are the tests, run by Qt Test in the order of declaration. A slot named like a
// test with _data added supplies its rows, and the test then runs once for each row, reading the
// columns by name with QFETCH.
class TestTfWaluty : public QObject
{
    Q_OBJECT

    // A program folder: download/, waluty.ini pointing at the server, optional tables.
    static QString makeFolder(const TestEnv& env, const QString& base, const QString& knownName = QString())
    {
        const QString folder = env.root() + "/waluty";
        QDir().mkpath(folder + "/download");
        IniFile ini(folder + "/waluty.ini");
        // The base address has to end in a slash, because the path is appended to it as it stands.
        // Tests that download nothing can pass an address where no one answers.
        ini.writeString("DOWNLOAD", "NBPUrl", base + "Kursy/");
        ini.writeString("DOWNLOAD", "xmlUrl", base + "Kursy/xml/");
        // Without a known name the key is left out altogether, which is the state of a first
        // start: the window then shows no table. With a name, the window loads that file from
        // download/ when it starts.
        if (!knownName.isEmpty())
            ini.writeString("EXCHANGE", "xmlFileName", knownName);
        return folder;
    }

    // c074z070416.xml: the 2007 table with another number and date.
    static void putTables(const QString& folder)
    {
        // Needs the download/ folder that makeFolder creates, and has to run before the window is
        // constructed, as the known table is read at start.
        WriteAll(folder + "/download/c073z070413.xml", fixture("c073z070413.xml"));
        QByteArray other = fixture("c073z070413.xml");
        other.replace("73/C/NBP/2007", "74/C/NBP/2007").replace("2007-04-13", "2007-04-16");
        // The first buying rate is made different so that the grid's first row tells the two
        // tables apart: 2,8210 means table 73 and 2,9000 means table 74. The quotation date is not
        // touched and stays the same in both.
        other.replace("<kurs_kupna>2,8210</kurs_kupna>", "<kurs_kupna>2,9000</kurs_kupna>");
        WriteAll(folder + "/download/c074z070416.xml", other);
    }

private slots:
    // Runs before every test and fixes the decimal comma, so that typed amounts and expected
    // results such as "35,45" do not depend on the machine's locale. cleanup() runs after every
    // test, also after a failed one, and takes the comma away again.
    void init() { SetSystemDecimalSeparator(u','); }
    void cleanup() { SetSystemDecimalSeparator(QChar()); }

    // The values are named by the captions beside them, which are their buddies.
    void valuesAreNamedByTheirCaptions_data()
    {
        // The field column holds the object name, the caption column the label's exact text, and
        // the name column what assistive technology is told: the caption without its "&", colon
        // and trailing blank, so "&Kwota:" becomes "Kwota".
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("table number") << "numer_tabeli"
                                      << "Numer tabeli:"
                                      << "Numer tabeli";
        QTest::newRow("quotation date") << "data_notowania"
                                        << "Data notowania:"
                                        << "Data notowania";
        QTest::newRow("buying") << "Kupno"
                                << "kupno:"
                                << "kupno";
        QTest::newRow("selling") << "Sprzedaz" << QString::fromUtf8("sprzedaż:")
                                 << QString::fromUtf8("sprzedaż");
        QTest::newRow("remarks") << "uwagi"
                                 << "Uwagi: "
                                 << "Uwagi";
        QTest::newRow("amount") << "kwota"
                                << "&Kwota:"
                                << "Kwota";
    }
    void valuesAreNamedByTheirCaptions()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        TestEnv env;
        // The base is no real address here, which does no harm because this test never starts a
        // download.
        TfWaluty w(makeFolder(env, "waluty"));
        QWidget* f = w.findChild<QWidget*>(field);
        QVERIFY(f);
        QCOMPARE(f->accessibleName(), name);
        QLabel* label = nullptr;
        // Searches from the label's side, since a buddy link is stored in the label and the field
        // does not know which label points to it.
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->buddy() == f)
                label = l;
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
    }

    void startWithoutTable()
    {
        TestEnv env;
        // Neither a known table nor an archive exists, so this pins the state of a fresh
        // installation: one grid row, dashes for number and date, empty combo boxes and plain
        // zeros in the converter.
        const QString folder = makeFolder(env, "http://127.0.0.1:9/");
        TfWaluty w(folder);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Zelvane      www.quillbyte.pl"));
        QCOMPARE(w.size(), QSize(604, 546));
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(child<QLabel>(w, "numer_tabeli")->text(), QStringLiteral("-"));
        QCOMPARE(child<QLabel>(w, "data_notowania")->text(), QStringLiteral("-"));
        QCOMPARE(child<QComboBox>(w, "walutaKwota")->count(), 0);
        QCOMPARE(child<QComboBox>(w, "archiwumList")->count(), 0);
        QCOMPARE(child<QLabel>(w, "Kupno")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(w, "kwota")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLabel>(w, "uwagi")->text(), QString());
        // The test wrote no archive, so starting the window is what creates the file.
        QVERIFY(QFile::exists(folder + "/archiwum.dat"));
        QVERIFY(!child<QLabel>(w, "data_publikacji")->isVisible());
        QCOMPARE(w.grid()->horizontalHeader()->sectionSize(0), 193);
        QCOMPARE(w.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Symbol"));
        // every label with a mnemonic leads to its field
        for (QLabel* l : w.findChildren<QLabel*>()) {
            if (l->text().contains(u'&'))
                QVERIFY2(l->buddy(), qPrintable(l->text()));
        }
    }

    void startWithKnownTableAndArchive()
    {
        TestEnv env;
        const QString folder = makeFolder(env, "http://127.0.0.1:9/", "c074z070416.xml");
        // The settings name table 74 while both tables lie on disk, so the checks below also prove
        // that the name decides and not the mere presence of a file.
        putTables(folder);
        TRateArchive a;
        a.AddIfNew("c073z070413.xml", "2007-04-13");
        a.AddIfNew("c074z070416.xml", "2007-04-16");
        QVERIFY(a.Save(folder + "/archiwum.dat"));
        TfWaluty w(folder);
        w.show();
        QCOMPARE(w.gridModel()->rowCount(), 14);
        QCOMPARE(w.gridModel()->cell(0, 3), QStringLiteral("2,9000"));
        QCOMPARE(child<QLabel>(w, "numer_tabeli")->text(), QStringLiteral("74/C/NBP/2007"));
        // Still the date of table 73, because putTables changes the publication date but not the
        // quotation date.
        QCOMPARE(child<QLabel>(w, "data_notowania")->text(), QStringLiteral("2007-04-12"));
        auto* kw = child<QComboBox>(w, "walutaKwota");
        // One entry more than the 14 grid rows: złoty stands at index 0 although the table does
        // not list it, so grid row n is combo index n + 1.
        QCOMPARE(kw->count(), 15);
        QCOMPARE(kw->itemText(0), QStringLiteral("złoty polski"));
        QCOMPARE(kw->itemText(1), QStringLiteral("dolar amerykański"));
        QCOMPARE(kw->currentIndex(), 0);
        auto* arch = child<QComboBox>(w, "archiwumList");
        QCOMPARE(arch->count(), 2);
        QCOMPARE(arch->itemText(0), QStringLiteral("2007-04-13"));
        // The archive list opens on the entry that belongs to the table shown, here the second
        // one.
        QCOMPARE(arch->currentIndex(), 1);
    }

    void startWithMissingTable()
    {
        TestEnv env;
        // The settings name a table but putTables is not called, so the file is missing. The
        // window has to start all the same, with a status text and the same empty grid as without
        // any known table.
        TfWaluty w(makeFolder(env, "http://127.0.0.1:9/", "c073z070413.xml"));
        w.show();
        QCOMPARE(child<QLabel>(w, "uwagi")->text(), TWalutyEngine::StatusText(3));
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(child<QLabel>(w, "numer_tabeli")->text(), QStringLiteral("-"));
    }

    void refreshSuccess()
    {
        TestEnv env;
        LocalHttpServer srv;
        // The folder's settings name no table, so the window has to learn the file name from this
        // index page before it can ask for the table itself.
        srv.route("/Kursy/KursyC.html", fixture("KursyC.html"));
        srv.route("/Kursy/xml/c073z070413.xml", fixture("c073z070413.xml"));
        const QString folder = makeFolder(env, srv.base());
        TfWaluty w(folder);
        w.show();
        // Must exist before the click: the handler opens the dialog and waits for it, and without
        // the timer nobody would press OK.
        InfoAnswerer info(w);
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        // Can be checked straight after the click, because mouseClick returns only when the
        // handler has finished, download and dialog included.
        QCOMPARE(info.shown.size(), 1);
        QCOMPARE(info.shown[0].first, QString());
        QCOMPARE(info.shown[0].second, QStringLiteral("Pobieranie zakończyło się sukcesem"));
        QCOMPARE(info.shown[0].caption, QStringLiteral("Informacja"));
        QVERIFY(w.isEnabled());
        QCOMPARE(child<QLabel>(w, "uwagi")->text(), QStringLiteral("Pobieranie zakończyło się sukcesem"));
        QCOMPARE(w.gridModel()->rowCount(), 14);
        QCOMPARE(w.gridModel()->cell(0, 0), QStringLiteral("dolar amerykański"));
        QCOMPARE(child<QLabel>(w, "numer_tabeli")->text(), QStringLiteral("73/C/NBP/2007"));
        QCOMPARE(child<QComboBox>(w, "walutaWynik")->count(), 15);
        auto* arch = child<QComboBox>(w, "archiwumList");
        QCOMPARE(arch->count(), 1);
        QCOMPARE(arch->itemText(0), QStringLiteral("2007-04-13"));
        // Compares the whole file with a single encoded record, so an extra record or stray bytes
        // would fail as well.
        QCOMPARE(ReadAll(folder + "/archiwum.dat"),
                 TRateArchive::EncodeRecord({"c073z070413.xml", "2007-04-13"}));
        // The name of the fetched table is stored in the settings, which is what lets the next
        // start show it without a download.
        QCOMPARE(IniFile(folder + "/waluty.ini").readString("EXCHANGE", "xmlFileName"),
                 QStringLiteral("c073z070413.xml"));

        // the same table again: no second archive entry
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QCOMPARE(info.shown.size(), 2);
        QCOMPARE(arch->count(), 1);
        // 63 bytes is the length of one record; a second entry for the same table would make the
        // file longer.
        QCOMPARE(ReadAll(folder + "/archiwum.dat").size(), 63);
    }

    // A table cut short by the server is a failed download: the table on disk, the
    // archive and what the window shows stay as they were.
    void cutShortTableKeepsTableAndArchive()
    {
        TestEnv env;
        LocalHttpServer srv;
        srv.route("/Kursy/KursyC.html", fixture("KursyC.html"));
        srv.route("/Kursy/xml/c073z070413.xml", fixture("c073z070413.xml"));
        const QString folder = makeFolder(env, srv.base());
        TfWaluty w(folder);
        w.show();
        InfoAnswerer info(w);
        // A complete download first, so that there is a table, an archive and a grid which the
        // failed one could damage.
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QCOMPARE(info.shown.size(), 1);
        const QByteArray archive = ReadAll(folder + "/archiwum.dat");
        QCOMPARE(archive.size(), 63);

        LocalHttpServer::Route cut;
        cut.mode = LocalHttpServer::CutShort;
        // Only the first 300 bytes are sent and the answer then breaks off. Registering the same
        // path again replaces the earlier route.
        cut.body = fixture("c073z070413.xml").left(300);
        srv.route("/Kursy/xml/c073z070413.xml", cut);
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QCOMPARE(info.shown.size(), 2);
        QCOMPARE(info.shown[1].second, QStringLiteral("Wystąpił błąd podczas pobierania danych"));
        QCOMPARE(child<QLabel>(w, "uwagi")->text(), TWalutyEngine::StatusText(5));
        // The file on disk must still be the complete one, so a partial answer may not be written
        // over it.
        QCOMPARE(ReadAll(folder + "/download/c073z070413.xml"), fixture("c073z070413.xml"));
        QCOMPARE(ReadAll(folder + "/archiwum.dat"), archive);
        QCOMPARE(w.gridModel()->rowCount(), 14);
        QCOMPARE(child<QComboBox>(w, "archiwumList")->count(), 1);
    }

    // A table that arrives whole but does not parse (an error page served as the
    // table, a rate that is no number): the window goes on showing the table before
    // it, and the converter reckons with that table's rates.
    void unparsableTableKeepsTableAndConverter_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("error page") << QByteArray("<html><body>Serwis niedostępny</body></html>");
        // The stray byte and ">" before 2,8780 spoil one selling rate. Changing 2,8210 to 9,9999
        // adds a marker: if rates from the rejected table reached the converter, 100 zł would give
        // about 10,00 dollars instead of 35,45.
        QTest::newRow("garbled rate")
            << fixture("c073z070413.xml")
                   .replace("<kurs_sprzedazy>2,8780<", "<kurs_sprzedazy>\xa1>2,8780<")
                   .replace("2,8210", "9,9999");
    }
    void unparsableTableKeepsTableAndConverter()
    {
        QFETCH(QByteArray, answer);
        TestEnv env;
        LocalHttpServer srv;
        srv.route("/Kursy/KursyC.html", fixture("KursyC.html"));
        srv.route("/Kursy/xml/c073z070413.xml", fixture("c073z070413.xml"));
        const QString folder = makeFolder(env, srv.base());
        TfWaluty w(folder);
        w.show();
        InfoAnswerer info(w);
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QCOMPARE(info.shown.size(), 1);
        const QByteArray archive = ReadAll(folder + "/archiwum.dat");

        srv.route("/Kursy/xml/c073z070413.xml", answer);
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QCOMPARE(info.shown.size(), 2);
        // The transfer itself succeeded this time, so the failure is noticed only on parsing; the
        // user still gets the error caption, and the status is the one used for a table that
        // cannot be read.
        QCOMPARE(info.shown[1].caption, QStringLiteral("Wykryto błąd"));
        QCOMPARE(child<QLabel>(w, "uwagi")->text(), TWalutyEngine::StatusText(3));
        QCOMPARE(w.engine()->rateTable().count(), 14);
        QCOMPARE(w.gridModel()->rowCount(), 14);
        QCOMPARE(child<QLabel>(w, "numer_tabeli")->text(), QStringLiteral("73/C/NBP/2007"));
        QCOMPARE(ReadAll(folder + "/archiwum.dat"), archive);
        auto* from = child<QComboBox>(w, "walutaKwota");
        auto* to = child<QComboBox>(w, "walutaWynik");
        QCOMPARE(from->count(), 15);
        QCOMPARE(to->count(), 15);
        auto* kwota = child<QLineEdit>(w, "kwota");
        // Selecting first makes the typed digits replace the initial "0" instead of being added to
        // it.
        kwota->selectAll();
        QTest::keyClicks(kwota, "100");
        to->setCurrentIndex(1); // dolar amerykański 2,8210 / 2,8780
        // From złoty to a currency the amount is divided by the rate: 100 / 2,8210 = 35,45 and 100
        // / 2,8780 = 34,75.
        QCOMPARE(child<QLabel>(w, "Kupno")->text(), QStringLiteral("35,45"));
        QCOMPARE(child<QLabel>(w, "Sprzedaz")->text(), QStringLiteral("34,75"));
        to->setCurrentIndex(0);
        from->setCurrentIndex(14); // the last currency of the table: SDR 4,2883 / 4,3749
        // From a currency to złoty it is multiplied: 100 * 4,2883 = 428,83 and 100 * 4,3749 =
        // 437,49. Using the last entry shows that the converter's rates are still complete to the
        // end of the table.
        QCOMPARE(child<QLabel>(w, "Kupno")->text(), QStringLiteral("428,83"));
        QCOMPARE(child<QLabel>(w, "Sprzedaz")->text(), QStringLiteral("437,49"));
    }

    void refreshFailure_data()
    {
        // A status of 0 is not an HTTP code but this test's mark for a server that accepts the
        // request and never answers. The message column is the number handed to StatusText.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("message");
        QTest::newRow("index 404") << 404 << 4;
        QTest::newRow("index never answers") << 0 << 4;
    }
    void refreshFailure()
    {
        QFETCH(int, status);
        QFETCH(int, message);
        TestEnv env;
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.status = status;
        r.mode = status == 0 ? LocalHttpServer::Silent : LocalHttpServer::Answer;
        srv.route("/Kursy/KursyC.html", r);
        const QString folder = makeFolder(env, srv.base(), "c073z070413.xml");
        putTables(folder);
        TfWaluty w(folder);
        // Short, so that the silent case ends soon, yet well above the 20 ms after which the
        // controls are looked at.
        w.engine()->setTimeout(300);
        w.show();
        QCOMPARE(w.gridModel()->rowCount(), 14);
        InfoAnswerer info(w);
        bool disabledMeanwhile = false;
        QString statusMeanwhile;
        // Fires inside the event loop that runs during the download, the only moment when the
        // controls can be seen disabled.
        QTimer::singleShot(20, [&] {
            // the controls are out of use, all but "Zamknij"
            disabledMeanwhile = !child<QPushButton>(w, "Button2")->isEnabled() && !w.grid()->isEnabled() &&
                                child<QPushButton>(w, "Button1")->isEnabled();
            statusMeanwhile = child<QLabel>(w, "uwagi")->text();
        });
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        // Checked only for the silent server, as a 404 may arrive before the 20 ms are over and
        // the controls would be enabled again by then.
        if (status == 0) {
            QVERIFY(disabledMeanwhile);
            QCOMPARE(statusMeanwhile,
                     QStringLiteral("Pobieranie najnowszych kursów. Łączenie z Internetem..."));
        }
        QCOMPARE(info.shown.size(), 1);
        QCOMPARE(info.shown[0].first, QStringLiteral("UWAGA!"));
        QCOMPARE(info.shown[0].second, QStringLiteral("Wystąpił błąd podczas pobierania danych"));
        QCOMPARE(info.shown[0].caption, QStringLiteral("Wykryto błąd"));
        QVERIFY(w.isEnabled());
        QVERIFY(child<QPushButton>(w, "Button2")->isEnabled());
        QVERIFY(w.grid()->isEnabled());
        QCOMPARE(child<QLabel>(w, "uwagi")->text(), TWalutyEngine::StatusText(message));
        QCOMPARE(w.gridModel()->rowCount(), 14); // the grid keeps what it showed
        // A failed refresh adds no archive entry, and the folder had no archive to begin with.
        QCOMPARE(child<QComboBox>(w, "archiwumList")->count(), 0);
    }

    // Closing the window while it waits gives the request up without any dialog.
    void closeWhileWaiting()
    {
        TestEnv env;
        LocalHttpServer srv;
        LocalHttpServer::Route r;
        r.mode = LocalHttpServer::Silent;
        srv.route("/Kursy/KursyC.html", r);
        TfWaluty w(makeFolder(env, srv.base()));
        // Far longer than the 5 seconds allowed below, so a quick return can come only from
        // closing the window and not from the timeout.
        w.engine()->setTimeout(10000);
        w.show();
        InfoAnswerer info(w);
        // The click below blocks until the download ends, so the close has to be scheduled before
        // it and is carried out while the request waits.
        QTimer::singleShot(50, &w, &QWidget::close);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(!w.isVisible());
        QCOMPARE(info.shown.size(), 0);
    }

    // While the table is fetched "Zamknij" is the one control in use: pressing it
    // gives the download up and closes the window; what it showed stays on disk.
    void closeButtonStopsTheDownload()
    {
        TestEnv env;
        LocalHttpServer srv;
        // The index is answered normally and only the table stays silent, so the download is given
        // up in its second step.
        srv.route("/Kursy/KursyC.html", fixture("KursyC.html"));
        LocalHttpServer::Route r;
        r.mode = LocalHttpServer::Silent;
        srv.route("/Kursy/xml/c073z070413.xml", r);
        const QString folder = makeFolder(env, srv.base(), "c073z070413.xml");
        putTables(folder);
        TfWaluty w(folder);
        w.engine()->setTimeout(60000); // only the button ends the wait
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        InfoAnswerer info(w);
        auto* zamknij = child<QPushButton>(w, "Button1");
        QStringList meanwhile;
        // Called for every request, hence the filter on the table's path. The state is taken at
        // the moment the table is asked for.
        srv.onRequest = [&](const QByteArray& path) {
            if (path != "/Kursy/xml/c073z070413.xml")
                return;
            // One digit for each control, in the order written here. The expected "1100000" says
            // that the window and "Zamknij" are enabled and the other five are not; the window
            // must stay enabled, since a disabled parent would disable the button too.
            meanwhile << QString::number(w.isEnabled()) + QString::number(zamknij->isEnabled()) +
                             QString::number(child<QPushButton>(w, "Button2")->isEnabled()) +
                             QString::number(child<QPushButton>(w, "Image4")->isEnabled()) +
                             QString::number(w.grid()->isEnabled()) +
                             QString::number(child<QLineEdit>(w, "kwota")->isEnabled()) +
                             QString::number(child<QComboBox>(w, "archiwumList")->isEnabled());
            // Queued, so the press is handled after this server callback has returned and does not
            // tear the download down from inside it.
            QMetaObject::invokeMethod(
                &w, [zamknij] { QTest::mouseClick(zamknij, Qt::LeftButton); }, Qt::QueuedConnection);
        };
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        // Exactly one entry, which also shows that the table was requested only once.
        QCOMPARE(meanwhile, QStringList({"1100000"}));
        QVERIFY(!w.isVisible());
        QVERIFY(!w.engine()->isDownloading());
        QCOMPARE(info.shown.size(), 0);
        QCOMPARE(ReadAll(folder + "/download/c073z070413.xml"), fixture("c073z070413.xml"));
        // Besides the two tables there is only nbphtml.dat, left by the index step; the abandoned
        // table leaves no partial file. The outer parentheses keep the macro from splitting its
        // argument at the commas.
        QCOMPARE(QDir(folder + "/download").entryList(QDir::Files),
                 (QStringList{"c073z070413.xml", "c074z070416.xml", "nbphtml.dat"}));
        QCOMPARE(w.gridModel()->rowCount(), 14);
        QVERIFY(child<QPushButton>(w, "Button2")->isEnabled());
    }

    void converterByKeys()
    {
        TestEnv env;
        const QString folder = makeFolder(env, "http://127.0.0.1:9/", "c073z070413.xml");
        putTables(folder);
        TfWaluty w(folder);
        w.show();
        auto* kwota = child<QLineEdit>(w, "kwota");
        auto* from = child<QComboBox>(w, "walutaKwota");
        auto* to = child<QComboBox>(w, "walutaWynik");
        auto* kupno = child<QLabel>(w, "Kupno");
        auto* sprzedaz = child<QLabel>(w, "Sprzedaz");

        kwota->selectAll();
        QTest::keyClicks(kwota, "100");
        QCOMPARE(kupno->text(), QStringLiteral("100,00")); // złoty to złoty
        to->setCurrentIndex(1);                            // dolar amerykański 2,8210 / 2,8780
        QCOMPARE(kupno->text(), QStringLiteral("35,45"));
        QCOMPARE(sprzedaz->text(), QStringLiteral("34,75"));
        // One side of the conversion is always złoty, so choosing a foreign currency on one side
        // resets the other. The multiplier means the rate applies to 100 forints, so 100 of them
        // are worth the rate itself, 1,55 and 1,58.
        from->setCurrentIndex(5); // forint, multiplier 100: the other side returns to złoty
        QCOMPARE(to->currentIndex(), 0);
        QCOMPARE(kupno->text(), QStringLiteral("1,55"));
        QCOMPARE(sprzedaz->text(), QStringLiteral("1,58"));
        // The same rule in the other direction: a currency on the result side sends the amount's
        // side back to złoty.
        to->setCurrentIndex(2);
        QCOMPARE(from->currentIndex(), 0);

        kwota->selectAll();
        QTest::keyClicks(kwota, "10.5");
        QCOMPARE(kwota->text(), QStringLiteral("10,5")); // "." becomes the decimal separator
        kwota->selectAll();
        QTest::keyClicks(kwota, "abc");
        // Text that is no number shows "Er" in both results instead of leaving the previous
        // figures standing.
        QCOMPARE(kupno->text(), QStringLiteral("Er"));
        QCOMPARE(sprzedaz->text(), QStringLiteral("Er"));
        kwota->setText("0");
        // With a valid amount the button brings figures back after the "Er". A computed zero reads
        // "0,00", unlike the bare "0" shown at start.
        QTest::mouseClick(child<QPushButton>(w, "Button3"), Qt::LeftButton);
        QCOMPARE(kupno->text(), QStringLiteral("0,00"));
    }

    void archiveChoice()
    {
        TestEnv env;
        const QString folder = makeFolder(env, "http://127.0.0.1:9/", "c074z070416.xml");
        putTables(folder);
        TRateArchive a;
        a.AddIfNew("c073z070413.xml", "2007-04-13");
        a.AddIfNew("c074z070416.xml", "2007-04-16");
        a.AddIfNew("c075z070417.xml", "2007-04-17"); // its file is gone
        QVERIFY(a.Save(folder + "/archiwum.dat"));
        TfWaluty w(folder);
        w.show();
        auto* arch = child<QComboBox>(w, "archiwumList");
        QCOMPARE(w.gridModel()->cell(0, 3), QStringLiteral("2,9000"));

        arch->setCurrentIndex(0);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex, so the
        // test has to emit it to act as one.
        emit arch->activated(0);
        QCOMPARE(w.gridModel()->cell(0, 3), QStringLiteral("2,8210"));
        QCOMPARE(child<QLabel>(w, "numer_tabeli")->text(), QStringLiteral("73/C/NBP/2007"));
        QCOMPARE(w.engine()->currentTableFileName(), QStringLiteral("c073z070413.xml"));
        // Looking at an older table is temporary: the next start still opens the table named in
        // the settings.
        QCOMPARE(IniFile(folder + "/waluty.ini").readString("EXCHANGE", "xmlFileName"),
                 QStringLiteral("c074z070416.xml")); // settings unchanged

        arch->setCurrentIndex(2);
        emit arch->activated(2);
        QCOMPARE(child<QLabel>(w, "uwagi")->text(), TWalutyEngine::StatusText(3));
        // Unlike a failed refresh, a chosen archive entry without a file empties the grid and
        // leaves only złoty in the converter, while the number label keeps the last table that
        // loaded.
        QCOMPARE(w.gridModel()->rowCount(), 0);
        QCOMPARE(child<QComboBox>(w, "walutaKwota")->count(), 1);
        QCOMPARE(child<QLabel>(w, "numer_tabeli")->text(), QStringLiteral("73/C/NBP/2007"));
    }

    void copyAndSelectAll()
    {
        TestEnv env;
        const QString folder = makeFolder(env, "http://127.0.0.1:9/", "c073z070413.xml");
        putTables(folder);
        TfWaluty w(folder);
        w.show();
        w.activateWindow();
        // Key presses for shortcuts need an active window, which the window system grants with a
        // delay.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTableView* grid = w.grid();
        grid->setFocus();
        // Rows 1 and 2 over all five columns, which the clipboard text below shows as two lines.
        grid->selectionModel()->select(QItemSelection(grid->model()->index(1, 0), grid->model()->index(2, 4)),
                                       QItemSelectionModel::ClearAndSelect);
        // Cleared so that text from an earlier copy cannot pass for the result of this one.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        // Columns are parted by tabs and rows by a line feed, with none after the last row. That
        // is why copying all 14 rows below gives 13 line feeds.
        QCOMPARE(mime->text(), QStringLiteral("dolar australijski\tAUD\t1\t2,3292\t2,3762\n"
                                              "dolar kanadyjski\tCAD\t1\t2,4799\t2,5301"));
        QVERIFY(mime->hasHtml());

        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 14);
        w.copyRowsClick();
        QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 13);
    }

    void exportCsv()
    {
        TestEnv env;
        ScriptedMessenger messenger;
        const QString folder = makeFolder(env, "http://127.0.0.1:9/", "c073z070413.xml");
        putTables(folder);
        TfWaluty w(folder);
        w.show();
        InfoAnswerer info(w);
        const QString path = env.root() + "/kurs_walut.csv";
        // Stands in for the save dialog and returns the path directly. An empty string means that
        // the user cancelled.
        w.setExportFileChooser([&] { return path; });
        QTest::mouseClick(child<QPushButton>(w, "Image4"), Qt::LeftButton);
        const QByteArray csv = ReadAll(path);
        QCOMPARE(csv, w.gridModel()->CsvBytes());
        QCOMPARE(csv.count("\r\n"), 14);
        // The "ń" is written as the single byte F1, its place in Windows-1250, and not as the two
        // bytes of UTF-8. All fields are quoted, which keeps the decimal comma from being read as
        // a separator.
        QVERIFY(csv.startsWith("\"dolar ameryka\xf1ski\",\"USD\",\"1\",\"2,8210\",\"2,8780\"\r\n"));
        QCOMPARE(info.shown.size(), 1);
        QCOMPARE(info.shown[0].first,
                 QStringLiteral("Operacja zakończona. Tabela została zapisana pod nazwą ") + path);
        QCOMPARE(info.shown[0].second, QString());
        QCOMPARE(info.shown[0].caption, QStringLiteral("Eksport danych do Microsoft Excel"));

        // cancelled: nothing happens
        w.setExportFileChooser([] { return QString(); });
        w.exportCsvClick();
        QCOMPARE(info.shown.size(), 1);
        QVERIFY(messenger.calls.isEmpty());

        // cannot be written: the system's message, no confirmation
        w.setExportFileChooser([&] { return env.root() + "/missing/kurs_walut.csv"; });
        w.exportCsvClick();
        QCOMPARE(info.shown.size(), 1);
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Błąd"));
        QVERIFY(messenger.calls[0].text.contains("kurs_walut.csv"));
    }

    // The save dialog as the user sees it: title, type, proposed name.
    void exportThroughTheSaveDialog()
    {
        TestEnv env;
        const QString folder = makeFolder(env, "http://127.0.0.1:9/", "c073z070413.xml");
        putTables(folder);
        TfWaluty w(folder);
        w.show();
        InfoAnswerer info(w);
        const QString path = env.root() + "/tabela";
        // The target exists beforehand, so that accepting the dialog raises the question about
        // replacing it.
        QVERIFY(WriteAll(path + ".csv", "stary plik"));
        QString title, suffix, proposed;
        QStringList filters;
        bool overwriteAsked = false;
        QTimer poll;
        // The dialog blocks exportCsvClick, so this timer plays the user from within the dialog's
        // own event loop.
        connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Looked at first, because the question lies on top of the file dialog and is then the
            // active modal widget.
            if (auto* q = qobject_cast<QMessageBox*>(modal)) { // "replace the existing file?"
                overwriteAsked = true;
                if (QAbstractButton* yes = q->button(QMessageBox::Yes))
                    yes->click();
                return;
            }
            auto* d = qobject_cast<QFileDialog*>(modal);
            // The title is filled on the first visit, so a non-empty title keeps later ticks from
            // typing and accepting again.
            if (!d || !d->isVisible() || !title.isEmpty())
                return;
            title = d->windowTitle();
            suffix = d->defaultSuffix();
            filters = d->nameFilters();
            proposed = d->selectedFiles().value(0);
            // typed into the name field, as the user does: selectFile leaves a field that
            // already has the focus as it is
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setText(path + ".csv");
            // Queued, so this handler returns before accept opens the question in a nested loop;
            // the same timer has to tick again there to answer it.
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
        poll.start(10);
        w.exportCsvClick();
        poll.stop();
        QCOMPARE(title, QStringLiteral("Eksportuj tabelę kursów walut do Microsoft Excel (CSV)"));
        QCOMPARE(suffix, QStringLiteral("csv"));
        // the dialog folds the double blank of "Wszystkie pliki  (*.*)" into one
        QCOMPARE(filters, (QStringList{"Arkusz kalkulacyjny (*.csv)", "Wszystkie pliki (*.*)"}));
        QVERIFY2(proposed.endsWith("/kurs_walut.csv"), qPrintable(proposed));
        QVERIFY(overwriteAsked);
        QCOMPARE(ReadAll(path + ".csv"), w.gridModel()->CsvBytes());
        QCOMPARE(info.shown.size(), 1);
    }

    void wheelScrollsByRows()
    {
        TestEnv env;
        const QString folder = makeFolder(env, "http://127.0.0.1:9/", "many.xml");
        QByteArray data = "<numer_tabeli>9/C/NBP/2024</numer_tabeli>\r\n";
        // The rows carry a name and no rates. 120 of them are more than the window can show, which
        // gives the scroll bar a range to move in.
        for (int k = 1; k <= 120; ++k)
            data +=
                "<pozycja>\r\n<nazwa_waluty>w" + QByteArray::number(k) + "</nazwa_waluty>\r\n</pozycja>\r\n";
        WriteAll(folder + "/download/many.xml", data);
        TfWaluty w(folder);
        w.show();
        QCOMPARE(w.gridModel()->rowCount(), 120);
        QTableView* grid = w.grid();
        grid->setFocus();
        QApplication::sendEvent(grid, new QFocusEvent(QEvent::FocusIn)); // walutyEnter
        QScrollBar* bar = grid->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        const QPointF inside(20, 20);
        // An angle delta of 120 is one notch of an ordinary wheel and moves one row, negative
        // values going down. The event goes to the viewport, where a scroll area receives its
        // wheel events.
        auto wheel = [&](int delta) {
            QWheelEvent e(inside, grid->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &e);
        };
        // Two notches down: 240 / 120 = 2 rows.
        wheel(-240);
        QCOMPARE(bar->value(), 2);
        wheel(120);
        QCOMPARE(bar->value(), 1);
        // Four notches up from row 1 would end at row -3. The step is dropped as a whole and not
        // shortened to reach row 0.
        wheel(480);
        QCOMPARE(bar->value(), 1); // would pass the first row: stays
        // Half a notch is less than a row and moves nothing.
        wheel(-60);
        QCOMPARE(bar->value(), 1);
    }
};

// Provides main() with a QApplication, which widgets need. The .moc include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTfWaluty)
#include "tst_TfWaluty.moc"
