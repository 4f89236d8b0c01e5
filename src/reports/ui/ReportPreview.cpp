/*
 * Shows a finished report in a modal dialog and sends it on to a printer or a PDF file.
 * PreviewPages paints the pages as one tall column inside a scroll area, and the scroll bar's
 * position is what decides the current page: the page box, the buttons and the shortcuts move the
 * bar, and the bar's signal updates the box. The dialog owns the document, which the column only
 * refers to. A search keeps the last hit in m_foundPage and m_foundItem and continues from there.
 * Page numbers are counted from 0 inside and from 1 in the page box and the printer's range.
 */
#include "ReportPreview.h"

#include "Messenger.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace reports
{

namespace
{
constexpr int kGap = 12; // pixels around and between pages
const double kZooms[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
} // namespace

// All pages one below the other; paints only the pages in the exposed area.
class PreviewPages : public QWidget
{
public:
    // Keeps a reference, so doc must outlive the painting; the dialog passes its own member.
    PreviewPages(const ReportDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}

    double pxPerMm() const { return m_zoom * logicalDpiX() / 25.4; }
    int pageHeight() const { return int(m_doc.pageHeight() * pxPerMm()); }
    int pageWidth() const { return int(m_doc.pageWidth() * pxPerMm()); }
    int pageTop(int page) const { return kGap + page * (pageHeight() + kGap); }
    // Splits each gap between its two neighbours. With pages 1122 pixels high the step is 1134: y
    // = 1139 gives 1133 / 1134 = 0, and y = 1140 gives page 1. The inner qMax keeps the bounds in
    // order when there are no pages.
    int pageAt(int y) const
    {
        return qBound(0, (y - kGap / 2) / (pageHeight() + kGap), qMax(0, m_doc.pageCount() - 1));
    }

    void setZoom(double zoom)
    {
        m_zoom = zoom;
        // The scroll area takes its range from this size, so the widget must be resized with every
        // zoom. An empty document still gets the room of one page.
        resize(pageWidth() + 2 * kGap, kGap + qMax(1, m_doc.pageCount()) * (pageHeight() + kGap));
        update();
    }
    void setHighlight(int page, int item)
    {
        m_highlightPage = page;
        m_highlightItem = item;
        update();
    }
    int paintedPages = 0; // pages painted by the last paint event

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(128, 128, 128));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintedPages = 0;
        const int first = pageAt(event->rect().top());
        const int last = pageAt(event->rect().bottom());
        // pageAt answers 0 even for an empty document, so the page count is tested as well.
        for (int p = first; p <= last && p < m_doc.pageCount(); ++p) {
            const QRect pageRect(kGap, pageTop(p), pageWidth(), pageHeight());
            // An exposed strip that lies within a gap still maps to a neighbouring page, which
            // then needs no painting.
            if (!pageRect.intersects(event->rect()))
                continue;
            ++paintedPages;
            painter.fillRect(pageRect, Qt::white);
            painter.save();
            painter.translate(pageRect.topLeft());
            m_doc.paintPage(painter, p, pxPerMm(),
                            p == m_highlightPage ? QList<int>{m_highlightItem} : QList<int>{});
            painter.restore();
        }
    }

private:
    const ReportDocument& m_doc;
    double m_zoom = 1.0;
    int m_highlightPage = -1;
    int m_highlightItem = -1;
};

