// The shipped scripts with a database on a Firebird server (host:/path), run the way
// dorvask runs them: empty PASSWORD argument, the password only in ISC_PASSWORD.
#include "DataBase.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace
{
// Returns the script's own exit code, or -1 when it fails to start, crashes or runs past 120
// seconds, so a comparison with 0 passes only for a script that ran to its end and reported
// success.
int runScript(const QString& script, const QStringList& args, const QString& password)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    // An inherited ISC_USER must not stand in for the user name, which the callers pass as the
    // first argument.
    env.remove(QStringLiteral("ISC_USER"));
    p.setProcessEnvironment(env);
    p.start(TestEnv::binDir() + QStringLiteral("/archiwizacja/") + script, args);
    if (!p.waitForFinished(120000))
        return -1;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 as well.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Gives -1 when the query yields no row, which can't be confused with an empty table's 0.
int count(TmyDataBase& db, const QString& table)
{
    // The guard takes the query's own transaction if one is set, otherwise the database's MySql
    // one, so the commit below ends the transaction chosen here.
    TTransactionGuard tr(db.mySQL.transaction() ? *db.mySQL.transaction() : db.DBFMySqlTransaction);
    db.mySQL.setSQL(QStringLiteral("SELECT COUNT(*) FROM ") + table); // table names are our constants
    db.mySQL.execute();
    const int n = db.mySQL.fetch() ? db.mySQL.value(0).toInt() : -1;
    db.mySQL.close();
    tr.commit();
    return n;
}
} // namespace

class TestBackupServer : public QObject
{
    Q_OBJECT
private slots:
    // here, so that without the test server the whole test counts as skipped
    void initTestCase()
    {
        QString why;
        if (!TestServer::available(&why))
            QSKIP(qPrintable(QStringLiteral("no test server: ") + why));
    }

    void backupAndRestoreOnTheServer()
    {
        TestEnv env;
        std::unique_ptr<TestDatabase> source(TestDatabase::onServer());
        QVERIFY2(source->ok(), qPrintable(source->error()));
        QVERIFY(
            source->exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME) VALUES ('E1', 'Zofia', 'Łęcka')",
                          "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME) VALUES ('E2', 'Jan', 'Nowak')",
                          "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (1, 'Wdrożenie', 2)"}));
        const TestServer server = TestServer::read();
        QTemporaryDir local;
        // The space in the name checks that the path survives as one argument all the way through
        // both scripts.
        const QString backup = local.path() + QStringLiteral("/kopia serwera.fbk");
        QCOMPARE(runScript(QStringLiteral("doBackup.sh"),
                           {server.user, QString(), source->location(), backup}, server.password),
                 0);
        QVERIFY(QFileInfo(backup).size() > 0);
        QVERIFY(!ReadAll(backup + QStringLiteral(".log")).contains(server.password.toUtf8()));

        // Id128 writes the UUID as 32 hex digits without braces or dashes, giving a fresh name
        // such as /r followed by the digits and .fdb; the first restore needs a target that
        // doesn't exist yet.
        const QString target = server.host + u':' + server.dataDir + QStringLiteral("/r") +
                               QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
        QCOMPARE(runScript(QStringLiteral("doRestore.sh"), {server.user, QString(), backup, target},
                           server.password),
                 0);
        TmyDataBase restored;
        QVERIFY(restored.OpenDatabase(target, server.user, server.password));
        QCOMPARE(count(restored, QStringLiteral("EMPLOYEES")), 2);
        QCOMPARE(count(restored, QStringLiteral("PROJECTS")), 1);
        // This test inserts no statuses, so the 4 rows must have come with the source database.
        QCOMPARE(count(restored, QStringLiteral("STATUSES")), 4);
        // a second restore onto the same target is refused and leaves it as it was
        QVERIFY(runScript(QStringLiteral("doRestore.sh"), {server.user, QString(), backup, target},
                          server.password) != 0);
        QCOMPARE(count(restored, QStringLiteral("EMPLOYEES")), 2);
        // The restored database lies in the server's data directory, beyond the reach of the
        // QTemporaryDir cleanup, so it is dropped through its open connection.
        restored.DataBase.drop();
    }
};

QTEST_GUILESS_MAIN(TestBackupServer)
#include "tst_backupserver.moc"
