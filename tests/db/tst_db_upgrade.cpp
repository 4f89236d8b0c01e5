// Schema upgrade: a level-1 database reaches the schema of a new one; only the
// built-in administrator may upgrade; failures leave the level unchanged.
#include "DataBase.h"
#include "ErrorLog.h"
#include "ScriptedMessenger.h"
#include "SqlScript.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Upgrade.h"

#include "Crypt.h"

#include <QFile>
#include <QtTest>

namespace
{
// A file that cannot be opened gives an empty list instead of an error, so a wrong fixture path
// shows only in what the caller then does with no lines. The text is read as UTF-8 and the line
// ends are dropped by the split.
QStringList clearLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

// The question is compared whole with what the messenger recorded, so this text has to equal the
// program's letter for letter. Only the version varies: upgradeText("1.0.4") puts 1.0.4 in the
// place of %1.
QString upgradeText(const char* v)
{
    return QStringLiteral(
               "Baza danych na której pracuje program nie została jeszcze zaktualizowana do wersji %1. "
               "Czy zaktualizować ją teraz? Podczas aktualizacji bazy upewnij się, że żaden z "
               "użytkowników nie pracuje z programe Plenmark. Czy kontynuować aktualizację?")
        .arg(QLatin1String(v));
}
} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so a test starts
// from its own level-1 file whatever the one before did to it. Tests that need another starting
// level change this file or make a TestDatabase of their own.
class TestDbUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void administratorTakesLevel1ToLevel6_data();
    void administratorTakesLevel1ToLevel6();
    void managerIsRefused();
    void administratorDeclines();
    void currentDatabasePassesSilently();
    void level5GetsPolishCollations_data();
    void level5GetsPolishCollations();
    void managerIsRefusedAtLevel5();
    void missingSpeedIndexIsAddedSilently();
    void missingScriptFile();
    void failedScriptKeepsLevel();
    void runScriptStepsAndTrailingStatement();

private:
    // These raw pointers are owned here: init() makes the objects and cleanup() deletes them. They
    // are not plain members because the environment and the database must be new for each data
    // row, while the test object lives through the whole run.
    TestEnv* m_env = nullptr;
    QTemporaryDir* m_dir = nullptr;
    QString m_location;
    TmyDataBase* m_db = nullptr;
    int level();
    QStringList schemaOf(const QString& location);
};

void TestDbUpgrade::init()
{
    m_env = new TestEnv;
    SetProgramFolder(TestEnv::binDir());
    m_dir = new QTemporaryDir;
    m_location = m_dir->path() + QStringLiteral("/old.fdb");
    QString err;
    QVERIFY2(TestDatabase::createFrom(
                 m_location, QStringLiteral("SYSDBA"), QStringLiteral("x"),
                 clearLines(TestEnv::sourceDir() + QStringLiteral("/tests/db/fixtures/fb_level1.sql")), &err),
             qPrintable(err));
    // The file is opened only after createFrom() has succeeded, so a broken fixture is reported
    // with the text in err and not as a failure to open.
    m_db = new TmyDataBase;
    QVERIFY(m_db->OpenDatabase(m_location, QStringLiteral("SYSDBA"), QStringLiteral("x")));
}

// The order matters: m_db has old.fdb open inside m_dir, so it goes before the directory is
// removed. The program folder is set back as well, because some tests point it at a temporary
// folder that no longer exists by then.
void TestDbUpgrade::cleanup()
{
    delete m_db;
    delete m_dir;
    delete m_env;
    SetProgramFolder(QString());
}

// Reads the level from the database itself, not from anything CheckUpgrades() returns. A table
// without the row gives -1, which cannot be mistaken for one of the levels the tests expect.
int TestDbUpgrade::level()
{
    TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("lvl"));
    ds.setSQLText(QStringLiteral("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='DBUPDATEDTO'"));
    ds.Open();
    return ds.IsEmpty() ? -1 : ds.value(0, 0).toInt();
}

