/*
 * Checks the project tree without any window: which nodes a user gets, their texts and data, the
 * status filter, the project order, expansion, search, a failing query, and the rules that decide
 * the context menu. The fixture makes one database, one connection and one logged-in rights object
 * per login, and the tests that need rows build their own tree over these and call Rebuild. What a
 * test leaves in the connection's data set, in a rights object or in the tables is met by the
 * tests after it. So the messages and the sort line are reset before every test, and tests that
 * insert rows or break the query undo it themselves. The icon and menu tests work on plain values
 * and read no rows.
 */
#include "DataBase.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "ProjectFilters.h"
#include "ProjectTree.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TreeMenuRules.h"
#include "UserRightsFactory.h"

#include <QtTest>

#include <algorithm>

// One database for the whole run (nobody writes except where a case says so).
//   100 "Alfa" (2)      110 "G1" (2): 111 "T own" (1, E1), 112 "T other" (2, E2), 113 "T nobody" (2, -)
//                       120 "G2" (3): 121 "T fin" (3, E1)
//   200 "Beta" (1)      210 "B1" (1): 211 "B own" (1, E1)
//   300 "Gamma" (2)     310 "C1" (2): 311 "C task" (2, E1)
//   400 "Delta" (4)     no groups
//   500 "Archived" (2)  ISARCHIVED 'T'
// Jan (E1) is a member of 100, 200 and 400; Ewa (E3) of nothing; Anna (E2) is a manager.
class TestProjectTree : public QObject
{
    Q_OBJECT
private:
    // These are pointers so that initTestCase can build them in steps and cleanupTestCase can take
    // them down in the reverse order. They start as null, so if the set-up stops halfway, deleting
    // what was never made does nothing.
    TestEnv* m_env = nullptr;
    ScriptedMessenger* m_msg = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    // Rights objects by login name, owned by this class. Each was constructed on *m_db, so they
    // have to go before the connection does.
    QHash<QString, TUserRightsFactory*> m_users;

