// The data module on a real embedded database: statements and typed parameters,
// cached lists and their model, slots and sort state, the operations with their
// error codes, and several processes on one database file.
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "FirebirdRoot.h"
#include "PolishText.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QProcess>
#include <QtTest>

// Drives TmyDataBase through its public calls and checks the outcome in the lists it fills,
// through the separate TestDatabase handle and in the error log. Qt Test calls init before and
// cleanup after each data row, so the rows can reuse the same keys as long as each TestDatabase
// starts fresh. Rows are written by execWrite, on the module's own write transaction, or by
// m_tdb->exec, which plays another writer. Where a failure should be reported, the test looks for
// the caller's code in the log, padded to ten digits, and a ScriptedMessenger collects the
// messages.
class TestDbModule : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void translateNames_data();
    void translateNames();
    void typedBinding_data();
    void typedBinding();
    void textTooLongIsAnError();
    void listAndModel();
    void displayConversions_data();
    void displayConversions();
    void pairedAndCustomConversions();
    void slotsAndSortState();
    void polishOrder_data();
    void polishOrder();
    void locate();
    void recordExists();
    void overlongCredentialsRefused_data();
    void overlongCredentialsRefused();
    void globalNotes();
    void emailDefinition();
    void orderNumbers();
    void openDatabaseFailures_data();
    void openDatabaseFailures();
    void reopenAfterFailedReconnect();
    void twoProcessesWriteOneEmbeddedDatabase();
    void lockConflictEndsAfterTheTimeout();

private:
    // All three are owned here: init creates them in this order and cleanup deletes them in the
    // reverse order.
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    // Commits at once, so the row is visible to the lists and to m_tdb; a TDbError from the
    // statement passes on to the caller.
    void execWrite(const QString& sql, const QVariantMap& params = {});
};

void TestDbModule::init()
{
    m_env = new TestEnv;
    // The display tests expect dates such as 05-03-2024, so the separator is fixed here instead of
    // being taken from whatever was set before.
    SetDateSeparator(u'-');
    m_tdb = new TestDatabase;
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    m_db = new TmyDataBase;
    QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
}

// The module goes first, so its attachment is gone before the database object it points at, and
// the environment goes last. If init stops at its database check, m_db is still null and deleting
// it does nothing.
void TestDbModule::cleanup()
{
    delete m_db;
    m_db = nullptr;
    delete m_tdb;
    m_tdb = nullptr;
    delete m_env;
    m_env = nullptr;
}

void TestDbModule::execWrite(const QString& sql, const QVariantMap& params)
{
    // The guard covers binding as well as execution: when either throws, commit is skipped and the
    // transaction must not stay active, which textTooLongIsAnError checks afterwards.
    TTransactionGuard tr(m_db->DBFTransaction);
    m_db->DBFWorkingSQL.setSQL(sql);
    // Parameters are matched by name, so the alphabetical order in which a QVariantMap yields them
    // does not matter.
    for (auto it = params.begin(); it != params.end(); ++it)
        m_db->DBFWorkingSQL.setParam(it.key(), it.value());
    m_db->DBFWorkingSQL.execute();
    tr.commit();
}

// The names list holds one entry for each question mark, in the order of the text, because the
// engine knows parameters by position only. A colon inside quotes or a comment is plain text and
// must come through unchanged.
void TestDbModule::translateNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("translated");
    QTest::addColumn<QStringList>("names");
    // Names come back in upper case: ":b_2" is listed as B_2, so binding need not follow the
    // spelling in the statement.
    QTest::newRow("plain") << "SELECT * FROM T WHERE A=:A AND B = :b_2"
                           << "SELECT * FROM T WHERE A=? AND B = ?" << QStringList{"A", "B_2"};
    // One name used twice gives two question marks and is listed twice; with a single entry the
    // second position would get no value.
    QTest::newRow("repeated") << "WHERE X=:K OR Y=:K"
                              << "WHERE X=? OR Y=?" << QStringList{"K", "K"};
    QTest::newRow("inside literals") << "WHERE A=':X' AND B=\":Y\" AND C=:Z"
                                     << "WHERE A=':X' AND B=\":Y\" AND C=?" << QStringList{"Z"};
    // The doubled apostrophe does not end the literal. A scan that lost track there would take :X
    // for a parameter and list two names instead of one.
    QTest::newRow("doubled quote") << "WHERE A='it''s :X' AND B=:B"
                                   << "WHERE A='it''s :X' AND B=?" << QStringList{"B"};
    QTest::newRow("comments") << "-- :A\nSELECT /* :B */ :C"
                              << "-- :A\nSELECT /* :B */ ?" << QStringList{"C"};
}

