/*
 * Shows a laid-out ReportDocument in a modal dialog and sends the same pages to a printer or a PDF
 * file. TfReportPreview owns the document, the zoom and the last search hit, while PreviewPages
 * refers to that document, turns its millimetres into pixels and paints the pages in sight. The
 * vertical scroll bar is the record of where the view stands: paging, zooming and a successful
 * search go through goToPage, which moves the bar, and currentPage and the page box are read back
 * from it. Printing and saving hand a callback to the page loop, and PagesProgress answers there
 * whether to go on.
 */
#include "ReportPreview.h"
#include "DialogFolder.h"

#include "Messenger.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace reports
{

namespace
{
// Half of it decides which page a point in a gap belongs to (pageAt), and goToPage leaves the same
// half above a page, so the two have to change together.
constexpr int kGap = 12; // pixels around and between pages
// Must stay ascending: setZoom takes the first and last entries as its limits, zoomIn the first
// larger entry, zoomOut the first smaller one from the end. The box starts at index 2, which has
// to match the initial m_zoom of 1.0.
const double kZooms[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
} // namespace

// All pages one below the other on a canvas that exists only as the scroll bars'
// range, so a report of any length can be shown at any zoom (a widget that tall
// would be cut at Qt's widget size limit); only pages meeting the viewport are painted.
class PreviewPages : public QAbstractScrollArea
{
public:
    PreviewPages(const ReportDocument& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
    {
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
    }

    // At 96 dpi and zoom 1.0 this is 96 / 25.4 = 3.78, so a 297 mm page is cut to 1122 whole
    // pixels and, with the gap, each page starts 1134 pixels after the one before.
    double pxPerMm() const { return m_zoom * logicalDpiX() / 25.4; }
    int pageHeight() const { return int(m_doc.pageHeight() * pxPerMm()); }
    int pageWidth() const { return int(m_doc.pageWidth() * pxPerMm()); }
    // Multiplied in 64 bits, since a long report at a high zoom might not fit an int. An empty
    // document takes the room of one page.
    qint64 canvasHeight() const { return kGap + qint64(qMax(1, m_doc.pageCount())) * (pageHeight() + kGap); }
    int canvasWidth() const { return pageWidth() + 2 * kGap; }
    // Canvas coordinates, clamped to what a scroll bar can hold.
    int pageTop(int page) const
    {
        // With pages 1134 pixels apart, page 2 starts at 12 + 2 * 1134 = 2280.
        return int(qMin<qint64>(INT_MAX, kGap + qint64(page) * (pageHeight() + kGap)));
    }
    int pageAt(qint64 y) const
    {
        // The inverse of pageTop, each gap split between its two neighbours: with pages of 1122
        // pixels, y 1139 still gives page 0 and y 1140 gives page 1. Points beyond either end give
        // the first or last page.
        return int(
            std::clamp<qint64>((y - kGap / 2) / (pageHeight() + kGap), 0, qMax(0, m_doc.pageCount() - 1)));
    }
    int scrollY() const { return verticalScrollBar()->value(); }
    int viewHeight() const { return viewport()->height(); }
    void scrollToY(int y) { verticalScrollBar()->setValue(y); }
    // Scrolls so that the canvas point (x, y) is visible with margin pixels around it.
    void ensureVisible(int x, int y, int margin)
    {
        QScrollBar* v = verticalScrollBar();
        // Moves no further than needed: with margin 50, a view 700 high at 2274 and y 3000, the
        // lower limit 3050 lies past 2974, so the bar goes to 3050 - 700 = 2350.
        if (y - margin < v->value())
            v->setValue(y - margin);
        else if (y + margin > v->value() + viewHeight())
            v->setValue(y + margin - viewHeight());
        QScrollBar* h = horizontalScrollBar();
        if (x - margin < h->value())
            h->setValue(x - margin);
        else if (x + margin > h->value() + viewport()->width())
            h->setValue(x + margin - viewport()->width());
    }

    void setZoom(double zoom)
    {
        m_zoom = zoom;
        // The bars clamp the old position to the new range but do not scale it, so another page
        // may come into view; TfReportPreview::setZoom returns to the right one afterwards.
        updateBars();
        viewport()->update();
    }
    void setHighlight(int page, int item)
    {
        m_highlightPage = page;
        m_highlightItem = item;
        viewport()->update();
    }
    int paintedPages = 0; // pages painted by the last paint event

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        updateBars();
    }
    // No pixels are moved: paintEvent works out every position from the scroll bars, so a repaint
    // is enough.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), QColor(128, 128, 128));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintedPages = 0;
        // The canvas is centred when it is narrower than the view.
        const int left = canvasWidth() < viewport()->width() ? (viewport()->width() - canvasWidth()) / 2
                                                             : -horizontalScrollBar()->value();
        const qint64 top = scrollY();
        const QRect exposed = event->rect();
        const int first = pageAt(top + exposed.top());
        const int last = pageAt(top + exposed.bottom());
        for (int p = first; p <= last && p < m_doc.pageCount(); ++p) {
            // Computed in 64 bits from the top of the canvas; only pages near the exposed part get
            // here, so the result fits the int used for the rectangle.
            const qint64 y = kGap + qint64(p) * (pageHeight() + kGap) - top;
            const QRect pageRect(left + kGap, int(y), pageWidth(), pageHeight());
            // pageAt gives a point in a gap to a neighbouring page, so the first or last page of
            // the loop may lie wholly outside the exposed part.
            if (!pageRect.intersects(exposed))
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
    void updateBars()
    {
        QScrollBar* v = verticalScrollBar();
        // At the greatest value the canvas ends where the view ends: three pages of 1122 pixels
        // make a canvas of 3414, so a view of 700 gets the range 0 to 2714. When everything fits,
        // the range is 0 to 0.
        v->setRange(0, int(std::clamp<qint64>(canvasHeight() - viewHeight(), 0, INT_MAX)));
        v->setPageStep(qMax(1, viewHeight()));
        v->setSingleStep(qMax(1, pageHeight() / 20));
        QScrollBar* h = horizontalScrollBar();
        h->setRange(0, qMax(0, canvasWidth() - viewport()->width()));
        h->setPageStep(qMax(1, viewport()->width()));
        h->setSingleStep(qMax(1, pageWidth() / 20));
    }

    // A reference to the dialog's m_doc, not a copy; it has to stay valid for as long as pages can
    // be painted.
    const ReportDocument& m_doc;
    double m_zoom = 1.0;
    // -1 matches no page in paintEvent, so nothing is highlighted.
    int m_highlightPage = -1;
    int m_highlightItem = -1;
};

// The handlers connected here work through m_pages, which is created near the end, so nothing may
// trigger them before that.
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
        // press one of them; here it should only start findNext.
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
    m_zoomBox->setCurrentIndex(2);
    // activated comes only from a choice by the user, so setZoom can set the box's index without
    // being called again.
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toDouble()); });
    bar->addWidget(m_zoomBox);
    bar->addWidget(button(QStringLiteral("Powiększ"), QStringLiteral("zoomIn"), &TfReportPreview::zoomIn));
    bar->addSpacing(12);

    auto* pageLabel = new QLabel(QStringLiteral("&Strona"), this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("page"));
    // Set before valueChanged is connected: the box moves from 0 to 1 here, and the handler would
    // use m_pages while it is still null.
    m_pageBox->setRange(1, qMax(1, m_doc.pageCount()));
    pageLabel->setBuddy(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral("z %1").arg(m_doc.pageCount()), this);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        // A number that already matches the view leaves the scroll position alone instead of
        // jumping to the top of the page.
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

    m_pages = new PreviewPages(m_doc, this);
    m_pages->setObjectName(QStringLiteral("pageView"));
    // Covers scrolling by wheel, keys or dragging, where goToPage is not involved.
    connect(m_pages->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncPageBox(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_pages, 1);

    new QShortcut(QKeySequence::FindNext, this, [this] { findNext(); });
    new QShortcut(QKeySequence::Find, this, [this] { m_findText->setFocus(); });
    new QShortcut(QKeySequence::Print, this, [this] { print(); });
    new QShortcut(QKeySequence::ZoomIn, this, [this] { zoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, [this] { zoomOut(); });
    // Window-wide shortcuts, so these keys turn whole pages whichever control has the focus.
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { goToPage(currentPage() + 1); });
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { goToPage(currentPage() - 1); });

    m_pages->setZoom(m_zoom);
}

