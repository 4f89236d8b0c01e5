/*
 * Makes the databases the tests run on: an embedded file copied from a template, or one created
 * through the private server, whose address and login come from a file of KEY=value lines. Both
 * ways go through createFrom(), which creates a database and runs the script's lines in it; the
 * embedded way does this once per process and copies the result, the server way repeats it per
 * database. exec() and scalar() open an attachment of their own per call, so they see committed
 * data. A TDbError there becomes a false result with a text, or an invalid variant.
 */
#include "TestDatabase.h"
#include "SqlScript.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

// An empty variable counts as unset. With no override and XDG_STATE_HOME=/s the result is
// /s/plenmark/private-server.env.
QString TestServer::stateFile()
{
    const QString env = qEnvironmentVariable("PLENMARK_TEST_SERVER_FILE");
    if (!env.isEmpty())
        return env;
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/plenmark/private-server.env");
}

TestServer TestServer::read()
{
    TestServer s;
    QFile f(stateFile());
    if (!f.open(QIODevice::ReadOnly))
        return s;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // The split is at the first '=', so a value may contain more of them: KEY='a=b' gives a=b
        // once the quotes are off. Lines without '=' and unknown keys are passed over.
        const int eq = int(line.indexOf(u'='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        QString value = line.mid(eq + 1);
        // The size test keeps a value that is one lone quote from counting as both the opening and
        // the closing one.
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("PLENMARK_TEST_SERVER_HOST"))
            s.host = value;
        else if (key == QLatin1String("PLENMARK_TEST_SERVER_USER"))
            s.user = value;
        else if (key == QLatin1String("PLENMARK_TEST_SERVER_PASSWORD"))
            s.password = value;
        else if (key == QLatin1String("PLENMARK_TEST_SERVER_DIR"))
            s.dataDir = value;
    }
    return s;
}

bool TestServer::available(QString* why)
{
    const TestServer s = read();
    if (s.host.isEmpty()) {
        if (why)
            *why = QStringLiteral("no test server file %1 (run sh scripts/test-server.sh start)")
                       .arg(stateFile());
        return false;
    }
    // attaching to a name that does not exist still proves the server answers and
    // accepts the password: the error is then about the file, not the login
    TDbConnection c;
    // The attach is expected to throw, since the name should not exist; *why is filled only when
    // the error is not about the file.
    try {
        c.attach(s.host + u':' + s.dataDir + QStringLiteral("/no-such-file.fdb"), s.user, s.password);
        c.detach();
        return true;
    } catch (const TDbError& e) {
        const bool fileError = e.gdsCode() == 335544344 || e.message().contains(QLatin1String("I/O error"));
        if (!fileError && why)
            *why = QStringLiteral("test server not usable: %1").arg(e.message());
        return fileError;
    }
}

bool TestServer::restart(QString* why)
{
    const QString script =
        qEnvironmentVariable("PLENMARK_SOURCE_DIR") + QStringLiteral("/scripts/test-server.sh");
    QProcess p;
    // With both channels merged, readAll() below also returns what the script wrote to stderr, so
    // the failure text is complete.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sh"), {script, QStringLiteral("restart")});
    // the script ends once the server answers (or gives up)
    const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Also reached when sh could not start or 300000 ms (five minutes) ran out, because
    // waitForFinished() is false then and the exit status is not looked at.
    if (!ok && why)
        *why = QStringLiteral("test server restart failed: %1").arg(QString::fromUtf8(p.readAll()));
    return ok;
}

QString TestDatabase::scriptPath(const QString& name)
{
    return TestEnv::binDir() + QStringLiteral("/data/") + name;
}

QStringList TestDatabase::scriptLines(const QString& name)
{
    QStringList lines;
    LoadScriptLines(scriptPath(name), &lines);
    return lines;
}

bool TestDatabase::createFrom(const QString& location, const QString& user, const QString& password,
                              const QStringList& lines, QString* error)
{
    // The transaction is declared after the connection it points to, so it is destroyed first on
    // every return path.
    TDbConnection db;
    TDbTransaction tr(&db, Tpb::readCommittedWrite(30));
    try {
        db.create(location, user, password, 8192, false);
    } catch (const TDbError& e) {
        if (error)
            *error = QStringLiteral("create %1: %2").arg(location, e.message());
        return false;
    }
    int step = 0;
    QString message;
    if (!ExecuteScriptLines(db, tr, lines, &step, &message)) {
        if (error)
            *error = QStringLiteral("script step %1: %2").arg(step).arg(message);
        return false;
    }
    // The attachment ends before the caller gets the file; templateDatabase() hands that file out
    // for plain copying, which needs it closed.
    db.detach();
    return true;
}

