/*
 * Writes small tables with TQBExportToCSV into a temporary folder and judges the result by the
 * bytes on disk. Most checks compare those bytes with a stored file or a literal. One goes the
 * other way: it decodes the file from Windows-1250 and takes it apart with a CSV reader written
 * here, so the quoting is proved by a second reading and not by the writer's own rules. Each test
 * that writes makes its own TestEnv, so no file is shared between tests.
 */
#include "QBExportToCSV.h"
#include "TestEnv.h"
#include "TextCodec.h"

#include <QFile>
#include <QTest>

class TestExportToCSV : public QObject
{
    Q_OBJECT

    // A reader by the common CSV rule (separator ";"): a cell in quotes ends at a
    // quote that is not doubled; a doubled quote inside stands for one quote.
    static QList<QStringList> readCsv(const QString& text)
    {
        QList<QStringList> rows;
        QStringList row;
        QString cell;
        // The one piece of state: inside quotes, separators and line ends are plain text. For
        // "a""b";c the second quote is followed by another, so both are consumed as one and the
        // cell goes on; the quote before the semicolon has no partner and closes it.
        bool quoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (quoted) {
                if (c != u'"')
                    cell += c;
                else if (i + 1 < text.size() && text.at(i + 1) == u'"')
                    cell += text.at(++i);
                else
                    quoted = false;
            } else if (c == u'"') {
                quoted = true;
            } else if (c == u';') {
                row << cell;
                cell.clear();
            } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                row << cell;
                rows << row;
                row.clear();
                cell.clear();
                ++i;
            } else {
                cell += c;
            }
        }
        // Text that ends with a line end leaves both empty and adds no row; a last line without
        // one is still returned.
        if (!row.isEmpty() || !cell.isEmpty())
            rows << (row << cell);
        return rows;
    }

    // Covers a separator inside a cell, quotes inside a cell and empty cells, with Polish letters
    // throughout. The letter Ø has no place in Windows-1250, so the stored file also settles what
    // is written for it.
    static TQBExportToCSV::Table personnel()
    {
        return {{"Nr ewid.", "Nazwisko", "NIP", "Dział", "Stanowisko", "Lokalizacja"},
                {"002", "Kowalska Łucja", "", "Sprzedaż; eksport", "Kierownik", "Øster Łódź"},
                {"001", "Nowak \"Mały\" Jan", "123-456-78-90", "Księgowość", "Główny księgowy", "Kraków"},
                {"003", "Zięba Paweł", "", "", "", ""}};
    }

