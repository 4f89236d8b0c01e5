// The shipped doBackup.sh / doRestore.sh against real embedded databases.
#include "ArchiwizacjaLogic.h"

#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

namespace
{
const QString kPassword = QStringLiteral("Tajne#Hasło 7");

QString scriptFolder()
{
    return TestEnv::binDir() + QStringLiteral("/archiwizacja");
}

QString isql()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    return p.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("isql")) : p;
}

// Runs isql on a script; returns its standard output.
QByteArray runIsql(const QStringList& args, const QByteArray& input, bool* ok = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), kPassword);
    p.setProcessEnvironment(env);
    p.start(isql(), QStringList{QStringLiteral("-q")} + args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (ok)
        *ok =
            p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && p.readAllStandardError().isEmpty();
    return p.readAllStandardOutput();
}

// A small database of several tables with Polish text, numbers, dates, a blob and
// an empty table.
bool createDatabase(const QString& path)
{
    const QByteArray sql =
        "SET SQL DIALECT 1;\n"
        "CREATE DATABASE '" +
        path.toUtf8() +
        "' DEFAULT CHARACTER SET UTF8;\n"
        "CREATE TABLE PRACOWNICY (IDEMPLOYEE VARCHAR(20) NOT NULL PRIMARY KEY, NAZWISKO VARCHAR(60),"
        " MIASTO VARCHAR(40));\n"
        "CREATE TABLE ZLECENIA (IDORDER INTEGER NOT NULL PRIMARY KEY, NETTO NUMERIC(15,2), DATAZL INTEGER,"
        " IDEMPLOYEE VARCHAR(20));\n"
        "CREATE TABLE NOTATKI (IDNOTE INTEGER NOT NULL PRIMARY KEY, TRESC BLOB SUB_TYPE TEXT);\n"
        "CREATE TABLE PUSTA (ID INTEGER);\n"
        "CREATE GENERATOR GEN_KEY;\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
        "  WHILE (I < 300) DO BEGIN\n"
        "    INSERT INTO PRACOWNICY VALUES ('P' || :I, 'Żółkiewska-' || :I, 'Łódź');\n"
        "    INSERT INTO ZLECENIA VALUES (:I, :I * 12.5, 20240101 + MOD(:I, 28), 'P' || :I);\n"
        "    IF (MOD(:I, 3) = 0) THEN INSERT INTO NOTATKI VALUES (:I, 'Notatka gęślą jaźń ' || :I);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "SET GENERATOR GEN_KEY TO 4711;\n"
        "COMMIT;\n";
    bool ok = false;
    runIsql({}, sql, &ok);
    return ok && QFileInfo(path).isFile();
}

// The organizer's own database: its clear-text creation script (a line holding
// "/*" ends a statement) run through isql, then some projects with Polish names.
// Empty when the script is not there yet.
QString createOrganizerDatabase(const QString& path)
{
    QFile f(TestEnv::sourceDir() + QStringLiteral("/data/fb_crtdb.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray sql = "SET SQL DIALECT 1;\nCREATE DATABASE '" + path.toUtf8() +
                     "' DEFAULT CHARACTER SET UTF8;\n"
                     "SET AUTODDL ON;\nSET TERM ^ ;\n";
    QByteArray statement;
    int statements = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.contains("/*")) {
            if (!statement.trimmed().isEmpty()) {
                sql += statement + "^\n";
                ++statements;
            }
            statement.clear();
        } else {
            statement += line + '\n';
        }
    }
    if (statements < 20)
        return {};
    sql +=
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
        "  WHILE (I <= 40) DO BEGIN\n"
        "    INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (:I, 'Wdrożenie w Łodzi nr ' || :I, 2);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\nCOMMIT;\n";
    bool ok = false;
    const QByteArray out = runIsql({}, sql, &ok);
    return ok ? path : QString();
}

