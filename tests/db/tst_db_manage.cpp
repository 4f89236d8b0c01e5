// Connection from the stored settings, database creation and the configuration
// dialog.
#include "Clock.h"
#include "ConnectFromConfig.h"
#include "Crypt.h"
#include "DataBase.h"
#include "DatabaseCreator.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "ManageDB.h"
#include "Options.h"
#include "ScriptedMessenger.h"
#include "SqlScript.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "platform/MachineStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

namespace
{
// The message texts are compared in full, so a change of wording in the program has to be repeated
// here. This one is expected after quick, advanced and dialog creation alike.
const QString kCreated =
    QStringLiteral("Baza danych została utworzona. Możesz rozpocząć już pracę z programem.");
// Expected in two cases: the database file is already there, or the script fails after an empty
// database has been made. The number after "log:" in the error log tells the two apart.
const QString kExists = QStringLiteral("Nie udało się utworzyć bazy danych. Baza prawdopodobnie już "
                                       "istnieje. Sprawdź również czy nazwa użytkownika i "
                                       "hasło zostały wprowadzone poprawnie. Sprawdź też czy na pewno "
                                       "zainstalowano serwer Firebird i czy został on "
                                       "uruchomiony.");
// Expected when the database cannot be made in the first place: a folder that takes no files, or a
// server that does not answer.
const QString kNotCreated =
    QStringLiteral("Nie udało się utworzyć bazy danych. Sprawdź czy podana lokalizacja, użytkownik i hasło "
                   "są poprawne. Sprawdź też "
                   "czy zainstalowano i uruchomiono serwer baz danych Firebird. Format lokalizacji, np. "
                   "IP_SERWERA:C:\\katalog\\baza.fdb");
// Expected from OpenExisting for a file that is no database, a wrong password and a silent server.
const QString kNotOpened =
    QStringLiteral("Nie udało się połączyć z bazą danych. Sprawdź czy podana lokalizacja, użytkownik i hasło "
                   "są poprawne. Sprawdź "
                   "też czy zainstalowano i uruchomiono serwer baz danych Firebird. Format lokalizacji, np. "
                   "IP_SERWERA:C:\\katalog\\baza.fdb");

// Lays down settings in the form ConnectFromConfig takes over from the machine store: three
// enciphered values, each with its length beside it.
void writeMachineStore(const QString& location, const QString& user, const QString& password)
{
    MachineStore store(PlenmarkMachineKey());
    // The order is fixed by the numbered names: param1 is the location, param2 the user, param3
    // the password.
    const QString values[3] = {location, user, password};
    for (int i = 0; i < 3; ++i) {
        const QByteArray enc = EncipherIt(values[i].toUtf8(), DefaultEncryptItKey());
        const QString n = QStringLiteral("param%1").arg(i + 1);
        // The length is that of the enciphered bytes, not of the text, and goes under the name
        // with an "s" added: param1s holds the size of param1.
        store.writeInteger(n + u's', int(enc.size()));
        store.writeBinary(n, enc);
    }
}
} // namespace

// Every test, and every data row, starts with its own environment, ini file and unconnected data
// module. Most tests put a ScriptedMessenger on the stack, which records the message boxes so that
// caption and text can be compared.
class TestDbManage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectFreshMachine();
    void connectFromIni();
    void connectUnreadableConfig();
    void connectFailure();
    void connectFromMachineStoreOnce();
    void fieldChecks_data();
    void fieldChecks();
    void quickCreationTwiceInOneSecond();
    void missingOrDamagedScript();
    void unwritableFolder();
    void openExisting();
    void serverCreationAndWrongPassword();
    void silentServerFailsInTime_data();
    void silentServerFailsInTime();
    void serverLocations_data();
    void serverLocations();
    void dialogShowsAndCreates();
    void dialogOffersTheOfficeUser_data();
    void dialogOffersTheOfficeUser();