    // Keys come in tree order, parent before its subtree. Without a chosen sort the order of
    // projects is not fixed, so callers that compare whole sets pass the result through sorted().
    static QList<int> keys(const TProjectTree& t)
    {
        QList<int> r;
        for (int i : t.treeOrder())
            r << t.node(i).data.key;
        return r;
    }
    // The list is taken by value, so sorting it leaves the caller's list as it was.
    static QList<int> sorted(QList<int> l)
    {
        std::sort(l.begin(), l.end());
        return l;
    }
    // Keeps the order of the top-level nodes, because the sort tests compare exactly that order.
    static QList<int> topLevelKeys(const TProjectTree& t)
    {
        QList<int> r;
        for (int i : t.topLevel())
            r << t.node(i).data.key;
        return r;
    }

private slots:
    // Runs once before the first test. A failed check here makes QtTest skip all the test
    // functions, so they can rely on every pointer and every login being there.
    void initTestCase()
    {
        m_env = new TestEnv;
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QString err;
        // The rows are chosen so that each rule has a case that only it decides. Task 311 belongs
        // to E1 but lies in project 300, where he is no member, so assignment alone must not make
        // it visible. The four projects that are not archived have different values in each date
        // column, so every date order has one right answer: the start dates 20260105, 20250101,
        // 20260301 and 0 give 400, 200, 100, 300.
        QVERIFY2(
            m_tdb->exec(
                {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', "
                 "'Kowalski', 'N')",
                 "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', 'Nowak', "
                 "'T')",
                 "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3', 'Ewa', 'Lis', "
                 "'N')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan', 'E1', 'j', 'T')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('anna', 'E2', 'a', 'T')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('ewa', 'E3', 'e', 'T')",
                 "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E1', 7)",
                 "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (200, 'E1', 7)",
                 "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (400, 'E1', 7)",
                 "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) "
                 "VALUES (100, 'Alfa', 2, 20260105, 0, 20270101)",
                 "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) "
                 "VALUES (200, 'Beta', 1, 20250101, 20251231, 20260601)",
                 "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) "
                 "VALUES (300, 'Gamma', 2, 20260301, 20260401, 20250101)",
                 "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) "
                 "VALUES (400, 'Delta', 4, 0, 20240101, 0)",
                 "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, ISARCHIVED) "
                 "VALUES (500, 'Archived', 2, 0, 0, 0, 'T')",
                 "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'G1', 2)",
                 "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (120, 100, 'G2', 3)",
                 "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (210, 200, 'B1', 1)",
                 "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (310, 300, 'C1', 2)",
                 "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (510, 500, 'A1', 2)",
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                 "VALUES (111, 110, 100, 'T own', 1, 'E1')",
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                 "VALUES (112, 110, 100, 'T other', 2, 'E2')",
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                 "VALUES (113, 110, 100, 'T nobody', 2, '')",
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                 "VALUES (121, 120, 100, 'T fin', 3, 'E1')",
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                 "VALUES (211, 210, 200, 'B own', 1, 'E1')",
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                 "VALUES (311, 310, 300, 'C task', 2, 'E1')",
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                 "VALUES (511, 510, 500, 'A task', 2, 'E1')"},
                &err),
            qPrintable(err));
        // The trees read through this connection, while the tests change rows through m_tdb. A
        // change is therefore seen only when a tree runs its query again.
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // One login for each kind of user: the built-in administrator, a manager (ISADMIN 'T'), a
        // member of some projects, and an employee who is a member of none.
        const QList<QPair<QString, QString>> logins{
            {"admin", InitialAdminPassword()}, {"anna", "a"}, {"jan", "j"}, {"ewa", "e"}};
        // Each user logs in once and the rights object is then shared by the tests. What a test
        // sets in it, such as a global switch, stays set for the next one.
        for (const auto& [login, password] : logins) {
            auto* r = new TUserRightsFactory(*m_db);
            QVERIFY2(r->LogIn(login, password), qPrintable(login));
            r->LoadMemberships();
            r->LoadGlobalParams();
            m_users.insert(login, r);
        }
    }
    void cleanupTestCase()
    {
        // The rights objects go first because they refer to *m_db, and the connection goes before
        // the database it is open on. qDeleteAll leaves the dead pointers in the hash, which
        // nothing reads after this.
        qDeleteAll(m_users);
        delete m_db;
        delete m_tdb;
        delete m_msg;
        delete m_env;
    }
    // QtTest calls this before every test function and before every data row, so rows of the same
    // table do not influence each other through the messages or the order either.
    void init()
    {
        // Tests count the messages: visibility expects none and failedQueryLeavesEmptyTree exactly
        // one. A message left from an earlier test would break both.
        m_msg->clear();
        // The chosen order is kept in the SQL of the shared data set and not only in the tree that
        // set it, so it would outlive that tree and sort the next test's rows.
        m_db->SetSort("DBFProjectsTree", QString(), true);
    }