QStringList userTables(const QString& db)
{
    const QByteArray out = runIsql({db}, "SET HEADING OFF;\n"
                                         "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                         "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1;\n");
    QStringList tables;
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            tables << QString::fromUtf8(line.trimmed());
    return tables;
}

// Row count of every table, and each table's content in key order (one isql run).
QMap<QString, QString> describe(const QString& db, QMap<QString, int>* counts)
{
    const QStringList tables = userTables(db);
    QByteArray sql = "SET LIST ON;\n";
    for (const QString& t : tables) {
        const QByteArray n = t.toUtf8();
        sql +=
            "SELECT '@@" + n + "' AS M, COUNT(*) AS N FROM " + n + ";\nSELECT * FROM " + n + " ORDER BY 1;\n";
    }
    sql += "SELECT '@@GEN_KEY' AS M, GEN_ID(GEN_KEY, 0) AS N FROM RDB$DATABASE;\n";
    const QString out = QString::fromUtf8(runIsql({db}, sql));
    QMap<QString, QString> content;
    static const QRegularExpression marker(QStringLiteral("^M\\s+@@(\\S+)\\s*\\nN\\s+(-?\\d+)\\s*$"),
                                           QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = marker.globalMatch(out);
    QList<QRegularExpressionMatch> marks;
    while (it.hasNext())
        marks << it.next();
    for (int i = 0; i < marks.size(); ++i) {
        const QString name = marks[i].captured(1);
        const qsizetype end = i + 1 < marks.size() ? marks[i + 1].capturedStart() : out.size();
        (*counts)[name] = marks[i].captured(2).toInt();
        content[name] = out.mid(marks[i].capturedEnd(), end - marks[i].capturedEnd());
    }
    counts->remove(QStringLiteral("GEN_KEY"));
    content[QStringLiteral("GEN_KEY")] = marks.isEmpty() ? QString() : marks.constLast().captured(2);
    return content;
}

// The permission bits of a file (-1 when it is not there).
int mode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

struct Run {
    int status = -1;
    QString log;
};

// Runs a shipped script the way dorvask does: empty PASSWORD, password in ISC_PASSWORD.
Run runScript(const QString& script, const QStringList& args, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), kPassword);
    env.remove(QStringLiteral("ISC_USER"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(scriptFolder() + u'/' + script, args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString()};
}

bool waitForLogEnd(const QString& log)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (ReadAll(log).contains("kod wyjścia gbak"))
            return true;
        QThread::msleep(50);
    }
    return false;
}
} // namespace

class TestBackupScripts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void backupAndRestoreThroughTheTool_data();
    void backupAndRestoreThroughTheTool();
    void restoreRefusesAnExistingDatabase();
    void hostileNamesStayNames();
    void wrongArgumentCount();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QMap<QString, int> m_counts;
    QMap<QString, QString> m_content;
    QString m_organizerDb;
};

void TestBackupScripts::initTestCase()
{
    QVERIFY2(!isql().isEmpty(), "isql-fb is needed");
    // the usual mask, which leaves new files readable by all: the scripts set their own
    ::umask(022);
    QVERIFY(QFileInfo(scriptFolder() + QStringLiteral("/doBackup.sh")).isExecutable());
    QVERIFY(QFileInfo(scriptFolder() + QStringLiteral("/doRestore.sh")).isExecutable());
    m_db = m_dir.path() + QStringLiteral("/baza firmy.fdb");
    QVERIFY(createDatabase(m_db));
    m_content = describe(m_db, &m_counts);
    QCOMPARE(m_counts.keys(), QStringList({"NOTATKI", "PRACOWNICY", "PUSTA", "ZLECENIA"}));
    QCOMPARE(m_counts.value(QStringLiteral("PRACOWNICY")), 300);
    QCOMPARE(m_counts.value(QStringLiteral("NOTATKI")), 100);
    QVERIFY(m_content.value(QStringLiteral("PRACOWNICY")).contains(QStringLiteral("Żółkiewska-299")));
    m_organizerDb = createOrganizerDatabase(m_dir.path() + QStringLiteral("/plenmark_fb07.fdb"));
}

void TestBackupScripts::backupAndRestoreThroughTheTool_data()
{
    QTest::addColumn<bool>("organizer");
    QTest::newRow("database of several tables") << false;
    QTest::newRow("organizer database") << true;
}

// The whole road: the tool's start of each script (detached, password only in the
// environment), then the restored database compared table by table.
void TestBackupScripts::backupAndRestoreThroughTheTool()
{
    QFETCH(bool, organizer);
    TestEnv env;
    if (organizer && m_organizerDb.isEmpty())
        QSKIP("the organizer's creation script is not there yet");
    const QString db = organizer ? m_organizerDb : m_db;
    QMap<QString, int> original;
    const QMap<QString, QString> originalContent = organizer ? describe(db, &original) : m_content;
    if (!organizer)
        original = m_counts;
    if (organizer) {
        QVERIFY(original.size() > 20);
        QCOMPARE(original.value(QStringLiteral("PROJECTS")), 40);
    }
    const QString name = QFileInfo(db).completeBaseName();
    const QString backup = m_dir.path() + QStringLiteral("/archiwum_") + name + QStringLiteral(".fbk");
    const QString restored = ProposeRestoreTarget(db, backup, QString());
    QCOMPARE(restored, m_dir.path() + QStringLiteral("/odtworzone_") + name + QStringLiteral(".fdb"));

    // a log left from an earlier run, readable by all
    QVERIFY(WriteAll(backup + QStringLiteral(".log"), "stary log"));
    QVERIFY(::chmod(QFile::encodeName(backup + QStringLiteral(".log")).constData(), 0644) == 0);
    QVERIFY(CheckBackup({db, QStringLiteral("SYSDBA"), kPassword, backup}, scriptFolder()).accepted());
    QVERIFY(StartBackupScript(scriptFolder(), {db, QStringLiteral("SYSDBA"), kPassword, backup}));
    QVERIFY(waitForLogEnd(backup + QStringLiteral(".log")));
    const QString backupLog = QString::fromUtf8(ReadAll(backup + QStringLiteral(".log")));
    QVERIFY2(backupLog.contains(QStringLiteral("kod wyjścia gbak: 0")), qPrintable(backupLog));
    QVERIFY(!backupLog.contains(kPassword));
    QVERIFY(QFileInfo(backup).size() > 0);
    // the whole database and its log: for the owner only
    QCOMPARE(mode(backup), 0600);
    QCOMPARE(mode(backup + QStringLiteral(".log")), 0600);

    QVERIFY(CheckRestore({backup, QStringLiteral("SYSDBA"), kPassword, restored}, scriptFolder()).accepted());
    QVERIFY(StartRestoreScript(scriptFolder(), {backup, QStringLiteral("SYSDBA"), kPassword, restored}));
    QVERIFY(waitForLogEnd(restored + QStringLiteral(".log")));
    const QString restoreLog = QString::fromUtf8(ReadAll(restored + QStringLiteral(".log")));
    QVERIFY2(restoreLog.contains(QStringLiteral("kod wyjścia gbak: 0")), qPrintable(restoreLog));
    QVERIFY(!restoreLog.contains(kPassword));
    QCOMPARE(mode(restored + QStringLiteral(".log")), 0600);

    // every table: the same rows, the same content
    QMap<QString, int> counts;
    const QMap<QString, QString> content = describe(restored, &counts);
    QCOMPARE(counts, original);
    for (auto it = originalContent.cbegin(); it != originalContent.cend(); ++it)
        QCOMPARE(content.value(it.key()), it.value());
}