void TestDbModule::translateNames()
{
    QFETCH(QString, sql);
    QFETCH(QString, translated);
    QFETCH(QStringList, names);
    QStringList got;
    QCOMPARE(TDbStatement::translate(sql, &got), translated);
    QCOMPARE(got, names);
}

void TestDbModule::typedBinding_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("integer") << "LP" << QVariant(42) << QVariant(42);
    // The value arrives as a 64-bit variant but fits the 32-bit column, whose limit is 2147483647,
    // so it has to be stored unchanged.
    QTest::newRow("64-bit into integer") << "LP" << QVariant(qlonglong(2000000000)) << QVariant(2000000000);
    QTest::newRow("text") << "EFFORT" << QVariant(QStringLiteral("dwa dni, żółw"))
                          << QVariant("dwa dni, żółw");
    QTest::newRow("null") << "EFFORT" << QVariant() << QVariant();
    QTest::newRow("text into integer") << "LP" << QVariant(QStringLiteral("17")) << QVariant(17);
}

void TestDbModule::typedBinding()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // A column name cannot be a parameter, so it is put into the text with arg; only the key and
    // the value are bound.
    execWrite(QStringLiteral("INSERT INTO TODO (IDTODO, %1) VALUES (:ID, :V)").arg(column),
              {{"ID", 1}, {"V", value}});
    TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("t"));
    ds.setSQLText(QStringLiteral("SELECT %1 FROM TODO WHERE IDTODO=:ID").arg(column));
    ds.setParam(QStringLiteral("ID"), 1);
    ds.Open();
    QCOMPARE(ds.RecordCount(), 1);
    // Nullness is compared on its own because a null and an empty string both turn into the same
    // empty text. The values are then compared as text, since the column decides the type that
    // comes back: the text 17 returns from LP as a number.
    QCOMPARE(ds.value(0, 0).isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(ds.value(0, 0).toString(), expected.toString());
}

void TestDbModule::textTooLongIsAnError()
{
    // a decimal binds exactly, and a text longer than the column is refused, not cut
    TDecimal d;
    QVERIFY(TDecimal::parse(QStringLiteral("1234,56"), &d));
    // The three amounts reach the statement in different ways: NETTO parsed from text with a
    // decimal comma, VAT as 28395 with two decimals, that is 283.95, and BRUTTO as a double. They
    // add up: 1234.56 + 283.95 = 1518.51.
    execWrite(
        QStringLiteral("INSERT INTO ORDERS (IDORDER, NETTO, VAT, BRUTTO) VALUES (1, :N, :V, :B)"),
        {{"N", QVariant::fromValue(d)}, {"V", QVariant::fromValue(TDecimal{28395, 2})}, {"B", 1518.51}});
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT NETTO FROM ORDERS")).toDouble(), 1234.56);
    try {
        execWrite(QStringLiteral("INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE) VALUES (1000, :T)"),
                  {{"T", QStringLiteral("ŻÓŁWIE")}});
        QFAIL("six characters went into a column of five");
    } catch (const TDbError& e) {
        QVERIFY2(e.sqlCode() == -303 || e.sqlCode() == -802, qPrintable(e.message()));
    }
    // The exception left execWrite before its commit, so the guard has to end the transaction; one
    // left open would still be active when the next write starts.
    QVERIFY(!m_db->DBFTransaction.isActive());
}

