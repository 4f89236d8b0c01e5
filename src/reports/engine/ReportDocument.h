#pragma once

// A laid-out report: pages of positioned, already evaluated text. Preview,
// print and PDF paint this and never ask the data for a value again.

#include "ReportTemplate.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPainter;

namespace reports
{

struct ReportItem {
    QRectF rect; // mm on the page
    QStringList lines;
    double lineHeight = 0; // mm
    double ascent = 0;     // mm, baseline below the top of a line
    ReportFont font;
    TextAlign align = TextAlign::Left;
    int frame = FrameNone;
    bool clip = true; // false when every line is known to fit the rectangle
};

// A text that did not fit its object and was cut at its edges.
struct ReportOverflow {
    int page = 0;        // 0 for the first page
    QString object;      // the object's text as the template writes it, "[DEATHLINE]"
    QStringList names;   // the [NAME]s in it, left to right
    QString text;        // what it printed before the cut
    bool across = false; // a line wider than the object (else more lines than its height)
};

struct ReportPage {
    QList<ReportItem> items;
};

class ReportDocument
{
public:
    QString title;
    bool landscape = false;
    QList<ReportPage> pages;
    // Every text cut at its object's edges, in the order laid out; the first
    // kMaxOverflows of them, overflowCount tells how many there were.
    QList<ReportOverflow> overflows;
    int overflowCount = 0;
    static constexpr int kMaxOverflows = 1000;

    double pageWidth() const { return landscape ? 297.0 : 210.0; }
    double pageHeight() const { return landscape ? 210.0 : 297.0; }
    int pageCount() const { return int(pages.size()); }

    // The page's text, item by item from the top left, the lines of an item and the
    // items separated by separator.
    QString pageText(int page, const QString& separator = QStringLiteral("\n")) const;

    // Paints one page on painter, pxPerMm device pixels to the millimetre, the page's
    // top left at the painter's origin. highlight marks items (by index) found by a search.
    void paintPage(QPainter& painter, int page, double pxPerMm, const QList<int>& highlight = {}) const;

    // Told the number of pages done after each page of a long job; false stops it.
    using PageProgress = std::function<bool(int pagesDone)>;

    // Writes every page to a PDF file with its fonts embedded. False with a reason
    // when the file cannot be written, false with an empty reason when progress
    // stopped it; either way a file that was there before is left as it was.
    bool savePdf(const QString& fileName, QString* error, const PageProgress& progress = {}) const;
};

} // namespace reports