private:
    TestEnv* m_env = nullptr;
    IniFile* m_ini = nullptr;
    TmyDataBase* m_db = nullptr;
    // Handed by pointer to ConnectFromConfig and the creator, and by reference to the dialog,
    // which fill it with the settings of the database they connected to.
    ConnectionSettings m_remembered;
};

void TestDbManage::init()
{
    m_env = new TestEnv;
    // The creator reads its SQL script from data/fb_crtdb.dat below the program folder, so
    // creation only works once this points at a folder that has the file.
    SetProgramFolder(TestEnv::binDir());
    m_ini = new IniFile(PlenmarkIniPath());
    m_db = new TmyDataBase;
    // Qt Test uses one object for all test functions, so settings remembered by the previous test
    // would still be here without this reset.
    m_remembered = ConnectionSettings();
}

// Qt Test also calls this after a failed test. The data module goes first and the environment
// last, the reverse of init().
void TestDbManage::cleanup()
{
    delete m_db;
    delete m_ini;
    delete m_env;
    // The clock, the program folder and the connect time-out belong to the process, not to the
    // fixture. A fixed time or a one-second time-out left behind would change the tests that
    // follow.
    Clock::reset();
    SetProgramFolder(QString());
    TDbConnection::setDefaultConnectTimeout(TDbConnection::kConnectTimeoutSeconds);
}

// With neither an ini entry nor a machine store there is nothing to try: the result has its own
// code and the user sees no message.
void TestDbManage::connectFreshMachine()
{
    ScriptedMessenger messenger;
    QCOMPARE(ConnectFromConfig(*m_db, *m_ini, &m_remembered), int(ConnectNoSettings));
    QVERIFY(messenger.calls.isEmpty());
    QVERIFY(!m_db->Connected());
}

// The password has Polish letters, so it also checks that text outside ASCII comes back unchanged
// from the saved configuration.
void TestDbManage::connectFromIni()
{
    TestDatabase tdb;
    QVERIFY(tdb.ok());
    QVERIFY(SaveConnectionConfig(*m_ini, {tdb.location(), QStringLiteral("SYSDBA"), QStringLiteral("pięć")}));
    QCOMPARE(ConnectFromConfig(*m_db, *m_ini, &m_remembered), int(ConnectOk));
    QVERIFY(m_db->Connected());
    QCOMPARE(m_remembered.location, tdb.location());
    QCOMPARE(m_remembered.password, QStringLiteral("pięć"));
}

void TestDbManage::connectUnreadableConfig()
{
    // Written straight to the ini, without SaveConnectionConfig, so that a location is present
    // while the password record beside it can be damaged on its own.
    m_ini->writeString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja"),
                       QStringLiteral("/tmp/x.fdb"));
    QVERIFY(WriteAll(ConfigDatPath(), QByteArray(12, 'a'))); // short record
    ScriptedMessenger messenger;
    QCOMPARE(ConnectFromConfig(*m_db, *m_ini, &m_remembered), int(ConnectUnreadable));
    // Unlike a fresh machine, settings that exist but cannot be read are reported to the user,
    // once, and logged.
    QCOMPARE(messenger.calls.size(), 1);
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000101749]"));
}

void TestDbManage::connectFailure()
{
    // The settings are complete and readable but name a file that does not exist, so it is the
    // attach that fails: ConnectFailed, not ConnectUnreadable.
    QVERIFY(SaveConnectionConfig(*m_ini, {m_env->root() + QStringLiteral("/none.fdb"),
                                          QStringLiteral("SYSDBA"), QStringLiteral("x")}));
    QCOMPARE(ConnectFromConfig(*m_db, *m_ini, &m_remembered), int(ConnectFailed));
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000571413]  log:2"));
}

