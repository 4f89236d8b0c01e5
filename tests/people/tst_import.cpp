// The employee import: reading and splitting sheets, verification and import on a
// real embedded database, the log, the profile and the window.
#include "DataBase.h"
#include "EmployeeImport.h"
#include "IniFile.h"
#include "ScriptedMessenger.h"
#include "StallWatchdog.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TextCodec.h"
#include "TfImportPracownik.h"
#include "ui/LongOperationWindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <QtTest>

namespace
{
// Rows written as "field|field", one string per row.
QStringList joined(const QList<QStringList>& rows)
{
    // An empty row and a row with one empty field both come out as "", so a comparison through
    // this helper cannot tell them apart.
    QStringList r;
    for (const QStringList& row : rows)
        r << row.join(u'|');
    return r;
}

// A Windows-1250 sheet of new people, 20 fields a line; loading one of kLargeSheetLines
// takes well over the progress window's delay here.
constexpr int kLargeSheetLines = 100000;
// Each line starts with five fields from the template, and columns 5 to 19 bring it to 20. The
// columns among those whose zero-based index divides by three (6, 9, 12, 15 and 18) are quoted and
// hold separators, so the splitter has to take its quoted path too. There is no header line, so
// the row count of the loaded sheet equals the argument.
QByteArray largeSheet(int lines = kLargeSheetLines)
{
    QString text;
    const QString quoted = QStringLiteral(";\"%1\"").arg(QStringLiteral("pole; z separatorem ").repeated(4));
    for (int i = 1; i <= lines; ++i) {
        // QString::arg replaces every %1 in the template, so number, surname and address of a line
        // all carry the same index and the numbers never repeat within a sheet.
        text += QStringLiteral("N%1;Łucja;Żółkiewska-%1;123-456-78-90;osoba%1@example.pl").arg(i);
        for (int c = 5; c < 20; ++c)
            text += c % 3 == 0 ? quoted : QStringLiteral(";pole");
        text += QStringLiteral("\r\n");
    }
    return EncodeText(text, "WINDOWS-1250");
}

// Presses "Przerwij" of each progress window as it shows (when stop is set) and counts
// them; the windows show at the first checkpoint when soon is set.
struct ProgressWindows {
    // Counts a window before its stop button is pressed, so a stopped operation still leaves shown
    // at 1.
    int shown = 0;
    bool stop = false;
    // The hook and the delay are static settings of TLongOperation, and the hook captures this
    // object. It must therefore stay in scope for the whole operation, and be created after any
    // operation of the same test that should run undisturbed.
    explicit ProgressWindows(bool soon = false)
    {
        if (soon)
            TLongOperation::setShowAfterMs(0);
        // The click happens inside the hook, while the operation is still running. A box without a
        // stop button is counted and otherwise left alone.
        TLongOperation::setShownHook([this](TProgressBox* box) {
            ++shown;
            if (stop && box->stopButton())
                box->stopButton()->click();
        });
    }
    // Puts the shared settings back even when a QCOMPARE leaves the test early, since that is a
    // plain return and destructors still run. Without it the next test would call a hook whose
    // object is gone, or show its windows at once.
    ~ProgressWindows()
    {
        TLongOperation::setShownHook({});
        TLongOperation::setShowAfterMs(TLongOperation::kShowAfterMs);
    }
};
// Loads the chosen sheet through its button and maps its first column to the number
// and its third to the surname, as a user picks them in the lists.
void LoadAndMapNumberAndSurname(QWidget& w)
{
    // The click runs the load to its end before returning, so the lists already hold the columns
    // of the new sheet when they are set below.
    w.findChild<QPushButton*>("SpeedButton2")->click();
    for (const auto& [list, index] : {std::pair{1, 1}, std::pair{3, 3}}) {
        auto* cb = w.findChild<QComboBox*>(QStringLiteral("cb%1").arg(list));
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by a user, so
        // the signal is sent by hand. Index 0 of a list stands for no column, hence index 3 is the
        // third column.
        cb->setCurrentIndex(index);
        emit cb->activated(index);
    }
}
} // namespace

// QtTest calls init before and cleanup after each data row, so no test sees the database, messages
// or files of another. The _data functions run outside that pair and must not touch the members,
// which are null then.
class TestImport : public QObject
{
    Q_OBJECT

    TestEnv* m_env = nullptr;
    // Stays null, like m_db, in the tests that init lets run without a database. Helpers such as
    // row() and employees() cannot be used there.
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    // Collects the messages of the code under test in calls and answers its questions. A test
    // scripts a yes with answerAsk before the step that asks, and calls clear() when it wants to
    // count from zero.
    ScriptedMessenger* m_msg = nullptr;
    // Plays the program folder: the import profile plenmark.ini is written here, next to the
    // sheets and logs the tests make. Deleting it removes all of them.
    QTemporaryDir* m_program = nullptr;

    // The departments, positions and locations the sheets name (lowest key first).
    void addDictionaries()
    {
        // The same name appears twice as a department and once as a position. A look-up must
        // respect IDTYPE and take the lowest key, so "Sprzedaż" as a department is 90001, neither
        // 90002 nor 90005. importCleanSheet checks these keys. A failing QVERIFY2 here marks the
        // test as failed but returns just from this helper, so the caller goes on.
        QString error;
        QVERIFY2(m_tdb->exec({"INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (90001, "
                              "'UNITN', 'Sprzedaż')",
                              "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (90002, "
                              "'UNITN', 'Sprzedaż')",
                              "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (90003, "
                              "'POSIT', 'Kierownik ')",
                              "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (90004, "
                              "'LOCAL', 'Kraków')",
                              "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (90005, "
                              "'POSIT', 'Sprzedaż')"},
                             &error),
                 qPrintable(error));
    }
    // Loads a fixture sheet, declining the profile.
    void load(TEmployeeImport& imp, const QString& fixture, const QString& separator = QStringLiteral(";"))
    {
        // The answer to the profile question comes from the messenger, so a test that scripts a
        // yes beforehand gets the profile restored instead, as profileRoundTrip does. The last
        // argument asks to keep the mapping, which works for a sheet of the same width as the one
        // before.
        QCOMPARE(imp.Load(TestEnv::fixture(fixture), separator, true), TEmployeeImport::LoadResult::Loaded);
    }
    // cb1 number, cb2 first name, cb3 surname, cb6 department ... as 1-based columns
    static void map(TEmployeeImport& imp, const QList<QPair<int, int>>& lists)
    {
        // The first number of a pair is the list (1 to 16), the second the sheet column. Call this
        // after the load, because a sheet of another width clears the mapping.
        for (const auto& [list, column] : lists)
            imp.setMapping(list, column);
    }
    // Needs a loaded czysty.csv, whose eight columns are all mapped here. The header is skipped in
    // the same step because a change of that setting after Verify() takes the verification back,
    // as buttonStates shows.
    static void mapClean(TEmployeeImport& imp)
    {
        map(imp, {{kIdEmployee, 1},
                  {kName, 2},
                  {kSurname, 3},
                  {kUnit, 4},
                  {kWorkPos, 5},
                  {kLocalization, 6},
                  {kCity, 7},
                  {kEmail, 8}});
        imp.setSkipFirst(true);
    }
    // Reads the first matching employee over a connection of its own, so it sees what the import
    // has committed and not what is still open in m_db. The fields are joined with "|", and a
    // missing row gives an empty string. The column list goes into the SQL as text and must
    // therefore be a literal of the test, while the number is bound as a parameter.
    QString row(const QString& number, const QString& columns)
    {
        TDbConnection c;
        // The transaction is only constructed here. It can start once the connection it points to
        // is attached, two lines further on.
        TDbTransaction tr(&c, Tpb::readCommittedRead());
        c.attach(m_tdb->location(), m_tdb->user(), m_tdb->password());
        tr.start();
        TDbStatement q(&c, &tr);
        q.setSQL(QStringLiteral("SELECT ") + columns +
                 QStringLiteral(" FROM EMPLOYEES WHERE IDEMPLOYEE = :N"));
        q.setString(QStringLiteral("N"), number);
        q.execute();
        QStringList r;
        // SQL NULL is written as <null> so that expectations can tell it from an empty string:
        // ISFOREIGN reads <null>, while an unmapped NIP reads as nothing between two bars.
        if (q.fetch())
            for (int i = 0; i < q.columnCount(); ++i)
                r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        // Taken down in the reverse order of the set-up: the statement is closed before its
        // transaction ends, and the transaction ends before the connection is detached.
        q.close();
        tr.commit();
        c.detach();
        return r.join(u'|');
    }
    // Counts through the test database and not through m_db, the connection the import itself
    // works on.
    int employees() { return m_tdb->scalar(QStringLiteral("SELECT COUNT(*) FROM EMPLOYEES")).toInt(); }

private slots:
    void init();
    void cleanup();
    void split_data();
    void split();
    void read_data();
    void read();
    void personnelExportLoadsBack();
    void loadFailures();
    void utf8Sheet_data();
    void utf8Sheet();
    void readUtf8_data();
    void readUtf8();
    void windowEmptySheetClearsGrid();
    void verify_data();
    void verify();
    void verifyWithoutNumberList();
    void importCleanSheet();
    void importSkipsFaultyRows();
    void importRolledBackAsAWhole();
    void databaseGone();
    void logBytes();
    void profileRoundTrip();
    void profileNotWritable();
    void buttonStates();
    void windowFromLoadToClose();
    void windowSkipBoxWithoutMouse_data();
    void windowSkipBoxWithoutMouse();
    void windowLargeSheetAnswers();
    void windowLoadStopped_data();
    void windowLoadStopped();
    void windowVerifyStopped();
};