void TestDbModule::listAndModel()
{
    // Added out of order and in mixed case on purpose. By character codes the list would read
    // Beta, Gamma, alfa, because capitals come before small letters; the checks below want alfa
    // first and Gamma last.
    for (const char* n : {"Beta", "alfa", "Gamma"})
        execWrite(QStringLiteral("INSERT INTO DICTIONARY VALUES (:K, 'UNITN', :D, '', '')"),
                  {{"K", m_db->GetKey(TKeyFamily::DictionaryEntries)}, {"D", QString::fromLatin1(n)}});
    TDataSet* units = m_db->dictionaryList(QStringLiteral("UNITN"));
    QVERIFY(units);
    QCOMPARE(units->Name(), QStringLiteral("DBFUnits"));
    QVERIFY(m_db->OpenList(units, 36));
    QCOMPARE(units->RecordCount(), 3);
    QCOMPARE(units->FieldNames(), QStringList({"IDDICTIONARY", "DESCRIPTION"}));
    // in alphabetical order, not in the order of the character codes
    QCOMPARE(units->FieldByName(QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("alfa"));
    TDataSetModel* model = units->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->data(model->index(2, 1)).toString(), QStringLiteral("Gamma"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("DESCRIPTION"));
    // another writer's commit shows after reopening (read committed)
    TestDatabase& tdb = *m_tdb;
    // The row is written past the module. The count stays at 3 because the list holds the rows it
    // read when it was opened; only ReopenDataset fetches the fourth. The model pointer taken
    // earlier must remain valid and follow the new rows.
    QVERIFY(tdb.exec({QStringLiteral("INSERT INTO DICTIONARY VALUES (999, 'UNITN', 'Delta', '', '')")}));
    QCOMPARE(units->RecordCount(), 3);
    QVERIFY(m_db->ReopenDataset(units));
    QCOMPARE(model->rowCount(), 4);
    // the dictionary by kind
    QVERIFY(m_db->OpenDictionary(QStringLiteral("VATST")));
    QCOMPARE(m_db->dataSet(QStringLiteral("DBFDictionary"))->RecordCount(), 4);
    QCOMPARE(m_db->dataSet(QStringLiteral("DBFDictionary"))->value(3, 2).toString(), QStringLiteral("23"));
    QVERIFY(m_db->OpenList(m_db->dataSet(QStringLiteral("DBFStatuses")), 1));
    QCOMPARE(m_db->dataSet(QStringLiteral("DBFStatuses"))->RecordCount(), 4);
}

// The conversion is chosen by column name, so the same number can be shown in different ways.
// Dates are stored as year, month, day in one integer (20240305) and times as hours times 100 plus
// minutes (905 is 9 and 05).
void TestDbModule::displayConversions_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date") << "NOTEDATE" << QVariant(20240305) << "05-03-2024";
    // Zero in a date column means no date and shows as empty text, whereas zero in a time column
    // is a real time, 00:00, as the midnight row checks.
    QTest::newRow("date zero") << "NOTEDATE" << QVariant(0) << "";
    // Seven digits do not form a full date, so the cell stays empty rather than showing a wrongly
    // split one.
    QTest::newRow("date short") << "DEADLINE" << QVariant(2024035) << "";
    QTest::newRow("time") << "MEETINGTIME" << QVariant(905) << "09:05";
    QTest::newRow("time midnight") << "TIMETO" << QVariant(0) << "00:00";
    QTest::newRow("money") << "NETTO" << QVariant(12.5) << "12.50";
    QTest::newRow("plain") << "NAME" << QVariant(QStringLiteral("x")) << "x";
}

void TestDbModule::displayConversions()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    // The query needs no table of its own: it returns one row with the bound value under the
    // tested column name, which is what selects the conversion. The cast follows the variant's
    // type, because a bare parameter in a select list has no type the engine could work out.
    TDataSet* ds = m_db->RegisterListQuery(
        QStringLiteral("DBFTest"), QStringLiteral("SELECT CAST(:V AS %1) AS %2 FROM RDB$DATABASE")
                                       .arg(value.metaType().id() == QMetaType::Double    ? "DOUBLE PRECISION"
                                            : value.metaType().id() == QMetaType::QString ? "VARCHAR(10)"
                                                                                          : "INTEGER",
                                            column));
    ds->setParam(QStringLiteral("V"), value);
    QVERIFY(m_db->OpenList(ds, 1));
    QCOMPARE(ds->model()->data(ds->model()->index(0, 0)).toString(), shown);
    // The edit role returns the stored value, so code that reads the model for data does not
    // receive the formatted text.
    QCOMPARE(ds->model()->data(ds->model()->index(0, 0), Qt::EditRole), value);
}

void TestDbModule::pairedAndCustomConversions()
{
    // A date and the time column belonging to it are shown in one cell: 20240305 with 830 becomes
    // 05-03-2024 08:30. The end date is 0, so its cell stays empty even though TIMEEND holds 1200.
    TDataSet* rcp =
        m_db->RegisterListQuery(QStringLiteral("DBFRcp"),
                                QStringLiteral("SELECT 20240305 AS RCPSTART, 830 AS TIMESTART, 0 AS RCPEND, "
                                               "1200 AS TIMEEND FROM RDB$DATABASE"));
    QVERIFY(m_db->OpenList(rcp, 441819));
    QCOMPARE(rcp->displayText(0, 0), QStringLiteral("05-03-2024 08:30"));
    QCOMPARE(rcp->displayText(0, 2), QString());

    TDataSet* gs = m_db->RegisterListQuery(
        QStringLiteral("DBFGlobalScheduler"),
        QStringLiteral("SELECT 1 AS ASSIGNEDTO, 'Grupa A' AS PNAME FROM RDB$DATABASE"));
    // the list that owns the column shows full names; its conversion survives every opening
    gs->setDisplayFunction(QStringLiteral("PNAME"), [](const TDataSet& d, int row) {
        return QStringLiteral("Projekt X -> ") + d.value(row, QStringLiteral("PNAME")).toString();
    });
    // Opened twice, because a display function lost on reopening would pass a single round.
    // ASSIGNEDTO is not given a function here, so its text comes from the module's own conversion
    // and has to work beside the custom one.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(m_db->OpenList(gs, 512045));
        QCOMPARE(gs->model()->data(gs->model()->index(0, 0)).toString(), QStringLiteral("Grupa zadań"));
        QCOMPARE(gs->model()->data(gs->model()->index(0, 1)).toString(),
                 QStringLiteral("Projekt X -> Grupa A"));
    }
}

