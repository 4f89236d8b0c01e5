/*
 * Lays out small XML templates with the report engine and checks the resulting document: the texts
 * of each page, item rectangles, clip flags, listed overflows and the saved PDF. Most tests take
 * the same path: loadData parses the template, setSource and setValues connect rows and values,
 * and run returns the document, or nothing together with an error text. The sources are handed
 * over as pointers and the callbacks read their current row, so both have to live until run
 * returns. Where wrapReport supplies the frame, item 0 of a page is its header, and body items
 * start at 20 mm from the top.
 */
#include "ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace reports;

namespace
{

// Page header, footer and a 277 mm - 20 mm body on portrait A4 with 10 mm margins.
QByteArray wrapReport(const QByteArray& bands, const QByteArray& reportAttrs = {})
{
    // The header and footer texts carry the page number, so an expected page begins with H1 and
    // ends with "Strona 1". On A4 portrait the body runs from 20 to 277 mm, 257 mm in all, which
    // the page break cases count on.
    return "<report " + reportAttrs +
           ">\n"
           "<pageheader height='10'><text x='0' y='0' w='100' h='5'>H[PAGE]</text></pageheader>\n" +
           bands +
           "\n<pagefooter height='10'><text x='0' y='0' w='100' h='5'>Strona [PAGE]</text></pagefooter>\n"
           "</report>";
}

// A master source of rows and a detail source whose rows depend on the master row.
struct Data {
    QStringList master;
    QList<QStringList> details;
    ReportListSource ds;
    // Cursor of the detail rows. Its count belongs to the current master row and is set again each
    // time the detail source is rewound.
    ReportListSource dd;
    int masterRow = -1;
    // How often the value N was asked for; the tests use it to show that a text is evaluated once
    // per row.
    int askedN = 0;
    QList<int> pageBegins;

    Data(const QString& masterRows, const QString& detailRows)
    {
        // The empty string is handled apart because splitting it would give one empty row instead
        // of none.
        master = masterRows.isEmpty() ? QStringList() : masterRows.split(u',');
        // Semicolons separate the master rows and commas the details of each: "1,2;;3" gives the
        // first row 1 and 2, the second nothing and the third 3.
        for (const QString& d : detailRows.split(u';'))
            details.append(d.isEmpty() ? QStringList() : d.split(u','));
        ds.setCount(int(master.size()));
    }

    // A source whose length changes with the master row. Rewinding reads the list of the current
    // master row, and a row without a list counts as empty. The lambdas hold this, so the Data
    // object must neither move nor go before the source.
    ReportFunctionSource detailSource()
    {
        return ReportFunctionSource(
            [this] {
                dd.setCount(int(details.value(ds.row()).size()));
                dd.first();
            },
            [this] { dd.next(); }, [this] { return dd.eof(); });
    }

