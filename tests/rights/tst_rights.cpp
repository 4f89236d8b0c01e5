/*
 * Checks logins, password changes, global switches and project rights against a real database. The
 * rows are inserted once through the test database, and the tests then build fresh
 * TUserRightsFactory objects on the one open connection, so what passes between two objects passes
 * through the tables. Stored values are read back through the test database instead of the object
 * under test. The tests share these rows and run in the order they are declared, so a lasting
 * change, such as jan's password turning into a hash, is seen by the tests after it.
 */
#include "DataBase.h"
#include "InstallationSettings.h"
#include "PasswordHash.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QtTest>

// One database for the whole run: people, memberships and rights groups as below.
//   E1 Jan Kowalski   login "jan"   plain password "tajne1" (older version), active
//   E2 Anna Nowak     login "anna"  hashed "haslo2", manager
//   E3 Piotr Zieliński login "piotr" hashed "haslo3", inactive account
//   jan is member of project 100 with rights group 7 (actions 19, 20, 40) and of
//   project 200 with group 8 (no actions); USERRIGHTS gives jan right 2.
class TestRights : public QObject
{
    Q_OBJECT
private:
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    // Collects the messages that would be shown to the user. It is emptied before each test, so a
    // test sees just its own.
    ScriptedMessenger* m_msg = nullptr;

    // Reads one value through the test database, not through m_db, so a check doesn't rely on what
    // a factory remembers.
    QString stored(const QString& sql) const { return m_tdb->scalar(sql).toString(); }

private slots:
    void initTestCase()
    {
        m_env = new TestEnv;
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // Only anna and piotr get hashes. The password of jan goes in as plain text, because its
        // replacement on the first login is itself tested.
        const QString h2 = HashPassword("haslo2"), h3 = HashPassword("haslo3");
        QString err;
        QVERIFY2(
            m_tdb->exec(
                {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', "
                 "'Kowalski', 'N')",
                 "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', "
                 "'Nowak', 'T')",
                 "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3', 'Piotr', "
                 "'Zieliński', 'N')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan', 'E1', 'tajne1', 'T')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('anna', 'E2', '" + h2 +
                     "', 'T')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('piotr', 'E3', '" + h3 +
                     "', 'N')",
                 "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E1', 7)",
                 "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (200, 'E1', 8)",
                 "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (7, 19)",
                 "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (7, 20)",
                 "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (7, 40)",
                 "INSERT INTO USERRIGHTS (IDRIGHT, IDEMPLOYEE) VALUES (2, 'E1')"},
                &err),
            qPrintable(err));
        // Opened after the rows are committed to the tables, and shared by the tests below except
        // the two that bring their own TmyDataBase.
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
    }
    void cleanupTestCase()
    {
        delete m_db;
        delete m_tdb;
        delete m_msg;
        delete m_env;
    }
    void init() { m_msg->clear(); }