// The environment is created first and deleted last, so everything else lives inside it. The two
// database members come at the end because the tests of plain parsing leave before them.
void TestImport::init()
{
    m_env = new TestEnv;
    m_msg = new ScriptedMessenger;
    m_program = new QTemporaryDir;
    // currentTestFunction gives the function name without the data row's tag, so one comparison
    // covers all rows of split and read. A test missing from this list still works and merely pays
    // for a database it does not use.
    const QByteArray name = QTest::currentTestFunction();
    if (name == "split" || name == "read")
        return; // no database
    m_tdb = new TestDatabase;
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    m_db = new TmyDataBase;
    QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
}

// The connection is deleted before the database it is open on. After a test without a database the
// two pointers are null, and deleting null does nothing.
void TestImport::cleanup()
{
    delete m_program;
    delete m_msg;
    delete m_db;
    delete m_tdb;
    delete m_env;
    // The reset matters because init leaves m_tdb and m_db untouched for split and read. With the
    // old addresses still in place, such a test run after a database test would have cleanup
    // delete both a second time.
    m_program = nullptr;
    m_msg = nullptr;
    m_db = nullptr;
    m_tdb = nullptr;
    m_env = nullptr;
}

// The expected fields are given for the failing row as well, because SplitLine fills its output
// even when it returns false.
void TestImport::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("ok");
    const QString q = QStringLiteral("\"");
    // Hides the member function row() inside this function. Rows are expected to succeed unless
    // the last argument says otherwise.
    auto row = [](const char* name, const QString& line, const char* sep, const QStringList& fields,
                  bool ok = true) { QTest::newRow(name) << line << QString::fromUtf8(sep) << fields << ok; };
    row("plain", "a;b;c", ";", {"a", "b", "c"});
    row("quoted separator", "a;\"b;c\";d", ";", {"a", "b;c", "d"});
    row("quoted first field", "\"b;c\";d", ";", {"b;c", "d"});
    row("quoted last field", "a;\"b;c\"", ";", {"a", "b;c"});
    row("trailing separator", "a;b;", ";", {"a", "b", ""});
    row("two quotes are empty", "a;\"\";c", ";", {"a", "", "c"});
    row("only two quotes", "\"\"", ";", {""});
    row("empty line", "", ";", {""});
    // A quote that is not closed runs to the end of the line, so the separator after b is text and
    // the line still counts as valid.
    row("unterminated quote", "a;\"b;c", ";", {"a", "b;c"});
    row("doubled quotes", "\"Firma \"\"Alfa\"\"\";x", ";", {"Firma \"Alfa\"", "x"});
    // The first quote opens the field, the next two after x stand for one quote, and the fourth
    // closes it. The separator then ends a field of x and a quote.
    row("doubled quote before the separator", "\"x\"\"\";y", ";", {"x\"", "y"});
    // The outer pair opens and closes the field, and the two quotes between them stand for one.
    row("a quote alone", "\"\"\"\"", ";", {q});
    // Quotes mean something just when the field starts with one. Here it starts with F, so both
    // doubled quotes stay as they are.
    row("unquoted taken as it stands", "Firma \"\"Alfa\"\";b", ";", {"Firma \"\"Alfa\"\"", "b"});
    // The quote after ab is followed neither by another quote nor by the separator, so it does not
    // close the field. The field goes on over the separator up to the last quote.
    row("lone quote inside quoted", "\"ab\"c;d\"", ";", {"ab\"c;d"});
    row("comma", "a,\"b,c\",d", ",", {"a", "b,c", "d"});
    row("semicolon is text with comma", "a;b,c", ",", {"a;b", "c"});
    row("blanks kept", " a ; b ", ";", {" a ", " b "});
    // The limit from both sides: 999 separators make 1000 empty fields, which is accepted, and
    // 1000 separators make 1001, which is refused. The refused line still hands back its first
    // 1000 fields, hence the same list in both rows.
    QStringList thousand(TEmployeeImport::kMaxFields, QString());
    row("1000 fields", QString(TEmployeeImport::kMaxFields - 1, u';'), ";", thousand);
    row("1001 fields", QString(TEmployeeImport::kMaxFields, u';'), ";", thousand, false);
}

void TestImport::split()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    QFETCH(QStringList, fields);
    QFETCH(bool, ok);
    QStringList got;
    // The result and the fields are compared separately, so a refused line is checked for what it
    // left behind as well.
    QCOMPARE(TEmployeeImport::SplitLine(line, separator.at(0), &got), ok);
    QCOMPARE(got, fields);
}

// The rule behind the failing rows is that reading stops at the first bad line, keeps the complete
// lines before it and ignores everything after it. An empty file gives no row at all, while an
// empty line in the middle gives a row with one empty field.
void TestImport::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("ok");
    QTest::newRow("CR LF") << QByteArray("a;b\r\nc\r\n") << QStringList{"a|b", "c"} << true;
    QTest::newRow("LF, last line without end") << QByteArray("a\nb") << QStringList{"a", "b"} << true;
    QTest::newRow("a final line end adds no row") << QByteArray("a\n") << QStringList{"a"} << true;
    QTest::newRow("empty file") << QByteArray() << QStringList() << true;
    QTest::newRow("empty line") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"} << true;
    // A carriage return inside a line is dropped and does not split the line: "a", CR, "b" becomes
    // the one field "ab".
    QTest::newRow("no CR in a field") << QByteArray("a\rb;c\r\n") << QStringList{"ab|c"} << true;
    QTest::newRow("Windows-1250 letters")
        << QByteArray("\xb9\xb3;\xaf\xf3\r\n") << QStringList{QStringLiteral("ął|Żó")} << true;
    // The length is passed because the constructor would otherwise stop at the NUL and never hand
    // it to the reader. The eight bytes are three lines, and the second one holds the NUL.
    QTest::newRow("NUL byte") << QByteArray("a\nb\0c\nd\n", 8) << QStringList{"a"} << false;
    QTest::newRow("byte Windows-1250 lacks")
        << QByteArray("a\r\nb\r\n\x98\r\n") << QStringList{"a", "b"} << false;
    QTest::newRow("bad byte in line 1") << QByteArray("\x81\nb\n") << QStringList() << false;
    QTest::newRow("UTF-8 read as Windows-1250 stops at a byte it lacks")
        << QStringLiteral("a\nŁ\n").toUtf8() << QStringList{"a"} << false;
    QTest::newRow("too many fields") << (QByteArray("a\n") + QByteArray(TEmployeeImport::kMaxFields, ';') +
                                         "\nc")
                                     << QStringList{"a"} << false;
}

