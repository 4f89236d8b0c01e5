/*
 * Exports small tables with TQBExportToCSV::Write and checks the file left on disk: its exact
 * bytes, what a separate CSV reader gets back from it, and what remains in the folder after a stop
 * or a failure. The tests that write work in the root of their own TestEnv, so no file passes from
 * one to another. Stopping goes through StopAt, which makes itself the current job; the export
 * ticks it once per row, and a tick that returns true makes Write throw TJobStopped. The format
 * held to is Windows-1250 text with each cell in quotes, ";" between cells and CR LF after each
 * row.
 */
#include "LongOperation.h"
#include "QBExportToCSV.h"
#include "TestEnv.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace
{
// The running operation as the export sees it: the user presses "Przerwij" at the
// stopAt-th checkpoint.
class StopAt : public TJobControl
{
public:
    // The previous job is read in the initializer list, before the body puts this object in its
    // place. The object must therefore stay alive for as long as the export runs.
    explicit StopAt(int stopAt) : m_stopAt(stopAt), m_previous(CurrentJob()) { SetCurrentJob(this); }
    // Runs also when a failed check returns early from the test, so the current job never points
    // at a destroyed object.
    ~StopAt() override { SetCurrentJob(m_previous); }
    // The tick is counted before the comparison: 1 stops at the very first checkpoint, and a value
    // above the number of rows never stops. Afterwards ticks tells how many checkpoints were
    // reached.
    bool tick() override { return ++ticks >= m_stopAt; }
    void setStep(const QString&) override {}
    void setProgress(qint64, qint64) override {}
    int ticks = 0;

private:
    int m_stopAt;
    TJobControl* m_previous;
};
} // namespace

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
        bool quoted = false;
        // For "a""b"; the first quote opens the cell, the pair in the middle adds one quote and
        // skips its second half, and the quote before the semicolon closes. The cell reads a"b.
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
        // Text that ends with CR LF has already stored its last row and left both empty, so no
        // extra blank row appears. A last line without a line end is still kept.
        if (!row.isEmpty() || !cell.isEmpty())
            rows << (row << cell);
        return rows;
    }

    // The first row is the titles. The cells cover a separator, inner quotes, empty values and
    // Polish letters; the letter Ø has no place in Windows-1250, so the fixture also pins what is
    // written for it.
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
        // Each inner quote doubles and two more enclose the cell: one quote becomes four, and b
        // with three quotes after it ends in 3 * 2 + 1 = 7.
        QTest::newRow("quotes at the edges and in a row")
            << TQBExportToCSV::Table{{"\"", "\"\"a", "b\"\"\""}}
            << QByteArray("\"\"\"\";\"\"\"\"\"a\";\"b\"\"\"\"\"\"\"\r\n");
        QTest::newRow("empty cells") << TQBExportToCSV::Table{{"", ""}} << QByteArray("\"\";\"\"\r\n");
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
        // The cell made of quote, semicolon, quote is written as """;""". A reader that closed the
        // cell at the first inner quote would split the row there.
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
        QCOMPARE(rows.size(), table.size());
        for (const QStringList& row : rows)
            QCOMPARE(row.size(), table.first().size());
        QCOMPARE(rows, table);
    }

    void overwritesExistingFile()
    {
        TestEnv env;
        const QString out = env.root() + "/t.csv";
        // The old content is much longer than the 5 bytes written next, so a tail left from it
        // would show in the comparison.
        QVERIFY(WriteAll(out, QByteArray(1000, 'x')));
        QVERIFY(TQBExportToCSV::Write({{"A"}}, out));
        QCOMPARE(ReadAll(out), QByteArray("\"A\"\r\n"));
    }

    void unwritableTargetFails()
    {
        TestEnv env;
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
        // 20000 rows and the title row.
        QCOMPARE(bytes.count("\r\n"), 20001);
        // The four letters are sought as one run together with the closing quote, so a letter lost
        // or altered where two blocks meet lowers the count.
        QCOMPARE(bytes.count("\"\xAF\xF3\xB3\xE6\""), 20000);
        QVERIFY(bytes.endsWith("\"19999\";\"\xAF\xF3\xB3\xE6\"\r\n"));
    }

    // A stopped export leaves the earlier file byte for byte (or none) and nothing beside it.
    void stoppedLeavesEarlierFile_data()
    {
        QTest::addColumn<bool>("earlier"); // a file of that name was there before
        QTest::addColumn<int>("stopAt");   // the checkpoint "Przerwij" comes at
        QTest::newRow("no file, stopped at the first row") << false << 1;
        QTest::newRow("no file, stopped in the second block") << false << 15000;
        QTest::newRow("earlier file, stopped at the first row") << true << 1;
        // The title row ticks too, so checkpoint 20001 belongs to the last row: even an export
        // that is nearly complete has to be dropped.
        QTest::newRow("earlier file, stopped at the last row") << true << 20001;
    }
    void stoppedLeavesEarlierFile()
    {
        QFETCH(bool, earlier);
        QFETCH(int, stopAt);
        TestEnv env;
        const QString out = env.root() + "/long.csv";
        const QByteArray before("\"Nr\";\"Nazwisko\"\r\n\"1\";\"Wcze\x9Cniejszy\"\r\n");
        if (earlier)
            QVERIFY(WriteAll(out, before));
        TQBExportToCSV::Table t{{"Nr", "Nazwisko"}};
        for (int i = 0; i < 20000; ++i)
            t.append({QString::number(i), "Żółć"});
        StopAt job(stopAt);
        bool stopped = false;
        // A stop arrives as an exception and not as a false result, which is kept for files that
        // cannot be written.
        try {
            TQBExportToCSV::Write(t, out);
        } catch (const TJobStopped&) {
            stopped = true;
        }
        QVERIFY(stopped);
        // No further checkpoint is passed once one has asked to stop.
        QCOMPARE(job.ticks, stopAt);
        QCOMPARE(QFile::exists(out), earlier);
        if (earlier)
            QCOMPARE(ReadAll(out), before);
        // Hidden files are listed as well, so a leftover temporary file with a dot name would be
        // found.
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden),
                 earlier ? QStringList{"long.csv"} : QStringList{});
    }

    // Not stopped, the export passes a checkpoint per row and replaces the earlier file.
    void checkpointPerRow()
    {
        TestEnv env;
        const QString out = env.root() + "/t.csv";
        QVERIFY(WriteAll(out, QByteArray(1000, 'x')));
        // The limit is far above the three rows, so this job just counts.
        StopAt job(1000);
        QVERIFY(TQBExportToCSV::Write({{"A"}, {"1"}, {"2"}}, out));
        QCOMPARE(job.ticks, 3);
        QCOMPARE(ReadAll(out), QByteArray("\"A\"\r\n\"1\"\r\n\"2\"\r\n"));
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.csv"});
    }

    void proposedName()
    {
        QCOMPARE(TQBExportToCSV::ProposedFileName("osobowa"), QString("osobowa.csv"));
        QCOMPARE(TQBExportToCSV::ProposedFileName("Rezerwacje"), QString("Rezerwacje.csv"));
    }
};

QTEST_MAIN(TestExportToCSV)
#include "tst_exporttocsv.moc"
