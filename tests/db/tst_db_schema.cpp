// The creation script: tables and columns, key families, seed rows, dialect,
// character set, unique keys and the employee-key rename.
#include "DataBase.h"
#include "ErrorLog.h"
#include "InstallationSettings.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QtTest>

#include <sodium.h>

namespace
{
// table -> columns in the order the program's statements list them
const QList<QPair<QString, QString>> kSchema = {
    {"PROJECTS", "IDPROJECT NAME STATUS STARTDATE ENDDATE DEATHLINE DESCRIPTION ISARCHIVED"},
    {"MASTERTASKS", "IDMASTERTASK IDPROJECT NAME STATUS DESCRIPTION"},
    {"TASKS",
     "IDTASK IDMASTERTASK IDPROJECT NAME STATUS STARTNOTIFY FINISHNOTIFY DEATHLINE DESCRIPTION IDEMPLOYEE"},
    {"NOTES", "IDPROJECT IDNOTE IDDICNOTETYPE NOTEDATE NAME BODY DONE ASSIGNEDTO IDDICUSERGROUP"},
    {"SCHEDULER", "IDTERM IDPROJECT NAME TERMDATE IDDICTERMTYPE BODY DONE ASSIGNEDTO"},
    {"MEETINGS",
     "IDMEETING IDPROJECT NAME MEETINGDATE MEETINGTIME PLANNEDDURATION IDDICMEETTYPE BODY DONE ASSIGNEDTO"},
    {"PROBLEMREPORTS",
     "IDPROBLEM IDPROJECT NAME REPORTDATE IDDICPROBLEMKIND BODY IDDICPRIORITY SOLVED ASSIGNEDTO"},
    {"PROGRESSREPORTS",
     "IDPROGRESS IDPROJECT MILESTONEDATE MILESTONETERM LP MILESTONE BODY REACHED ASSIGNEDTO"},
    {"PROJMEMBERS", "IDPROJECT IDEMPLOYEE IDDICRIGHTSGROUPS"},
    {"RCP", "IDRCP IDTASK IDEMPLOYEE DATESTART TIMESTART DATEEND TIMEEND"},
    {"EMPLOYEES",
     "IDEMPLOYEE ISFOREIGN NIP SURNAME NAME UNIT WORKPOS LOCALIZATION ADDRESS NUMBER POSTCODE CITY "
     "COUNTRY PHONE CONTACT OTHER ISADMIN USERID PWD EMAIL"},
    {"USERS", "LOGIN IDEMPLOYEE PWD ISACTIVE"},
    {"USERSGROUPS", "IDDICUSERGROUP IDEMPLOYEE"},
    {"RIGHTSGROUPS", "IDDICRIGHTSGROUPS ACTIONID"},
    {"USERRIGHTS", "IDRIGHT IDEMPLOYEE"},
    {"DICTIONARY", "IDDICTIONARY IDTYPE DESCRIPTION ADDITIONAL1 ADDITIONAL2"},
    {"STATUSES", "ID NAME"},
    {"SYSTEMPARAMS", "ID IVALUE SVALUE"},
    {"GLOBALNOTES", "IDNOTE DATA DESCRIPTION RESERVED"},
    {"ARCHIVE", "IDPROJECT IDDICARCHIVE NAME ARCHIVEDATE COMMENTS"},
    {"ORDERS",
     "IDORDER NUMBER ORDERDATE NAME IDDICORDER IDDICFIRM DATESINCE DATETO DEADLINE NETTO VAT BRUTTO "
     "DESCRIPTION"},
    {"RESERVATIONS", "IDRESERVATION IDDICSTUFF DATESINCE TIMESINCE DATETO TIMETO WHO DESCRIPTION OTHER"},
    {"TODO", "IDTODO IDDICTODOTYPE LP IDEMPLOYEE IDDICPRIORITY TODONAME DEADLINE EFFORT DONE"},
    {"EMAILDEFINITIONS", "IDEMAIL BODY"},
};
} // namespace

// The slots share the one database that initTestCase builds, and Qt Test runs them in declaration
// order, so rows added by one slot are still there for the next. Literal keys therefore must not
// meet: the Polish text row uses -5, uniqueKeys uses 77 and 'E1', employeeRenameFollows uses 901
// and 'OLD'. A new slot that adds rows needs values of its own, and seedRows has to keep passing
// beside them.
class TestDbSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tablesAndColumns();
    void columnLengths_data();
    void columnLengths();
    void getKeyFamilies();
    void seedRows();
    void dialectAndCharset();
    void administratorPassword();
    void uniqueKeys_data();
    void uniqueKeys();
    void employeeRenameFollows();

private:
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    QStringList queryColumn(const QString& sql);
};

