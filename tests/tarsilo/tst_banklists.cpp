/*
 * Checks the code that turns bank and branch XML lists into table rows and hands those rows on as
 * search results, clipboard text and CSV. The parser tests read fixture files, while the search,
 * copy and CSV tests work on a small table built in memory. The download tests fetch from a local
 * HTTP server into a folder of their own and compare the files there with what was served or
 * stored before. They hold the code to one rule: a stored list gives way to a good answer and to
 * nothing else, and a failed fetch of one list does not hold back the other. The number in
 * brackets at the end of a status message tells which step failed.
 */
#include "BankLists.h"

#include "LocalHttpServer.h"
#include "TestEnv.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace
{
QString fixture(const char* name)
{
    return TestEnv::fixture(QStringLiteral("banki/") + QLatin1String(name));
}

// Each row has eight cells in the order of the list headers, from the bank number to the notes.
// The search cases count on these positions: row 2 has quotes in its notes, rows 2 and 3 share
// "Bank Spółdzielczy w", and rows 1 and 3 end in an empty cell. Reordering or inserting rows
// shifts the expected results below.
QList<QStringList> sampleRows()
{
    return {
        {"1010", "10100000", "1", "Narodowy Bank Polski", "ul. Świętokrzyska 11/21", "00-919", "Warszawa",
         "bank centralny"},
        {"1050", "10500009", "5", "ING Bank Śląski S.A.", "ul. Sokolska 34", "40-086", "Katowice", ""},
        {"8944", "89440006", "8944", "Bank Spółdzielczy w Żyrardowie", "ul. Armii Krajowej 6", "96-300",
         "Żyrardów", "zrzeszony w \"SGB-Bank S.A.\""},
        {"8786", "87860004", "8786", "Bank Spółdzielczy w Łęcznej", "ul. Bogdanowicza 10", "21-010", "Łęczna",
         ""},
    };
}
} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table from which the slot of the same name is run once per row.
class TestBankLists : public QObject
{
    Q_OBJECT
private slots:
    void parsesBankList();
    void parsesBranchList();
    void listWithoutRecordsHasOneEmptyRow();
    void missingFileFails();
    void lineEndsAreMended_data();
    void lineEndsAreMended();
    void formats();
    void search_data();
    void search();
    void copyText();
    void csv();
    void csvWriteFailureKeepsNothingHalfWritten();
    void downloadUrlSetting();
    void downloadReplacesListsAfterSuccess();
    void failedBankListStillFetchesBranches();
    void failedBranchList();
    void refusedAnswerKeepsTheList_data();
    void refusedAnswerKeepsTheList();
    void emptyAddressFails();
    void missingDownloadFolder();
};

// Compares whole rows where the cell layout matters and single cells where one rule is at stake,
// so a field that slips into the neighbouring column shows up in row 0 or row 13.
void TestBankLists::parsesBankList()
{
    TBankList list;
    QVERIFY(ParseBankList(fixture("plbanki.xml"), TBankListKind::Banki, &list));
    QCOMPARE(list.date, QStringLiteral("2024-03-15"));
    QCOMPARE(list.rows.size(), 15);
    QCOMPARE(list.rows[0], QStringList({"1010", "10100000", "1", "Narodowy Bank Polski",
                                        "ul. Świętokrzyska 11/21", "00-919", "Warszawa", "bank centralny"}));
    // ISO-8859-2 decoded by the file's declaration
    QCOMPARE(list.rows[3][3], QStringLiteral("ING Bank Śląski S.A."));
    // entities are not decoded
    QCOMPARE(list.rows[9][7], QStringLiteral("Ernst &amp; Young - biegły rewident"));
    // a missing field gives an empty cell, the others are filled
    QCOMPARE(list.rows[13], QStringList({"9484", "94840007", "9484", "Bank Spółdzielczy w Brodnicy",
                                         "ul. Sądowa 5", "", "Brodnica", "bez kodu pocztowego"}));
}

