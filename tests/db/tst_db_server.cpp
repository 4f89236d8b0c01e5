// Several workstations on one database of the Firebird server on 127.0.0.1
// (started by scripts/start-test-server.sh): each attachment is one workstation.
#include "DataBase.h"
#include "ErrorLog.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QProcess>
#include <QtTest>

// Plays two workstations against one server database through the attachments m_a and m_b, which
// init() opens for each test and cleanup() closes. One side commits, and the test then checks what
// the other side sees, or which error it gets. Keys are also drawn by two extra processes at the
// same time. insertMember() is the shared write path, and m_tdb gives the connection data and a
// view of the tables that passes through neither workstation.
class TestDbServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void committedDataIsSeenByTheOther();
    void keysStayUniqueUnderConcurrentAllocation();
    void duplicateMemberIsUniqueViolation();
    void wrongPasswordAndNoServer_data();
    void wrongPasswordAndNoServer();

private:
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_a = nullptr;
    TmyDataBase* m_b = nullptr;
    void insertMember(TmyDataBase& db, int project, const QString& employee);
};

void TestDbServer::initTestCase()
{
    QString why;
    // A skip raised here skips the whole class, so without a server no test function is run and
    // none is counted as failed.
    if (!TestServer::available(&why))
        QSKIP(qPrintable(why));
}

