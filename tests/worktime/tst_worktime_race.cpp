// Two workstations start work for the same employee at once, or one starts work on a
// task the other is cancelling, on the Firebird server on 127.0.0.1. Workstation B has locked the employee
// and opened its interval but not yet committed; A's start waits for the lock, fails after its time-out, B
// commits from A's retry hook and A's second run closes B's interval. Nothing waits for a time margin: the
// order of events is fixed by the hook.
#include "Clock.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "Options.h"
#include "ProjectCommands.h"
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
    void startWaitsForTheCancel_data();
    void startWaitsForTheCancel();
    void cancelWaitsForTheStart_data();
    void cancelWaitsForTheStart();

private:
    void seed(TestDatabase& tdb);
};

namespace
{
// B: a second attachment whose transaction holds the project row as a status command
// or a start of work holds it, with the statements given, until the test lets go.
struct THeld {
    TDbConnection c;
    std::unique_ptr<TDbTransaction> tr;
    THeld(const TestDatabase& tdb, const QStringList& statements)
    {
        c.attach(tdb.location(), tdb.user(), tdb.password());
        tr = std::make_unique<TDbTransaction>(&c, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds));
        tr->start();
        TDbStatement lock(&c, tr.get());
        lock.setSQL("SELECT IDPROJECT FROM PROJECTS WHERE IDPROJECT=1 WITH LOCK");
        lock.execute();
        lock.fetch();
        lock.close();
        for (const QString& sql : statements)
            c.executeImmediate(*tr, sql);
    }
};

int openOnCancelled(const TestDatabase& tdb)
{
    return tdb
        .scalar("SELECT COUNT(*) FROM RCP R JOIN TASKS T ON T.IDTASK=R.IDTASK "
                "WHERE R.DATEEND=0 AND T.STATUS=4")
        .toInt();
}
} // namespace

void TestWorkTimeRace::seed(TestDatabase& tdb)
{
    QVERIFY(tdb.exec({
        "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowal','N')",
        "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','h1','T')",
        "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (1, 'P', 2, 'N')",
        "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (2, 1, 'G', 2)",
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (3, 2, 1, 'A', 2)",
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (5, 2, 1, 'B', 2)",
    }));
}

void TestWorkTimeRace::initTestCase()
{
    // without the test server every case skips, as in the other server tests
    QString why;
    if (!TestServer::available(&why))
        QSKIP(qPrintable(why));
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

// B is cancelling (the task, its group or its project) and holds the project row; A's
// start waits for it, runs again once B has committed and sees the task cancelled.
void TestWorkTimeRace::startWaitsForTheCancel_data()
{
    QTest::addColumn<QStringList>("cancel"); // B's statements after its lock
    QTest::newRow("task") << QStringList{"UPDATE RCP SET DATEEND=20261216, TIMEEND=959 WHERE DATEEND=0 AND "
                                         "IDTASK=3",
                                         "UPDATE TASKS SET STATUS=4 WHERE IDTASK=3"};
    QTest::newRow("project") << QStringList{"UPDATE PROJECTS SET STATUS=4 WHERE IDPROJECT=1",
                                            "UPDATE MASTERTASKS SET STATUS=4 WHERE IDPROJECT=1",
                                            "UPDATE TASKS SET STATUS=4 WHERE IDPROJECT=1"};
}

void TestWorkTimeRace::startWaitsForTheCancel()
{
    QFETCH(QStringList, cancel);
    TestEnv env;
    ScriptedMessenger msg;
    std::unique_ptr<TestDatabase> tdb(TestDatabase::onServer());
    QVERIFY2(tdb->ok(), qPrintable(tdb->error()));
    seed(*tdb);
    TmyDataBase a;
    QVERIFY(a.OpenDatabase(tdb->location(), tdb->user(), tdb->password()));
    a.SetLockTimeout(1);
    a.UnitRetry.firstPauseMs = 0;
    TUserRightsFactory rights(a);
    QVERIFY(rights.LogIn("jan", "h1"));
    TWorkTime work(a, rights);
    THeld b(*tdb, cancel);
    int conflicts = 0;
    a.UnitRetry.beforeRetry = [&](int, const TDbError& e) {
        conflicts += e.isLockConflict();
        if (b.tr->isActive())
            b.tr->commit(); // B's cancel ends
    };
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    QCOMPARE(work.Start(3, "E1"), TStartResult::Cancelled);
    Clock::reset();
    QCOMPARE(conflicts, 1);
    QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM RCP").toInt(), 0);
    QCOMPARE(openOnCancelled(*tdb), 0);
    QCOMPARE(msg.texts(), QStringList{"Zadanie zostało anulowane. Praca nad nim nie została rozpoczęta."});
}

// B is starting work (project row held, its interval inserted); A's cancel waits for
// it, runs again once B has committed and ends that work.
void TestWorkTimeRace::cancelWaitsForTheStart_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("task") << int(kLevelTask);
    QTest::newRow("group") << int(kLevelGroup);
    QTest::newRow("project") << int(kLevelProject);
}

void TestWorkTimeRace::cancelWaitsForTheStart()
{
    QFETCH(int, level);
    TestEnv env;
    ScriptedMessenger msg;
    std::unique_ptr<TestDatabase> tdb(TestDatabase::onServer());
    QVERIFY2(tdb->ok(), qPrintable(tdb->error()));
    seed(*tdb);
    TmyDataBase a;
    QVERIFY(a.OpenDatabase(tdb->location(), tdb->user(), tdb->password()));
    a.SetLockTimeout(1);
    a.UnitRetry.firstPauseMs = 0;
    TUserRightsFactory rights(a);
    QVERIFY(rights.LogIn("jan", "h1"));
    ProgramOptions options;
    options.potwierdzZmianeStatusu = false;
    TProjectCommands commands(a, rights, options);
    THeld b(*tdb, {"INSERT INTO RCP VALUES (900, 3, 'E1', 20261216, 959, 0, 0)"});
    int conflicts = 0;
    a.UnitRetry.beforeRetry = [&](int, const TDbError& e) {
        conflicts += e.isLockConflict();
        if (b.tr->isActive())
            b.tr->commit(); // B's start ends
    };
    TNodeData node{0, 1, 2, 3, 2, level};
    node.key = level == kLevelTask ? 3 : level == kLevelGroup ? 2 : 1;
    if (level != kLevelTask)
        node.taskKey = 0;
    if (level == kLevelProject)
        node.groupKey = 0;
    msg.answerAsk(true);
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 5)));
    QCOMPARE(commands.Cancel(node), TCommandResult::Done);
    Clock::reset();
    QCOMPARE(conflicts, 1);
    QCOMPARE(tdb->scalar("SELECT STATUS FROM TASKS WHERE IDTASK=3").toInt(), 4);
    QCOMPARE(tdb->scalar("SELECT DATEEND FROM RCP WHERE IDRCP=900").toInt(), 20261216);
    QCOMPARE(tdb->scalar("SELECT TIMEEND FROM RCP WHERE IDRCP=900").toInt(), 1005);
    QCOMPARE(openOnCancelled(*tdb), 0);
    QVERIFY(!ReadAll(ErrorLogPath()).contains("[00003520"));
}

QTEST_GUILESS_MAIN(TestWorkTimeRace)
#include "tst_worktime_race.moc"