void TestDbManage::connectFromMachineStoreOnce()
{
    TestDatabase tdb;
    QVERIFY(tdb.ok());
    writeMachineStore(tdb.location(), QStringLiteral("SYSDBA"), QStringLiteral("tajne"));
    // The ini is still empty here, so the settings can only come from the machine store. The
    // checks below show that the same call copied them into the ini.
    QCOMPARE(ConnectFromConfig(*m_db, *m_ini, &m_remembered), int(ConnectOk));
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")), tdb.location());
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("uzytkownik")),
             QStringLiteral("SYSDBA"));
    // later starts no longer need the machine store
    QVERIFY(QFile::remove(MachineStore(PlenmarkMachineKey()).filePath()));
    // A second data module stands for the next start of the program; the first stays attached to
    // the same file meanwhile.
    TmyDataBase again;
    QCOMPARE(ConnectFromConfig(again, *m_ini, &m_remembered), int(ConnectOk));
    QCOMPARE(m_remembered.password, QStringLiteral("tajne"));
}

// Each row spoils one field and leaves the other two acceptable, so the message and the focus can
// only be due to that field.
void TestDbManage::fieldChecks_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    // Four characters with the spaces, two without: surrounding spaces do not count towards the
    // least length of a location.
    QTest::newRow("two characters") << " ab "
                                    << "SYSDBA"
                                    << "p" << int(TManageField::Location)
                                    << "Nie wprowadzono nazwy i lokalizacji bazy. Popraw pole.";
    QTest::newRow("no user") << "/tmp/a.fdb"
                             << ""
                             << "p" << int(TManageField::User)
                             << "Nie podano nazwy użytkownika (domyślnie SYSDBA). Popraw pole.";
    QTest::newRow("no password") << "/tmp/a.fdb"
                                 << "SYSDBA"
                                 << "" << int(TManageField::Password)
                                 << "Nie podano hasła do bazy danych (domyślnie quernpike). Popraw pole.";
}

// Both ways into the creator, creating and opening, must refuse the same input with the same
// message and point at the same field.
void TestDbManage::fieldChecks()
{
    QFETCH(QString, location);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, field);
    QFETCH(QString, message);
    // An earlier configuration is saved first, so that the check at the end can tell whether
    // refused input has overwritten it.
    QVERIFY(SaveConnectionConfig(*m_ini,
                                 {QStringLiteral("/old.fdb"), QStringLiteral("old"), QStringLiteral("o")}));
    // Pass 0 goes through AdvancedCreate, pass 1 through OpenExisting. Messenger and focus are
    // made anew, so one message per pass is expected.
    for (int open = 0; open < 2; ++open) {
        ScriptedMessenger messenger;
        TDatabaseCreator creator;
        TManageField focus = TManageField::None;
        const bool ok =
            open ? creator.OpenExisting(*m_db, *m_ini, &m_remembered, location, user, password, &focus)
                 : creator.AdvancedCreate(*m_db, *m_ini, &m_remembered, location, user, password, &focus);
        QVERIFY(!ok);
        QCOMPARE(int(focus), field);
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Informacja"));
        QCOMPARE(messenger.calls[0].text, message);
    }
    // Two rows name this path; the fields are checked before a file is made, so it must not
    // appear.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/a.fdb")));
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")),
             QStringLiteral("/old.fdb"));
}

