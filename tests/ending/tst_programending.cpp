#include "Clock.h"
#include "ConnectionConfig.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "Options.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace
{
// A project with one task; the ordinary employee jan (E1, password h1) has an open
// work interval on it; RCPONCLOSE is `mode`.
QStringList Office(int mode)
{
    return {
        "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowal','N')",
        "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','h1','T')",
        "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (1, 'P', 2, 'N')",
        "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (2, 1, 'G', 2)",
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) VALUES (3, 2, 1, 'A', "
        "2, "
        "'E1')",
        "INSERT INTO RCP VALUES (90, 3, 'E1', 20240105, 800, 0, 0)",
        QString("INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM1', %1)").arg(mode),
    };
}

// The organizer of a fresh data folder points at the database; nothing of the first
// paint opens a window, and closing would ask first.
void ConfigureOrganizer(const TestDatabase& tdb)
{
    IniFile ini(PlenmarkIniPath());
    SaveConnectionConfig(ini, {tdb.location(), tdb.user(), tdb.password()});
    ini.writeBool("OPTIONS", "pokazujPoradeDnia", false);
    ini.writeBool("OPTIONS", "sprawdzajTerminy", false);
    ini.writeBool("OPTIONS", "sprawdzajNotatki", false);
    ini.writeBool("OPTIONS", "pytajPrzedZamknieciem", true);
}

// One real program from the build, with the driver plugin inside; its notes land in
// a file of the test's folder.
struct Run {
    QProcess process;
    QString log;

    Run(const TestEnv& env, const QString& program, const QString& walk,
        const QList<std::pair<QString, QString>>& vars = {}, const QStringList& args = {})
    {
        log = env.root() + "/" + walk + ".log";
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_PLUGIN_PATH", TestEnv::binDir() + "/../tests/plugins");
        e.insert("QT_QPA_GENERIC_PLUGINS", "plkdrive");
        e.insert("PLK_DRIVE", walk);
        e.insert("PLK_DRIVE_LOG", log);
        for (const auto& [name, value] : vars)
            e.insert(name, value);
        process.setProcessEnvironment(e);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(TestEnv::binDir() + "/" + program, args);
    }
    ~Run()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString notes() const { return QString::fromUtf8(ReadAll(log)); }
    // The driver noted `line`, or the program ended before it did.
    bool waitFor(const QString& line)
    {
        (void)QTest::qWaitFor(
            [&] { return notes().contains(line) || process.state() == QProcess::NotRunning; }, 120000);
        return notes().contains(line);
    }
    // Sends the signal; the milliseconds until the process was gone, -1 when it was not.
    qint64 endBy(int signal)
    {
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(process.processId()), signal);
        return process.waitForFinished(60000) ? t.elapsed() : -1;
    }
};

// isql-fb of the system, with the programs' engine root and lock folder, opens the file
// and reads the table.
bool IsqlReads(const QString& path, QString* output)
{
    QProcess isql;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("FIREBIRD", TestEnv::binDir() + "/firebird");
    isql.setProcessEnvironment(e);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", path});
    isql.write("SELECT COUNT(*) FROM RCP;\nquit;\n");
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(60000);
    *output = QString::fromLocal8Bit(isql.readAll());
    return finished && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0 &&
           output->contains("COUNT");
}

QString ErrorLogText()
{
    return QString::fromUtf8(ReadAll(ErrorLogPath()));
}

int DateEnd(const TestDatabase& tdb)
{
    return tdb.scalar("SELECT DATEEND FROM RCP WHERE IDRCP=90").toInt();
}
} // namespace

class TestProgramEnding : public QObject
{
    Q_OBJECT
private slots:
    void organizerEndsOnSignal_data();
    void organizerEndsOnSignal();
    void signalWithAWindowOpen();
    void signalAtTheLoginWindow();
    void lostDisplayEndsTheSameWay();
    void toolEndsOnSignal_data();
    void toolEndsOnSignal();
    void runningBackupIsLeftToFinish();
};

void TestProgramEnding::organizerEndsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("mode"); // RCPONCLOSE
    QTest::addColumn<bool>("ended");
    QTest::newRow("SIGTERM, RCPONCLOSE 0: the work stays open") << int(SIGTERM) << 0 << false;
    QTest::newRow("SIGTERM, RCPONCLOSE 1: ended instead of asking") << int(SIGTERM) << 1 << true;
    QTest::newRow("SIGTERM, RCPONCLOSE 2: ended") << int(SIGTERM) << 2 << true;
    QTest::newRow("SIGINT, RCPONCLOSE 2: ended") << int(SIGINT) << 2 << true;
    QTest::newRow("SIGHUP, RCPONCLOSE 1: ended instead of asking") << int(SIGHUP) << 1 << true;
}