int TfReportPreview::paintedPages() const
{
    return m_pages->paintedPages;
}

int TfReportPreview::currentPage() const
{
    // Scrolled to the end, the last page may not reach the top: count the page at the bottom.
    const QScrollBar* bar = m_pages->verticalScrollBar();
    // At the maximum, value plus view height is the canvas height; less the gap it is the lower
    // edge of the last page. With a canvas of 3414 that is 3402, and (3402 - 6) / 1134 gives page
    // 2, the last of three.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return m_pages->pageAt(qint64(bar->value()) + m_pages->viewHeight() - kGap);
    return m_pages->pageAt(bar->value());
}

void TfReportPreview::syncPageBox()
{
    // Keeps the box from answering with goToPage, which calls this method itself.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(currentPage() + 1);
}

void TfReportPreview::setZoom(double zoom)
{
    // Read before the zoom changes, because afterwards the same scroll position means another
    // place in the report.
    const int page = currentPage();
    m_zoom = qBound(kZooms[0], zoom, kZooms[std::size(kZooms) - 1]);
    m_pages->setZoom(m_zoom);
    // A zoom that is not in the list, such as 0.9, is accepted, and the box then keeps its earlier
    // entry.
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    goToPage(page);
}

void TfReportPreview::zoomIn()
{
    // Picks the next listed step even from a zoom between two steps: 0.9 goes to 1.0. The 0.001
    // keeps rounding from offering the current step again, and at the largest step nothing
    // happens.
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
    // Callers may pass a page one too low or too high, as the previous and next buttons do at the
    // ends.
    page = qBound(0, page, qMax(0, m_doc.pageCount() - 1));
    m_pages->scrollToY(m_pages->pageTop(page) - kGap / 2);
    syncPageBox();
}