void TestImport::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(bool, ok);
    QList<QStringList> got;
    QCOMPARE(TEmployeeImport::ReadSheet(bytes, u';', &got), ok);
    QCOMPARE(joined(got), rows);
}

// The sheet contains a separator and doubled quotes inside quoted fields, so the checks below show
// that both come back as field text and add no columns.
void TestImport::personnelExportLoadsBack()
{
    TEmployeeImport imp(*m_db, m_program->path());
    load(imp, QStringLiteral("csv/osobowa.csv"));
    const TImportSheet& sheet = imp.sheet();
    QCOMPARE(sheet.rows.size(), 4);
    // The width counts just the columns of the sheet. The titles have eight entries because the
    // status and remark columns are appended to these six.
    QCOMPARE(sheet.fieldColumns, 6);
    QCOMPARE(sheet.rows.at(1).at(1), QStringLiteral("Kowalska Łucja"));
    QCOMPARE(sheet.rows.at(1).at(3), QStringLiteral("Sprzedaż; eksport"));
    QCOMPARE(sheet.rows.at(2).at(1), QStringLiteral("Nowak \"Mały\" Jan"));
    QCOMPARE(sheet.titles(), (QStringList{"Kolumna #1", "Kolumna #2", "Kolumna #3", "Kolumna #4",
                                          "Kolumna #5", "Kolumna #6", "Zaimportowano?", "Uwagi"}));
    QCOMPARE(imp.listColumns(), 6);
    // A successful load gives exactly one message, the question about the profile, which also
    // tells the user that the sheet was loaded.
    QCOMPARE(m_msg->calls.size(), 1);
    QCOMPARE(m_msg->calls.at(0).kind, QStringLiteral("ask"));
    QCOMPARE(m_msg->calls.at(0).caption, QStringLiteral("Pytanie"));
    QCOMPARE(m_msg->calls.at(0).text,
             QStringLiteral("Arkusz załadowany poprawnie. Czy przywrócić poprzednią konfigurację imporu?"));
}

// One importer goes through all the steps in turn, so each of them also shows that nothing of the
// step before leaks into it. The order of the blocks is part of the test.
void TestImport::loadFailures()
{
    TEmployeeImport imp(*m_db, m_program->path());
    const QString log = m_env->dataFolder() + QStringLiteral("/debug/error.log");

    QCOMPARE(imp.Load(m_program->path() + QStringLiteral("/brak.csv"), QStringLiteral(";"), true),
             TEmployeeImport::LoadResult::CannotOpen);
    QVERIFY(
        m_msg->texts().last().contains(QStringLiteral("Błąd podczas otwierania pliku. Jeśli plik otwarty "
                                                      "jest w innym programie (Np. MS Excel), zamknij go i "
                                                      "spróbuj załadować go ponownie. ")));
    QVERIFY(ReadAll(log).contains("[0000000809]  "));

    // An empty separator is refused before any row is taken over, although the file itself is a
    // good one.
    QCOMPARE(imp.Load(TestEnv::fixture(QStringLiteral("import/czysty.csv")), QString(), true),
             TEmployeeImport::LoadResult::BadSeparator);
    QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Błąd"));
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Niepoprawny separator kolumn!"));
    QCOMPARE(imp.sheet().rows.size(), 0);
    QCOMPARE(imp.buttons(), TImportButtons{});

    // a byte Windows-1250 does not define in line 3: lines 1 and 2 stay, nothing is prepared
    const QString bad = m_program->path() + QStringLiteral("/zly.csv");
    QVERIFY(WriteAll(bad, QByteArray("a;b\r\nc;d;e\r\nf\x90;g\r\nh\r\n")));
    m_msg->clear();
    QCOMPARE(imp.Load(bad, QStringLiteral(";"), true), TEmployeeImport::LoadResult::BadFormat);
    QVERIFY(m_msg->texts().last().endsWith(QStringLiteral("Niepoprawny format arkusza .CSV")));
    QVERIFY(ReadAll(log).contains("[0000000802]  Niepoprawny format arkusza .CSV"));
    // The rows read before the bad line stay available for display, but the sheet is neither
    // prepared nor loaded. Having rows is therefore no sign that a sheet can be verified.
    QCOMPARE(joined(imp.sheet().rows), (QStringList{"a|b", "c|d|e"}));
    QVERIFY(!imp.sheet().prepared);
    QVERIFY(!imp.loaded());
    QCOMPARE(imp.buttons(), TImportButtons{});
    imp.setMapping(kIdEmployee, 1);
    QCOMPARE(imp.buttons(), TImportButtons{}); // nothing to verify

    // a header only: nothing to import
    const QString empty = m_program->path() + QStringLiteral("/pusty.csv");
    QVERIFY(WriteAll(empty, QByteArray("Numer;Nazwisko\r\n")));
    QCOMPARE(imp.Load(empty, QStringLiteral(";"), false), TEmployeeImport::LoadResult::Loaded);
    imp.setSkipFirst(true);
    // No list is mapped here, which would fail every verified row for want of a number. With the
    // header skipped there is no row left to verify, so the result is true.
    QVERIFY(imp.Verify());
    m_msg->answerAsk(true);
    // Zero means the import ran and added nobody. A user who declines gets -1 instead, as
    // importCleanSheet shows.
    QCOMPARE(imp.Import(), 0);
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Operacja zakończona. Dodano wierszy: 0."));

    // a file without a byte says so and leaves no sheet behind, not even the previous one
    QVERIFY(WriteAll(empty, QByteArray()));
    m_msg->clear();
    QCOMPARE(imp.Load(empty, QStringLiteral(";"), false), TEmployeeImport::LoadResult::Empty);
    QCOMPARE(m_msg->calls.size(), 1);
    QCOMPARE(m_msg->calls.at(0).kind, QStringLiteral("info"));
    QCOMPARE(m_msg->calls.at(0).text,
             QStringLiteral("Arkusz .CSV jest pusty: plik nie zawiera żadnego wiersza."));
    QCOMPARE(imp.sheet().rows.size(), 0);
    QVERIFY(!imp.sheet().prepared);
    QCOMPARE(imp.buttons(), TImportButtons{});
    QVERIFY(!imp.Verify());
    QCOMPARE(employees(), 0);
}

