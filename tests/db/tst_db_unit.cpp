// Units of work and readers with two workstations on one database of the Firebird
// server on 127.0.0.1 (scripts/start-test-server.sh). Workstation A is the data
// module under test; workstation B is a second attachment that changes rows and keeps
// its transaction open. Nothing waits for a time: B lets go from A's retry hook.
#include "DataBase.h"
#include "ErrorLog.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QtTest>

namespace
{
// Selects the work that failureReportedWithSiteCode has A do. Two kinds run into B's lock and may
// be retried; the third fails by itself and may not.
enum class Work {
    UpdateHeldRow, // a unit that adds a row and then changes the row B holds
    SaveNotes,     // the shared notes, rewritten while B holds one of them
    DuplicateKey,  // a unit that adds a row and then one whose key is taken
};
} // namespace
// Lets QVariant carry the type, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(Work)
Q_DECLARE_METATYPE(TUnitRole)

class TestDbUnit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void conflictRetriedUntilItSucceeds_data();
    void conflictRetriedUntilItSucceeds();
    void failureReportedWithSiteCode_data();
    void failureReportedWithSiteCode();
    void nestedUnitRefused_data();
    void nestedUnitRefused();
    void readersDoNotWait_data();
    void readersDoNotWait();
    void totalWaitBounded();
    void pausesGrowAndSpread_data();
    void pausesGrowAndSpread();

private:
    QString description(int key) const;
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_a = nullptr;
    TDbConnection* m_b = nullptr;
    TDbTransaction* m_held = nullptr; // B's open change of row 500 and of shared note 1
};

// A skip in initTestCase skips the test functions as well, so a machine without the server reports
// a skip and not a failure.
void TestDbUnit::initTestCase()
{
    QString why;
    if (!TestServer::available(&why))
        QSKIP(qPrintable(why));
}

// Runs before each data row, not once per slot, so each row starts with a new database and with B
// already holding its two rows. Rows 499 and 502 upwards are not locked; only 500 and shared note
// 1 can cause a conflict.
void TestDbUnit::init()
{
    m_env = new TestEnv;
    m_tdb = TestDatabase::onServer();
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    // These are the committed values the tests come back to: 'Księgowość' for row 500 and
    // 'pierwsza' for note 1 are what must be seen as long as B has not committed.
    QVERIFY(m_tdb->exec({
        "INSERT INTO DICTIONARY VALUES (499, 'UNITN', 'Kadry', '', '')",
        "INSERT INTO DICTIONARY VALUES (500, 'UNITN', 'Księgowość', '', '')",
        "INSERT INTO GLOBALNOTES VALUES (1, '05-01-2024', 'pierwsza', '')",
        "INSERT INTO GLOBALNOTES VALUES (2, '', 'druga', '')",
    }));
    m_a = new TmyDataBase;
    QVERIFY(m_a->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
    // a conflicting statement gives up after a second; the retries do not pause
    m_a->SetLockTimeout(1);
    // A first pause of zero makes every later pause zero too, as the end of pausesGrowAndSpread
    // checks.
    m_a->UnitRetry.firstPauseMs = 0;
    m_b = new TDbConnection;
    m_b->attach(m_tdb->location(), m_tdb->user(), m_tdb->password());
    m_held = new TDbTransaction(m_b, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds));
    m_held->start();
    // Left uncommitted on purpose: from here on an update of row 500 by A conflicts, while a
    // reader still finds 'Księgowość'.
    m_b->executeImmediate(*m_held, QStringLiteral("UPDATE DICTIONARY SET DESCRIPTION='Sekretariat' "
                                                  "WHERE IDDICTIONARY=500"));
    m_b->executeImmediate(*m_held,
                          QStringLiteral("UPDATE GLOBALNOTES SET DESCRIPTION='od B' WHERE IDNOTE=1"));
}

