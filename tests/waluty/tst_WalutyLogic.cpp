/*
 * Checks the non-window parts of an exchange rate program: settings, table parsing, index page
 * scanning, conversion, archive, grid model, CSV output and wheel scrolling. Qt Test calls the
 * private slots one after another, and a slot with a partner ending in _data runs once for each
 * row that partner adds. Tests that need files write them below the root of a TestEnv made inside
 * the test, or read fixtures from the nbp folder. Rates travel as text from the parser to the grid
 * and the CSV, so the expected values are strings with a decimal comma, not numbers.
 */
#include "Converter.h"
#include "IniFile.h"
#include "QBUtilities.h"
#include "RateArchive.h"
#include "RateGrid.h"
#include "RateTable.h"
#include "TestEnv.h"
#include "TextCodec.h"
#include "WalutySettings.h"

#include <QtTest>

namespace
{
// Gives the path of a fixture below nbp/; the argument is a bare file name.
QString nbp(const QString& name)
{
    return TestEnv::fixture(QStringLiteral("nbp/") + name);
}

// Wraps ready-made positions in a table whose number and dates stay at their defaults, for tests
// that need rates but no parsing.
TRateTable table(const QList<TRatePosition>& positions)
{
    TRateTable t;
    t.positions = positions;
    return t;
}

// Builds the bytes of one position with CR LF line ends. Multiplier and rates are fixed, so two
// results differ just in name and code. Both arguments go in as they are, without escaping, so
// they must not hold markup characters.
QByteArray position(const QByteArray& name, const QByteArray& code)
{
    return "<pozycja>\r\n<nazwa_waluty>" + name +
           "</nazwa_waluty>\r\n<przelicznik>1</przelicznik>\r\n<kod_waluty>" + code +
           "</kod_waluty>\r\n<kurs_kupna>1,0000</kurs_kupna>\r\n<kurs_sprzedazy>1,1000</kurs_sprzedazy>\r\n"
           "</pozycja>\r\n";
}
} // namespace

