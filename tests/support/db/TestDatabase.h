#pragma once
// Test databases.
//
//   TestEnv env;                       // own data folder, machine store, runtime dir
//   TestDatabase tdb;                  // fresh embedded database from data/fb_crtdb.dat
//   QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
//   TmyDataBase db;
//   QVERIFY(db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()));
//
// TestDatabase::onServer() creates the database through the test server on
// 127.0.0.1 instead (QSKIP when TestServer::available() is false).
#include "FbClient.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TDbConnection;

// The private Firebird server that scripts/test-server.sh starts on 127.0.0.1 (its
// own port, root folder and SYSDBA password; the machine's own server is never
// used). The script writes "PLENMARK_TEST_SERVER_HOST=127.0.0.1/PORT", "..._USER=",
// "..._PASSWORD=" and "..._DIR=" (the folder the server opens databases in) into the
// file named by $PLENMARK_TEST_SERVER_FILE, by default
// ~/.local/state/plenmark/private-server.env. A location is host + ':' + path.
struct TestServer {
    QString host;
    QString user;
    QString password;
    QString dataDir;
    static QString stateFile();
    static TestServer read(); // empty host when the file is missing
    // true when the file exists and a connection to the server succeeds; *why says why not
    static bool available(QString* why = nullptr);
    // Restarts the server (scripts/test-server.sh restart: same port, password and
    // databases) and returns once it accepts connections again; false and *why when
    // that failed. Every attachment to it is broken afterwards. A test that calls it
    // must run alone (ctest RUN_SERIAL): the other tests share the server.
    static bool restart(QString* why = nullptr);
};

class TestDatabase
{
public:
    // Gives <temp>/test.fdb, a fresh embedded database made by the enciphered creation
    // script (run once per process into a template that each fixture copies).
    TestDatabase();
    // Creates a database on the test server (check ok()).
    static TestDatabase* onServer();
    ~TestDatabase();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString location() const { return m_location; } // what OpenDatabase takes
    QString path() const { return m_path; }         // the file
    QString user() const { return m_user; }
    QString password() const { return m_password; }

    // The creation script's lines (deciphered) and its path in the build.
    static QString scriptPath(const QString& name = QStringLiteral("fb_crtdb.dat"));
    static QStringList scriptLines(const QString& name = QStringLiteral("fb_crtdb.dat"));
    // Creates a database at location from the given clear-text lines.
    static bool createFrom(const QString& location, const QString& user, const QString& password,
                           const QStringList& lines, QString* error);
    // Runs statements (no parameters) in one transaction of a fresh attachment.
    bool exec(const QStringList& statements, QString* error = nullptr) const;
    // First column of the first row of a query, or an invalid variant.
    QVariant scalar(const QString& sql) const;
    static QVariant scalarAt(const QString& location, const QString& sql,
                             const QString& user = QStringLiteral("SYSDBA"),
                             const QString& password = QStringLiteral("x"));

private:
    TestDatabase(bool);
    QTemporaryDir m_dir;
    QString m_location, m_path, m_user, m_password, m_error;
    bool m_ok = false;
    bool m_server = false;
};