// Looks for the text from the item after the last one found, to the end and then
// from the start; the found item is highlighted and its page shown.
bool TfReportPreview::findNext()
{
    const QString needle = m_findText->text().trimmed();
    if (needle.isEmpty())
        return false;
    // After a hit the search goes on behind it, even if the text has changed or the view was
    // scrolled since; without one it starts at the page in view.
    int page = m_foundPage >= 0 ? m_foundPage : currentPage();
    int item = m_foundPage >= 0 ? m_foundItem + 1 : 0;
    const int pages = m_doc.pageCount();
    // One round more than there are pages, so that the starting page is visited again from its
    // first item. With three pages and a hit on page 1, item 4, the order is page 1 from item 5,
    // page 2, page 0, then all of page 1, where a sole match is found again.
    for (int step = 0; step <= pages; ++step) {
        const auto& items = m_doc.pages[page].items;
        for (; item < items.size(); ++item) {
            // The lines are joined with spaces, so a phrase broken between two lines is found too.
            if (items[item].lines.join(u' ').contains(needle, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                m_pages->setHighlight(page, item);
                goToPage(page);
                // px is the item's distance below the top of its page. goToPage shows the page
                // first, and ensureVisible then scrolls on only if the item is still out of view
                // or too near an edge.
                const int px = int(items[item].rect.top() * m_pages->pxPerMm());
                m_pages->ensureVisible(kGap + int(items[item].rect.left() * m_pages->pxPerMm()),
                                       m_pages->pageTop(page) + px, 50);
                syncPageBox();
                return true;
            }
        }
        page = (page + 1) % pages;
        item = 0;
    }
    // Forgetting the hit makes the next search start from the page in view.
    m_foundPage = m_foundItem = -1;
    m_pages->setHighlight(-1, -1);
    ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Nie znaleziono tekstu \"%1\".").arg(needle));
    return false;
}

