// The shipped doBackup.sh / doRestore.sh against real embedded databases.
#include "ArchiwizacjaLogic.h"
#include "BackupCheck.h"
#include "Harmonogram.h"

#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

namespace
{
// A blank, a "#" and a Polish letter make the password sensitive to missing quotes and wrong
// encoding. The logs are later searched for this exact text.
const QString kPassword = QStringLiteral("Tajne#Hasło 7");

QString scriptFolder()
{
    // The scripts are taken from the folder of the built programs, so the tests run what is
    // installed beside the tool.
    return TestEnv::binDir() + QStringLiteral("/archiwizacja");
}

QString isql()
{
    // isql-fb is tried first, since on some systems plain isql is the tool of unixODBC. Empty when
    // neither is found, which stops initTestCase.
    QString p = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    return p.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("isql")) : p;
}

// Runs isql on a script; returns its standard output.
QByteArray runIsql(const QStringList& args, const QByteArray& input, bool* ok = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // User and password go through the environment, as the scripts themselves do it.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), kPassword);
    p.setProcessEnvironment(env);
    p.start(isql(), QStringList{QStringLiteral("-q")} + args);
    p.write(input);
    // Closes isql's input, so that it ends after the last statement instead of waiting for more
    // until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Text on standard error counts as a failure even with exit code 0, because isql can go on
    // after a statement that failed.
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
    // The file is looked for as well, so a true result means that there is a database at this
    // path.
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
    // SET AUTODDL commits each definition by itself, so later statements can use the tables made
    // before. The terminator becomes ^ because the statements may contain semicolons.
    QByteArray sql = "SET SQL DIALECT 1;\nCREATE DATABASE '" + path.toUtf8() +
                     "' DEFAULT CHARACTER SET UTF8;\n"
                     "SET AUTODDL ON;\nSET TERM ^ ;\n";
    // Collects lines until the next marker line, which is itself left out.
    QByteArray statement;
    int statements = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.contains("/*")) {
            // Marker lines that follow one another directly give no empty statement. Text after
            // the last marker is not run.
            if (!statement.trimmed().isEmpty()) {
                sql += statement + "^\n";
                ++statements;
            }
            statement.clear();
        } else {
            statement += line + '\n';
        }
    }
    // So few statements mean that the file is not the complete creation script; the caller then
    // gets an empty path, as if it were not there.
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
    // A failed creation also gives an empty path, and the tests on this database are then skipped.
    return ok ? path : QString();
}

QStringList userTables(const QString& db)
{
    // System tables have another RDB$SYSTEM_FLAG. TRIM removes the blanks with which the catalogue
    // pads names, and the fixed order makes two databases comparable.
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
    // For each table the script first selects a marker line with "@@" and the name, together with
    // the row count, then the rows. The output is afterwards cut at the markers. counts must not
    // be null and should come in empty, since old entries are not cleared.
    const QStringList tables = userTables(db);
    QByteArray sql = "SET LIST ON;\n";
    for (const QString& t : tables) {
        // The name goes into the SQL without quotes, so this works for ordinary upper-case table
        // names.
        const QByteArray n = t.toUtf8();
        sql +=
            "SELECT '@@" + n + "' AS M, COUNT(*) AS N FROM " + n + ";\nSELECT * FROM " + n + " ORDER BY 1;\n";
    }
    // The generator's value uses the form of a table marker, so that the same expression finds it.
    // It comes last and closes the content of the last table.
    sql += "SELECT '@@GEN_KEY' AS M, GEN_ID(GEN_KEY, 0) AS N FROM RDB$DATABASE;\n";
    const QString out = QString::fromUtf8(runIsql({db}, sql));
    QMap<QString, QString> content;
    // SET LIST prints one column to a line, so a marker is a line "M @@PRACOWNICY" followed by "N
    // 300". Group 1 is the name, group 2 the number. Multiline mode lets ^ and $ match at the
    // lines inside the output.
    static const QRegularExpression marker(QStringLiteral("^M\\s+@@(\\S+)\\s*\\nN\\s+(-?\\d+)\\s*$"),
                                           QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = marker.globalMatch(out);
    QList<QRegularExpressionMatch> marks;
    while (it.hasNext())
        marks << it.next();
    for (int i = 0; i < marks.size(); ++i) {
        const QString name = marks[i].captured(1);
        // The rows of a table reach from the end of its marker to the start of the next one, or to
        // the end of the output for the last.
        const qsizetype end = i + 1 < marks.size() ? marks[i + 1].capturedStart() : out.size();
        (*counts)[name] = marks[i].captured(2).toInt();
        content[name] = out.mid(marks[i].capturedEnd(), end - marks[i].capturedEnd());
    }
    // The generator is no table: without this it would add one to the number of tables and its
    // value to the sum of rows. The value is kept in content instead, so a restore that lost it is
    // noticed.
    counts->remove(QStringLiteral("GEN_KEY"));
    content[QStringLiteral("GEN_KEY")] = marks.isEmpty() ? QString() : marks.constLast().captured(2);
    return content;
}

// The permission bits of a file (-1 when it is not there).
int mode(const QString& path)
{
    // The mask keeps the permission and special bits and drops the file type, so the result can be
    // compared with 0600 directly.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// status stays -1 when the script was ended by a signal or did not finish in time, so it cannot be
// mistaken for one of the scripts' own exit codes.
struct Run {
    int status = -1;
    QString log;
    QString out; // standard output: its last line is the verdict
    QString err;
    QString lastLine() const
    {
        // Empty parts are skipped, because the output ends in a line break and the last part would
        // otherwise be empty.
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.constLast();
    }
};

// Runs a shipped script the way dorvask does: empty PASSWORD, password in ISC_PASSWORD.
// extra: more environment (a value "" removes the variable).
Run runScript(const QString& script, const QStringList& args, const QString& workDir,
              const QMap<QString, QString>& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), kPassword);
    // A user name left in the developer's environment would hide a script that fails to use its
    // argument.
    env.remove(QStringLiteral("ISC_USER"));
    // Applied after the defaults, so a caller can also replace or remove ISC_PASSWORD, as the
    // scheduled run does.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    // The arguments go to the script one by one without a shell in between, so quotes and blanks
    // in them arrive unchanged.
    p.start(scriptFolder() + u'/' + script, args);
    if (!p.waitForFinished(300000))
        return {};
    // Exit codes are passed on as they are: the tests tell 2, 3 and 4 apart, for wrong arguments,
    // a damaged backup and too little space.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString(),
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Entries of a folder (files and folders), sorted.
QStringList entries(const QString& folder)
{
    // Hidden entries are included, so that a leftover whose name begins with a dot is seen too.
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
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

// The process ids of the children of `parent` that run `command` (from /proc).
QList<qint64> childrenRunning(qint64 parent, const QByteArray& command)
{
    QList<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        // "pid (comm) state ppid ..."; comm may hold blanks and ")"
        const QByteArray stat = ReadAll(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1) == command && rest.size() > 1 &&
            rest.at(1).toLongLong() == parent)
            found << pid.toLongLong();
    }
    return found;
}