// B's transaction was built on B's connection and so goes before it, and both attachments go
// before the database.
void TestDbUnit::cleanup()
{
    delete m_a;
    delete m_held;
    delete m_b;
    delete m_tdb;
    delete m_env;
    // The pointers are cleared because init may stop at a failed check before it sets them again;
    // the next cleanup would then delete the same objects twice.
    m_a = nullptr;
    m_held = nullptr;
    m_b = nullptr;
    m_tdb = nullptr;
    m_env = nullptr;
}

// Reads through m_tdb and not through A's data module, so a test does not rely on the module under
// test to judge its own writes.
QString TestDbUnit::description(int key) const
{
    return m_tdb->scalar(QStringLiteral("SELECT DESCRIPTION FROM DICTIONARY WHERE IDDICTIONARY=%1").arg(key))
        .toString();
}

// With three runs allowed, one or two conflicts still leave a run that can succeed; two use up all
// the retries.
void TestDbUnit::conflictRetriedUntilItSucceeds_data()
{
    QTest::addColumn<TUnitRole>("role");
    QTest::addColumn<int>("conflicts"); // runs that meet B's lock before B lets go
    QTest::addColumn<bool>("commitB");  // B lets go by commit, else by rollback
    QTest::newRow("write role, B commits after one conflict") << TUnitRole::Write << 1 << true;
    QTest::newRow("write role, B rolls back after two") << TUnitRole::Write << 2 << false;
    QTest::newRow("ad-hoc role, B commits after two") << TUnitRole::AdHoc << 2 << true;
    QTest::newRow("ad-hoc role, B rolls back after one") << TUnitRole::AdHoc << 1 << false;
}

// Takes two conflicts as an example: runs 1 and 2 fail on row 500, the hook is called with 1 and
// then 2, B lets go in the second call, and run 3 commits. So runs is 1, 2, 3, retried is 1, 2 and
// r.attempts is 3.
void TestDbUnit::conflictRetriedUntilItSucceeds()
{
    QFETCH(TUnitRole, role);
    QFETCH(int, conflicts);
    QFETCH(bool, commitB);
    ScriptedMessenger messenger;
    QList<int> retried;
    QList<bool> lockConflicts;
    m_a->UnitRetry.attempts = 3;
    // Called between a failed run and the next one, which makes it the place to release B: the
    // number of conflicts is then exact and does not depend on timing.
    m_a->UnitRetry.beforeRetry = [&](int attempt, const TDbError& e) {
        retried << attempt;
        lockConflicts << e.isLockConflict();
        // A's run has rolled back: its own unit is not what holds the row
        lockConflicts << !m_a->DBFTransaction.isActive() << !m_a->DBFMySqlTransaction.isActive();
        if (attempt == conflicts)
            commitB ? m_held->commit() : m_held->rollback();
    };
    QList<int> runs;
    // The function is called again for each run, so whatever it does outside the unit is repeated;
    // the list of runs relies on that.
    const TWorkResult r = RunUnitOfWork(*m_a, role, 700101, [&](TUnit& u) {
        runs << u.attempt();
        // Comes before the statement that conflicts, so each failed run has something to undo. If
        // a run left row 501 behind, the insert in the next one would hit a taken key.
        u.execute(QStringLiteral("INSERT INTO DICTIONARY VALUES (501, 'UNITN', 'Dział A', '', '')"));
        u.execute(QStringLiteral("UPDATE DICTIONARY SET DESCRIPTION=:D WHERE IDDICTIONARY=500"),
                  {{QStringLiteral("D"), QStringLiteral("Zarząd")}});
    });
    QVERIFY2(r.ok(), qPrintable(r.error.message()));
    QCOMPARE(r.status, TWorkStatus::Committed);
    QCOMPARE(r.attempts, conflicts + 1);
    QList<int> expectedRuns;
    for (int i = 1; i <= conflicts + 1; ++i)
        expectedRuns << i;
    QCOMPARE(runs, expectedRuns);
    QCOMPARE(retried, expectedRuns.mid(0, conflicts));
    // The hook adds three entries per retry: the kind of error and the idle state of A's two
    // transactions. Two conflicts give six.
    QCOMPARE(lockConflicts, QList<bool>(3 * conflicts, true));
    // The same result is due whether B committed or rolled back: after a commit, A's retry
    // overwrites 'Sekretariat'.
    QCOMPARE(description(500), QStringLiteral("Zarząd"));
    QCOMPARE(description(501), QStringLiteral("Dział A")); // once, though the function ran again
    // A conflict that a later run overcomes is shown to nobody and leaves no entry under the site
    // code.
    QVERIFY(messenger.calls.isEmpty());
    QVERIFY(!ReadAll(ErrorLogPath()).contains("[0000700101]"));
}

