// The office's server as scripts/office-server.sh sets it up (--private: a server of
// this test's own on 127.0.0.1): two workstations work as the database user it made,
// not as SYSDBA; that user reads no other database of the server; SYSDBA's password
// stays on the server; a second run of the script changes nothing.
#include "ConnectFromConfig.h"
#include "Crypt.h"
#include "DataBase.h"
#include "DatabaseCreator.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "Options.h"
#include "ProjectCommands.h"
#include "RecordList.h"
#include "ScriptedMessenger.h"
#include "SqlScript.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Upgrade.h"
#include "UserRightsFactory.h"
#include "platform/DataFolder.h"
#include "platform/MachineStore.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A free port below the kernel's ephemeral range (a port handed out by bind to 0
// could be taken again by a client socket of another test before the server binds it).
int freePort()
{
    int low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    // The first number in the file is the low end of the ephemeral range. If the file cannot be
    // read, 32768 stays in force. With "32768 60999" top is 32768 and the ports tried are 20000 to
    // 32767.
    if (range.open(QIODevice::ReadOnly))
        low = QString::fromLatin1(range.readAll())
                  .split(QRegularExpression(QStringLiteral("\\s+")))
                  .value(0)
                  .toInt();
    const int top = qMin(low, 32768);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + int(QRandomGenerator::global()->bounded(top - 20000));
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A successful bind shows that nobody holds the port on the loopback address. The socket
        // is closed at once so that the server can take the port; after 200 failed attempts the
        // result is 0, which initTestCase() rejects.
        const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (free)
            return port;
    }
    return 0;
}

QStringList clearLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

// Takes the place of the dialog in which a user would type a note. The name still goes through
// CheckRecord(), so the test cannot add a note that the program's own rules would turn down; modes
// other than Add count as cancelled.
class ScriptedNote : public TRecordDialog
{
public:
    QString name;
    bool Execute(TRecord* rec, TDialogMode mode) override
    {
        if (mode != TDialogMode::Add)
            return false;
        rec->name = name;
        return CheckRecord(TRecordKind::Notes, *rec).ok;
    }
};

// Returns the first column of the first row, so it also serves for a single value such as the
// level. No row at all gives -1, which differs from a COUNT(*) of 0.
int count(TmyDataBase& db, const QString& sql)
{
    TDataSet ds(&db.DataBase, &db.FBTransaction, QStringLiteral("n"));
    ds.setSQLText(sql);
    ds.Open();
    return ds.IsEmpty() ? -1 : ds.value(0, 0).toInt();
}

// Every file under the folders with its checksum; the server's database files (whose
// headers change with every attachment), its lock, temporary and log files left out.
QStringList snapshot(const QStringList& roots)
{
    QStringList out;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The roots are given without a slash at the end, so rel begins with one: /srv/x/tmp/a
            // under /srv/x becomes /tmp/a. The prefixes below depend on that.
            const QString rel = path.mid(root.size());
            if (rel.endsWith(QLatin1String(".fdb")) || rel.startsWith(QLatin1String("/lock/")) ||
                rel.startsWith(QLatin1String("/tmp/")) || rel.startsWith(QLatin1String("/pkg/")) ||
                rel == QLatin1String("/run/server.log"))
                continue;
            // Path and checksum together form one entry: a changed file gives a different entry,
            // and an added or removed one changes the length of the list.
            out << path + u' ' +
                       QString::fromLatin1(
                           QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex());
        }
    }
    // QDirIterator promises no order, so two unsorted lists of the same files could differ.
    out.sort();
    return out;
}
} // namespace

// The functions run in the order they are declared and build on each other. One server serves them
// all, and workstationsWorkAsTheOfficeUser() leaves behind the folders ws1 and ws2 and the single
// note that the backup, second-run and restart tests count on.
class TestOfficeServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void workstationsWorkAsTheOfficeUser();
    void upgradeAsTheOwner();
    void backupAndCheckThroughTheScripts();
    void otherDatabaseStaysClosed();
    void wireEncryptionIsRequired();
    void sysdbaPasswordStaysOnTheServer();
    void secondRunChangesNothing();
    void restartKeepsTheDatabase();