    // No row here logs in as jan: a successful one would replace the plain password, and
    // plainPasswordIsReplacedByHash, which runs later, expects to find it still plain.
    void logIn_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("manager");
        QTest::newRow("admin") << "admin" << InitialAdminPassword() << true << "Administrator" << true;
        QTest::newRow("admin wrong") << "admin"
                                     << "zle" << false << "" << false;
        // The built-in name is matched with its case: the right password doesn't help "Admin".
        QTest::newRow("Admin is no built-in") << "Admin" << InitialAdminPassword() << false << "" << false;
        QTest::newRow("manager") << "anna"
                                 << "haslo2" << true << "Anna Nowak (nr ewid. E2 )" << true;
        // "haslo3" is a valid password, but of piotr, so this shows that a password counts for its
        // own account only.
        QTest::newRow("manager wrong") << "anna"
                                       << "haslo3" << false << "" << false;
        // The password is right, so the refusal comes from ISACTIVE = 'N' alone.
        QTest::newRow("inactive") << "piotr"
                                  << "haslo3" << false << "" << false;
        QTest::newRow("unknown") << "nikt"
                                 << "x" << false << "" << false;
    }
    void logIn()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(QString, display);
        QFETCH(bool, manager);
        // A new object for each row, so that a refused login is seen to leave the name empty and
        // the manager flag off, with nothing left over from the row before.
        TUserRightsFactory r(*m_db);
        QCOMPARE(r.LogIn(login, password), ok);
        QCOMPARE(r.DisplayName(), display);
        QCOMPARE(r.IsManager(), manager);
        QCOMPARE(r.IsBuiltInAdmin(), ok && login == "admin");
        // The built-in administrator has no employee behind it: the key is "-", and the login is
        // given back in capitals.
        if (ok && login == "admin") {
            QCOMPARE(r.Login(), QString("ADMIN"));
            QCOMPARE(r.EmployeeKey(), QString("-"));
        }
        // A refused login returns false without showing a message; telling the user is left to the
        // caller.
        QVERIFY(m_msg->calls.isEmpty());
    }

    // A wrong password must leave the stored text alone, and the first right one replaces it with
    // a hash. The later login with the same password is then checked against that hash.
    void plainPasswordIsReplacedByHash()
    {
        TUserRightsFactory r(*m_db);
        QVERIFY(!r.LogIn("jan", "zle"));
        QCOMPARE(stored("SELECT PWD FROM USERS WHERE LOGIN='jan'"), QString("tajne1"));
        QVERIFY(r.LogIn("jan", "tajne1"));
        QCOMPARE(r.EmployeeKey(), QString("E1"));
        QCOMPARE(r.DisplayName(), QString("Jan Kowalski (nr ewid. E1 )"));
        const QString now = stored("SELECT PWD FROM USERS WHERE LOGIN='jan'");
        // Argon2 hashes in their usual text form begin with the name of the variant, so the prefix
        // tells a hash from a plain password.
        QVERIFY(now.startsWith("$argon2id$"));
        QVERIFY(!now.contains("tajne1"));
        QVERIFY(r.LogIn("jan", "tajne1"));
        // If the stored text were still compared directly, the hash itself would open the account.
        QVERIFY(!r.LogIn("jan", now)); // the stored text itself is no password
    }

    void adminPasswordStoredHashed()
    {
        QVERIFY(stored("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='admin'").startsWith("$argon2id$"));
    }

    // The result codes are 1 for a wrong old password, 2 for too short, 3 for a differing repeat
    // and 5 for too long; 0 means success and 4 a database error, as other tests show. "@" stands
    // for the initial password, which is filled in by the test.
    void changeAdminPassword_data()
    {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<int>("result");
        QTest::newRow("old wrong") << "zle"
                                   << "nowe1"
                                   << "nowe1" << 1;
        QTest::newRow("repeat differs") << "@"
                                        << "nowe1"
                                        << "nowe2" << 3;
        QTest::newRow("too short") << "@"
                                   << "ab"
                                   << "ab" << 2;
        QTest::newRow("21 characters") << "@" << QString(21, u'x') << QString(21, u'x') << 5;
        // Both faults are present and 5 is expected, so the length limit takes precedence over the
        // check of the old password.
        QTest::newRow("21 characters, old wrong") << "zle" << QString(21, u'x') << QString(21, u'x') << 5;
    }
    void changeAdminPassword()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, repeated);
        QFETCH(int, result);
        if (oldPw == "@")
            oldPw = InitialAdminPassword();
        // A refused change must leave the stored hash exactly as it was. Comparing the text is
        // enough, since a hash made anew would carry another salt.
        const QString before = stored("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='admin'");
        TUserRightsFactory r(*m_db);
        QCOMPARE(r.ChangeAdminPassword(oldPw, newPw, repeated), result);
        QCOMPARE(stored("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID='admin'"), before);
    }

    // Changes the password three times and then back. The last step matters to the tests below,
    // which log in with the initial password; if a check fails before it, they fail as well.
    void changeAdminPasswordSucceedsAndBack()
    {
        TUserRightsFactory r(*m_db);
        QCOMPARE(r.ChangeAdminPassword(InitialAdminPassword(), "nowe-haslo", "nowe-haslo"), 0);
        QVERIFY(r.LogIn("admin", "nowe-haslo"));
        // Twenty characters is the longest length accepted, next to the 21 refused above.
        QCOMPARE(r.ChangeAdminPassword("nowe-haslo", QString(20, u'y'), QString(20, u'y')), 0);
        QVERIFY(r.LogIn("admin", QString(20, u'y')));
        QCOMPARE(r.ChangeAdminPassword(QString(20, u'y'), "nowe-haslo", "nowe-haslo"), 0);
        // After the changes the former password must no longer work, while the current one does.
        QVERIFY(!r.LogIn("admin", InitialAdminPassword()));
        QVERIFY(r.LogIn("admin", "nowe-haslo"));
        QCOMPARE(r.ChangeAdminPassword("nowe-haslo", InitialAdminPassword(), InitialAdminPassword()), 0);
        QVERIFY(r.LogIn("admin", InitialAdminPassword()));
    }

    void globalParamsCreatedAndSet()
    {
        TUserRightsFactory r(*m_db);
        QVERIFY(r.LogIn("jan", "tajne1"));
        // Loading also inserts the rows that are missing: 19 switches and 9 texts. The two LIKE
        // patterns don't overlap, because 'GLOBALSTRINGPARAM1' doesn't begin with 'GLOBALPARAM'.
        r.LoadGlobalParams();
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM SYSTEMPARAMS WHERE ID LIKE 'GLOBALPARAM%'").toInt(), 19);
        QCOMPARE(
            m_tdb->scalar("SELECT COUNT(*) FROM SYSTEMPARAMS WHERE ID LIKE 'GLOBALSTRINGPARAM%'").toInt(), 9);
        // Switches created by the load start as off, which an ordinary user like jan sees as not
        // allowed.
        for (int n = 1; n <= 19; ++n)
            QVERIFY(!r.IsAllowed(static_cast<TGlobalSwitch>(n)));
        QVERIFY(r.SetGlobalParam(TGlobalSwitch::AllowEmployeesEdit, 1));
        // The text is cut to 255 on the way to the table, and not refused. "ż" takes two bytes in
        // UTF-8, so the 255 returned below are characters and not bytes.
        QVERIFY(r.SetGlobalStringParam(TGlobalText::CompanyName, QString(300, u'ż')));
        // A second object has to load the values from the database, which proves they were stored
        // and not merely kept in r.
        TUserRightsFactory again(*m_db);
        QVERIFY(again.LogIn("jan", "tajne1"));
        again.LoadGlobalParams();
        QVERIFY(again.IsAllowed(TGlobalSwitch::AllowEmployeesEdit));
        QVERIFY(!again.IsAllowed(TGlobalSwitch::AllowDictionaryEdit));
        QCOMPARE(again.GetGlobalStringParam(TGlobalText::CompanyName), QString(255, u'ż'));
        // Turns the switch off again for later tests; the long company name stays in the table.
        QVERIFY(r.SetGlobalParam(TGlobalSwitch::AllowEmployeesEdit, 0));
        // The same switch was refused to jan a few lines above and is still off, so a manager is
        // allowed regardless of it.
        TUserRightsFactory manager(*m_db);
        QVERIFY(manager.LogIn("anna", "haslo2"));
        manager.LoadGlobalParams();
        QVERIFY(manager.IsAllowed(TGlobalSwitch::AllowDictionaryEdit));
    }

    // Two workstations logging in at once both find a switch row missing: the second
    // insert meets the first one's row, which stands, and no error is shown.
    void globalParamCreatedMeanwhileByAnotherWorkstation()
    {
        // Uses a database of its own, so the trigger doesn't disturb the shared one. The trigger
        // inserts the same ID in an autonomous transaction, which commits before the outer insert
        // goes on and meets a duplicate. Its own row has IVALUE 1, and the test IS DISTINCT FROM 1
        // keeps it from setting off the trigger again.
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        // the other workstation's insert lands, committed, just before this one's
        QVERIFY(tdb.exec(
            {"CREATE TRIGGER T_OTHER_WORKSTATION FOR SYSTEMPARAMS BEFORE INSERT AS "
             "BEGIN "
             "  IF (NEW.ID IN ('GLOBALPARAM3', 'GLOBALSTRINGPARAM2') AND NEW.IVALUE IS DISTINCT FROM 1) THEN "
             "    IN AUTONOMOUS TRANSACTION DO "
             "      INSERT INTO SYSTEMPARAMS (ID, IVALUE, SVALUE) VALUES (NEW.ID, 1, 'NIP innego'); "
             "END"}));
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()));
        TUserRightsFactory r(db);
        QVERIFY(r.LogIn("admin", InitialAdminPassword()));
        r.LoadGlobalParams();
        QVERIFY2(m_msg->calls.isEmpty(), qPrintable(m_msg->texts().join('|')));
        // The counts are the usual ones: the collision neither doubles a row nor stops the load
        // before the remaining ones.
        QCOMPARE(tdb.scalar("SELECT COUNT(*) FROM SYSTEMPARAMS WHERE ID LIKE 'GLOBALPARAM%'").toInt(), 19);
        QCOMPARE(tdb.scalar("SELECT COUNT(*) FROM SYSTEMPARAMS WHERE ID LIKE 'GLOBALSTRINGPARAM%'").toInt(),
                 9);
        // A switch created by this load would be off, so the 1 shows that the other workstation's
        // row was kept. The two checks after it show that r took over the stored values in place
        // of its own defaults.
        QCOMPARE(tdb.scalar("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='GLOBALPARAM3'").toInt(), 1);
        QCOMPARE(r.GetGlobalParam(TGlobalSwitch::AllowChangeAssignedToTask),
                 1); // the value the other one stored
        QCOMPARE(r.GetGlobalStringParam(TGlobalText::Nip), QString("NIP innego"));
        db.CloseDatabase();
    }

    // Membership and permission are expected separately, because a member may still lack the
    // action: project 100 lacks 21 and project 200 grants none. The manager and the administrator
    // count as members of project 300, where neither has a row.
    void projectRights_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("project");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("member");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("member, action in group") << "jan"
                                                 << "tajne1" << 100 << 20 << true << true;
        QTest::newRow("member, action not in group") << "jan"
                                                     << "tajne1" << 100 << 21 << true << false;
        QTest::newRow("member, empty group") << "jan"
                                             << "tajne1" << 200 << 20 << true << false;
        QTest::newRow("non-member") << "jan"
                                    << "tajne1" << 300 << 20 << false << false;
        QTest::newRow("manager, no membership") << "anna"
                                                << "haslo2" << 300 << 20 << true << true;
        QTest::newRow("admin") << "admin"
                               << "@" << 300 << 44 << true << true;
    }
    void projectRights()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, project);
        QFETCH(int, action);
        QFETCH(bool, member);
        QFETCH(bool, allowed);
        TUserRightsFactory r(*m_db);
        QVERIFY(r.LogIn(login, password == "@" ? InitialAdminPassword() : password));
        // Memberships are loaded after the login, since they belong to the employee found by it.
        // The built-in administrator has no employee key to look them up with and answers without
        // them.
        if (!r.IsBuiltInAdmin())
            r.LoadMemberships();
        QCOMPARE(r.IsProjectMember(project), member);
        QCOMPARE(r.HasProjectRight(project, static_cast<TProjectAction>(action)), allowed);
    }

    // Needs no LoadMemberships, so these rights are independent of projects. The single row of jan
    // gives OrdersRegister and nothing else asked here; anna has no row and is allowed as a
    // manager.
    void userRights()
    {
        TUserRightsFactory jan(*m_db);
        QVERIFY(jan.LogIn("jan", "tajne1"));
        QVERIFY(jan.HasUserRight(TUserRight::OrdersRegister));
        QVERIFY(!jan.HasUserRight(TUserRight::FreeReservationEditing));
        TUserRightsFactory anna(*m_db);
        QVERIFY(anna.LogIn("anna", "haslo2"));
        QVERIFY(anna.HasUserRight(TUserRight::FreeReservationEditing));
    }

    // Two things decide a button: the group must hold its action, and a gate action must be open
    // for the level and status. The expected terms stay false throughout, even where the gate is
    // open.
    void nodeRights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("project");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("terms");
        // group 7 has 19 (project details), 20 (project notes), 40 (edit while active)
        QTest::newRow("project active") << 0 << 2 << 100 << true << true << false;
        // The group still holds 19 and 20, but status 1 asks for 39 where status 2 asks for 40.
        // One missing gate switches off both buttons.
        QTest::newRow("project in preparation: gate 39 missing") << 0 << 1 << 100 << false << false << false;
        // At level 2 another gate applies, so holding 40 is not enough even though the status is
        // active.
        QTest::newRow("task page, active: gate 16 missing") << 2 << 2 << 100 << false << false << false;
        QTest::newRow("non-member") << 0 << 2 << 300 << false << false << false;
    }
    void nodeRights()
    {
        QFETCH(int, level);
        QFETCH(int, status);
        QFETCH(int, project);
        QFETCH(bool, details);
        QFETCH(bool, notes);
        QFETCH(bool, terms);
        TUserRightsFactory r(*m_db);
        QVERIFY(r.LogIn("jan", "tajne1"));
        r.LoadMemberships();
        // The memberships must be loaded by now, because the evaluation asks r about the project
        // of the node.
        const TRecordButtons b = EvaluateNodeRights(r, {true, level, status, project});
        QCOMPARE(b.details, details);
        QCOMPARE(b.notes, notes);
        QCOMPARE(b.terms, terms);
        QVERIFY(!b.members && !b.workStartStop);
        // A node left at its default values gives no buttons, even to a user who has rights
        // elsewhere.
        QCOMPARE(EvaluateNodeRights(r, {}), TRecordButtons::all(false));
        TUserRightsFactory admin(*m_db);
        QVERIFY(admin.LogIn("admin", InitialAdminPassword()));
        // The same node that is closed to jan in three of the rows gives the administrator each
        // button, so the gates don't apply there.
        QCOMPARE(EvaluateNodeRights(admin, {true, level, status, project}), TRecordButtons::all(true));
    }

    void databaseErrorsAreReportedWithTheirCode()
    {
        TmyDataBase closed; // never attached: every query fails
        TUserRightsFactory r(closed);
        // The flag lets a caller tell a failed query from a wrong password, since LogIn returns
        // false for both.
        bool dbError = false;
        QVERIFY(!r.LogIn("jan", "tajne1", &dbError));
        QVERIFY(dbError);
        // The new password and its repeat agree, so the result is the code for a database error
        // and not one of the codes for bad input.
        QCOMPARE(r.ChangeAdminPassword("a", "bbb", "bbb"), 4);
        // The log is read from the data folder of the test environment. It must hold both codes,
        // and neither the login password nor the new one may have been written along with the
        // errors.
        const QByteArray log = ReadAll(m_env->dataFolder() + "/debug/error.log");
        QVERIFY(log.contains("[0000131801]  "));
        QVERIFY(log.contains("[0000132053]  "));
        QVERIFY(!log.contains("tajne1"));
        QVERIFY(!log.contains("bbb"));
    }
};

// Runs with a plain QCoreApplication: nothing here opens a window, and messages go to the scripted
// messenger.
QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