// Two retries stand for all three allowed runs being used. The code 22 is not passed in by the
// test; SaveGlobalNotes reports under it by itself.
void TestDbUnit::failureReportedWithSiteCode_data()
{
    QTest::addColumn<Work>("work");
    QTest::addColumn<qint64>("siteCode");
    QTest::addColumn<int>("retries");
    QTest::addColumn<bool>("lockConflict");
    QTest::newRow("B holds the row throughout") << Work::UpdateHeldRow << qint64(700102) << 2 << true;
    QTest::newRow("B holds a shared note throughout") << Work::SaveNotes << qint64(22) << 2 << true;
    QTest::newRow("a taken key is not retried") << Work::DuplicateKey << qint64(700103) << 0 << false;
}

void TestDbUnit::failureReportedWithSiteCode()
{
    QFETCH(Work, work);
    QFETCH(qint64, siteCode);
    QFETCH(int, retries);
    QFETCH(bool, lockConflict);
    ScriptedMessenger messenger;
    int retried = 0;
    m_a->UnitRetry.attempts = 3;
    m_a->UnitRetry.beforeRetry = [&](int, const TDbError&) { ++retried; };
    // Filled only by the units run here. SaveGlobalNotes returns just a bool, so the checks on the
    // exact error text are left out for it further down.
    TDbError error{QString()};
    switch (work) {
    case Work::SaveNotes:
        // Changes the note in memory only; the save then has to rewrite note 1, which B holds.
        m_a->GlobalNotes[0].note = QStringLiteral("od A");
        QVERIFY(!m_a->SaveGlobalNotes());
        break;
    case Work::UpdateHeldRow:
    case Work::DuplicateKey: {
        const TWorkResult r = RunUnitOfWork(*m_a, TUnitRole::Write, siteCode, [&](TUnit& u) {
            // Succeeds in each run and has to disappear with it, which the count of row 501 checks
            // at the end.
            u.execute(QStringLiteral("INSERT INTO DICTIONARY VALUES (501, 'UNITN', 'Dział A', '', '')"));
            // Row 500 is locked by B, so that update may work later. Key 499 was committed by
            // init, so repeating that insert could only fail again.
            if (work == Work::UpdateHeldRow)
                u.execute(
                    QStringLiteral("UPDATE DICTIONARY SET DESCRIPTION='Zarząd' WHERE IDDICTIONARY=500"));
            else
                u.execute(QStringLiteral("INSERT INTO DICTIONARY VALUES (499, 'UNITN', 'Dział B', '', '')"));
        });
        QVERIFY(!r);
        QCOMPARE(r.status, TWorkStatus::Failed);
        QCOMPARE(r.attempts, retries + 1);
        QVERIFY(r.started);
        QCOMPARE(r.error.isLockConflict(), lockConflict);
        // The two kinds of error exclude each other, so one flag in the data row settles both
        // checks.
        QCOMPARE(r.error.isUniqueViolation(), !lockConflict);
        error = r.error;
        break;
    }
    }
    QCOMPARE(retried, retries);
    QVERIFY(!m_a->DBFTransaction.isActive());
    QVERIFY(!m_a->DBFMySqlTransaction.isActive());
    // reported once, under the caller's site code; the log keeps the server's message,
    // the user reads it only when it is not another workstation's change
    QCOMPARE(messenger.calls.size(), 1);
    const QString log = QString::fromUtf8(ReadAll(ErrorLogPath()));
    // Pads the code with zeros to ten digits: 22 is searched for as [0000000022]. One entry is
    // expected even when three runs failed.
    QCOMPARE(log.count(QStringLiteral("[%1]").arg(siteCode, 10, 10, QLatin1Char('0'))), 1);
    if (lockConflict) {
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Uwaga"));
        QCOMPARE(messenger.calls[0].text,
                 QStringLiteral("Inne stanowisko zmieniało w tym samym czasie te same dane, dlatego zmiana "
                                "nie została zapisana. Spróbuj ponownie."));
        QVERIFY2(log.contains(QStringLiteral("deadlock")) || log.contains(QStringLiteral("lock")),
                 qPrintable(log));
    } else {
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Błąd bazy danych"));
        QVERIFY(messenger.calls[0].text.startsWith(
            QStringLiteral("Wystąpił nieoczekiwany błąd. Orginalny komunikat: ")));
    }
    if (work != Work::SaveNotes) {
        // Ties the log entry to the very error the unit returned, not just to its site code.
        QVERIFY2(log.contains(CodedLogText(siteCode, error.message())), qPrintable(log));
        QCOMPARE(messenger.calls[0].text.endsWith(error.message()), !lockConflict);
    }
    // nothing of A's unit was written
    m_held->rollback();
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM DICTIONARY WHERE IDDICTIONARY=501")).toInt(),
             0);
    // B has rolled back by now, so the value must be the one from init; 'Sekretariat' or 'Zarząd'
    // would mean that a change got through.
    QCOMPARE(description(500), QStringLiteral("Księgowość"));
    QCOMPARE(description(499), QStringLiteral("Kadry"));
    // Saving rewrites the shared notes, so the count and the old text together show that no part
    // of the rewrite stayed.
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM GLOBALNOTES")).toInt(), 2);
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=1")).toString(),
             QStringLiteral("pierwsza"));
}

