// Two workstations start work for the same employee at once, on the Firebird server on
// 127.0.0.1. Workstation B has locked the employee and opened its interval but not yet
// committed; A's start waits for the lock, fails after its time-out, B commits from
// A's retry hook and A's second run closes B's interval. Nothing waits for a time
// margin: the order of events is fixed by the hook.
#include "Clock.h"
#include "DataBase.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"
#include "WorkTime.h"

#include <QtTest>

class TestWorkTimeRace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void secondStartWaitsAndClosesTheFirst_data();
    void secondStartWaitsAndClosesTheFirst();
};

void TestWorkTimeRace::initTestCase()
{
    // the test server is part of the test environment: without it the test fails, it does not skip
    QString why;
    QVERIFY2(TestServer::available(&why), qPrintable(why));
}

void TestWorkTimeRace::secondStartWaitsAndClosesTheFirst_data()
{
    QTest::addColumn<int>("taskB"); // B's task; A starts on task 3
    QTest::newRow("same task") << 3;
    QTest::newRow("other task") << 5;
}

void TestWorkTimeRace::secondStartWaitsAndClosesTheFirst()
{
    QFETCH(int, taskB);
    TestEnv env;
    ScriptedMessenger msg;
    std::unique_ptr<TestDatabase> tdb(TestDatabase::onServer());
    QVERIFY2(tdb->ok(), qPrintable(tdb->error()));
    QVERIFY(tdb->exec({
        "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowal','N')",
        "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','h1','T')",
        "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (1, 'P', 2, 'N')",
        "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (2, 1, 'G', 2)",
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (3, 2, 1, 'A', 2)",
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (5, 2, 1, 'B', 2)",
    }));
    TmyDataBase a;
    QVERIFY(a.OpenDatabase(tdb->location(), tdb->user(), tdb->password()));
    a.SetLockTimeout(1);
    a.UnitRetry.firstPauseMs = 0;
    TUserRightsFactory rights(a);
    QVERIFY(rights.LogIn("jan", "h1"));
    TWorkTime work(a, rights);

    // B: the first workstation's start, halfway: employee locked, its interval inserted
    TDbConnection b;
    b.attach(tdb->location(), tdb->user(), tdb->password());
    TDbTransaction held(&b, Tpb::serverDefaults(TmyDataBase::kLockTimeoutSeconds));
    held.start();
    {
        TDbStatement lock(&b, &held);
        lock.setSQL("SELECT IDEMPLOYEE FROM EMPLOYEES WHERE IDEMPLOYEE='E1' WITH LOCK");
        lock.execute();
        QVERIFY(lock.fetch());
        lock.close();
    }
    b.executeImmediate(held,
                       QString("INSERT INTO RCP VALUES (900, %1, 'E1', 20261216, 959, 0, 0)").arg(taskB));

    QList<bool> conflicts;
    a.UnitRetry.attempts = 3;
    a.UnitRetry.beforeRetry = [&](int, const TDbError& e) {
        conflicts << e.isLockConflict();
        if (held.isActive())
            held.commit(); // B finishes its start
    };
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    QCOMPARE(work.Start(3, "E1"), TStartResult::Started);
    QCOMPARE(conflicts, QList<bool>{true}); // A waited for B once, then ran again
    QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM RCP WHERE DATEEND=0 AND IDEMPLOYEE='E1'").toInt(), 1);
    QCOMPARE(tdb->scalar("SELECT DATEEND FROM RCP WHERE IDRCP=900").toInt(), 20261216);
    QCOMPARE(tdb->scalar("SELECT TIMEEND FROM RCP WHERE IDRCP=900").toInt(), 1000);
    QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM RCP WHERE DATEEND=0 AND IDTASK=3 AND IDRCP<>900").toInt(), 1);
    QVERIFY(msg.calls.isEmpty());
    Clock::reset();
}

QTEST_GUILESS_MAIN(TestWorkTimeRace)
#include "tst_worktime_race.moc"