// A UTF-8 sheet is recognised and read as UTF-8 only when the user says so; a
// Windows-1250 or plain ASCII sheet is read as before, without the question.
void TestImport::utf8Sheet_data()
{
    // The column asked serves twice: as the expected result of IsUtf8Text and as whether the first
    // message is the UTF-8 question.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("rows");
    const QByteArray utf8 = QStringLiteral("Numer;Nazwisko\r\nP1;Żółć\r\nP2;Łoś\r\n").toUtf8();
    const QStringList read{"Numer|Nazwisko", QStringLiteral("P1|Żółć"), QStringLiteral("P2|Łoś")};
    QTest::newRow("UTF-8, read as UTF-8") << utf8 << true << true << read;
    // The same rows as without the mark: it must not end up in front of "Numer" in the first
    // field.
    QTest::newRow("UTF-8 with a byte order mark")
        << (QByteArray("\xEF\xBB\xBF") + utf8) << true << true << read;
    QTest::newRow("UTF-8, declined") << utf8 << true << false << QStringList();
    // The first letter is the byte AF, which cannot start a character in UTF-8, so the bytes are
    // not valid UTF-8 and no question is put.
    QTest::newRow("Windows-1250") << QByteArray("Numer;Nazwisko\r\nP1;\xaf\xf3\xb3\xe6\r\n") << false << false
                                  << QStringList{"Numer|Nazwisko", QStringLiteral("P1|Żółć")};
    // Plain ASCII is valid UTF-8 as well, but both encodings read it alike, so there is nothing to
    // ask.
    QTest::newRow("ASCII only") << QByteArray("Numer;Nazwisko\nP1;Nowak\n") << false << false
                                << QStringList{"Numer|Nazwisko", "P1|Nowak"};
}

void TestImport::utf8Sheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    QFETCH(QStringList, rows);
    const QString file = m_program->path() + QStringLiteral("/arkusz.csv");
    QVERIFY(WriteAll(file, bytes));
    QCOMPARE(TEmployeeImport::IsUtf8Text(bytes), asked);
    TEmployeeImport imp(*m_db, m_program->path());
    m_msg->answerAsk(answer); // to the UTF-8 question when there is one; the profile is declined
    const TEmployeeImport::LoadResult result = imp.Load(file, QStringLiteral(";"), false);
    QCOMPARE(result,
             asked && !answer ? TEmployeeImport::LoadResult::Declined : TEmployeeImport::LoadResult::Loaded);
    // Each path has a message to look at: either the UTF-8 question or, when that is not asked,
    // the question about the profile. This check also guards the at(0) below.
    QVERIFY(!m_msg->calls.isEmpty());
    const QString question = m_msg->calls.at(0).text;
    QCOMPARE(question.startsWith(QStringLiteral("Arkusz jest zapisany w UTF-8")), asked);
    QCOMPARE(m_msg->calls.at(0).kind, QStringLiteral("ask"));
    QCOMPARE(joined(imp.sheet().rows), rows);
    for (const auto& call : std::as_const(m_msg->calls))
        QVERIFY2(!call.caption.startsWith(QStringLiteral("Błąd")), qPrintable(call.text));
    if (result == TEmployeeImport::LoadResult::Declined) {
        QCOMPARE(m_msg->calls.size(), 1); // stopped: no word of a loaded sheet
        QCOMPARE(imp.buttons(), TImportButtons{});
        return;
    }
    // the letters reach the database as they were written
    imp.setMapping(kIdEmployee, 1);
    imp.setMapping(kSurname, 2);
    imp.setSkipFirst(true);
    QVERIFY(imp.Verify());
    m_msg->answerAsk(true);
    // The expected list includes the header line, which is skipped, so three rows make two
    // employees.
    QCOMPARE(imp.Import(), int(rows.size()) - 1);
    // section from index 1 takes what follows the first bar, so "P1|Żółć" gives the surname alone
    // to compare with the stored one.
    QCOMPARE(row(QStringLiteral("P1"), QStringLiteral("SURNAME")), rows.at(1).section(u'|', 1));
}

void TestImport::verify_data()
{
    // Row numbers count from 1, as in the remarks and in rowPassed, while the status and remark
    // lists count from 0.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("remark");
    QTest::newRow("valid") << 1 << "Ok"
                           << "";
    QTest::newRow("unknown department") << 2 << "Błędy"
                                        << "Brak wskazanego działu w słownikach";
    // Just the later of two equal numbers is marked. Row 1, which has it first, is still expected
    // to be Ok.
    QTest::newRow("number again") << 3 << "Błędy"
                                  << "Numer ewidencyjny powtarza się w arkuszu (wiersz 1)";
    QTest::newRow("quote in number") << 4 << "Błędy"
                                     << "Numer ewidencyjny nie może zawierać znaku cudzysłowia: \"";
    QTest::newRow("empty surname") << 5 << "Błędy"
                                   << "Brak nazwiska";
    QTest::newRow("surname too long") << 6 << "Błędy"
                                      << "Za długa wartość: Nazwisko (najwyżej 50 znaków)";
    // An empty line lacks the surname as well, but a row carries one remark and the missing number
    // is the one given.
    QTest::newRow("empty line") << 7 << "Błędy"
                                << "Brak numeru ewidencyjnego";
    QTest::newRow("number trimmed") << 8 << "Ok"
                                    << "";
    QTest::newRow("number taken") << 9 << "Błędy"
                                  << "Pracownik o podanym numerze ewidencyjnym już istnieje";
}

// Each data row loads and verifies the whole sheet afresh and then looks at one of its nine lines,
// because the duplicate check depends on the other lines being there.
void TestImport::verify()
{
    QFETCH(int, row);
    QFETCH(QString, status);
    QFETCH(QString, remark);
    addDictionaries();
    // the database compares without trailing blanks
    QVERIFY(m_tdb->exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME) VALUES ('R009 ', 'Stary')"}));
    const QString sheet = m_program->path() + QStringLiteral("/bledy.csv");
    // The appended text begins with a line end so that it does not run into the last line of the
    // fixture. It brings the ninth row, whose number is already taken in the database; the row
    // count below confirms that exactly one row was added.
    QVERIFY(
        WriteAll(sheet, ReadAll(TestEnv::fixture(QStringLiteral("import/bledy.csv"))) + "\nR009;Nowy;Nowy;"));
    TEmployeeImport imp(*m_db, m_program->path());
    QCOMPARE(imp.Load(sheet, QStringLiteral(";"), true), TEmployeeImport::LoadResult::Loaded);
    QCOMPARE(imp.sheet().rows.size(), 9);
    map(imp, {{kIdEmployee, 1}, {kName, 2}, {kSurname, 3}, {kUnit, 4}});
    m_msg->clear();
    QVERIFY(!imp.Verify());
    QCOMPARE(m_msg->calls.size(), 1);
    QCOMPARE(m_msg->calls.at(0).caption, QStringLiteral("Uwaga"));
    QCOMPARE(m_msg->calls.at(0).text,
             QStringLiteral(
                 "Wykryto błędy weryfikacji danych. Sprawdź komentarz w kolumnie po prawo w tabeli .CSV"));
    QCOMPARE(imp.sheet().status.at(row - 1), status);
    QCOMPARE(imp.sheet().remarks.at(row - 1), remark);
    QCOMPARE(imp.rowPassed(row), status == QLatin1String("Ok"));
}

void TestImport::verifyWithoutNumberList()
{
    addDictionaries();
    TEmployeeImport imp(*m_db, m_program->path());
    load(imp, QStringLiteral("import/czysty.csv"));
    // With the surname mapped and the number not, all four rows fail, the header included because
    // it is not skipped yet.
    imp.setMapping(kSurname, 3);
    QVERIFY(!imp.Verify());
    QCOMPARE(imp.sheet().status, (QStringList{"Błędy", "Błędy", "Błędy", "Błędy"}));
    QCOMPARE(imp.sheet().remarks.at(0), QStringLiteral("Brak numeru ewidencyjnego"));
    // the skipped header keeps empty status cells
    imp.setSkipFirst(true);
    QVERIFY(!imp.Verify());
    // The lists keep one entry per sheet row even for the skipped header, so their indexes still
    // match the rows of the grid. The new verification also clears the mark the header had from
    // the first one.
    QCOMPARE(imp.sheet().status, (QStringList{"", "Błędy", "Błędy", "Błędy"}));
    QCOMPARE(imp.sheet().remarks.at(0), QString());
}