void TestDbModule::slotsAndSortState()
{
    // a list with filter line 31 and sort lines 37, 38 like the notes list
    QStringList lines(40);
    lines[0] = QStringLiteral("SELECT IDNOTE, NAME, NOTEDATE FROM NOTES");
    lines[1] = QStringLiteral("WHERE IDPROJECT=:KEYIDPROJECT");
    lines[36] = QStringLiteral("ORDER BY");
    m_db->RegisterListQuery(QStringLiteral("DBFNotes"), lines.join(u'\n'));
    int n = 0;
    // The dates are out of order on purpose: n1 is in March, n2 in January and n3 in May, so
    // ascending NOTEDATE must give n2, n1, n3 and not the order of insertion.
    for (int date : {20240310, 20240101, 20240505})
        execWrite(QStringLiteral("INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO) "
                                 "VALUES (:K, 5, :N, :D, 'N', 0)"),
                  {{"K", ++n}, {"N", QStringLiteral("n%1").arg(n)}, {"D", date}});
    TDataSet* ds = m_db->dataSet(QStringLiteral("DBFNotes"));
    ds->setParam(QStringLiteral("KEYIDPROJECT"), 5);
    m_db->ResetSortDefaults();
    QVERIFY(m_db->OpenSlottedList(QStringLiteral("DBFNotes"), 311121));
    QCOMPARE(ds->SQL[37], QStringLiteral("NOTEDATE"));
    QCOMPARE(ds->SQL[38], QStringLiteral("ASC"));
    QCOMPARE(ds->value(0, QStringLiteral("NOTEDATE")).toInt(), 20240101);
    QCOMPARE(ds->value(2, QStringLiteral("NOTEDATE")).toInt(), 20240505);

    m_db->SetSort(QStringLiteral("DBFNotes"), QStringLiteral("NAME"), false);
    // The filter text brings in a parameter of its own, which is set before the list is opened.
    // From 20240301 on, n1 and n3 remain, and descending NAME puts n3 first.
    m_db->SetFilterLine(QStringLiteral("DBFNotes"), 0, QStringLiteral("AND NOTEDATE >= :IDATAOD"));
    ds->setParam(QStringLiteral("IDATAOD"), 20240301);
    QVERIFY(m_db->OpenSlottedList(QStringLiteral("DBFNotes"), 311121));
    QCOMPARE(ds->SQL[31], QStringLiteral("AND NOTEDATE >= :IDATAOD"));
    QCOMPARE(ds->RecordCount(), 2);
    QCOMPARE(ds->value(0, QStringLiteral("NAME")).toString(), QStringLiteral("n3"));

    // The reset also clears the filter: the list keeps its single slot, now holding an empty
    // string, and goes back to NOTEDATE ascending.
    m_db->ResetSortDefaults();
    const TSlottedList* s = m_db->slottedList(QStringLiteral("DBFNotes"));
    QCOMPARE(s->filters, QStringList({QString()}));
    QCOMPARE(s->sortColumns, QStringLiteral("NOTEDATE"));
    QVERIFY(s->ascending);
    const TSlottedList* tree = m_db->slottedList(QStringLiteral("DBFProjectsTree"));
    QCOMPARE(tree->filterLines, QList<int>({23, 24, 25}));
    QVERIFY(tree->sortColumns.isEmpty());
    QCOMPARE(m_db->slottedList(QStringLiteral("DBFOrders"))->sortLine, 45);

    // a broken filter reports under the list's code and leaves the list closed
    ScriptedMessenger messenger;
    m_db->SetFilterLine(QStringLiteral("DBFNotes"), 0, QStringLiteral("AND NO_SUCH_COLUMN=1"));
    QVERIFY(!m_db->OpenSlottedList(QStringLiteral("DBFNotes"), 311121));
    QVERIFY(!ds->Active());
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000311121]"));
}