// The branch list goes through the same function with the other kind. The first and last of 3000
// records are probed, so a record lost or doubled on the way shows in the count or in the name "nr
// 3000" at index 2999.
void TestBankLists::parsesBranchList()
{
    TBankList list;
    QVERIFY(ParseBankList(fixture("ploddzialy.xml"), TBankListKind::Oddzialy, &list));
    QCOMPARE(list.date, QStringLiteral("2024-03-18"));
    QCOMPARE(list.rows.size(), 3000);
    QCOMPARE(list.rows[0][3], QStringLiteral("I Oddział w mieście Łódź nr 1"));
    QCOMPARE(list.rows[2999][0].size(), 8);
    QCOMPARE(list.rows[2999][3], QStringLiteral("V Oddział w mieście Suwałki nr 3000"));
}

// A list with a date but no records is still a success. It yields one row of eight empty cells
// instead of no rows, so code that shows the list has a row to work with. Qt compares a null and
// an empty string as equal, so either passes here.
void TestBankLists::listWithoutRecordsHasOneEmptyRow()
{
    TBankList list;
    QVERIFY(ParseBankList(fixture("plbanki_pusta.xml"), TBankListKind::Banki, &list));
    QCOMPARE(list.date, QStringLiteral("2024-01-02"));
    QCOMPARE(list.rows, QList<QStringList>({QStringList(8, QString())}));
}

void TestBankLists::missingFileFails()
{
    TBankList list;
    // The marker is set beforehand to show that a failed parse leaves the caller's list as it was,
    // rather than clearing it first.
    list.date = QStringLiteral("bez zmian");
    QVERIFY(!ParseBankList(fixture("nie_ma.xml"), TBankListKind::Banki, &list));
    QCOMPARE(list.date, QStringLiteral("bez zmian"));
}

void TestBankLists::lineEndsAreMended_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("\r");
}

// The same list has to give the same 15 records whichever way its lines end. The fixture's line
// feeds are swapped for the line end under test, so the "LF" row parses the text unchanged.
void TestBankLists::lineEndsAreMended()
{
    QFETCH(QByteArray, lineEnd);
    TestEnv env;
    QByteArray data = ReadAll(fixture("plbanki.xml"));
    data.replace("\n", lineEnd);
    const QString path = env.root() + QStringLiteral("/plbanki.xml");
    // The byte 0x1A (Ctrl-Z) ends the text for the parser. The complete record put behind it would
    // be a sixteenth row if reading went on, so the count of 15 proves the stop and the last row's
    // city proves that nothing before it was cut.
    QVERIFY(WriteAll(path, data + "\x1a" + "<bank><NRBANKU>9999</NRBANKU></bank>"));
    TBankList list;
    QVERIFY(ParseBankList(path, TBankListKind::Banki, &list));
    QCOMPARE(list.rows.size(), 15); // nothing after Ctrl-Z
    QCOMPARE(list.rows[14][6], QStringLiteral("Łęczna"));
}

// Headers and widths are parallel lists of eight: index 3, "Nazwa", is 234 wide in both kinds. The
// two formats differ in the first three widths and the first two headers, since the branch list
// opens with the branch number.
void TestBankLists::formats()
{
    const TBankListFormat& b = BankListFormat(TBankListKind::Banki);
    QCOMPARE(b.headers,
             QStringList({"Nr Banku", "Nr Centrali", "ID", "Nazwa", "Adres", "Kod", "Miasto", "Inne"}));
    QCOMPARE(b.widths, QList<int>({49, 82, 62, 234, 177, 62, 146, 256}));
    const TBankListFormat& o = BankListFormat(TBankListKind::Oddzialy);
    QCOMPARE(o.headers,
             QStringList({"Nr Oddziału", "Nr Banku", "ID", "Nazwa", "Adres", "Kod", "Miasto", "Inne"}));
    QCOMPARE(o.widths, QList<int>({85, 52, 51, 234, 177, 62, 146, 256}));
    QCOMPARE(o.fileName, QByteArray("ploddzialy.xml"));
}