void TestImport::importCleanSheet()
{
    addDictionaries();
    TEmployeeImport imp(*m_db, m_program->path());
    load(imp, QStringLiteral("import/czysty.csv"));
    mapClean(imp);
    m_msg->clear();
    QVERIFY(imp.Verify());
    QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Informacja"));
    QCOMPARE(m_msg->calls.last().text,
             QStringLiteral("Nie wykryto problemów. Arkusz .CSV wydaje się być poprawny."));

    // Declining the advice to make a backup must return -1 and leave the table empty. The
    // verification survives it, so the second Import() needs no new Verify().
    m_msg->answerAsk(false);
    QCOMPARE(imp.Import(), -1);
    QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Uwaga"));
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Zalecamy wykonanie archiwizacji bazy danych przed "
                                                      "dokonaniem importu. Czy kontynuować import danych?"));
    QCOMPARE(employees(), 0);

    m_msg->answerAsk(true);
    QCOMPARE(imp.Import(), 3);
    QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Informacja"));
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Operacja zakończona. Dodano wierszy: 3."));
    QCOMPARE(imp.sheet().status, (QStringList{"", "Ok", "Ok", "Ok"}));
    QCOMPARE(employees(), 3);
    const QString columns =
        QStringLiteral("IDEMPLOYEE, ISFOREIGN, NIP, SURNAME, NAME, UNIT, WORKPOS, LOCALIZATION, "
                       "ADDRESS, NUMBER, POSTCODE, CITY, COUNTRY, PHONE, CONTACT, OTHER, ISADMIN, "
                       "USERID, PWD, EMAIL");
    // Columns without a list mapped to them are stored as empty strings, except ISFOREIGN, USERID
    // and PWD, which stay NULL, and ISADMIN, which becomes N. The department is 90001 although
    // 90002 has the same name.
    QCOMPARE(row("P001", columns),
             QStringLiteral("P001|<null>||Żółkiewska|Łucja|90001|90003|90004||||Kraków|||||N|"
                            "<null>|<null>|lucja@example.pl"));
    // A dictionary column without an entry for the person holds -1 and not NULL, here for position
    // and location.
    QCOMPARE(row("P002", columns),
             QStringLiteral("P002|<null>||Nowak \"Mały\"|Jan|90001|-1|-1||||Łódź|||||N|<null>|<null>|"));
    QCOMPARE(row("P003", QStringLiteral("SURNAME, UNIT, CITY")), QStringLiteral("Ząbek|-1|Gdańsk"));
}

void TestImport::importSkipsFaultyRows()
{
    addDictionaries();
    TEmployeeImport imp(*m_db, m_program->path());
    load(imp, QStringLiteral("import/bledy.csv"));
    map(imp, {{kIdEmployee, 1}, {kName, 2}, {kSurname, 3}, {kUnit, 4}});
    // A failed verification does not block the import. It changes the question and leaves out the
    // faulty rows, so of the eight lines just the first and the last, R001 and R008, are added.
    QVERIFY(!imp.Verify());
    m_msg->clear();
    m_msg->answerAsk(true);
    QCOMPARE(imp.Import(), 2);
    QCOMPARE(m_msg->calls.at(0).text,
             QStringLiteral(
                 "Zalecamy wykonanie archiwizacji bazy danych przed dokonaniem importu. W zweryfikowanym "
                 "arkuszu wykryto błędy. Czy kontynuować import danych z pominięciem usterek?"));
    QCOMPARE(m_msg->calls.at(1).text, QStringLiteral("Operacja zakończona. Dodano wierszy: 2."));
    QCOMPARE(row("R001", QStringLiteral("SURNAME, NAME, UNIT")), QStringLiteral("Kowal|Adam|90001"));
    QCOMPARE(row("R008", QStringLiteral("IDEMPLOYEE, SURNAME, NAME")),
             QStringLiteral("R008|Ólbrycht|Żaneta"));
    QCOMPARE(employees(), 2);
}

void TestImport::importRolledBackAsAWhole()
{
    addDictionaries();
    TEmployeeImport imp(*m_db, m_program->path());
    load(imp, QStringLiteral("import/czysty.csv"));
    mapClean(imp);
    QVERIFY(imp.Verify());
    // another workstation adds line 3's person after the verification
    QVERIFY(m_tdb->exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME) VALUES ('P002', 'Inny')"}));
    m_msg->clear();
    m_msg->answerAsk(true);
    QCOMPARE(imp.Import(), 0);
    QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Informacja"));
    QCOMPARE(
        m_msg->calls.last().text,
        QStringLiteral("Operacja zakończona Podczas importu pojawiły się błędy. Prosze sprawdzić ich opis w "
                       "tabeli .CSV. Dodano wierszy: 0."));
    QCOMPARE(imp.sheet().status, (QStringList{"", "Nie", "Błędy", "Nie"}));
    QCOMPARE(imp.sheet().remarks, (QStringList{"", "Import wycofany (błąd w wierszu 3)",
                                               "Istnieje już osoba o podanym numerze ewidencyjnym",
                                               "Import wycofany (błąd w wierszu 3)"}));
    // The one employee left is the person inserted by the test, so P001 was not kept.
    QCOMPARE(employees(), 1);
    QCOMPARE(row("P002", QStringLiteral("SURNAME")), QStringLiteral("Inny"));
}

void TestImport::databaseGone()
{
    addDictionaries();
    TEmployeeImport imp(*m_db, m_program->path());
    load(imp, QStringLiteral("import/czysty.csv"));
    mapClean(imp);
    QVERIFY(imp.Verify());
    // Closed after a successful verification, so the rows are still marked Ok when the import
    // begins and it has to replace those marks itself.
    m_db->CloseDatabase();
    // the import cannot start: no row reads as imported
    m_msg->answerAsk(true);
    QCOMPARE(imp.Import(), 0);
    QCOMPARE(imp.sheet().status, (QStringList{"", "Nie", "Nie", "Nie"}));
    QVERIFY(imp.sheet().remarks.at(1).startsWith(QStringLiteral("Import wycofany (Błąd bazy danych ")));
    QVERIFY(m_msg->calls.last().text.endsWith(QStringLiteral("Dodano wierszy: 0.")));
    // the look-ups fail: every row says why, the error log has the site
    QVERIFY(!imp.Verify());
    QCOMPARE(imp.sheet().status, (QStringList{"", "Błędy", "Błędy", "Błędy"}));
    QVERIFY(imp.sheet().remarks.at(3).startsWith(QStringLiteral("Błąd bazy danych ")));
    QVERIFY(ReadAll(m_env->dataFolder() + QStringLiteral("/debug/error.log")).contains("[0000000802]  "));
    QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Uwaga"));
}

void TestImport::logBytes()
{
    addDictionaries();
    const QString sheet = m_program->path() + QStringLiteral("/przecinki.csv");
    // The literal is broken after \xea because a hex escape takes every hex digit that follows,
    // and the b and a of the next letters are such digits. The expected log is broken before "dy"
    // for the same reason.
    QVERIFY(WriteAll(sheet, QByteArray("K1,\"Zi\xea"
                                       "ba, Pawe\xb3\",Sprzeda\xbf\r\nK2,,\r\n")));
    TEmployeeImport imp(*m_db, m_program->path());
    QCOMPARE(imp.Load(sheet, QStringLiteral(","), true), TEmployeeImport::LoadResult::Loaded);
    map(imp, {{kIdEmployee, 1}, {kSurname, 2}, {kUnit, 3}});
    QVERIFY(!imp.Verify());
    m_msg->clear();
    const QString out = m_program->path() + QStringLiteral("/log.csv");
    QVERIFY(imp.SaveLog(out));
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Arkusz wynikowy zapisano."));
    // The log is compared byte by byte. It is written with semicolons although the sheet was read
    // with commas, has each field in quotes, stays in Windows-1250 and ends with the status and
    // the remark. K1 passes, and K2 fails because its surname is empty.
    QCOMPARE(ReadAll(out),
             QByteArray("\"Kolumna #1\";\"Kolumna #2\";\"Kolumna #3\";\"Zaimportowano?\";\"Uwagi\"\r\n"
                        "\"K1\";\"Zi\xea"
                        "ba, Pawe\xb3\";\"Sprzeda\xbf\";\"Ok\";\"\"\r\n"
                        "\"K2\";\"\";\"\";\"B\xb3\xea"
                        "dy\";\"Brak nazwiska\"\r\n"));
    // The folder in this path does not exist, so the file cannot be created.
    QVERIFY(!imp.SaveLog(m_program->path() + QStringLiteral("/brak/log.csv")));
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Wystąpił błąd podczas zapisu arkusza wynikowego."));
}