void TestProgramEnding::organizerEndsOnSignal()
{
    QFETCH(int, signal);
    QFETCH(int, mode);
    QFETCH(bool, ended);
    TestEnv env;
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QVERIFY(tdb.exec(Office(mode)));
    ConfigureOrganizer(tdb);
    Run run(env, "plenmark", "session", {{"PLK_DRIVE_USER", "jan"}, {"PLK_DRIVE_PASSWORD", "h1"}});
    QVERIFY2(run.waitFor("ready"), qPrintable(run.notes()));
    const int today = Clock::todayCode();

    const qint64 ms = run.endBy(signal);
    QVERIFY2(ms >= 0, "the organizer did not end");
    QVERIFY2(ms < 5000, qPrintable(QString("ended after %1 ms").arg(ms)));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    // nobody was asked anything ("Czy zakończyć pracę i zamknąć program?" included)
    const QString notes = run.notes();
    QVERIFY2(!notes.mid(notes.indexOf("ready")).contains("message"), qPrintable(notes));

    // at once: a fresh attachment and the system's isql-fb
    if (ended) {
        QVERIFY(DateEnd(tdb) >= today);
        QVERIFY(tdb.scalar("SELECT TIMEEND FROM RCP WHERE IDRCP=90").isValid());
    } else {
        QCOMPARE(DateEnd(tdb), 0);
    }
    QString isql;
    QVERIFY2(IsqlReads(tdb.path(), &isql), qPrintable(isql));

    // the close sequence ran: grid layouts saved, the log tells why and what
    QVERIFY(IniFile(PlenmarkIniPath()).sections().contains("DBGRID"));
    const QString log = ErrorLogText();
    const QString name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
    QVERIFY2(log.contains("Program zakończono na sygnał " + name), qPrintable(log));
    QCOMPARE(log.contains("zostaje zakończony bez pytania (RCPONCLOSE = 1)"), mode == 1);
}

// A logged-in user has a window of the organizer open ("Opcje"), its own loop running:
// the window is closed as by Esc, and the rest of the ending runs as without it.
void TestProgramEnding::signalWithAWindowOpen()
{
    TestEnv env;
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QVERIFY(tdb.exec(Office(2)));
    ConfigureOrganizer(tdb);
    const int today = Clock::todayCode();
    Run run(env, "plenmark", "session",
            {{"PLK_DRIVE_USER", "jan"},
             {"PLK_DRIVE_PASSWORD", "h1"},
             {"PLK_DRIVE_TRIGGER", "Opcje1"},
             {"PLK_DRIVE_HOLD", "fOpcjeProgramu"}});
    QVERIFY2(run.waitFor("held fOpcjeProgramu"), qPrintable(run.notes()));

    const qint64 ms = run.endBy(SIGTERM);
    QVERIFY2(ms >= 0 && ms < 5000, qPrintable(QString("ended after %1 ms").arg(ms)));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY(DateEnd(tdb) >= today);
    QVERIFY(IniFile(PlenmarkIniPath()).sections().contains("DBGRID"));
    QString isql;
    QVERIFY2(IsqlReads(tdb.path(), &isql), qPrintable(isql));
}

void TestProgramEnding::signalAtTheLoginWindow()
{
    TestEnv env;
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QVERIFY(tdb.exec(Office(2)));
    ConfigureOrganizer(tdb);
    Run run(env, "plenmark", "session", {{"PLK_DRIVE_HOLD", "fLogin"}});
    QVERIFY2(run.waitFor("held fLogin"), qPrintable(run.notes()));

    const qint64 ms = run.endBy(SIGTERM);
    QVERIFY2(ms >= 0 && ms < 5000, qPrintable(QString("ended after %1 ms").arg(ms)));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    // nobody logged in: nobody's work is touched
    QCOMPARE(DateEnd(tdb), 0);
    QString isql;
    QVERIFY2(IsqlReads(tdb.path(), &isql), qPrintable(isql));
}