private slots:
    void personnelListByteForByte()
    {
        TestEnv env;
        const QString out = env.root() + "/osobowa.csv";
        QVERIFY(TQBExportToCSV::Write(personnel(), out));
        QCOMPARE(ReadAll(out), ReadAll(TestEnv::fixture("csv/osobowa.csv")));
    }

    void lines_data()
    {
        QTest::addColumn<TQBExportToCSV::Table>("table");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("title line only")
            << TQBExportToCSV::Table{{"Nr ewid.", "Nazwisko"}} << QByteArray("\"Nr ewid.\";\"Nazwisko\"\r\n");
        QTest::newRow("one column") << TQBExportToCSV::Table{{"A"}, {"1"}}
                                    << QByteArray("\"A\"\r\n\"1\"\r\n");
        QTest::newRow("semicolon unchanged, quote doubled")
            << TQBExportToCSV::Table{{"a;b", "say \"x\""}} << QByteArray("\"a;b\";\"say \"\"x\"\"\"\r\n");
        // Each inner quote is doubled and then the cell is wrapped. A single quote becomes four,
        // and b with three quotes after it ends in seven: six doubled ones and the closing one.
        QTest::newRow("quotes at the edges and in a row")
            << TQBExportToCSV::Table{{"\"", "\"\"a", "b\"\"\""}}
            << QByteArray("\"\"\"\";\"\"\"\"\"a\";\"b\"\"\"\"\"\"\"\r\n");
        QTest::newRow("empty cells") << TQBExportToCSV::Table{{"", ""}} << QByteArray("\"\";\"\"\r\n");
        // A table without rows is no failure: Write must return true and leave an empty file.
        QTest::newRow("no table") << TQBExportToCSV::Table{} << QByteArray();
    }
    void lines()
    {
        QFETCH(TQBExportToCSV::Table, table);
        QFETCH(QByteArray, expected);
        TestEnv env;
        const QString out = env.root() + "/t.csv";
        QVERIFY(TQBExportToCSV::Write(table, out));
        QCOMPARE(ReadAll(out), expected);
    }

    // The file as a spreadsheet reads it: quoted cells, a doubled quote standing for
    // one, ";" and line ends inside quotes belonging to the cell. Every row comes back
    // whole, with as many cells as the title row.
    void readBackByTheQuoteRule()
    {
        const TQBExportToCSV::Table table{
            {"Nr ewid.", "Nazwisko", "Firma", "Uwagi"},
            {"001", "Nowak", "PPHU \"Kowalski\"", "ostatnia"},
            {"002", "\"Ala\"", "\"\"", "\";\""},
            {"003", "Żółć", "A \"B\"; C", "dwie\r\nlinie"},
            {"", "", "", "\""},
        };
        TestEnv env;
        const QString out = env.root() + "/firmy.csv";
        QVERIFY(TQBExportToCSV::Write(table, out));
        const QList<QStringList> rows = readCsv(DecodeText(ReadAll(out), "WINDOWS-1250"));
        // Row count and row widths are compared before the contents, so a cell that was split by
        // its separator or line end shows up as that.
        QCOMPARE(rows.size(), table.size());
        for (const QStringList& row : rows)
            QCOMPARE(row.size(), table.first().size());
        QCOMPARE(rows, table);
    }

    void overwritesExistingFile()
    {
        TestEnv env;
        const QString out = env.root() + "/t.csv";
        // The old content is 1000 bytes and the new is 5, so any tail left from the old file would
        // show.
        QVERIFY(WriteAll(out, QByteArray(1000, 'x')));
        QVERIFY(TQBExportToCSV::Write({{"A"}}, out));
        QCOMPARE(ReadAll(out), QByteArray("\"A\"\r\n"));
    }

    void unwritableTargetFails()
    {
        TestEnv env;
        // A missing parent folder is a failure; Write is not expected to create it.
        QVERIFY(!TQBExportToCSV::Write({{"A"}}, env.root() + "/no/such/folder/t.csv"));
        QVERIFY(!TQBExportToCSV::Write({{"A"}}, env.root())); // a folder
    }

    void longListInBlocks()
    {
        // Several encoding blocks: the line ends and Polish letters survive the joins.
        TestEnv env;
        TQBExportToCSV::Table t{{"Nr", "Nazwisko"}};
        for (int i = 0; i < 20000; ++i)
            t.append({QString::number(i), "Żółć"});
        const QString out = env.root() + "/long.csv";
        QVERIFY(TQBExportToCSV::Write(t, out));
        const QByteArray bytes = ReadAll(out);
        // The title row and 20000 data rows each end in one line end. The four bytes below are
        // Żółć in Windows-1250, so a letter lost or changed at a join would lower the second
        // count.
        QCOMPARE(bytes.count("\r\n"), 20001);
        QCOMPARE(bytes.count("\"\xAF\xF3\xB3\xE6\""), 20000);
        QVERIFY(bytes.endsWith("\"19999\";\"\xAF\xF3\xB3\xE6\"\r\n"));
    }

    void proposedName()
    {
        // The extension is added and the case of the name is kept.
        QCOMPARE(TQBExportToCSV::ProposedFileName("osobowa"), QString("osobowa.csv"));
        QCOMPARE(TQBExportToCSV::ProposedFileName("Rezerwacje"), QString("Rezerwacje.csv"));
    }
};

QTEST_MAIN(TestExportToCSV)
#include "tst_exporttocsv.moc"