// Tables, columns with their kind and size, indexes, generators and procedures.
QStringList TestDbUpgrade::schemaOf(const QString& location)
{
    TmyDataBase db;
    // A database that does not open gives a single entry that no query below produces, so
    // comparing it with the list of a database that did open fails and shows the reason in the
    // output.
    if (!db.OpenDatabase(location, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return {QStringLiteral("not opened")};
    QStringList out;
    // Each query yields one text per object, so two schemas can be compared as plain string lists.
    // Nullable parts go through COALESCE because in SQL joining a NULL makes the whole text NULL.
    // Names the engine makes up itself (RDB$ indexes, INTEG_ constraints) are left out, since
    // their numbers depend on the order of creation and would differ between an upgraded and a new
    // database.
    const QStringList queries = {
        "SELECT TRIM(R.RDB$RELATION_NAME) || '.' || TRIM(R.RDB$FIELD_NAME) || ' ' || R.RDB$FIELD_POSITION || "
        "' ' || "
        "F.RDB$FIELD_TYPE || ' ' || COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || ' ' || "
        "COALESCE(F.RDB$FIELD_SCALE, 0) || ' ' || COALESCE(R.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS R "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE JOIN RDB$RELATIONS T ON "
        "T.RDB$RELATION_NAME=R.RDB$RELATION_NAME WHERE T.RDB$SYSTEM_FLAG=0",
        "SELECT TRIM(RDB$INDEX_NAME) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || COALESCE(RDB$UNIQUE_FLAG, "
        "0) FROM "
        "RDB$INDICES WHERE RDB$SYSTEM_FLAG=0 AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'",
        "SELECT TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_'",
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG=0",
        "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG=0",
        "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0",
        "SELECT TRIM(RDB$COLLATION_NAME) || ' ' || CAST(RDB$SPECIFIC_ATTRIBUTES AS VARCHAR(200)) FROM "
        "RDB$COLLATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0)=0",
    };
    for (const QString& q : queries) {
        TDataSet ds(&db.DataBase, &db.FBTransaction, QStringLiteral("schema"));
        ds.setSQLText(q);
        ds.Open();
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.value(r, 0).toString();
    }
    // The queries have no ORDER BY, so the rows may come in a different order from two databases
    // with the same schema. Sorting makes the comparison depend on the contents alone.
    out.sort();
    return out;
}

// A database with no DBUPDATEDTO row must go the same way as one that says level 1: the same four
// questions, the same messages and the same final level.
void TestDbUpgrade::administratorTakesLevel1ToLevel6_data()
{
    QTest::addColumn<bool>("withoutLevelRow");
    QTest::newRow("level 1") << false;
    QTest::newRow("no level row") << true;
}

void TestDbUpgrade::administratorTakesLevel1ToLevel6()
{
    QFETCH(bool, withoutLevelRow);
    if (withoutLevelRow) {
        // The deletion is committed before CheckUpgrades() runs, so the upgrade finds a table that
        // really lacks the row and not a change still pending in another transaction.
        TTransactionGuard tr(m_db->DBFTransaction);
        m_db->DBFWorkingSQL.setSQL(QStringLiteral("DELETE FROM SYSTEMPARAMS WHERE ID='DBUPDATEDTO'"));
        m_db->DBFWorkingSQL.execute();
        tr.commit();
    }
    ScriptedMessenger messenger;
    // One answer for each step that asks: 1.0.2, 1.0.4, 1.0.5 and 1.0.6. There is no question for
    // a 1.0.3, so a new step in the upgrade needs one more answer here and two more messages
    // below.
    for (int step = 0; step < 4; ++step)
        messenger.answerAsk(true);
    QVERIFY(CheckUpgrades(*m_db, true));
    QCOMPARE(level(), 6);
    // Four steps with two messages each make 8. The question of step n, counted from 0, is at
    // index 2n and its result at 2n+1, so the question for 1.0.5 (n=2) is calls[4] and its success
    // message calls[5].
    QCOMPARE(messenger.calls.size(), 8);
    QCOMPARE(messenger.calls[0].kind, QStringLiteral("ask"));
    QCOMPARE(messenger.calls[0].caption, QStringLiteral("Uwaga"));
    QCOMPARE(messenger.calls[0].text, upgradeText("1.0.2"));
    QCOMPARE(messenger.calls[1].text,
             QStringLiteral("Baza danych została zaktualizowana poprawnie do wersji 1.0.2."));
    QCOMPARE(messenger.calls[1].caption, QStringLiteral("Informacja"));
    QCOMPARE(messenger.calls[2].text, upgradeText("1.0.4"));
    QCOMPARE(messenger.calls[4].text, upgradeText("1.0.5"));
    QCOMPARE(messenger.calls[5].text,
             QStringLiteral("Baza danych została zaktualizowana poprawnie do wersji 1.0.5."));
    QCOMPARE(messenger.calls[6].text, upgradeText("1.0.6"));
    QCOMPARE(messenger.calls[7].text,
             QStringLiteral("Baza danych została zaktualizowana poprawnie do wersji 1.0.6."));
    // The leading digit of the code follows the step (2, 4, 5, 6), while the ending tells the
    // event: 1935 for the start and 1941 for success. The log texts are written without Polish
    // letters, unlike the messages on the screen.
    const QByteArray log = ReadAll(ErrorLogPath());
    for (const char* line : {"[2000001935]  Start aktualizacji do wersji 1.0.2.",
                             "[2000001941]  Aktualizacja zakonczona sukcesem.",
                             "[4000001935]  Start aktualizacji do wersji 1.0.4.",
                             "[4000001941]  Aktualizacja zakonczona sukcesem.",
                             "[5000001935]  Start aktualizacji do wersji 1.0.5.",
                             "[5000001941]  Aktualizacja zakonczona sukcesem.",
                             "[6000001935]  Start aktualizacji do wersji 1.0.6.",
                             "[6000001941]  Aktualizacja zakonczona sukcesem."})
        QVERIFY2(log.contains(line), line);

    // the result matches a database created today
    TestDatabase fresh;
    QVERIFY(fresh.ok());
    // The column position is part of each entry, so a column that the upgrade appends at the end
    // but a new database has in the middle makes the lists differ, even if name and type agree.
    const QStringList upgraded = schemaOf(m_location), created = schemaOf(fresh.location());
    QCOMPARE(upgraded, created);
    // The families are reached by casting plain numbers, so one numbered above 11 is not tried
    // here until the bound is raised.
    for (int family = 1; family <= 11; ++family)
        QVERIFY(m_db->GetKey(static_cast<TKeyFamily>(family)) > 0);
    // Sorted as text the rates would come out as 0, 23, 5, 8; the expected list has 23 last. The
    // first entry is a single space, not a rate.
    QStringList vat;
    m_db->FillVatRates(&vat);
    QCOMPARE(vat, QStringList({" ", "0", "5", "8", "23"})); // by value
    // a second run asks nothing
    messenger.clear();
    QVERIFY(CheckUpgrades(*m_db, true));
    QVERIFY(messenger.calls.isEmpty());
}

// The second argument says whether the user is the administrator. With false the run ends at the
// first outstanding step: one message, no question, and the level stays at 1 although three more
// steps would follow.
void TestDbUpgrade::managerIsRefused()
{
    ScriptedMessenger messenger;
    QVERIFY(!CheckUpgrades(*m_db, false));
    QCOMPARE(messenger.calls.size(), 1);
    QCOMPARE(messenger.calls[0].caption, QStringLiteral("Uwaga"));
    QCOMPARE(messenger.calls[0].text,
             QStringLiteral(
                 "Baza danych na której pracuje program nie została jeszcze zaktualizowana do wersji 1.0.2. "
                 "Operację tą może wykonać tylko administrator logując się do programu (użytkownik: "
                 "\"admin\"). Program zostanie zamknięty."));
    QVERIFY(ReadAll(ErrorLogPath())
                .contains("[2000001090]  Baza moze byc zaktualizowana tylko przez administratora."));
    QCOMPARE(level(), 1);
    // a level-3 database stops the manager at the 1.0.4 step
    {
        TTransactionGuard tr(m_db->DBFTransaction);
        m_db->DBFWorkingSQL.setSQL(QStringLiteral("UPDATE SYSTEMPARAMS SET IVALUE=3 WHERE ID='DBUPDATEDTO'"));
        m_db->DBFWorkingSQL.execute();
        tr.commit();
    }
    messenger.clear();
    // Level 3 is already past what the 1.0.2 step brings, so that check passes for a manager too.
    // The 1.0.4 step is still outstanding and refuses, which shows that rights matter only where
    // there is something to upgrade.
    QVERIFY(CheckUpgrade102(*m_db, false));
    QVERIFY(!CheckUpgrade104(*m_db, false));
    // value(0) gives an empty call if nothing was recorded, so the test then fails with the joined
    // texts instead of reading past the end of the list.
    QVERIFY2(messenger.calls.value(0).text.contains(QStringLiteral("do wersji 1.0.4. Operację")),
             qPrintable(messenger.texts().join(u'|')));
    QVERIFY(ReadAll(ErrorLogPath()).contains("[4000001090]"));
}

// A refusal by the administrator gives two messages, the question and then the notice that the
// program closes. The check returns false as it does for a manager, but the log has its own code,
// 1091 in place of 1090.
void TestDbUpgrade::administratorDeclines()
{
    ScriptedMessenger messenger;
    messenger.answerAsk(false);
    QVERIFY(!CheckUpgrade102(*m_db, true));
    QCOMPARE(messenger.calls.size(), 2);
    QCOMPARE(messenger.calls[1].caption, QStringLiteral("Informacja"));
    QCOMPARE(messenger.calls[1].text,
             QStringLiteral("Baza danych nie została zaktualizowana. Ta wersja programu nie może pracować z "
                            "niezaktualizowaną bazą. Program zostanie zamknięty."));
    QVERIFY(ReadAll(ErrorLogPath())
                .contains("[2000001091]  Administrator nie wyrazil zgody na zaktualizowanie bazy."));
    QCOMPARE(level(), 1);
}

void TestDbUpgrade::currentDatabasePassesSilently()
{
    TestDatabase fresh;
    QVERIFY(fresh.ok());
    TmyDataBase db;
    QVERIFY(db.OpenDatabase(fresh.location(), fresh.user(), fresh.password()));
    ScriptedMessenger messenger;
    // The user is deliberately not the administrator: a database at the current level has to open
    // for anybody, without a question or a notice.
    QVERIFY(CheckUpgrades(db, false));
    QVERIFY(messenger.calls.isEmpty());
}

// A database of the previous level, as program 1.0.5 left it: no collation of its own.
static bool makeLevel5(TestDatabase& db, const QStringList& dropped)
{
    QStringList statements;
    for (const QString& name : dropped)
        statements << QStringLiteral("DROP COLLATION ") + name;
    // The level is set to 5 whichever collations were dropped, so the 1.0.6 step runs even where
    // its work is partly or wholly done. With an empty list this is the only statement.
    statements << QStringLiteral("UPDATE SYSTEMPARAMS SET IVALUE=5 WHERE ID='DBUPDATEDTO'");
    // The && keeps exec() from running on a database that could not be created; the caller sees
    // false in both cases.
    return db.ok() && db.exec(statements);
}

void TestDbUpgrade::level5GetsPolishCollations_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::newRow("none there") << QStringList{"PL_PL", "PL_PL_NUM"};
    // a run that made the first collation and failed before the level: it runs again
    QTest::newRow("one there") << QStringList{"PL_PL_NUM"};
    // Only the level is behind here, so the step must accept collations that exist already and
    // still raise the level.
    QTest::newRow("both there") << QStringList{};
}

void TestDbUpgrade::level5GetsPolishCollations()
{
    QFETCH(QStringList, dropped);
    TestDatabase old;
    QVERIFY(makeLevel5(old, dropped));
    const QString collations = QStringLiteral(
        "SELECT LIST(TRIM(RDB$COLLATION_NAME), ',') FROM (SELECT RDB$COLLATION_NAME FROM RDB$COLLATIONS "
        "WHERE RDB$COLLATION_NAME STARTING WITH 'PL_PL' ORDER BY RDB$COLLATION_NAME)");
    // LIST over no rows is NULL, and that happens only when both names were dropped. With one
    // dropped the query gives PL_PL, with none dropped PL_PL,PL_PL_NUM.
    QCOMPARE(old.scalar(collations).isNull(), dropped.size() == 2);
    QVERIFY(
        old.exec({QStringLiteral("INSERT INTO DICTIONARY VALUES (-1, 'FIRMS', 'Zakład Łódź', '', '')"),
                  QStringLiteral("INSERT INTO DICTIONARY VALUES (-2, 'FIRMS', 'Łódź Sp. z o.o.', '', '')"),
                  QStringLiteral("INSERT INTO DICTIONARY VALUES (-3, 'FIRMS', 'Ćma', '', '')")}));
    TmyDataBase db;
    QVERIFY(db.OpenDatabase(old.location(), old.user(), old.password()));
    ScriptedMessenger messenger;
    messenger.answerAsk(true);
    QVERIFY(CheckUpgrades(db, true));
    QCOMPARE(messenger.texts(),
             QStringList({upgradeText("1.0.6"),
                          QStringLiteral("Baza danych została zaktualizowana poprawnie do wersji 1.0.6.")}));
    QCOMPARE(old.scalar(QStringLiteral("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='DBUPDATEDTO'")).toInt(), 6);
    QCOMPARE(old.scalar(collations).toString(), QStringLiteral("PL_PL,PL_PL_NUM"));
    // the lists that name the collations open, in Polish order, the VAT rates by value
    QVERIFY(db.OpenDictionary(QStringLiteral("FIRMS")));
    const TDataSet* firms = db.dataSet(QStringLiteral("DBFDictionary"));
    // Plain code point order would put Zakład first, as Z comes before both Ć and Ł in Unicode.
    // Ćma at row 0 and Łódź at row 1 therefore show that the Polish collation is really used for
    // sorting.
    QCOMPARE(firms->RecordCount(), 3);
    QCOMPARE(firms->value(0, 2).toString(), QStringLiteral("Ćma"));
    QCOMPARE(firms->value(1, 2).toString(), QStringLiteral("Łódź Sp. z o.o."));
    QStringList vat;
    db.FillVatRates(&vat);
    QCOMPARE(vat, QStringList({" ", "0", "5", "8", "23"}));
    // and the upgraded database is the one created today
    TestDatabase fresh;
    QCOMPARE(schemaOf(old.location()), schemaOf(fresh.location()));
}

void TestDbUpgrade::managerIsRefusedAtLevel5()
{
    TestDatabase old;
    QVERIFY(makeLevel5(old, {QStringLiteral("PL_PL"), QStringLiteral("PL_PL_NUM")}));
    TmyDataBase db;
    QVERIFY(db.OpenDatabase(old.location(), old.user(), old.password()));
    ScriptedMessenger messenger;
    // Level 5 leaves the 1.0.6 step alone outstanding, so the single refusal must name that
    // version and the level must still read 5 afterwards.
    QVERIFY(!CheckUpgrades(db, false));
    QCOMPARE(messenger.calls.size(), 1);
    QVERIFY2(
        messenger.calls[0].text.contains(QStringLiteral("do wersji 1.0.6. Operację tą może wykonać tylko")),
        qPrintable(messenger.texts().join(u'|')));
    QVERIFY(ReadAll(ErrorLogPath())
                .contains("[6000001090]  Baza moze byc zaktualizowana tylko przez administratora."));
    QCOMPARE(old.scalar(QStringLiteral("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='DBUPDATEDTO'")).toInt(), 5);
}

void TestDbUpgrade::missingSpeedIndexIsAddedSilently()
{
    // a current database made before the reservations' end-date index
    TestDatabase fresh;
    QVERIFY(fresh.ok());
    QVERIFY(fresh.exec({QStringLiteral("DROP INDEX IX_RESERVATIONS_STUFF_TO")}));
    const QString segments = QStringLiteral(
        "SELECT LIST(TRIM(RDB$FIELD_NAME), ',') FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
        "WHERE RDB$INDEX_NAME = 'IX_RESERVATIONS_STUFF_TO' ORDER BY RDB$FIELD_POSITION)");
    // Makes sure the index is really gone first; without this the check after the upgrade would
    // also pass if the DROP had done nothing.
    QVERIFY(fresh.scalar(segments).isNull());
    {
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(fresh.location(), fresh.user(), fresh.password()));
        ScriptedMessenger messenger;
        QVERIFY(CheckUpgrades(db, false)); // any user: it asks nothing and changes no level
        QVERIFY(messenger.calls.isEmpty());
    }
    // The segments are listed by position, so the order of the columns is tested too: an index on
    // DATETO,IDDICSTUFF would fail. The inner block has closed the program's connection by now.
    QCOMPARE(fresh.scalar(segments).toString(), QStringLiteral("IDDICSTUFF,DATETO"));
    QCOMPARE(fresh.scalar(QStringLiteral("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID='DBUPDATEDTO'")).toInt(),
             kCurrentDbLevel);
}