// The order matters: the environment comes first, then the database, then the data module that
// opens it. A QVERIFY that fails here leaves the later pointers null, and Qt Test then runs none
// of the test slots.
void TestDbSchema::initTestCase()
{
    m_env = new TestEnv;
    // Times the creation of the database alone. The figure is only printed; no limit is checked.
    QElapsedTimer t;
    t.start();
    m_tdb = new TestDatabase;
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    qInfo("fresh database in %lld ms", t.elapsed());
    m_db = new TmyDataBase;
    QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
}

// Deletes in the reverse order of initTestCase, so the data module goes before the database it has
// open. Deleting a null pointer does nothing, which covers a setup that stopped half way.
void TestDbSchema::cleanupTestCase()
{
    delete m_db;
    delete m_tdb;
    delete m_env;
}

// Returns the first column of each row as text, in the order the query gives. The trim matters for
// names from the system tables, which are CHAR columns that Firebird pads with blanks; without it
// "TASKS" would not equal the stored name.
QStringList TestDbSchema::queryColumn(const QString& sql)
{
    QStringList out;
    TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("q"));
    ds.setSQLText(sql);
    ds.Open();
    for (int r = 0; r < ds.RecordCount(); ++r)
        out << ds.value(r, 0).toString().trimmed();
    return out;
}

// Compares in both directions: whole lists are matched, so a table or column that kSchema does not
// list fails the test just as a lacking one does. A change to the creation script needs the same
// change in kSchema.
void TestDbSchema::tablesAndColumns()
{
    QStringList expectedTables;
    for (const auto& t : kSchema)
        expectedTables << t.first;
    // Both lists are sorted because kSchema follows the program's own order and the query has no
    // ORDER BY.
    expectedTables.sort();
    // The system flag leaves out Firebird's own tables, and the test on RDB$VIEW_BLR leaves out
    // views, which are also kept in RDB$RELATIONS.
    QStringList tables = queryColumn(QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0 AND RDB$VIEW_BLR IS NULL"));
    tables.sort();
    QCOMPARE(tables, expectedTables);
    for (const auto& t : kSchema) {
        TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("cols"));
        // The column position is part of the contract: an INSERT without a column list, such as
        // the RCP one in employeeRenameFollows, puts its values in this order.
        ds.setSQLText(
            QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=:T "
                           "ORDER BY RDB$FIELD_POSITION"));
        ds.setParam(QStringLiteral("T"), t.first);
        ds.Open();
        QStringList cols;
        for (int r = 0; r < ds.RecordCount(); ++r)
            cols << ds.value(r, 0).toString().trimmed();
        // One string comparison checks names, order and number together, for example "LOGIN
        // IDEMPLOYEE PWD ISACTIVE" for USERS.
        QCOMPARE(cols.join(u' '), t.second);
    }
}

// A sample of columns with their lengths in characters, not bytes.
void TestDbSchema::columnLengths_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("chars");
    QTest::newRow("employee key") << "EMPLOYEES"
                                  << "IDEMPLOYEE" << 20;
    QTest::newRow("note name") << "NOTES"
                               << "NAME" << 200;
    QTest::newRow("memo") << "NOTES"
                          << "BODY" << 1000;
    QTest::newRow("dictionary kind") << "DICTIONARY"
                                     << "IDTYPE" << 5;
    QTest::newRow("global note") << "GLOBALNOTES"
                                 << "DESCRIPTION" << 255;
    QTest::newRow("contact") << "EMPLOYEES"
                             << "CONTACT" << 254;
    QTest::newRow("nip") << "EMPLOYEES"
                         << "NIP" << 13;
    QTest::newRow("T/N flag") << "TODO"
                              << "DONE" << 1;
}

// RDB$RELATION_FIELDS only names the domain behind a column; the length is in RDB$FIELDS, hence
// the join. RDB$CHARACTER_LENGTH is read because RDB$FIELD_LENGTH counts bytes: in UTF8 a column
// of 20 characters takes 80.
void TestDbSchema::columnLengths()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, chars);
    TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("len"));
    ds.setSQLText(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                                 "ON F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME=:T AND "
                                 "R.RDB$FIELD_NAME=:C"));
    ds.setParam(QStringLiteral("T"), table);
    ds.setParam(QStringLiteral("C"), column);
    ds.Open();
    // A column has exactly one domain, so any other count means the table or column name was not
    // found. It is checked before row 0 is read.
    QCOMPARE(ds.RecordCount(), 1);
    QCOMPARE(ds.value(0, 0).toInt(), chars);
}