void TestDbManage::quickCreationTwiceInOneSecond()
{
    // The file name of a quick creation is built from the time of day. With the clock stopped, the
    // second creation gets the same name as the first and meets its file.
    Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(14, 3, 9)));
    ScriptedMessenger messenger;
    TDatabaseCreator creator;
    QString location;
    QVERIFY(creator.QuickCreate(*m_db, *m_ini, &m_remembered, &location));
    // 14:03:09 gives db140309, hours, minutes and seconds with two digits each.
    QCOMPARE(location, m_env->dataFolder() + QStringLiteral("/database/db140309_plenmark_fb07.fdb"));
    QVERIFY(QFileInfo::exists(location));
    QVERIFY(m_db->Connected());
    QCOMPARE(messenger.calls.last().text, kCreated);
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")), location);
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("uzytkownik")),
             QStringLiteral("SYSDBA"));
    QString pw;
    QVERIFY(ReadConfigDat(ConfigDatPath(), &pw, nullptr));
    // Quick creation asks for no password, so the default administrator password is what has to be
    // saved for the next start.
    QCOMPARE(pw, ServerAdminDefaultPassword());
    // Drawing a key shows that the new database can be worked with, not merely that it is
    // attached.
    QVERIFY(m_db->GetKey(TKeyFamily::ProjectElements) > 0);
    // the finished database writes synchronously again
    QCOMPARE(TestDatabase::scalarAt(location, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"))
                 .toInt(),
             1);

    // Emptied so that the last call below is sure to come from the second attempt.
    messenger.clear();
    // The second attempt gets its own data module and settings, which keeps m_db attached to the
    // first database for the check at the end.
    TmyDataBase other;
    ConnectionSettings second;
    QVERIFY(!creator.QuickCreate(other, *m_ini, &second, &location));
    QCOMPARE(messenger.calls.last().caption, QStringLiteral("Błąd"));
    QCOMPARE(messenger.calls.last().text, kExists);
    QVERIFY(!other.Connected());
    // "log:2" stands for the file that already exists; a script that fails in a new database logs
    // the same code with "log:9".
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000972118]  log:2 "));
    QVERIFY(m_db->GetKey(TKeyFamily::ProjectElements) > 0); // the first database is untouched
}

