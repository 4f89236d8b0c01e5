/*
 * Drives the program's start, login, rights, options, exit and error paths through its own
 * windows, in the cases that need one against a Firebird test database. A case creates its TestEnv
 * first, because the ini file and the error log are looked for under that data folder, and
 * configure() writes the connection there before the main window starts. FormShow() and other
 * calls block in modal windows, so a ModalScript is started beforehand and answers them from a
 * timer, while message boxes are recorded by a ScriptedMessenger. The results are then read back
 * from widgets, the ini file, the log and the database, the last through the TestDatabase's own
 * connection.
 */
#include "AppLogic.h"
#include "Clock.h"
#include "CommModule.h"
#include "ConnectionConfig.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "LoginDialog.h"
#include "MailClientStub.h"
#include "MailPasswordCipher.h"
#include "MainWindow.h"
#include "ManageDB.h"
#include "Options.h"
#include "OptionsDialog.h"
#include "Organizer.h"
#include "PasswordHash.h"
#include "PeopleModule.h"
#include "PersonnelPage.h"
#include "PlenmarkApplication.h"
#include "ProjectsPage.h"
#include "ScriptedMessenger.h"
#include "SqlScript.h"
#include "TablePageDispatcher.h"
#include "TablePages.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <deque>
#include <functional>

// Plays the user at the modal windows: each step waits for a window of the given
// object name to be the active modal one and then acts on it.
class ModalScript : public QObject
{
public:
    using Step = std::pair<QString, std::function<void(QWidget*)>>;
    // Steps are played in the order they were added. One whose window does not come up holds back
    // those queued behind it.
    void add(const QString& window, std::function<void(QWidget*)> act) { m_steps.push_back({window, act}); }
    // The login window: type the user and password and press Enter.
    void login(const QString& user, const QString& password);
    // Call it before the call that opens the modal window: that call does not return until the
    // window closes, and the ticks arrive through the window's own event loop. Call it once per
    // script, as another call would connect the timer a second time and play two steps on one
    // tick.
    void start()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // Setting MODAL_DEBUG in the environment prints, on each tick, the active modal window
            // and the number of steps left, which shows the window name a hanging case is waiting
            // for.
            if (qEnvironmentVariableIsSet("MODAL_DEBUG"))
                qDebug() << "modal" << (w ? w->objectName() : QString("-")) << m_steps.size();
            // A tick that does not match leaves the queue alone and the next one tries again. The
            // null and empty tests must come first, since the name comparison uses both w and the
            // front step.
            if (!w || m_steps.empty() || w->objectName() != m_steps.front().first || !w->isVisible())
                return;
            // The step is copied and taken off the queue before it acts, so it holds no reference
            // into the deque and done() is already true while the last step runs.
            auto step = m_steps.front();
            m_steps.pop_front();
            step.second(w);
        });
        // The timer goes on after the last step; with an empty queue each tick simply returns.
        m_timer.start(30);
    }
    // Says that the last step was taken up, not that its window has closed. Cases ask after the
    // blocking call has returned, which proves that each expected window appeared.
    bool done() const { return m_steps.empty(); }

private:
    // A member, so the polling stops when the script goes out of scope.
    QTimer m_timer;
    std::deque<Step> m_steps;
};

// Expects a window that holds both fields. The key press is delivered directly to the password
// field, so the window has dealt with the login by the time this returns, and one step can make
// several attempts in a row.
static void typeLogin(QWidget* w, const QString& user, const QString& password)
{
    auto* u = w->findChild<QLineEdit*>("eLogin");
    auto* p = w->findChild<QLineEdit*>("eHaslo");
    u->setText(user);
    p->setText(password);
    QTest::keyClick(p, Qt::Key_Return);
}

void ModalScript::login(const QString& user, const QString& password)
{
    // The strings are captured by value because the step runs long after login() has returned.
    add("fLogin", [user, password](QWidget* w) { typeLogin(w, user, password); });
}

// An ordinary employee with an active account, used by several cases.
const QStringList kJanRows{
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowalski','N')",
    "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','haslo1','T')"};

// The organizer as the program entry builds it, with its parts at hand.
struct Organizer {
    // Must stay the first member: the references below are initialised in declaration order from
    // this object and are valid as long as it lives.
    TOrganizer root{QStringLiteral("/opt/plenmark")};
    IniFile& ini = root.ini();
    TmyDataBase& db = root.db();
    TUserRightsFactory& rights = root.rights();
    TfMain& main = root.main();
    TfManageDB& manageDb = root.manageDb();
    TfLogin& login = root.login();
    TfOpcjeProgramu& options = root.optionsDialog();
    TTablePages& pages = root.tablePages();
    TPeopleModule& people = *root.people();
    // init() clears the flag once per case, but geometryIsSavedAndRestored builds two organizers
    // in one case, so it is cleared for each of them here.
    Organizer() { SetNoMoreSettingsWrites(false); }
};

// The options window's world: a fresh database, the built-in administrator logged in.
struct AdminSession {
    // The order of the members matters: env comes first so that PlenmarkIniPath() in the
    // initialiser of ini already points into its data folder, and db follows tdb so that the
    // program's connection goes before the test database does. Unlike AdminOptions this builds no
    // window, so a case can open several one after another on the same session.
    TestEnv env;
    ScriptedMessenger msg;
    TestDatabase tdb;
    TmyDataBase db;
    TUserRightsFactory rights{db};
    ProgramOptions opts;
    IniFile ini{PlenmarkIniPath()};
    // Kept apart from construction so that the case can report a failure with QVERIFY2; a
    // constructor could not return one.
    bool open()
    {
        // The operands run from left to right: the login is tried only on an open database, and
        // that is opened only if the test database was created.
        if (!tdb.ok() || !db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()) ||
            !rights.LogIn("admin", InitialAdminPassword()))
            return false;
        // The parameters are read after the login and from the open database, so this has to be
        // the last step.
        rights.LoadGlobalParams();
        return true;
    }
};

// The darkest grey level of the button's painting, its caption's colour.
static int DarkestGrey(QWidget* w)
{
    // grab() paints the widget into a pixmap, so the window need not be on screen. The search
    // starts at white, 255, and keeps the minimum: a light button with a black caption gives about
    // 0, with a caption of grey 160 it gives 160. Borders and icons count as well.
    const QImage img = w->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

// The options window of the built-in administrator, logged in on a fresh database.
struct AdminOptions {
    TestEnv env;
    ScriptedMessenger msg;
    TestDatabase tdb;
    TmyDataBase db;
    // Held by pointer because rights, ini and window are created in open(), once the database is
    // connected. The window refers to the other objects here, so it is declared last and destroyed
    // first.
    std::unique_ptr<TUserRightsFactory> rights;
    ProgramOptions opts;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<TfOpcjeProgramu> dlg;
    bool open()
    {
        if (!tdb.ok() || !db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()))
            return false;
        rights = std::make_unique<TUserRightsFactory>(db);
        if (!rights->LogIn("admin", InitialAdminPassword()))
            return false;
        rights->LoadGlobalParams();
        ini = std::make_unique<IniFile>(PlenmarkIniPath());
        // Built after the login and the parameters, so the window meets the administrator's rights
        // from the start.
        dlg = std::make_unique<TfOpcjeProgramu>(opts, *rights, ini.get());
        // Shown here because the cases test isVisible() and the focus, and because a value typed
        // before the window is shown could be overwritten by the loaded one.
        dlg->show();
        return true;
    }
};