// Under a real X server that goes away: Qt's display connection ends the process with
// exit(1); on the way out the session ends as on a signal, and the engine goes down
// once, before the client library's own exit handlers.
void TestProgramEnding::lostDisplayEndsTheSameWay()
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        QSKIP("no Xvfb");
    TestEnv env;
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QVERIFY(tdb.exec(Office(1)));
    ConfigureOrganizer(tdb);

    QProcess x;
    x.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    QVERIFY(x.waitForStarted());
    (void)QTest::qWaitFor([&] { return x.canReadLine() || x.state() == QProcess::NotRunning; }, 60000);
    const QString display = QString::fromLatin1(x.readLine()).trimmed();
    QVERIFY2(!display.isEmpty(), "Xvfb gave no display");

    Run run(env, "plenmark", "session",
            {{"PLK_DRIVE_USER", "jan"},
             {"PLK_DRIVE_PASSWORD", "h1"},
             {"QT_QPA_PLATFORM", "xcb"},
             {"DISPLAY", ":" + display}});
    QVERIFY2(run.waitFor("ready"), qPrintable(run.notes()));
    const int today = Clock::todayCode();

    QElapsedTimer t;
    t.start();
    x.kill(); // the display is gone at once, as when the X server dies
    QVERIFY(x.waitForFinished());
    QVERIFY2(run.process.waitForFinished(60000), "the organizer did not end");
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString("ended after %1 ms").arg(t.elapsed())));
    // Qt's own verdict on a lost display, not a crash
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 1);

    QVERIFY(DateEnd(tdb) >= today);
    QString isql;
    QVERIFY2(IsqlReads(tdb.path(), &isql), qPrintable(isql));
    QVERIFY(IniFile(PlenmarkIniPath()).sections().contains("DBGRID"));
    QVERIFY(ErrorLogText().contains("zostaje zakończony bez pytania (RCPONCLOSE = 1)"));
}

void TestProgramEnding::toolEndsOnSignal_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("signal");
    QTest::newRow("waluty, SIGTERM") << "waluty/waluty"
                                     << "fWaluty" << int(SIGTERM);
    QTest::newRow("waluty, SIGINT") << "waluty/waluty"
                                    << "fWaluty" << int(SIGINT);
    QTest::newRow("tarsilo, SIGTERM") << "tarsilo/tarsilo"
                                      << "TfListaBankow" << int(SIGTERM);
    QTest::newRow("tarsilo, SIGHUP") << "tarsilo/tarsilo"
                                     << "TfListaBankow" << int(SIGHUP);
    QTest::newRow("dorvask, SIGTERM") << "archiwizacja/dorvask"
                                      << "TfArchiwizacja" << int(SIGTERM);
}

void TestProgramEnding::toolEndsOnSignal()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    QFETCH(int, signal);
    TestEnv env;
    Run run(env, program, "stay", {{"PLK_DRIVE_WINDOW", window}}, {"PK"});
    QVERIFY2(run.waitFor("ready"), qPrintable(run.notes()));
    const qint64 ms = run.endBy(signal);
    QVERIFY2(ms >= 0 && ms < 5000, qPrintable(QString("ended after %1 ms").arg(ms)));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    // and a new copy may start at once: the single-instance guard went with the process
    Run again(env, program, "stay", {{"PLK_DRIVE_WINDOW", window}}, {"PK"});
    QVERIFY2(again.waitFor("ready"), qPrintable(again.notes()));
}

// dorvask starts its backup script as a process of its own and does not wait for it:
// ending the tool leaves the backup to run to its end, checked and whole.
void TestProgramEnding::runningBackupIsLeftToFinish()
{
    TestEnv env;
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QVERIFY(tdb.exec(Office(2)));
    const QString backup = env.root() + "/kopia.fbk";
    Run run(env, "archiwizacja/dorvask", "backup",
            {{"PLK_DRIVE_DATABASE", tdb.path()}, {"PLK_DRIVE_BACKUP", backup}}, {"PK"});
    QVERIFY2(run.waitFor("ready"), qPrintable(run.notes()));
    QVERIFY2(run.notes().contains("Po zakończeniu kopia bazy zostanie zapisana w pliku"),
             qPrintable(run.notes()));
    const qint64 ms = run.endBy(SIGTERM);
    QVERIFY2(ms >= 0 && ms < 5000, qPrintable(QString("ended after %1 ms").arg(ms)));
    QCOMPARE(run.process.exitCode(), 0);

    const QString log = backup + ".log";
    QVERIFY(QTest::qWaitFor([&] { return ReadAll(log).contains("Kopia sprawdzona"); }, 120000));
    QVERIFY2(ReadAll(log).contains("Kopia sprawdzona: poprawna"), ReadAll(log).constData());
    QVERIFY(ReadAll(log).contains("kod wyjścia gbak: 0"));
}

QTEST_GUILESS_MAIN(TestProgramEnding)
#include "tst_programending.moc"