void TestImport::profileRoundTrip()
{
    {
        // The block ends the first importer before the file is read, so what follows comes from
        // the file and not from an object still alive.
        TEmployeeImport imp(*m_db, m_program->path());
        load(imp, QStringLiteral("import/czysty.csv"));
        mapClean(imp);
        QVERIFY(imp.SaveProfile());
    }
    IniFile ini(m_program->path() + QStringLiteral("/plenmark.ini"));
    // The default of -1 shows whether a key was written at all. A list without a column is
    // therefore saved as 0 and not left out, as cb16 shows, and cb11 holds column 7, the city.
    QCOMPARE(ini.readInteger("IMPORTS1", "cb1", -1), 1);
    QCOMPARE(ini.readInteger("IMPORTS1", "cb11", -1), 7);
    QCOMPARE(ini.readInteger("IMPORTS1", "cb16", -1), 0);
    QCOMPARE(ini.readString("IMPORTS1", "pominPierwszy"), QStringLiteral("1"));

    // a later run restores it on a sheet of the same width
    TEmployeeImport next(*m_db, m_program->path());
    // This yes answers the profile question of the load that follows. The later load puts the
    // question again and needs its own answer.
    m_msg->answerAsk(true);
    load(next, QStringLiteral("import/czysty.csv"));
    QVERIFY(next.skipFirst());
    for (const auto& [list, column] :
         QList<QPair<int, int>>{{kIdEmployee, 1}, {kSurname, 3}, {kCity, 7}, {kEmail, 8}, {kOther, 0}})
        QCOMPARE(next.mapping(list), column);
    // on a narrower sheet an index beyond it is no column
    m_msg->answerAsk(true);
    // The saved profile comes from eight columns and this sheet has four. Column 1 still exists
    // and is restored, while 7 and 8 lie beyond the sheet and become 0.
    load(next, QStringLiteral("import/bledy.csv"));
    QCOMPARE(next.mapping(kIdEmployee), 1);
    QCOMPARE(next.mapping(kCity), 0);
    QCOMPARE(next.mapping(kEmail), 0);
}

void TestImport::profileNotWritable()
{
    // a folder in the file's place: the profile cannot be written
    QVERIFY(QDir(m_program->path()).mkdir(QStringLiteral("plenmark.ini")));
    TEmployeeImport imp(*m_db, m_program->path());
    QVERIFY(!imp.SaveProfile());
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Nie udało się zapisać konfiguracji importu."));
}

// The three flags are verify, import and save log. A loaded sheet offers verification, and a
// finished verification swaps it for the other two. A later change of mapping, header setting or
// sheet goes back to verification alone, so marks that no longer fit cannot be imported.
void TestImport::buttonStates()
{
    TEmployeeImport imp(*m_db, m_program->path());
    QCOMPARE(imp.buttons(), (TImportButtons{false, false, false}));
    load(imp, QStringLiteral("import/czysty.csv"));
    QCOMPARE(imp.buttons(), (TImportButtons{true, false, false}));
    imp.setMapping(kIdEmployee, 1);
    QCOMPARE(imp.buttons(), (TImportButtons{true, false, false}));
    // The surname has no column, so the rows fail. Import and log are offered nevertheless: what
    // counts is that the verification ran, not that it passed.
    imp.Verify();
    QCOMPARE(imp.buttons(), (TImportButtons{false, true, true}));
    m_msg->answerAsk(true);
    imp.Import();
    QCOMPARE(imp.buttons(), (TImportButtons{false, true, true}));
    imp.setMapping(kSurname, 3);
    QCOMPARE(imp.buttons(), (TImportButtons{true, false, false}));
    imp.Verify();
    imp.setSkipFirst(true);
    QCOMPARE(imp.buttons(), (TImportButtons{true, false, false}));
    // a second sheet of the same width keeps the mapping while asked to, another width clears it
    load(imp, QStringLiteral("import/czysty.csv"));
    QCOMPARE(imp.mapping(kSurname), 3);
    QCOMPARE(imp.buttons(), (TImportButtons{true, false, false}));
    // The last argument is false here, so the mapping is dropped although the width has not
    // changed.
    QCOMPARE(imp.Load(TestEnv::fixture(QStringLiteral("import/czysty.csv")), QStringLiteral(";"), false),
             TEmployeeImport::LoadResult::Loaded);
    QCOMPARE(imp.mapping(kSurname), 0);
    imp.setMapping(kSurname, 3);
    // The mapping is to be kept, but the sheet is four columns wide after one of eight, so it is
    // cleared all the same.
    load(imp, QStringLiteral("import/bledy.csv"));
    QCOMPARE(imp.mapping(kSurname), 0);
    QCOMPARE(imp.listColumns(), 4);
}

