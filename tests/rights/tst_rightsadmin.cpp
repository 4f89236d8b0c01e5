// The administration of managers, teams, rights groups, program rights and accounts on
// a real embedded database. A second attachment ("the other workstation") writes the
// same rows to show what a press does when someone else was a moment faster.
#include "DataBase.h"
#include "ErrorLog.h"
#include "PasswordHash.h"
#include "RightsAdmin.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QtTest>

#include <memory>

namespace
{
// Names a list-changing press so a data row can carry it. presses() maps all six values to calls
// in its switch. failingPressChangesNothing() tells just three apart and takes whatever is neither
// AddManagers nor AddToTeam as a grant of a right, so a new data row there with another value
// needs a new branch.
enum class Press { AddManagers, RemoveManagers, AddToTeam, RemoveFromTeam, GrantRight, RevokeRight };

// E4 has a null flag, as data from elsewhere may; E1 and E5 share their names.
const QStringList kOffice{
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', 'Kowalski', 'N')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', 'Nowak', 'T')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3', 'Piotr', 'Zieliński', 'N')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME) VALUES ('E4', 'Ewa', 'Adamska')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E5', 'Jan', 'Kowalski', 'N')",
    "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (10, 'USRGR', 'Serwis')",
    "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (11, 'USRGR', 'Biuro')",
    "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (20, 'RIGGR', 'Kierownicy')",
    "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (10, 'E2')",
    "INSERT INTO USERRIGHTS (IDRIGHT, IDEMPLOYEE) VALUES (2, 'E3')",
    "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (20, 19)",
    "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (20, 44)",
};

// Compared letter for letter with what the messenger recorded, so a changed wording in the program
// has to be repeated here.
const QString kTaken = "Istnieje już taki login, spróbuj wprowadzić inny.";
const QString kAddedElsewhere = "Przed momentem ktoś inny dodał użytkownikowi konto.";
} // namespace
// QTest::addColumn and QFETCH pass values through QVariant, which has to know the enum as a
// metatype. The macro specialises a Qt template and therefore stands at global scope, after the
// anonymous namespace is closed.
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(TAccountPress)

class TestRightsAdmin : public QObject
{
    Q_OBJECT
private:
    // Pointers rather than plain members, so that init() can build a fresh set for each data row
    // and cleanup() can choose the order of destruction. A test may also drop and reopen an
    // attachment on its own, as failingPressChangesNothing() does.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ScriptedMessenger> m_msg;
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<TmyDataBase> m_db;    // this workstation
    std::unique_ptr<TmyDataBase> m_other; // another one on the same database