void TestDbModule::polishOrder_data()
{
    QTest::addColumn<QStringList>("expected"); // in Polish order; stored the other way round
    QTest::newRow("ł after l, before m") << QStringList{"Lis", "Łęcki", "Łódzka", "Mazur", "Nowak"};
    QTest::newRow("ł before z") << QStringList{"Łódzka", "Zielińska"};
    // Ć counts as a letter of its own, after all words in C. If it were only an accented C, Ćma
    // would come before Cyran, since m precedes y.
    QTest::newRow("ć after every c") << QStringList{"Cyran", "Czajka", "Ćma", "Przedsiębiorstwo"};
    QTest::newRow("ą, ę, ó, ś after their letters")
        << QStringList{"Ab", "Ąb", "Ewa", "Ęka", "Ozga", "Ósma", "Szot", "Śląsk", "Tur"};
    QTest::newRow("z, ź, ż") << QStringList{"Zając", "Zięba", "Źdźbło", "Żaba"};
    // Letters are compared first and case only when they are equal: ala goes before Ala, yet Ala
    // still goes before alfa, because its third letter a precedes f.
    QTest::newRow("case breaks ties only") << QStringList{"ala", "Ala", "alfa", "Beta"};
}

// A list of the database in Polish order, by its own ORDER BY and by a sort the user
// chose, and the in-memory sort agrees.
void TestDbModule::polishOrder()
{
    QFETCH(QStringList, expected);
    // Stored in reverse, so a list that merely returned the rows in the order of insertion would
    // fail.
    QStringList stored = expected;
    std::reverse(stored.begin(), stored.end());
    int key = 0;
    for (const QString& name : stored) {
        ++key;
        // The negative keys stay clear of any positive key already in DICTIONARY. NOTES gets the
        // positive ones, which rise in the stored order; the sort by IDNOTE further down depends
        // on that.
        execWrite(QStringLiteral("INSERT INTO DICTIONARY VALUES (:K, 'UNITN', :D, '', '')"),
                  {{"K", -key}, {"D", name}});
        execWrite(QStringLiteral("INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO) "
                                 "VALUES (:K, 5, :N, 20240101, 'N', 0)"),
                  {{"K", key}, {"N", name}});
    }
    auto column = [](const TDataSet* ds, const char* name) {
        QStringList out;
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << ds->value(r, QLatin1String(name)).toString();
        return out;
    };
    // the dictionary list orders by its entries
    TDataSet* units = m_db->dictionaryList(QStringLiteral("UNITN"));
    QVERIFY(m_db->OpenList(units, 36));
    QCOMPARE(column(units, "DESCRIPTION"), expected);
    QVERIFY(m_db->OpenDictionary(QStringLiteral("UNITN")));
    QCOMPARE(column(m_db->dataSet(QStringLiteral("DBFDictionary")), "DESCRIPTION"), expected);

    // a list sorted by the title the user clicked, both ways
    QStringList lines(40);
    lines[0] = QStringLiteral("SELECT IDNOTE, NAME, NOTEDATE FROM NOTES");
    lines[1] = QStringLiteral("WHERE IDPROJECT=:KEYIDPROJECT");
    lines[36] = QStringLiteral("ORDER BY");
    TDataSet* notes = m_db->RegisterListQuery(QStringLiteral("DBFNotes"), lines.join(u'\n'));
    notes->setParam(QStringLiteral("KEYIDPROJECT"), 5);
    m_db->SetSort(QStringLiteral("DBFNotes"), QStringLiteral("NAME"), true);
    QVERIFY(m_db->OpenSlottedList(QStringLiteral("DBFNotes"), 311121));
    // The collation is added to the text column only when the SQL line is built. The saved sort
    // state keeps the bare field name, so it can still be matched with the column title.
    QCOMPARE(notes->SQL[37], QStringLiteral("NAME COLLATE PL_PL"));
    QCOMPARE(column(notes, "NAME"), expected);
    m_db->SetSort(QStringLiteral("DBFNotes"), QStringLiteral("NAME"), false);
    QVERIFY(m_db->OpenSlottedList(QStringLiteral("DBFNotes"), 311121));
    QStringList descending = expected;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(column(notes, "NAME"), descending);
    // the state keeps the title's field; a number column sorts as it is
    QCOMPARE(m_db->slottedList(QStringLiteral("DBFNotes"))->sortColumns, QStringLiteral("NAME"));
    // With two columns the collation goes to NAME alone. IDNOTE is unique and was numbered in the
    // stored order, so it decides the whole result and the expected list is stored, not expected.
    m_db->SetSort(QStringLiteral("DBFNotes"), QStringLiteral("IDNOTE,NAME"), true);
    QVERIFY(m_db->OpenSlottedList(QStringLiteral("DBFNotes"), 311121));
    QCOMPARE(notes->SQL[37], QStringLiteral("IDNOTE,NAME COLLATE PL_PL"));
    QCOMPARE(column(notes, "NAME"), stored);

    // in memory
    QStringList sorted = stored;
    SortPolish(sorted);
    QCOMPARE(sorted, expected);
}

