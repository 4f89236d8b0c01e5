// Reconnecting the data module after the Firebird server on 127.0.0.1 restarted
// (scripts/test-server.sh restart: same port, password and databases). The restart
// breaks the attachment the module holds; after the reconnect every list, unit of
// work and key must run on the new one. The test restarts the shared test server,
// so ctest runs it alone (RUN_SERIAL).
#include "ConnectFromConfig.h"
#include "ConnectionConfig.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "platform/DataFolder.h"

#include <QtTest>

class TestDbReconnect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everythingRunsOnTheNewAttachment_data();
    void everythingRunsOnTheNewAttachment();

private:
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
};

void TestDbReconnect::initTestCase()
{
    QString why;
    if (!TestServer::available(&why))
        QSKIP(qPrintable(why));
}

void TestDbReconnect::init()
{
    m_env = new TestEnv;
    m_tdb = TestDatabase::onServer();
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
}

void TestDbReconnect::cleanup()
{
    delete m_tdb;
    delete m_env;
    m_tdb = nullptr;
    m_env = nullptr;
}

void TestDbReconnect::everythingRunsOnTheNewAttachment_data()
{
    QTest::addColumn<bool>("failFirst");
    QTest::newRow("reconnect at once") << false;
    QTest::newRow("after a failed read") << true;
}

void TestDbReconnect::everythingRunsOnTheNewAttachment()
{
    ScriptedMessenger messenger;
    IniFile ini(GetDataFolder() + QStringLiteral("/plenmark.ini"));
    ConnectionSettings settings{m_tdb->location(), m_tdb->user(), m_tdb->password()};
    SaveConnectionConfig(ini, settings);

    TmyDataBase db;
    ConnectionSettings remembered;
    QCOMPARE(ConnectFromConfig(db, ini, &remembered), int(ConnectOk));
    TDataSet* statuses = db.dataSet(QStringLiteral("DBFStatuses"));
    QVERIFY(db.OpenList(statuses, 0));
    const int statusCount = statuses->RecordCount();
    QVERIFY(statusCount > 0);
    // the statements the module keeps are prepared on the first attachment
    QVERIFY(db.GetKey(TKeyFamily::Notes) > 0);
    {
        TTransactionGuard tr(db.DBFMySqlTransaction);
        db.mySQL.setSQL(QStringLiteral("SELECT COUNT(*) FROM STATUSES"));
        db.mySQL.execute();
        QVERIFY(db.mySQL.fetch());
        db.mySQL.close();
    }

    QString why;
    QVERIFY2(TestServer::restart(&why), qPrintable(why));

    QFETCH(bool, failFirst);
    if (failFirst) {
        // the old attachment is gone: a read fails and is reported
        QVERIFY(!db.OpenList(statuses, 4711));
        QVERIFY(ReadAll(ErrorLogPath()).contains("[0000004711]  "));
        QCOMPARE(db.GetKey(TKeyFamily::Notes), -1);
        QVERIFY(!db.LoadGlobalNotes());
        try {
            TTransactionGuard tr(db.DBFMySqlTransaction);
            db.mySQL.setSQL(QStringLiteral("SELECT COUNT(*) FROM STATUSES"));
            db.mySQL.execute();
            QFAIL("ran");
        } catch (const TDbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
    }

    QCOMPARE(ReconnectDatabase(db, ini, &remembered), int(ConnectOk));
    messenger.calls.clear();

    // a list read
    QVERIFY(db.OpenList(statuses, 4712));
    QCOMPARE(statuses->RecordCount(), statusCount);
    TDataSet* units = db.dictionaryList(QStringLiteral("UNITN"));
    QVERIFY(db.OpenList(units, 4713));
    // a key
    const int key = db.GetKey(TKeyFamily::DictionaryEntries);
    QVERIFY(key > 0);
    // a write through a unit of work, in both writing roles
    for (TUnitRole role : {TUnitRole::Write, TUnitRole::AdHoc}) {
        const int k = role == TUnitRole::Write ? key : key + 100000;
        const TWorkResult r = RunUnitOfWork(db, role, 4714, [&](TUnit& u) {
            u.execute(db.statementTemplate(QStringLiteral("DBFUDictionary"))->InsertSQL,
                      {{QStringLiteral("IDDICTIONARY"), k},
                       {QStringLiteral("IDTYPE"), QStringLiteral("UNITN")},
                       {QStringLiteral("DESCRIPTION"), QStringLiteral("Księgowość %1").arg(k)},
                       {QStringLiteral("ADDITIONAL1"), QString()},
                       {QStringLiteral("ADDITIONAL2"), QString()}});
        });
        QVERIFY2(r.ok(), qPrintable(r.error.message()));
    }
    // the module's own statement objects
    {
        TTransactionGuard tr(db.DBFMySqlTransaction);
        db.mySQL.setSQL(QStringLiteral("SELECT COUNT(*) FROM DICTIONARY"));
        db.mySQL.execute();
        QVERIFY(db.mySQL.fetch());
        QCOMPARE(db.mySQL.value(0).toInt(),
                 m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM DICTIONARY")).toInt());
        db.mySQL.close();
    }
    QVERIFY(db.LoadGlobalNotes());
    QVERIFY(db.ReopenDataset(units));
    QCOMPARE(units->RecordCount(), 2);
    QVERIFY2(messenger.calls.isEmpty(), qPrintable(messenger.texts().join(u'\n')));
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM DICTIONARY WHERE IDTYPE='UNITN'")).toInt(),
             2);
}

QTEST_GUILESS_MAIN(TestDbReconnect)
#include "tst_db_reconnect.moc"