void TestImport::windowFromLoadToClose()
{
    addDictionaries();
    const QString log = m_program->path() + QStringLiteral("/wynik.csv");
    TfImportPracownik w(*m_db, m_program->path());
    QStringList asked;
    // Stands in for the file dialogs and notes which one was wanted. It refers to locals of the
    // test, so the window must not outlive them.
    w.setFileChooser([&](bool save) {
        asked << (save ? "save" : "open");
        return save ? log : TestEnv::fixture(QStringLiteral("import/czysty.csv"));
    });
    auto* grid = w.findChild<QTableView*>("CSV");
    auto* verify = w.findChild<QPushButton*>("zweryfikuj");
    auto* start = w.findChild<QPushButton*>("rozpocznij");
    auto* save = w.findChild<QPushButton*>("zapisz");
    auto* skip = w.findChild<QCheckBox*>("pominPierwszy");
    auto list = [&w](int i) { return w.findChild<QComboBox*>(QStringLiteral("cb%1").arg(i)); };
    auto buttons = [&] { return TImportButtons{verify->isEnabled(), start->isEnabled(), save->isEnabled()}; };
    // Checks the looked-up widgets at once, before any is used, with the first and the last
    // mapping list standing for the row of sixteen.
    QVERIFY(grid && verify && start && save && skip && list(1) && list(16));
    QVERIFY(w.findChild<QCheckBox*>("nieCzysc")->isChecked());

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Import pracowników"));
    QCOMPARE(buttons(), (TImportButtons{false, false, false}));
    // Without a sheet the grid is one empty cell and not zero rows, and each list offers a single
    // entry. windowEmptySheetClearsGrid expects the same state after an empty file.
    QCOMPARE(grid->model()->columnCount(), 1);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(list(1)->count(), 1);
    QCOMPARE(list(1)->currentText(), QStringLiteral("Brak danych"));

    w.findChild<QPushButton*>("SpeedButton2")->click();
    QCOMPARE(asked, QStringList{"open"});
    QCOMPARE(buttons(), (TImportButtons{true, false, false}));
    QCOMPARE(grid->model()->rowCount(), 4);
    // Eight sheet columns and the two result columns, so the status is at index 8 and the remark
    // at index 9.
    QCOMPARE(grid->model()->columnCount(), 10);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kolumna #1"));
    QCOMPARE(grid->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Zaimportowano?"));
    QCOMPARE(grid->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Uwagi"));
    QCOMPARE(grid->horizontalHeader()->sectionSize(0), 100);
    QCOMPARE(grid->horizontalHeader()->sectionSize(8), 100);
    QCOMPARE(grid->horizontalHeader()->sectionSize(9), 200);
    QCOMPARE(grid->model()->index(2, 2).data().toString(), QStringLiteral("Nowak \"Mały\""));
    // Eight columns and the entry for no column in front. That entry makes the index in a list
    // equal to the 1-based number of the column.
    QCOMPARE(list(1)->count(), 9);

    // the user maps the lists with the keyboard and skips the header
    auto pick = [&](int i, int index) {
        list(i)->setFocus();
        for (int k = 0; k < index; ++k)
            QTest::keyClick(list(i), Qt::Key_Down);
        QCOMPARE(list(i)->currentIndex(), index);
    };
    pick(1, 1);
    pick(3, 3);
    pick(6, 4);
    QTest::mouseClick(skip, Qt::LeftButton);
    QVERIFY(skip->isChecked());
    QCOMPARE(buttons(), (TImportButtons{true, false, false}));
    verify->click();
    QCOMPARE(buttons(), (TImportButtons{false, true, true}));
    QCOMPARE(grid->model()->index(1, 8).data().toString(), QStringLiteral("Ok"));
    QCOMPARE(grid->model()->index(0, 8).data().toString(), QString());
    pick(2, 2); // a changed mapping must be verified again
    QCOMPARE(buttons(), (TImportButtons{true, false, false}));
    verify->click();
    m_msg->answerAsk(true);
    start->click();
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Operacja zakończona. Dodano wierszy: 3."));
    QCOMPARE(employees(), 3);
    save->click();
    QCOMPARE(asked, (QStringList{"open", "save"}));
    QVERIFY(ReadAll(log).startsWith("\"Kolumna #1\";"));

    // closing asks about the profile; the content survives the next showing
    m_msg->clear();
    // The yes has to be scripted before the key press, because closing asks its question before
    // the window is hidden.
    m_msg->answerAsk(true);
    grid->setFocus();
    // The key goes to the grid and not to the window, which shows that Escape closes the window
    // from a child widget too.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Pytanie"));
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Czy zapamiętać konfigurację imporu?"));
    QCOMPARE(IniFile(m_program->path() + QStringLiteral("/plenmark.ini")).readInteger("IMPORTS1", "cb6", -1),
             4);
    // The same window object is shown again, so the sheet, the mapping and the marks must still be
    // there without a new load.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(list(6)->currentIndex(), 4);
    QVERIFY(skip->isChecked());
    QCOMPARE(grid->model()->index(1, 8).data().toString(), QStringLiteral("Ok"));
    w.findChild<QPushButton*>("SpeedButton6")->click();
    QVERIFY(!w.isVisible());
}

void TestImport::readUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("ok");
    QTest::newRow("letters") << QStringLiteral("Ł;ó\r\nŻ\r\n").toUtf8()
                             << QStringList{QStringLiteral("Ł|ó"), QStringLiteral("Ż")} << true;
    // The literal is broken after the mark because the a that follows is a hex digit and would be
    // taken into the last escape.
    QTest::newRow("byte order mark left out") << QByteArray("\xEF\xBB\xBF"
                                                            "a;b\n")
                                              << QStringList{"a|b"} << true;
    QTest::newRow("broken sequence in line 2") << QByteArray("a\nb\xC3(\nc\n") << QStringList{"a"} << false;
    // C0 AF would spell a slash in two bytes. UTF-8 allows just the shortest form, so the sequence
    // counts as broken and no row is read.
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF\n") << QStringList() << false;
    // NUL is valid UTF-8, yet it is refused here just as in a Windows-1250 sheet. The explicit
    // length of 4 keeps it in the array.
    QTest::newRow("NUL byte") << QByteArray("a\n\0\n", 4) << QStringList{"a"} << false;
}

void TestImport::readUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(bool, ok);
    QList<QStringList> got;
    // The last argument switches the decoding to UTF-8. read() leaves it out and gets
    // Windows-1250.
    QCOMPARE(TEmployeeImport::ReadSheet(bytes, u';', &got, true), ok);
    QCOMPARE(joined(got), rows);
}

// An empty file loaded after a sheet: the grid no longer shows the previous sheet.
void TestImport::windowEmptySheetClearsGrid()
{
    const QString empty = m_program->path() + QStringLiteral("/pusty.csv");
    QVERIFY(WriteAll(empty, QByteArray()));
    QString next = TestEnv::fixture(QStringLiteral("import/czysty.csv"));
    TfImportPracownik w(*m_db, m_program->path());
    // The chooser captures next by reference, so giving it another path before the second click
    // makes the same button load the empty file.
    w.setFileChooser([&](bool) { return next; });
    auto* grid = w.findChild<QTableView*>("CSV");
    auto* load = w.findChild<QPushButton*>("SpeedButton2");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    load->click();
    QCOMPARE(grid->model()->rowCount(), 4);
    next = empty;
    m_msg->clear();
    load->click();
    QCOMPARE(m_msg->texts(),
             QStringList{QStringLiteral("Arkusz .CSV jest pusty: plik nie zawiera żadnego wiersza.")});
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QString());
    QVERIFY(!w.findChild<QPushButton*>("zweryfikuj")->isEnabled());
    w.findChild<QPushButton*>("SpeedButton6")->click();
}

// The skip box ticked without the mouse counts: the header line is neither verified
// nor imported as an employee.
void TestImport::windowSkipBoxWithoutMouse_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("space key") << "key";
    QTest::newRow("screen reader's toggle") << "accessible";
}