// The file a backup is being written into beside its target (empty while there is none).
QString fileBeingWritten(const QString& folder, const QString& name = QStringLiteral("backup.fbk"))
{
    for (const QString& d :
         QDir(folder).entryList({QStringLiteral(".dorvask-tmp.*")}, QDir::Dirs | QDir::Hidden)) {
        const QString f = folder + u'/' + d + u'/' + name;
        if (QFileInfo::exists(f))
            return f;
    }
    return {};
}

// The process to stop once the script's gbak writes `name` in its private folder: the
// script itself, or its gbak; 0 when the script ended first.
qint64 VictimOnceWriting(QProcess& p, const QString& folder, const QString& name, bool script)
{
    qint64 victim = 0;
    while (victim == 0 && p.state() == QProcess::Running) {
        if (!fileBeingWritten(folder, name).isEmpty()) {
            if (script) {
                victim = p.processId();
            } else {
                const QList<qint64> gbak = childrenRunning(p.processId(), "gbak");
                victim = gbak.isEmpty() ? 0 : gbak.constFirst();
            }
        }
        if (victim == 0)
            QThread::msleep(1); // polling for the file, not a time margin
    }
    return victim;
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
    void backupIsVerified_data();
    void backupIsVerified();
    void verificationCanBeTurnedOff();
    void rowCountsAcrossProgressLines_data();
    void rowCountsAcrossProgressLines();
    void interruptedBackupKeepsThePrevious_data();
    void interruptedBackupKeepsThePrevious();
    void failedBackupKeepsThePrevious();
    void interruptedRestoreLeavesNoDatabase();
    void unwritableFolderIsReported();
    void drill_data();
    void drill();
    void drillThroughTheTool();
    void staleScratchFoldersOfOwnPatternOnly();
    void notEnoughSpaceWritesNothing();
    void noCredentialsOnCommandLines();
    void retentionDeletesOnlyDatedBackups();
    void scheduledRun();
    void scheduledRunWithoutItsFolder();

private:
    // TMPDIR of the scripts: each run's scratch database goes there
    QMap<QString, QString> scratchEnv() const { return {{QStringLiteral("TMPDIR"), m_tmp.path()}}; }
    QString verifiedBackup(); // a checked backup of m_db with its log
    // A database whose tables hold 0 … 250,000 rows, its backup and that run's output.
    bool sizedBackup(QString* backup, Run* run);
    QString m_sizedBackup;
    QString m_sizedDb;
    Run m_sizedRun;
    Run m_sizedCheck;
    QTemporaryDir m_tmp;
    QTemporaryDir m_dir;
    QString m_db;
    QMap<QString, int> m_counts;
    QMap<QString, QString> m_content;
    QString m_organizerDb;
};

void TestBackupScripts::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the other tests, which would be of no
    // use without isql or the reference database.
    QVERIFY2(!isql().isEmpty(), "isql-fb is needed");
    // the usual mask, which leaves new files readable by all: the scripts set their own
    ::umask(022);
    // Checks the execute right as well as the presence, since the scripts are started directly.
    QVERIFY(QFileInfo(scriptFolder() + QStringLiteral("/doBackup.sh")).isExecutable());
    QVERIFY(QFileInfo(scriptFolder() + QStringLiteral("/doRestore.sh")).isExecutable());
    // The blank in the name is wanted: it takes part in each use of this database and shows a path
    // left without quotes.
    m_db = m_dir.path() + QStringLiteral("/baza firmy.fdb");
    QVERIFY(createDatabase(m_db));
    m_content = describe(m_db, &m_counts);
    // Tests describe as much as the database: the empty table must be listed too, and the
    // generator must not be.
    QCOMPARE(m_counts.keys(), QStringList({"NOTATKI", "PRACOWNICY", "PUSTA", "ZLECENIA"}));
    QCOMPARE(m_counts.value(QStringLiteral("PRACOWNICY")), 300);
    QCOMPARE(m_counts.value(QStringLiteral("NOTATKI")), 100);
    // The last row of the loop, with Polish letters, so the content was read to the end and in the
    // right encoding.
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
    // The reference database was described once in initTestCase; the organizer's is described
    // here, which also fills original.
    const QMap<QString, QString> originalContent = organizer ? describe(db, &original) : m_content;
    if (!organizer)
        original = m_counts;
    if (organizer) {
        // Guards against a creation script that ran but made few tables, with which the comparison
        // below would prove little.
        QVERIFY(original.size() > 20);
        QCOMPARE(original.value(QStringLiteral("PROJECTS")), 40);
    }
    const QString name = QFileInfo(db).completeBaseName();
    const QString backup = m_dir.path() + QStringLiteral("/archiwum_") + name + QStringLiteral(".fbk");
    // With no target given yet the proposal lies beside the database: "baza firmy.fdb" leads to
    // "odtworzone_baza firmy.fdb".
    const QString restored = ProposeRestoreTarget(db, backup, QString());
    QCOMPARE(restored, m_dir.path() + QStringLiteral("/odtworzone_") + name + QStringLiteral(".fdb"));

    // a log left from an earlier run, readable by all
    QVERIFY(WriteAll(backup + QStringLiteral(".log"), "stary log"));
    // A umask affects new files only. Starting with an existing log of mode 0644 shows that the
    // script also narrows a file that was there before.
    QVERIFY(::chmod(QFile::encodeName(backup + QStringLiteral(".log")).constData(), 0644) == 0);
    QVERIFY(CheckBackup({db, QStringLiteral("SYSDBA"), kPassword, backup}, scriptFolder()).accepted());
    // Returns once the script is started, not when it is done, hence the wait for the log.
    QVERIFY(StartBackupScript(scriptFolder(), {db, QStringLiteral("SYSDBA"), kPassword, backup}));
    QVERIFY(waitForLogEnd(backup + QStringLiteral(".log")));
    const QString backupLog = QString::fromUtf8(ReadAll(backup + QStringLiteral(".log")));
    QVERIFY2(backupLog.contains(QStringLiteral("kod wyjścia gbak: 0")), qPrintable(backupLog));
    QVERIFY(!backupLog.contains(kPassword));
    QVERIFY(QFileInfo(backup).size() > 0);
    // the whole database and its log: for the owner only
    QCOMPARE(mode(backup), 0600);
    QCOMPARE(mode(backup + QStringLiteral(".log")), 0600);

    // The same order as in the window: the values are checked first, and the script is started
    // with the values just accepted.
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
    // Comparing the whole maps also finds a table that is missing or was added. The loop after it
    // compares the rows and the generator's value.
    QCOMPARE(counts, original);
    for (auto it = originalContent.cbegin(); it != originalContent.cend(); ++it)
        QCOMPARE(content.value(it.key()), it.value());
}