// Two stages with different outcomes: a missing script stops the creation before any file is made,
// a damaged one only after the database exists.
void TestDbManage::missingOrDamagedScript()
{
    QTemporaryDir folder;
    // The temporary folder is empty, so data/fb_crtdb.dat is not found below it.
    SetProgramFolder(folder.path());
    const QString target = m_env->root() + QStringLiteral("/new.fdb");
    ScriptedMessenger messenger;
    TDatabaseCreator creator;
    TManageField focus;
    QVERIFY(!creator.AdvancedCreate(*m_db, *m_ini, &m_remembered, target, QStringLiteral("SYSDBA"),
                                    QStringLiteral("p"), &focus));
    QVERIFY(
        messenger.texts().last().contains(QStringLiteral("Wystąpił błąd podczas wczytywania skryptów SQL.")));
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000142053]"));
    // No file at the target shows that the script is loaded before the database is created.
    QVERIFY(!QFileInfo::exists(target));

    // a damaged file deciphers to text that is no SQL
    QVERIFY(WriteAll(folder.path() + QStringLiteral("/data/fb_crtdb.dat"), QByteArray("garbage\n/* */\n")));
    messenger.clear();
    // Same target as before, which is still free. This time the script loads and the failure comes
    // when it is run.
    QVERIFY(!creator.AdvancedCreate(*m_db, *m_ini, &m_remembered, target, QStringLiteral("SYSDBA"),
                                    QStringLiteral("p"), &focus));
    QCOMPARE(messenger.calls.last().text, kExists); // the empty database stays behind
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000972118]  log:9 "));
    // The configuration is written only after the whole creation has succeeded, so a half-made
    // database is not what the next start opens.
    QVERIFY(!m_ini->valueExists(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")));
    QVERIFY(!m_db->Connected());
}

void TestDbManage::unwritableFolder()
{
    ScriptedMessenger messenger;
    TDatabaseCreator creator;
    TManageField focus;
    // On Linux /proc takes no new folders, not even from root, so the creation fails whichever
    // user runs the tests.
    QVERIFY(!creator.AdvancedCreate(*m_db, *m_ini, &m_remembered, QStringLiteral("/proc/plenmark/x.fdb"),
                                    QStringLiteral("SYSDBA"), QStringLiteral("p"), &focus));
    QCOMPARE(messenger.calls.last().text, kNotCreated);
    QVERIFY(!m_ini->valueExists(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")));
}

void TestDbManage::openExisting()
{
    TestDatabase tdb;
    QVERIFY(tdb.ok());
    QVERIFY(SaveConnectionConfig(*m_ini,
                                 {QStringLiteral("/old.fdb"), QStringLiteral("old"), QStringLiteral("o")}));
    ScriptedMessenger messenger;
    TDatabaseCreator creator;
    TManageField focus;
    // a file that is not a database: message, configuration kept
    const QString junk = m_env->root() + QStringLiteral("/junk.fdb");
    // The file exists and can be read, so the attach fails on its content and not on a missing
    // file as in connectFailure.
    QVERIFY(WriteAll(junk, QByteArray(9000, 'j')));
    QVERIFY(!creator.OpenExisting(*m_db, *m_ini, &m_remembered, junk, QStringLiteral("SYSDBA"),
                                  QStringLiteral("p"), &focus));
    QCOMPARE(messenger.calls.last().caption, QStringLiteral("Błąd"));
    QCOMPARE(messenger.calls.last().text, kNotOpened);
    // The old location is still there because the new one is saved only once the database has been
    // opened.
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")),
             QStringLiteral("/old.fdb"));
    // a real one: remembered and saved
    QVERIFY(creator.OpenExisting(*m_db, *m_ini, &m_remembered, tdb.location(), QStringLiteral("SYSDBA"),
                                 QStringLiteral("p"), &focus));
    QVERIFY(m_db->Connected());
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")), tdb.location());
}

// Needs a running Firebird server and is skipped, with the reason, when none is available.
void TestDbManage::serverCreationAndWrongPassword()
{
    QString why;
    if (!TestServer::available(&why))
        QSKIP(qPrintable(why));
    const TestServer s = TestServer::read();
    // The process number in the name keeps two runs on the same server from meeting each other's
    // file.
    const QString path = s.dataDir + QStringLiteral("/manage-%1.fdb").arg(QCoreApplication::applicationPid());
    // Host, colon, path: the form that TDatabaseCreator::IsServerLocation takes for a server.
    const QString location = s.host + u':' + path;
    ScriptedMessenger messenger;
    TDatabaseCreator creator;
    TManageField focus;
    QVERIFY(creator.AdvancedCreate(*m_db, *m_ini, &m_remembered, location, s.user, s.password, &focus));
    QCOMPARE(messenger.calls.last().text, kCreated);
    QVERIFY(m_db->Connected());
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")), location);

    // A separate data module, so that m_db stays connected with the right password while this one
    // is refused.
    TmyDataBase other;
    QVERIFY(
        !creator.OpenExisting(other, *m_ini, &m_remembered, location, s.user, QStringLiteral("zle"), &focus));
    QCOMPARE(messenger.calls.last().text, kNotOpened);
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")), location);
    QString pw;
    QVERIFY(ReadConfigDat(ConfigDatPath(), &pw, nullptr));
    // Location and password are checked separately because they are kept in different files, the
    // ini and config.dat; a failed opening must change neither.
    QCOMPARE(pw, s.password); // the previous configuration stays

    // Firebird drops a database only when nobody else is attached, so m_db has to let go before
    // the connection below removes the file.
    m_db->CloseDatabase();
    TDbConnection c;
    c.attach(location, s.user, s.password);
    c.drop();
}

void TestDbManage::silentServerFailsInTime_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("open an existing database") << false;
    QTest::newRow("create a database") << true;
}

// A server that accepts and then stays silent gives no error by itself; only the connect time-out
// ends the call.
void TestDbManage::silentServerFailsInTime()
{
    QFETCH(bool, create);
    // a host that takes the connection and never says a word
    QTcpServer silent;
    // Port 0 lets the system pick a free port. The system completes connections to a listening
    // socket by itself, so the client gets through although nothing here accepts or answers.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const QString location = QStringLiteral("127.0.0.1/%1:/srv/baza.fdb").arg(silent.serverPort());
    TDbConnection::setDefaultConnectTimeout(1);
    // Confirms that a newly made connection takes over the changed default.
    QCOMPARE(TDbConnection().connectTimeout(), 1);
    QVERIFY(SaveConnectionConfig(*m_ini,
                                 {QStringLiteral("/old.fdb"), QStringLiteral("old"), QStringLiteral("o")}));
    ScriptedMessenger messenger;
    TDatabaseCreator creator;
    TManageField focus;
    // the call returns with the failure (without the time-out it would wait minutes)
    if (create) {
        QVERIFY(!creator.AdvancedCreate(*m_db, *m_ini, &m_remembered, location, QStringLiteral("SYSDBA"),
                                        QStringLiteral("p"), &focus));
        QCOMPARE(messenger.calls.last().text, kNotCreated);
        // The number after "log:" is left open here, only the code is required.
        QVERIFY(ReadAll(ErrorLogPath()).contains("[0000972118]  log:"));
    } else {
        QVERIFY(!creator.OpenExisting(*m_db, *m_ini, &m_remembered, location, QStringLiteral("SYSDBA"),
                                      QStringLiteral("p"), &focus));
        QCOMPARE(messenger.calls.last().text, kNotOpened);
        // The same code and number as in connectFailure: a server that does not answer is logged
        // like a missing file.
        QVERIFY(ReadAll(ErrorLogPath()).contains("[0000571413]  log:2 "));
    }
    QCOMPARE(messenger.calls.last().caption, QStringLiteral("Błąd"));
    QVERIFY(!m_db->Connected());
    QCOMPARE(m_ini->readString(QStringLiteral("DATABASE"), QStringLiteral("lokalizacja")),
             QStringLiteral("/old.fdb"));
}

// A location names a server when a host stands before the colon, optionally followed by one slash
// and a port or service name. A leading slash, an empty port or several folders before the colon
// make it a plain path.
void TestDbManage::serverLocations_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("path");
    QTest::newRow("host") << "serwer:/srv/baza.fdb" << true << "/srv/baza.fdb";
    QTest::newRow("host and port") << "127.0.0.1/3051:/srv/baza.fdb" << true << "/srv/baza.fdb";
    QTest::newRow("host and service") << "serwer/fb_alt:/srv/baza.fdb" << true << "/srv/baza.fdb";
    QTest::newRow("plain path") << "/home/ala/baza.fdb" << false << "/home/ala/baza.fdb";
    QTest::newRow("colon inside a path") << "/home/ala/a:b.fdb" << false << "/home/ala/a:b.fdb";
    // Looks like host and port, but it begins with a slash, so there is no host name and the whole
    // text is the path.
    QTest::newRow("path before a colon") << "/x/3050:/a.fdb" << false << "/x/3050:/a.fdb";
    QTest::newRow("empty port") << "serwer/:/a.fdb" << false << "serwer/:/a.fdb";
    // Two slashes before the colon: a host can be followed by only one, so this is a relative path
    // with a colon in its file name.
    QTest::newRow("folders before a colon") << "dane/stare/b:c.fdb" << false << "dane/stare/b:c.fdb";
}