void TestDbModule::locate()
{
    TDataSet* ds = m_db->dataSet(QStringLiteral("DBFStatuses"));
    QVERIFY(m_db->OpenList(ds, 1));
    // RecNo counts from 0, so status 3 is found at position 2. A search that finds nothing returns
    // false and leaves the current row where it was, which the repeated check of position 1 shows.
    QVERIFY(m_db->LocateByNumber(ds, QStringLiteral("ID"), 3));
    QCOMPARE(ds->RecNo(), 2);
    QVERIFY(m_db->LocateByText(ds, QStringLiteral("NAME"), QStringLiteral("Aktywna")));
    QCOMPARE(ds->RecNo(), 1);
    QVERIFY(!m_db->LocateByText(ds, QStringLiteral("NAME"), QStringLiteral("brak")));
    QCOMPARE(ds->RecNo(), 1);
    ScriptedMessenger messenger;
    // A missing column is an error and not just a value that was not found: the result is false as
    // well, but it is also logged under code 2030.
    QVERIFY(!m_db->LocateByNumber(ds, QStringLiteral("NOCOLUMN"), 1));
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000002030]"));
}

void TestDbModule::recordExists()
{
    // The answer has three states: true, false, or no value when the query itself failed. The last
    // argument is the code under which such a failure is logged, so a caller must test has_value
    // before it relies on the answer.
    QCOMPARE(m_db->RecordExists(QStringLiteral("STATUSES"), QStringLiteral("ID"), 2, 0),
             std::optional<bool>(true));
    QCOMPARE(m_db->RecordExists(QStringLiteral("STATUSES"), QStringLiteral("ID"), 9, 0),
             std::optional<bool>(false));
    // a value that would change the statement stays a value
    QCOMPARE(m_db->RecordExists(QStringLiteral("SYSTEMPARAMS"), QStringLiteral("ID"),
                                QStringLiteral("x' OR '1'='1"), 0),
             std::optional<bool>(false));
    // an error is no answer: reported with the caller's code, and the caller stops
    ScriptedMessenger messenger;
    QVERIFY(!m_db->RecordExists(QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("ID"), 1, 15).has_value());
    QCOMPARE(messenger.calls.size(), 1);
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000000015]"));
}

void TestDbModule::overlongCredentialsRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("password of 256 bytes")
        << "SYSDBA" << QString(256, u'x') << "Hasło bazy danych jest zbyt długie (najwyżej 255 bajtów).";
    // The limit counts encoded bytes and not characters: 150 letters ą take two bytes each in
    // UTF-8, 300 in all, though the text is well under 255 characters.
    QTest::newRow("password of 150 letters, 300 bytes")
        << "SYSDBA" << QString(150, u'ą') << "Hasło bazy danych jest zbyt długie (najwyżej 255 bajtów).";
    QTest::newRow("user name of 256 bytes")
        << QString(256, u'u') << "x"
        << "Nazwa użytkownika bazy danych jest zbyt długa (najwyżej 255 bajtów).";
}

// A length that does not fit the connection block's one-byte length is refused with a
// clear message before anything is sent.
void TestDbModule::overlongCredentialsRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // A connection of its own, so the refused attach leaves the module's open attachment alone.
    TDbConnection c;
    try {
        c.attach(m_tdb->location(), user, password);
        QFAIL("attached with an overlong value");
    } catch (const TDbError& e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(!c.isAttached());
    // 255 bytes still make a well-formed block (the password is simply wrong for a server;
    // the embedded engine does not check it)
    TDbConnection ok;
    ok.attach(m_tdb->location(), m_tdb->user(), QString(255, u'p'));
    QVERIFY(ok.isAttached());
}