    QString value(const QString& name)
    {
        if (name == u"M")
            return master.value(ds.row());
        // Needs both cursors: the master row picks the list, the detail row the entry in it.
        if (name == u"D")
            return details.value(ds.row()).value(dd.row());
        // Returns a running number, so each evaluation both counts itself and shows in the printed
        // text which one it was.
        if (name == u"N")
            return QString::number(++askedN);
        if (name == u"MEMO")
            return QStringLiteral("aaa bbb ccc");
        if (name == u"ODD")
            return QStringLiteral("a & b <c>");
        return {};
    }
};

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Each expected string is one page: its texts in order, joined by a bar, header and footer
    // included.
    void layout_data()
    {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QByteArray>("reportAttrs");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QStringList>("pages");

        // The data element is left open on purpose, so that a case can add a footer or a nested
        // source before closing it.
        const QByteArray row10 =
            "<data source='dsM'><band height='10'><text x='0' y='0' w='50'>[M]</text></band>";
        QTest::newRow("title, rows, summary, footers")
            << QByteArray("<title height='10'><text x='0' y='0' w='50'>T</text></title>" + row10 +
                          "<footer height='5'><text x='0' y='0' w='50'>end</text></footer></data>"
                          "<summary height='5'><text x='0' y='0' w='50'>S</text></summary>")
            << QByteArray() << "a,b,c"
            << "" << QStringList{"H1|T|a|b|c|end|S|Strona 1"};
        QTest::newRow("no rows: no header or footer, summary still")
            << QByteArray("<data source='dsM'><header height='5'><text x='0' y='0' w='50'>hd</text></header>"
                          "<band height='10'><text x='0' y='0' w='50'>[M]</text></band>"
                          "<footer height='5'><text x='0' y='0' w='50'>end</text></footer></data>"
                          "<summary height='5'><text x='0' y='0' w='50'>S</text></summary>")
            << QByteArray() << ""
            << "" << QStringList{"H1|S|Strona 1"};
        // Two rows of 100 mm fit the 257 mm body and a third would need 300, so five rows make
        // pages of two, two and one.
        QTest::newRow("page break counts pages on")
            << QByteArray(
                   "<data source='dsM'><band height='100'><text x='0' y='0' w='50'>[M]</text></band></data>")
            << QByteArray() << "a,b,c,d,e"
            << "" << QStringList{"H1|a|b|Strona 1", "H2|c|d|Strona 2", "H3|e|Strona 3"};
        // Landscape leaves 210 - 20 of margins - 20 of header and footer = 170 mm, too little for
        // the 200 mm of two rows.
        QTest::newRow("landscape page holds one row of 100 mm")
            << QByteArray(
                   "<data source='dsM'><band height='100'><text x='0' y='0' w='50'>[M]</text></band></data>")
            << QByteArray("orientation='landscape'") << "a,b"
            << "" << QStringList{"H1|a|Strona 1", "H2|b|Strona 2"};
        // Row b has no details, so its nested footer is missing as well, while the master row
        // itself is printed.
        QTest::newRow("nested details with their footers")
            << QByteArray(row10 +
                          "<data source='dsD'><band height='5'><text x='5' y='0' w='50'>[M].[D]</text></band>"
                          "<footer height='5'><text x='5' y='0' w='50'>/[M]</text></footer></data></data>")
            << QByteArray() << "a,b,c"
            << "1,2;;3" << QStringList{"H1|a|a.1|a.2|/a|b|c|c.3|/c|Strona 1"};
        // The break comes between master rows and not before the first, so no empty page leads.
        // [PAGE] inside a band gives the page the band lands on, here 2 for detail 3.
        QTest::newRow("new page per master row, detail keeps the count")
            << QByteArray("<data source='dsM' newpage='true'><band height='10'><text x='0' y='0' "
                          "w='50'>[M]</text></band><data source='dsD'><band height='5'><text x='0' y='0' "
                          "w='50'>[D] p[PAGE]</text></band></data></data>")
            << QByteArray() << "a,b"
            << "1,2;3" << QStringList{"H1|a|1 p1|2 p1|Strona 1", "H2|b|3 p2|Strona 2"};
        // At 12 mm wide the memo takes one line per word, so the 5 mm band has to grow. That row b
        // then starts below it is proved by the overlap check in layout().
        QTest::newRow("stretching memo pushes the next band down")
            << QByteArray("<data source='dsM'><band height='5'><text x='0' y='0' w='12' h='5' "
                          "stretch='true'>[MEMO]</text><text x='20' y='0' w='30'>[M]</text></band></data>")
            << QByteArray() << "a,b"
            << "" << QStringList{"H1|aaa|bbb|ccc|a|aaa|bbb|ccc|b|Strona 1"};
        // The same memo without stretching: the box has room for one line, so bbb and ccc are not
        // printed.
        QTest::newRow("a fixed box shows the lines that fit")
            << QByteArray("<data source='dsM'><band height='5'><text x='0' y='0' w='12' h='5' "
                          "wrap='true'>[MEMO]</text></band></data>")
            << QByteArray() << "a"
            << "" << QStringList{"H1|aaa|Strona 1"};
        // The header's 10 mm and two rows make 210 of 257 mm. The third row moves on, and the
        // header is printed above it again.
        QTest::newRow("repeated header on every page")
            << QByteArray("<data source='dsM'><header height='10' repeat='true'><text x='0' y='0' "
                          "w='50'>col</text></header><band height='100'><text x='0' y='0' "
                          "w='50'>[M]</text></band></data>")
            << QByteArray() << "a,b,c"
            << "" << QStringList{"H1|col|a|b|Strona 1", "H2|col|c|Strona 2"};
        // Only a known form of name in brackets is replaced: [a-b], the empty pair and the lone
        // bracket are printed as they stand. The value of ODD holds & and <c>, which must come out
        // as text and not be read as markup.
        QTest::newRow("unknown names empty, markup and brackets plain")
            << QByteArray("<title height='10'><text x='0' y='0' w='150'>[NOPE]x [ODD] [a-b] [] "
                          "&amp;[</text></title>")
            << QByteArray() << ""
            << "" << QStringList{"H1|x a & b <c> [a-b] [] &[|Strona 1"};
    }

