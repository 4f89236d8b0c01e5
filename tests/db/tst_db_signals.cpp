// The termination signals stay the program's once the Firebird client has started:
// the client installs handlers of its own at its first attachment (and would shut the
// engine down from a thread of its own); the wrapper puts ours back every time.
#include "FbClient.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "platform/TermSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace
{
void* HandlerOf(int signal)
{
    struct sigaction a = {};
    sigaction(signal, nullptr, &a);
    return reinterpret_cast<void*>(a.sa_handler);
}
} // namespace

class TestDbSignals : public QObject
{
    Q_OBJECT
private slots:
    void handlersStayOursAcrossAttachments();
    void engineShutsDownOnce();

private:
    TTermSignals* m_signals = nullptr;
};

void TestDbSignals::handlersStayOursAcrossAttachments()
{
    // before the first call into the client library, as the programs do
    m_signals = new TTermSignals(this);
    void* ours = HandlerOf(SIGTERM);
    QVERIFY(ours != reinterpret_cast<void*>(SIG_DFL));
    QCOMPARE(HandlerOf(SIGINT), ours);
    QCOMPARE(HandlerOf(SIGHUP), ours);

    TestEnv env;
    TestDatabase tdb; // creates the database: the engine starts
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QCOMPARE(HandlerOf(SIGTERM), ours);
    QCOMPARE(HandlerOf(SIGINT), ours);
    TDbConnection db;
    db.attach(tdb.location(), tdb.user(), tdb.password());
    QCOMPARE(HandlerOf(SIGTERM), ours);
    QCOMPARE(HandlerOf(SIGINT), ours);

    // the signal reaches the event loop, and the attachment is still there
    QSignalSpy spy(m_signals, &TTermSignals::requested);
    raise(SIGTERM);
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(0).toInt(), int(SIGTERM));
    QCOMPARE(TTermSignals::Received(), int(SIGTERM));
    raise(SIGINT); // the first one counts
    QCOMPARE(TTermSignals::Received(), int(SIGTERM));
    TDbTransaction tr(&db, Tpb::readCommittedRead());
    tr.start();
    TDbStatement st(&db, &tr);
    st.setSQL("SELECT COUNT(*) FROM RDB$RELATIONS");
    st.execute();
    QVERIFY(st.fetch());
    QVERIFY(st.value(0).toInt() > 0);
    st.close();
    tr.commit();
    db.detach();
}

void TestDbSignals::engineShutsDownOnce()
{
    QCOMPARE(EngineShutdowns(), 0);
    QVERIFY(ShutdownEngine());
    QCOMPARE(EngineShutdowns(), 1);
    QVERIFY(ShutdownEngine());
    QCOMPARE(EngineShutdowns(), 1);
}

QTEST_GUILESS_MAIN(TestDbSignals)
#include "tst_db_signals.moc"