void TestImport::windowSkipBoxWithoutMouse()
{
    QFETCH(QString, how);
    addDictionaries();
    TfImportPracownik w(*m_db, m_program->path());
    w.setFileChooser([](bool) { return TestEnv::fixture(QStringLiteral("import/czysty.csv")); });
    auto* skip = w.findChild<QCheckBox*>("pominPierwszy");
    auto* verify = w.findChild<QPushButton*>("zweryfikuj");
    auto* start = w.findChild<QPushButton*>("rozpocznij");
    auto* grid = w.findChild<QTableView*>("CSV");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    LoadAndMapNumberAndSurname(w);
    verify->click(); // verified with the header line as a row
    // With the number and surname mapped, the header words are values like any others, so the line
    // passes. That is why a box that was ticked but not noticed would import the header as a
    // person.
    QCOMPARE(grid->model()->index(0, 8).data().toString(), QStringLiteral("Ok"));
    QVERIFY(start->isEnabled());

    // The two ways reach the box differently: the key needs the focus first, while the toggle
    // action comes through the accessibility interface without any key or mouse event.
    if (how == "key") {
        skip->setFocus();
        QVERIFY(skip->hasFocus());
        QTest::keyClick(skip, Qt::Key_Space);
    } else {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(skip);
        QVERIFY(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    QVERIFY(skip->isChecked());
    // The box looking ticked is not enough. The importer behind the window has to know it as well,
    // since that is what decides which rows are verified.
    QVERIFY(w.logic().skipFirst());
    QVERIFY(!start->isEnabled()); // the rows to import changed: verify again
    verify->click();
    QCOMPARE(grid->model()->index(0, 8).data().toString(), QString());
    QCOMPARE(grid->model()->index(1, 8).data().toString(), QStringLiteral("Ok"));
    m_msg->answerAsk(true);
    start->click();
    QCOMPARE(m_msg->calls.last().text, QStringLiteral("Operacja zakończona. Dodano wierszy: 3."));
    QCOMPARE(employees(), 3);
    // An empty string from row() means that no employee has the header word as a number.
    QCOMPARE(row(QStringLiteral("Numer"), QStringLiteral("SURNAME")), QString());
    w.findChild<QPushButton*>("SpeedButton6")->click();
}

// Loading and verifying a large sheet keep the event loop answering and show the
// progress window.
void TestImport::windowLargeSheetAnswers()
{
    const QString sheet = m_program->path() + QStringLiteral("/duzy.csv");
    QVERIFY(WriteAll(sheet, largeSheet()));
    TfImportPracownik w(*m_db, m_program->path());
    w.setFileChooser([&](bool) { return sheet; });
    auto* grid = w.findChild<QTableView*>("CSV");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ProgressWindows windows;
    StallWatchdog dog;
    dog.start();
    QElapsedTimer took;
    took.start();
    // The click returns after the whole load. The watchdog can therefore measure just what gets
    // through while the load itself lets events be handled.
    w.findChild<QPushButton*>("SpeedButton2")->click();
    const qint64 loadMs = took.elapsed();
    dog.stop();
    QCOMPARE(grid->model()->rowCount(), kLargeSheetLines);
    // Index 6 is the first quoted column of a generated line, so the last row shows both that the
    // sheet was read to its end and that the separators in quotes were kept as text.
    QCOMPARE(
        grid->model()->index(kLargeSheetLines - 1, 6).data().toString(),
        QStringLiteral("pole; z separatorem pole; z separatorem pole; z separatorem pole; z separatorem "));
    QVERIFY2(
        dog.maxStallMs() < TLongOperation::kShowAfterMs,
        qPrintable(QStringLiteral("longest stall %1 ms of a %2 ms load").arg(dog.maxStallMs()).arg(loadMs)));
    // Guards the check above: a watchdog that hardly ever ran would report a short stall without
    // having measured anything.
    QVERIFY(dog.pings() > 3);

    for (const auto& [list, index] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}}) {
        auto* cb = w.findChild<QComboBox*>(QStringLiteral("cb%1").arg(list));
        cb->setCurrentIndex(index);
        emit cb->activated(index);
    }
    dog.start();
    w.findChild<QPushButton*>("zweryfikuj")->click();
    dog.stop();
    // The generated sheet has 20 columns, so the status is at index 20, straight after the last of
    // them.
    QCOMPARE(grid->model()->index(kLargeSheetLines - 1, 20).data().toString(), QStringLiteral("Ok"));
    QVERIFY2(dog.maxStallMs() < TLongOperation::kShowAfterMs,
             qPrintable(QStringLiteral("longest stall %1 ms").arg(dog.maxStallMs())));
    QVERIFY(w.findChild<QPushButton*>("rozpocznij")->isEnabled());
    w.findChild<QPushButton*>("SpeedButton6")->click();
}

// "Przerwij" during a load leaves the window as it was: no sheet, or the sheet
// loaded and verified before with its marks and buttons.
void TestImport::windowLoadStopped_data()
{
    QTest::addColumn<bool>("before"); // a sheet was loaded and verified before
    QTest::newRow("first load") << false;
    QTest::newRow("over a verified sheet") << true;
}

void TestImport::windowLoadStopped()
{
    QFETCH(bool, before);
    addDictionaries();
    const QString large = m_program->path() + QStringLiteral("/duzy.csv");
    // 2000 lines are enough because the progress window is made to show at the first checkpoint,
    // so the test need not wait for the normal delay.
    QVERIFY(WriteAll(large, largeSheet(2000)));
    QString next = TestEnv::fixture(QStringLiteral("import/czysty.csv"));
    TfImportPracownik w(*m_db, m_program->path());
    w.setFileChooser([&](bool) { return next; });
    auto* grid = w.findChild<QTableView*>("CSV");
    auto* verify = w.findChild<QPushButton*>("zweryfikuj");
    auto* start = w.findChild<QPushButton*>("rozpocznij");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (before) {
        w.findChild<QPushButton*>("SpeedButton2")->click();
        auto* cb = w.findChild<QComboBox*>(QStringLiteral("cb1"));
        cb->setCurrentIndex(1);
        emit cb->activated(1);
        verify->click();
        // Just the number is mapped, so the row is faulty. These marks give the stopped load
        // something visible that it could wrongly wipe out.
        QCOMPARE(grid->model()->index(1, 8).data().toString(), QStringLiteral("Błędy")); // no surname
    }
    // Takes the text of each cell row by row, marks and remarks included. The size of the grid is
    // compared separately because the list does not hold it.
    const auto shown = [&] {
        QStringList cells;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                cells << grid->model()->index(r, c).data().toString();
        return cells;
    };
    const QStringList cellsBefore = shown();
    const TImportButtons buttonsBefore = w.logic().buttons();
    const int mappingBefore = w.logic().mapping(kIdEmployee);

    // Created after the first load and verification. Placed any earlier, it would stop those as
    // well and there would be no verified sheet to protect.
    ProgressWindows windows(true);
    windows.stop = true;
    next = large;
    m_msg->clear();
    w.findChild<QPushButton*>("SpeedButton2")->click();
    QCOMPARE(windows.shown, 1);
    QCOMPARE(m_msg->calls.size(), 0); // neither the profile question nor an error
    QCOMPARE(w.logic().loaded(), before);
    QCOMPARE(shown(), cellsBefore);
    QCOMPARE(grid->model()->rowCount(), before ? 4 : 1);
    QCOMPARE(w.logic().buttons(), buttonsBefore);
    QCOMPARE(verify->isEnabled(), buttonsBefore.verify);
    // After the earlier verification the import is on offer even with faulty rows, so the button
    // has to be enabled exactly when there was a sheet before.
    QCOMPARE(start->isEnabled(), before);
    QCOMPARE(w.logic().mapping(kIdEmployee), mappingBefore);
    m_msg->clear();
    w.findChild<QPushButton*>("SpeedButton6")->click();
}

// "Przerwij" during verification leaves no marks and nothing to import.
void TestImport::windowVerifyStopped()
{
    const QString large = m_program->path() + QStringLiteral("/duzy.csv");
    constexpr int kLines = 2000;
    QVERIFY(WriteAll(large, largeSheet(kLines)));
    TfImportPracownik w(*m_db, m_program->path());
    w.setFileChooser([&](bool) { return large; });
    auto* grid = w.findChild<QTableView*>("CSV");
    auto* verify = w.findChild<QPushButton*>("zweryfikuj");
    auto* start = w.findChild<QPushButton*>("rozpocznij");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The load has to finish before the progress hook is set, otherwise it would be stopped in
    // place of the verification.
    LoadAndMapNumberAndSurname(w);
    ProgressWindows windows(true);
    windows.stop = true;
    m_msg->clear();
    verify->click();
    QCOMPARE(windows.shown, 1);
    QCOMPARE(m_msg->calls.size(), 0);
    // Looks at the first, middle and last row: marks set before the stop have to be gone as well,
    // not just absent from the rows that were never reached.
    for (int r : {0, kLines / 2, kLines - 1})
        QCOMPARE(grid->model()->index(r, 20).data().toString(), QString());
    // Verification stays on offer so that the user can start it again, while the import remains
    // closed and no row counts as passed.
    QVERIFY(verify->isEnabled());
    QVERIFY(!start->isEnabled());
    QVERIFY(!w.logic().rowPassed(1));
    w.findChild<QPushButton*>("SpeedButton6")->click();
}

// Starts the tests under a QApplication, which the window tests need. The moc output is included
// below because a class with Q_OBJECT defined in a .cpp file has no header from which its
// meta-object code could be built.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