void TestBackupScripts::restoreRefusesAnExistingDatabase()
{
    const QString backup = m_dir.path() + QStringLiteral("/kopia2.fbk");
    // The backup holds the complete reference database, so it differs from the reduced one that is
    // to be overwritten.
    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), m_db, backup},
                       m_dir.path())
                 .status,
             0);
    const QString existing = m_dir.path() + QStringLiteral("/istniejaca.fdb");
    QVERIFY(createDatabase(existing));
    // The comparison is one of text: P0, P1, P2, P10 to P19 and P100 to P199 remain, 113 of 300
    // rows. The output is empty because neither statement returns rows.
    QVERIFY(runIsql({existing}, "DELETE FROM PRACOWNICY WHERE IDEMPLOYEE > 'P2';\nCOMMIT;\n").isEmpty());
    QMap<QString, int> countsBefore;
    const QMap<QString, QString> before = describe(existing, &countsBefore);
    // Makes sure that the two databases differ; otherwise a replaced database would look
    // untouched.
    QVERIFY(countsBefore != m_counts);
    const Run r = runScript(QStringLiteral("doRestore.sh"),
                            {QStringLiteral("SYSDBA"), QString(), backup, existing}, m_dir.path());
    QVERIFY(r.status != 0);
    // the database that was there is untouched: not replaced by the backup's content
    QMap<QString, int> countsAfter;
    QCOMPARE(describe(existing, &countsAfter), before);
    QCOMPARE(countsAfter, countsBefore);
    // The refusal is gbak's own and ends up in the log beside the target.
    QVERIFY(ReadAll(existing + QStringLiteral(".log")).contains("already exists"));
}

// Blanks, quotes, ";", "$(...)" and a leading "-" are parts of one name: nothing
// runs, nothing is created besides what the names say.
void TestBackupScripts::hostileNamesStayNames()
{
    QTemporaryDir work;
    // A folder of its own, empty at the start, so a file created by a name taken for a command
    // would be seen here.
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
    // These are the files that the touch commands inside the names would create. The script folder
    // is searched too, in case a script changes its working folder.
    for (const char* n : {"x", "x.fdb", "y", "y.fdb"}) {
        QVERIFY2(!QFileInfo::exists(wd + u'/' + QLatin1String(n)), n);
        QVERIFY2(!QFileInfo::exists(scriptFolder() + u'/' + QLatin1String(n)), n);
    }

    // a backup file whose name begins with "-" is a file, not a gbak switch
    r = runScript(QStringLiteral("doBackup.sh"),
                  {QStringLiteral("SYSDBA"), QString(), m_db, QStringLiteral("-v.fbk")}, wd);
    // The name is relative, so it also shows that the script passes it in a form that gbak does
    // not read as a switch.
    QCOMPARE(r.status, 0);
    QVERIFY(QFileInfo(wd + QStringLiteral("/-v.fbk")).size() > 0);
    // and it restores into a database whose name has quotes, blanks and ";"
    const QString odd = QStringLiteral("nowa \"baza\"; $(touch z) 'x'.fdb");
    r = runScript(QStringLiteral("doRestore.sh"),
                  {QStringLiteral("SYSDBA"), QString(), QStringLiteral("-v.fbk"), odd}, wd);
    QCOMPARE(r.status, 0);
    // The file bears the odd name literally, quotes and "$(...)" included; "z" would exist if the
    // shell had evaluated it.
    QVERIFY(QFileInfo(wd + u'/' + odd).isFile());
    QVERIFY(!QFileInfo::exists(wd + QStringLiteral("/z")));
}

void TestBackupScripts::wrongArgumentCount()
{
    QTemporaryDir work;
    // Two arguments instead of four. Exit code 2 is kept for a wrong call, and nothing may be
    // written before the count is checked.
    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), m_db}, work.path()).status,
             2);
    QCOMPARE(runScript(QStringLiteral("doRestore.sh"), {}, work.path()).status, 2);
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestBackupScripts::backupIsVerified_data()
{
    QTest::addColumn<bool>("organizer");
    QTest::newRow("database of several tables") << false;
    QTest::newRow("organizer database") << true;
}

// After gbak the backup is restored into a scratch database and compared table by
// table; the log has a line per table and the verdict, the scratch folder is gone.
void TestBackupScripts::backupIsVerified()
{
    QFETCH(bool, organizer);
    if (organizer && m_organizerDb.isEmpty())
        QSKIP("the organizer's creation script is not there yet");
    const QString db = organizer ? m_organizerDb : m_db;
    QMap<QString, int> counts;
    // Counted just before the backup, so that the numbers in the log are compared with the
    // database as it is now.
    describe(db, &counts);
    const QString backup = m_dir.path() + QStringLiteral("/sprawdzona_") + QFileInfo(db).completeBaseName() +
                           QStringLiteral(".fbk");
    const Run r = runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), db, backup},
                            m_dir.path(), scratchEnv());
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    // For the reference database the sum is 300 + 300 + 100 + 0 = 700 rows in 4 tables.
    int rows = 0;
    for (int n : std::as_const(counts))
        rows += n;
    QCOMPARE(r.lastLine(),
             QStringLiteral("Kopia bazy danych została zapisana i sprawdzona: %1 tabel, %2 wierszy.")
                 .arg(counts.size())
                 .arg(rows));
    const QString log = QString::fromUtf8(ReadAll(backup + QStringLiteral(".log")));
    // %2 occurs twice and both places get the same number: the rows in the backup have to equal
    // the rows after the restore. The empty table needs its line as well.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        QVERIFY2(log.contains(QStringLiteral("\n    %1: %2 wierszy w kopii, %2 po odtworzeniu\n")
                                  .arg(it.key())
                                  .arg(it.value())),
                 qPrintable(it.key()));
    QVERIFY(log.contains(
        QStringLiteral("Kopia sprawdzona: poprawna (%1 tabel, %2 wierszy)").arg(counts.size()).arg(rows)));
    // The checksum is computed again here over the finished file, so the log must describe the
    // backup as it lies on disk.
    QFile f(backup);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(log.contains(
        QStringLiteral("Suma kontrolna SHA-256: ") +
        QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex())));
    QVERIFY(!log.contains(kPassword));
    // The scratch database was below m_tmp, the TMPDIR of the run; it has to be gone after a
    // success too.
    QCOMPARE(entries(m_tmp.path()), QStringList());
}