// The roles are mixed because a unit must be refused inside another one even when the two roles
// differ.
void TestDbUnit::nestedUnitRefused_data()
{
    QTest::addColumn<TUnitRole>("outer");
    QTest::addColumn<TUnitRole>("inner");
    QTest::addColumn<bool>("guard"); // the inner work opens a TTransactionGuard instead of a unit
    QTest::newRow("write unit inside a write unit") << TUnitRole::Write << TUnitRole::Write << false;
    QTest::newRow("ad-hoc unit inside a write unit") << TUnitRole::Write << TUnitRole::AdHoc << false;
    QTest::newRow("write unit inside an ad-hoc unit") << TUnitRole::AdHoc << TUnitRole::Write << false;
    QTest::newRow("guard on the running unit's transaction") << TUnitRole::AdHoc << TUnitRole::AdHoc << true;
}

// Inserts 601 before the inner attempt and 603 after it. Both must be committed and 602 must not
// exist, which shows that the refusal neither ended nor split the outer unit.
void TestDbUnit::nestedUnitRefused()
{
    QFETCH(TUnitRole, outer);
    QFETCH(TUnitRole, inner);
    QFETCH(bool, guard);
    m_held->rollback(); // B stays out of this one
    ScriptedMessenger messenger;
    bool innerRan = false;
    bool outerStillActive = false;
    QString refusal;
    // Starts with a value the check does not accept, so only the status of the nested call can
    // satisfy it.
    TWorkStatus innerStatus = TWorkStatus::Committed;
    const TWorkResult r = RunUnitOfWork(*m_a, outer, 700201, [&](TUnit& u) {
        u.execute(QStringLiteral("INSERT INTO DICTIONARY VALUES (601, 'UNITN', 'przed', '', '')"));
        if (guard) {
            try {
                // The unit's transaction is already active, so the guard's constructor throws and
                // the next line is not reached. The error is caught here; let out of the function,
                // it would fail the outer unit.
                TTransactionGuard tr(u.transaction());
                innerRan = true;
            } catch (const TDbError& e) {
                refusal = e.message();
            }
        } else {
            // A refused unit does not throw: the result carries the status and the message, and
            // the outer function simply goes on.
            const TWorkResult nested = RunUnitOfWork(*m_a, inner, 700202, [&](TUnit& v) {
                innerRan = true;
                v.execute(QStringLiteral("INSERT INTO DICTIONARY VALUES (602, 'UNITN', 'wewnątrz', '', '')"));
            });
            innerStatus = nested.status;
            refusal = nested.error.message();
        }
        // Has to be read inside the function, because the outer transaction has ended once
        // RunUnitOfWork returns.
        outerStillActive = u.transaction().isActive();
        u.execute(QStringLiteral("INSERT INTO DICTIONARY VALUES (603, 'UNITN', 'po', '', '')"));
    });
    QVERIFY2(r.ok(), qPrintable(r.error.message()));
    QVERIFY(!innerRan);
    QVERIFY(outerStillActive);
    QVERIFY(!refusal.isEmpty());
    // the outer unit is whole, the inner one wrote nothing
    QCOMPARE(description(601), QStringLiteral("przed"));
    QCOMPARE(description(603), QStringLiteral("po"));
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM DICTIONARY WHERE IDDICTIONARY=602")).toInt(),
             0);
    const QByteArray log = ReadAll(ErrorLogPath());
    if (guard) {
        // The guard only throws and its caller has dealt with the error, so nothing is shown. A
        // refused unit, in contrast, reports itself.
        QVERIFY(messenger.calls.isEmpty());
    } else {
        // the refusal is stated under the inner caller's site code
        QCOMPARE(innerStatus, TWorkStatus::Refused);
        QVERIFY2(log.contains(CodedLogText(700202, refusal).toUtf8()), log.constData());
        QCOMPARE(messenger.calls.size(), 1);
        QVERIFY(messenger.calls[0].text.endsWith(refusal));
    }
    // The outer unit succeeded, so its own site code must not be in the log.
    QVERIFY(!log.contains("[0000700201]"));
}