    // The first column of every row, as stored.
    QStringList column(const QString& sql) const
    {
        // Reads through an attachment of its own and not through m_db. It sees committed rows
        // only, so a press that returned true but left its transaction open would still show the
        // old state here.
        TDbConnection c;
        c.attach(m_tdb->location(), m_tdb->user(), m_tdb->password());
        TDbTransaction t(&c, Tpb::readCommittedRead());
        t.start();
        QStringList r;
        {
            // The inner block destroys the statement before the commit below, as it was prepared
            // on that transaction.
            TDbStatement q(&c, &t);
            q.setSQL(sql);
            q.execute();
            while (q.fetch())
                r << q.value(0).toString().trimmed();
            q.close();
        }
        t.commit();
        return r;
    }
    QString stored(const QString& sql) const { return m_tdb->scalar(sql).toString(); }
    // Takes the keys from the data set the TRightsAdmin holds, in its row order. Comparing the
    // result therefore checks the sorting and the loaded content together, whereas column() checks
    // what is stored.
    QStringList listKeys(TRightsAdmin& admin, const char* name) const
    {
        QStringList keys;
        TDataSet* ds = admin.list(name);
        for (int r = 0; r < ds->RecordCount(); ++r)
            keys << TRightsAdmin::KeyAt(ds, r);
        return keys;
    }
    QString errorLog() const { return QString::fromUtf8(ReadAll(m_env->dataFolder() + "/debug/error.log")); }
    // Gives nullptr when the database can't be opened, which init() turns into a failure. The
    // lists are registered on each attachment made here, before a TRightsAdmin is built on it and
    // asks for them by name.
    std::unique_ptr<TmyDataBase> attach() const
    {
        auto db = std::make_unique<TmyDataBase>();
        if (!db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()))
            return nullptr;
        TRightsAdmin::RegisterLists(*db);
        return db;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. Every row
    // therefore starts with the office above and an empty USERS table, and no row depends on what
    // an earlier one wrote.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_msg = std::make_unique<ScriptedMessenger>();
        m_tdb = std::make_unique<TestDatabase>();
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QString err;
        QVERIFY2(m_tdb->exec(kOffice, &err), qPrintable(err));
        // Both attachments are opened after the office has been filled, and each is a separate
        // TmyDataBase with its own transaction. That is what lets one stand for another
        // workstation.
        m_db = attach();
        m_other = attach();
        QVERIFY(m_db && m_other);
    }
    void cleanup()
    {
        // The reverse of init(): both attachments are closed before the database they are attached
        // to goes away, and the environment with its data folder goes last.
        m_other.reset();
        m_db.reset();
        m_tdb.reset();
        m_msg.reset();
        m_env.reset();
    }

    // Each row is one entry in the account fields and the message it must give. The limit is three
    // characters: "jk" and "ab" fall below it, and an empty password passes when saving but not
    // when adding.
    void accountChecks_data()
    {
        QTest::addColumn<TAccountPress>("press");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString reserved = "Słowo \"admin\" jest słowem zastrzeżonym i nie może być użyte jako nazwa "
                                 "loginu dla użytkownika.";
        const QString tooShort = "Nazwa login i hasło muszą składać się przynajmniej z trzech znaków.";
        const auto add = TAccountPress::Add, save = TAccountPress::Save;
        QTest::newRow("admin") << add << "admin"
                               << "tajne" << reserved;
        QTest::newRow("Admin") << save << "Admin"
                               << "" << reserved;
        // This entry breaks two rules at once, the reserved word and the length of the password.
        // Expecting the first message fixes the order of the checks. The row also shows that case
        // is ignored.
        QTest::newRow("ADMIN before the length") << add << "ADMIN"
                                                 << "x" << reserved;
        // The whole login is compared with the reserved word, so one that merely begins with it is
        // accepted.
        QTest::newRow("admin2") << add << "admin2"
                                << "tajne"
                                << "";
        QTest::newRow("two-letter login") << add << "jk"
                                          << "tajne" << tooShort;
        QTest::newRow("two-letter password") << add << "jkowal"
                                             << "ab" << tooShort;
        QTest::newRow("add needs a password") << add << "jkowal"
                                              << "" << tooShort;
        // Zero characters mean "leave the password as it is" when saving. The next row shows that
        // this is the one exception: two characters are again too short.
        QTest::newRow("save keeps the password") << save << "jkowal"
                                                 << ""
                                                 << "";
        QTest::newRow("save, two typed") << save << "jkowal"
                                         << "ab" << tooShort;
        // The password is counted as typed, without trimming: three blanks make three characters.
        // As this is an accepted Add, the test also logs in with them, so trimming at storing or
        // at login alone would show up.
        QTest::newRow("three blanks count") << add << "jkowal"
                                            << "   "
                                            << "";
        // Letters outside ASCII must survive the way to the database and back: the login is read
        // again as stored, and the password has to give the same bytes at adding and at logging
        // in.
        QTest::newRow("polish letters") << add << "Łucja"
                                        << "żółć"
                                        << "";
    }
    // Tests the rule twice, first through CheckAccountEntry() and then through the call that
    // writes. A TRightsAdmin that skipped the check would pass the first comparison and fail the
    // second part.
    void accountChecks()
    {
        QFETCH(TAccountPress, press);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(CheckAccountEntry(press, login, password), message);
        // refused entries are not written and the message is what the user sees
        TRightsAdmin admin(*m_db);
        // E1 and E2 both start without an account. Add therefore has a free employee to work on,
        // while Save finds nothing to change even when the entry is good. Accepted Save rows are
        // thus judged by CheckAccountEntry() alone, and savedAccountKeepsOrReplacesPassword()
        // covers the writing.
        const bool written = press == TAccountPress::Add ? admin.AddAccount("E1", login, password, true)
                                                         : admin.SaveAccount("E2", login, password, true);
        if (!message.isEmpty()) {
            QVERIFY(!written);
            // Comparing the whole list also proves that the message came once, although
            // CheckAccountEntry() had already been called directly above.
            QCOMPARE(m_msg->texts(), QStringList{message});
            QCOMPARE(stored("SELECT COUNT(*) FROM USERS"), QString("0"));
        } else if (press == TAccountPress::Add) {
            QVERIFY(written);
            QCOMPARE(stored("SELECT LOGIN FROM USERS WHERE IDEMPLOYEE='E1'"), login); // round trip
            // A stored password can't be compared with the typed one, as it is a hash. Logging in
            // is the proof that it was stored correctly.
            TUserRightsFactory rights(*m_db);
            QVERIFY(rights.LogIn(login, password));
        }
    }

    void employeeLists()
    {
        TRightsAdmin admin(*m_db);
        // Adamska (E4) comes before the two Kowalskis, whose equal names leave the number to
        // decide, E1 before E5, and Zieliński (E3) is last. E2 has the flag "T" and is missing
        // from this list.
        QVERIFY(admin.OpenManagers());
        // everyone not marked "T" is no manager, a null flag too; surname, name, number
        QCOMPARE(listKeys(admin, "DBFNoAdmins"), (QStringList{"E4", "E1", "E5", "E3"}));
        QCOMPARE(listKeys(admin, "DBFAdmins"), QStringList{"E2"});
        // Rows count from 0, so row 1 is E1. The number in brackets is what lets a user tell E1
        // from E5, who would otherwise read the same.
        QCOMPARE(admin.list("DBFNoAdmins")->value(1, "NAME_O").toString(), QString("Kowalski Jan (E1)"));
        // Opening a team fills two lists that complete each other: team 10 holds E2, so the other
        // four employees are on offer.
        QVERIFY(admin.OpenTeam(10));
        QCOMPARE(listKeys(admin, "DBFNoTeam"), (QStringList{"E4", "E1", "E5", "E3"}));
        QCOMPARE(listKeys(admin, "DBFTeam"), QStringList{"E2"});
        // OrdersRegister is stored as IDRIGHT 2, the right the office gives to E3. Five employees
        // less this one holder leave four without it.
        QVERIFY(admin.OpenUserRight(TUserRight::OrdersRegister));
        QCOMPARE(listKeys(admin, "DBFUserRights"), QStringList{"E3"});
        QCOMPARE(listKeys(admin, "DBFNoUserRights").size(), 4);
        QVERIFY(admin.OpenAllEmployees());
        QCOMPARE(listKeys(admin, "DBFUsers"), (QStringList{"E4", "E1", "E5", "E2", "E3"}));
        // DICTIONARY holds three entries, but just the two of type USRGR are teams. The rights
        // group "Kierownicy" must not turn up among them.
        QCOMPARE(admin.Teams().size(), 2);
        QCOMPARE(admin.Teams().first().description, QString("Biuro")); // by description
        QCOMPARE(admin.GroupActions(20).value(), (QSet<int>{19, 44}));
        // A group without rows yields an empty set inside a filled optional. No rights granted is
        // a valid answer and differs from a read that failed.
        QCOMPARE(admin.GroupActions(99).value(), QSet<int>{});
    }

    // Each row names the press, the selected employees and a query for those who hold the state
    // afterwards. The queries sort by IDEMPLOYEE because the lists are compared position by
    // position.
    void presses_data()
    {
        QTest::addColumn<Press>("press");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("query"); // who holds the state afterwards
        QTest::addColumn<QStringList>("holders");
        const QString managers = "SELECT IDEMPLOYEE FROM EMPLOYEES WHERE ISADMIN='T' ORDER BY IDEMPLOYEE";
        const QString team = "SELECT IDEMPLOYEE FROM USERSGROUPS WHERE IDDICUSERGROUP=10 ORDER BY IDEMPLOYEE";
        const QString right = "SELECT IDEMPLOYEE FROM USERRIGHTS WHERE IDRIGHT=2 ORDER BY IDEMPLOYEE";
        // E4 has a null flag and E1 has "N", so both kinds of "not a manager" must end as "T". E2
        // was a manager before and stays one.
        QTest::newRow(">> managers") << Press::AddManagers << QStringList{"E1", "E4"} << managers
                                     << QStringList{"E1", "E2", "E4"};
        QTest::newRow("<< managers") << Press::RemoveManagers << QStringList{"E2"} << managers
                                     << QStringList{};
        // An empty selection counts as success and not as an error: the press returns true, says
        // nothing and leaves E2 the single manager.
        QTest::newRow(">> managers, none selected")
            << Press::AddManagers << QStringList{} << managers << QStringList{"E2"};
        QTest::newRow(">> team") << Press::AddToTeam << QStringList{"E1", "E3"} << team
                                 << QStringList{"E1", "E2", "E3"};
        // E2 is already in team 10. The row must neither be doubled nor stop the press, so E5 is
        // still added and the result is E2 and E5, one row each.
        QTest::newRow(">> team, one there already")
            << Press::AddToTeam << QStringList{"E2", "E5"} << team << QStringList{"E2", "E5"};
        QTest::newRow("<< team") << Press::RemoveFromTeam << QStringList{"E2"} << team << QStringList{};
        // E3 holds right 2 from the start, so this row is also the duplicate case for rights: one
        // new row for E1 and still one for E3.
        QTest::newRow(">> right") << Press::GrantRight << QStringList{"E1", "E3"} << right
                                  << QStringList{"E1", "E3"};
        QTest::newRow("<< right") << Press::RevokeRight << QStringList{"E3"} << right << QStringList{};
        QTest::newRow("<< right, none selected")
            << Press::RevokeRight << QStringList{} << right << QStringList{"E3"};
    }
    void presses()
    {
        QFETCH(Press, press);
        QFETCH(QStringList, selected);
        QFETCH(QString, query);
        QFETCH(QStringList, holders);
        TRightsAdmin admin(*m_db);
        bool ok = false;
        switch (press) {
        case Press::AddManagers:
            ok = admin.SetManagers(selected, true);
            break;
        case Press::RemoveManagers:
            ok = admin.SetManagers(selected, false);
            break;
        case Press::AddToTeam:
            ok = admin.AddToTeam(10, selected);
            break;
        case Press::RemoveFromTeam:
            ok = admin.RemoveFromTeam(10, selected);
            break;
        case Press::GrantRight:
            ok = admin.GrantUserRight(TUserRight::OrdersRegister, selected);
            break;
        case Press::RevokeRight:
            ok = admin.RevokeUserRight(TUserRight::OrdersRegister, selected);
            break;
        }
        // Holds for all rows, those with an empty selection or a duplicate included. A false
        // result is kept for presses that wrote nothing because of a failure.
        QVERIFY(ok);
        QCOMPARE(column(query), holders);
        QVERIFY(m_msg->calls.isEmpty());
        QVERIFY(!m_db->DBFTransaction.isActive()); // committed and ended
    }

    // The other workstation added the same rows a moment ago: one row each, no message,
    // and the rest of the press is written.
    void duplicatesFromAnotherWorkstation()
    {
        // Two administrators on two attachments. Each call commits before it returns, so "mine"
        // meets finished rows here and no lock; teamRaceOnServer() covers the lock.
        TRightsAdmin mine(*m_db), theirs(*m_other);
        QVERIFY(theirs.AddToTeam(11, {"E1"}));
        // The duplicate E1 comes first in the selection, so the press has to carry on after it to
        // reach E3.
        QVERIFY(mine.AddToTeam(11, {"E1", "E3"}));
        QCOMPARE(column("SELECT IDEMPLOYEE FROM USERSGROUPS WHERE IDDICUSERGROUP=11 ORDER BY IDEMPLOYEE"),
                 (QStringList{"E1", "E3"}));
        QVERIFY(theirs.GrantUserRight(TUserRight::FreeReservationEditing, {"E5"}));
        // Here the duplicate comes last: E4 has been written when E5 turns out to be there
        // already. Skipping E5 must not undo E4, so a duplicate can't be handled by rolling back
        // the whole press.
        QVERIFY(mine.GrantUserRight(TUserRight::FreeReservationEditing, {"E4", "E5"}));
        QCOMPARE(column("SELECT IDEMPLOYEE FROM USERRIGHTS WHERE IDRIGHT=1 ORDER BY IDEMPLOYEE"),
                 (QStringList{"E4", "E5"}));
        // Both workstations tick the same box. Action 7 is not in the office data, so the count of
        // 1 comes from the first call, and the second must succeed without adding a row.
        QVERIFY(theirs.SetGroupAction(20, 7, true));
        QVERIFY(mine.SetGroupAction(20, 7, true));
        QCOMPARE(stored("SELECT COUNT(*) FROM RIGHTSGROUPS WHERE IDDICRIGHTSGROUPS=20 AND ACTIONID=7"),
                 QString("1"));
        // Group 20 starts with actions 19 and 44. Adding 7 and taking away 19 leaves 7 and 44, and
        // the repeated removal finds no row and still returns true.
        QVERIFY(mine.SetGroupAction(20, 19, false));
        QVERIFY(mine.SetGroupAction(20, 19, false)); // gone already: nothing to say
        QCOMPARE(column("SELECT ACTIONID FROM RIGHTSGROUPS WHERE IDDICRIGHTSGROUPS=20 ORDER BY ACTIONID"),
                 (QStringList{"7", "44"}));
        QVERIFY2(m_msg->calls.isEmpty(), qPrintable(m_msg->texts().join('|')));
    }

    // Any other failure undoes the whole press and is reported with its site code.
    void failingPressChangesNothing_data()
    {
        QTest::addColumn<Press>("press");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("code");
        QTest::newRow("managers") << Press::AddManagers
                                  << "CREATE TRIGGER T_STOP FOR EMPLOYEES BEFORE UPDATE AS BEGIN "
                                     "IF (NEW.IDEMPLOYEE = 'E3') THEN EXCEPTION E_STOP; END"
                                  << "SELECT IDEMPLOYEE FROM EMPLOYEES WHERE ISADMIN='T'" << QStringList{"E2"}
                                  << "911917";
        QTest::newRow("team") << Press::AddToTeam
                              << "CREATE TRIGGER T_STOP FOR USERSGROUPS BEFORE INSERT AS BEGIN "
                                 "IF (NEW.IDEMPLOYEE = 'E3') THEN EXCEPTION E_STOP; END"
                              << "SELECT IDEMPLOYEE FROM USERSGROUPS WHERE IDDICUSERGROUP=10"
                              << QStringList{"E2"} << "672213";
        // This press uses right 1, which nobody holds in the office data, so the state to return
        // to is an empty list.
        QTest::newRow("right") << Press::GrantRight
                               << "CREATE TRIGGER T_STOP FOR USERRIGHTS BEFORE INSERT AS BEGIN "
                                  "IF (NEW.IDEMPLOYEE = 'E3') THEN EXCEPTION E_STOP; END"
                               << "SELECT IDEMPLOYEE FROM USERRIGHTS WHERE IDRIGHT=1" << QStringList{}
                               << "251051";
    }
    void failingPressChangesNothing()
    {
        QFETCH(Press, press);
        QFETCH(QString, trigger);
        QFETCH(QString, query);
        QFETCH(QStringList, before);
        QFETCH(QString, code);
        m_db.reset(); // the schema changes with nobody attached
        m_other.reset();
        QString err;
        // The exception has to exist before the trigger that names it can be created, hence two
        // calls in this order.
        QVERIFY2(m_tdb->exec({"CREATE EXCEPTION E_STOP 'zatrzymane'"}, &err), qPrintable(err));
        QVERIFY2(m_tdb->exec({trigger}, &err), qPrintable(err));
        // Just this workstation is attached again. m_other stays empty for the rest of the test
        // and must not be used here.
        m_db = attach();
        TRightsAdmin admin(*m_db);
        // E1 is written, E3 fails and E5 is never needed. Were each employee committed separately,
        // E1 would remain and the comparison with the state before would fail.
        const QStringList selected{"E1", "E3", "E5"}; // fails on the second
        const bool ok = press == Press::AddManagers ? admin.SetManagers(selected, true)
                        : press == Press::AddToTeam
                            ? admin.AddToTeam(10, selected)
                            : admin.GrantUserRight(TUserRight::FreeReservationEditing, selected);
        QVERIFY(!ok);
        QCOMPARE(column(query), before);
        // One message for the whole press, not one for each employee. The user sees a general
        // caption, while the code that tells the place of the failure goes to the log.
        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(m_msg->calls[0].caption, QString("Błąd bazy danych"));
        QVERIFY(errorLog().contains(code));
    }

    // Checks what AddAccount() stores and what it hands back. "shown" receives the account as the
    // window should display it: whether it exists, the login and the active flag, but no password.
    void addedAccountIsHashed()
    {
        TRightsAdmin admin(*m_db);
        TAccount shown;
        QVERIFY(admin.AddAccount("E1", "jkowal", "tajne1", false, &shown));
        QCOMPARE(shown, (TAccount{true, "jkowal", false}));
        const QString pwd = stored("SELECT PWD FROM USERS WHERE IDEMPLOYEE='E1'");
        // The prefix names the hashing method inside the stored text, and VerifyPassword() needs
        // nothing but this text and the typed password.
        QVERIFY(pwd.startsWith("$argon2id$"));
        QVERIFY(!pwd.contains("tajne1"));
        QVERIFY(VerifyPassword(pwd, "tajne1"));
        QCOMPARE(stored("SELECT ISACTIVE FROM USERS WHERE IDEMPLOYEE='E1'"), QString("N"));
        QCOMPARE(admin.LoadAccount("E3").value(), TAccount{}); // none: active ticked, fields empty
        QVERIFY(m_msg->calls.isEmpty());
    }

    // Follows one account through two saves. The first has an empty password field and changes the
    // login and the flag; the second sets a new password and makes the account active again, which
    // the login at the end relies on.
    void savedAccountKeepsOrReplacesPassword()
    {
        TRightsAdmin admin(*m_db);
        QVERIFY(admin.AddAccount("E1", "jkowal", "tajne1", true));
        const QString first = stored("SELECT PWD FROM USERS WHERE IDEMPLOYEE='E1'");
        QVERIFY(admin.SaveAccount("E1", "jkowalski", "", false));
        // The stored text must be identical, not merely still valid for "tajne1". A new hash of
        // the same password would have another salt and so another text.
        QCOMPARE(stored("SELECT PWD FROM USERS WHERE IDEMPLOYEE='E1'"), first); // empty field keeps it
        QCOMPARE(admin.LoadAccount("E1").value(), (TAccount{true, "jkowalski", false}));
        QVERIFY(admin.SaveAccount("E1", "jkowalski", "nowe22", true));
        const QString second = stored("SELECT PWD FROM USERS WHERE IDEMPLOYEE='E1'");
        QVERIFY(second.startsWith("$argon2id$"));
        QVERIFY(VerifyPassword(second, "nowe22"));
        TUserRightsFactory rights(*m_db);
        QVERIFY(rights.LogIn("jkowalski", "nowe22"));
        QVERIFY(m_msg->calls.isEmpty());
    }

    // Writes the row directly, because AddAccount() would hash the password. The first successful
    // login must accept the clear text and replace it with a hash in the same step, and the
    // account remains usable and active.
    void clearTextAccountLogsInAndIsRehashed()
    {
        QVERIFY(m_tdb->exec({"INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('stary', 'E5', "
                             "'haslo5', 'T')"}));
        TUserRightsFactory rights(*m_db);
        QVERIFY(rights.LogIn("stary", "haslo5"));
        QVERIFY(stored("SELECT PWD FROM USERS WHERE IDEMPLOYEE='E5'").startsWith("$argon2id$"));
        // the window shows it like any other, its password not at all
        TRightsAdmin admin(*m_db);
        QCOMPARE(admin.LoadAccount("E5").value(), (TAccount{true, "stary", true}));
    }

    void accountRaces_data()
    {
        QTest::addColumn<QString>("theirs"); // what the other workstation stored a moment ago
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shownExists");
        // The login differs from the one typed later, so the clash is about the employee alone.
        // The window then has to show the account that won: login "inny", not active.
        QTest::newRow("account of the employee") << "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) "
                                                    "VALUES ('inny', 'E1', 'x', 'N')"
                                                 << kAddedElsewhere << true;
        // Here the login is taken by E3 and E1 still has no account, so the result handed back
        // must say that none exists and the user can try another login.
        QTest::newRow("the login")
            << "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jkowal', "
               "'E3', 'x', 'T')"
            << kTaken << false;
    }
    void accountRaces()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, message);
        QFETCH(bool, shownExists);
        TRightsAdmin mine(*m_db);
        // The order matters: the account is loaded while it doesn't exist, and the competing row
        // is committed afterwards. AddAccount() can't rely on what was loaded and has to notice
        // the clash while writing.
        QCOMPARE(mine.LoadAccount("E1").value().exists, false); // the window offers "Dodaj"
        QVERIFY(m_tdb->exec({theirs}));                         // committed by the other workstation
        TAccount shown;
        QVERIFY(!mine.AddAccount("E1", "jkowal", "tajne1", true, &shown));
        QCOMPARE(m_msg->texts(), QStringList{message});
        QCOMPARE(shown.exists, shownExists);
        if (shownExists)
            QCOMPARE(shown, (TAccount{true, "inny", false}));
        // One row, theirs. The refused account left nothing behind.
        QCOMPARE(stored("SELECT COUNT(*) FROM USERS"), QString("1"));
    }

    // Saving and deleting treat a vanished account differently. SaveAccount() would lose what the
    // user typed, so it returns false with a message; DeleteAccount() finds its goal already
    // reached and returns true.
    void savingTakenLoginOrDeletedAccount()
    {
        TRightsAdmin mine(*m_db), theirs(*m_other);
        QVERIFY(mine.AddAccount("E1", "jkowal", "tajne1", true));
        QVERIFY(mine.AddAccount("E3", "pziel", "tajne3", true));
        QVERIFY(!mine.SaveAccount("E3", "jkowal", "", true));
        QCOMPARE(m_msg->texts(), QStringList{kTaken});
        // The messenger collects texts until it is cleared, so without this the next comparison
        // would see both messages.
        m_msg->clear();
        QVERIFY(theirs.DeleteAccount("E3"));
        QVERIFY(!mine.SaveAccount("E3", "pziel2", "", true));
        QCOMPARE(m_msg->texts(), QStringList{"Konto użytkownika zostało w międzyczasie usunięte."});
        QCOMPARE(stored("SELECT COUNT(*) FROM USERS"), QString("1"));
        m_msg->clear();
        QVERIFY(mine.DeleteAccount("E3")); // no account: nothing deleted, nothing said
        QVERIFY(mine.DeleteAccount("E1"));
        QCOMPARE(stored("SELECT COUNT(*) FROM USERS"), QString("0"));
        QVERIFY(m_msg->calls.isEmpty());
    }

    // One race through the server: the other workstation holds its new membership
    // uncommitted, this press waits, meets the lock, and after the other commits skips
    // the row and writes the rest.
    void teamRaceOnServer()
    {
        QString why;
        if (!TestServer::available(&why))
            QSKIP(qPrintable(why));
        std::unique_ptr<TestDatabase> server(TestDatabase::onServer());
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->exec(kOffice));
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(server->location(), server->user(), server->password()));
        TRightsAdmin::RegisterLists(db);
        // Keeps the test short: the press gives up on the lock after one second, and the retry
        // follows without a pause.
        db.SetLockTimeout(1);
        db.UnitRetry.firstPauseMs = 0;
        TDbConnection other;
        other.attach(server->location(), server->user(), server->password());
        TDbTransaction held(&other, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds));
        held.start();
        // The row is inserted but not committed. The press can neither see it nor insert the same
        // key, and has to wait for the outcome.
        other.executeImmediate(held,
                               "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (11, 'E1')");
        int conflicts = 0;
        // Runs between two attempts of the press. The first conflict commits the other's row, so
        // the next attempt finds a finished duplicate in place of a lock. The counter sees to it
        // that the transaction is committed once, even if there are further retries.
        db.UnitRetry.beforeRetry = [&](int, const TDbError&) {
            if (++conflicts == 1)
                held.commit();
        };
        TRightsAdmin admin(db);
        QVERIFY(admin.AddToTeam(11, {"E1", "E3"}));
        QVERIFY(m_msg->calls.isEmpty());
        // Two rows in team 11: E1 from the other workstation and E3 from this press. The second
        // count makes sure that E1 isn't one of them twice.
        QCOMPARE(server->scalar("SELECT COUNT(*) FROM USERSGROUPS WHERE IDDICUSERGROUP=11").toInt(), 2);
        QCOMPARE(
            server->scalar("SELECT COUNT(*) FROM USERSGROUPS WHERE IDDICUSERGROUP=11 AND IDEMPLOYEE='E1'")
                .toInt(),
            1);
    }
};

// No widgets are created here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestRightsAdmin)
#include "tst_rightsadmin.moc"
