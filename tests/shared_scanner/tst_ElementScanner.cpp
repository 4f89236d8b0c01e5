/*
 * Checks how bytes are cut into lines, how an element is found by its literal opening and closing
 * marks, which encoding a declaration names and how a value's bytes become text. Qt Test runs a
 * slot once for each row of the slot whose name adds `_data`, so the column names there must match
 * the QFETCH names. The element rows run twice, over a list of lines and over the same lines
 * joined into bytes, and both runs must agree on pieces and index.
 */
#include "ElementScanner.h"
#include "TestEnv.h"

#include <QtTest>

using Lines = QList<QByteArray>;

class TestElementScanner : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Lines>("lines");
        QTest::newRow("empty") << QByteArray() << Lines{};
        QTest::newRow("no end") << QByteArray("abc") << Lines{"abc"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << Lines{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << Lines{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << Lines{"a", "b", "c", "d"};
        QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\nb") << Lines{"a", "", "", "b"};
        // Only CR LF is a pair. Here the LF ends "a" and the CR then ends an empty line.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
        // "b" counts as a line though no line end stands before the Ctrl-Z; the bytes after it are
        // dropped.
        QTest::newRow("Ctrl-Z ends the file") << QByteArray("a\r\nb\x1A\r\nc\r\n") << Lines{"a", "b"};
        // Two literals, since in one the hex escape would take the a, b and c as further digits.
        QTest::newRow("Ctrl-Z first") << QByteArray("\x1A"
                                                    "abc")
                                      << Lines{};
        // The lengths are given because a QByteArray made from a plain C string stops at the first
        // NUL.
        QTest::newRow("NUL stays inside") << QByteArray("a\0b\n", 4) << Lines{QByteArray("a\0b", 3)};
        QTest::newRow("bytes stay bytes") << QByteArray("d\xf3l\r\n") << Lines{"d\xf3l"};
    }
    void splitLines()
    {
        QFETCH(QByteArray, data);
        QFETCH(Lines, lines);
        QCOMPARE(SplitLines(data), lines);
    }

    void readLines()
    {
        TestEnv env;
        // The old entry must be gone in the last comparison: a successful read replaces the list
        // instead of adding to it.
        Lines lines{"stale"};
        QVERIFY(!ReadLines(env.root() + "/missing.xml", &lines));
        QVERIFY(!ReadLines(env.root(), &lines)); // a folder is no file
        QVERIFY(WriteAll(env.root() + "/t.xml", "<a>1</a>\n<b>2</b>\n"));
        QVERIFY(ReadLines(env.root() + "/t.xml", &lines));
        QCOMPARE(lines, (Lines{"<a>1</a>", "<b>2</b>"}));
    }

    void scanElement_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("start");
        QTest::addColumn<Lines>("result");
        // Where the index stands after the call: on the line with the closing mark, or at the
        // number of lines when none is found. An index already past the end stays put, as 3 does
        // with one line.
        QTest::addColumn<int>("end");
        QTest::newRow("one line") << Lines{"x", "  <a>1,25</a>", "y"} << QByteArray("a") << 0 << Lines{"1,25"}
                                  << 1;
        QTest::newRow("not trimmed") << Lines{"<a> 7 </a>"} << QByteArray("a") << 0 << Lines{" 7 "} << 0;
        QTest::newRow("empty element") << Lines{"<a></a>"} << QByteArray("a") << 0 << Lines{""} << 0;
        QTest::newRow("close before open") << Lines{"</a>x<a>"} << QByteArray("a") << 0 << Lines{""} << 0;
        QTest::newRow("over lines") << Lines{"<p>", " <n>A</n>", " <k>B</k>", "</p>", "<p>"}
                                    << QByteArray("p") << 0 << Lines{"", " <n>A</n>", " <k>B</k>", ""} << 3;
        QTest::newRow("rest of opening line")
            << Lines{"<a>first", "second</a>"} << QByteArray("a") << 0 << Lines{"first", "second"} << 1;
        QTest::newRow("from index") << Lines{"<a>1</a>", "<a>2</a>"} << QByteArray("a") << 1 << Lines{"2"}
                                    << 1;
        QTest::newRow("negative index") << Lines{"<a>1</a>"} << QByteArray("a") << -5 << Lines{"1"} << 0;
        QTest::newRow("absent") << Lines{"<b>1</b>", "x"} << QByteArray("a") << 0 << Lines{} << 2;
        QTest::newRow("never closed")
            << Lines{"<a>x", "y", "z"} << QByteArray("a") << 0 << Lines{"x", "y", "z"} << 3;
        // A closing mark needs no opening one before it: the text in front of it on its own line
        // is the result, and the lines above are left out.
        QTest::newRow("closing only")
            << Lines{"no", "tail</a>", "more"} << QByteArray("a") << 0 << Lines{"tail"} << 1;
        QTest::newRow("case matters") << Lines{"<A>1</A>"} << QByteArray("a") << 0 << Lines{} << 1;
        QTest::newRow("attributes do not match")
            << Lines{"<tabela typ=\"C\">", "</tabela>"} << QByteArray("tabela") << 0 << Lines{""} << 1;
        QTest::newRow("blank in tag") << Lines{"<a >1</a >"} << QByteArray("a") << 0 << Lines{} << 1;
        QTest::newRow("first marks only")
            << Lines{"<a>1</a><a>2</a>"} << QByteArray("a") << 0 << Lines{"1"} << 0;
        QTest::newRow("prefix tag is another tag")
            << Lines{"<kurs_kupna_x>9</kurs_kupna_x>", "<kurs_kupna>4</kurs_kupna>"}
            << QByteArray("kurs_kupna") << 0 << Lines{"4"} << 1;
        // Nesting is not counted. The second opening mark is cut from its line like the first, and
        // the first closing mark ends the element.
        QTest::newRow("second opening inside")
            << Lines{"<a>1", "<a>2", "3</a>"} << QByteArray("a") << 0 << Lines{"1", "2", "3"} << 2;
        QTest::newRow("index past end") << Lines{"<a>1</a>"} << QByteArray("a") << 3 << Lines{} << 3;
    }
    void scanElement()
    {
        QFETCH(Lines, lines);
        QFETCH(QByteArray, tag);
        QFETCH(int, start);
        QFETCH(Lines, result);
        QFETCH(int, end);
        int i = start;
        QCOMPARE(ScanElement(lines, tag, i), result);
        QCOMPARE(i, end);

        // the same over the file's bytes, the pieces views into them
        const TLines file(lines.join("\r\n"));
        QCOMPARE(file.size(), lines.size());
        int j = start;
        const auto element = ScanElementIn(file, tag, j);
        QCOMPARE(j, end);
        // Sizes first: a failed QCOMPARE leaves the slot, so `at(k)` below stays in range.
        QCOMPARE(element.size(), result.size());
        for (qsizetype k = 0; k < result.size(); ++k)
            QCOMPARE(element.at(k).toByteArray(), result.at(k));
    }

    // A 10 MB line without a single mark is read and passed over.
    void hugeLine()
    {
        // The element shares its line with the ten million bytes before it, so both searches have
        // to cross them.
        QByteArray data(10 * 1024 * 1024, 'x');
        data += "<a>end</a>\r\n";
        const Lines lines = SplitLines(data);
        QCOMPARE(lines.size(), 1);
        int i = 0;
        QCOMPARE(ScanElement(lines, "a", i), Lines{"end"});
        i = 0;
        QVERIFY(ScanElement(lines, "b", i).isEmpty());
    }

    void declaredEncoding_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("ISO-8859-2") << Lines{"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", "<t>"}
                                    << QByteArray("ISO-8859-2");
        QTest::newRow("single quotes")
            << Lines{"<?xml version='1.0' encoding='windows-1250' ?>"} << QByteArray("windows-1250");
        QTest::newRow("none") << Lines{"<t>", "<?xml version=\"1.0\"?>"} << QByteArray();
        QTest::newRow("empty file") << Lines{} << QByteArray();
        // The declaration on the sixth line is not looked at.
        QTest::newRow("only near the top")
            << Lines{"1", "2", "3", "4", "5", "<?xml encoding=\"UTF-8\"?>"} << QByteArray();
    }
    void declaredEncoding()
    {
        QFETCH(Lines, lines);
        QFETCH(QByteArray, encoding);
        QCOMPARE(DeclaredEncoding(lines), encoding);
    }

    void decodeValue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("text");
        QTest::newRow("ISO-8859-2") << QByteArray("dolar ameryka\xf1ski") << QByteArray("ISO-8859-2")
                                    << QStringLiteral("dolar amerykański");
        // The same two letters have other bytes in each of these sets, so a mixed-up set shows.
        // The rows also vary the case of the name.
        QTest::newRow("ISO-8859-2 ą ś")
            << QByteArray("\xb1\xb6") << QByteArray("iso-8859-2") << QStringLiteral("ąś");
        QTest::newRow("windows-1250 ą ś")
            << QByteArray("\xb9\x9c") << QByteArray("WINDOWS-1250") << QStringLiteral("ąś");
        QTest::newRow("no declaration: UTF-8")
            << QByteArray("forint (W\xc4\x99gry)") << QByteArray() << QStringLiteral("forint (Węgry)");
        QTest::newRow("unknown encoding: UTF-8")
            << QByteArray("z\xc5\x82oty") << QByteArray("NO-SUCH-SET") << QStringLiteral("złoty");
        QTest::newRow("entities stay")
            << QByteArray("a &amp; b") << QByteArray() << QStringLiteral("a &amp; b");
    }
    void decodeValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, text);
        QCOMPARE(DecodeValue(value, encoding), text);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestElementScanner)
#include "tst_ElementScanner.moc"