void TestDbModule::globalNotes()
{
    // The numbers have gaps on purpose. Loading packs the notes in IDNOTE order into consecutive
    // entries: 1, 3, 8, 9 and 10 go to indexes 0 to 4.
    QVERIFY(m_tdb->exec({
        "INSERT INTO GLOBALNOTES VALUES (3, '01-02-2024', 'trzecia', 'r')",
        "INSERT INTO GLOBALNOTES VALUES (1, '05-01-2024', 'pierwsza', '')",
        "INSERT INTO GLOBALNOTES VALUES (8, '', 'ósma', '')",
        "INSERT INTO GLOBALNOTES VALUES (9, '', 'x', '')",
        "INSERT INTO GLOBALNOTES VALUES (10, '', 'y', '')",
    }));
    // A leftover in an entry the table does not fill: loading has to blank indexes 5 to 29, or old
    // text would be written back by the next save.
    m_db->GlobalNotes[7].note = QStringLiteral("stale");
    QVERIFY(m_db->LoadGlobalNotes());
    QCOMPARE(m_db->GlobalNotes[0].note, QStringLiteral("pierwsza"));
    QCOMPARE(m_db->GlobalNotes[1].note, QStringLiteral("trzecia"));
    QCOMPARE(m_db->GlobalNotes[1].reserved, QStringLiteral("r"));
    QCOMPARE(m_db->GlobalNotes[2].note, QStringLiteral("ósma"));
    for (int i = 5; i < 30; ++i)
        QVERIFY(m_db->GlobalNotes[i].note.isEmpty() && m_db->GlobalNotes[i].date.isEmpty());
    // The last of the 30 entries gets 300 characters, and saving cuts it to the 255 checked below.
    // That makes six notes with text, five loaded and this one, so 24 of the 30 rows are empty.
    m_db->GlobalNotes[29].note = QString(300, u'x');
    QVERIFY(m_db->SaveGlobalNotes());
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM GLOBALNOTES")).toInt(), 30);
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM GLOBALNOTES WHERE DESCRIPTION=''")).toInt(),
             24);
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT CHAR_LENGTH(DESCRIPTION) FROM GLOBALNOTES WHERE IDNOTE=30"))
                 .toInt(),
             255);
    // Saving numbers the rows by position, index plus one, so the note read from IDNOTE 3 is now
    // stored under 2.
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=2")).toString(),
             QStringLiteral("trzecia"));
}

void TestDbModule::emailDefinition()
{
    // Asking for a definition that does not exist returns empty text and also inserts its row, so
    // the later UPDATE has something to change. The final count shows that a second call adds no
    // further row.
    QCOMPARE(m_db->GetEmailDefinition(44), QString());
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILDEFINITIONS WHERE IDEMAIL=44")).toInt(),
             1);
    QVERIFY(m_tdb->exec({QStringLiteral("UPDATE EMAILDEFINITIONS SET BODY='Dzień dobry' WHERE IDEMAIL=44")}));
    QCOMPARE(m_db->GetEmailDefinition(44), QStringLiteral("Dzień dobry"));
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILDEFINITIONS")).toInt(), 1);
}

void TestDbModule::orderNumbers()
{
    QVERIFY(m_tdb->exec({"INSERT INTO ORDERS (IDORDER, NUMBER) VALUES (1, 'Z/2')",
                         "INSERT INTO ORDERS (IDORDER, NUMBER) VALUES (2, 'Z/1')"}));
    // The old entry must disappear, since the call replaces the contents instead of appending, and
    // the numbers come back sorted although Z/2 was inserted first.
    QStringList numbers{"stale"};
    m_db->FillOrderNumbers(&numbers);
    QCOMPARE(numbers, QStringList({"Z/1", "Z/2"}));
}

void TestDbModule::openDatabaseFailures_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("folder") << "folder";
}

void TestDbModule::openDatabaseFailures()
{
    QFETCH(QString, what);
    // For the missing row nothing is created, so this path simply does not exist; the other two
    // rows put a file of 20000 bytes there or point at the folder itself.
    QString location = m_env->root() + QStringLiteral("/x.fdb");
    if (what == QLatin1String("garbage"))
        QVERIFY(WriteAll(location, QByteArray(20000, 'z')));
    else if (what == QLatin1String("folder"))
        location = m_env->root();
    ScriptedMessenger messenger;
    QVERIFY(!m_db->OpenDatabase(location, QStringLiteral("SYSDBA"), QStringLiteral("x")));
    // The module was connected by init, so a failed open does not fall back to the earlier
    // database: it ends up with no connection.
    QVERIFY(!m_db->Connected());
    QVERIFY(messenger.calls.isEmpty()); // logged, not shown
    const QByteArray log = ReadAll(ErrorLogPath());
    QVERIFY2(log.contains("[0000571413]  log:2 "), log.constData());
}

void TestDbModule::reopenAfterFailedReconnect()
{
    TDataSet* ds = m_db->dataSet(QStringLiteral("DBFStatuses"));
    QVERIFY(m_db->OpenList(ds, 1));
    QVERIFY(!m_db->OpenDatabase(m_env->root() + QStringLiteral("/none.fdb"), QStringLiteral("a"),
                                QStringLiteral("b")));
    // The failed open closes the lists too, so no rows of the old connection pass for current
    // ones.
    QVERIFY(!ds->Active());
    ScriptedMessenger messenger;
    QVERIFY(!m_db->ReopenDataset(ds));
    QVERIFY(ReadAll(ErrorLogPath()).contains("[0000702011]"));
    QVERIFY(messenger.texts().join(u' ').contains(QLatin1String("DBFStatuses")));
    // Without a connection GetKey returns -1 and does not throw, so callers have to check for a
    // positive key before they use it in an insert.
    QCOMPARE(m_db->GetKey(TKeyFamily::DictionaryEntries), -1);
    // the module reconnects cleanly afterwards
    QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
    QVERIFY(m_db->GetKey(TKeyFamily::DictionaryEntries) > 0);
}