// "from" is the first row looked at, itself included, and "found" is the zero-based index of the
// first match, or -1.
void TestBankLists::search_data()
{
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("lower a-z finds capitals") << "narodowy bank" << 0 << 0;
    // Row 0 also contains "bank" but lies before the start, so row 1, "ING Bank Śląski", is the
    // answer.
    QTest::newRow("next from a later row") << "bank" << 1 << 1;
    QTest::newRow("name before city") << "spółdzielczy" << 0 << 2;
    QTest::newRow("lower Polish letter finds its capital") << "łęczna" << 0 << 3;
    QTest::newRow("capital Polish letters find small ones") << "SPÓŁDZIELCZY W ŻYRARDOWIE" << 0 << 2;
    QTest::newRow("Polish capital as written") << "Łęczna" << 0 << 3;
    // The cells of a row are matched as one text with bars between them, the name directly
    // followed by the address. Row 3 reads "...w Łęcznej|ul. Bogdanowicza 10", so the sought text
    // spans the border of the two cells.
    QTest::newRow("across fields through |") << "cznej|ul. bog" << 0 << 3;
    // The leading bar matters: it matches because another field stands before the numbers,
    // although they are the first cells of the row itself.
    QTest::newRow("code, id, numbers at the end") << "|8786|87860004|8786" << 0 << 3;
    QTest::newRow("quotes are plain text") << "\"sgb" << 0 << 2;
    QTest::newRow("not found") << "Bank Anglii" << 0 << -1;
    // The table has four rows, 0 to 3, so a start at 4 leaves nothing to look at and must give -1
    // rather than read past the end.
    QTest::newRow("nothing after the last row") << "bank" << 4 << -1;
}

void TestBankLists::search()
{
    QFETCH(QString, sought);
    QFETCH(int, from);
    QFETCH(int, found);
    QCOMPARE(FindBankRow(sampleRows(), sought, from), found);
}

