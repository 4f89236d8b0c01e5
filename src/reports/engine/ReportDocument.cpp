/*
 * Turns a finished layout into output: plain text for one page, a page painted at a chosen scale,
 * or an A4 PDF. savePdf paints through paintPage at the PDF's own scale, so what is drawn on
 * another device and in the file comes from the same code. Items arrive with positions in
 * millimetres and their lines already broken; text is measured here only to align it.
 */
#include "ReportDocument.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace reports
{

namespace
{

constexpr double kPadding = 0.5; // mm between a frame and its text

// Returns indexes into page.items, leaving the items where they are, because highlight refers to
// them by index.
QList<int> readingOrder(const ReportPage& page)
{
    QList<int> order(page.items.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QRectF& ra = page.items[a].rect;
        const QRectF& rb = page.items[b].rect;
        // Tops within 0.01 mm count as one row: cells at 20.000 and 20.004 are ordered by their
        // left edges.
        if (qAbs(ra.top() - rb.top()) > 0.01)
            return ra.top() < rb.top();
        return ra.left() < rb.left();
    });
    return order;
}

} // namespace

QString ReportDocument::pageText(int page, const QString& separator) const
{
    if (page < 0 || page >= pages.size())
        return {};
    const ReportPage& p = pages[page];
    QStringList parts;
    for (int i : readingOrder(p)) {
        // Items that hold only a frame or blanks are left out, so they add no empty lines.
        const QString text = p.items[i].lines.join(separator);
        if (!text.trimmed().isEmpty())
            parts.append(text);
    }
    return parts.join(separator);
}

void ReportDocument::paintPage(QPainter& painter, int page, double pxPerMm, const QList<int>& highlight) const
{
    if (page < 0 || page >= pages.size())
        return;
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    painter.save();
    QPen framePen(Qt::black);
    // At least one pixel, so frames stay visible on a small preview; at 600 dpi the pen is about
    // 4.7 pixels.
    framePen.setWidthF(qMax(1.0, 0.2 * pxPerMm));
    const ReportPage& p = pages[page];
    for (int i = 0; i < p.items.size(); ++i) {
        const ReportItem& item = p.items[i];
        const QRectF r(item.rect.left() * pxPerMm, item.rect.top() * pxPerMm, item.rect.width() * pxPerMm,
                       item.rect.height() * pxPerMm);
        // Filled first, so the frame and text are drawn over the highlight.
        if (highlight.contains(i))
            painter.fillRect(r, QColor(255, 235, 80));
        if (item.frame != FrameNone) {
            painter.setPen(framePen);
            if (item.frame & FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.frame & FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.frame & FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (item.frame & FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
        if (item.lines.isEmpty())
            continue;
        // The font's size follows the page's scale, whatever the device's resolution.
        QFont font(item.font.family);
        font.setBold(item.font.bold);
        font.setItalic(item.font.italic);
        font.setHintingPreference(QFont::PreferNoHinting);
        const double px = item.font.size * 25.4 / 72.0 * pxPerMm;
        // Qt turns points into pixels with the device's dpi, so dividing by it here cancels out. A
        // 10 pt font at 96 dpi and double size needs 26.7 pixels and is set as 20 pt.
        font.setPointSizeF(qMax(0.5, px * 72.0 / dpi));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double left = r.left() + kPadding * pxPerMm;
        const double width = r.width() - 2 * kPadding * pxPerMm;
        const QFontMetricsF fm(font, painter.device());
        if (item.clip)
            painter.setClipRect(r.adjusted(0, 0, 1, 1)); // text stays inside its object, as on paper forms
        for (int l = 0; l < item.lines.size(); ++l) {
            const QString& line = item.lines[l];
            // With a line height of 4 mm and an ascent of 3.2 mm, the third line (l = 2) sits 0.5
            // + 8 + 3.2 = 11.7 mm below the top.
            const double baseline = r.top() + (kPadding + l * item.lineHeight + item.ascent) * pxPerMm;
            double x = left;
            if (item.align != TextAlign::Left) {
                // Negative for a line wider than the space: right-aligned text then runs out to
                // the left, centred text on both sides.
                const double free = width - fm.horizontalAdvance(line);
                x += item.align == TextAlign::Right ? free : free / 2;
            }
            painter.drawText(QPointF(x, baseline), line);
        }
        // Otherwise the next item's highlight and frame would be cut to this rectangle.
        if (item.clip)
            painter.setClipping(false);
    }
    painter.restore();
}

bool ReportDocument::savePdf(const QString& fileName, QString* error, const PageProgress& progress) const
{
    // Written beside the target and renamed over it at the end, so a failure never
    // leaves a half-written file in place of the one that was there.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true); // a folder the user may not create files in
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The inner block destroys the writer before commit closes the file it writes to.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Plenmark"));
        writer.setResolution(600);
        // No margins here, since item positions are measured from the paper's corner.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("the PDF could not be started");
            return false;
        }
        const double pxPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < pages.size(); ++i) {
            // Starting the painter already opens the first page.
            if (i > 0)
                writer.newPage();
            paintPage(painter, i, pxPerMm);
            // Also asked after the last page, when stopping still discards the file.
            if (progress && !progress(i + 1)) {
                painter.end();
                file.cancelWriting();
                if (error)
                    error->clear();
                return false;
            }
        }
        painter.end();
    }
    // Write errors met while painting, such as a full disk, surface here, as paintPage returns
    // nothing.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace reports