void TestDbServer::init()
{
    m_env = new TestEnv;
    m_tdb = TestDatabase::onServer();
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    m_a = new TmyDataBase;
    m_b = new TmyDataBase;
    QVERIFY(m_a->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
    QVERIFY(m_b->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
}

void TestDbServer::cleanup()
{
    // Both attachments end before the database object they are attached to. The null values matter
    // for the next init(): if it stops at a failed check, the members it did not reach are null,
    // and deleting null does nothing.
    delete m_a;
    delete m_b;
    delete m_tdb;
    delete m_env;
    m_a = m_b = nullptr;
    m_tdb = nullptr;
    m_env = nullptr;
}

void TestDbServer::insertMember(TmyDataBase& db, int project, const QString& employee)
{
    // The guard spans a single insert. Without commit() the other workstation would not see the
    // row; if execute() throws, the guard is destroyed uncommitted and the error goes on to the
    // caller.
    TTransactionGuard tr(db.DBFTransaction);
    db.DBFWorkingSQL.setSQL(db.statementTemplate(QStringLiteral("DBFUMembers"))->InsertSQL);
    db.DBFWorkingSQL.setInteger(QStringLiteral("IDPROJECT"), project);
    db.DBFWorkingSQL.setString(QStringLiteral("IDEMPLOYEE"), employee);
    db.DBFWorkingSQL.setInteger(QStringLiteral("IDDICRIGHTSGROUPS"), -1);
    db.DBFWorkingSQL.execute();
    tr.commit();
}

void TestDbServer::committedDataIsSeenByTheOther()
{
    TDataSet* units = m_b->dictionaryList(QStringLiteral("UNITN"));
    // B opens its list before A writes, so the 0 rows here are the baseline that makes the later
    // count of 1 A's doing.
    QVERIFY(m_b->OpenList(units, 36));
    QCOMPARE(units->RecordCount(), 0);
    {
        TTransactionGuard tr(m_a->DBFTransaction);
        m_a->DBFWorkingSQL.setSQL(m_a->statementTemplate(QStringLiteral("DBFUDictionary"))->InsertSQL);
        m_a->DBFWorkingSQL.setInteger(QStringLiteral("IDDICTIONARY"),
                                      m_a->GetKey(TKeyFamily::DictionaryEntries));
        m_a->DBFWorkingSQL.setString(QStringLiteral("IDTYPE"), QStringLiteral("UNITN"));
        m_a->DBFWorkingSQL.setString(QStringLiteral("DESCRIPTION"), QStringLiteral("Księgowość"));
        m_a->DBFWorkingSQL.setString(QStringLiteral("ADDITIONAL1"), QString());
        m_a->DBFWorkingSQL.setString(QStringLiteral("ADDITIONAL2"), QString());
        m_a->DBFWorkingSQL.execute();
        tr.commit();
    }
    // The same data set is read again; the text with Polish letters must come back unchanged
    // through the other attachment.
    QVERIFY(m_b->ReopenDataset(units));
    QCOMPARE(units->RecordCount(), 1);
    QCOMPARE(units->FieldByName(QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Księgowość"));
    // and the other way: shared notes written by B are read by A
    m_b->GlobalNotes[0].note = QStringLiteral("od B");
    QVERIFY(m_b->SaveGlobalNotes());
    QVERIFY(m_a->LoadGlobalNotes());
    QCOMPARE(m_a->GlobalNotes[0].note, QStringLiteral("od B"));
}

void TestDbServer::keysStayUniqueUnderConcurrentAllocation()
{
    // two more workstations as processes, allocating and inserting while A and B allocate
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/db_writer");
    // The children get the whole system environment plus the login. Starting from an empty one
    // would leave them only these two variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLENMARK_DB_USER"), m_tdb->user());
    env.insert(QStringLiteral("PLENMARK_DB_PASSWORD"), m_tdb->password());
    QProcess p1, p2;
    p1.setProcessEnvironment(env);
    p2.setProcessEnvironment(env);
    p1.start(writer, {m_tdb->location(), QStringLiteral("50"), QStringLiteral("P1")});
    p2.start(writer, {m_tdb->location(), QStringLiteral("50"), QStringLiteral("P2")});
    QSet<int> keys;
    // 50 rounds with two allocations each give 100 keys. The set swallows duplicates, so its size
    // is 100 only if no key was handed out twice.
    for (int i = 0; i < 50; ++i) {
        keys.insert(m_a->GetKey(TKeyFamily::Notes));
        keys.insert(m_b->GetKey(TKeyFamily::Notes));
    }
    QVERIFY(p1.waitForFinished(60000));
    QVERIFY(p2.waitForFinished(60000));
    QCOMPARE(p1.exitCode(), 0);
    QCOMPARE(p2.exitCode(), 0);
    QCOMPARE(keys.size(), 100);
    // The size check cannot show this: a single -1 would still count as one distinct key.
    QVERIFY(!keys.contains(-1));
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(DISTINCT IDNOTE) FROM NOTES")).toInt(), 100);
    TDataSet notes(&m_a->DataBase, &m_a->FBTransaction, QStringLiteral("n"));
    notes.setSQLText(QStringLiteral("SELECT IDNOTE FROM NOTES"));
    notes.Open();
    // A and B only allocate here, so the 100 notes come from the two processes. Disjoint from the
    // 100 keys in the set, they make 200 different keys over four workstations.
    for (int r = 0; r < notes.RecordCount(); ++r)
        QVERIFY(!keys.contains(notes.value(r, 0).toInt()));
}

void TestDbServer::duplicateMemberIsUniqueViolation()
{
    insertMember(*m_a, 10, QStringLiteral("E7"));
    try {
        insertMember(*m_b, 10, QStringLiteral("E7"));
        QFAIL("the second workstation added the same member");
    } catch (const TDbError& e) {
        // -803 is the Firebird SQLCODE for a duplicate value in a unique index or constraint.
        QCOMPARE(e.sqlCode(), -803);
        QVERIFY(e.isUniqueViolation());
    }
    // The exception left insertMember() through its guard, which must have ended B's transaction
    // on the way out.
    QVERIFY(!m_b->DBFTransaction.isActive());
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM PROJMEMBERS")).toInt(), 1);
}

void TestDbServer::wrongPasswordAndNoServer_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("wrongPassword");
    QTest::newRow("wrong password") << QString() << true;
    QTest::newRow("no server at the port") << QStringLiteral("127.0.0.1/3099:/tmp/x.fdb") << false;
}

void TestDbServer::wrongPasswordAndNoServer()
{
    QFETCH(QString, location);
    QFETCH(bool, wrongPassword);
    // The data function runs before init() creates the database, so its row leaves the location
    // empty and the test fills it in here.
    if (location.isEmpty())
        location = m_tdb->location();
    TmyDataBase db;
    // Created before the attempt so that it would record a message; a failed OpenDatabase() is
    // expected to show none and to answer through its result and the log.
    ScriptedMessenger messenger;
    QVERIFY(!db.OpenDatabase(location, m_tdb->user(),
                             wrongPassword ? QStringLiteral("nie-to-haslo") : m_tdb->password()));
    QVERIFY(messenger.calls.isEmpty());
    const QByteArray log = ReadAll(ErrorLogPath());
    QVERIFY(log.contains("[0000571413]  log:2 "));
    QVERIFY(!log.contains(m_tdb->password().toUtf8())); // no password in the log
}

QTEST_GUILESS_MAIN(TestDbServer)
#include "tst_db_server.moc"
