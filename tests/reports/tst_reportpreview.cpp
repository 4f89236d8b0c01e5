/*
 * Drives the report preview window through its real widgets and checks the PDF and print output of
 * a laid-out report. Three tests start from sampleDocument(), which lays out four pages from a
 * small template; the long-report test fills its pages by hand. Widgets are looked up by object
 * name, so renaming one in the window breaks these tests. The preview's page indexes count from 0,
 * while the page box and the progress callbacks count from 1. Messages are read from a
 * ScriptedMessenger, and pdfText() turns a written PDF back into text.
 */
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "ScriptedMessenger.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace reports;

namespace
{

// Twelve rows of 70 mm: three a page, four pages.
ReportDocument sampleDocument()
{
    Report report;
    QString error;
    report.loadData("<report><pageheader height='10'><text x='0' y='0' w='100'>Nagłówek</text></pageheader>"
                    "<data source='ds'><band height='70'><text x='0' y='0' w='100'>Wiersz [ROW]</text>"
                    "</band></data><pagefooter height='10'><text x='0' y='0' w='100'>Strona [PAGE]</text>"
                    "</pagefooter></report>",
                    &error);
    // The source and the lambda that refers to it are locals, so run() must be called while they
    // live. Rows count from 0, hence the +1: row 0 prints "Wiersz 1". Page 2 holds rows 4 to 6 and
    // page 4 rows 10 to 12, which the search and print checks rely on.
    ReportListSource ds(12);
    report.setSource(QStringLiteral("ds"), &ds);
    report.setValues(
        [&](const QString& name) { return name == u"ROW" ? QString::number(ds.row() + 1) : QString(); });
    report.setTitle(QStringLiteral("Zestawienie zleceń"));
    return *report.run(&error);
}

QString pdfText(const QString& pdf)
{
    // The "-" sends the extracted text to standard output. If the program does not start or gives
    // nothing within 30 seconds, the text is empty and the callers' contains() checks fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void pagingZoomFind()
    {
        // Never passed to the preview, yet the checks below read its recorded calls, so it has to
        // live as long as the window.
        ScriptedMessenger messenger;
        TfReportPreview preview(sampleDocument());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Zestawienie zleceń"));
        auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("page"));
        QCOMPARE(pageBox->maximum(), 4);
        QCOMPARE(pageBox->value(), 1);

        preview.findChild<QPushButton*>(QStringLiteral("nextPage"))->click();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(pageBox->value(), 2);
        preview.findChild<QPushButton*>(QStringLiteral("lastPage"))->click();
        QCOMPARE(preview.currentPage(), 3);
        // The box counts from 1, so 3 means index 2.
        pageBox->setValue(3);
        QCOMPARE(preview.currentPage(), 2);

        // Zooming keeps the page in view.
        preview.findChild<QPushButton*>(QStringLiteral("zoomIn"))->click();
        QCOMPARE(preview.zoom(), 1.25);
        QCOMPARE(preview.currentPage(), 2);
        // Each click moves the zoom by 0.25: 1.25 to 1.0 to 0.75.
        preview.findChild<QPushButton*>(QStringLiteral("zoomOut"))->click();
        preview.findChild<QPushButton*>(QStringLiteral("zoomOut"))->click();
        QCOMPARE(preview.zoom(), 0.75);

        // Starting from the first page makes row 1 the first hit. The search ignores case and
        // matches parts of a line, so "wiersz 1" also hits rows 10, 11 and 12.
        preview.findChild<QPushButton*>(QStringLiteral("firstPage"))->click();
        auto* find = preview.findChild<QLineEdit*>(QStringLiteral("findText"));
        QTest::keyClicks(find, QStringLiteral("wiersz 1"));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(preview.foundPage(), 0);
        QCOMPARE(preview.document().pages[0].items[preview.foundItem()].lines.first(),
                 QStringLiteral("Wiersz 1"));
        QVERIFY(preview.findNext()); // "Wiersz 10" on the fourth page
        QCOMPARE(preview.foundPage(), 3);
        QCOMPARE(preview.currentPage(), 3);
        QVERIFY(preview.findNext()); // "Wiersz 11"
        QVERIFY(preview.findNext()); // "Wiersz 12"
        QVERIFY(preview.findNext()); // round to the start
        QCOMPARE(preview.foundPage(), 0);
        // Going round to the start is silent; only a text found nowhere gives a message.
        QVERIFY(messenger.calls.isEmpty());

        find->setText(QStringLiteral("brak"));
        QVERIFY(!preview.findNext());
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls[0].text, QStringLiteral("Nie znaleziono tekstu \"brak\"."));

        QTest::keyClick(&preview, Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    }