    // --- who sees what
    void visibility_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("showPrepared");    // switch 2
        QTest::addColumn<int>("allowUnassigned"); // switch 14
        QTest::addColumn<QList<int>>("visible");
        // The 14 elements outside the archived project: 4 projects, 4 groups and 6 tasks. They are
        // in ascending order because the result is sorted before the comparison.
        const QList<int> all{100, 110, 111, 112, 113, 120, 121, 200, 210, 211, 300, 310, 311, 400};
        QTest::newRow("admin") << "admin" << 0 << 0 << all;
        QTest::newRow("manager, switches off") << "anna" << 0 << 0 << all;
        // With both switches off jan misses 200 because it is still in preparation (status 1), 300
        // because he is no member, 112 because it is Anna's and 113 because it is nobody's.
        // Cancelled and finished elements (400, 120, 121) are not held back.
        QTest::newRow("member, switches off") << "jan" << 0 << 0 << QList<int>{100, 110, 111, 120, 121, 400};
        QTest::newRow("member, prepared projects shown")
            << "jan" << 1 << 0 << QList<int>{100, 110, 111, 120, 121, 200, 210, 211, 400};
        // Only 113 is added. Task 112 has an employee, so this switch does not reach it.
        QTest::newRow("member, unassigned tasks shown")
            << "jan" << 0 << 1 << QList<int>{100, 110, 111, 113, 120, 121, 400};
        QTest::newRow("member, both switches")
            << "jan" << 1 << 1 << QList<int>{100, 110, 111, 113, 120, 121, 200, 210, 211, 400};
        // The switches widen the view only inside the user's own projects. Without any membership
        // the tree is empty, which is a normal result and not a failed query.
        QTest::newRow("non-member") << "ewa" << 0 << 0 << QList<int>{};
        QTest::newRow("non-member, both switches") << "ewa" << 1 << 1 << QList<int>{};
    }
    void visibility()
    {
        QFETCH(QString, user);
        QFETCH(int, showPrepared);
        QFETCH(int, allowUnassigned);
        QFETCH(QList<int>, visible);
        TUserRightsFactory* rights = m_users.value(user);
        // Both switches are set in every row, since the rights object still holds the values of
        // the row before. They are not put back afterwards, so a later test for jan may run with
        // either value and should check only nodes that do not depend on them, such as 111 and
        // 112.
        QVERIFY(rights->SetGlobalParam(TGlobalSwitch::ShowPreparedProjects, showPrepared));
        QVERIFY(rights->SetGlobalParam(TGlobalSwitch::AllowUserNotAssignedTask, allowUnassigned));
        TProjectTree tree(*m_db, *rights);
        QVERIFY(tree.Rebuild());
        QCOMPARE(sorted(keys(tree)), visible);
        // The line above lists what a walk through the tree reaches. The count adds that there is
        // no node beyond those, such as one left without a parent.
        QCOMPARE(tree.nodeCount(), visible.size()); // every element once
        QVERIFY(!tree.ContainsKey(500));            // archived projects never
        QVERIFY(!tree.ContainsKey(311) || user == "admin" || user == "anna");
        // Hidden elements and an empty tree are silent: the user gets no message about them.
        QVERIFY(m_msg->calls.isEmpty());
    }

    // Keys below a node's own level are 0, so a project has neither group nor task key, and a
    // group has no task key. A parentKey of 0 stands for a top-level node.
    void nodeDataAndTexts_data()
    {
        QTest::addColumn<bool>("addEmployee");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("data"); // project, group, task, status, level
        QTest::addColumn<int>("parentKey");
        QTest::newRow("project") << true << 100 << "Alfa" << QList<int>{100, 0, 0, 2, 0} << 0;
        QTest::newRow("group") << true << 120 << "G2" << QList<int>{100, 120, 0, 3, 1} << 100;
        QTest::newRow("task with employee")
            << true << 111 << "T own (Kowalski Jan)" << QList<int>{100, 110, 111, 1, 2} << 110;
        // The brackets and the space between surname and name are added even if the task has no
        // employee, which leaves "( )" after the task name.
        QTest::newRow("unassigned task")
            << true << 113 << "T nobody ( )" << QList<int>{100, 110, 113, 2, 2} << 110;
        QTest::newRow("option off") << false << 111 << "T own" << QList<int>{100, 110, 111, 1, 2} << 110;
    }
    void nodeDataAndTexts()
    {
        QFETCH(bool, addEmployee);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QList<int>, data);
        QFETCH(int, parentKey);
        TProjectTree tree(*m_db, *m_users.value("admin"));
        // The option has to be set before Rebuild, because both the query and the node texts are
        // made there.
        tree.textOptions().addEmployeeToTaskName = addEmployee;
        QVERIFY(tree.Rebuild());
        // Nodes are addressed by index, and a missing key gives a negative one. It must be checked
        // before node() is called with it.
        const int i = tree.FindByKey(key);
        QVERIFY(i >= 0);
        const TTreeNode& n = tree.node(i);
        QCOMPARE(n.text, text);
        QCOMPARE(n.data.key, key);
        QCOMPARE(
            (QList<int>{n.data.projectKey, n.data.groupKey, n.data.taskKey, n.data.status, n.data.level}),
            data);
        // A top-level node has a negative parent index, which is turned into the 0 used in the
        // table.
        QCOMPARE(n.parent < 0 ? 0 : tree.node(n.parent).data.key, parentKey);
    }

    // The employees' names are joined only when the task texts show them.
    void employeesJoinedOnlyForNames_data()
    {
        QTest::addColumn<bool>("addEmployee");
        QTest::newRow("names shown") << true;
        QTest::newRow("names not shown") << false;
    }
    void employeesJoinedOnlyForNames()
    {
        QFETCH(bool, addEmployee);
        // This needs an ordinary user. The administrator sees 112 anyway, so the last check would
        // say nothing about how other people's tasks are kept out when the employees are not
        // joined.
        TProjectTree tree(*m_db, *m_users.value("jan"));
        tree.textOptions().addEmployeeToTaskName = addEmployee;
        QVERIFY(tree.Rebuild());
        // The text is read after Rebuild, from the data set that has just run, so it is the query
        // this tree really used.
        QCOMPARE(m_db->dataSet("DBFProjectsTree")->SQLText().contains("EMPLOYEES"), addEmployee);
        QCOMPARE(tree.node(tree.FindByKey(111)).text,
                 addEmployee ? QString("T own (Kowalski Jan)") : "T own");
        QVERIFY(!tree.ContainsKey(112)); // another's task, by its key alone
    }

    // A project without groups is still a node, just one with no children. A key that is nowhere
    // in the tree is answered with a negative index and not with an error.
    void leaves()
    {
        TProjectTree tree(*m_db, *m_users.value("admin"));
        QVERIFY(tree.Rebuild());
        QVERIFY(tree.node(tree.FindByKey(400)).children.isEmpty()); // project without groups
        QCOMPARE(tree.node(tree.FindByKey(110)).children.size(), 3);
        QVERIFY(tree.FindByKey(999) < 0);
        QVERIFY(!tree.ContainsKey(999));
    }

    // The expected icons follow level * 4 + status - 1, four per level. A group with status 4
    // gives 1 * 4 + 4 - 1 = 7. The rows take the first and the last icon of each block, where a
    // shift by one would show.
    void iconIndexes_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("icon");
        QTest::newRow("project 1") << 0 << 1 << 0;
        QTest::newRow("project 4") << 0 << 4 << 3;
        QTest::newRow("group 1") << 1 << 1 << 4;
        QTest::newRow("group 4") << 1 << 4 << 7;
        QTest::newRow("task 1") << 2 << 1 << 8;
        QTest::newRow("task 4") << 2 << 4 << 11;
    }
    void iconIndexes()
    {
        QFETCH(int, level);
        QFETCH(int, status);
        QFETCH(int, icon);
        QCOMPARE(NodeIconIndex(level, status), icon);
    }

    // --- the status filter
    void statusFilter_data()
    {
        QTest::addColumn<QStringList>("hidden"); // [FILTERS] keys ticked
        QTest::addColumn<QList<int>>("missing");
        QTest::newRow("none") << QStringList{} << QList<int>{};
        QTest::newRow("projects in preparation") << QStringList{"pPrzygot"} << QList<int>{200, 210, 211};
        QTest::newRow("cancelled projects") << QStringList{"pAnulowane"} << QList<int>{400};
        QTest::newRow("finished groups take their tasks")
            << QStringList{"mZamkniete"} << QList<int>{120, 121};
        // Hiding works downwards only. Group 120 loses its single task 121 and stays in the tree
        // as an empty group.
        QTest::newRow("finished tasks keep group and project")
            << QStringList{"tZamkniete"} << QList<int>{121};
        QTest::newRow("prepared tasks") << QStringList{"tPrzygot"} << QList<int>{111, 211};
        // Ticked boxes add up. The group box removes 210 and takes 211 with it, although 211 is
        // itself in preparation and not active; the task box removes the active tasks 112, 113 and
        // 311.
        QTest::newRow("prepared groups and active tasks")
            << QStringList{"mPrzygot", "tAktywne"} << QList<int>{112, 113, 210, 211, 311};
        QTest::newRow("active projects")
            << QStringList{"pAktywne"} << QList<int>{100, 110, 111, 112, 113, 120, 121, 300, 310, 311};
    }
    void statusFilter()
    {
        QFETCH(QStringList, hidden);
        QFETCH(QList<int>, missing);
        // through the INI section, as the filter dialog and the start restore it
        IniFile ini(m_env->dataFolder() + "/filters.ini");
        // All rows use the same file, so keys ticked by the row before have to be removed first.
        ini.eraseSection("FILTERS");
        for (const QString& k : hidden)
            ini.writeBool("FILTERS", k, true);
        const TProjectFilterState state = ReadProjectFilters(ini);
        TProjectTree tree(*m_db, *m_users.value("admin"));
        // The return value tells whether anything is hidden, so it is false for the row without
        // ticked boxes. The filter shows in the nodes only after the next Rebuild.
        QCOMPARE(ApplyTreeFilters(tree, state), !hidden.isEmpty());
        QVERIFY(tree.Rebuild());
        QList<int> expected{100, 110, 111, 112, 113, 120, 121, 200, 210, 211, 300, 310, 311, 400};
        for (int k : missing)
            expected.removeAll(k);
        QCOMPARE(sorted(keys(tree)), expected);
        tree.Attach(); // binding clears the filter
        QVERIFY(!tree.statusFilter().any());
    }

    // The first argument of set is the level (0 project, 1 group, 2 task) and the second the
    // status. So (1, 3) must come out as the key mZamkniete, the same one that hides group 120 in
    // the filter test.
    void filtersRoundTripThroughIni()
    {
        IniFile ini(m_env->dataFolder() + "/roundtrip.ini");
        TProjectFilterState s;
        s.filter.set(0, 1, true);
        s.filter.set(1, 3, true);
        s.filter.set(2, 4, true);
        s.sort = 3;
        WriteProjectFilters(ini, s);
        QCOMPARE(ini.readString("FILTERS", "pPrzygot"), QString("1"));
        QCOMPARE(ini.readString("FILTERS", "pAktywne"), QString("0"));
        QCOMPARE(ini.readString("FILTERS", "mZamkniete"), QString("1"));
        QCOMPARE(ini.readString("FILTERS", "tAnulowane"), QString("1"));
        QCOMPARE(ini.readString("FILTERS", "pSort"), QString("3"));
        // Three levels with four statuses each, plus pSort, make 13 keys. Boxes that are not
        // ticked are written too, as "0", so a tick saved earlier does not survive in the file.
        QCOMPARE(ini.readSection("FILTERS").size(), 13);
        // A second IniFile is opened on the same path, so the state has to come back from what was
        // written and not from the object that wrote it.
        QVERIFY(ReadProjectFilters(IniFile(ini.path())) == s);
        // missing keys read as nothing hidden, an unknown order as none
        IniFile empty(m_env->dataFolder() + "/empty.ini");
        empty.writeInteger("FILTERS", "pSort", 9);
        QVERIFY(ReadProjectFilters(empty) == TProjectFilterState());
    }

    // --- the five project orders
    void sortOrders_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("orderLine");
        QTest::addColumn<QList<int>>("projects");
        QTest::newRow("name") << 1 << "ORDER BY P.NAME COLLATE PL_PL,P.IDPROJECT"
                              << QList<int>{100, 200, 400, 300};
        // A date of 0 is the smallest number, so projects without a date come first: 400 here, 100
        // by end date. IDPROJECT closes every order line, which keeps projects with equal values
        // in a fixed order and their rows together.
        QTest::newRow("start date") << 2 << "ORDER BY P.STARTDATE,P.IDPROJECT"
                                    << QList<int>{400, 200, 100, 300};
        QTest::newRow("end date") << 3 << "ORDER BY P.ENDDATE,P.IDPROJECT" << QList<int>{100, 400, 200, 300};
        QTest::newRow("deadline") << 4 << "ORDER BY P.DEATHLINE,P.IDPROJECT"
                                  << QList<int>{400, 300, 200, 100};
    }
    void sortOrders()
    {
        QFETCH(int, choice);
        QFETCH(QString, orderLine);
        QFETCH(QList<int>, projects);
        TProjectTree tree(*m_db, *m_users.value("admin"));
        TProjectFilterState s;
        s.sort = choice;
        ApplyTreeFilters(tree, s);
        QCOMPARE(tree.sortChoice(), choice);
        QVERIFY(tree.Rebuild());
        // The order has a fixed place in the query, index 30 counted from 0. Adding or removing a
        // line above it in the SQL moves it and makes this check fail. With no order chosen the
        // line is kept but empty, so the other lines do not move.
        QCOMPARE(m_db->dataSet("DBFProjectsTree")->SQL.value(30), orderLine);
        QCOMPARE(topLevelKeys(tree), projects);
        QCOMPARE(tree.nodeCount(), 14); // groups split over the sort still appear once
        // no order: the line stays empty
        s.sort = 0;
        ApplyTreeFilters(tree, s);
        QVERIFY(tree.Rebuild());
        QCOMPARE(m_db->dataSet("DBFProjectsTree")->SQL.value(30), QString());
        // Without an order the database may return the projects in any sequence, so only the set
        // is compared.
        QCOMPARE(sorted(topLevelKeys(tree)), (QList<int>{100, 200, 300, 400}));
    }

    void nameSortIsPolish()
    {
        // These names separate Polish order from plain character order. Sorted by character code,
        // Ć and Ł would both follow Z and put 900 and 600 at the end; with the Polish collation
        // they stand at the third and the seventh place.
        QVERIFY(m_tdb->exec({"INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (600, 'Łąka', 2)",
                             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (700, 'Zorza', 2)",
                             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (800, 'Lato', 2)",
                             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (900, 'Ćwiczenia', 2)"}));
        TProjectTree tree(*m_db, *m_users.value("admin"));
        TProjectFilterState s;
        s.sort = 1;
        ApplyTreeFilters(tree, s);
        QVERIFY(tree.Rebuild());
        // The keys are copied out first, so that the extra projects can be deleted before the
        // comparison. A failed QCOMPARE leaves the function at once and would leave the rows
        // behind for the following tests.
        const QList<int> keys = topLevelKeys(tree);
        QVERIFY(m_tdb->exec({"DELETE FROM PROJECTS WHERE IDPROJECT>=600"}));
        // Ł after L and before Z, Ć after every C
        QCOMPARE(keys, (QList<int>{100, 200, 900, 400, 300, 800, 600, 700}));
    }

    // --- expansion memory
    void expandedNodesStayExpanded()
    {
        TProjectTree tree(*m_db, *m_users.value("admin"));
        QVERIFY(tree.Rebuild());
        // Expansion is set by index but remembered by key. Rebuild makes the nodes anew and their
        // indexes may change, while the keys 100 and 110 still name the same elements.
        tree.setExpanded(tree.FindByKey(100), true);
        tree.setExpanded(tree.FindByKey(110), true);
        // Group 130 gets a task of its own, so it is a node that could be expanded. The new rows
        // lie under the expanded project 100, which must not pass its state on to them.
        QVERIFY(m_tdb->exec({"INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) "
                             "VALUES (130, 100, 'New', 1)",
                             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                             "VALUES (131, 130, 100, 'New task', 1, '')"}));
        QVERIFY(tree.Rebuild());
        QCOMPARE(tree.expandedKeys(), (QSet<int>{100, 110}));
        QVERIFY(tree.ContainsKey(130));
        QVERIFY(!tree.node(tree.FindByKey(130)).expanded); // new nodes come collapsed
        // Puts the tables back to the content described above the class, which the following tests
        // expect.
        QVERIFY(m_tdb->exec(
            {"DELETE FROM TASKS WHERE IDTASK=131", "DELETE FROM MASTERTASKS WHERE IDMASTERTASK=130"}));
    }

    // --- search in tree order
    void search()
    {
        // The name order is set so that Alfa comes before Beta and the sequence of hits is known.
        TProjectTree tree(*m_db, *m_users.value("admin"));
        TProjectFilterState s;
        s.sort = 1; // Alfa, Beta, Delta, Gamma
        ApplyTreeFilters(tree, s);
        QVERIFY(tree.Rebuild());
        // One flag per level: projects, groups, tasks.
        const std::array<bool, 3> all{true, true, true};
        // The position is both input and output. It is the place in tree order where the search
        // starts; a hit moves it just behind the node found, and a miss moves it to the node
        // count. Here "own" gives 111, then 211, then -1 with the position at 14, and the next
        // call starts from the top and gives 111 again.
        int p = 0;
        QCOMPARE(tree.node(tree.FindNext("OWN", all, &p)).data.key, 111); // case does not matter
        QCOMPARE(p, tree.treeOrderIndex(tree.FindByKey(111)) + 1);
        QCOMPARE(tree.node(tree.FindNext("own", all, &p)).data.key, 211);
        QCOMPARE(tree.FindNext("own", all, &p), -1);
        QCOMPARE(p, tree.nodeCount()); // past the end: the next search starts at the top
        QCOMPARE(tree.node(tree.FindNext("own", all, &p)).data.key, 111);
        // a phrase only in task names with tasks not searched
        p = 0;
        // The position has to be set back to 0 before each new phrase. Otherwise the search would
        // go on behind the last hit, and a miss would not prove that the phrase is absent.
        QCOMPARE(tree.FindNext("own", {true, true, false}, &p), -1);
        // employee names are part of a task's text
        p = 0;
        QCOMPARE(tree.node(tree.FindNext("kowalski", {false, false, true}, &p)).data.key, 111);
        // groups only
        p = 0;
        // G1, B1 and C1 all contain "1"; 110 is found because its project is first by name.
        QCOMPARE(tree.node(tree.FindNext("1", {false, true, false}, &p)).data.key, 110);
        // tree order is depth first: Alfa's subtree before Beta
        const QList<int> order = keys(tree);
        QCOMPARE(order.mid(0, 2), (QList<int>{100, 110}));
        QVERIFY(order.indexOf(121) < order.indexOf(200));
    }

    void failedQueryLeavesEmptyTree()
    {
        TProjectTree tree(*m_db, *m_users.value("admin"));
        QVERIFY(tree.Rebuild());
        QVERIFY(tree.nodeCount() > 0);
        // The condition goes into the shared data set and names a column that does not exist, so
        // the database itself refuses the query.
        m_db->SetFilterLine("DBFProjectsTree", 0, "AND NO_SUCH_COLUMN=1");
        QVERIFY(!tree.Rebuild());
        // The line is emptied before the results are checked. If a check failed first, the
        // function would end and every later tree would run the broken query.
        m_db->SetFilterLine("DBFProjectsTree", 0, QString());
        // The tree had nodes before the failure, so this shows that they are dropped and not left
        // on display as outdated data.
        QCOMPARE(tree.nodeCount(), 0);
        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(m_msg->calls[0].caption, QString("Błąd bazy danych"));
        // The user gets one message, and the details go to the error log as well.
        QVERIFY(QString::fromUtf8(ReadAll(ErrorLogPath())).contains("[0000202053]"));
        // A failure does not spoil the tree object: the same one can be filled again as soon as
        // the query works.
        QVERIFY(tree.Rebuild());
    }

    // --- context menu rules
    void menuRules_data()
    {
        QTest::addColumn<bool>("hasNode");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("parentStatus");
        QTest::addColumn<int>("clipboard");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QList<int>>("rights"); // actions the ordinary user holds
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<QList<int>>("disabled"); // among the visible
        const QList<int> none;
        QTest::newRow("no node") << false << 0 << 0 << 0 << -1 << true << none << QList<int>{kMenuAddProject}
                                 << none;
        // A missing right usually greys an entry and does not hide it: the ordinary user sees the
        // same single entry as the administrator, but cannot use it.
        QTest::newRow("no node, ordinary user") << false << 0 << 0 << 0 << -1 << false << none
                                                << QList<int>{kMenuAddProject} << QList<int>{kMenuAddProject};
        QTest::newRow("prepared project, group copied")
            << true << 0 << 1 << 0 << 1 << true << none
            << QList<int>{kMenuAddProject, kMenuAddGroup, kMenuDelProject,
                          kMenuCopy,       kMenuPaste,    kMenuPasteSpecial,
                          kMenuActivate,   kMenuCancel,   kMenuChangeStatusChildren,
                          kMenuArchive,    kMenuSearch,   kMenuSendMessage}
            << none;
        QTest::newRow("active group, task copied")
            << true << 1 << 2 << 2 << 2 << true << none
            << QList<int>{kMenuAddGroup, kMenuAddTask,    kMenuDelGroup,
                          kMenuCopy,     kMenuPaste,      kMenuPasteSpecial,
                          kMenuClose,    kMenuCancel,     kMenuChangeStatusChildren,
                          kMenuSearch,   kMenuSendMessage}
            << none;
        // A copied project does not fit into a task, so both paste entries are missing, unlike in
        // the two rows above, where the copied element is one level below the node.
        QTest::newRow("active task, project copied")
            << true << 2 << 2 << 2 << 0 << true << none
            << QList<int>{kMenuAddTask, kMenuDelTask,    kMenuCopy,
                          kMenuClose,   kMenuCancel,     kMenuChangeStatusChildren,
                          kMenuSearch,  kMenuSendMessage}
            << none;
        QTest::newRow("finished project, project copied")
            << true << 0 << 3 << 0 << 0 << true << none
            << QList<int>{kMenuAddProject, kMenuDelProject,   kMenuCopy,
                          kMenuPaste,      kMenuPasteSpecial, kMenuChangeStatusChildren,
                          kMenuArchive,    kMenuSearch,       kMenuSendMessage}
            << none;
        // For an element of the node's own level the parent counts. A group can be pasted at this
        // cancelled group because the project around it is active, while the next row offers no
        // paste at a finished task whose group is finished too.
        QTest::newRow("cancelled group in an active project, group copied")
            << true << 1 << 4 << 2 << 1 << true << none << QList<int>{kMenuDelGroup,
                                                                      kMenuCopy,
                                                                      kMenuPaste,
                                                                      kMenuPasteSpecial,
                                                                      kMenuChangeStatusChildren,
                                                                      kMenuSearch,
                                                                      kMenuSendMessage}
            << none;
        QTest::newRow("finished task in a finished group, task copied")
            << true << 2 << 3 << 3 << 2 << true << none
            << QList<int>{kMenuDelTask, kMenuCopy, kMenuChangeStatusChildren, kMenuSearch, kMenuSendMessage}
            << none;
        // Right 4 leaves only adding a group and searching enabled. Paste is not merely disabled
        // here: a copied project on a project shows it to the administrator two cases earlier in
        // the table, but not to this user.
        QTest::newRow("ordinary user on a project")
            << true << 0 << 2 << 0 << 0 << false << QList<int>{4}
            << QList<int>{kMenuAddProject, kMenuAddGroup,   kMenuDelProject,           kMenuCopy,
                          kMenuClose,      kMenuCancel,     kMenuChangeStatusChildren, kMenuArchive,
                          kMenuSearch,     kMenuSendMessage}
            << QList<int>{kMenuAddProject, kMenuDelProject,           kMenuCopy,    kMenuClose,
                          kMenuCancel,     kMenuChangeStatusChildren, kMenuArchive, kMenuSendMessage};
        // Three rights enable five entries here: adding a task, copying, both kinds of paste and
        // activating. Search is enabled as well, as in the other rows for ordinary users, whatever
        // rights they hold.
        QTest::newRow("ordinary user on a group")
            << true << 1 << 1 << 2 << 2 << false << QList<int>{13, 43, 1}
            << QList<int>{kMenuAddGroup, kMenuAddTask,    kMenuDelGroup,
                          kMenuCopy,     kMenuPaste,      kMenuPasteSpecial,
                          kMenuActivate, kMenuCancel,     kMenuChangeStatusChildren,
                          kMenuSearch,   kMenuSendMessage}
            << QList<int>{kMenuAddGroup, kMenuDelGroup, kMenuCancel, kMenuChangeStatusChildren,
                          kMenuSendMessage};
        // Rights 14 and 11 leave deleting and closing the task enabled, besides the search.
        QTest::newRow("ordinary user on a task")
            << true << 2 << 2 << 2 << -1 << false << QList<int>{14, 11}
            << QList<int>{kMenuAddTask, kMenuDelTask,    kMenuCopy,
                          kMenuClose,   kMenuCancel,     kMenuChangeStatusChildren,
                          kMenuSearch,  kMenuSendMessage}
            << QList<int>{kMenuAddTask, kMenuCopy, kMenuCancel, kMenuChangeStatusChildren, kMenuSendMessage};
    }
    void menuRules()
    {
        QFETCH(bool, hasNode);
        QFETCH(int, level);
        QFETCH(int, status);
        QFETCH(int, parentStatus);
        QFETCH(int, clipboard);
        QFETCH(bool, admin);
        QFETCH(QList<int>, rights);
        QFETCH(QList<int>, visible);
        QFETCH(QList<int>, disabled);
        TTreeMenuInput in;
        in.hasNode = hasNode;
        in.node.level = level;
        in.node.status = status;
        in.parentStatus = parentStatus;
        in.clipboardLevel = clipboard;
        in.adminOrManager = admin;
        // Every global switch answers no, so what an ordinary user may do comes from the rights in
        // the row alone. The administrator's rows have an empty list and still expect nothing
        // disabled.
        in.allowed = [](TGlobalSwitch) { return false; };
        in.projectRight = [rights](TProjectAction a) { return rights.contains(static_cast<int>(a)); };
        const TTreeMenuState s = EvaluateTreeMenu(in);
        QList<int> shown, off;
        // Going through the entries by number gives ascending lists, which is why the expected
        // ones are sorted before the comparison. The enabled flag is looked at only for visible
        // entries; its value for a hidden one is left open.
        for (int e = 0; e < kMenuEntryCount; ++e) {
            if (s.visible[size_t(e)])
                shown << e;
            if (s.visible[size_t(e)] && !s.enabled[size_t(e)])
                off << e;
        }
        QCOMPARE(shown, sorted(visible));
        QCOMPARE(off, sorted(disabled));
    }
};

// Starts a core application without a GUI, which is enough because the trees and the menu rules
// are called directly and no widget is made.
QTEST_GUILESS_MAIN(TestProjectTree)
#include "tst_projecttree.moc"