    void layout()
    {
        QFETCH(QByteArray, bands);
        QFETCH(QByteArray, reportAttrs);
        QFETCH(QString, master);
        QFETCH(QString, details);
        QFETCH(QStringList, pages);

        // Lives on the stack next to the source made from it, because the report gets their
        // addresses and the callbacks refer back to them.
        Data data(master, details);
        ReportFunctionSource detail = data.detailSource();
        Report report;
        QString error;
        QVERIFY2(report.loadData(wrapReport(bands, reportAttrs), &error), qPrintable(error));
        report.setSource(QStringLiteral("dsM"), &data.ds);
        // Bound for every case, also where the template has no dsD; a source the template does not
        // name changes nothing in the pages.
        report.setSource(QStringLiteral("dsD"), &detail);
        report.setValues([&](const QString& name) { return data.value(name); });
        report.setPageBegin([&](int page) { data.pageBegins.append(page); });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        QStringList got;
        for (int p = 0; p < doc->pageCount(); ++p) {
            got.append(doc->pageText(p, QStringLiteral("|")));
            // Stretched bands push the following ones down: nothing overlaps.
            const QList<ReportItem>& items = doc->pages[p].items;
            // Compares each pair of items on the page once. One rectangle is shrunk by 0.01 mm on
            // each side, so neighbours that share an edge do not count as overlapping because of
            // rounding.
            for (int i = 0; i < items.size(); ++i)
                for (int j = i + 1; j < items.size(); ++j)
                    QVERIFY2(!items[i].rect.adjusted(0.01, 0.01, -0.01, -0.01).intersects(items[j].rect),
                             qPrintable(items[i].lines.join(u' ') + QStringLiteral(" / ") +
                                        items[j].lines.join(u' ')));
        }
        QCOMPARE(got, pages);
        // The page callback must come exactly once for each page, in order and counted from 1.
        QList<int> expectedBegins;
        for (int p = 1; p <= pages.size(); ++p)
            expectedBegins.append(p);
        QCOMPARE(data.pageBegins, expectedBegins);
    }

    // A memo of 200 lines goes on over several pages, every line once and in order.
    void bandTallerThanPageIsSplit()
    {
        QStringList memo;
        for (int i = 1; i <= 200; ++i)
            memo.append(QString::number(i));
        Report report;
        QString error;
        QVERIFY(report.loadData(wrapReport("<title height='5'><text x='0' y='0' w='50' h='5' frame='all' "
                                           "stretch='true'>[MEMO]</text><text x='60' y='0' w='20'>side</text>"
                                           "</title><summary height='5'><text x='0' y='0' w='50'>S</text>"
                                           "</summary>"),
                                &error));
        // MEMO is given with its own line breaks, 1 to 200, so each printed line can be told from
        // the others.
        report.setValues([&](const QString& name) { return name == u"MEMO" ? memo.join(u'\n') : QString(); });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        // Only a lower bound, since the exact number of pages depends on the height of a line in
        // the font used.
        QVERIFY(doc->pageCount() >= 3);
        QStringList lines;
        for (int p = 0; p < doc->pageCount(); ++p) {
            QStringList text = doc->pageText(p).split(u'\n');
            QCOMPARE(text.first(), QStringLiteral("H%1").arg(p + 1));
            QCOMPARE(text.last(), QStringLiteral("Strona %1").arg(p + 1));
            // Nothing but the footer may reach below 277 mm, where the footer begins (297 less a
            // 10 mm margin and its own 10 mm). The footer is recognised by its text, and 0.01
            // allows for rounding.
            for (const ReportItem& item : doc->pages[p].items)
                QVERIFY2(item.rect.bottom() <= 277.01 || item.lines.value(0).startsWith(u"Strona"),
                         qPrintable(QStringLiteral("page %1 overflows: %2 %3")
                                        .arg(p + 1)
                                        .arg(item.rect.bottom())
                                        .arg(item.lines.join(u' '))));
            // Drops the header and footer lines; once the side text and the summary are removed
            // too, only memo lines remain, and lost, repeated or swapped ones show in the
            // comparison.
            text = text.mid(1, text.size() - 2);
            text.removeAll(QStringLiteral("side"));
            text.removeAll(QStringLiteral("S"));
            lines += text;
        }
        QCOMPARE(lines, memo);
        QVERIFY(doc->pageText(0).contains(u"side"));
        // The summary comes after the last piece of the split memo, on the same page, directly
        // before the footer.
        QVERIFY(doc->pageText(doc->pageCount() - 1)
                    .endsWith(QStringLiteral("S\nStrona ") + QString::number(doc->pageCount())));
    }