// Takes two keys from each family and wants the second to be larger. It does not ask for the next
// number, so gaps between keys are allowed.
void TestDbSchema::getKeyFamilies()
{
    for (int family = 1; family <= 11; ++family) {
        const int a = m_db->GetKey(static_cast<TKeyFamily>(family));
        const int b = m_db->GetKey(static_cast<TKeyFamily>(family));
        // The family number is the failure text, because a plain loop has no data row name to tell
        // which family failed.
        QVERIFY2(a > 0, qPrintable(QString::number(family)));
        QVERIFY(b > a);
    }
    // an unknown family is a failure, not a key
    ScriptedMessenger messenger;
    QCOMPARE(m_db->GetKey(static_cast<TKeyFamily>(12)), -1);
    // The messenger was created after the loop, so this count belongs to the one refused call.
    QCOMPARE(messenger.calls.size(), 1);
    // The site code is logged padded to ten digits, so 79001 is looked for as 0000079001.
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000079001]"));
}

void TestDbSchema::seedRows()
{
    QCOMPARE(queryColumn(QStringLiteral("SELECT NAME FROM STATUSES ORDER BY ID")),
             QStringList({"W przygotowaniu", "Aktywna", "Zakończona", "Anulowana"}));
    // The double quotes make a string constant only in SQL dialect 1; in dialect 3 they would name
    // a column. The query thus relies on the dialect that dialectAndCharset checks.
    QCOMPARE(queryColumn(QStringLiteral("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID=\"DBUPDATEDTO\"")),
             QStringList({"6"}));
    QStringList vat;
    m_db->FillVatRates(&vat);
    // Ordered as text, "23" would come before "5". The blank entry stands first.
    QCOMPARE(vat, QStringList({" ", "0", "5", "8", "23"})); // by value
    // the seeded dictionary keys came from family 1, so the next one does not collide
    const int next = m_db->GetKey(TKeyFamily::DictionaryEntries);
    // Comparing with a filled optional means that an empty result does not pass as "no such row".
    QCOMPARE(m_db->RecordExists(QStringLiteral("DICTIONARY"), QStringLiteral("IDDICTIONARY"), next, 0),
             std::optional<bool>(false));
}