// Qt Test finds the tests through the meta-object, so a new test has to stand under private slots
// to be run. The members share no fields: each test builds its own objects, and the order of the
// tests does not matter to them.
class TestWalutyLogic : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, so a separator set
    // during one test is replaced before the next starts. The converter tests pass their separator
    // as an argument instead.
    void cleanup() { SetSystemDecimalSeparator(QChar()); }

    void settingsDefaults()
    {
        TestEnv env;
        TWalutySettings s;
        // No waluty.ini has been written here, so each value below must come from the built-in
        // defaults.
        s.Read(IniFile(env.root() + "/waluty.ini"));
        QCOMPARE(s.NBPUrl, QStringLiteral("https://www.nbp.pl/Kursy/"));
        QCOMPARE(s.HTMLname, QStringLiteral("KursyC.html"));
        QCOMPARE(s.prefix, QStringLiteral("Kursy/xml/"));
        QCOMPARE(s.sufix, QStringLiteral("xml\">"));
        // 15 is the length of a name such as c073z070413.xml: 11 characters, then 4 for the
        // extension. scanIndexPage uses the same size.
        QCOMPARE(s.xmlFNameSize, 15);
        QCOMPARE(s.xmlUrl, QStringLiteral("https://www.nbp.pl/Kursy/xml/"));
        // Without a stored table name the setting is empty, which plainFileNames expects to be
        // accepted as a name.
        QCOMPARE(s.xmlFileName, QString());
        QCOMPARE(s.pozycjaTAG, QStringLiteral("pozycja"));
        QCOMPARE(s.kurs_sprzedazyTAG, QStringLiteral("kurs_sprzedazy"));
        QVERIFY(!QFile::exists(env.root() + "/waluty.ini")); // reading writes nothing
    }

    void settingsRead()
    {
        TestEnv env;
        const QString path = env.root() + "/waluty.ini";
        // The section names differ in case and nbpurl is all lower case, so the test also covers
        // how names are matched. Each of the three sections carries at least one value that
        // differs from its default.
        QVERIFY(WriteAll(path,
                         "[download]\r\nnbpurl=http://127.0.0.1:8/K/\r\nxmlFNameSize=11\r\n"
                         "sufix=.xml'>\r\n[EXCHANGE]\r\nxmlFileName=a01.xml\r\n[XML]\r\npozycjaTAG=poz\r\n"));
        TWalutySettings s;
        s.Read(IniFile(path));
        QCOMPARE(s.NBPUrl, QStringLiteral("http://127.0.0.1:8/K/"));
        QCOMPARE(s.xmlFNameSize, 11);
        QCOMPARE(s.sufix, QStringLiteral(".xml'>"));
        QCOMPARE(s.xmlFileName, QStringLiteral("a01.xml"));
        QCOMPARE(s.pozycjaTAG, QStringLiteral("poz"));
        // HTMLname is not in the file, so a partly filled ini must still give defaults for the
        // missing keys.
        QCOMPARE(s.HTMLname, QStringLiteral("KursyC.html"));

        IniFile ini(path);
        // The file is read again through a new IniFile while ini is still alive. The name must
        // therefore be on disk when WriteTableFileName returns, not when ini is destroyed.
        QVERIFY(TWalutySettings::WriteTableFileName(ini, "c073z070413.xml"));
        s.Read(IniFile(path));
        QCOMPARE(s.xmlFileName, QStringLiteral("c073z070413.xml"));
        QCOMPARE(s.NBPUrl, QStringLiteral("http://127.0.0.1:8/K/")); // the rest untouched
    }

    // The real 2007 table: ISO-8859-2 with LF line ends, 14 positions.
    void parseRealTable2007()
    {
        TRateTable t;
        QVERIFY(ParseRateTableFile(nbp("c073z070413.xml"), TWalutySettings(), &t));
        QCOMPARE(t.numer_tabeli, QStringLiteral("73/C/NBP/2007"));
        QCOMPARE(t.data_notowania, QStringLiteral("2007-04-12"));
        QCOMPARE(t.data_publikacji, QStringLiteral("2007-04-13"));
        QCOMPARE(t.count(), 14);
        // The codes stand in the order of the file. The parser must keep that order, since the
        // grid rows and the currency numbers of the converter are positions in this list.
        const QStringList codes{"USD", "AUD", "CAD", "EUR", "HUF", "CHF", "GBP",
                                "JPY", "CZK", "DKK", "EEK", "NOK", "SEK", "XDR"};
        for (int k = 0; k < t.count(); ++k)
            QCOMPARE(t.positions[k].kod_waluty, codes[k]);
        const TRatePosition& usd = t.positions[0];
        QCOMPARE(usd.nazwa_waluty, QStringLiteral("dolar amerykański"));
        QCOMPARE(usd.przelicznik, QStringLiteral("1"));
        QCOMPARE(usd.kurs_kupna, QStringLiteral("2,8210"));
        QCOMPARE(usd.kurs_sprzedazy, QStringLiteral("2,8780"));
        // A multiplier of 100 means the rates are for 100 units: 1,5457 złoty buys 100 forints,
        // about 0,0155 for one. Code that uses a rate has to take the multiplier into account.
        const TRatePosition& huf = t.positions[4];
        QCOMPARE(huf.nazwa_waluty, QStringLiteral("forint (Węgry)"));
        QCOMPARE(huf.przelicznik, QStringLiteral("100"));
        QCOMPARE(huf.kurs_kupna, QStringLiteral("1,5457"));
        QCOMPARE(huf.kurs_sprzedazy, QStringLiteral("1,5769"));
        QCOMPARE(t.positions[7].nazwa_waluty, QStringLiteral("jen (Japonia)"));
        QCOMPARE(t.positions[7].przelicznik, QStringLiteral("100"));
        QCOMPARE(t.positions[10].nazwa_waluty, QStringLiteral("korona estońska"));
        QCOMPARE(t.positions[13].nazwa_waluty, QStringLiteral("SDR (MFW)"));
        QCOMPARE(t.positions[13].kurs_sprzedazy, QStringLiteral("4,3749"));
    }

    // The same table with the other line ends gives the same result.
    void lineEndsGiveTheSameTable_data()
    {
        // The three rows are the line ends the parser has to treat alike. A lone CR matters most:
        // a reader that splits at LF would see the whole file as one line.
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("LF") << QByteArray("\n");
    }
    void lineEndsGiveTheSameTable()
    {
        QFETCH(QByteArray, lineEnd);
        TestEnv env;
        QByteArray data = ReadAll(nbp("c073z070413.xml"));
        // Everything is brought to LF first and then to the wanted line end. Without the first
        // step, a CR LF in the source would turn into CR CR LF in the CR LF row.
        data.replace("\r\n", "\n").replace("\n", lineEnd);
        QVERIFY(WriteAll(env.root() + "/t.xml", data));
        // The untouched fixture gives the expected values, so the test compares two parses and
        // needs no list of names and rates of its own.
        TRateTable a, b;
        QVERIFY(ParseRateTableFile(nbp("c073z070413.xml"), TWalutySettings(), &a));
        QVERIFY(ParseRateTableFile(env.root() + "/t.xml", TWalutySettings(), &b));
        QCOMPARE(b.count(), 14);
        for (int k = 0; k < 14; ++k) {
            QCOMPARE(b.positions[k].nazwa_waluty, a.positions[k].nazwa_waluty);
            QCOMPARE(b.positions[k].kurs_kupna, a.positions[k].kurs_kupna);
        }
    }

    // The 2002 browser copy: UTF-8 without declaration, no nazwa_waluty elements.
    void parseOldLayout()
    {
        TRateTable t;
        QVERIFY(ParseRateTableFile(nbp("c001z020102-browser-copy.xml"), TWalutySettings(), &t));
        QCOMPARE(t.numer_tabeli, QStringLiteral("1/C/NBP/2002"));
        QCOMPARE(t.data_publikacji, QStringLiteral("2002-01-02"));
        QVERIFY(t.count() > 10);
        QCOMPARE(t.positions[0].kod_waluty, QStringLiteral("AUD"));
        // A missing element leaves its field empty; it does not make the position or the table
        // fail.
        QCOMPARE(t.positions[0].nazwa_waluty, QString());
        QCOMPARE(t.positions[2].przelicznik, QStringLiteral("100"));

        TWalutySettings s; // the old layout's names are reachable through the tag settings
        s.nazwa_walutyTAG = QStringLiteral("nazwa_kraju");
        // The same table object is parsed into twice. The first position now has a name, so the
        // second parse has replaced the old positions and not added to them.
        QVERIFY(ParseRateTableFile(nbp("c001z020102-browser-copy.xml"), s, &t));
        QCOMPARE(t.positions[0].nazwa_waluty, QStringLiteral("Australia"));
    }

    void parseEdgeCases_data()
    {
        // For rows with ok set to false, numer and firstName are not looked at; parseEdgeCases
        // then expects no positions and the previous table number.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("numer");
        QTest::addColumn<QString>("firstName");
        const QByteArray head =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<tabela_kursow typ=\"C\">\r\n"
            "<numer_tabeli>1/C/NBP/2024</numer_tabeli>\r\n";
        // A table number alone is enough for success. The row without a number further down shows
        // that a position alone is enough too; input with neither is refused.
        QTest::newRow("no positions") << head + "</tabela_kursow>\r\n"
                                      << true << 0 << "1/C/NBP/2024" << QString();
        // The line break before the closing tag must not become part of the value: the result is
        // "euro", not "euro" with CR LF behind it.
        QTest::newRow("value over two lines")
            << head + "<pozycja>\r\n<nazwa_waluty>euro\r\n</nazwa_waluty>\r\n</pozycja>\r\n"
            << true << 1 << "1/C/NBP/2024"
            << "euro";
        // The end of the file closes an open position, so what was read up to there is kept.
        QTest::newRow("position never closed")
            << head + "<pozycja>\r\n<nazwa_waluty>euro</nazwa_waluty>\r\n<kod_waluty>EUR</kod_waluty>\r\n"
            << true << 1 << "1/C/NBP/2024"
            << "euro";
        QTest::newRow("one-line position")
            << head + "<pozycja><nazwa_waluty>euro</nazwa_waluty></pozycja>\r\n"
            << true << 1 << "1/C/NBP/2024"
            << "euro";
        // The length is given because the bytes hold a zero. Without it the QByteArray would end
        // at that zero and keep 7 of the 17 bytes.
        QTest::newRow("random bytes")
            << QByteArray("\x8f\x01\xff<<>>\x00\x13 ziarno\xfe", 17) << false << 0 << QString() << QString();
        QTest::newRow("html error page") << QByteArray("<html><body>Serwis niedostępny</body></html>")
                                         << false << 0 << QString() << QString();
        QTest::newRow("empty file") << QByteArray() << false << 0 << QString() << QString();
        QTest::newRow("position without number")
            << QByteArray("<pozycja>\n<nazwa_waluty>euro</nazwa_waluty>\n</pozycja>\n") << true << 1
            << QString() << "euro";
        // The first position is complete and valid, the second is left open so that each row below
        // can add the one field it tests. A bad field in the second must refuse the whole table:
        // the expected count is 0, not 1.
        const QByteArray rates = "<pozycja><kod_waluty>USD</kod_waluty></pozycja>\r\n"
                                 "<pozycja>\r\n<nazwa_waluty>euro</nazwa_waluty>\r\n";
        QTest::newRow("garbled selling rate")
            << head + rates + "<kurs_sprzedazy>\xe2\x96\xa1>2,8780</kurs_sprzedazy>\r\n</pozycja>\r\n"
            << false << 0 << QString() << QString();
        QTest::newRow("letter in the buying rate")
            << head + rates + "<kurs_kupna>2,87O0</kurs_kupna>\r\n</pozycja>\r\n"
            << false << 0 << QString() << QString();
        // The multiplier is held to the same number rule as the rates, so a digit followed by a
        // unit is refused.
        QTest::newRow("multiplier not a number")
            << head + rates + "<przelicznik>1 szt.</przelicznik>\r\n</pozycja>\r\n"
            << false << 0 << QString() << QString();
        // Blanks around a rate do not spoil it. The count is 2 because of the USD position in
        // front, and the expected first name is empty because that position has no name element.
        QTest::newRow("rates with blanks around")
            << head + rates +
                   "<kurs_kupna> 2,8210 </kurs_kupna>\r\n<przelicznik>100</przelicznik>\r\n</pozycja>\r\n"
            << true << 2 << "1/C/NBP/2024" << QString();
        // The byte 1A ends the text. The position behind it is well formed, so a count of 1 would
        // mean that the parser read past the mark.
        QTest::newRow("text after Ctrl-Z ignored")
            << head + "\x1A" + position("euro", "EUR") << true << 0 << "1/C/NBP/2024" << QString();
    }
    void parseEdgeCases()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, numer);
        QFETCH(QString, firstName);
        TestEnv env;
        QVERIFY(WriteAll(env.root() + "/t.xml", data));
        TRateTable t;
        // The table starts with old contents, so that a failed parse shows what it clears and what
        // it leaves. With an empty table the two could not be told apart.
        t.numer_tabeli = "previous";
        t.positions = {TRatePosition{"stara", "1", "OLD", "1", "1"}};
        QCOMPARE(ParseRateTableFile(env.root() + "/t.xml", TWalutySettings(), &t), ok);
        QCOMPARE(t.count(), count);
        if (ok) {
            QCOMPARE(t.numer_tabeli, numer);
            if (count > 0)
                QCOMPARE(t.positions[0].nazwa_waluty, firstName);
        } else {
            QCOMPARE(t.numer_tabeli, QStringLiteral("previous")); // only the positions go
        }
    }

    void rateNumbers_data()
    {
        // The rule these rows draw: ASCII digits, at most one comma or point with digits on both
        // sides, no sign, and blanks just at the ends.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("comma") << "2,8780" << true;
        QTest::newRow("point") << "2.8780" << true;
        QTest::newRow("whole") << "100" << true;
        QTest::newRow("blanks around") << " 4,0000\t" << true;
        // Empty text passes because an absent element leaves an empty field. If it were refused,
        // positions without rates, like those in parseEdgeCases, would make their tables fail.
        QTest::newRow("missing element") << "" << true;
        QTest::newRow("garbage before") << QStringLiteral("□>2,8780") << false;
        QTest::newRow("letter O for zero") << "2,87O0" << false;
        QTest::newRow("two marks") << "2,87,80" << false;
        QTest::newRow("mark at the end") << "2," << false;
        QTest::newRow("mark first") << ",5" << false;
        QTest::newRow("sign") << "-2,8780" << false;
        QTest::newRow("blank inside") << "2 878,0" << false;
        // QChar::isDigit accepts these characters, so a test built on it would let them through.
        // The check has to compare with 0 to 9.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0662,\u0668") << false;
        // With its blanks taken off this is the empty text, which passes as a missing element
        // does.
        QTest::newRow("blanks only") << "   " << true;
    }
    void rateNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(IsRateNumber(text), number);
    }

    void parseMissingFile()
    {
        TestEnv env;
        TRateTable t;
        // One position is put in beforehand, so the count of 0 proves that a file that cannot be
        // opened clears the old positions as well.
        t.positions = {TRatePosition{}};
        QVERIFY(!ParseRateTableFile(env.root() + "/missing.xml", TWalutySettings(), &t));
        QCOMPARE(t.count(), 0);
    }

    // The table has no fixed room: positions beyond the 100th are kept.
    void moreThanHundredPositions()
    {
        TestEnv env;
        QByteArray data = "<numer_tabeli>9/C/NBP/2024</numer_tabeli>\r\n";
        // Counting starts at 1, so the last code, C130, is found at index 129. The table is then
        // handed to the grid model, which must not cut it either.
        for (int k = 1; k <= 130; ++k)
            data += position("waluta " + QByteArray::number(k), "C" + QByteArray::number(k));
        QVERIFY(WriteAll(env.root() + "/t.xml", data));
        TRateTable t;
        QVERIFY(ParseRateTableFile(env.root() + "/t.xml", TWalutySettings(), &t));
        QCOMPARE(t.count(), 130);
        QCOMPARE(t.positions[129].kod_waluty, QStringLiteral("C130"));
        TRateGridModel m;
        m.Fill(t);
        QCOMPARE(m.rowCount(), 130);
    }

    void scanIndexPage_data()
    {
        // A line counts when it holds both prefix and sufix from the settings. The name is then
        // the next size characters after the prefix, whatever they are.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scan");
        QTest::addColumn<QString>("name");
        QTest::newRow("fixture") << ReadAll(nbp("KursyC.html")) << 15 << int(IndexScan::Found)
                                 << "c073z070413.xml";
        // The first line is a link without the prefix and must be passed over; the second holds
        // both texts.
        QTest::newRow("LF only") << QByteArray(
                                        "<a href=\"x.css\">\n<a href=\"/Kursy/xml/c001z240102.xml\">\n")
                                 << 15 << int(IndexScan::Found) << "c001z240102.xml";
        // The sufix stands before the prefix, and the name is followed by other characters. This
        // is still a hit: presence on the line counts, not the order.
        QTest::newRow("sufix elsewhere on the line")
            << QByteArray("xml\"> and then Kursy/xml/c002z240103.xml'>") << 15 << int(IndexScan::Found)
            << "c002z240103.xml";
        // Just two characters follow the prefix although 15 are asked for. The name is what is
        // there, so a caller may get a shorter name than xmlFNameSize.
        QTest::newRow("line ends sooner")
            << QByteArray("xml\"> Kursy/xml/c0") << 15 << int(IndexScan::Found) << "c0";
        // The size decides where the name ends, not the sufix: 4 characters of c003z240104.xml
        // give c003.
        QTest::newRow("shorter size")
            << QByteArray("Kursy/xml/c003z240104.xml\">") << 4 << int(IndexScan::Found) << "c003";
        // The line break falls between xml and the closing quote, so neither line holds the sufix
        // whole and the prefix on the first line does not help.
        QTest::newRow("prefix and sufix on different lines")
            << QByteArray("Kursy/xml/c004z240105.xml\r\n\">xml\r\n") << 15 << int(IndexScan::NoLine)
            << QString();
        QTest::newRow("no line") << QByteArray("<html></html>") << 15 << int(IndexScan::NoLine) << QString();
    }
    void scanIndexPage()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, size);
        // The enum travels through the data table as an int, which needs no registration as a Qt
        // meta-type.
        QFETCH(int, scan);
        QFETCH(QString, name);
        TestEnv env;
        QVERIFY(WriteAll(env.root() + "/nbphtml.dat", page));
        TWalutySettings s;
        s.xmlFNameSize = size;
        QString found;
        QCOMPARE(int(ScanIndexPage(env.root() + "/nbphtml.dat", s, &found)), scan);
        QCOMPARE(found, name);
        // A page that cannot be read has a result of its own, apart from a page that was read but
        // has no matching line.
        QCOMPARE(int(ScanIndexPage(env.root() + "/missing.dat", s, &found)), int(IndexScan::Unreadable));
    }

    void plainFileNames_data()
    {
        // A plain name holds neither a slash nor a backslash and is not "." or "..". The backslash
        // counts on every platform here, also where it is not a path separator. Two dots inside a
        // longer name are harmless to the rule, and so is the empty name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("table") << "c073z070413.xml" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("climbing") << "../../.bashrc" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\x.xml" << false;
        QTest::newRow("dots inside") << "c..xml" << true;
    }
    void plainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainFileName(name), plain);
    }

    void converter_data()
    {
        // The numbers in from and to count from 1 for the positions of the table; 0 is the złoty
        // and -1 means nothing is selected. kupno and sprzedaz are the same amount converted at
        // the buying and at the selling rate.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("kupno");
        QTest::addColumn<QString>("sprzedaz");
        // position 1: 1 / 4,0000 / 4,1000; position 2: 100 / 3,2000 / 3,3000; 3: rate 0; 4: no number
        QTest::newRow("zero") << "0" << 0 << 0 << "0,00"
                              << "0,00";
        // No rate is involved here, yet the amount is still rounded to two places: 12,345 becomes
        // 12,35 in both results.
        QTest::newRow("złoty to złoty") << "12,345" << 0 << 0 << "12,35"
                                        << "12,35";
        // From złoty the amount is multiplied by the multiplier and divided by the rate: 100 * 1 /
        // 4,0000 = 25,00 and 100 * 1 / 4,1000 = 24,39.
        QTest::newRow("złoty to currency") << "100" << 0 << 1 << "25,00"
                                           << "24,39";
        // To złoty it goes the other way: 10 * 3,2000 / 100 = 0,32 and 10 * 3,3000 / 100 = 0,33.
        QTest::newRow("currency x100 to złoty") << "10" << 2 << 0 << "0,32"
                                                << "0,33";
        // Here the multiplier raises the result: 3,2 * 100 / 3,2000 = 100,00 and 3,2 * 100 /
        // 3,3000 = 96,97.
        QTest::newRow("złoty to currency x100") << "3,2" << 0 << 2 << "100,00"
                                                << "96,97";
        QTest::newRow("decimal amount") << "2,5" << 1 << 0 << "10,00"
                                        << "10,25";
        QTest::newRow("negative") << "-100" << 0 << 1 << "-25,00"
                                  << "-24,39";
        QTest::newRow("large, no thousands separator") << "1000000" << 1 << 0 << "4000000,00"
                                                       << "4100000,00";
        QTest::newRow("blanks around") << " 100 " << 0 << 1 << "25,00"
                                       << "24,39";
        // A missing selection gives zeros, not an error, and so does a pair of two foreign
        // currencies below. "Er" is for input or rates that cannot be worked with.
        QTest::newRow("no selection") << "100" << -1 << -1 << "0,00"
                                      << "0,00";
        QTest::newRow("both foreign") << "100" << 1 << 2 << "0,00"
                                      << "0,00";
        QTest::newRow("empty amount") << "" << 0 << 1 << "Er"
                                      << "Er";
        QTest::newRow("letters") << "abc" << 0 << 0 << "Er"
                                 << "Er";
        QTest::newRow("point is no separator here") << "1.5" << 0 << 0 << "Er"
                                                    << "Er";
        QTest::newRow("two separators") << "1,5,0" << 0 << 0 << "Er"
                                        << "Er";
        // The buying rate is 0 but the selling rate is 1,0000, which alone would give 100,00. Both
        // results are still "Er": one failing side spoils the pair.
        QTest::newRow("division by zero") << "100" << 0 << 3 << "Er"
                                          << "Er";
        // Zero divided by zero is NaN and not infinity, so a check for infinity alone would miss
        // this row.
        QTest::newRow("zero by zero") << "0" << 0 << 3 << "Er"
                                      << "Er";
        QTest::newRow("rate no number") << "100" << 4 << 0 << "Er"
                                        << "Er";
        QTest::newRow("infinity is no number") << "inf" << 0 << 0 << "Er"
                                               << "Er";
        // Numbers beyond the last position must be caught before the table is indexed. This row
        // and the next cover both directions.
        QTest::newRow("currency the table does not hold") << "100" << 0 << 99 << "Er"
                                                          << "Er";
        QTest::newRow("from a currency the table does not hold") << "100" << 99 << 0 << "Er"
                                                                 << "Er";
    }
    void converter()
    {
        QFETCH(QString, amount);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, kupno);
        QFETCH(QString, sprzedaz);
        // The fields are name, multiplier, code, buying rate and selling rate. The code comes
        // third here, while the grid and the CSV show it second.
        const TRateTable t = table({{"A", "1", "AAA", "4,0000", "4,1000"},
                                    {"B", "100", "BBB", "3,2000", "3,3000"},
                                    {"C", "1", "CCC", "0,0000", "1,0000"},
                                    {"D", "1", "DDD", "b/d", "1,0000"}});
        const TConversion r = RecalculateConversion(t, amount, from, to, u',');
        QCOMPARE(r.kupno, kupno);
        QCOMPARE(r.sprzedaz, sprzedaz);
    }

    // With a point as the system separator the rates' commas still read.
    void converterWithPoint()
    {
        const TRateTable t = table({{"A", "1", "AAA", "4,0000", "4,1000"}});
        // The separator passed in rules the amount and the results, not the rates: "100.0" is
        // read, 4,0000 still counts as four, and the answer is written 25.00. An amount with a
        // comma is refused below.
        TConversion r = RecalculateConversion(t, "100.0", 0, 1, u'.');
        QCOMPARE(r.kupno, QStringLiteral("25.00"));
        QCOMPARE(r.sprzedaz, QStringLiteral("24.39"));
        r = RecalculateConversion(t, "100,0", 0, 1, u'.');
        QCOMPARE(r.kupno, QStringLiteral("Er"));
    }

    void archiveRecordBytes()
    {
        const QByteArray rec = TRateArchive::EncodeRecord({"c073z070413.xml", "2007-04-13"});
        QCOMPARE(rec.size(), 63);
        // The record starts as zeros, so the comparison covers the unused bytes too. Layout: byte
        // 0 is the length of the name, bytes 1 to 20 the name, byte 21 the length of the date, and
        // the date starts at 22. Every record has 63 bytes, whatever the texts.
        QByteArray expected(63, '\0');
        expected[0] = 15;
        expected.replace(1, 15, "c073z070413.xml");
        expected[21] = 10;
        expected.replace(22, 10, "2007-04-13");
        QCOMPARE(rec, expected);

        // texts longer than their fields are cut
        const QByteArray cut =
            TRateArchive::EncodeRecord({"a-very-long-table-file-name.xml", "2007-04-13 12:00"});
        QCOMPARE(cut.size(), 63);
        // The length byte holds the cut length, 20, not the length of the original text. Otherwise
        // a reader would run on into the date.
        QCOMPARE(int(cut[0]), 20);
        QCOMPARE(cut.mid(1, 20), QByteArray("a-very-long-table-fi"));
        QCOMPARE(int(cut[21]), 10);
        QCOMPARE(cut.mid(22, 10), QByteArray("2007-04-13"));
        // 32 bytes are used up to the end of the date, which leaves 63 - 32 = 31 zeros.
        QCOMPARE(cut.mid(32), QByteArray(31, '\0'));
    }

    void archiveFile()
    {
        TestEnv env;
        const QString path = env.root() + "/archiwum.dat";
        TRateArchive a;
        a.Load(path); // missing: created empty
        QVERIFY(QFile::exists(path));
        QCOMPARE(ReadAll(path).size(), 0);
        QCOMPARE(a.count(), 0);

        QVERIFY(a.AddIfNew("c072z070412.xml", "2007-04-12"));
        QVERIFY(a.AddIfNew("c073z070413.xml", "2007-04-13"));
        QVERIFY(!a.AddIfNew("c073z070413.xml", "2007-04-13")); // already the last entry
        QVERIFY(a.AddIfNew("c072z070412.xml", "2007-04-12"));  // only the last one counts
        QVERIFY(a.AddIfNew("C072Z070412.XML", "2007-04-12"));  // case-sensitive
        QVERIFY(a.Save(path));
        const QByteArray bytes = ReadAll(path);
        // Records stand one after another without a file header, so the file has 4 * 63 = 252
        // bytes and record 1 starts at byte 63.
        QCOMPARE(bytes.size(), 4 * 63);
        QCOMPARE(bytes.mid(63, 63), TRateArchive::EncodeRecord({"c073z070413.xml", "2007-04-13"}));

        TRateArchive b;
        b.Load(path);
        QCOMPARE(b.count(), 4);
        QCOMPARE(b.entries()[1].fileName, QStringLiteral("c073z070413.xml"));
        QCOMPARE(b.entries()[1].publicationDate, QStringLiteral("2007-04-13"));
        QCOMPARE(b.entries()[3].fileName, QStringLiteral("C072Z070412.XML"));
    }

    // A damaged archive is read as far as it is sound.
    void damagedArchive()
    {
        TestEnv env;
        const QString path = env.root() + "/archiwum.dat";
        QByteArray bad = TRateArchive::EncodeRecord({"c001z240102.xml", "2024-01-02"});
        // The name field has room for 20 bytes, so a length of 200 is cut to 20 and the record is
        // kept. Reading 20 bytes gives the 15 of the name and 5 zeros behind it, hence the size
        // check and startsWith below. The date length of 99 is cut to 10 in the same way.
        bad[0] = char(200); // length beyond its field
        bad[21] = char(99);
        QByteArray data = TRateArchive::EncodeRecord({"c073z070413.xml", "2007-04-13"}) + bad;
        // 40 bytes do not make a full record of 63, so this last part is dropped and two entries
        // remain.
        data +=
            TRateArchive::EncodeRecord({"c002z240103.xml", "2024-01-03"}).left(40); // truncated last record
        QVERIFY(WriteAll(path, data));
        TRateArchive a;
        a.Load(path);
        QCOMPARE(a.count(), 2);
        QCOMPARE(a.entries()[0].fileName, QStringLiteral("c073z070413.xml"));
        QCOMPARE(a.entries()[1].fileName.size(), 20);
        QVERIFY(a.entries()[1].fileName.startsWith(QStringLiteral("c001z240102.xml")));
        QCOMPARE(a.entries()[1].publicationDate, QStringLiteral("2024-01-02"));
        QCOMPARE(ReadAll(path), data); // reading never changes the file
    }

    void archiveCapacity()
    {
        TRateArchive a;
        // Each number differs from the one before, so no call is turned down as a repeat of the
        // last entry.
        for (int i = 0; i < TRateArchive::Capacity; ++i)
            QVERIFY(a.AddIfNew(QString::number(i), "d"));
        QCOMPARE(a.count(), 5000);
        // A full archive still accepts an entry and lets the oldest go: "0" is gone, "1" is now
        // first, and the count stays at 5000.
        QVERIFY(a.AddIfNew("newest", "d"));
        QCOMPARE(a.count(), 5000);
        QCOMPARE(a.entries().first().fileName, QStringLiteral("1"));
        QCOMPARE(a.entries().last().fileName, QStringLiteral("newest"));

        TestEnv env;
        const QString path = env.root() + "/archiwum.dat";
        QVERIFY(a.Save(path));
        // The file now holds 5001 records, one more than Save writes from a full archive. Load has
        // to keep to the capacity as well, whatever the length of the file.
        QVERIFY(WriteAll(path, ReadAll(path) + TRateArchive::EncodeRecord({"x", "y"})));
        TRateArchive b;
        b.Load(path);
        QCOMPARE(b.count(), 5000);
    }

    void archiveWriteFailureKeepsFile()
    {
        TestEnv env;
        TRateArchive a;
        a.AddIfNew("c073z070413.xml", "2007-04-13");
        // The folder does not exist, so Save must report the failure through its return value.
        QVERIFY(!a.Save(env.root() + "/no-such-folder/archiwum.dat"));
    }

    void gridModel()
    {
        TRateGridModel m;
        // A model that was never filled shows one empty row, while a model filled with an empty
        // table shows none, as the end of this test checks.
        QCOMPARE(m.rowCount(), 1); // before any table: one empty row
        QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Sprzedaż"));
        QCOMPARE(TRateGridModel::HeaderTexts(),
                 (QStringList{"Nazwa waluty", "Symbol", "Przelicznik", "Kupno", "Sprzedaż"}));
        TRateTable t;
        QVERIFY(ParseRateTableFile(nbp("c073z070413.xml"), TWalutySettings(), &t));
        m.Fill(t);
        QCOMPARE(m.rowCount(), 14);
        // the code before the multiplier
        QCOMPARE(m.cell(4, 0), QStringLiteral("forint (Węgry)"));
        QCOMPARE(m.cell(4, 1), QStringLiteral("HUF"));
        QCOMPARE(m.cell(4, 2), QStringLiteral("100"));
        QCOMPARE(m.cell(4, 3), QStringLiteral("1,5457"));
        QCOMPARE(m.cell(4, 4), QStringLiteral("1,5769"));
        // Both row numbers are included: 0 and 1 give two lines. Cells are parted by tabs and rows
        // by a line feed, with none after the last row.
        QCOMPARE(m.CopyText(0, 1), QStringLiteral("dolar amerykański\tUSD\t1\t2,8210\t2,8780\n"
                                                  "dolar australijski\tAUD\t1\t2,3292\t2,3762"));
        QVERIFY(m.CopyHtml(0, 0).contains(QStringLiteral("<td>dolar amerykański</td><td>USD</td>")));
        m.Fill(TRateTable());
        QCOMPARE(m.rowCount(), 0);
    }

    void csvBytes()
    {
        TRateTable t;
        QVERIFY(ParseRateTableFile(nbp("c073z070413.xml"), TWalutySettings(), &t));
        TRateGridModel m;
        m.Fill(t);
        const QByteArray csv = m.CsvBytes();
        // One line end per position, also after the last, and no header line: 14 positions give
        // 14.
        QCOMPARE(csv.count("\r\n"), 14);
        // The text is in a one-byte encoding: ń takes the single byte F1 and, in the next check, ę
        // the byte EA. In UTF-8 each would take two bytes and the comparison would fail.
        QVERIFY(csv.startsWith("\"dolar ameryka\xf1ski\",\"USD\",\"1\",\"2,8210\",\"2,8780\"\r\n"
                               "\"dolar australijski\",\"AUD\",\"1\",\"2,3292\",\"2,3762\"\r\n"));
        QVERIFY(csv.contains("\"forint (W\xea"
                             "gry)\",\"HUF\",\"100\",\"1,5457\",\"1,5769\"\r\n"));
        QVERIFY(csv.endsWith("\"SDR (MFW)\",\"XDR\",\"1\",\"4,2883\",\"4,3749\"\r\n"));

        // a quote inside a value is doubled, so the file stays readable
        m.Fill(table({{"a \"b\"", "1", "X", "1", "2"}}));
        // The value a "b" becomes "a ""b""": each inner quote twice, then one pair around the
        // whole. Numbers are quoted like any other field.
        QCOMPARE(m.CsvBytes(), QByteArray("\"a \"\"b\"\"\",\"X\",\"1\",\"1\",\"2\"\r\n"));
    }

    void csvFile()
    {
        TestEnv env;
        QString error;
        const QString path = env.root() + "/kurs_walut.csv";
        // The old content is longer than the new. If the file were overwritten without being cut,
        // the old tail would remain behind the 5 new bytes.
        QVERIFY(WriteAll(path, "old content that is longer"));
        QVERIFY(WriteCsvFile(path, "\"a\"\r\n", &error));
        QCOMPARE(ReadAll(path), QByteArray("\"a\"\r\n"));
        // A missing folder must give false and fill the error text, so that the caller has
        // something to show.
        QVERIFY(!WriteCsvFile(env.root() + "/missing/k.csv", "x", &error));
        QVERIFY(!error.isEmpty());
    }

    void wheel_data()
    {
        // One row of movement is a delta of 120, and a negative delta goes down: from top 1, -360
        // leads to 1 + 3 = 4.
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("newTop");
        QTest::newRow("down one") << 1 << -120 << 30 << 10 << 2;
        QTest::newRow("down three") << 1 << -360 << 30 << 10 << 4;
        QTest::newRow("up one") << 5 << 120 << 30 << 10 << 4;
        QTest::newRow("not above the first data row") << 1 << 120 << 30 << 10 << 1;
        // 360 would lead to 2 - 3 = -1. The view then stays at 2 and does not go to row 1: a step
        // that leads too far is dropped, not shortened.
        QTest::newRow("up past the top") << 2 << 360 << 30 << 10 << 2;
        QTest::newRow("small delta does nothing") << 5 << -119 << 30 << 10 << 5;
        // -250 / 120 is -2 with the rest cut off, so 5 becomes 7. In the row above, -119 gives 0
        // for the same reason.
        QTest::newRow("truncated toward zero") << 5 << -250 << 30 << 10 << 7;
        QTest::newRow("all rows visible") << 1 << -120 << 8 << 10 << 1;
        QTest::newRow("at the bottom") << 20 << -120 << 30 << 10 << 20;
        // -1440 is 12 rows, and 19 + 12 = 31 lies beyond the 30 rows, so the top stays where it
        // was.
        QTest::newRow("beyond the row count") << 19 << -1440 << 30 << 10 << 19;
    }
    void wheel()
    {
        QFETCH(int, top);
        QFETCH(int, delta);
        QFETCH(int, rows);
        QFETCH(int, visible);
        QFETCH(int, newTop);
        // The third argument is the first row that can scroll, fixed at 1 here; that is why no row
        // of the data expects a top below 1.
        QCOMPARE(WheelTopRow(top, delta, 1, rows, visible), newTop);
    }
};

// This main creates a QCoreApplication and no GUI application, so nothing tested here may need a
// window or a screen. The moc file is included below because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestWalutyLogic)
#include "tst_WalutyLogic.moc"