    // The framed cells of a table row follow a memo that stretched the row.
    void rowCellsFollowStretchedMemo()
    {
        Report report;
        QString error;
        QVERIFY(report.loadData(wrapReport("<title height='5'><text x='0' y='0' w='12' h='5' frame='all' "
                                           "stretch='true'>aaa bbb ccc</text><text x='12' y='0' w='30' h='5' "
                                           "frame='all'>x</text><text x='42' y='0' w='30' h='3'>top</text>"
                                           "</title>"),
                                &error));
        auto doc = report.run(&error);
        QVERIFY(doc);
        const auto& items = doc->pages[0].items;
        // Three lines in a box declared as 5 mm: above 10 mm it has clearly grown, whatever the
        // exact line height is.
        QVERIFY(items[1].rect.height() > 10);
        // The second cell was declared down to the same foot as the memo, 5 mm, so it is drawn out
        // to the new foot and the frames stay level.
        QCOMPARE(items[2].rect.bottom(), items[1].rect.bottom());
        QCOMPARE(items[3].rect.height(), 3.0); // ends above the row's foot: keeps its height
    }

    // The lines of a text, wrapped or not, when it fits its width: the words of a
    // wrapped paragraph joined by single spaces, the line breaks kept.
    void fittingTextLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("wrapped, plain") << "aa bb" << true << QStringList{"aa bb"};
        QTest::newRow("wrapped, spaces around and doubled") << "  aa   bb " << true << QStringList{"aa bb"};
        // CR LF counts as one line break and not two; the space before bb disappears as at the
        // start of any wrapped line.
        QTest::newRow("wrapped, line breaks and an empty line")
            << "aa\r\n\n bb" << true << QStringList{"aa", "", "bb"};
        // An empty text still has one line, an empty one, rather than an empty list.
        QTest::newRow("wrapped, empty") << "" << true << QStringList{""};
        QTest::newRow("wrapped, only a space") << " " << true << QStringList{""};
        QTest::newRow("not wrapped, spacing kept") << "  aa   bb " << false << QStringList{"  aa   bb "};
        QTest::newRow("not wrapped, line breaks") << "aa\nbb" << false << QStringList{"aa", "bb"};
        QTest::newRow("not wrapped, empty") << "" << false << QStringList{""};
    }

    void fittingTextLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(QStringList, lines);

        Report report;
        QString error;
        // Wrapping is switched on through the stretch attribute. The object is 150 mm wide, so the
        // short texts never break for lack of width and each break comes from the text itself.
        QVERIFY(
            report.loadData(wrapReport(QByteArray("<title height='20'><text x='0' y='0' w='150' h='20' ") +
                                       (wrap ? "stretch='true'" : "") + ">[V]</text></title>"),
                            &error));
        report.setValues([&](const QString& name) { return name == u"V" ? text : QString(); });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->pages[0].items[1].lines, lines);
    }

    void longWordIsCut()
    {
        Report report;
        QString error;
        QVERIFY(report.loadData(wrapReport("<title height='5'><text x='0' y='0' w='10' stretch='true'>"
                                           "WWWWWWWWWWWWWWWWWWWW</text></title>"),
                                &error));
        auto doc = report.run(&error);
        QVERIFY(doc);
        const ReportItem& item = doc->pages[0].items[1];
        // The word has no space to break at, so it is cut between letters. Joining the pieces must
        // give the word back, with nothing lost and no hyphen added.
        QVERIFY(item.lines.size() > 2);
        QCOMPARE(item.lines.join(QString()), QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    }

    // A source that never ends stops at the page limit rather than running on.
    void endlessSourceStops()
    {
        Report report;
        QString error;
        // The band is 100 mm high so that the rows use up pages, two on each; without any height
        // the page limit could not be what ends the run.
        QVERIFY(report.loadData(wrapReport("<data source='dsM'><band height='100'/></data>"), &error));
        ReportFunctionSource endless([] {}, [] {}, [] { return false; });
        report.setSource(QStringLiteral("dsM"), &endless);
        // The run gives no document at all rather than a cut one, and the error names the limit.
        QVERIFY(!report.run(&error));
        QVERIFY(error.contains(QString::number(Report::kMaxPages)));
    }

    void badTemplates_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // A fragment the error must contain. For broken XML it is empty, which any message
        // satisfies, because that wording is not pinned here.
        QTest::addColumn<QString>("reason");
        QTest::newRow("not xml") << QByteArray("<report><title") << "";
        QTest::newRow("other root") << QByteArray("<rep/>") << "root";
        QTest::newRow("no bands") << QByteArray("<report/>") << "no bands";
        QTest::newRow("unknown band") << QByteArray("<report><masterdata/></report>") << "unknown element";
        QTest::newRow("unknown object")
            << QByteArray("<report><title height='5'><picture/></title></report>") << "unknown object";
        QTest::newRow("data without source")
            << QByteArray("<report><data><band/></data></report>") << "source";
        QTest::newRow("bad number") << QByteArray("<report><title height='x'/></report>") << "height";
        QTest::newRow("text without width")
            << QByteArray("<report><title><text>a</text></title></report>") << "width";
        QTest::newRow("bad orientation")
            << QByteArray("<report orientation='up'><title/></report>") << "orientation";
        // 200 + 80 = 280 mm of header and footer exceed the 277 mm between the margins, so no body
        // is left.
        QTest::newRow("no room")
            << QByteArray("<report><pageheader height='200'/><pagefooter height='80'/></report>")
            << "no room";
    }

    void badTemplates()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        Report report;
        QString error;
        QVERIFY(!report.loadData(xml, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A report whose template failed to load must refuse to run too, instead of giving an
        // empty document.
        QVERIFY(!report.run(&error));
    }

    void missingFileAndUnboundSource()
    {
        Report report;
        QString error;
        QVERIFY(!report.load(QStringLiteral("/nonexistent/x.frf"), &error));
        QVERIFY(!error.isEmpty());
        // Loading succeeds although nobody has bound dsX: sources are set after the template is
        // read, so the missing one can only be noticed by run.
        QVERIFY(report.loadData(wrapReport("<data source='dsX'><band height='5'/></data>"), &error));
        QVERIFY(!report.run(&error));
        QCOMPARE(error, QStringLiteral("unknown data source dsX"));
    }

    // Text known to fit its object is painted without a clip; text that may leave it
    // keeps one.
    void clipOnlyWhereTextMayLeave_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<bool>("clip");
        QTest::newRow("short") << QByteArray("<text x='0' y='0' w='50' h='5'>Zażółć</text>") << false;
        QTest::newRow("wider than the object")
            << QByteArray("<text x='0' y='0' w='10' h='5'>Zażółć gęślą jaźń</text>") << true;
        QTest::newRow("wrapped to fit")
            << QByteArray("<text x='0' y='0' w='20' h='5' stretch='true'>Zażółć gęślą jaźń</text>") << false;
        // A single letter cannot be cut further, so even wrapped text may be wider than its object
        // and the clip has to stay.
        QTest::newRow("a letter wider than the object")
            << QByteArray("<text x='0' y='0' w='1.5' h='5' wrap='true' size='20'>W</text>") << true;
        QTest::newRow("lower than a line")
            << QByteArray("<text x='0' y='0' w='50' h='2'>Zażółć</text>") << true;
        // The second line has no room and is not painted, so nothing leaves the object and no clip
        // is needed, unlike a box lower than its single line.
        QTest::newRow("two lines, room for one")
            << QByteArray("<text x='0' y='0' w='50' h='5'>jeden\ndwa</text>") << false;
    }
    void clipOnlyWhereTextMayLeave()
    {
        QFETCH(QByteArray, object);
        QFETCH(bool, clip);
        Report report;
        QString error;
        // The template has no page header or footer, so the object under test is the only item on
        // the page.
        QVERIFY2(report.loadData("<report><title height='10'>" + object + "</title></report>", &error),
                 qPrintable(error));
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->pages[0].items.size(), 1);
        QCOMPARE(doc->pages[0].items[0].clip, clip);
    }

    // Every text cut at its object's edges is listed with its object, its names and
    // its text: across for a line wider than a single-line object, below for more
    // lines than an object that cannot stretch has room for; none when it fits.
    void overflowsListed_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("value");
        // Overflows expected for one printed row; the test prints two rows and doubles it.
        QTest::addColumn<int>("count"); // 0 or 1
        QTest::addColumn<bool>("across");
        QTest::newRow("date fits") << QByteArray("<text x='0' y='0' w='30'>[V]</text>") << "31-12-2026" << 0
                                   << false;
        // The same date as in the case before, with 18 mm of width in place of 30.
        QTest::newRow("date one digit too long")
            << QByteArray("<text x='0' y='0' w='18'>[V]</text>") << "31-12-2026" << 1 << true;
        QTest::newRow("amount, right aligned, loses its head")
            << QByteArray("<text x='0' y='0' w='20' align='right'>[V]</text>") << "23000000000.00" << 1
            << true;
        QTest::newRow("literal around the name")
            << QByteArray("<text x='0' y='0' w='20'>Nr [V] z [PAGE]</text>") << "12345678901234567890" << 1
            << true;
        // The words are wrapped to the width, so nothing is lost sideways: across is false, and
        // the lines beyond the 5 mm height are what is reported.
        QTest::newRow("wrapped, more lines than its height")
            << QByteArray("<text x='0' y='0' w='20' h='5' wrap='true'>[V]</text>")
            << "jeden dwa trzy cztery pięć" << 1 << false;
        QTest::newRow("line breaks in a single-line object")
            << QByteArray("<text x='0' y='0' w='50' h='5'>[V]</text>") << "jeden\ndwa" << 1 << false;
        // The same text and size as the wrapped case, but the object may grow, so nothing is cut
        // and nothing is listed.
        QTest::newRow("stretched shows every line")
            << QByteArray("<text x='0' y='0' w='20' h='5' stretch='true'>[V]</text>")
            << "jeden dwa trzy cztery pięć" << 0 << false;
    }
    void overflowsListed()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, value);
        QFETCH(int, count);
        QFETCH(bool, across);
        Report report;
        QString error;
        QVERIFY2(report.loadData(
                     wrapReport("<data source='dsM'><band height='10'>" + object + "</band></data>"), &error),
                 qPrintable(error));
        ReportListSource rows(2);
        report.setSource(QStringLiteral("dsM"), &rows);
        report.setValues([&](const QString& name) { return name == u"V" ? value : QString(); });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        // overflowCount is the full number and overflows the list kept, which is limited; with so
        // few they must agree.
        QCOMPARE(doc->overflowCount, 2 * count);
        QCOMPARE(doc->overflows.size(), 2 * count);
        for (const ReportOverflow& o : std::as_const(doc->overflows)) {
            QCOMPARE(o.page, 0);
            QCOMPARE(o.names.value(0), QStringLiteral("V"));
            // Contains rather than equals, because literal text may surround the value, as in the
            // case with "Nr" before it.
            QVERIFY2(o.text.contains(value), qPrintable(o.text));
            // The object is identified by its template text with the names unreplaced. The two
            // sections take what lies between the first > and the next <, for example "Nr [V] z
            // [PAGE]".
            QCOMPARE(o.object, QString::fromUtf8(object).section(u'>', 1).section(u'<', 0, 0));
            QCOMPARE(o.across, across);
        }
    }

    // Overflows carry the page they were printed on.
    void overflowPages()
    {
        Report report;
        QString error;
        QVERIFY(report.loadData(
            wrapReport(
                "<data source='dsM'><band height='100'><text x='0' y='0' w='5'>[M]</text></band></data>"),
            &error));
        // Four rows of 100 mm go two to a page. The x fits its 5 mm, so rows 0, 2 and 3 overflow,
        // on pages 0, 1 and 1; unlike [PAGE], these page numbers count from 0.
        Data data("długi tekst,x,długi tekst,długi tekst", "");
        report.setSource(QStringLiteral("dsM"), &data.ds);
        report.setValues([&](const QString& name) { return data.value(name); });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->overflowCount, 3);
        QCOMPARE(doc->overflows[0].page, 0);
        QCOMPARE(doc->overflows[1].page, 1);
        QCOMPARE(doc->overflows[2].page, 1);
        QCOMPARE(doc->overflows[2].names, QStringList{QStringLiteral("M")});
    }

    // A long report keeps the first overflows and counts them all.
    void overflowsKeptUpToLimit()
    {
        Report report;
        QString error;
        QVERIFY(report.loadData(
            wrapReport(
                "<data source='dsM'><band height='1'><text x='0' y='0' w='5' h='1'>[M]</text></band></data>"),
            &error));
        // Each row overflows once, which puts the total 500 above the number that is kept.
        ReportListSource rows(ReportDocument::kMaxOverflows + 500);
        report.setSource(QStringLiteral("dsM"), &rows);
        // The row number opens each text, so the last entry kept tells which rows were kept:
        // number kMaxOverflows - 1 means the first ones, in printing order.
        report.setValues(
            [&](const QString&) { return QString::number(rows.row()) + QStringLiteral(" długi"); });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->overflowCount, ReportDocument::kMaxOverflows + 500);
        QCOMPARE(doc->overflows.size(), ReportDocument::kMaxOverflows);
        QCOMPARE(doc->overflows.last().text,
                 QString::number(ReportDocument::kMaxOverflows - 1) + QStringLiteral(" długi"));
    }

    // What lies below a memo that grew moves down with it (the labels of a form
    // too); what lies beside it or above it stays.
    void objectsBelowStretchedMemoMoveDown()
    {
        Report report;
        QString error;
        // Items follow the template after the page header: 1 is Adres, 2 its memo, 3 the text
        // beside it, 4 Telefon, 5 the second memo, 6 NIP and 7 the summary.
        QVERIFY(report.loadData(wrapReport("<title height='15'>"
                                           "<text x='0' y='0' w='20' h='5'>Adres:</text>"
                                           "<text x='20' y='0' w='20' h='5' stretch='true'>[MEMO]</text>"
                                           "<text x='60' y='2' w='20' h='5'>obok</text>"
                                           "<text x='0' y='5' w='20' h='5'>Telefon:</text>"
                                           "<text x='20' y='5' w='20' h='5' stretch='true'>[MEMO]</text>"
                                           "<text x='0' y='10' w='20' h='5'>NIP:</text>"
                                           "</title><summary height='5'><text x='0' y='0' w='20'>S</text>"
                                           "</summary>"),
                                &error));
        report.setValues([&](const QString&) { return QStringLiteral("aaaa bbbb cccc dddd"); });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        const auto& items = doc->pages[0].items; // the page header first
        // Both memos get the same text and width and so grow by the same amount, which lets one
        // measured value serve for both.
        const double grown = items[2].rect.height() - 5;
        QVERIFY(grown > 1);
        QCOMPARE(items[1].rect.top(), 20.0);
        QCOMPARE(items[3].rect.top(), 22.0);
        // Declared at 5 mm, so at 25 on the page, and pushed by the first memo alone. NIP at 10 mm
        // lies below both memos and moves by twice the growth.
        QCOMPARE(items[4].rect.top(), 25.0 + grown);
        QCOMPARE(items[5].rect.top(), 25.0 + grown);
        QCOMPARE(items[6].rect.top(), 30.0 + 2 * grown);
        // The title band has grown with its contents, so the summary starts right where the last
        // label ends.
        QCOMPARE(items[7].rect.top(), items[6].rect.bottom());
        QCOMPARE(doc->overflowCount, 0);
    }

    // A resolver binds each name of the template once per run; the getters answer the
    // rows, names it leaves unbound go to the value callback at every row, and "PAGE"
    // stays the engine's own.
    void resolvedNamesBoundOnce()
    {
        Data data(QStringLiteral("a,b,c"), QString());
        Report report;
        QString error;
        QVERIFY(report.loadData(wrapReport("<data source='dsM'><band height='10'><text x='0' y='0' w='100'>"
                                           "[M] [N] [U]</text><text x='100' y='0' w='50'>[M]</text></band>"
                                           "</data>"),
                                &error));
        report.setSource(QStringLiteral("dsM"), &data.ds);
        QStringList resolved, asked;
        report.setResolver([&](const QString& name) -> Report::ValueGetter {
            resolved << name;
            // An empty getter means the name is left unbound, and the engine then falls back to
            // the setValues callback for it.
            if (name == u"U")
                return {};
            // The name is copied into the getter, which is called during the rows, long after the
            // reference passed to the resolver is gone; data is held by reference and outlives the
            // run.
            return [&data, name] { return data.value(name); };
        });
        report.setValues([&](const QString& name) {
            asked << name;
            return QStringLiteral("u");
        });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        // M stands in two texts and is resolved for each of them, so binding goes by place in the
        // template and not by distinct name. PAGE is absent although the header uses it.
        QCOMPARE(resolved, (QStringList{QStringLiteral("M"), QStringLiteral("N"), QStringLiteral("U"),
                                        QStringLiteral("M")}));
        // Only U reaches the callback, once for each of the three rows; M and N are answered by
        // their getters.
        QCOMPARE(asked, QStringList(3, QStringLiteral("U")));
        QCOMPARE(data.askedN, 3);
        QCOMPARE(doc->pageText(0, QStringLiteral("|")),
                 QStringLiteral("H1|a 1 u|a|b 2 u|b|c 3 u|c|Strona 1"));
    }

    // Each text asks its values once per row; painting and PDF ask nothing more.
    void valuesAskedOnceAndPdfHasPolishLetters()
    {
        Data data(QStringLiteral("a,b,c"), QString());
        Report report;
        QString error;
        QVERIFY(report.loadData(wrapReport("<title height='10'><text x='0' y='0' w='150' font='DejaVu Sans' "
                                           "size='12' bold='true'>Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻ</text></title>"
                                           "<data source='dsM'><band height='10'><text x='0' y='0' w='50' "
                                           "align='right' frame='b'>[N]</text></band></data>"),
                                &error));
        report.setSource(QStringLiteral("dsM"), &data.ds);
        report.setValues([&](const QString& name) { return data.value(name); });
        auto doc = report.run(&error);
        QVERIFY(doc);
        // One evaluation of N per row. The same count after savePdf shows that the document holds
        // finished text and needs the data no more.
        QCOMPARE(data.askedN, 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY2(doc->savePdf(pdf, &error), qPrintable(error));
        QCOMPARE(data.askedN, 3);

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is missing (sh scripts/install-deps.sh --test)");
        QProcess p;
        // The dash sends the extracted text to standard output, where it is read as UTF-8.
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(u"Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻ"), qPrintable(text));
        QVERIFY(text.contains(u"Strona 1"));
        // The header and footer hold only the digit 1, so a 3 can come from nothing but the last
        // data row.
        QVERIFY(text.contains(u'3'));

        // A folder that does not exist must give false and an error text.
        QVERIFY(!doc->savePdf(dir.filePath(QStringLiteral("missing/r.pdf")), &error));
        QVERIFY(!error.isEmpty());

        // Saved again over the same file: replaced whole, no temporary left beside it.
        QVERIFY2(doc->savePdf(pdf, &error), qPrintable(error));
        QFile again(pdf);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // Reads the start of the second save: the file must still open as a PDF after being
        // replaced.
        QVERIFY(again.readAll().startsWith("%PDF"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.pdf")});
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
