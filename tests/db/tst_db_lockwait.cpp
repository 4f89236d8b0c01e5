// A unit of work that meets a row another workstation holds: its statement waits a
// one-second lock time-out step, the unit rolls back and runs again after a pause in
// which the lock-wait hook lets the window answer and says what it waits for with
// "Przerwij"; it gives up after the retry policy's total time. Workstation B is a second attachment to the
// same database file that changes the row and keeps its transaction open; it lets go
// from the hook, so nothing waits for a time.
#include "DataBase.h"
#include "ErrorLog.h"
#include "LockWaitWindow.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ui/LongOperationWindow.h"

#include <QPushButton>
#include <QtTest>

namespace
{
enum class Answer {
    Stop,       // the user presses "Przerwij" at the first word
    BLetsGo,    // B rolls back during the first pause
    KeepWaiting // the wait runs out
};

// The hook as a user scripted by the test answers it.
class ScriptedWait : public TLockWaitHook
{
public:
    std::function<bool(qint64 waitedMs)> answer;
    QList<qint64> waited;
    int over = 0;
    int hearWithin = 0;
    int hearWithinMs() const override { return hearWithin; }
    bool pause(qint64 waitedMs, int pauseMs) override
    {
        waited << waitedMs;
        QThread::msleep(static_cast<unsigned long>(qMax(0, pauseMs))); // the pause the window would answer in
        return answer(waitedMs);
    }
    void waitOver() override { ++over; }
};
} // namespace
Q_DECLARE_METATYPE(Answer)

class TestDbLockWait : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaults();
    void waitsInStepsWithWords_data();
    void waitsInStepsWithWords();
    void quickRunsUntilTheHookHears_data();
    void quickRunsUntilTheHookHears();
    void windowShowsWordsAndStops_data();
    void windowShowsWordsAndStops();

private:
    QString description(int key) const;
    void updateHeld(TUnitRole role, TWorkResult* r);
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_a = nullptr;
    TDbConnection* m_b = nullptr;
    TDbTransaction* m_held = nullptr; // B's open change of row 500
};

void TestDbLockWait::init()
{
    m_env = new TestEnv;
    m_tdb = new TestDatabase;
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    QVERIFY(m_tdb->exec({"INSERT INTO DICTIONARY VALUES (500, 'UNITN', 'Księgowość', '', '')"}));
    m_a = new TmyDataBase;
    QVERIFY(m_a->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
    m_b = new TDbConnection;
    m_b->attach(m_tdb->location(), m_tdb->user(), m_tdb->password());
    m_held = new TDbTransaction(m_b, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds));
    m_held->start();
    m_b->executeImmediate(*m_held, QStringLiteral("UPDATE DICTIONARY SET DESCRIPTION='Sekretariat' "
                                                  "WHERE IDDICTIONARY=500"));
}

void TestDbLockWait::cleanup()
{
    SetLockWaitHook(nullptr);
    delete m_a;
    delete m_held;
    delete m_b;
    delete m_tdb;
    delete m_env;
    m_a = nullptr;
    m_held = nullptr;
    m_b = nullptr;
    m_tdb = nullptr;
    m_env = nullptr;
}

QString TestDbLockWait::description(int key) const
{
    return m_tdb->scalar(QStringLiteral("SELECT DESCRIPTION FROM DICTIONARY WHERE IDDICTIONARY=%1").arg(key))
        .toString();
}

void TestDbLockWait::updateHeld(TUnitRole role, TWorkResult* r)
{
    *r = RunUnitOfWork(*m_a, role, 700201, [&](TUnit& u) {
        u.execute(QStringLiteral("INSERT INTO DICTIONARY VALUES (501, 'UNITN', 'Dział A', '', '')"));
        u.execute(QStringLiteral("UPDATE DICTIONARY SET DESCRIPTION=:D WHERE IDDICTIONARY=500"),
                  {{QStringLiteral("D"), QStringLiteral("Zarząd")}});
    });
}