// QtTest runs initTestCase() once, init() before each case, and a case once per row of the
// matching _data slot. The class has no data members, so a case has to build everything it needs
// itself.
class TestStart : public QObject
{
    Q_OBJECT
private:
    // Points a fresh data folder at a prepared database.
    static void configure(const TestDatabase& tdb)
    {
        // Can be called again within a case: reconnectFailureKeepsRunning uses it to put the right
        // location back after spoiling it.
        IniFile ini(PlenmarkIniPath());
        SaveConnectionConfig(ini, {tdb.location(), tdb.user(), tdb.password()});
    }

private slots:
    void initTestCase() { SetProgramFolder(TestEnv::binDir()); } // where data/ with the scripts lies
    // The flag is set through a free function and outlives a case, so it is cleared before each
    // one; otherwise settings written by the next case could be lost.
    void init() { SetNoMoreSettingsWrites(false); }

    // No connection is configured here, so FormShow() first meets the database window. Its
    // quick-create button makes the database, and the login window follows in the same call.
    void freshMachineCreatesDatabaseAndLogsIn()
    {
        TestEnv env;
        ScriptedMessenger msg;
        // Fixed before the organizer is built, so the date panel has a known text: 16 December
        // 2026 is the date code 20261216.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        Organizer o;
        ModalScript user;
        user.add("fManageDB", [](QWidget* w) { w->findChild<QPushButton*>("btnCreateQuick")->click(); });
        user.add("fLogin", [](QWidget* w) {
            QVERIFY(w->findChild<QLabel*>("lHintUser")->isVisibleTo(w)); // first login shows the hints
            typeLogin(w, "admin", InitialAdminPassword());
        });
        user.start();
        QVERIFY(o.main.FormShow());
        // True only if the database window and then the login window came up, in that order.
        QVERIFY(user.done());
        QVERIFY(
            msg.texts().contains("Baza danych została utworzona. Możesz rozpocząć już pracę z programem."));
        for (const auto& call : msg.calls) // nothing touched the database before it was there
            QVERIFY2(call.caption != "Błąd bazy danych", qPrintable(call.text));
        QCOMPARE(o.main.windowTitle(), QString("Plenmark 2.1"));
        QCOMPARE(o.main.statusPanel(2)->text(), QString("Administrator"));
        QCOMPARE(o.main.statusPanel(1)->text(), DateCodeToText(20261216));
        QCOMPARE(o.main.zakladki()->currentWidget()->objectName(), QString("start"));
        // The first login turns the flag off. It is saved as "0" on closing, and the next start
        // hides the hints, as geometryIsSavedAndRestored shows.
        QVERIFY(!o.main.options().cbFirstLog);
        QVERIFY(o.db.Connected());
        QVERIFY(QFile::exists(env.dataFolder() + "/config.dat"));
        // A new IniFile object reads what was really written, not what the program holds in
        // memory. The location must lie in this case's data folder.
        QVERIFY(
            IniFile(PlenmarkIniPath()).readString("DATABASE", "lokalizacja").startsWith(env.dataFolder()));
        // every menu is there, commands to come are disabled
        QVERIFY(o.main.action("Otwrzlogbdwerrorlog1")->isEnabled());
        QCOMPARE(o.main.action("Otwrzlogbdwerrorlog1")->shortcut(), QKeySequence("F12"));
        QCOMPARE(o.main.action("Zczymzalegam1")->shortcut(), QKeySequence("Ctrl+Shift+F1"));
        QVERIFY(o.main.action("Zczymzalegam1")->isEnabled());
        QVERIFY(o.main.action("Nadczymterazpracuje1")->isEnabled());
        QVERIFY(o.main.action("Sprawdzterminy1")->isEnabled());
        // This entry is taken by a built-in command from the first start; the add-on case checks
        // that installing something leaves it alone.
        QCOMPARE(o.main.action("tool15")->text(), QString("Archiwizacja bazy danych"));
        QVERIFY(o.main.action("tool15")->isVisible());
        QVERIFY(!o.main.action("tool0")->isVisible());
    }