void TestBackupScripts::verificationCanBeTurnedOff()
{
    const QString backup = m_dir.path() + QStringLiteral("/bez_sprawdzenia.fbk");
    QMap<QString, QString> env = scratchEnv();
    // The value "0" turns the check off. It is passed on as a real value, since only an empty one
    // makes runScript remove the variable.
    env.insert(QStringLiteral("PLENMARK_BACKUP_VERIFY"), QStringLiteral("0"));
    const Run r = runScript(QStringLiteral("doBackup.sh"),
                            {QStringLiteral("SYSDBA"), QString(), m_db, backup}, m_dir.path(), env);
    QCOMPARE(r.status, 0);
    // The verdict must not say "sprawdzona" when nothing was checked; the log has gbak's exit code
    // but no result of a check.
    QCOMPARE(r.lastLine(), QStringLiteral("Kopia bazy danych została zapisana w pliku: ") + backup);
    const QByteArray log = ReadAll(backup + QStringLiteral(".log"));
    QVERIFY(log.contains("kod wyjścia gbak: 0"));
    QVERIFY(!log.contains("Kopia sprawdzona"));
}

namespace
{
// Tables of these sizes around gbak's progress interval of 10,000 rows.
const QList<int> kSizes = {0, 1, 9999, 10000, 10001, 250000};
} // namespace

bool TestBackupScripts::sizedBackup(QString* backup, Run* run)
{
    if (m_sizedBackup.isEmpty()) {
        const QString db = m_dir.path() + QStringLiteral("/rozmiary.fdb");
        m_sizedDb = db;
        // one table filled by a loop, the others copied from it
        QByteArray sql = "CREATE DATABASE '" + db.toUtf8() + "';\n";
        for (int n : kSizes)
            sql += "CREATE TABLE T" + QByteArray::number(n) + " (ID INTEGER);\n";
        sql += "COMMIT;\nSET TERM ^ ;\n"
               "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
               "  WHILE (I < 250000) DO BEGIN INSERT INTO T250000 VALUES (:I); I = I + 1; END\n"
               "END^\nSET TERM ; ^\n";
        for (int n : kSizes)
            if (n > 0 && n < 250000)
                sql += "INSERT INTO T" + QByteArray::number(n) + " SELECT FIRST " + QByteArray::number(n) +
                       " ID FROM T250000;\n";
        sql += "COMMIT;\n";
        bool ok = false;
        runIsql({}, sql, &ok);
        if (!ok)
            return false;
        const QString file = m_dir.path() + QStringLiteral("/rozmiary.fbk");
        m_sizedRun = runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), db, file},
                               m_dir.path(), scratchEnv());
        m_sizedCheck = runScript(QStringLiteral("doCheck.sh"), {QStringLiteral("SYSDBA"), QString(), file},
                                 m_dir.path(), scratchEnv());
        m_sizedBackup = file;
    }
    *backup = m_sizedBackup;
    *run = m_sizedRun;
    return true;
}

void TestBackupScripts::rowCountsAcrossProgressLines_data()
{
    QTest::addColumn<int>("rows");
    for (int n : kSizes)
        QTest::addRow("%d rows", n) << n;
}

// gbak reports a table's rows every 10,000 and then its total: the total is what the
// restored table is compared with, after the backup and in "Sprawdź kopię".
void TestBackupScripts::rowCountsAcrossProgressLines()
{
    QFETCH(int, rows);
    QString backup;
    Run r;
    QVERIFY(sizedBackup(&backup, &r));
    int total = 0;
    for (int n : kSizes)
        total += n;
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QCOMPARE(r.lastLine(),
             QStringLiteral("Kopia bazy danych została zapisana i sprawdzona: %1 tabel, %2 wierszy.")
                 .arg(kSizes.size())
                 .arg(total));
    QCOMPARE(m_sizedCheck.status, 0);
    QCOMPARE(m_sizedCheck.lastLine(),
             QStringLiteral("Kopia bazy danych została sprawdzona i jest poprawna: %1 tabel, %2 wierszy.")
                 .arg(kSizes.size())
                 .arg(total));
    const QString line = QStringLiteral("\n    T%1: %1 wierszy w kopii, %1 po odtworzeniu\n").arg(rows);
    QVERIFY2(QString::fromUtf8(ReadAll(backup + QStringLiteral(".log"))).contains(line), qPrintable(line));
    QVERIFY2(QString::fromUtf8(ReadAll(backup + QStringLiteral(".check.log"))).contains(line),
             qPrintable(line));
}

void TestBackupScripts::interruptedBackupKeepsThePrevious_data()
{
    QTest::addColumn<QString>("whom"); // "gbak" or "script"
    QTest::addColumn<int>("signal");
    QTest::newRow("gbak killed") << "gbak" << int(SIGKILL);
    QTest::newRow("script terminated") << "script" << int(SIGTERM);
    QTest::newRow("script hung up") << "script" << int(SIGHUP);
}

// A backup under the name of an earlier one is stopped while gbak writes: the earlier
// backup and its log stay byte for byte and still restore, the run says so, and
// nothing of it stays in the folder but its log.
void TestBackupScripts::interruptedBackupKeepsThePrevious()
{
    QFETCH(QString, whom);
    QFETCH(int, signal);
    QString sized;
    Run ignored;
    QVERIFY(sizedBackup(&sized, &ignored)); // the database that takes gbak a while
    QTemporaryDir folder;
    const QString backup = folder.path() + QStringLiteral("/kopia.fbk");
    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), m_db, backup},
                       folder.path(), scratchEnv())
                 .status,
             0);
    const QByteArray before = ReadAll(backup);
    const QByteArray logBefore = ReadAll(backup + QStringLiteral(".log"));
    QVERIFY(!before.isEmpty() && !logBefore.isEmpty());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), kPassword);
    env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
    // a gbak killed while it holds the engine's shared lock table leaves it locked: the
    // run has a lock folder of its own (no other process has the database open), so that
    // the other tests' engines go on
    QTemporaryDir lockFolder;
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(scriptFolder() + QStringLiteral("/doBackup.sh"),
            {QStringLiteral("SYSDBA"), QString(), m_sizedDb, backup});
    QVERIFY(p.waitForStarted());
    // the new backup's file is there: stop its gbak (or the script) now
    const qint64 victim =
        VictimOnceWriting(p, folder.path(), QStringLiteral("backup.fbk"), whom == QLatin1String("script"));
    QVERIFY2(victim != 0, "the backup ended before it could be stopped");
    QCOMPARE(::kill(pid_t(victim), signal), 0);
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0,
             qPrintable(out + QString::fromUtf8(ReadAll(backup + QStringLiteral(".log")))));
    if (whom == QLatin1String("script"))
        QCOMPARE(p.exitCode(), 130);
    const QString kept = QStringLiteral(" Poprzednia kopia w pliku %1 pozostała bez zmian.").arg(backup);
    QVERIFY2(out.contains(kept), qPrintable(out));

    QVERIFY(ReadAll(backup) == before);
    QVERIFY(ReadAll(backup + QStringLiteral(".log")) == logBefore);
    QCOMPARE(entries(folder.path()), QStringList({"kopia.fbk", "kopia.fbk.failed.log", "kopia.fbk.log"}));
    QCOMPARE(entries(m_tmp.path()), QStringList());
    // and it still restores, matching what was recorded when it was made
    const Run check = runScript(QStringLiteral("doCheck.sh"), {QStringLiteral("SYSDBA"), QString(), backup},
                                folder.path(), scratchEnv());
    QCOMPARE(check.status, 0);
    QCOMPARE(check.lastLine(),
             QStringLiteral("Kopia bazy danych została sprawdzona i jest poprawna: 4 tabel, 700 wierszy."));
}