void TestDbLockWait::defaults()
{
    TmyDataBase db;
    QCOMPARE(db.LockTimeout(), TmyDataBase::kLockWaitStepSeconds);
    QCOMPARE(TmyDataBase::kLockWaitStepSeconds, 1);
    QCOMPARE(db.UnitRetry.maxTotalMs, TmyDataBase::kLockTimeoutSeconds * 1000);
    QCOMPARE(TmyDataBase::kLockTimeoutSeconds, 30);
}

void TestDbLockWait::waitsInStepsWithWords_data()
{
    QTest::addColumn<TUnitRole>("role");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("write role, stopped") << TUnitRole::Write << Answer::Stop;
    QTest::newRow("ad-hoc role, stopped") << TUnitRole::AdHoc << Answer::Stop;
    QTest::newRow("write role, B lets go meanwhile") << TUnitRole::Write << Answer::BLetsGo;
    QTest::newRow("ad-hoc role, the wait runs out") << TUnitRole::AdHoc << Answer::KeepWaiting;
}

void TestDbLockWait::waitsInStepsWithWords()
{
    QFETCH(TUnitRole, role);
    QFETCH(Answer, answer);
    ScriptedMessenger messenger;
    ScriptedWait wait;
    SetLockWaitHook(&wait);
    m_a->UnitRetry.maxTotalMs = 3000; // a few steps
    wait.answer = [&](qint64) {
        if (answer == Answer::BLetsGo && wait.waited.size() == 1)
            m_held->rollback();
        // A's run has rolled back: nothing of it is held while the window answers
        return answer != Answer::Stop && !m_a->DBFTransaction.isActive() &&
               !m_a->DBFMySqlTransaction.isActive();
    };
    TWorkResult r;
    updateHeld(role, &r);

    // the hook hears of the wait after the first step (the server ends it within two seconds, mostly one)
    QVERIFY(!wait.waited.isEmpty());
    qInfo("first step ended after %lld ms", wait.waited.first());
    QVERIFY2(wait.waited.first() <= 2000, qPrintable(QString::number(wait.waited.first())));
    QCOMPARE(wait.over, 1);
    switch (answer) {
    case Answer::Stop:
        QVERIFY(!r);
        QVERIFY(r.stopped);
        QCOMPARE(r.attempts, 1);
        QVERIFY(!GaveUpOnConflict(r));
        QCOMPARE(UnitFailureText(r), UnitStoppedText());
        QVERIFY(messenger.calls.isEmpty()); // the user knows: no box
        QVERIFY(!ReadAll(ErrorLogPath()).contains("[0000700201]"));
        break;
    case Answer::BLetsGo:
        QVERIFY2(r.ok(), qPrintable(r.error.message()));
        QCOMPARE(r.attempts, 2);
        QCOMPARE(description(500), QStringLiteral("Zarząd"));
        QCOMPARE(description(501), QStringLiteral("Dział A"));
        QVERIFY(messenger.calls.isEmpty());
        return;
    case Answer::KeepWaiting:
        QVERIFY(!r);
        QVERIFY(!r.stopped);
        QVERIFY(GaveUpOnConflict(r));
        QVERIFY(r.attempts >= 2);
        QVERIFY(wait.waited.last() < 3000);
        QCOMPARE(messenger.texts(), QStringList{ConflictMessage()});
        QVERIFY(ReadAll(ErrorLogPath()).contains("[0000700201]"));
        break;
    }
    // nothing written, and B's change goes through once A has given up
    QVERIFY(!m_a->DBFTransaction.isActive());
    QVERIFY(!m_a->DBFMySqlTransaction.isActive());
    QVERIFY(!m_tdb->scalar(QStringLiteral("SELECT 1 FROM DICTIONARY WHERE IDDICTIONARY=501")).isValid());
    m_held->commit();
    QCOMPARE(description(500), QStringLiteral("Sekretariat"));
}

// A hook that wants to hear of a wait early gets runs that do not wait for locks until
// then, and lock time-out steps after; the transaction has its step again afterwards.
void TestDbLockWait::quickRunsUntilTheHookHears_data()
{
    QTest::addColumn<TUnitRole>("role");
    QTest::newRow("write role") << TUnitRole::Write;
    QTest::newRow("ad-hoc role") << TUnitRole::AdHoc;
}