private:
    int runScript(const QStringList& extra, QString* output);
    void becomeWorkstation(const QString& name);
    std::unique_ptr<TestEnv> m_env;
    // Holds both the server's folder and the workstations' data folders. It is removed with the
    // test object, after cleanupTestCase() has stopped the server that works in it.
    QTemporaryDir m_work;
    QString m_root;
    int m_port = 0;
    QString m_location, m_user, m_password, m_sysdbaPassword;
    QString m_firstOutput;
};

// Returns the script's exit code, or -1 for a crash or for a run longer than three minutes. After
// a timeout output is left as it was. Both output channels are merged, so error texts reach the
// caller too.
int TestOfficeServer::runScript(const QStringList& extra, QString* output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // the suite's server has the server program unpacked already; no second download
    if (!env.contains(QStringLiteral("PLENMARK_TEST_SERVER_PKG"))) {
        // The unpacked server is looked for under the suite's root, then under XDG_STATE_HOME,
        // then under ~/.local/state. The package folder is passed on only if the program in it can
        // be executed; otherwise the script finds its own way.
        QString suiteRoot = env.value(QStringLiteral("PLENMARK_TEST_SERVER_ROOT"));
        if (suiteRoot.isEmpty()) {
            QString state = env.value(QStringLiteral("XDG_STATE_HOME"));
            if (state.isEmpty())
                state = QDir::homePath() + QStringLiteral("/.local/state");
            suiteRoot = state + QStringLiteral("/plenmark/test-server");
        }
        if (QFileInfo(suiteRoot + QStringLiteral("/pkg/usr/sbin/firebird")).isExecutable())
            env.insert(QStringLiteral("PLENMARK_TEST_SERVER_PKG"), suiteRoot + QStringLiteral("/pkg"));
    }
    // Login data from the calling shell must not reach the script, or its Firebird tools could
    // connect as somebody other than the user the script intends.
    env.remove(QStringLiteral("ISC_PASSWORD"));
    env.remove(QStringLiteral("ISC_USER"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sh"),
            QStringList{TestEnv::sourceDir() + QStringLiteral("/scripts/office-server.sh"),
                        QStringLiteral("--private"), m_root, QStringLiteral("--port"),
                        QString::number(m_port)} +
                extra);
    if (!p.waitForFinished(180000))
        return -1;
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestOfficeServer::becomeWorkstation(const QString& name)
{
    // A workstation is nothing more than a data folder of its own within the same process. The
    // folder is cached, so without the reset the paths asked for next would still belong to the
    // workstation before.
    qputenv("PLENMARK_DATA_ROOT", QFile::encodeName(m_work.path() + u'/' + name));
    ResetDataFolderCache();
}

void TestOfficeServer::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    SetProgramFolder(TestEnv::binDir());
    m_root = m_work.path() + QStringLiteral("/server");
    m_port = freePort();
    QVERIFY(m_port > 0);
    // With --store the script also writes the machine-wide connection store, which the second
    // workstation depends on. The output is kept because the office user's login data are read
    // from it.
    QVERIFY2(runScript({QStringLiteral("--store")}, &m_firstOutput) == 0, qPrintable(m_firstOutput));
    const auto field = [this](const char* label) {
        // The multiline option lets ^ and $ match at each line, so a line "Port: 3050" asked for
        // with "Port" would give 3050. A label that is not there gives an empty text, which the
        // checks below reject.
        const QRegularExpression re(QStringLiteral("^%1: (.*)$").arg(QString::fromUtf8(label)),
                                    QRegularExpression::MultilineOption);
        return re.match(m_firstOutput).captured(1).trimmed();
    };
    m_location = field("Lokalizacja");
    m_user = field("Użytkownik");
    m_password = field("Hasło");
    QCOMPARE(m_location, QStringLiteral("127.0.0.1/%1:%2/data/plenmark.fdb").arg(m_port).arg(m_root));
    QCOMPARE(m_user, QStringLiteral("PLENMARK"));
    QVERIFY(m_password.size() >= 16);
    const QByteArray state = ReadAll(m_root + QStringLiteral("/server.env"));
    m_sysdbaPassword = QRegularExpression(QStringLiteral("PLENMARK_TEST_SERVER_PASSWORD='([0-9a-f]+)'"))
                           .match(QString::fromLatin1(state))
                           .captured(1);
    // A pattern that found nothing must stop the run here, since the later tests search files and
    // output for this very password and would have nothing to look for.
    QVERIFY(!m_sysdbaPassword.isEmpty());
    QVERIFY(!m_firstOutput.contains(m_sysdbaPassword));
}

void TestOfficeServer::cleanupTestCase()
{
    QString out;
    // m_root is empty if the setup ended before choosing a folder; there is no server to stop
    // then. Stopping comes before the environment is taken down.
    if (!m_root.isEmpty())
        runScript({QStringLiteral("--stop")}, &out);
    SetProgramFolder(QString());
    m_env.reset();
}

void TestOfficeServer::workstationsWorkAsTheOfficeUser()
{
    ScriptedMessenger messenger;
    // the first workstation is given the printed values ("Otwórz istniejącą")
    becomeWorkstation(QStringLiteral("ws1"));
    // The path is asked for after becomeWorkstation(), because it follows the data folder in force
    // at that moment. The object keeps pointing at ws1 when the test later turns to ws2.
    IniFile ini1(PlenmarkIniPath());
    ConnectionSettings remembered1;
    TmyDataBase ws1;
    TDatabaseCreator creator;
    TManageField focus;
    QVERIFY(creator.OpenExisting(ws1, ini1, &remembered1, m_location, m_user, m_password, &focus));
    // the second has no settings of its own: the machine-wide store the script wrote
    becomeWorkstation(QStringLiteral("ws2"));
    IniFile ini2(PlenmarkIniPath());
    ConnectionSettings remembered2;
    TmyDataBase ws2;
    // Nothing was typed in for ws2, so a successful connection with the office user's name and
    // location shows that the values came from the store.
    QCOMPARE(ConnectFromConfig(ws2, ini2, &remembered2), int(ConnectOk));
    QCOMPARE(remembered2.user, m_user);
    QCOMPARE(remembered2.location, m_location);
    QVERIFY2(messenger.calls.isEmpty(), qPrintable(messenger.calls.value(0).text));

    // log-in and the upgrade check of the start
    TUserRightsFactory rights1(ws1), rights2(ws2);
    QVERIFY(rights1.LogIn(QStringLiteral("admin"), InitialAdminPassword()));
    QVERIFY(rights2.LogIn(QStringLiteral("admin"), InitialAdminPassword()));
    // The two calls differ in the administrator flag. The database the script made is at the
    // current level, so both pass and neither shows a message.
    QVERIFY(CheckUpgrades(ws1, true));
    QVERIFY(CheckUpgrades(ws2, false));
    QVERIFY(messenger.calls.isEmpty());

    // a project added on one, a note on it by the other, each seen by both
    ProgramOptions options;
    TProjectCommands commands(ws1, rights1, options);
    // The prompt for the project's name is answered in advance, since AddProject() asks for it
    // while it runs.
    messenger.answerPrompt(true, QStringLiteral("Biuro rachunkowe"));
    const int project = commands.AddProject();
    QVERIFY(project > 0);
    // Counted through the other workstation's connection, so the project is found only if the
    // first one has committed it. The note is checked the same way in the opposite direction.
    QCOMPARE(count(ws2, QStringLiteral("SELECT COUNT(*) FROM PROJECTS WHERE IDPROJECT=%1").arg(project)), 1);
    RegisterRecordLists(ws2);
    TRecordList notes(ws2, TRecordKind::Notes);
    notes.SetNode(project, 0);
    notes.setEditAllowed(true);
    QVERIFY(notes.Refresh());
    ScriptedNote note;
    note.name = QStringLiteral("Zamknięcie miesiąca");
    QVERIFY(notes.Add(note));
    QCOMPARE(count(ws1, QStringLiteral("SELECT COUNT(*) FROM NOTES WHERE IDPROJECT=%1").arg(project)), 1);
    QVERIFY2(messenger.calls.size() == 1, qPrintable(messenger.calls.last().text)); // the name prompt only
}

// Creation, upgrade and removal all use the office user's login. Ownership is what gives it the
// right to alter the tables, so the test would fail if a step of the upgrade relied on SYSDBA.
void TestOfficeServer::upgradeAsTheOwner()
{
    // a database of an older version, made by the office user, upgraded by the
    // administrator's start: the upgrade's DDL needs no SYSDBA
    const QString old = QStringLiteral("127.0.0.1/%1:%2/data/old.fdb").arg(m_port).arg(m_root);
    QString err;
    QVERIFY2(TestDatabase::createFrom(
                 old, m_user, m_password,
                 clearLines(TestEnv::sourceDir() + QStringLiteral("/tests/db/fixtures/fb_level1.sql")), &err),
             qPrintable(err));
    ScriptedMessenger messenger;
    for (int i = 0; i < 4; ++i) // one question per upgrade step
        messenger.answerAsk(true);
    TmyDataBase db;
    QVERIFY(db.OpenDatabase(old, m_user, m_password));
    QVERIFY2(CheckUpgrades(db, true), qPrintable(messenger.texts().join(QStringLiteral(" | "))));
    QCOMPARE(count(db, QStringLiteral("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='DBUPDATEDTO'")),
             kCurrentDbLevel);
    QCOMPARE(messenger.calls.last().text,
             QStringLiteral("Baza danych została zaktualizowana poprawnie do wersji 1.0.6."));
    // Firebird does not drop a database while others are attached to it, so the program's
    // connection is closed before the bare one attaches and drops the file.
    db.CloseDatabase();
    TDbConnection c;
    c.attach(old, m_user, m_password);
    c.drop();
}

void TestOfficeServer::backupAndCheckThroughTheScripts()
{
    const QString backup = m_work.path() + QStringLiteral("/kopia biura.fbk");
    // Gives the exit code, a space and the output as one text, so a caller checks for the
    // beginning "0 " and can print the whole on failure. The password travels in ISC_PASSWORD, and
    // the argument after the user name stays empty.
    const auto run = [this](const QString& script, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_PASSWORD"), m_password); // as dorvask passes it
        env.remove(QStringLiteral("ISC_USER"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TestEnv::binDir() + QStringLiteral("/archiwizacja/") + script, args);
        if (!p.waitForFinished(120000))
            return QStringLiteral("timeout");
        return QString::number(p.exitCode()) + u' ' + QString::fromUtf8(p.readAll());
    };
    const QString made = run(QStringLiteral("doBackup.sh"), {m_user, QString(), m_location, backup});
    QVERIFY2(made.startsWith(QLatin1String("0 ")), qPrintable(made));
    const QByteArray log = ReadAll(backup + QStringLiteral(".log"));
    QVERIFY2(log.contains("Kopia sprawdzona: poprawna"), log.constData());
    // The one note is the one added by the two workstations earlier; this line fails if that test
    // did not run or if another test adds a note before this one.
    QVERIFY(log.contains("NOTES: 1 wierszy w kopii, 1 po odtworzeniu"));
    QVERIFY(!log.contains(m_password.toUtf8()));
    const QString checked = run(QStringLiteral("doCheck.sh"), {m_user, QString(), backup});
    QVERIFY2(checked.startsWith(QLatin1String("0 ")), qPrintable(checked));
    // "Przywróć z archiwum" onto the server: a new database, owned by the office user
    const QString restored = QStringLiteral("127.0.0.1/%1:%2/data/odtworzona.fdb").arg(m_port).arg(m_root);
    const QString put = run(QStringLiteral("doRestore.sh"), {m_user, QString(), backup, restored});
    QVERIFY2(put.startsWith(QLatin1String("0 ")), qPrintable(put));
    TmyDataBase db;
    QVERIFY(db.OpenDatabase(restored, m_user, m_password));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM NOTES")), 1);
    // In Firebird whoever restores a database becomes its owner. The office user must own the
    // restored one, as the drop at the end also needs the owner or an administrator.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM MON$DATABASE WHERE MON$OWNER='PLENMARK'")), 1);
    db.CloseDatabase();
    TDbConnection c;
    c.attach(restored, m_user, m_password);
    c.drop();
}

void TestOfficeServer::otherDatabaseStaysClosed()
{
    // another database of the same server, made by SYSDBA, with a table of its own
    const QString other = QStringLiteral("127.0.0.1/%1:%2/data/other.fdb").arg(m_port).arg(m_root);
    TDbConnection admin;
    admin.create(other, QStringLiteral("SYSDBA"), m_sysdbaPassword);
    TDbTransaction tr(&admin, Tpb::readCommittedWrite(5));
    // Each statement gets a transaction of its own: in Firebird a new table can be used only after
    // the CREATE has been committed, so the INSERT could not follow in the same one.
    for (const char* sql : {"CREATE TABLE SALARIES (NAME VARCHAR(40), AMOUNT INTEGER)",
                            "INSERT INTO SALARIES VALUES ('Prezes', 99000)"}) {
        tr.start();
        TDbStatement s(&admin, &tr);
        s.setSQL(QString::fromLatin1(sql));
        s.execute();
        tr.commit();
    }

    TDbConnection office;
    office.attach(other, m_user, m_password); // Firebird lets any user attach ...
    TDbTransaction otr(&office, Tpb::readCommittedWrite(5));
    for (const char* sql : {"SELECT NAME, AMOUNT FROM SALARIES", "INSERT INTO SALARIES VALUES ('x', 1)",
                            "DROP TABLE SALARIES"}) {
        otr.start();
        TDbStatement s(&office, &otr);
        try {
            s.setSQL(QString::fromLatin1(sql));
            s.execute();
            // The fetch belongs to the attempt: were the SELECT to get through, it would read a
            // row and then reach QFAIL. The statements cover reading, writing and changing the
            // schema in turn.
            s.fetch();
            QFAIL(sql);
        } catch (const TDbError& e) { // ... but it reads and changes nothing there
            // Two texts are accepted because Firebird reports a refused DROP as a failed metadata
            // update, while refused table access is reported as no permission.
            QVERIFY2(e.message().contains(QLatin1String("no permission")) ||
                         e.message().contains(QLatin1String("unsuccessful metadata update")),
                     qPrintable(e.message()));
        }
        // The refused statement leaves its transaction active, so it is ended here before the next
        // round starts it again.
        otr.rollbackQuietly();
    }
    // Detached first, because SYSDBA's drop at the end would fail while the office user is still
    // connected. The count of 1 before it shows that neither the INSERT nor the DROP took effect.
    office.detach();
    tr.start();
    TDbStatement left(&admin, &tr);
    left.setSQL(QStringLiteral("SELECT COUNT(*) FROM SALARIES"));
    left.execute();
    QVERIFY(left.fetch());
    QCOMPARE(left.value(0).toInt(), 1);
    left.close();
    tr.commit();
    admin.drop();
}

void TestOfficeServer::wireEncryptionIsRequired()
{
    // a client that will not encrypt is turned away
    const QString client = m_work.path() + QStringLiteral("/plain-client");
    QVERIFY(QDir().mkpath(client));
    // The client folder borrows the server's plugins and messages through links and differs only
    // in its own firebird.conf. The refusal can then be put down to the encryption setting and not
    // to an incomplete client.
    for (const char* item : {"plugins", "intl", "lib", "firebird.msg"})
        QFile::link(m_root + QStringLiteral("/conf/") + QLatin1String(item),
                    client + u'/' + QLatin1String(item));
    QVERIFY(WriteAll(client + QStringLiteral("/firebird.conf"), "WireCrypt = Disabled\n"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD is set for the isql process only, so this test program and the other tests keep
    // their normal client settings.
    env.insert(QStringLiteral("FIREBIRD"), client);
    env.insert(QStringLiteral("ISC_USER"), m_user);
    env.insert(QStringLiteral("ISC_PASSWORD"), m_password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), m_location});
    p.write("SELECT COUNT(*) FROM PROJECTS;\n");
    // Closing the input lets isql come to its end; otherwise it would wait for more statements
    // until the timeout.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    QVERIFY2(out.contains(QLatin1String("Incompatible wire encryption levels")), qPrintable(out));
}

void TestOfficeServer::sysdbaPasswordStaysOnTheServer()
{
    // what the workstations keep: their data folders and this machine's store
    const QStringList kept = {m_work.path() + QStringLiteral("/ws1"), m_work.path() + QStringLiteral("/ws2"),
                              m_env->machineRoot()};
    // The password is searched for in three forms: as it is, enciphered with the program's default
    // key, and the enciphered bytes as hex. The file is lowered for the last one because toHex()
    // writes small letters.
    const QByteArray plain = m_sysdbaPassword.toUtf8();
    const QByteArray enciphered = EncipherIt(plain, DefaultEncryptItKey());
    int files = 0;
    for (const QString& root : kept) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray data = ReadAll(path);
            ++files;
            QVERIFY2(!data.contains(plain) && !data.contains(enciphered) &&
                         !data.toLower().contains(enciphered.toHex()),
                     qPrintable(path));
        }
    }
    // Guards against a search that finds nothing because it looked at nothing, for example when an
    // earlier test did not create the workstations' folders.
    QVERIFY(files >= 5); // two plenmark.ini, two config.dat, the store
    // the password they keep is the office user's
    for (const char* ws : {"ws1", "ws2"}) {
        becomeWorkstation(QLatin1String(ws));
        QString password;
        QVERIFY(ReadConfigDat(ConfigDatPath(), &password, nullptr));
        QCOMPARE(password, m_password);
        IniFile ini(PlenmarkIniPath());
        QCOMPARE(ini.readString(QStringLiteral("DATABASE"), QStringLiteral("uzytkownik")), m_user);
    }
    ConnectionSettings store;
    QVERIFY(ReadMachineStoreConnection(&store));
    QCOMPARE(store.user, m_user);
    QCOMPARE(store.password, m_password);
}