void TestBackupScripts::restoreRefusesAnExistingDatabase()
{
    const QString backup = m_dir.path() + QStringLiteral("/kopia2.fbk");
    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), m_db, backup},
                       m_dir.path())
                 .status,
             0);
    const QString existing = m_dir.path() + QStringLiteral("/istniejaca.fdb");
    QVERIFY(createDatabase(existing));
    QVERIFY(runIsql({existing}, "DELETE FROM PRACOWNICY WHERE IDEMPLOYEE > 'P2';\nCOMMIT;\n").isEmpty());
    QMap<QString, int> countsBefore;
    const QMap<QString, QString> before = describe(existing, &countsBefore);
    QVERIFY(countsBefore != m_counts);
    const Run r = runScript(QStringLiteral("doRestore.sh"),
                            {QStringLiteral("SYSDBA"), QString(), backup, existing}, m_dir.path());
    QVERIFY(r.status != 0);
    // the database that was there is untouched: not replaced by the backup's content
    QMap<QString, int> countsAfter;
    QCOMPARE(describe(existing, &countsAfter), before);
    QCOMPARE(countsAfter, countsBefore);
    QVERIFY(ReadAll(existing + QStringLiteral(".log")).contains("already exists"));
}

// Blanks, quotes, ";", "$(...)" and a leading "-" are parts of one name: nothing
// runs, nothing is created besides what the names say.
void TestBackupScripts::hostileNamesStayNames()
{
    QTemporaryDir work;
    const QString wd = work.path();
    // a location that is not a database: gbak fails, no "x" anywhere
    Run r = runScript(
        QStringLiteral("doBackup.sh"),
        {QStringLiteral("SYSDBA"), QString(), QStringLiteral("a b;touch x.fdb"), QStringLiteral("k.fbk")},
        wd);
    QVERIFY(r.status != 0);
    r = runScript(
        QStringLiteral("doBackup.sh"),
        {QStringLiteral("SYSDBA"), QString(), QStringLiteral("$(touch y).fdb"), QStringLiteral("\"q\".fbk")},
        wd);
    QVERIFY(r.status != 0);
    for (const char* n : {"x", "x.fdb", "y", "y.fdb"}) {
        QVERIFY2(!QFileInfo::exists(wd + u'/' + QLatin1String(n)), n);
        QVERIFY2(!QFileInfo::exists(scriptFolder() + u'/' + QLatin1String(n)), n);
    }

    // a backup file whose name begins with "-" is a file, not a gbak switch
    r = runScript(QStringLiteral("doBackup.sh"),
                  {QStringLiteral("SYSDBA"), QString(), m_db, QStringLiteral("-v.fbk")}, wd);
    QCOMPARE(r.status, 0);
    QVERIFY(QFileInfo(wd + QStringLiteral("/-v.fbk")).size() > 0);
    // and it restores into a database whose name has quotes, blanks and ";"
    const QString odd = QStringLiteral("nowa \"baza\"; $(touch z) 'x'.fdb");
    r = runScript(QStringLiteral("doRestore.sh"),
                  {QStringLiteral("SYSDBA"), QString(), QStringLiteral("-v.fbk"), odd}, wd);
    QCOMPARE(r.status, 0);
    QVERIFY(QFileInfo(wd + u'/' + odd).isFile());
    QVERIFY(!QFileInfo::exists(wd + QStringLiteral("/z")));
}

void TestBackupScripts::wrongArgumentCount()
{
    QTemporaryDir work;
    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), m_db}, work.path()).status,
             2);
    QCOMPARE(runScript(QStringLiteral("doRestore.sh"), {}, work.path()).status, 2);
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_GUILESS_MAIN(TestBackupScripts)
#include "tst_backupscripts.moc"