void TestDbLockWait::quickRunsUntilTheHookHears()
{
    QFETCH(TUnitRole, role);
    ScriptedMessenger messenger;
    ScriptedWait wait;
    wait.hearWithin = 300;
    SetLockWaitHook(&wait);
    TDbTransaction& tr = role == TUnitRole::AdHoc ? m_a->DBFMySqlTransaction : m_a->DBFTransaction;
    const QByteArray step = tr.tpb();
    const QByteArray nowait = role == TUnitRole::AdHoc ? Tpb::readCommittedWrite(0) : Tpb::serverDefaults(0);
    QCOMPARE(step, role == TUnitRole::AdHoc ? Tpb::readCommittedWrite(1) : Tpb::serverDefaults(1));
    // the user stops once a run after the quick ones has waited its step
    QList<bool> quickRuns;
    wait.answer = [&](qint64) { return quickRuns.isEmpty() || quickRuns.last(); };
    const TWorkResult r = RunUnitOfWork(*m_a, role, 700202, [&](TUnit& u) {
        quickRuns << (u.transaction().tpb() == nowait);
        u.execute(QStringLiteral("UPDATE DICTIONARY SET DESCRIPTION='Zarząd' WHERE IDDICTIONARY=500"));
    });
    QVERIFY(r.stopped);
    QVERIFY2(quickRuns.size() >= 3, qPrintable(QString::number(quickRuns.size())));
    QVERIFY(quickRuns.first());
    QVERIFY(!quickRuns.last());
    QCOMPARE(quickRuns.indexOf(false), quickRuns.size() - 1); // quick ones first, then a step
    // a quick run's conflict comes back at once: the hook hears of it before it wanted to
    QVERIFY2(wait.waited.first() < wait.hearWithin, qPrintable(QString::number(wait.waited.first())));
    QCOMPARE(tr.tpb(), step);
    QCOMPARE(wait.over, 1);
    QVERIFY(messenger.calls.isEmpty());
}

void TestDbLockWait::windowShowsWordsAndStops_data()
{
    QTest::addColumn<TUnitRole>("role");
    QTest::newRow("write role") << TUnitRole::Write;
    QTest::newRow("ad-hoc role") << TUnitRole::AdHoc;
}

void TestDbLockWait::windowShowsWordsAndStops()
{
    QFETCH(TUnitRole, role);
    ScriptedMessenger messenger;
    TLockWaitWindow window;
    SetLockWaitHook(&window);
    QElapsedTimer since;
    qint64 shownAfter = -1;
    QString shownText;
    bool modal = false;
    window.onShown = [&](TProgressBox* box) {
        shownAfter = since.elapsed();
        shownText = box->text();
        modal = box->isModal() || box->windowModality() != Qt::NonModal;
        // pressed through the window's own event loop while the unit pauses
        QMetaObject::invokeMethod(box->stopButton(), &QPushButton::click, Qt::QueuedConnection);
    };
    since.start();
    TWorkResult r;
    updateHeld(role, &r);

    qInfo("words shown after %lld ms", shownAfter);
    QVERIFY2(shownAfter >= TLockWaitWindow::kShowAfterMs && shownAfter <= 1500,
             qPrintable(QString::number(shownAfter)));
    QCOMPARE(shownText, QStringLiteral("Czekam na zwolnienie danych przez inne stanowisko…"));
    QVERIFY(modal);
    QVERIFY(r.stopped);
    QVERIFY(r.attempts >= 1);
    QVERIFY(!window.box()); // gone with the wait
    QVERIFY(messenger.calls.isEmpty());
    QVERIFY(!m_tdb->scalar(QStringLiteral("SELECT 1 FROM DICTIONARY WHERE IDDICTIONARY=501")).isValid());
    m_held->commit();
    QCOMPARE(description(500), QStringLiteral("Sekretariat"));
}

QTEST_MAIN(TestDbLockWait)
#include "tst_db_lockwait.moc"