TfReportPreview::TfReportPreview(ReportDocument doc, QWidget* parent) : QDialog(parent), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("TfReportPreview"));
    setWindowTitle(m_doc.title);
    setModal(true);
    resize(900, 800);

    auto button = [this](const QString& text, const QString& name, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a dialog, push buttons are auto-default, and Enter in the search field would also
        // press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    auto* bar = new QHBoxLayout;
    bar->addWidget(button(QStringLiteral("Pomniejsz"), QStringLiteral("zoomOut"), &TfReportPreview::zoomOut));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    for (double z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(int(z * 100)), z);
    // Entry 2 is 1.0, the starting value of m_zoom; the two must agree.
    m_zoomBox->setCurrentIndex(2);
    // activated comes only from the user's choice, so setCurrentIndex in setZoom does not call
    // back here.
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toDouble()); });
    bar->addWidget(m_zoomBox);
    bar->addWidget(button(QStringLiteral("Powiększ"), QStringLiteral("zoomIn"), &TfReportPreview::zoomIn));
    bar->addSpacing(12);

    auto* pageLabel = new QLabel(QStringLiteral("&Strona"), this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("page"));
    m_pageBox->setRange(1, qMax(1, m_doc.pageCount()));
    pageLabel->setBuddy(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral("z %1").arg(m_doc.pageCount()), this);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        // Without this test, entering the page already shown would jump back to its top.
        if (value - 1 != currentPage())
            goToPage(value - 1);
    });
    bar->addWidget(button(QStringLiteral("<<"), QStringLiteral("firstPage"), [this] { goToPage(0); }));
    bar->addWidget(
        button(QStringLiteral("<"), QStringLiteral("previousPage"), [this] { goToPage(currentPage() - 1); }));
    bar->addWidget(pageLabel);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCount);
    bar->addWidget(
        button(QStringLiteral(">"), QStringLiteral("nextPage"), [this] { goToPage(currentPage() + 1); }));
    bar->addWidget(button(QStringLiteral(">>"), QStringLiteral("lastPage"),
                          [this] { goToPage(m_doc.pageCount() - 1); }));
    bar->addSpacing(12);

    auto* findLabel = new QLabel(QStringLiteral("Szu&kaj"), this);
    m_findText = new QLineEdit(this);
    m_findText->setObjectName(QStringLiteral("findText"));
    findLabel->setBuddy(m_findText);
    connect(m_findText, &QLineEdit::returnPressed, this, &TfReportPreview::findNext);
    bar->addWidget(findLabel);
    bar->addWidget(m_findText);
    bar->addWidget(
        button(QStringLiteral("Znajdź następny"), QStringLiteral("findNext"), &TfReportPreview::findNext));
    bar->addStretch();
    bar->addWidget(button(QStringLiteral("Drukuj"), QStringLiteral("print"), &TfReportPreview::print));
    bar->addWidget(
        button(QStringLiteral("Zapisz jako PDF"), QStringLiteral("savePdf"), &TfReportPreview::saveAsPdf));
    bar->addWidget(button(QStringLiteral("Zamknij"), QStringLiteral("close"), &QDialog::reject));

    // m_doc and not doc, which has been moved from by now.
    m_pages = new PreviewPages(m_doc, this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageView"));
    m_scroll->setWidget(m_pages);
    m_scroll->setAlignment(Qt::AlignHCenter);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncPageBox(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    new QShortcut(QKeySequence::FindNext, this, [this] { findNext(); });
    new QShortcut(QKeySequence::Find, this, [this] { m_findText->setFocus(); });
    new QShortcut(QKeySequence::Print, this, [this] { print(); });
    new QShortcut(QKeySequence::ZoomIn, this, [this] { zoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, [this] { zoomOut(); });
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { goToPage(currentPage() + 1); });
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { goToPage(currentPage() - 1); });

    // Gives the column its first size. It goes straight to the widget, as there is no earlier page
    // to return to.
    m_pages->setZoom(m_zoom);
}

int TfReportPreview::currentPage() const
{
    // Scrolled to the end, the last page may not reach the top: count the page at the bottom.
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Take three pages 1122 pixels high in a view of 1200: the column is 12 + 3 * 1134 = 3414 and
    // the bar ends at 2214. The top of the view would give page 1, while 2214 + 1200 - 12 = 3402
    // gives page 2, the last. When everything fits, maximum is 0 and this case is skipped.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return m_pages->pageAt(bar->value() + m_scroll->viewport()->height() - kGap);
    return m_pages->pageAt(bar->value());
}

void TfReportPreview::syncPageBox()
{
    // Unblocked, the box would call goToPage in the middle of a scroll and snap the view to a page
    // top.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(currentPage() + 1);
}

void TfReportPreview::setZoom(double zoom)
{
    // Must be read before the zoom changes, as the same scroll position means another page once
    // the heights differ.
    const int page = currentPage();
    m_zoom = qBound(kZooms[0], zoom, kZooms[std::size(kZooms) - 1]);
    m_pages->setZoom(m_zoom);
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    goToPage(page);
}

// Takes the first step above the current zoom, so 1.1 goes to 1.25; the 0.001 keeps rounding from
// choosing the current step again. At the largest step nothing happens.
void TfReportPreview::zoomIn()
{
    for (double z : kZooms)
        if (z > m_zoom + 0.001)
            return setZoom(z);
}

void TfReportPreview::zoomOut()
{
    for (auto it = std::rbegin(kZooms); it != std::rend(kZooms); ++it)
        if (*it < m_zoom - 0.001)
            return setZoom(*it);
}