// A backup that fails, or does not pass its check, leaves the earlier one in place;
// the next good backup replaces it and the log of the failure goes.
void TestBackupScripts::failedBackupKeepsThePrevious()
{
    QTemporaryDir folder;
    const QString backup = folder.path() + QStringLiteral("/kopia.fbk");
    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), m_db, backup},
                       folder.path(), scratchEnv())
                 .status,
             0);
    const QByteArray before = ReadAll(backup);
    const QByteArray logBefore = ReadAll(backup + QStringLiteral(".log"));
    const Run r =
        runScript(QStringLiteral("doBackup.sh"),
                  {QStringLiteral("SYSDBA"), QString(), m_dir.path() + QStringLiteral("/brak.fdb"), backup},
                  folder.path(), scratchEnv());
    QCOMPARE(r.status, 1);
    QCOMPARE(r.lastLine(),
             QStringLiteral("Nie udało się utworzyć kopii bazy danych (kod 1). Poprzednia kopia w "
                            "pliku %1 pozostała bez zmian. Szczegóły w pliku: %1.failed.log")
                 .arg(backup));
    QVERIFY(ReadAll(backup) == before);
    QVERIFY(ReadAll(backup + QStringLiteral(".log")) == logBefore);
    QVERIFY(ReadAll(backup + QStringLiteral(".failed.log")).contains("kod wyjścia gbak: 1"));
    QCOMPARE(mode(backup + QStringLiteral(".failed.log")), 0600);
    QCOMPARE(entries(folder.path()), QStringList({"kopia.fbk", "kopia.fbk.failed.log", "kopia.fbk.log"}));

    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), m_db, backup},
                       folder.path(), scratchEnv())
                 .status,
             0);
    QCOMPARE(entries(folder.path()), QStringList({"kopia.fbk", "kopia.fbk.log"}));
    QVERIFY(ReadAll(backup + QStringLiteral(".log")) != logBefore);
}

// A restore killed while gbak builds the new database leaves no file of that name
// (nor any temporary one); the next restore to it succeeds.
void TestBackupScripts::interruptedRestoreLeavesNoDatabase()
{
    QString sized;
    Run ignored;
    QVERIFY(sizedBackup(&sized, &ignored));
    QTemporaryDir folder;
    const QString target = folder.path() + QStringLiteral("/nowa.fdb");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), kPassword);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(scriptFolder() + QStringLiteral("/doRestore.sh"),
            {QStringLiteral("SYSDBA"), QString(), sized, target});
    QVERIFY(p.waitForStarted());
    const qint64 victim = VictimOnceWriting(p, folder.path(), QStringLiteral("restore.fdb"), false);
    QVERIFY2(victim != 0, "the restore ended before it could be stopped");
    QCOMPARE(::kill(pid_t(victim), SIGKILL), 0);
    QVERIFY(p.waitForFinished(120000));
    QVERIFY(p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0);
    QCOMPARE(entries(folder.path()), QStringList({"nowa.fdb.log"}));
    QVERIFY(ReadAll(target + QStringLiteral(".log")).contains("kod wyjścia gbak: 137"));

    const Run again = runScript(QStringLiteral("doRestore.sh"),
                                {QStringLiteral("SYSDBA"), QString(), sized, target}, folder.path());
    QCOMPARE(again.status, 0);
    QCOMPARE(entries(folder.path()), QStringList({"nowa.fdb", "nowa.fdb.log"}));
    QMap<QString, int> counts;
    describe(target, &counts);
    QCOMPARE(counts.value(QStringLiteral("T250000")), 250000);
}

// Started by hand into a folder that cannot take the file, the scripts say so, with
// the reason in the user's data folder or beside the new database.
void TestBackupScripts::unwritableFolderIsReported()
{
    QTemporaryDir home;
    QVERIFY(WriteAll(home.path() + QStringLiteral("/plik"), "zwykły plik"));
    QMap<QString, QString> env = scratchEnv();
    env.insert(QStringLiteral("PLENMARK_DATA_ROOT"), home.path() + QStringLiteral("/data"));
    const QString folder = home.path() + QStringLiteral("/plik");
    Run r = runScript(QStringLiteral("doBackup.sh"),
                      {QStringLiteral("SYSDBA"), QString(), m_db, folder + QStringLiteral("/kopia.fbk")},
                      home.path(), env);
    QCOMPARE(r.status, 5);
    const QString text =
        QStringLiteral("Nie udało się utworzyć kopii bazy danych: nie można zapisywać w folderze %1.")
            .arg(folder);
    QCOMPARE(r.lastLine(), text);
    QVERIFY(ReadAll(home.path() + QStringLiteral("/data/Quillbyte/Archiwizacja/backup.failed.log"))
                .contains(text.toUtf8()));

    const QString backup = verifiedBackup();
    QVERIFY(!backup.isEmpty());
    const QString missing = home.path() + QStringLiteral("/brak");
    r = runScript(QStringLiteral("doRestore.sh"),
                  {QStringLiteral("SYSDBA"), QString(), backup, missing + QStringLiteral("/nowa.fdb")},
                  home.path(), env);
    QCOMPARE(r.status, 5);
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(ReadAll(home.path() + QStringLiteral("/data/Quillbyte/Archiwizacja/restore.log"))
                .contains(QStringLiteral("nie można zapisywać w folderze %1.").arg(missing).toUtf8()));
}