void TestDbSchema::dialectAndCharset()
{
    QCOMPARE(queryColumn(QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")), QStringList({"1"}));
    QCOMPARE(queryColumn(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")),
             QStringList({"UTF8"}));
    // Polish text round-trips and the length counts characters
    QString err;
    // The five letters of the kind take ten bytes in UTF-8, yet they must fit IDTYPE, which
    // columnLengths holds to 5 characters. The negative key keeps clear of those from GetKey,
    // which getKeyFamilies requires to be positive.
    QVERIFY2(m_tdb->exec({QStringLiteral("INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) "
                                         "VALUES (-5, 'ŻÓŁĆŚ', 'Zażółć gęślą jaźń')")},
                         &err),
             qPrintable(err));
    QCOMPARE(queryColumn(QStringLiteral("SELECT DESCRIPTION FROM DICTIONARY WHERE IDTYPE='ŻÓŁĆŚ'")),
             QStringList({QStringLiteral("Zażółć gęślą jaźń")}));
}

// The stored text holds its own salt and cost settings, so hashing the password again would give a
// different string. Only crypto_pwhash_str_verify can tell whether the two belong together.
void TestDbSchema::administratorPassword()
{
    const QStringList v = queryColumn(QStringLiteral("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID=\"admin\""));
    // Must come before first(), which may not be called on an empty list.
    QCOMPARE(v.size(), 1);
    const QByteArray stored = v.first().toUtf8();
    QVERIFY(stored.startsWith("$argon2id$"));
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure.
    QVERIFY(sodium_init() >= 0);
    const QByteArray pw = InitialAdminPassword().toUtf8();
    QCOMPARE(crypto_pwhash_str_verify(stored.constData(), pw.constData(), pw.size()), 0);
    // The counter-check: verification returns 0 on a match, and here it must not.
    QVERIFY(crypto_pwhash_str_verify(stored.constData(), "wrong", 5) != 0);
}

// Each statement is valid once and must clash when repeated. The "user login" row leaves
// IDEMPLOYEE null, so only the login can collide.
void TestDbSchema::uniqueKeys_data()
{
    QTest::addColumn<QString>("insert");
    QTest::newRow("member")
        << "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (7, 'E1', 1)";
    QTest::newRow("employee") << "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME) VALUES ('E1', 'Nowak')";
    QTest::newRow("user login") << "INSERT INTO USERS (LOGIN, IDEMPLOYEE) VALUES ('jan', NULL)";
    QTest::newRow("user employee") << "INSERT INTO USERS (LOGIN, IDEMPLOYEE) VALUES (NULL, 'E9')";
    QTest::newRow("team") << "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (3, 'E1')";
    QTest::newRow("rights group") << "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (3, 4)";
    QTest::newRow("user right") << "INSERT INTO USERRIGHTS (IDRIGHT, IDEMPLOYEE) VALUES (1, 'E1')";
    QTest::newRow("project key") << "INSERT INTO PROJECTS (IDPROJECT, NAME) VALUES (77, 'P')";
    QTest::newRow("note key") << "INSERT INTO NOTES (IDNOTE, IDPROJECT) VALUES (77, 1)";
    QTest::newRow("todo key") << "INSERT INTO TODO (IDTODO) VALUES (77)";
}

// The first insert goes in through m_tdb, the repeat through the data module's own statement, so
// the error that is checked is the TDbError its callers would get.
void TestDbSchema::uniqueKeys()
{
    QFETCH(QString, insert);
    QString sql = insert;
    // The "user employee" row cannot be run as written and serves as a marker for this branch.
    if (sql.contains(QLatin1String("VALUES (NULL, 'E9')"))) {
        // LOGIN may not be null: a second account for the same employee
        QVERIFY(m_tdb->exec({QStringLiteral("INSERT INTO USERS (LOGIN, IDEMPLOYEE) VALUES ('a1', 'E9')")}));
        // The logins a1 and a2 differ, so only the repeated employee 'E9' can be refused.
        sql = QStringLiteral("INSERT INTO USERS (LOGIN, IDEMPLOYEE) VALUES ('a2', 'E9')");
    } else {
        QVERIFY(m_tdb->exec({sql}));
    }
    try {
        // The guard lives inside the try block: when execute throws, commit is skipped and the
        // guard is gone before the handler runs.
        TTransactionGuard tr(m_db->DBFTransaction);
        m_db->DBFWorkingSQL.setSQL(sql);
        m_db->DBFWorkingSQL.execute();
        tr.commit();
        QFAIL("duplicate accepted");
    } catch (const TDbError& e) {
        // More than one Firebird error maps to SQLCODE -803, so the GDS code below pins down the
        // violated unique key.
        QCOMPARE(e.sqlCode(), -803);
        QVERIFY(e.isUniqueViolation());
        QCOMPARE(e.gdsCode(), qint64(335544665));
    }
}

// Puts the employee 'OLD' into eight tables, renames the key in EMPLOYEES alone and expects the
// other tables to follow.
void TestDbSchema::employeeRenameFollows()
{
    QString err;
    QVERIFY2(m_tdb->exec(
                 {
                     "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME) VALUES ('OLD', 'Kowalski')",
                     "INSERT INTO TASKS (IDTASK, IDEMPLOYEE) VALUES (901, 'OLD')",
                     "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (901, 'OLD')",
                     "INSERT INTO RCP VALUES (901, 901, 'OLD', 20240101, 800, 0, 0)",
                     "INSERT INTO USERS (LOGIN, IDEMPLOYEE) VALUES ('kowal', 'OLD')",
                     "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (901, 'OLD')",
                     "INSERT INTO USERRIGHTS (IDRIGHT, IDEMPLOYEE) VALUES (2, 'OLD')",
                     "INSERT INTO RESERVATIONS (IDRESERVATION, WHO) VALUES (901, 'OLD')",
                     "INSERT INTO TODO (IDTODO, IDEMPLOYEE) VALUES (901, 'OLD')",
                     "UPDATE EMPLOYEES SET IDEMPLOYEE='NEW' WHERE IDEMPLOYEE='OLD'",
                 },
                 &err),
             qPrintable(err));
    // Each entry is the tail of a query up to the compared column; RESERVATIONS keeps the employee
    // in WHO.
    const char* refs[] = {"TASKS WHERE IDEMPLOYEE",       "PROJMEMBERS WHERE IDEMPLOYEE",
                          "RCP WHERE IDEMPLOYEE",         "USERS WHERE IDEMPLOYEE",
                          "USERSGROUPS WHERE IDEMPLOYEE", "USERRIGHTS WHERE IDEMPLOYEE",
                          "RESERVATIONS WHERE WHO",       "TODO WHERE IDEMPLOYEE"};
    for (const char* r : refs) {
        // The first entry gives SELECT COUNT(*) FROM TASKS WHERE IDEMPLOYEE='NEW'. One row under
        // the new key and none under the old shows that the row was changed, not copied or left
        // behind.
        QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM %1='NEW'").arg(QLatin1String(r))).toInt(),
                 1);
        QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM %1='OLD'").arg(QLatin1String(r))).toInt(),
                 0);
    }
}

QTEST_GUILESS_MAIN(TestDbSchema)
#include "tst_db_schema.moc"