    // Uses TOrganizer directly instead of the Organizer helper, because the program folder must be
    // one the case may write to: the add-on is installed beneath it.
    void helpEntriesAndAnAddOnInstalledFromTheMenu()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        configure(tdb);
        // The space in the folder name is deliberate cover for the launch: a command line split at
        // blanks would not find the installed script.
        const QString program = env.root() + "/Program Plenmark";
        const QString package = env.root() + "/pakiet";
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(package));
        // When run, the script writes a marker file into the folder it lies in, so the marker
        // proves both that it was started and that the installed copy was the one started.
        QVERIFY(
            WriteAll(package + "/kalk.sh", "#!/bin/sh\necho uruchomiono > \"$(dirname \"$0\")/znacznik\"\n"));
        QFile::setPermissions(package + "/kalk.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // How the keys show up further down: menuid=3 selects the entry tool3 and the ini key
        // ver3, ver=1 is the value stored there, name is the entry's text, dir the folder under
        // the program folder, and comment the text of the success message.
        QVERIFY(WriteAll(package + "/instaluj.ppi",
                         "[CONFIG]\nmenuid=3\nver=1\nname=Kalkulator\ndir=kalkulator\n"
                         "mainfile=kalk.sh\ncomment=Gotowe\n[FILE]\ncount=1\nfile1=kalk.sh\n"));
        TOrganizer root(program);
        ModalScript user;
        user.login("admin", InitialAdminPassword());
        user.start();
        QVERIFY(root.main().FormShow());
        for (const char* a : {"Pomoc1", "Pomoctechniczna1", "Poradadnia1", "Sprawdzaktualizacje1",
                              "Pokazwiadomosci1", "Oprogramie1", "Zainstalujdodatek1"})
            QVERIFY2(root.main().action(a)->isEnabled(), a);
        QVERIFY(root.main().moduleButton("SBMessageDef")->isEnabled());
        // Hidden before the installation, so that its appearance afterwards is due to the add-on.
        QVERIFY(!root.main().action("tool3")->isVisible());

        // Stands in for the file dialog. package is captured by reference and is declared before
        // root, so it outlives the chooser.
        root.comm()->setFileChooser([&] { return package + "/instaluj.ppi"; });
        msg.answerAsk(true);
        root.comm()->installAddonClick();
        QCOMPARE(msg.calls.last().caption, QString("Instalacja powiodła się"));
        QCOMPARE(msg.calls.last().text, QString("Gotowe"));
        QAction* entry = root.main().action("tool3");
        QVERIFY(entry->isVisible()); // at once, without a restart
        QCOMPARE(entry->text(), QString("Kalkulator"));
        QCOMPARE(IniFile(PlenmarkIniPath()).readString("TOOLS", "ver3"), QString("1"));
        entry->trigger();
        // The script runs as a separate process, so the result is polled for up to 20 seconds. The
        // size is tested rather than the existence, because the shell creates the file before echo
        // writes to it; a missing file also has size 0.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(program + "/kalkulator/znacznik").size() > 0, 20000);

        // The same package with the same version once more: it is recognised as already installed.
        msg.answerAsk(true);
        root.comm()->installAddonClick();
        QCOMPARE(msg.calls.last().text, QString("Program Plenmark zawiera już instalowany dodatek"));
        QCOMPARE(root.main().action("tool15")->text(), QString("Archiwizacja bazy danych"));

        // the support request carries the error log
        MailClientStub client;
        // Gives the log a line, so that there is a file to attach to the request.
        WriteErrorLog("linia błędu");
        root.main().action("Pomoctechniczna1")->trigger();
        QCOMPARE(client.field("to"), QStringList{root.main().options().Email});
        // value(0) yields an empty string when no subject was passed, so the check fails cleanly
        // instead of reading past the list. The rest of the subject after the version is left
        // open.
        QVERIFY(client.field("subject").value(0).startsWith("Prośba o promoc techniczną (Plenmark 2.1, "));
        QCOMPARE(client.field("attach"), QStringList{ErrorLogPath()});
    }

    void threeWrongPasswordsEndTheProgram()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        configure(tdb);
        Organizer o;
        ModalScript user;
        // A refused login leaves the window open, so all three attempts are made in one step; the
        // third ends the dialog and FormShow() returns false.
        user.add("fLogin", [](QWidget* w) {
            typeLogin(w, "admin", "zle1");
            typeLogin(w, "admin", "zle2");
            typeLogin(w, "admin", "zle3");
        });
        user.start();
        QVERIFY(!o.main.FormShow());
        QVERIFY(!o.main.startSucceeded());
        // The three wrong passwords share the beginning "zle", so one search shows that none of
        // them reached the log.
        QVERIFY(!ReadAll(env.dataFolder() + "/debug/error.log").contains("zle"));
    }

    // The configured file does not exist. The failed connection gives a message, then the database
    // window is offered; cancelling that gives a second, different message and FormShow() returns
    // false.
    void unreachableDatabaseAsksForConfigurationThenEnds()
    {
        TestEnv env;
        ScriptedMessenger msg;
        IniFile ini(PlenmarkIniPath());
        // Saved before the organizer is built. The location lies in the case's own folder, where
        // no such database file was made.
        SaveConnectionConfig(ini, {env.root() + "/nie-ma.fdb", "SYSDBA", "x"});
        Organizer o;
        ModalScript user;
        user.add("fManageDB", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        user.start();
        QVERIFY(!o.main.FormShow());
        QCOMPARE(msg.texts().first(),
                 QString("Nie udało się połączyć z bazą danych. Spróbuj zmienić konfigurację bazy danych lub "
                         "sprawdź połączenie z serwerem bazy danych."));
        // Compared by its beginning, which already differs from the first message: "Sprawdź
        // połączenie" in place of "Spróbuj zmienić konfigurację".
        QVERIFY(msg.texts().last().startsWith(
            "Nie udało się połączyć z bazą danych. Sprawdź połączenie z serwerem"));
    }

    // "@" stands for the initial administrator password, which the case fills in. Administrator
    // and manager have all three modules whatever the switch says; an ordinary user gets the
    // reports through switch 9, the orders through a right of his own, and not the archive.
    void rightsOfUserKinds_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reportsOn"); // switch 9
        QTest::addColumn<bool>("raporty");
        QTest::addColumn<bool>("archiwum");
        QTest::addColumn<bool>("zlecenia");
        QTest::newRow("admin") << "admin"
                               << "@" << false << true << true << true;
        QTest::newRow("manager") << "anna"
                                 << "haslo2" << false << true << true << true;
        QTest::newRow("user, switch off") << "jan"
                                          << "haslo1" << false << false << false << true;
        QTest::newRow("user, switch on") << "jan"
                                         << "haslo1" << true << true << false << true;
        QTest::newRow("user without order right") << "ewa"
                                                  << "haslo4" << false << false << false << false;
    }
    void rightsOfUserKinds()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, reportsOn);
        QFETCH(bool, raporty);
        QFETCH(bool, archiwum);
        QFETCH(bool, zlecenia);
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString err;
        // ISADMIN='T' makes the second employee a manager. Right 2 goes to E1 alone, so "jan" sees
        // the orders and "ewa" does not. The switch becomes 0 or 1 in the last statement.
        QVERIFY2(
            tdb.exec(
                {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES "
                 "('E1','Jan','Kowalski','N')",
                 "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES "
                 "('E2','Anna','Nowak','T')",
                 "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E4','Ewa','Lis','N')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','haslo1','T')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('anna','E2','haslo2','T')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('ewa','E4','haslo4','T')",
                 "INSERT INTO USERRIGHTS (IDRIGHT, IDEMPLOYEE) VALUES (2, 'E1')",
                 QString("INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM9', %1)").arg(reportsOn)},
                &err),
            qPrintable(err));
        configure(tdb);
        // The pages are marked as built before FormShow(), because the rights applied at login
        // enable a module only if its page is there.
        Organizer o;
        // as when the archive, orders and to-do subsystems are installed
        for (const char* page : {"Archiwum", "Zlecenia", "todo"})
            o.main.shell().markPageBuilt(QLatin1String(page));
        ModalScript user;
        user.login(login, password == "@" ? InitialAdminPassword() : password);
        user.start();
        QVERIFY(o.main.FormShow());
        QCOMPARE(o.main.moduleButton("SBRaporty")->isEnabled(), raporty);
        QCOMPARE(o.main.action("Raporty1")->isEnabled(), raporty);
        QCOMPARE(o.main.moduleButton("SBArchiwum")->isEnabled(), archiwum);
        QCOMPARE(o.main.moduleButton("SBZlecenia")->isEnabled(), zlecenia);
        QVERIFY(o.main.moduleButton("SBTodo")->isEnabled());
        // a disabled side button looks disabled: its caption is drawn grey, not black
        for (const char* name : {"SBRaporty", "SBArchiwum", "SBZlecenia", "SBTodo"}) {
            QPushButton* b = o.main.moduleButton(name);
            // The two limits leave a gap: an enabled caption must be darker than 64 and a disabled
            // one lighter than 128, so a shade of 100 fails in either state and a style that blurs
            // the difference is noticed.
            QVERIFY2(b->isEnabled() ? DarkestGrey(b) < 0x40 : DarkestGrey(b) > 0x80, name);
        }
    }

    // Each row is a save that must be refused, with its message and the field that gets the focus:
    // wrong old password, new one too short, repetition that differs in the last character, and
    // valid entries with the database closed. "@" again means the initial password.
    void optionsSaveResults_data()
    {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<bool>("closeDb");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("1") << "zle"
                           << "abcd"
                           << "abcd" << false
                           << "Podane hasło nie jest hasłem administratora. Spróbuj ponownie."
                           << "eStareHaslo";
        QTest::newRow("2") << "@"
                           << "ab"
                           << "ab" << false << "Nowe hasło jest zbyt krótkie. Spróbuj ponownie."
                           << "eNoweHaslo";
        QTest::newRow("3") << "@"
                           << "abcd"
                           << "abce" << false << "Źle wprowadzone powtórne hasło. Spróbuj ponownie."
                           << "eNoweHaslo";
        QTest::newRow("4") << "@"
                           << "abcd"
                           << "abcd" << true << "Bład hasła administratora. Spróbuj ponownie."
                           << "eStareHaslo";
    }
    void optionsSaveResults()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, repeated);
        QFETCH(bool, closeDb);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        AdminOptions o;
        QVERIFY(o.open());
        TfOpcjeProgramu& dlg = *o.dlg;
        // isHidden() reports an explicit hide. isVisible() would be false as well for a panel on a
        // tab that is not the current one.
        QVERIFY(!dlg.adminPanel()->isHidden());
        dlg.oldPassword()->setText(oldPw == "@" ? InitialAdminPassword() : oldPw);
        dlg.newPassword()->setText(newPw);
        dlg.repeatedPassword()->setText(repeated);
        // Closed after the window was shown and filled, so it is the save that fails. The test's
        // own connection stays open and can still read the stored value.
        if (closeDb)
            o.db.CloseDatabase();
        // Read before the save and compared afterwards: a refused change must leave the stored
        // password as it was.
        const QString before = o.tdb.scalar("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='admin'").toString();
        dlg.BitBtnZapiszClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(o.msg.calls.last().caption, QString("Informacja"));
        QCOMPARE(o.msg.calls.last().text, message);
        // The refusal has to bring forward the tab with index 3, counted from zero, so that the
        // focused field is in view.
        QCOMPARE(dlg.tabs()->currentIndex(), 3);
        // focusWidget() gives the field the window remembers as focused, even if the window itself
        // is not the active one, as can happen in a test run. With none, an empty name is
        // compared.
        QCOMPARE(dlg.focusWidget() ? dlg.focusWidget()->objectName() : QString(), focused);
        QCOMPARE(o.tdb.scalar("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='admin'").toString(), before);
        // The log is searched for the new password as plain bytes, so it must not turn up inside a
        // longer message either.
        QVERIFY(!ReadAll(o.env.dataFolder() + "/debug/error.log").contains(newPw.toUtf8()));
    }

    // A negative day count is refused, the field focused, nothing saved.
    void optionsRefuseBadDayCounts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("focused"); // empty: saved
        QTest::newRow("negative before") << "-3"
                                         << "0"
                                         << "eDataWsteczna";
        QTest::newRow("negative after") << "7"
                                        << "-1"
                                        << "eDataWstecznaMin";
        // Zero is a valid count; together with 14 it is saved without any message.
        QTest::newRow("zero and a count") << "0"
                                          << "14"
                                          << "";
    }
    void optionsRefuseBadDayCounts()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, focused);
        AdminOptions o;
        QVERIFY(o.open());
        TfOpcjeProgramu& dlg = *o.dlg;
        dlg.findChild<QLineEdit*>("eDataWsteczna")->setText(before);
        dlg.findChild<QLineEdit*>("eDataWstecznaMin")->setText(after);
        dlg.BitBtnZapiszClick();
        // The saving row ends here; the checks below are for refused input.
        if (focused.isEmpty()) {
            QVERIFY(o.msg.calls.isEmpty());
            QCOMPARE(o.opts.dataWsteczna, 0);
            QCOMPARE(o.opts.dataWstecznaMin, 14);
            return;
        }
        QCOMPARE(o.msg.calls.size(), 1);
        QCOMPARE(o.msg.calls[0].caption, QString("Informacja"));
        QCOMPARE(o.msg.calls[0].text, QString("Niepoprawna liczba dni. Popraw pole"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.focusWidget() ? dlg.focusWidget()->objectName() : QString(), focused);
        // 7 and 0 are what the options held before the save, so a bad value in one field changes
        // neither of them.
        QCOMPARE(o.opts.dataWsteczna, 7);
        QCOMPARE(o.opts.dataWstecznaMin, 0);
        // Asks for the key itself: reading it with a default could not tell a missing value from a
        // stored one.
        QVERIFY(!IniFile(PlenmarkIniPath()).valueExists("OPTIONS", "dataWsteczna"));
    }

    void optionsSaveStoresSwitchesAndHidesFromUsers()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()));
        TUserRightsFactory rights(db);
        QVERIFY(rights.LogIn("admin", InitialAdminPassword()));
        rights.LoadGlobalParams();
        ProgramOptions opts;
        IniFile ini(PlenmarkIniPath());
        TfOpcjeProgramu dlg(opts, rights, &ini);
        dlg.show();
        // The numbers passed to the accessors are those of the stored parameters: check 9 ends up
        // in GLOBALPARAM9, text field 1 in GLOBALSTRINGPARAM1. The choice of what happens to open
        // work on closing goes to GLOBALPARAM1 as its list index, here 2.
        dlg.globalCheck(9)->setChecked(true);
        dlg.rcpOnClose()->setCurrentIndex(2);
        dlg.localCheck("pytajPrzedKasowaniem")->setChecked(false);
        dlg.daysBefore()->setText("x"); // not a number: the old value stays
        dlg.daysAfter()->setText("3");
        dlg.stringParamField(1)->setText("Firma Sp. z o.o.");
        dlg.stringParamField(8)->setText("tajne-smtp");
        dlg.BitBtnZapiszClick(); // old password empty: no change of it
        QVERIFY(!dlg.isVisible());
        QCOMPARE(tdb.scalar("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALPARAM9'").toInt(), 1);
        QCOMPARE(tdb.scalar("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALPARAM1'").toInt(), 2);
        QCOMPARE(tdb.scalar("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALSTRINGPARAM1'").toString(),
                 QString("Firma Sp. z o.o."));
        // The mail password must not be stored as typed. The "sbx1:" prefix marks the enciphered
        // form; the plain text may not occur in it.
        const QString mail =
            tdb.scalar("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALSTRINGPARAM8'").toString();
        QVERIFY(!mail.contains("tajne"));
        QVERIFY(mail.startsWith("sbx1:"));
        // "x" was passed over without a message and 7 stayed, while a negative number, as in
        // optionsRefuseBadDayCounts, stops the whole save.
        QCOMPARE(opts.dataWsteczna, 7);
        QCOMPARE(opts.dataWstecznaMin, 3);
        // This switch is a local one: it is kept as "0" in the workstation's ini file, not in the
        // database.
        QCOMPARE(IniFile(PlenmarkIniPath()).readString("OPTIONS", "pytajPrzedKasowaniem"), QString("0"));
        // Checked with VerifyPassword() rather than by comparing text. With the old password left
        // empty, the initial one must still match.
        QVERIFY(VerifyPassword(tdb.scalar("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='admin'").toString(),
                               InitialAdminPassword()));
        // shown again, the mail password is deciphered into its masked field
        dlg.show();
        QCOMPARE(dlg.stringParamField(8)->text(), QString("tajne-smtp"));
        QCOMPARE(dlg.stringParamField(8)->echoMode(), QLineEdit::Password);

        // an ordinary user sees neither the global nor the administration panels
        QVERIFY(tdb.exec(
            {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','K','N')",
             "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','h1','T')"}));
        // A second rights object on the same connection: the user's login does not disturb the
        // administrator's session held in rights.
        TUserRightsFactory user(db);
        QVERIFY(user.LogIn("jan", "h1"));
        TfOpcjeProgramu other(opts, user, &ini);
        other.show();
        QVERIFY(other.globalPanel(0)->isHidden());
        QVERIFY(other.adminPanel()->isHidden());
    }

    // The mail password is one of the office: a workstation that cannot read it says
    // so and keeps it; the office key in the machine-wide store opens it everywhere.
    void mailPasswordKeptWhereItCannotBeRead()
    {
        AdminSession s;
        QVERIFY2(s.open(), "the administrator's session did not open");
        TestEnv& env = s.env;
        TestDatabase& tdb = s.tdb;
        TUserRightsFactory& rights = s.rights;
        ProgramOptions& opts = s.opts;
        IniFile& ini = s.ini;
        const QString stored = "SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALSTRINGPARAM8'";
        {
            // Each block is one opening of the window. The dialog is destroyed at its end, so the
            // next one has to fetch its values anew.
            TfOpcjeProgramu dlg(opts, rights, &ini);
            dlg.show();
            dlg.stringParamField(8)->setText("tajne-smtp");
            dlg.BitBtnZapiszClick();
        }
        // The value enciphered on workstation A with its own key, kept for the comparisons on both
        // workstations and for the last check.
        const QString first = tdb.scalar(stored).toString();
        QVERIFY(first.startsWith("sbx1:"));
        // another workstation: no key of this one
        QVERIFY(QFile::rename(TMailPasswordCipher::UserKeyFile(), env.root() + "/mailkey-a.bin"));
        {
            TfOpcjeProgramu dlg(opts, rights, &ini);
            dlg.show();
            QVERIFY(dlg.stringParamField(8)->text().isEmpty());
            QVERIFY(!dlg.mailKeyMissingLabel()->isHidden());
            // Another field is changed so that there is something to save: the empty password
            // field must not overwrite the stored value along the way.
            dlg.stringParamField(1)->setText("Firma B");
            dlg.BitBtnZapiszClick();
        }
        QCOMPARE(tdb.scalar(stored).toString(), first);
        QCOMPARE(tdb.scalar("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALSTRINGPARAM1'").toString(),
                 QString("Firma B"));

        // the office key, installed on both workstations, reads and writes for both
        QString error;
        QVERIFY2(TMailPasswordCipher::CreateKeyFile(TMailPasswordCipher::MachineKeyFile(), &error),
                 qPrintable(error));
        // Qt's permission flags keep user, group and others in separate hex digits, and the mask
        // drops the fourth digit for the owner. ReadUser, WriteUser and ReadGroup give 0x0640: the
        // group may read the key, others may not.
        QCOMPARE(QFileInfo(TMailPasswordCipher::MachineKeyFile()).permissions() & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
        {
            TfOpcjeProgramu dlg(opts, rights, &ini);
            dlg.show();
            dlg.stringParamField(8)->setText("biuro-smtp");
            dlg.BitBtnZapiszClick();
        }
        QVERIFY(!QFile::exists(TMailPasswordCipher::UserKeyFile())); // B needed no key of its own
        // From here both keys are present, the workstation's own and the office one.
        QVERIFY(
            QFile::rename(env.root() + "/mailkey-a.bin", TMailPasswordCipher::UserKeyFile())); // back on A
        {
            TfOpcjeProgramu dlg(opts, rights, &ini);
            dlg.show();
            // The stored value was written with the office key, so A has to find the right one of
            // its two keys.
            QCOMPARE(dlg.stringParamField(8)->text(), QString("biuro-smtp"));
            QVERIFY(dlg.mailKeyMissingLabel()->isHidden());
        }
        // and a value A enciphered with its own key before still opens there
        TMailPasswordCipher own({TMailPasswordCipher::UserKeyFile()});
        // The old value still opens with the default list of keys although the office key is now
        // installed. The next check, with the user key alone, shows which key did it.
        QCOMPARE(TMailPasswordCipher(TMailPasswordCipher::DefaultKeyFiles()).Decipher(first),
                 QString("tajne-smtp"));
        QCOMPARE(own.Decipher(first), QString("tajne-smtp"));
    }

    // A save writes only what was changed in the window: what another administrator
    // stored meanwhile stays.
    void optionsSaveOnlyWhatChanged()
    {
        AdminSession s;
        QVERIFY2(s.open(), "the administrator's session did not open");
        TestDatabase& tdb = s.tdb;
        TUserRightsFactory& rights = s.rights;
        ProgramOptions& opts = s.opts;
        IniFile& ini = s.ini;
        TfOpcjeProgramu dlg(opts, rights, &ini);
        // Shown before the updates below, so the window holds the old values while the database
        // already has the new ones.
        dlg.show();
        // Runs on the test's own connection and plays the other administrator.
        QVERIFY(tdb.exec({"UPDATE SYSTEMPARAMS SET IVALUE=1 WHERE ID='GLOBALPARAM5'",
                          "UPDATE SYSTEMPARAMS SET SVALUE='526-000-00-00' WHERE ID='GLOBALSTRINGPARAM2'",
                          "UPDATE SYSTEMPARAMS SET IVALUE=1 WHERE ID='GLOBALPARAM8'"}));
        dlg.globalCheck(9)->setChecked(true);
        dlg.BitBtnZapiszClick();
        QCOMPARE(tdb.scalar("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALPARAM9'").toInt(), 1);
        // A save that wrote every field would have put back the values loaded when the window
        // opened. The same goes for the two checks below.
        QCOMPARE(tdb.scalar("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALPARAM5'").toInt(), 1);
        QCOMPARE(tdb.scalar("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALPARAM8'").toInt(), 1);
        QCOMPARE(tdb.scalar("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALSTRINGPARAM2'").toString(),
                 QString("526-000-00-00"));
    }

    // The new-password fields take what the login window takes.
    void adminPasswordFieldsTakeTwentyCharacters()
    {
        TestEnv env;
        TmyDataBase db;
        TUserRightsFactory rights(db);
        ProgramOptions opts;
        // Neither an open database nor an ini file is needed to build the window, so the limits
        // can be checked without a login.
        TfOpcjeProgramu dlg(opts, rights, nullptr);
        for (QLineEdit* e : {dlg.oldPassword(), dlg.newPassword(), dlg.repeatedPassword()}) {
            QCOMPARE(e->maxLength(), 20);
            e->clear();
            // Typed key by key, one more than fits: of 21 characters 20 stay.
            QTest::keyClicks(e, QString(21, u'x'));
            QCOMPARE(e->text().size(), 20);
        }
    }

    // mode is the value of GLOBALPARAM1: 0 leaves open work alone, 1 asks, 2 closes it without
    // asking. dateEnd is the expected end date, where 0 means the entry is still open.
    void closeEndsOpenWork_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("dateEnd");
        QTest::newRow("0 nothing") << 0 << false << 0;
        QTest::newRow("1 asked, no") << 1 << false << 0;
        QTest::newRow("1 asked, yes") << 1 << true << 20261216;
        QTest::newRow("2 closed") << 2 << false << 20261216;
    }
    void closeEndsOpenWork()
    {
        QFETCH(int, mode);
        QFETCH(bool, answer);
        QFETCH(int, dateEnd);
        TestEnv env;
        ScriptedMessenger msg;
        msg.answerAsk(answer);
        // The clock supplies the end of the work: 17:45 is stored as 17 * 100 + 45 = 1745, in the
        // same form as the start time 800 for eight o'clock.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(17, 45)));
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        // The open entry belongs to a task, the task to a group and the group to a project, so the
        // whole chain is inserted from the top down. The entry counts as open because its end date
        // and time are 0.
        QVERIFY(tdb.exec(
            {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','K','N')",
             "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','h1','T')",
             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (1, 'P', 2, 'N')",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (2, 1, 'G', 2)",
             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
             "VALUES (3, 2, 1, 'T', 2, 'E1')",
             "INSERT INTO RCP (IDRCP, IDTASK, IDEMPLOYEE, DATESTART, TIMESTART, DATEEND, TIMEEND) "
             "VALUES (4, 3, 'E1', 20261216, 800, 0, 0)",
             QString("INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM1', %1)").arg(mode)}));
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()));
        TUserRightsFactory rights(db);
        QVERIFY(rights.LogIn("jan", "h1"));
        // Loads the mode inserted above; without it the exit would not know the setting.
        rights.LoadGlobalParams();
        // Called directly, so no main window is involved. It looks for the open work of the
        // logged-in user, here E1, who owns the entry.
        CloseOpenWorkOnExit(db, rights);
        QCOMPARE(tdb.scalar("SELECT DATEEND FROM RCP WHERE IDRCP=4").toInt(), dateEnd);
        // Date and time are set together or not at all: both stay 0 when the work is left open.
        QCOMPARE(tdb.scalar("SELECT TIMEEND FROM RCP WHERE IDRCP=4").toInt(), dateEnd ? 1745 : 0);
        QCOMPARE(msg.calls.size(), mode == 1 ? 1 : 0);
        if (mode == 1)
            QCOMPARE(msg.calls[0].text,
                     QString("Obecnie pracujesz na jednym z zadań. Czy zakończyć pracę z tym zadaniem?"));
    }

    // prawy is the wished width of the right part, zakladki the width to be divided. 300 is raised
    // to 460. 900 would leave the left part 100, so it is cut to 1000 - 240 = 760. 500 leaves both
    // parts enough. In a window of 650 the right part falls back to 460 even though 500 would fit
    // into zakladki.
    void splitterRules_data()
    {
        QTest::addColumn<int>("zakladki");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("prawy");
        QTest::addColumn<int>("result");
        QTest::newRow("raised to 460") << 1000 << 1100 << 300 << 460;
        QTest::newRow("left at least 240") << 1000 << 1100 << 900 << 760;
        QTest::newRow("kept") << 1000 << 1100 << 500 << 500;
        QTest::newRow("window too narrow") << 1000 << 650 << 500 << 460;
    }
    void splitterRules()
    {
        QFETCH(int, zakladki);
        QFETCH(int, window);
        QFETCH(int, prawy);
        QFETCH(int, result);
        QCOMPARE(ApplySplitterRules({zakladki, window, prawy}), result);
    }

    void geometryIsSavedAndRestored()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        configure(tdb);
        {
            // The block ends the first run of the program completely before the saved values are
            // read and the second one is started.
            Organizer o;
            ModalScript user;
            user.login("admin", InitialAdminPassword());
            user.start();
            QVERIFY(o.main.FormShow());
            o.main.show();
            o.main.resize(1000, 700);
            // Lets the pending show and resize events be handled, so that the window has its new
            // size when it is closed.
            QCoreApplication::processEvents();
            // Answers yes to the question asked on closing; with a no the window would stay open.
            msg.answerAsk(true);
            QVERIFY(o.main.close());
            QCOMPARE(msg.calls.last().text, QString("Czy zakończyć pracę i zamknąć program?"));
        }
        QCOMPARE(IniFile(PlenmarkIniPath()).readInteger("OPTIONS", "mainWinWidth", 0), 1000);
        QCOMPARE(IniFile(PlenmarkIniPath()).readInteger("OPTIONS", "mainWinHeight", 0), 700);
        QCOMPARE(IniFile(PlenmarkIniPath()).readString("OPTIONS", "cbFirstLog"), QString("0"));
        Organizer again;
        ModalScript user;
        user.add("fLogin", [](QWidget* w) {
            QVERIFY(!w->findChild<QLabel*>("lHintUser")->isVisibleTo(w));
            typeLogin(w, "admin", InitialAdminPassword());
        });
        user.start();
        QVERIFY(again.main.FormShow());
        // The saved size is in place once FormShow() has returned, before the window is shown.
        QCOMPARE(again.main.size(), QSize(1000, 700));
    }

    // A module whose subsystem is not installed offers nothing: in a main window
    // without the subsystems its button and its "Widok" entry stay disabled, whatever
    // the rights say.
    void modulesWithoutTheirSubsystemStayDisabled()
    {
        TestEnv env;
        TmyDataBase db;
        TUserRightsFactory rights(db);
        // Built without TOrganizer, which is what brings the subsystems in. The database is not
        // open and nobody is logged in.
        TfMain bare(db, rights);
        bare.ApplyProgramRights();
        for (const char* b : {"SBRaporty", "SBZasoby", "SBZlecenia", "SBArchiwum", "SBTerminarz", "SBTodo"})
            QVERIFY2(!bare.moduleButton(QLatin1String(b))->isEnabled(), b);
        for (const char* a : {"Rezerwacje1", "Zlecenia1", "Archiwum1", "Terminarz1", "Sprawy1"})
            QVERIFY2(!bare.action(QLatin1String(a))->isEnabled(), a);
        // one that arrives is enabled by its right
        bare.shell().markPageBuilt(QStringLiteral("todo"));
        bare.ApplyProgramRights();
        QVERIFY(bare.moduleButton("SBTodo")->isEnabled());
        QVERIFY(bare.action("Sprawy1")->isEnabled());
    }

    // Every module's subsystem is installed: its button and its "Widok" entry are
    // enabled for the administrator, and each table page takes the command bar when
    // it is opened. Opening "Zadania" applies the program rights again.
    void everyInstalledModuleIsEnabled()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        configure(tdb);
        Organizer o;
        ModalScript user;
        user.login("admin", InitialAdminPassword());
        user.start();
        QVERIFY(o.main.FormShow());
        o.main.show();
        for (const char* b : {"SBZadania", "SBSlowniki", "SBRaporty", "SBZasoby", "SBZlecenia", "SBArchiwum",
                              "SBTerminarz", "SBTodo"})
            QVERIFY2(o.main.moduleButton(QLatin1String(b))->isEnabled(), b);
        for (const char* a : {"Rezerwacje1", "Zlecenia1", "Rezerwujzasb1", "Importujpracownikw1", "Archiwum1",
                              "Terminarz1", "Sprawy1"})
            QVERIFY2(o.main.action(QLatin1String(a))->isEnabled(), a);
        QVERIFY(o.main.action("Pracazzadaniami1")->isEnabled());
        QVERIFY(o.main.action("Raporty1")->isEnabled());

        // Switched off by hand against the rights. When the click on "Zadania" turns it on again,
        // the rights must have been applied anew.
        o.main.moduleButton("SBRaporty")->setEnabled(false);
        o.main.moduleButton("SBZadania")->click();
        QVERIFY(o.main.moduleButton("SBRaporty")->isEnabled());
        // the installed table pages take the command bar when they are opened
        o.main.moduleButton("SBZasoby")->click();
        // Tested before the next line follows the pointer.
        QVERIFY(o.pages.dispatcher().currentPage());
        QCOMPARE(o.pages.dispatcher().currentPage()->pageKey(), QStringLiteral("reservations"));
        o.main.moduleButton("SBZlecenia")->click();
        QCOMPARE(o.pages.dispatcher().currentPage()->pageKey(), QStringLiteral("orders"));
        QVERIFY(o.pages.dispatcher().barLayout().isVisible(TCommand::Filter));
        // the fresh personnel file is empty: "Sprawy" says so and offers no commands
        o.main.moduleButton("SBTodo")->click();
        // The page becomes the current one although there is nothing to show; the empty personnel
        // file affects the message and the commands, not the change of page.
        QCOMPARE(o.pages.dispatcher().currentPage()->pageKey(), QStringLiteral("todo"));
        QCOMPARE(msg.calls.last().text,
                 QStringLiteral("W tej chwili kartoteka osobowa jest pusta. Przejdź do "
                                "słowników i uzupełnij listę pracowników"));
        QVERIFY(!o.pages.dispatcher().barLayout().isVisible(TCommand::Add));
        // "Raporty" (Ctrl+F5) opens the reports page, which has no command bar
        QCOMPARE(o.main.action("Raporty1")->shortcut(), QKeySequence("Ctrl+F5"));
        o.main.action("Raporty1")->trigger();
        QCOMPARE(o.main.zakladki()->currentWidget()->objectName(), QStringLiteral("reports"));
        QVERIFY(o.main.page("reports")->findChild<QPushButton*>("SBRapScheduler"));
        // Opening a page that is not a table page must release the dispatcher's current page, or
        // commands would still go to the orders or to-do list.
        QVERIFY(!o.pages.dispatcher().currentPage());
        o.main.close();
    }

    // The status bar's third panel shows the hint of the control under the mouse;
    // a hint stays 20 seconds.
    void hintOfTheControlUnderTheMouse()
    {
        TestEnv env;
        // No database and no login are needed: the hints work from the moment the main window is
        // built.
        Organizer o;
        QWidget* field = o.main.page("start");
        auto* b = new QPushButton("x", field);
        // A tool tip may have two parts: what follows the bar is meant for the status bar. One
        // without a bar is shown there whole, as the second button checks.
        b->setToolTip("Zapisz zmiany|Zapisuje zmiany w bazie danych");
        // The event is sent by hand, so the case depends neither on the real mouse pointer nor on
        // a visible window.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(b, &enter);
        QCOMPARE(o.main.statusPanel(3)->text(), QString("Zapisuje zmiany w bazie danych"));
        auto* plain = new QPushButton("y", field);
        plain->setToolTip("Anuluj zmiany");
        QApplication::sendEvent(plain, &enter);
        QCOMPARE(o.main.statusPanel(3)->text(), QString("Anuluj zmiany"));
        // A control without a tool tip empties the panel; the hint of the previous one must not
        // remain.
        auto* none = new QPushButton("z", field);
        QApplication::sendEvent(none, &enter);
        QCOMPARE(o.main.statusPanel(3)->text(), QString());

        QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        // The duration is put on the button while its tool tip event passes through, so it is
        // checked after the event. It is in milliseconds: 20000 are the 20 seconds.
        QApplication::sendEvent(b, &tip);
        QCOMPARE(b->toolTipDuration(), 20000);
    }

    // A connection the server has dropped is recognised by the client's error, and
    // handled like a transaction that is no longer active.
    void lostConnectionAsksToClose()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()));
        // another attachment ends this one, as a server shutdown or an administrator would
        QVERIFY(tdb.exec({"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                          "AND MON$SYSTEM_FLAG = 0"}));
        // Takes a copy of the exception, which would otherwise be gone at the end of the catch
        // block.
        std::unique_ptr<TDbError> lost;
        try {
            // Start, statement and commit are all inside the try, as the loss may be reported by
            // any of them. The update sets NAME to itself, so it would change no value if it went
            // through.
            TDbTransaction tr(&db.DataBase, Tpb::readCommittedWrite(2));
            tr.start();
            db.DataBase.executeImmediate(tr, QStringLiteral("UPDATE STATUSES SET NAME=NAME"));
            tr.commit();
        } catch (const TDbError& e) {
            lost = std::make_unique<TDbError>(e);
        }
        QVERIFY(lost);
        QVERIFY2(IsLostConnection(*lost),
                 qPrintable(lost->message() + " " + QString::number(lost->gdsCode())));
        // An ordinary database error with its codes must not pass for a lost connection.
        QVERIFY(!IsLostConnection(TDbError("violation of PRIMARY or UNIQUE KEY", -803, 335544665)));
        // Without any codes the error is recognised by its message alone.
        QVERIFY(IsLostConnection(TDbError("Transakcja nie jest aktywna")));

        // Answers no to the question whether to close the program, so the test can go on.
        msg.answerAsk(false);
        QObject sender;
        TPlenmarkApplication::HandleApplicationException(&sender, *lost);
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd"));
        // The same code is logged for a transaction that is no longer active, see
        // uncaughtExceptions.
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log").contains("[0000731233]  "));
        // Closing can itself fail on an attachment the server has ended. All checks are done by
        // then, so the exception is dropped.
        try {
            db.CloseDatabase();
        } catch (...) {
        }
    }

    void logOutAndInAsAnotherUser()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QVERIFY(tdb.exec(kJanRows));
        configure(tdb);
        Organizer o;
        ModalScript user;
        // Both logins are queued at once: FormShow() uses the first, and the second waits until
        // logging out brings up the login window again.
        user.login("admin", InitialAdminPassword());
        user.login("jan", "haslo1");
        user.start();
        QVERIFY(o.main.FormShow());
        o.main.show();
        QVERIFY(o.main.moduleButton("SBRaporty")->isEnabled());
        // Handles events until the window has been painted for the first time, so that logging out
        // starts from a window fully shown.
        QTRY_VERIFY(!o.main.firstPaintPending());
        // Does not return until the second login is done.
        o.main.logOutClick();
        QVERIFY(user.done());
        // The text is built from name, surname and employee number; the space before the closing
        // bracket belongs to it.
        QCOMPARE(o.main.statusPanel(2)->text(), QString("Jan Kowalski (nr ewid. E1 )"));
        QVERIFY(!o.main.moduleButton("SBRaporty")->isEnabled()); // the new user's rights
        QVERIFY(o.main.isVisible());
    }

    void reconnectFailureKeepsRunning()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        configure(tdb);
        Organizer o;
        ModalScript user;
        user.login("admin", InitialAdminPassword());
        user.start();
        QVERIFY(o.main.FormShow());
        // the database goes away
        IniFile(PlenmarkIniPath()).writeString("DATABASE", "lokalizacja", env.root() + "/zniknela.fdb");
        // Drops the messages recorded so far, so that the comparison below sees those of the
        // reconnect alone.
        msg.clear();
        o.main.reconnectDatabaseClick();
        QCOMPARE(msg.texts(), QStringList({"nie powiodlo sie."}));
        QVERIFY(!o.db.Connected());
        // and comes back
        configure(tdb);
        msg.clear();
        // The script has no step left, so a login window would stay unanswered here: the reconnect
        // has to manage with the existing session.
        o.main.reconnectDatabaseClick();
        QVERIFY(msg.calls.isEmpty());
        QVERIFY(o.db.Connected());
        QCOMPARE(o.main.statusPanel(2)->text(), QString("Administrator")); // still logged in
    }

    void uncaughtExceptions()
    {
        TestEnv env;
        ScriptedMessenger msg;
        QObject sender;
        // The log line ends with the sender's class and an error number, so errno is cleared to
        // make that number 0 in the comparison below.
        errno = 0;
        TPlenmarkApplication::HandleApplicationException(&sender, std::runtime_error("coś poszło źle"));
        QCOMPARE(msg.calls.size(), 1);
        // An exception that is not recognised gives a plain message with this caption and the code
        // 0000000000 in the log.
        QCOMPARE(msg.calls[0].caption, QString("Błąd bazy danych"));
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log")
                    .endsWith(QString("[0000000000]  coś poszło źle (QObject; 0)\n").toUtf8()));
        msg.clear();
        msg.answerAsk(false); // "Nie": the program goes on
        // A std::runtime_error, not a TDbError: the text alone is enough to be treated as a lost
        // transaction, with a question instead of a plain message.
        TPlenmarkApplication::HandleApplicationException(&sender,
                                                         std::runtime_error("Transaction is not active"));
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd"));
        QVERIFY(msg.calls[0].text.endsWith("Czy chcesz teraz zamknąć program?"));
        // The number after the class name is left out of the comparison, because errno was not
        // cleared again.
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log")
                    .contains("[0000731233]  Transaction is not active (QObject; "));
    }

    void personnelPageAndDictionaryButtons()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QVERIFY(tdb.exec(kJanRows));
        configure(tdb);
        Organizer o;
        ModalScript user;
        user.login("admin", InitialAdminPassword());
        // Stays queued until the log-out near the end of the case.
        user.login("jan", "haslo1");
        user.start();
        QVERIFY(o.main.FormShow());
        o.main.show();
        auto* osobowa = o.main.findChild<QPushButton*>("SBOsobowa");
        QVERIFY(osobowa->isEnabled());
        QVERIFY(o.main.findChild<QPushButton*>("SBBiblioteka")->isEnabled());
        QVERIFY(o.main.findChild<QPushButton*>("SBUprawnienia")->isEnabled()); // the administrator's
        osobowa->click();
        QCOMPARE(o.main.zakladki()->currentWidget()->objectName(), QString("Slowniki"));
        QVERIFY(o.main.bottomEditPanel()->isVisible());
        QVERIFY(o.people.personnelPage()->isVisible());
        // Cast to the base class because QCOMPARE needs both sides to have the same type.
        QCOMPARE(o.pages.dispatcher().currentPage(), static_cast<TTablePage*>(o.people.personnelPage()));
        o.main.moduleButton("SBZadania")->click();
        QVERIFY(!o.main.bottomEditPanel()->isVisible());
        // The tasks page is not a table page, so the dispatcher lets go of the personnel page and
        // the edit panel disappears.
        QVERIFY(o.pages.dispatcher().currentPage() == nullptr);

        // the employee import opens modally; once it is closed the personnel file shows
        QAction* importEntry = o.main.action("Importujpracownikw1");
        QVERIFY(importEntry->isEnabled());
        // A script of its own, because the first one still waits for a login window at its front
        // and would not get to a step queued behind it. The two do not disturb each other, as each
        // acts on its own window name.
        ModalScript closer;
        closer.add("fImportPracownik",
                   [](QWidget* w) { w->findChild<QPushButton*>("SpeedButton6")->click(); });
        closer.start();
        // Blocks until the closer has pressed the button that ends the import window.
        importEntry->trigger();
        QVERIFY(closer.done());
        QCOMPARE(o.main.zakladki()->currentWidget()->objectName(), QString("Slowniki"));
        QVERIFY(o.people.personnelPage()->isVisible());
        o.main.moduleButton("SBZadania")->click();

        o.main.logOutClick(); // an ordinary user without the switches
        QVERIFY(!o.main.findChild<QPushButton*>("SBOsobowa")->isEnabled());
        QVERIFY(!o.main.findChild<QPushButton*>("SBBiblioteka")->isEnabled());
        QVERIFY(!o.main.action("Importujpracownikw1")->isEnabled());
    }

    // "Uprawnienia": the administrator, and managers while switch 8 allows it.
    void rightsWindowButton_data()
    {
        // The switch matters for the manager alone: the administrator has the window without it
        // and an ordinary user does not get it even when it is on.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("admin") << "admin"
                               << "@" << false << true;
        QTest::newRow("manager, switch on") << "anna"
                                            << "haslo2" << true << true;
        QTest::newRow("manager, switch off") << "anna"
                                             << "haslo2" << false << false;
        QTest::newRow("user, switch on") << "jan"
                                         << "haslo1" << true << false;
    }
    void rightsWindowButton()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, switchOn);
        QFETCH(bool, enabled);
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QVERIFY(tdb.exec(
            kJanRows +
            QStringList{
                "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES "
                "('E2','Anna','Nowak','T')",
                "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES "
                "('anna','E2','haslo2','T')",
                QString("INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM8', %1)").arg(switchOn)}));
        configure(tdb);
        Organizer o;
        ModalScript user;
        user.login(login, password == "@" ? InitialAdminPassword() : password);
        // Queued for every row, but played only where the button is enabled; elsewhere it is left
        // over and done() is not asked.
        user.add("fUprawnienia", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        user.start();
        QVERIFY(o.main.FormShow());
        auto* button = o.main.findChild<QPushButton*>("SBUprawnienia");
        QCOMPARE(button->isEnabled(), enabled);
        if (!enabled)
            return;
        button->click(); // the window opens modally on the managers page; the script closes it
        QVERIFY(user.done());
    }

    void savedSplitAppliedOnTheTasksPage_data()
    {
        // saved is the split in the ini file, shown the width of the right part expected on the
        // page; the limit of 460 is the one tested in splitterRules.
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("shown");
        QTest::newRow("kept") << 500 << 500;
        QTest::newRow("raised to 460") << 300 << 460;
    }
    void savedSplitAppliedOnTheTasksPage()
    {
        QFETCH(int, saved);
        QFETCH(int, shown);
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        configure(tdb);
        {
            // Written before the organizer is built. With a window 1200 wide, a right part of 500
            // or 460 leaves the left one well over its 240, so that only the lower limit of the
            // right part comes into play.
            IniFile ini(PlenmarkIniPath());
            ini.writeInteger("OPTIONS", "mainWinWidth", 1200);
            ini.writeInteger("OPTIONS", "mainWinHeight", 700);
            ini.writeInteger("OPTIONS", "splitPosition", saved);
        }
        Organizer o;
        ModalScript user;
        user.login("admin", InitialAdminPassword());
        user.start();
        QVERIFY(o.main.FormShow());
        o.main.show();
        o.main.moduleButton("SBZadania")->click();
        auto* splitter = o.main.findChild<QSplitter*>("Splitter1");
        // The layout settles while events are handled, so the comparison is repeated until it
        // holds or times out. Index 1 is the right part.
        QTRY_COMPARE(splitter->sizes().value(1), shown);
        QVERIFY(splitter->sizes().value(0) >= 240);
    }

    void errorLogMenuWritesLocationFirst()
    {
        TestEnv env;
        ScriptedMessenger msg;
        Organizer o;
        // Set by hand: no connection was made in this case, and the log line takes whatever
        // location is remembered.
        o.main.remembered().location = "serwer:/srv/baza.fdb";
        o.main.openErrorLogClick();
        // Compared with the end of the log, so the location must be the last line written before
        // the log is opened.
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log")
                    .endsWith("  [9999999999]  db location=serwer:/srv/baza.fdb\n"));
        QVERIFY(msg.calls.isEmpty()); // the log existed once the line was written
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStart)
#include "tst_start.moc"