// The arguments 1 and 2 take rows 1 and 2 of the table. Cells are parted by tabs and each row ends
// in a line feed, the last one too; an empty last cell therefore leaves a tab right before the
// line feed, as in the ING row.
void TestBankLists::copyText()
{
    QList<QPair<int, int>> progress;
    // The callback gets a count that starts at 1 and the total, so two rows report 1 of 2 and then
    // 2 of 2.
    const QString text = BankCopyText(sampleRows(), 1, 2, [&progress](int k, int n) {
        progress.append({k, n});
    });
    QCOMPARE(text, QStringLiteral(
                       "1050\t10500009\t5\tING Bank Śląski S.A.\tul. Sokolska 34\t40-086\tKatowice\t\n"
                       "8944\t89440006\t8944\tBank Spółdzielczy w Żyrardowie\tul. Armii Krajowej 6\t96-300\t"
                       "Żyrardów\tzrzeszony w \"SGB-Bank S.A.\"\n"));
    QCOMPARE(progress, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
}

// Each cell is quoted, even an empty one, a quote inside a cell is doubled, and rows end in CR LF.
// The cell ending in S.A." thus closes with three quotes: two for the doubled one and one for the
// end of the cell.
void TestBankLists::csv()
{
    const QByteArray data = BankCsv(sampleRows().mid(1, 2));
    const QByteArray expected = EncodeText(
        QStringLiteral(
            "\"1050\",\"10500009\",\"5\",\"ING Bank Śląski S.A.\",\"ul. Sokolska 34\",\"40-086\","
            "\"Katowice\",\"\"\r\n"
            "\"8944\",\"89440006\",\"8944\",\"Bank Spółdzielczy w Żyrardowie\",\"ul. Armii Krajowej 6\","
            "\"96-300\",\"Żyrardów\",\"zrzeszony w \"\"SGB-Bank S.A.\"\"\"\r\n"),
        "WINDOWS-1250");
    QCOMPARE(data, expected);
    // The expected text above goes through EncodeText, so a wrong table there could cancel out.
    // These raw bytes, 8C for Ś and B9 for ą, check the code page on their own.
    QVERIFY(data.contains("\x8c"
                          "l\xb9sk")); // "Śląsk" in Windows-1250
}

void TestBankLists::csvWriteFailureKeepsNothingHalfWritten()
{
    TestEnv env;
    QString error;
    // The parent folders do not exist, so the file cannot be created: the call returns false and
    // fills in a reason.
    QVERIFY(!WriteBankCsv(env.root() + QStringLiteral("/nie/ma/lista.csv"), sampleRows(), &error));
    QVERIFY(!error.isEmpty());
    const QString path = env.root() + QStringLiteral("/lista.csv");
    // An older file is put in place to show that a good write replaces the content as a whole and
    // does not append to it.
    QVERIFY(WriteAll(path, "stara"));
    QVERIFY(WriteBankCsv(path, sampleRows(), &error));
    QCOMPARE(ReadAll(path), BankCsv(sampleRows()));
}

void TestBankLists::downloadUrlSetting()
{
    TestEnv env;
    const QString ini = env.root() + QStringLiteral("/banki.ini");
    // With no ini file there is no address, and the result is an empty string rather than an
    // error.
    QCOMPARE(ReadDownloadUrl(ini), QString());
    QVERIFY(WriteAll(ini, "[download]\r\ndownloadurl=http://127.0.0.1:1/listy/\r\n"));
    QCOMPARE(ReadDownloadUrl(ini), QStringLiteral("http://127.0.0.1:1/listy/"));
}

// On success the status callback stays silent. The file names are appended straight to the
// address, which is why it ends in a slash, and the bank list is asked for before the branch list.
void TestBankLists::downloadReplacesListsAfterSuccess()
{
    TestEnv env;
    const QString dl = env.root() + QStringLiteral("/download");
    QDir().mkpath(dl);
    QVERIFY(WriteAll(dl + QStringLiteral("/plbanki.xml"), "stara lista"));
    LocalHttpServer server;
    server.route("/listy/plbanki.xml", ReadAll(fixture("plbanki.xml")));
    server.route("/listy/ploddzialy.xml", ReadAll(fixture("ploddzialy.xml")));
    QStringList status;
    QVERIFY(DownloadBankLists(server.base() + QStringLiteral("listy/"), dl,
                              [&status](const QString& s) { status << s; }));
    QVERIFY(status.isEmpty());
    QCOMPARE(server.paths(), QList<QByteArray>({"/listy/plbanki.xml", "/listy/ploddzialy.xml"}));
    QCOMPARE(ReadAll(dl + QStringLiteral("/plbanki.xml")), ReadAll(fixture("plbanki.xml")));
    QCOMPARE(ReadAll(dl + QStringLiteral("/ploddzialy.xml")), ReadAll(fixture("ploddzialy.xml")));
    // Exactly the two lists may remain, so a temporary file left behind by a successful download
    // also fails the test.
    QCOMPARE(QDir(dl).entryList(QDir::Files), QStringList({"plbanki.xml", "ploddzialy.xml"}));
}

// The server has no route for the bank list. That fetch fails with message 5 and the old file
// survives, yet the branch list is still asked for and stored, and the overall result is false.
void TestBankLists::failedBankListStillFetchesBranches()
{
    TestEnv env;
    const QString dl = env.root() + QStringLiteral("/download");
    QDir().mkpath(dl);
    QVERIFY(WriteAll(dl + QStringLiteral("/plbanki.xml"), "stara lista"));
    LocalHttpServer server;
    server.route("/ploddzialy.xml", "<oddzial></oddzial>");
    QStringList status;
    QVERIFY(!DownloadBankLists(server.base(), dl, [&status](const QString& s) { status << s; }));
    QCOMPARE(status, QStringList({"Nastąpił błąd podczas pobierania listy banków z Internetu (5)"}));
    QCOMPARE(ReadAll(dl + QStringLiteral("/plbanki.xml")), QByteArray("stara lista"));
    QVERIFY(!QFile::exists(dl + QStringLiteral("/plbanki.xml.tmp"))); // the failed download is not kept
    QCOMPARE(ReadAll(dl + QStringLiteral("/ploddzialy.xml")), QByteArray("<oddzial></oddzial>"));
}

// The reverse case: the bank list has already arrived and stays on disk, while the broken-off
// branch list gives message 9. There was no branch file before, so none may appear from the
// partial body.
void TestBankLists::failedBranchList()
{
    TestEnv env;
    const QString dl = env.root() + QStringLiteral("/download");
    QDir().mkpath(dl);
    LocalHttpServer server;
    server.route("/plbanki.xml", "<bank></bank>");
    LocalHttpServer::Route cut;
    cut.body = "<oddzial>";
    cut.mode = LocalHttpServer::CutShort;
    server.route("/ploddzialy.xml", cut);
    QStringList status;
    QVERIFY(!DownloadBankLists(
        server.base(), dl, [&status](const QString& s) { status << s; }, 5000));
    QCOMPARE(status, QStringList({"Nastąpił błąd podczas pobierania listy banków z Internetu (9)"}));
    QVERIFY(QFile::exists(dl + QStringLiteral("/plbanki.xml")));
    QVERIFY(!QFile::exists(dl + QStringLiteral("/ploddzialy.xml")));
}

void TestBankLists::refusedAnswerKeepsTheList_data()
{
    QTest::addColumn<bool>("banks"); // the refused answer is the bank list's, else the branch list's
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("message");
    // Two lists times three bad bodies make six rows. A refused bank list must report 5, a refused
    // branch list 9.
    for (bool banks : {true, false}) {
        const char* which = banks ? "banks" : "branches";
        const int message = banks ? 5 : 9;
        QTest::addRow("%s, empty answer", which) << banks << QByteArray() << message;
        QTest::addRow("%s, blank lines", which) << banks << QByteArray("\r\n\r\n") << message;
        QTest::addRow("%s, error page", which)
            << banks << QByteArray("<html><body>Serwis niedostępny</body></html>") << message;
    }
}

// An answer that holds no list is a failed download: the stored list stays byte
// for byte, nothing is left beside it, the other list is still replaced.
void TestBankLists::refusedAnswerKeepsTheList()
{
    QFETCH(bool, banks);
    QFETCH(QByteArray, body);
    QFETCH(int, message);
    TestEnv env;
    const QString dl = env.root() + QStringLiteral("/download");
    QDir().mkpath(dl);
    const QByteArray oldBanks = ReadAll(fixture("plbanki.xml"));
    const QByteArray oldBranches = ReadAll(fixture("ploddzialy.xml"));
    QVERIFY(WriteAll(dl + QStringLiteral("/plbanki.xml"), oldBanks));
    QVERIFY(WriteAll(dl + QStringLiteral("/ploddzialy.xml"), oldBranches));
    const QByteArray newBanks = ReadAll(fixture("plbanki_pusta.xml")); // a date, no records: a list
    // A single record with no date is enough to count as a list.
    const QByteArray newBranches = "<oddzial><NRODDZIALU>7</NRODDZIALU></oddzial>";
    LocalHttpServer server;
    server.route("/plbanki.xml", banks ? body : newBanks);
    server.route("/ploddzialy.xml", banks ? newBranches : body);
    QStringList status;
    QVERIFY(!DownloadBankLists(server.base(), dl, [&status](const QString& s) { status << s; }));
    // One message in all: the list that was accepted reports nothing.
    QCOMPARE(status, QStringList({BankStatusMessage(message)}));
    QCOMPARE(ReadAll(dl + QStringLiteral("/plbanki.xml")), banks ? oldBanks : newBanks);
    QCOMPARE(ReadAll(dl + QStringLiteral("/ploddzialy.xml")), banks ? newBranches : oldBranches);
    QCOMPARE(QDir(dl).entryList(QDir::Files), QStringList({"plbanki.xml", "ploddzialy.xml"}));
}

// Without an address both fetches fail in turn, one message each. The second coming from the
// branch list shows that the first failure does not end the run.
void TestBankLists::emptyAddressFails()
{
    TestEnv env;
    const QString dl = env.root() + QStringLiteral("/download");
    QDir().mkpath(dl);
    QStringList status;
    QVERIFY(!DownloadBankLists(QString(), dl, [&status](const QString& s) { status << s; }));
    QCOMPARE(status.size(), 2);
    QCOMPARE(status.last(), QStringLiteral("Nastąpił błąd podczas pobierania listy banków z Internetu (9)"));
}

// A missing folder is noticed before anything is fetched: there is one message, number 7, the
// server sees no request, and the folder is not created on the quiet.
void TestBankLists::missingDownloadFolder()
{
    TestEnv env;
    LocalHttpServer server;
    server.route("/plbanki.xml", "<bank></bank>");
    QStringList status;
    QVERIFY(!DownloadBankLists(server.base(), env.root() + QStringLiteral("/download"),
                               [&status](const QString& s) { status << s; }));
    QCOMPARE(status, QStringList({"Nastąpił błąd podczas zapisywania listy banków na dysku twardym (7)"}));
    QVERIFY(server.requests.isEmpty());
    QVERIFY(!QFile::exists(env.root() + QStringLiteral("/download")));
}

// This main creates a QCoreApplication, enough for the network code's events without a display.
// The moc output has to be included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestBankLists)
#include "tst_banklists.moc"