void TestDbManage::serverLocations()
{
    QFETCH(QString, location);
    QFETCH(bool, server);
    QFETCH(QString, path);
    QCOMPARE(TDatabaseCreator::IsServerLocation(location), server);
    // For a server the path is what follows the first colon; otherwise the location comes back
    // unchanged.
    QCOMPARE(TDatabaseCreator::LocalPathOf(location), path);
}

// Takes the dialog through a refused creation, a successful one and a second showing, all on the
// same settings object.
void TestDbManage::dialogShowsAndCreates()
{
    // Fixes the name of the quickly created file: 09:08:07 becomes db090807.
    Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7)));
    ScriptedMessenger messenger;
    TfManageDB dlg(*m_db, *m_ini, m_remembered);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Plenmark"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lCurrentLocation"))->text(), QStringLiteral("<brak>"));
    QCOMPARE(dlg.crName->text(), TDatabaseCreator::DefaultCreateLocation());
    QVERIFY(dlg.crUser->text().isEmpty());
    QCOMPARE(dlg.crPassword->echoMode(), QLineEdit::Password);
    // In Qt an "&" in a label makes a shortcut only if the label has a buddy to give the focus to;
    // without one the marked key would do nothing.
    for (QLabel* l : dlg.findChildren<QLabel*>())
        if (l->text().contains(u'&'))
            QVERIFY2(l->buddy(), qPrintable(l->text()));

    // two characters: refused, focus on the location, dialog stays
    dlg.crName->setText(QStringLiteral("ab"));
    // The click is handled before mouseClick returns, message included, because the scripted
    // messenger answers in place of a box that would wait for the user.
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnCreateDB")), Qt::LeftButton);
    QCOMPARE(messenger.calls.last().text,
             QStringLiteral("Nie wprowadzono nazwy i lokalizacji bazy. Popraw pole."));
    QVERIFY(dlg.isVisible());
    // focusWidget() gives the child that would have the focus even if the window is not the active
    // one, so the check does not depend on the window system.
    QCOMPARE(dlg.focusWidget(), dlg.crName);

    // quick creation closes the dialog with the new database configured
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnCreateQuick")), Qt::LeftButton);
    QCOMPARE(messenger.calls.last().text, kCreated);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The dialog holds a reference to the settings, so the caller sees the new location without
    // asking for it.
    QVERIFY(m_remembered.location.endsWith(QStringLiteral("/database/db090807_plenmark_fb07.fdb")));
    QVERIFY(m_db->Connected());

    // shown again: the open fields carry the configuration
    TfManageDB again(*m_db, *m_ini, m_remembered);
    again.show();
    QCOMPARE(again.opName->text(), m_remembered.location);
    QCOMPARE(again.opUser->text(), QStringLiteral("SYSDBA"));
    QCOMPARE(again.findChild<QLabel*>(QStringLiteral("lCurrentLocation"))->text(), m_remembered.location);
}