void TestDbModule::twoProcessesWriteOneEmbeddedDatabase()
{
    // this process keeps its attachment open while two more write and isql-fb reads
    QVERIFY(!FirebirdRootInUse().isEmpty());
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/db_writer");
    QProcess a, b;
    // Both writers are started before either is waited for, so they overlap with each other and
    // with the loop below. That loop only takes keys and inserts no notes, which is why 2 times 40
    // gives the 80 rows counted later.
    a.start(writer, {m_tdb->location(), QStringLiteral("40"), QStringLiteral("A")});
    b.start(writer, {m_tdb->location(), QStringLiteral("40"), QStringLiteral("B")});
    for (int i = 0; i < 40; ++i)
        QVERIFY(m_db->GetKey(TKeyFamily::Notes) > 0);
    QVERIFY(a.waitForFinished(60000));
    QVERIFY(b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    QVERIFY2(a.readAllStandardOutput().startsWith("ok 40"), a.readAllStandardError().constData());
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM NOTES")).toInt(), 80);
    // keys taken by three processes at once never repeat
    QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT COUNT(DISTINCT IDNOTE) FROM NOTES")).toInt(), 80);

    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), m_tdb->location()});
    QVERIFY(isql.waitForStarted());
    isql.write("SELECT COUNT(*) FROM NOTES WHERE NAME='B';\n");
    // Closing the channel gives isql the end of its input; without it the program would wait for
    // more statements and waitForFinished would run out.
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(30000));
    const QByteArray out = isql.readAllStandardOutput() + isql.readAllStandardError();
    QVERIFY2(out.contains("40"), out.constData());

    // the backup scripts' gbak reads it while the organizer stays attached
    const QString backup = m_env->root() + QStringLiteral("/kopia.fbk");
    QProcess gbak;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The login goes to gbak through its environment, added to a copy of the current one so that
    // the path and other settings survive.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("x"));
    gbak.setProcessEnvironment(env);
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-b"), m_tdb->location(), backup});
    QVERIFY(gbak.waitForFinished(60000));
    QVERIFY2(gbak.exitCode() == 0, gbak.readAllStandardError().constData());
    QVERIFY(QFileInfo(backup).size() > 0);
    // Taking one more key shows that the module's attachment still works after the backup has read
    // the same file.
    QVERIFY(m_db->GetKey(TKeyFamily::Notes) > 0);
}

void TestDbModule::lockConflictEndsAfterTheTimeout()
{
    // the writing roles wait for a lock at most kLockTimeoutSeconds; the same
    // mechanism with two seconds shows a waiting writer gives up with a lock conflict
    QCOMPARE(TmyDataBase::kLockTimeoutSeconds, 30);
    QVERIFY(m_tdb->exec({QStringLiteral("INSERT INTO STATUSES (ID, NAME) VALUES (9, 'x')")}));
    TDbConnection other;
    other.attach(m_tdb->location(), m_tdb->user(), m_tdb->password());
    // The holder updates the row and does not commit, so it keeps the lock for the rest of the
    // test. It is declared after its connection and is therefore destroyed before it.
    TDbTransaction holder(&other, Tpb::readCommittedWrite(2));
    holder.start();
    other.executeImmediate(holder, QStringLiteral("UPDATE STATUSES SET NAME='a' WHERE ID=9"));
    // Runs on the module's attachment, so the two updates compete from separate connections, as
    // two running programs would.
    TDbTransaction waiter(&m_db->DataBase, Tpb::readCommittedWrite(2));
    waiter.start();
    QElapsedTimer t;
    t.start();
    try {
        m_db->DataBase.executeImmediate(waiter, QStringLiteral("UPDATE STATUSES SET NAME='b' WHERE ID=9"));
        QFAIL("the second writer did not wait for the lock");
    } catch (const TDbError& e) {
        QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
    }
    // The bound lies well below the two seconds of the timeout, so coarse timing does not fail the
    // test, yet a writer refused at once without waiting would still be caught.
    QVERIFY2(t.elapsed() >= 800, qPrintable(QString::number(t.elapsed())));
    waiter.rollback();
    holder.rollback();
}

// Provides a QCoreApplication without any GUI, which is enough for applicationDirPath and QProcess
// and lets the test run without a display.
QTEST_GUILESS_MAIN(TestDbModule)
#include "tst_db_module.moc"
