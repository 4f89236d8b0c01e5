/*
 * Tests the report preview window on a four-page document laid out in memory, with no database. A
 * list source and a value lambda feed the report engine, and the finished document is handed to
 * the window. One test drives the window through its child widgets, found by object name, and
 * compares the page, zoom and search state after each step. The other writes PDF files and reads
 * them back as text with pdftotext. Each test creates a ScriptedMessenger before the window, so
 * messages can be counted instead of waiting for a user.
 */
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "ScriptedMessenger.h"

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
    // The report gets the address of ds and the lambda reads ds by reference, so the run has to
    // finish before this function returns. The document itself leaves by value.
    ReportListSource ds(12);
    report.setSource(QStringLiteral("ds"), &ds);
    report.setValues(
        [&](const QString& name) { return name == u"ROW" ? QString::number(ds.row() + 1) : QString(); });
    report.setTitle(QStringLiteral("Zestawienie zleceń"));
    return *report.run(&error);
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // If pdftotext cannot be started the text stays empty, and the contains checks of the caller
    // fail.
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
        ScriptedMessenger messenger;
        TfReportPreview preview(sampleDocument());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Zestawienie zleceń"));
        auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("page"));
        QCOMPARE(pageBox->maximum(), 4);
        QCOMPARE(pageBox->value(), 1);

        preview.findChild<QPushButton*>(QStringLiteral("nextPage"))->click();
        // currentPage() counts from 0 and the spin box from 1, so the second page is 1 here and 2
        // in the box.
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(pageBox->value(), 2);
        preview.findChild<QPushButton*>(QStringLiteral("lastPage"))->click();
        QCOMPARE(preview.currentPage(), 3);
        pageBox->setValue(3);
        QCOMPARE(preview.currentPage(), 2);

        // Zooming keeps the page in view.
        preview.findChild<QPushButton*>(QStringLiteral("zoomIn"))->click();
        QCOMPARE(preview.zoom(), 1.25);
        QCOMPARE(preview.currentPage(), 2);
        preview.findChild<QPushButton*>(QStringLiteral("zoomOut"))->click();
        preview.findChild<QPushButton*>(QStringLiteral("zoomOut"))->click();
        QCOMPARE(preview.zoom(), 0.75);

        preview.findChild<QPushButton*>(QStringLiteral("firstPage"))->click();
        auto* find = preview.findChild<QLineEdit*>(QStringLiteral("findText"));
        // The search ignores case and matches part of a line: "wiersz 1" finds row 1 on the first
        // page and rows 10, 11 and 12 on the fourth.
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
        // Going round to the start is silent; only a text found nowhere brings a message.
        QVERIFY(messenger.calls.isEmpty());

        find->setText(QStringLiteral("brak"));
        QVERIFY(!preview.findNext());
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls[0].text, QStringLiteral("Nie znaleziono tekstu \"brak\"."));

        QTest::keyClick(&preview, Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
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
        // Printer pages count from 1, and page 2 holds rows 4 to 6. The line break in the last
        // check below ties it to row 1, since rows 10 to 12 begin the same way.
        printer.setFromTo(2, 2);
        preview.printTo(printer);
        text = pdfText(printer.outputFileName());
        QVERIFY2(text.contains(u"Wiersz 4") && text.contains(u"Strona 2") && !text.contains(u"Wiersz 1\n"),
                 qPrintable(text));

        QVERIFY(messenger.calls.isEmpty());
        // The directory "brak" was not created in the temporary one, so the file cannot be opened
        // for writing.
        QVERIFY(!preview.savePdfTo(dir.filePath(QStringLiteral("brak/zapis.pdf"))));
        QCOMPARE(messenger.calls.size(), 1);
        QVERIFY(messenger.calls[0].text.startsWith(u"Nie można zapisać pliku "));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