// B holds the row for good: however many runs the policy allows, none starts once the
// time allowed has passed, and the user is told the change was not saved.
void TestDbUnit::totalWaitBounded()
{
    ScriptedMessenger messenger;
    int retried = 0;
    // Far more runs than will be used, so that the time limit and not the run count ends the work.
    m_a->UnitRetry.attempts = 10;
    // A waits up to a second for B's row, against an allowance of one millisecond.
    m_a->UnitRetry.maxTotalMs = 1; // the first run's lock wait uses it up
    m_a->UnitRetry.beforeRetry = [&](int, const TDbError&) { ++retried; };
    const TWorkResult r = RunUnitOfWork(*m_a, TUnitRole::Write, 700104, [&](TUnit& u) {
        u.execute(QStringLiteral("UPDATE DICTIONARY SET DESCRIPTION='Zarząd' WHERE IDDICTIONARY=500"));
    });
    QCOMPARE(r.status, TWorkStatus::Failed);
    QVERIFY(GaveUpOnConflict(r));
    // One run and no call of the hook: the time is checked before a retry is announced.
    QCOMPARE(r.attempts, 1);
    QCOMPARE(retried, 0);
    // The user gets a single message, and UnitFailureText gives a caller the same text from the
    // result.
    QCOMPARE(messenger.texts(), QStringList{ConflictMessage()});
    QCOMPARE(UnitFailureText(r), ConflictMessage());
}

// The fixed pause doubles with each attempt from 50 up to the cap of 800: the third is 50 * 2 * 2
// = 200, and the ninth would be 12800 but stays at 800. A random pause lies between half the fixed
// one and the whole of it, so the fourth is 200 to 400.
void TestDbUnit::pausesGrowAndSpread_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<bool>("random");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("first, fixed") << 1 << false << 50 << 50;
    QTest::newRow("third, fixed") << 3 << false << 200 << 200;
    QTest::newRow("ninth, fixed: capped") << 9 << false << 800 << 800;
    QTest::newRow("first, random") << 1 << true << 25 << 50;
    QTest::newRow("fourth, random") << 4 << true << 200 << 400;
    QTest::newRow("ninth, random: capped") << 9 << true << 400 << 800;
}