void TfReportPreview::goToPage(int page)
{
    page = qBound(0, page, qMax(0, m_doc.pageCount() - 1));
    // Half a gap above the page is the first position that pageAt counts to it.
    m_scroll->verticalScrollBar()->setValue(m_pages->pageTop(page) - kGap / 2);
    // The bar sends no signal when its value stays the same, so the box is set here too.
    syncPageBox();
}

// Looks for the text from the item after the last one found, to the end and then
// from the start; the found item is highlighted and its page shown.
bool TfReportPreview::findNext()
{
    const QString needle = m_findText->text().trimmed();
    if (needle.isEmpty())
        return false;
    // Continues after the last hit even if the text or the scroll position has changed since; with
    // no earlier hit it starts on the page in view.
    int page = m_foundPage >= 0 ? m_foundPage : currentPage();
    int item = m_foundPage >= 0 ? m_foundItem + 1 : 0;
    const int pages = m_doc.pageCount();
    // One turn more than there are pages, to come back to the items before the start. With three
    // pages and the last hit on page 1, item 4, it reads page 1 from item 5, pages 2 and 0, then
    // page 1 from item 0, so a sole match is found again.
    for (int step = 0; step <= pages; ++step) {
        const auto& items = m_doc.pages[page].items;
        for (; item < items.size(); ++item) {
            // Joining with a space lets a phrase match across a line break.
            if (items[item].lines.join(u' ').contains(needle, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                m_pages->setHighlight(page, item);
                goToPage(page);
                // Item positions are in millimetres from the page's corner. The view is moved
                // further only if the item's top left corner is not yet visible with its 50 pixel
                // margin.
                const int px = int(items[item].rect.top() * m_pages->pxPerMm());
                m_scroll->ensureVisible(kGap + int(items[item].rect.left() * m_pages->pxPerMm()),
                                        m_pages->pageTop(page) + px, 50, 50);
                syncPageBox();
                return true;
            }
        }
        page = (page + 1) % pages;
        item = 0;
    }
    m_foundPage = m_foundItem = -1;
    m_pages->setHighlight(-1, -1);
    ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Nie znaleziono tekstu \"%1\".").arg(needle));
    return false;
}

void TfReportPreview::printTo(QPrinter& printer) const
{
    // Puts the origin at the paper's corner, as in the preview, and not at the printable area's.
    // It has to be set before painting begins.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The printer counts from 1 and gives 0 for no range. With five pages, a range of 2 to 9
    // becomes from = 1 and to = 4.
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? qMin(printer.toPage(), m_doc.pageCount()) - 1 : m_doc.pageCount() - 1;
    const double pxPerMm = printer.resolution() / 25.4;
    for (int p = from; p <= to; ++p) {
        // The printer starts on a fresh page, so one is asked for only between pages.
        if (p > from)
            printer.newPage();
        m_doc.paintPage(painter, p, pxPerMm);
    }
    painter.end();
}

void TfReportPreview::print()
{
    // Paper, orientation and range are set before the dialog is made, so that it opens with them.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_doc.title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(m_doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFromTo(1, m_doc.pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_doc.pageCount());
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

bool TfReportPreview::savePdfTo(const QString& fileName)
{
    QString error;
    if (m_doc.savePdf(fileName, &error))
        return true;
    // Both values go into one arg call, so a %2 within the file name is not taken for the place of
    // the error.
    ShowInfo(QStringLiteral("Błąd"), QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(fileName, error));
    return false;
}

void TfReportPreview::saveAsPdf()
{
    QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz jako PDF"),
                                                    m_doc.title + QStringLiteral(".pdf"),
                                                    QStringLiteral("Dokument PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    // The result can be dropped, as savePdfTo has already shown any failure.
    savePdfTo(fileName);
}

void ShowReportPreview(const ReportDocument& doc, QWidget* parent)
{
    // The dialog works on its own copy of doc, and exec returns only when it is closed.
    TfReportPreview preview(doc, parent);
    preview.exec();
}

bool PreviewReport(const QString& path, const QString& title,
                   const QHash<QString, ReportDataSource*>& sources, const Report::ValueCallback& values,
                   QWidget* parent)
{
    const auto doc = BuildReport(path, title, sources, values);
    if (!doc)
        return false;
    // The sources and values are used just for building; true says that the preview was shown, not
    // that anything was printed or saved.
    ShowReportPreview(*doc, parent);
    return true;
}

} // namespace reports