// The unnamed bool only selects this overload: onServer() uses it to get an object without copying
// the template, then fills the fields itself.
TestDatabase::TestDatabase(bool) {}

// The script runs once per test process into a template file; every fixture gets a
// copy of it (each statement of the script commits, which costs a disk sync).
static QString templateDatabase(QString* error)
{
    // The statics live until the process ends, so the template outlasts the fixtures that copy it.
    // A failure is kept as well: later fixtures get the same text at once instead of running the
    // script again.
    static QTemporaryDir dir;
    static QString path;
    static QString failure;
    if (path.isEmpty() && failure.isEmpty()) {
        const QStringList lines = TestDatabase::scriptLines();
        const QString target = dir.path() + QStringLiteral("/template.fdb");
        if (lines.size() < 10)
            failure = QStringLiteral("creation script missing: ") + TestDatabase::scriptPath();
        else if (TestDatabase::createFrom(target, QStringLiteral("SYSDBA"), QStringLiteral("x"), lines,
                                          &failure))
            path = target;
    }
    if (error)
        *error = failure;
    return path;
}

TestDatabase::TestDatabase()
{
    SetProgramFolder(TestEnv::binDir());
    m_path = m_dir.path() + QStringLiteral("/test.fdb");
    m_location = m_path;
    // The template was made with another password, "x"; embedded Firebird does not check it, so
    // the two need not agree.
    m_user = QStringLiteral("SYSDBA");
    m_password = QStringLiteral("embedded-needs-none");
    const QString source = templateDatabase(&m_error);
    if (source.isEmpty())
        return;
    m_ok = QFile::copy(source, m_path);
    if (!m_ok)
        m_error = QStringLiteral("cannot copy the template database to ") + m_path;
    else
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The caller owns the result, which is never null, even when creation failed. The random part of
// the name keeps databases of tests sharing the server apart.
TestDatabase* TestDatabase::onServer()
{
    SetProgramFolder(TestEnv::binDir());
    auto* t = new TestDatabase(true);
    const TestServer s = TestServer::read();
    t->m_server = true;
    t->m_user = s.user;
    t->m_password = s.password;
    t->m_path = s.dataDir + QStringLiteral("/t") + QUuid::createUuid().toString(QUuid::Id128) +
                QStringLiteral(".fdb");
    t->m_location = s.host + u':' + t->m_path;
    t->m_ok = createFrom(t->m_location, t->m_user, t->m_password, scriptLines(), &t->m_error);
    return t;
}

// Only a database that was created completely on the server is dropped here; an embedded one goes
// with the folder m_dir removes. Errors are swallowed because a destructor must not throw.
TestDatabase::~TestDatabase()
{
    if (m_server && m_ok) {
        // the server owns the file: drop it through the server
        TDbConnection c;
        try {
            c.attach(m_location, m_user, m_password);
            c.drop();
        } catch (const TDbError&) {
        }
    }
}

bool TestDatabase::exec(const QStringList& statements, QString* error) const
{
    TDbConnection db;
    TDbTransaction tr(&db, Tpb::readCommittedWrite(30));
    try {
        db.attach(m_location, m_user, m_password);
        tr.start();
        // The first failing statement skips those after it and the commit.
        for (const QString& s : statements)
            db.executeImmediate(tr, s);
        tr.commit();
        db.detach();
        return true;
    } catch (const TDbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

QVariant TestDatabase::scalar(const QString& sql) const
{
    return scalarAt(m_location, sql, m_user, m_password);
}

// An invalid variant stands both for "no row" and for any TDbError, so a test that must tell them
// apart needs another way.
QVariant TestDatabase::scalarAt(const QString& location, const QString& sql, const QString& user,
                                const QString& password)
{
    TDbConnection db;
    TDbTransaction tr(&db, Tpb::readCommittedWrite(30));
    try {
        db.attach(location, user, password);
        tr.start();
        TDbStatement st(&db, &tr);
        st.setSQL(sql);
        st.execute();
        // The value is taken out before the statement is closed and the transaction ends.
        QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        tr.commit();
        return v;
    } catch (const TDbError&) {
        return QVariant();
    }
}