void TestDbUpgrade::missingScriptFile()
{
    // The folder exists but holds no script, so the administrator's consent is asked and given
    // before loading fails. The level must not move, because no statement was run.
    QTemporaryDir empty;
    SetProgramFolder(empty.path());
    ScriptedMessenger messenger;
    messenger.answerAsk(true);
    QVERIFY(!CheckUpgrade102(*m_db, true));
    QVERIFY2(
        messenger.texts().last().contains(QStringLiteral("Wystąpił błąd podczas wczytywania skryptów SQL.")),
        qPrintable(messenger.texts().join(u'|')));
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000142053]"));
    QCOMPARE(level(), 1);
}

void TestDbUpgrade::failedScriptKeepsLevel()
{
    // a damaged script: its second statement fails, the level statement never runs
    QTemporaryDir folder;
    // A comment line closes the statement above it, which makes three statements here: one that
    // works, one cut off in the middle, and the one that would set level 2. The level statement
    // comes last, so it is reached only if the others succeeded.
    const QByteArray text = "CREATE TABLE USERRIGHTS (IDRIGHT INTEGER)\n/* */\nCREATE TABLE BROKEN (\n/* */\n"
                            "UPDATE SYSTEMPARAMS SET IVALUE=2 WHERE ID='DBUPDATEDTO'\n/* */\n";
    // The check deciphers the file before it runs it, so the text has to be enciphered with the
    // same default key; otherwise the test would end in the case further down where no statement
    // is found.
    QVERIFY(WriteAll(folder.path() + QStringLiteral("/data/fb_update102.dat"),
                     EncipherIt(text, DefaultEncryptItKey())));
    SetProgramFolder(folder.path());
    ScriptedMessenger messenger;
    messenger.answerAsk(true);
    QVERIFY(!CheckUpgrade102(*m_db, true));
    QCOMPARE(messenger.calls.last().caption, QStringLiteral("Błąd"));
    QCOMPARE(messenger.calls.last().text,
             QStringLiteral("Aktualizacja bazy zakończyła się niepowodzeniem. Program zostanie zamknięty."));
    const QByteArray log = ReadAll(ErrorLogPath());
    QVERIFY2(log.contains("[0000131936]  log:6 "), log.constData());
    QVERIFY(log.contains("[2000001936]  Aktualizacja nie powiodla sie."));
    QCOMPARE(level(), 1);
    // what ran before the failure stays committed
    QCOMPARE(m_db->RecordExists(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"),
                                QStringLiteral("USERRIGHTS"), 0),
             std::optional<bool>(true));

    // a file that deciphers to no statement at all is a failure too, not a success
    QVERIFY(WriteAll(folder.path() + QStringLiteral("/data/fb_update102.dat"), QByteArray("not enciphered")));
    messenger.clear();
    messenger.answerAsk(true);
    QVERIFY(!CheckUpgrade102(*m_db, true));
    QCOMPARE(messenger.calls.last().caption, QStringLiteral("Błąd"));
    QCOMPARE(level(), 1);
}

void TestDbUpgrade::runScriptStepsAndTrailingStatement()
{
    // The opening comment line has no statement before it and is passed over. The next two lines
    // are joined into one statement, which the second comment line sets off, giving 3. The last
    // statement has no comment line after it, so the level does not become 4.
    QVERIFY(m_db->RunScript({"/* */", "UPDATE SYSTEMPARAMS SET IVALUE=3", "WHERE ID='DBUPDATEDTO'", "/* */",
                             "UPDATE SYSTEMPARAMS SET IVALUE=4 WHERE ID='DBUPDATEDTO'"}));
    QCOMPARE(level(), 3); // the statement after the last comment line does not run
    // RunScript() must not leave its transaction open behind it, even when unexecuted text remains
    // at the end of the list.
    QVERIFY(!m_db->DBFMySqlTransaction.isActive());
}

QTEST_GUILESS_MAIN(TestDbUpgrade)
#include "tst_db_upgrade.moc"