QString TestBackupScripts::verifiedBackup()
{
    const QString backup = m_dir.path() + QStringLiteral("/do_sprawdzenia.fbk");
    // Made by the first caller and then shared. Tests that damage a backup work on a copy of it.
    if (!QFileInfo::exists(backup)) {
        const Run r =
            runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), m_db, backup},
                      m_dir.path(), scratchEnv());
        // An empty name tells the caller that the backup could not be made.
        if (r.status != 0)
            return {};
    }
    return backup;
}

void TestBackupScripts::drill_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("verdict"); // "" for a good backup; "*" for any damage
    QTest::newRow("good backup")
        << "none"
        << "Kopia bazy danych została sprawdzona i jest poprawna: 4 tabel, 700 wierszy.";
    QTest::newRow("one byte changed in the middle") << "flip"
                                                    << "*";
    // A file cut short has a message that is known beforehand. A changed byte may hit any part of
    // the format, so that row uses "*".
    QTest::newRow("truncated") << "truncate"
                               << "Kopia bazy danych jest uszkodzona: Backup incomplete.";
    // The number is raised in the record, not in the backup: restoring gives 300 rows where the
    // record says 301.
    QTest::newRow("row count differs from the record")
        << "count"
        << "Kopia bazy danych jest uszkodzona: PRACOWNICY (300 zamiast 301 wierszy).";
    // %1 becomes the path of the copy, which is known only when the test runs.
    QTest::newRow("record of the backup missing")
        << "nolog"
        << "Kopia bazy danych jest uszkodzona: brak zapisanej liczby wierszy tabel kopii (%1.log).";
}

// "Sprawdź kopię" on a copy of a checked backup, damaged in several ways: the
// verdict names what differs, the exit status says it, no scratch database stays
// and the live database is untouched.
void TestBackupScripts::drill()
{
    QFETCH(QString, damage);
    QFETCH(QString, verdict);
    const QString source = verifiedBackup();
    QVERIFY(!source.isEmpty());
    QTemporaryDir work;
    const QString backup = work.path() + QStringLiteral("/kopia.fbk");
    // The shared backup stays as it is. Its log is read separately, because the check takes the
    // recorded row counts from it.
    QVERIFY(QFile::copy(source, backup));
    QByteArray log = ReadAll(source + QStringLiteral(".log"));
    QByteArray bytes = ReadAll(backup);
    if (damage == QLatin1String("flip")) {
        // An exclusive or with a value other than zero is sure to change the byte, whatever it
        // was.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
        QVERIFY(WriteAll(backup, bytes));
    } else if (damage == QLatin1String("truncate")) {
        // Keeps the first two thirds of the file, so the beginning is still that of a proper
        // backup.
        QVERIFY(WriteAll(backup, bytes.left(bytes.size() * 2 / 3)));
    } else if (damage == QLatin1String("count")) {
        const QByteArray line = "writing data for table PRACOWNICY\ngbak:300 records written";
        // If gbak worded this line differently, replace would change nothing and the copy would
        // pass as good; this check reports that case itself.
        QVERIFY(log.contains(line));
        log.replace(line, "writing data for table PRACOWNICY\ngbak:301 records written");
    }
    // Without the log beside the copy there is nothing to compare the restored rows with, and that
    // has to count as damage, not as success.
    if (damage != QLatin1String("nolog"))
        QVERIFY(WriteAll(backup + QStringLiteral(".log"), log));
    QMap<QString, int> liveBefore;
    // Taken before the check and compared at the end: a restore that went into the live database
    // would show here.
    const QMap<QString, QString> live = describe(m_db, &liveBefore);

    const Run r = runScript(QStringLiteral("doCheck.sh"), {QStringLiteral("SYSDBA"), QString(), backup},
                            work.path(), scratchEnv());
    const QString checkLog = backup + QStringLiteral(".check.log");
    if (damage == QLatin1String("none")) {
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lastLine(), verdict);
    } else {
        // Status 3 means that the check was carried out and found the backup damaged, so it
        // differs from a wrong call.
        QCOMPARE(r.status, 3);
        // A bad verdict ends with the path of the check's log. The good one has no such ending and
        // is compared as a whole.
        const QString details = QStringLiteral(" Szczegóły w pliku: ") + checkLog;
        QVERIFY2(r.lastLine().endsWith(details), qPrintable(r.lastLine()));
        if (verdict == QLatin1String("*"))
            QVERIFY2(r.lastLine().startsWith(QStringLiteral("Kopia bazy danych jest uszkodzona: ")),
                     qPrintable(r.lastLine()));
        else
            QCOMPARE(r.lastLine(),
                     (verdict.contains(QLatin1String("%1")) ? verdict.arg(backup) : verdict) + details);
        QVERIFY(ReadAll(checkLog).contains("Kopia sprawdzona: USZKODZONA: "));
    }
    QCOMPARE(mode(checkLog), 0600);
    // Holds for the damaged copies too: a restore that breaks off must not leave its scratch
    // folder behind.
    QCOMPARE(entries(m_tmp.path()), QStringList());
    QMap<QString, int> liveAfter;
    QCOMPARE(describe(m_db, &liveAfter), live);
}