void TestOfficeServer::secondRunChangesNothing()
{
    const QStringList roots = {m_root, m_env->machineRoot()};
    // Taken just before the second run, so changes made by the earlier tests are already in it and
    // the comparison shows what this run alone did to the server's folder and the store.
    const QStringList before = snapshot(roots);
    QVERIFY(before.size() >= 5);
    QString out;
    QCOMPARE(runScript({QStringLiteral("--store")}, &out), 0);
    QVERIFY2(out.contains(QStringLiteral("Wszystko jest na miejscu; nic nie zostało zmienione.")),
             qPrintable(out));
    // The script marks each thing it does with "zrobione:", so one such line is enough to show
    // that it did not leave everything as it was.
    QVERIFY2(!out.contains(QLatin1String("zrobione:")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Hasło: ") + m_password));
    QVERIFY(!out.contains(m_sysdbaPassword));
    QCOMPARE(snapshot(roots), before);
    // the workstations go on as before
    ScriptedMessenger messenger;
    TmyDataBase db;
    QVERIFY(db.OpenDatabase(m_location, m_user, m_password));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM NOTES")), 1);
}

void TestOfficeServer::restartKeepsTheDatabase()
{
    QString out;
    QCOMPARE(runScript({QStringLiteral("--stop")}, &out), 0);
    TmyDataBase db;
    {
        ScriptedMessenger messenger;
        // The server is stopped, so the open has to fail. This also proves that the later success
        // comes from the restarted server, and the messenger takes whatever the failed attempt has
        // to say.
        QVERIFY(!db.OpenDatabase(m_location, m_user, m_password));
    }
    // Run without options the script starts the stopped server again and reports the database as
    // unchanged. It must print the same password as the first time, or the workstations' saved
    // settings would no longer work.
    QCOMPARE(runScript({}, &out), 0);
    QVERIFY2(out.contains(QStringLiteral("zrobione: uruchomiono serwer prywatny")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("bez zmian: baza")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Hasło: ") + m_password));
    // The same object that failed to connect is used again on purpose: a failed attempt must not
    // keep it from opening later. The one note shows that the data outlived the restart.
    QVERIFY(db.OpenDatabase(m_location, m_user, m_password));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM NOTES")), 1);
}

QTEST_GUILESS_MAIN(TestOfficeServer)
#include "tst_office_server.moc"