// Works on a policy of its own and needs no database; B's transaction is ended first because it
// plays no part.
void TestDbUnit::pausesGrowAndSpread()
{
    QFETCH(int, attempt);
    QFETCH(bool, random);
    QFETCH(int, low);
    QFETCH(int, high);
    m_held->rollback();
    TRetryPolicy p;
    p.firstPauseMs = 50;
    p.maxPauseMs = 800;
    p.randomPause = random;
    QSet<int> seen;
    // Many draws are taken because one could fall inside the bounds by chance. They also show the
    // spread: a fixed pause gives one value, and 200 equal random draws are next to impossible.
    for (int i = 0; i < 200; ++i) {
        const int pause = p.pauseAfter(attempt);
        QVERIFY2(pause >= low && pause <= high, qPrintable(QString::number(pause)));
        seen << pause;
    }
    // stations that lost to one commit come back spread out, not together
    QCOMPARE(seen.size() > 1, random);
    p.firstPauseMs = 0;
    // Holds for each attempt number, with and without the random part; init relies on it to retry
    // at once.
    QCOMPARE(p.pauseAfter(attempt), 0);
}

// Covers the ways A reads: an open list, the notes kept in memory, and a SELECT inside a unit of
// either role.
void TestDbUnit::readersDoNotWait_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("list") << "list";
    QTest::newRow("look-up of the shared notes") << "notes";
    QTest::newRow("look-up in an ad-hoc unit") << "adhoc";
    QTest::newRow("look-up in a write unit") << "write";
}

// Calls the same reader twice, before and after B's commit. The first call must return the
// committed value although B's change is open, the second must fetch afresh and not repeat what it
// read before.
void TestDbUnit::readersDoNotWait()
{
    QFETCH(QString, reader);
    ScriptedMessenger messenger;
    // B's changes of row 500 and note 1 stay uncommitted while A reads
    QVERIFY(m_held->isActive());
    // Returns a text in brackets when a read fails or finds no row, so the comparison that fails
    // shows which of the two happened.
    auto read = [&]() -> QString {
        if (reader == QLatin1String("list")) {
            TDataSet* units = m_a->dictionaryList(QStringLiteral("UNITN"));
            if (!m_a->OpenList(units, 36) || !units->Locate(QStringLiteral("IDDICTIONARY"), 500))
                return QStringLiteral("(no row)");
            return units->FieldByName(QStringLiteral("DESCRIPTION")).toString();
        }
        if (reader == QLatin1String("notes"))
            return m_a->LoadGlobalNotes() ? m_a->GlobalNotes[0].note : QStringLiteral("(failed)");
        // Stays like this if the unit fails before it reaches the assignment.
        QString value = QStringLiteral("(failed)");
        RunUnitOfWork(*m_a, reader == QLatin1String("adhoc") ? TUnitRole::AdHoc : TUnitRole::Write, 700301,
                      [&](TUnit& u) {
                          TDbStatement& q = u.execute(
                              QStringLiteral("SELECT DESCRIPTION FROM DICTIONARY WHERE IDDICTIONARY=500"));
                          // The text is copied out while the unit is still running, so nothing
                          // depends on the statement after it has ended.
                          value = q.fetch() ? q.value(0).toString() : QStringLiteral("(no row)");
                      });
        return value;
    };
    const bool notes = reader == QLatin1String("notes");
    QCOMPARE(read(), notes ? QStringLiteral("pierwsza") : QStringLiteral("Księgowość"));
    // B is still in its transaction, so the value was read without B letting go first.
    QVERIFY(m_held->isActive());
    QVERIFY(messenger.calls.isEmpty());
    // once B commits, the next read shows B's value
    m_held->commit();
    QCOMPARE(read(), notes ? QStringLiteral("od B") : QStringLiteral("Sekretariat"));
    QVERIFY(messenger.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestDbUnit)
#include "tst_db_unit.moc"