// The remembered user is offered for a new database only if the location is on a server and the
// user is not SYSDBA; each of the two refusals has its own row.
void TestDbManage::dialogOffersTheOfficeUser_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("offered");
    QTest::newRow("office user on a server") << "serwer:/var/lib/firebird/3.0/data/plenmark.fdb"
                                             << "PLENMARK" << true;
    QTest::newRow("server on a port") << "10.0.0.5/3052:/srv/biuro.fdb"
                                      << "BIURO" << true;
    // Written in small letters: the comparison with SYSDBA must ignore case.
    QTest::newRow("SYSDBA on a server") << "serwer:/srv/plenmark.fdb"
                                        << "sysdba" << false;
    QTest::newRow("file on this computer") << "/home/ala/plenmark.fdb"
                                           << "PLENMARK" << false;
}

void TestDbManage::dialogOffersTheOfficeUser()
{
    QFETCH(QString, location);
    QFETCH(QString, user);
    QFETCH(bool, offered);
    // Set before the dialog is made, since the fields are filled from these settings.
    m_remembered = {location, user, QStringLiteral("hasło biura")};
    TfManageDB dlg(*m_db, *m_ini, m_remembered);
    dlg.show();
    // User and password go together: either both are offered or both fields stay empty.
    QCOMPARE(dlg.crUser->text(), offered ? user : QString());
    QCOMPARE(dlg.crPassword->text(), offered ? QStringLiteral("hasło biura") : QString());
    auto* note = dlg.findChild<QLabel*>(QStringLiteral("lServerUser"));
    QVERIFY(note);
    // a file on this computer: no note; a server: the office's own user, not SYSDBA
    QVERIFY(note->isHidden());
    // The note follows the text of the location field as it changes, with no button pressed. It
    // depends on the location typed, not on the remembered one, so the result is the same for
    // every row.
    dlg.crName->setText(QStringLiteral("192.168.1.10:/var/lib/firebird/3.0/data/plenmark.fdb"));
    QVERIFY(!note->isHidden());
    QVERIFY(note->text().contains(QStringLiteral("użytkownika bazy danych biura")));
    QVERIFY(note->text().contains(QStringLiteral("nie SYSDBA")));
    dlg.crName->setText(QStringLiteral("/home/ala/nowa.fdb"));
    QVERIFY(note->isHidden());
}

// Makes the QApplication that the dialogs need, then runs the private slots in the order of their
// declaration, with init() and cleanup() around each data row.
QTEST_MAIN(TestDbManage)
#include "tst_db_manage.moc"