// The window's way: TBackupCheck runs doCheck.sh and reports without blocking.
void TestBackupScripts::drillThroughTheTool()
{
    const QString backup = verifiedBackup();
    QVERIFY(!backup.isEmpty());
    // TBackupCheck takes no environment from its caller, so the variable is set in this process
    // and inherited by the script. It is removed again below for the tests that follow.
    qputenv("TMPDIR", m_tmp.path().toUtf8());
    QVERIFY(TBackupCheck::Check(backup, QStringLiteral("SYSDBA"), kPassword, scriptFolder()).accepted());
    // This file does not exist either, but the message is about the ending, so the name is checked
    // before the disk.
    QCOMPARE(TBackupCheck::Check(backup + QStringLiteral(".nie"), QStringLiteral("SYSDBA"), kPassword,
                                 scriptFolder())
                 .message,
             QStringLiteral("Niepoprawna nazwa pliku archiwum. Plik musi posiadać rozszerzenie .fbk"));
    TBackupCheck check;
    // Connected before the start, so that the result cannot be missed however soon it comes.
    QSignalSpy done(&check, &TBackupCheck::finished);
    QVERIFY(check.start(scriptFolder(), QStringLiteral("SYSDBA"), kPassword, backup));
    // start returns while the script is still running; the result arrives through the event loop
    // that wait turns.
    QVERIFY(check.running());
    QVERIFY(done.wait(120000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(done.at(0).at(1).toString(),
             QStringLiteral("Kopia bazy danych została sprawdzona i jest poprawna: 4 tabel, 700 wierszy."));
    qunsetenv("TMPDIR");
    QCOMPARE(entries(m_tmp.path()), QStringList());
}

// A scratch folder of a run that was killed goes with the next run; a folder of a
// run still going and other folders stay.
void TestBackupScripts::staleScratchFoldersOfOwnPatternOnly()
{
    const QString backup = verifiedBackup();
    QVERIFY(!backup.isEmpty());
    // the id of a process that has ended
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    // Read while the process object is started; QProcess gives 0 once the process has finished.
    const qint64 gonePid = gone.processId();
    QVERIFY(gonePid > 1);
    // Waiting also collects the ended child, after which its id no longer belongs to a process.
    QVERIFY(gone.waitForFinished());
    // The names match the scripts' own pattern except for the third. Stale and running differ just
    // in the pid file, and other has the dead id but a foreign name.
    const QString stale = m_tmp.path() + QStringLiteral("/dorvask-check.killed");
    const QString running = m_tmp.path() + QStringLiteral("/dorvask-check.running");
    const QString other = m_tmp.path() + QStringLiteral("/inny-folder");
    for (const QString& d : {stale, running, other})
        QVERIFY(QDir().mkpath(d));
    QVERIFY(WriteAll(stale + QStringLiteral("/check.fdb"), "x"));
    QVERIFY(WriteAll(stale + QStringLiteral("/pid"), QByteArray::number(gonePid)));
    // The id of this test program, which is certain to be alive while the script runs.
    QVERIFY(
        WriteAll(running + QStringLiteral("/pid"), QByteArray::number(QCoreApplication::applicationPid())));
    QVERIFY(WriteAll(other + QStringLiteral("/pid"), QByteArray::number(gonePid)));
    const Run r = runScript(QStringLiteral("doCheck.sh"), {QStringLiteral("SYSDBA"), QString(), backup},
                            m_dir.path(), scratchEnv());
    QCOMPARE(r.status, 0);
    // The killed run's folder is gone, and so is the one this run made for itself.
    QCOMPARE(entries(m_tmp.path()), QStringList({"dorvask-check.running", "inny-folder"}));
    // Removed here, because other tests expect m_tmp to be empty.
    QDir(running).removeRecursively();
    QDir(other).removeRecursively();
}

// The estimate of the database's size is set far beyond any disk: the script stops
// before it writes anything.
void TestBackupScripts::notEnoughSpaceWritesNothing()
{
    QTemporaryDir target;
    const QString backup = target.path() + QStringLiteral("/za_duza.fbk");
    QMap<QString, QString> env = scratchEnv();
    env.insert(QStringLiteral("PLENMARK_BACKUP_ESTIMATE"), QStringLiteral("1000000000000000000"));
    const Run r = runScript(QStringLiteral("doBackup.sh"),
                            {QStringLiteral("SYSDBA"), QString(), m_db, backup}, m_dir.path(), env);
    // Status 4 is the code for too little space. The verdict goes to standard error here, not to
    // the last line of the output.
    QCOMPARE(r.status, 4);
    const QString prefix =
        QStringLiteral("Za mało miejsca na dysku w folderze %1: potrzeba ").arg(target.path());
    // The number of megabytes between the start and the end of the message is not fixed, so the
    // two parts are compared separately.
    QVERIFY2(r.err.startsWith(prefix), qPrintable(r.err));
    QVERIFY(r.err.trimmed().endsWith(QStringLiteral(" MB. Kopia bazy danych nie została utworzona.")));
    // Not even a log is written, so the folder stays as empty as it was made.
    QCOMPARE(entries(target.path()), QStringList());
    QCOMPARE(entries(m_tmp.path()), QStringList());

    // the real estimate (page size × pages) of this small database fits
    env.remove(QStringLiteral("PLENMARK_BACKUP_ESTIMATE"));
    QCOMPARE(runScript(QStringLiteral("doBackup.sh"), {QStringLiteral("SYSDBA"), QString(), m_db, backup},
                       m_dir.path(), env)
                 .status,
             0);
}

// gbak and isql get the credentials from the environment only: no script passes a
// user or password switch, or the password variable, on a command line.
void TestBackupScripts::noCredentialsOnCommandLines()
{
    // Word boundaries keep longer names that merely contain gbak or isql from matching.
    static const QRegularExpression tool(QStringLiteral("\\b(gbak|isql|bk_isql)\\b"));
    // Covers the switches for user and password with their short forms, the variable ISC_PASSWORD,
    // and $2, the script argument in which a password would come. The boundary keeps $20 and the
    // like out.
    static const QRegularExpression credential(
        QStringLiteral("(^|\\s)-(u|us|use|user|p|pa|pas|pass|passw|passwo|passwor|password)(\\s|$)|ISC_"
                       "PASSWORD|\\$2\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const char* name :
         {"doBackup.sh", "doRestore.sh", "doCheck.sh", "doScheduledBackup.sh", "backupVerify.sh"}) {
        const QString text = QString::fromUtf8(ReadAll(scriptFolder() + u'/' + QLatin1String(name)));
        QVERIFY2(!text.isEmpty(), name);
        int calls = 0;
        for (const QString& line : text.split(u'\n')) {
            // Comment lines may name the tools freely. The check goes line by line, so it sees the
            // switches that stand on the same line as the tool.
            if (line.trimmed().startsWith(u'#') || !tool.match(line).hasMatch())
                continue;
            ++calls;
            QVERIFY2(!credential.match(line).hasMatch(),
                     qPrintable(QLatin1String(name) + QStringLiteral(": ") + line));
        }
        // the others run gbak and isql through these
        if (qstrcmp(name, "doCheck.sh") != 0 && qstrcmp(name, "doScheduledBackup.sh") != 0)
            QVERIFY2(calls > 0, name);
    }
}

// Five dated backups, keep three: the two oldest go with their logs; files of other
// names in the folder stay.
void TestBackupScripts::retentionDeletesOnlyDatedBackups()
{
    QTemporaryDir folder;
    const QStringList dated = {"baza-20240101-0200.fbk", "baza-20240102-0200.fbk", "baza-20240103-0200.fbk",
                               "baza-20240104-0200.fbk", "baza-20240105-0200.fbk"};
    // Each name misses the pattern in one point: an added ending, no date, another base, a date of
    // seven digits, a letter in front, or the ending .fdb. Most bear an older date than the dated
    // backups and would be deleted first if they matched.
    const QStringList others = {"baza-20230101-0200.fbk.bak", "baza.fbk",    "inna-20230101-0200.fbk",
                                "baza-2023010-0200.fbk",      "notatki.txt", "xbaza-20230101-0200.fbk",
                                "baza-20230101-0200.fdb"};
    for (const QString& n : dated + others)
        QVERIFY(WriteAll(folder.path() + u'/' + n, "x"));
    QVERIFY(WriteAll(folder.path() + QStringLiteral("/baza-20240101-0200.fbk.log"), "log"));
    // A folder with a fitting name and the oldest date: it must neither be deleted nor count among
    // the three to keep.
    QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("/baza-20220101-0200.fbk")));
    const Run r = runScript(QStringLiteral("pruneBackups.sh"), {folder.path(), QStringLiteral("baza"), "3"},
                            folder.path());
    QCOMPARE(r.status, 0);
    // Five dated backups less three to keep leaves two to delete, the first two of the sorted
    // list.
    QStringList expected = dated.mid(2) + others;
    expected << QStringLiteral("baza-20220101-0200.fbk");
    // entries returns the names in order, so the expected list has to be sorted as well.
    expected.sort();
    QCOMPARE(entries(folder.path()), expected);
    // Two lines for two backups; the log deleted along with the first gets none of its own.
    QCOMPARE(r.out.count(QStringLiteral("Usunięto starą kopię: ")), 2);
}

// The scheduled run as the timer starts it: a dated, checked backup in the folder of
// the schedule, the oldest dated backups beyond the number to keep removed.
void TestBackupScripts::scheduledRun()
{
    QTemporaryDir home;
    QTemporaryDir folder;
    // Puts the schedule's files below a temporary folder, so the user's own schedules are not
    // touched. It has to be set before InstallSchedule and stay until the last call of
    // ScheduleConfigFile.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    TSchedule s;
    s.code = QStringLiteral("PK");
    s.location = m_db;
    s.user = QStringLiteral("SYSDBA");
    s.folder = folder.path();
    s.base = QStringLiteral("baza firmy");
    // Two to keep, with two old backups laid out below: the new one makes three, so the oldest has
    // to go.
    s.keep = 2;
    // The command "false" fails whenever it is run, so no timer is set up on this machine.
    // Installing has to succeed all the same and give a cron line, which must not contain the
    // password.
    const TScheduleOutcome out =
        InstallSchedule(s, kPassword, scriptFolder(), TSystemctl({QStringLiteral("false")}));
    QVERIFY2(out.ok, qPrintable(out.message));
    QVERIFY(!out.cronLine.contains(kPassword));
    for (const char* n : {"baza firmy-20240101-0200.fbk", "baza firmy-20240102-0200.fbk", "obca.fbk"})
        QVERIFY(WriteAll(folder.path() + u'/' + QLatin1String(n), "x"));

    QMap<QString, QString> env = scratchEnv();
    // The log of the scheduled runs goes below this folder instead of the user's real data folder.
    env.insert(QStringLiteral("PLENMARK_DATA_ROOT"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QString()); // only the password file gives it
    const Run r = runScript(QStringLiteral("doScheduledBackup.sh"),
                            {ScheduleConfigFile(QStringLiteral("PK"))}, home.path(), env);
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    const QStringList left = entries(folder.path());
    // The four are the newer old backup, the new one, its log and the foreign file; baza
    // firmy-20240101-0200.fbk is gone.
    QCOMPARE(left.size(), 4);
    QCOMPARE(left.at(0), QStringLiteral("baza firmy-20240102-0200.fbk"));
    static const QRegularExpression dated(QStringLiteral("^baza firmy-\\d{8}-\\d{4}\\.fbk$"));
    QVERIFY2(dated.match(left.at(1)).hasMatch(), qPrintable(left.at(1)));
    // Sorted by name, a log comes right after its backup, because its name is the backup's with
    // .log added.
    QCOMPARE(left.at(2), left.at(1) + QStringLiteral(".log"));
    QCOMPARE(left.at(3), QStringLiteral("obca.fbk"));
    QVERIFY(ReadAll(folder.path() + u'/' + left.at(2))
                .contains("Kopia sprawdzona: poprawna (4 tabel, 700 wierszy)"));
    // A run started by a timer has nobody watching its output, so the verdict, the exit code and
    // the deletions must be found in this log.
    const QByteArray runLog =
        ReadAll(home.path() + QStringLiteral("/data/Quillbyte/Archiwizacja/harmonogram.log"));
    QVERIFY(
        runLog.contains("Kopia bazy danych została zapisana i sprawdzona: 4 tabel, 700 wierszy. (kod 0)"));
    QVERIFY(runLog.contains("Usunięto starą kopię: "));
    QVERIFY(!runLog.contains(kPassword.toUtf8()));
    QCOMPARE(entries(m_tmp.path()), QStringList());
}

// The folder of the schedule is gone: the run fails with a line in the user's data
// folder; the schedule stays for the next run.
void TestBackupScripts::scheduledRunWithoutItsFolder()
{
    QTemporaryDir home;
    // On the heap, so that the folder can be removed in the middle of the test: it exists while
    // the schedule is installed and is gone when the run starts.
    auto* folder = new QTemporaryDir;
    const QString path = folder->path();
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    TSchedule s;
    s.code = QStringLiteral("PK");
    s.location = m_db;
    s.user = QStringLiteral("SYSDBA");
    s.folder = path;
    s.base = QStringLiteral("baza");
    QVERIFY(InstallSchedule(s, kPassword, scriptFolder(), TSystemctl({QStringLiteral("false")})).ok);
    // Deleting the object removes the folder from disk.
    delete folder;
    QMap<QString, QString> env = scratchEnv();
    env.insert(QStringLiteral("PLENMARK_DATA_ROOT"), home.path() + QStringLiteral("/data"));
    const Run r = runScript(QStringLiteral("doScheduledBackup.sh"),
                            {ScheduleConfigFile(QStringLiteral("PK"))}, home.path(), env);
    QCOMPARE(r.status, 1);
    const QString message =
        QStringLiteral("Nie wykonano kopii bazy danych: folder kopii nie istnieje: ") + path;
    // The same sentence goes to the output and to the log, so both are compared with one string.
    QCOMPARE(r.lastLine(), message);
    QVERIFY(ReadAll(home.path() + QStringLiteral("/data/Quillbyte/Archiwizacja/harmonogram.log"))
                .contains(message.toUtf8()));
    // A folder may be missing for a while, so the schedule is kept for later runs.
    QVERIFY(QFileInfo::exists(ScheduleConfigFile(QStringLiteral("PK"))));
    // The run must not make the folder anew, which would put backups in a place the user does not
    // expect.
    QVERIFY(!QFileInfo::exists(path));
    qunsetenv("XDG_CONFIG_HOME");
}

// No widgets are used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestBackupScripts)
#include "tst_backupscripts.moc"