    // Pages of a long report stay reachable at every zoom, and a paint draws only what
    // is in sight.
    void longReportAtEveryZoom()
    {
        // Built without a template, as only the number of pages and one findable line on each
        // matter here.
        ReportDocument doc;
        doc.title = QStringLiteral("Zestawienie szczegółów");
        const int pages = Report::kMaxPages;
        doc.pages.resize(pages);
        for (int p = 0; p < pages; ++p) {
            ReportItem item;
            item.rect = QRectF(10, 10, 100, 6);
            item.lines = QStringList{QStringLiteral("Strona %1").arg(p + 1)};
            item.lineHeight = 4;
            item.ascent = 3;
            doc.pages[p].items.append(item);
        }
        TfReportPreview preview(doc);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto* view = preview.findChild<QAbstractScrollArea*>(QStringLiteral("pageView"));
        QVERIFY(view);
        for (double zoom : {1.0, 2.0, 3.0}) {
            preview.setZoom(zoom);
            preview.goToPage(pages - 1);
            QCOMPARE(preview.currentPage(), pages - 1);
            // The middle page has neighbours on both sides, so a paint that did not stop at the
            // visible area would go over the limit of two.
            preview.goToPage(pages / 2);
            QCOMPARE(preview.currentPage(), pages / 2);
            // repaint() paints at once, where update() would wait for the event loop and leave the
            // count of an earlier paint.
            view->viewport()->repaint();
            QVERIFY2(preview.paintedPages() >= 1 && preview.paintedPages() <= 2,
                     qPrintable(QString::number(preview.paintedPages())));
        }
        auto* find = preview.findChild<QLineEdit*>(QStringLiteral("findText"));
        // Page index p carries the number p + 1, so this expects kMaxPages to be 20000, with the
        // hit at index 19999. The zoom is still 3.0 from the loop.
        find->setText(QStringLiteral("Strona 20000"));
        QVERIFY(preview.findNext());
        QCOMPARE(preview.foundPage(), pages - 1);
        QCOMPARE(preview.currentPage(), pages - 1);
        QCOMPARE(preview.findChild<QSpinBox*>(QStringLiteral("page"))->value(), pages);
    }

    // Each page done is told; stopped half-way, the earlier file is left as it was.
    void pdfAndPrintStopped()
    {
        const ReportDocument doc = sampleDocument();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("raport.pdf"));
        QList<int> seen;
        QString error;
        QVERIFY2(doc.savePdf(target, &error,
                             [&](int done) {
                                 seen << done;
                                 return true;
                             }),
                 qPrintable(error));
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4}));

        // Known contents replace the finished PDF, so that a stopped save that touched the file
        // would show.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("poprzedni");
        earlier.close();
        seen.clear();
        // A preset text proves that savePdf() clears the error: a stop asked for by the callback
        // returns false without being an error.
        error = QStringLiteral("x");
        QVERIFY(!doc.savePdf(target, &error, [&](int done) {
            seen << done;
            // Page 1 gives true and goes on, page 2 gives false and stops, so pages 3 and 4 are
            // not reported.
            return done < 2;
        }));
        QCOMPARE(seen, (QList<int>{1, 2}));
        QVERIFY(error.isEmpty());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("poprzedni"));
        // The stopped save must leave no partial file beside the target either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("raport.pdf")});

        TfReportPreview preview(doc);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("druk.pdf")));
        QList<int> printed;
        QVERIFY(!preview.printTo(printer, [&](int done) {
            printed << done;
            return false;
        }));
        QCOMPARE(printed, QList<int>{1});
    }

    void pdfAndPrint()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is missing (sh scripts/install-deps.sh --test)");
        ScriptedMessenger messenger;
        TfReportPreview preview(sampleDocument());
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("zapis.pdf"));
        QVERIFY(preview.savePdfTo(saved));
        QString text = pdfText(saved);
        QVERIFY2(text.contains(u"Nagłówek") && text.contains(u"Wiersz 12") && text.contains(u"Strona 4"),
                 qPrintable(text));

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("druk.pdf")));
        // Page numbers count from 1 here, so only the second page, rows 4 to 6, is printed.
        printer.setFromTo(2, 2);
        preview.printTo(printer);
        text = pdfText(printer.outputFileName());
        QVERIFY2(text.contains(u"Wiersz 4") && text.contains(u"Strona 2") && !text.contains(u"Wiersz 1\n"),
                 qPrintable(text));

        QVERIFY(messenger.calls.isEmpty());
        // The folder "brak" does not exist, so the file cannot be created.
        QVERIFY(!preview.savePdfTo(dir.filePath(QStringLiteral("brak/zapis.pdf"))));
        QCOMPARE(messenger.calls.size(), 1);
        QVERIFY(messenger.calls[0].text.startsWith(u"Nie można zapisać pliku "));
    }
};

// The class is declared in this .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