namespace
{
// Shown once a job over the pages lasts; "Przerwij" stops it at the next page.
class PagesProgress
{
public:
    PagesProgress(QWidget* parent, const QString& text, int pages)
        : m_dialog(text, QStringLiteral("Przerwij"), 0, pages, parent)
    {
        m_dialog.setWindowTitle(parent->windowTitle());
        m_dialog.setWindowModality(Qt::WindowModal);
        // Jobs expected to end within half a second show no window.
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }
    bool step(int done)
    {
        // For a modal progress dialog setValue also handles pending events, which is how a click
        // on the button gets noticed between two pages.
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};
} // namespace

bool TfReportPreview::printTo(QPrinter& printer, const ReportDocument::PageProgress& progress) const
{
    // Puts the origin at the corner of the paper instead of the printable area, so the page's own
    // margins are not added to the printer's.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The printer counts pages from 1 and uses 0 for no range. Pages 3 to 5 of 10 become from = 2
    // and to = 4, and progress is told 1, 2 and 3.
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? qMin(printer.toPage(), m_doc.pageCount()) - 1 : m_doc.pageCount() - 1;
    const double pxPerMm = printer.resolution() / 25.4;
    for (int p = from; p <= to; ++p) {
        // Called between pages only, as the first sheet is already open after begin; calling it
        // after each page would add a blank one at the end.
        if (p > from)
            printer.newPage();
        m_doc.paintPage(painter, p, pxPerMm);
        if (progress && !progress(p - from + 1)) {
            printer.abort(); // a printer that cannot take it back gets the pages so far
            painter.end();
            return false;
        }
    }
    return painter.end();
}

void TfReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_doc.title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(m_doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFromTo(1, m_doc.pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_doc.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? qMin(printer.toPage(), m_doc.pageCount()) : m_doc.pageCount();
    PagesProgress progress(this, QStringLiteral("Drukowanie..."), qMax(1, to - from + 1));
    // printTo returns false both for a failure and for a stop by the user; this tells them apart,
    // so that only a failure brings up the message.
    bool stopped = false;
    const bool printed = printTo(printer, [&](int done) {
        stopped = !progress.step(done);
        return !stopped;
    });
    if (!printed && !stopped)
        ShowInfo(QStringLiteral("Błąd"), QStringLiteral("Nie można wydrukować raportu."));
}

bool TfReportPreview::savePdfTo(const QString& fileName)
{
    QString error;
    PagesProgress progress(this, QStringLiteral("Zapisywanie pliku PDF..."), qMax(1, m_doc.pageCount()));
    if (m_doc.savePdf(fileName, &error, [&progress](int done) { return progress.step(done); }))
        return true;
    if (!error.isEmpty()) // empty: stopped by the user, the earlier file left as it was
        ShowInfo(QStringLiteral("Błąd"),
                 QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(fileName, error));
    return false;
}

void TfReportPreview::saveAsPdf()
{
    QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz jako PDF"),
                                                    DialogStartPath(m_doc.title + QStringLiteral(".pdf")),
                                                    QStringLiteral("Dokument PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    RememberDialogFolder(fileName);
    // A typed name "raport" becomes "raport.pdf", while "raport.PDF" is left as it is.
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    savePdfTo(fileName);
}

void ShowReportPreview(const ReportDocument& doc, QWidget* parent)
{
    // The dialog gets its own copy of doc, and exec returns only once it is closed.
    TfReportPreview preview(doc, parent);
    preview.exec();
}

bool PreviewReport(const QString& path, const QString& title,
                   const QHash<QString, ReportDataSource*>& sources, const Report::ValueCallback& values,
                   QWidget* parent)
{
    // The sources and values are used here alone; the preview opens after the layout is complete.
    const auto doc = BuildReport(path, title, sources, values);
    if (!doc)
        return false;
    ShowReportPreview(*doc, parent);
    return true;
}

} // namespace reports
