#include "ReportEngine.h"
#include "LongOperation.h"

#include <QFontMetricsF>
#include <QImage>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>

namespace reports
{

namespace
{

constexpr double kPadding = 0.5; // mm between a frame and its text, as painted
constexpr double kEps = 0.001;
constexpr double kDotsPerMm = 10.0; // resolution the text is measured at

// A band evaluated for one row: its items relative to the band's top.
struct LaidBand {
    double height = 0;
    QList<ReportItem> items;
    QList<ReportOverflow> overflows; // their pages set when the band is put on one
};

// One font's metrics and the widths already measured with it: report texts repeat
// (names, notes, dates), and shaping the same string again gives the same width.
class FontMeasure
{
public:
    FontMeasure(const QFont& font, QPaintDevice* device) : m_metrics(font, device) {}
    const QFontMetricsF& metrics() const { return m_metrics; }

    qreal advance(const QString& text)
    {
        auto it = m_widths.constFind(text);
        if (it != m_widths.constEnd())
            return *it;
        if (m_widths.size() >= kMaxWidths) // keeps a long report's memory bounded
            m_widths.clear();
        const qreal width = m_metrics.horizontalAdvance(text);
        m_widths.insert(text, width);
        return width;
    }

    // Whether text is at most width wide, as advance() measures it. Shaping cannot
    // make a text of these characters a quarter (spare) wider than their advances added
    // up (kerning moves a pair by a fraction of a letter), so a text that fits even so
    // is not shaped at all: most cells are far narrower than their objects.
    bool fits(const QString& text, qreal width, qreal spare = 1.25)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const int slot = tableSlot(c.unicode());
            if (slot < 0) {
                sum = -1; // tabs, controls and other scripts: measured as shaped
                break;
            }
            qreal& a = m_charAdvance[slot];
            if (a < 0)
                a = m_metrics.horizontalAdvance(c);
            sum += a;
        }
        if (sum >= 0 && sum * spare <= width)
            return true;
        return advance(text) <= width;
    }

private:
    static constexpr qsizetype kMaxWidths = 50000;
    // Latin letters (Polish ones among them), then the dashes, quotes and ellipsis.
    static constexpr char16_t kLatinEnd = 0x250, kPunctuation = 0x2000, kPunctuationEnd = 0x2070;
    static constexpr int kTableSize = kLatinEnd - 0x20 + (kPunctuationEnd - kPunctuation);
    static int tableSlot(char16_t u)
    {
        if (u >= 0x20 && u < kLatinEnd)
            return u - 0x20;
        // not the line and paragraph separators nor the invisible format marks among them
        if ((u >= 0x2010 && u < 0x2028) || (u >= 0x2030 && u < 0x205f))
            return kLatinEnd - 0x20 + (u - kPunctuation);
        return -1;
    }
    QFontMetricsF m_metrics;
    QHash<QString, qreal> m_widths;
    std::array<qreal, kTableSize> m_charAdvance = makeUnknown();

    static std::array<qreal, kTableSize> makeUnknown()
    {
        std::array<qreal, kTableSize> a;
        a.fill(-1);
        return a;
    }
};

// Text measured once per font on a device of known resolution, so that line
// breaks do not depend on the screen.
class Measurer
{
public:
    Measurer() : m_device(1, 1, QImage::Format_ARGB32)
    {
        m_device.setDotsPerMeterX(int(kDotsPerMm * 1000));
        m_device.setDotsPerMeterY(int(kDotsPerMm * 1000));
    }

    FontMeasure& metrics(const ReportFont& f)
    {
        const QString key =
            QStringLiteral("%1|%2|%3|%4").arg(f.family).arg(f.size).arg(int(f.bold)).arg(int(f.italic));
        auto it = m_metrics.find(key);
        if (it == m_metrics.end()) {
            QFont font(f.family);
            font.setPointSizeF(f.size);
            font.setBold(f.bold);
            font.setItalic(f.italic);
            font.setHintingPreference(QFont::PreferNoHinting);
            it = m_metrics.insert(key, std::make_shared<FontMeasure>(font, &m_device));
        }
        return **it;
    }

private:
    QImage m_device;
    QHash<QString, std::shared_ptr<FontMeasure>> m_metrics;
};

// The text's lines; one line without a split when there is no line break.
QStringList splitLines(const QString& text)
{
    if (!text.isEmpty() && !text.contains(u'\n'))
        return {text};
    return text.split(u'\n');
}

// Words joined by single spaces are the paragraph itself: when it fits whole, so
// does every shorter run of its words, and the greedy wrap gives one line.
bool fitsWhole(const QString& paragraph, FontMeasure& fm, double width)
{
    return !paragraph.isEmpty() && !paragraph.startsWith(u' ') && !paragraph.endsWith(u' ') &&
           !paragraph.contains(QStringLiteral("  ")) && fm.fits(paragraph, width);
}

// Greedy word wrap at width (in measuring dots); a word wider than a line is cut.
QStringList wrapText(const QString& text, FontMeasure& fm, double width)
{
    if (!text.contains(u'\n') && fitsWhole(text, fm, width))
        return {text}; // most memos: one paragraph that fits
    QStringList lines;
    for (const QString& paragraph : splitLines(text)) {
        if (fitsWhole(paragraph, fm, width)) {
            lines.append(paragraph);
            continue;
        }
        QString line;
        for (QString word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (fm.fits(candidate, width)) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            while (word.size() > 1 && !fm.fits(word, width)) {
                qsizetype lo = 1, hi = word.size() - 1; // longest head that fits, at least one letter
                while (lo < hi) {
                    const qsizetype mid = (lo + hi + 1) / 2;
                    if (fm.fits(word.left(mid), width))
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                lines.append(word.left(lo));
                word = word.mid(lo);
            }
            line = word;
        }
        lines.append(line);
    }
    return lines;
}

class Layouter
{
public:
    Layouter(const ReportTemplate& t, const QString& title, const QHash<QString, ReportDataSource*>& sources,
             const Report::ValueCallback& values, const Report::ValueResolver& resolver,
             const Report::PageBegin& pageBegin)
        : m_t(t), m_sources(sources), m_values(values), m_resolver(resolver), m_pageBegin(pageBegin)
    {
        m_doc.title = title;
        m_doc.landscape = t.landscape;
        m_bodyBottom = t.pageHeight() - t.marginBottom - (t.pageFooter ? t.pageFooter->height : 0);
    }

    std::optional<ReportDocument> run(QString* error)
    {
        newPage();
        if (m_t.title)
            place(evaluate(*m_t.title));
        for (const auto& g : m_t.groups)
            runGroup(*g);
        if (m_t.summary && !m_stopped)
            place(evaluate(*m_t.summary));
        finishPage();
        if (m_stopped) {
            if (error)
                *error = QStringLiteral("the report exceeds %1 pages").arg(Report::kMaxPages);
            return std::nullopt;
        }
        return std::move(m_doc);
    }

private:
    const ReportTemplate& m_t;
    const QHash<QString, ReportDataSource*>& m_sources;
    const Report::ValueCallback& m_values;
    const Report::ValueResolver& m_resolver;
    const Report::PageBegin& m_pageBegin;
    Measurer m_measure;
    ReportDocument m_doc;
    int m_page = 0;
    double m_y = 0;
    double m_freshY = 0; // where the body of the current page starts
    double m_bodyBottom = 0;
    bool m_stopped = false;
    QList<const ReportBand*> m_repeatHeaders;

    bool pageIsFresh() const { return m_y <= m_freshY + kEps; }

    // Literal text and [NAME] parts of one template object, split once per run so
    // that a row only asks its values and joins the pieces.
    struct TextPart {
        QString text; // the literal, or the name
        bool isName = false;
        bool isPage = false;
        Report::ValueGetter getter; // the name as resolved for this run
    };

    // What a template object needs for every row, worked out on its first use.
    struct PreparedText {
        FontMeasure* fm = nullptr;
        double lineHeight = 0;
        double ascent = 0;
        QList<TextPart> parts;
        QStringList names;
        QList<int> below; // stretching objects of the band that end above this one's top
    };

    struct PreparedBand {
        QList<PreparedText> texts;
        QList<int> byTop;    // the objects from the top down, for moving them below memos
        bool shifts = false; // some object lies below a stretching one
    };

    QHash<const ReportBand*, PreparedBand> m_prepared;

    // Splits at every [NAME] (letters, digits, underscore), left to right.
    static QList<TextPart> splitText(const QString& text)
    {
        QList<TextPart> parts;
        QString literal;
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype open = text.indexOf(u'[', i);
            if (open < 0)
                break;
            qsizetype close = open + 1;
            while (close < text.size() && (text[close].isLetterOrNumber() || text[close] == u'_') &&
                   text[close].unicode() < 128)
                ++close;
            if (close < text.size() && text[close] == u']' && close > open + 1) {
                literal += QStringView(text).mid(i, open - i);
                if (!literal.isEmpty())
                    parts.append({literal, false, false, {}});
                literal.clear();
                const QString name = text.mid(open + 1, close - open - 1);
                parts.append({name, true, name == u"PAGE", {}});
                i = close + 1;
            } else {
                literal += QStringView(text).mid(i, open + 1 - i);
                i = open + 1;
            }
        }
        literal += QStringView(text).mid(i);
        if (!literal.isEmpty())
            parts.append({literal, false, false, {}});
        return parts;
    }

    const PreparedBand& prepared(const ReportBand& band)
    {
        auto it = m_prepared.constFind(&band);
        if (it != m_prepared.constEnd())
            return *it;
        PreparedBand pb;
        QList<PreparedText>& list = pb.texts;
        list.reserve(band.objects.size());
        for (const ReportText& o : band.objects) {
            PreparedText p;
            p.fm = &m_measure.metrics(o.font);
            p.lineHeight = p.fm->metrics().height() / kDotsPerMm;
            p.ascent = p.fm->metrics().ascent() / kDotsPerMm;
            p.parts = splitText(o.text);
            if (m_resolver)
                for (TextPart& part : p.parts)
                    if (part.isName && !part.isPage)
                        part.getter = m_resolver(part.text);
            for (const TextPart& part : std::as_const(p.parts))
                if (part.isName)
                    p.names.append(part.text);
            for (qsizetype a = 0; a < band.objects.size(); ++a) {
                const ReportText& above = band.objects[a];
                if (above.stretch && above.y < o.y - kEps && above.y + above.h <= o.y + kEps)
                    p.below.append(int(a));
            }
            pb.shifts = pb.shifts || !p.below.isEmpty();
            list.append(std::move(p));
        }
        pb.byTop.resize(band.objects.size());
        for (int i = 0; i < pb.byTop.size(); ++i)
            pb.byTop[i] = i;
        std::stable_sort(pb.byTop.begin(), pb.byTop.end(),
                         [&](int a, int b) { return band.objects[a].y < band.objects[b].y; });
        return *m_prepared.insert(&band, std::move(pb));
    }

    QString valueOf(const TextPart& part)
    {
        if (!part.isName)
            return part.text;
        if (part.isPage)
            return QString::number(m_page);
        if (part.getter)
            return part.getter();
        return m_values ? m_values(part.text) : QString();
    }

    // Joins the parts with every name's value, asked left to right, into one allocation.
    QString substitute(const QList<TextPart>& parts)
    {
        if (parts.size() == 1)
            return valueOf(parts.first());
        QVarLengthArray<QString, 8> pieces;
        qsizetype size = 0;
        for (const TextPart& part : parts) {
            pieces.append(valueOf(part));
            size += pieces.last().size();
        }
        QString out;
        out.reserve(size);
        for (const QString& piece : pieces)
            out += piece;
        return out;
    }

    LaidBand evaluate(const ReportBand& band)
    {
        const PreparedBand& pb = this->prepared(band);
        const QList<PreparedText>& prepared = pb.texts;
        LaidBand lb;
        lb.height = band.height;
        lb.items.reserve(band.objects.size());
        for (qsizetype n = 0; n < band.objects.size(); ++n) {
            const ReportText& o = band.objects[n];
            const PreparedText& p = prepared[n];
            ReportItem item;
            item.font = o.font;
            item.align = o.align;
            item.frame = o.frame;
            FontMeasure& fm = *p.fm;
            item.lineHeight = p.lineHeight;
            item.ascent = p.ascent;
            QString text = substitute(p.parts);
            if (text.contains(u'\r'))
                text.remove(u'\r');
            const double lineWidth = (o.w - 2 * kPadding) * kDotsPerMm;
            item.lines = o.wrap ? wrapText(text, fm, lineWidth) : splitLines(text);
            double h = o.h;
            const double textHeight = item.lines.size() * item.lineHeight + 2 * kPadding;
            bool cutBelow = false;
            if (o.stretch)
                h = qMax(h, textHeight);
            else if (textHeight > h + kEps) {
                const int fit = qMax(1, int((h - 2 * kPadding) / item.lineHeight + kEps));
                cutBelow = fit < item.lines.size();
                item.lines = item.lines.mid(0, fit);
            }
            // Text that stays inside its object is painted without a clip (a clip per
            // object is a third of a PDF's writing). A line may take the right padding
            // too, the clip's edge being the object's.
            const bool lower = item.lines.size() * item.lineHeight + 2 * kPadding > h + kEps;
            bool across = false;
            const double clipWidth = (o.w - kPadding) * kDotsPerMm;
            for (qsizetype l = 0; !across && l < item.lines.size(); ++l)
                across = !fm.fits(item.lines[l], clipWidth, 1.1);
            item.clip = lower || across;
            if (cutBelow || item.clip)
                lb.overflows.append({0, o.text, p.names, text, across});
            item.rect = QRectF(m_t.marginLeft + o.x, o.y, o.w, h);
            lb.items.append(std::move(item));
        }
        // An object below a memo that grew moves down as far as the memo did, and so
        // does all that lies below it: the fields of a form keep their order.
        if (pb.shifts) {
            QVarLengthArray<double, 32> shift(band.objects.size(), 0.0);
            for (const int i : pb.byTop) {
                for (const int a : prepared[i].below)
                    shift[i] = qMax(shift[i], shift[a] + lb.items[a].rect.height() - band.objects[a].h);
                lb.items[i].rect.translate(0, shift[i]);
            }
        }
        for (const ReportItem& item : std::as_const(lb.items))
            lb.height = qMax(lb.height, item.rect.bottom());
        // Objects that reach the band's foot follow it when a memo stretched the band,
        // so the cells of a table row keep one height.
        if (lb.height > band.height + kEps) {
            for (int i = 0; i < lb.items.size(); ++i) {
                const ReportText& o = band.objects[i];
                if (o.y + o.h >= band.height - kEps)
                    lb.items[i].rect.setBottom(lb.height);
            }
        }
        return lb;
    }

    // Moves the band's items onto the current page at y.
    void put(LaidBand&& lb, double y)
    {
        for (ReportOverflow& overflow : lb.overflows) {
            ++m_doc.overflowCount;
            if (m_doc.overflows.size() < ReportDocument::kMaxOverflows) {
                overflow.page = int(m_doc.pages.size()) - 1;
                m_doc.overflows.append(std::move(overflow));
            }
        }
        lb.overflows.clear();
        ReportPage& page = m_doc.pages.last();
        for (ReportItem& item : lb.items) {
            item.rect.translate(0, y);
            page.items.append(std::move(item));
        }
        lb.items.clear();
    }

    // Cuts a band at height cut: what fits above it and the rest, moved to the top.
    static std::pair<LaidBand, LaidBand> split(const LaidBand& lb, double cut)
    {
        LaidBand part, rest;
        part.overflows = lb.overflows;
        part.height = cut;
        rest.height = qMax(0.0, lb.height - cut);
        for (const ReportItem& item : lb.items) {
            if (item.rect.bottom() <= cut + kEps) {
                part.items.append(item);
                continue;
            }
            ReportItem tail = item;
            if (item.rect.top() < cut - kEps) {
                // The lines above the cut stay; the object's frame goes on below it.
                const int fit = qMin(int(item.lines.size()),
                                     int((cut - item.rect.top() - kPadding) / item.lineHeight + kEps));
                if (fit >= 1 || item.lines.isEmpty()) {
                    ReportItem head = item;
                    head.lines = item.lines.mid(0, fit);
                    head.rect.setBottom(cut);
                    part.items.append(head);
                    tail.lines = item.lines.mid(fit);
                    tail.rect.setHeight(
                        qMax(item.rect.bottom() - cut, tail.lines.size() * item.lineHeight + 2 * kPadding));
                }
            }
            tail.rect.moveTop(qMax(0.0, item.rect.top() - cut));
            rest.height = qMax(rest.height, tail.rect.bottom());
            rest.items.append(tail);
        }
        return {part, rest};
    }

    void place(LaidBand lb)
    {
        if (m_stopped)
            return;
        if (m_y + lb.height > m_bodyBottom + kEps && !pageIsFresh())
            newPage();
        // A band taller than the page goes on in pieces; every pass fills a fresh page.
        while (!m_stopped && m_y + lb.height > m_bodyBottom + kEps) {
            auto [part, rest] = split(lb, m_bodyBottom - m_y);
            if (part.items.isEmpty() && rest.items.size() == lb.items.size() && pageIsFresh()) {
                put(std::move(lb), m_y); // nothing can be cut off: print as it is rather than loop
                m_y = m_bodyBottom;
                return;
            }
            put(std::move(part), m_y);
            newPage();
            lb = std::move(rest);
        }
        if (m_stopped)
            return;
        const double height = lb.height;
        put(std::move(lb), m_y);
        m_y += height;
    }

    void finishPage()
    {
        if (m_t.pageFooter) {
            put(evaluate(*m_t.pageFooter), m_t.pageHeight() - m_t.marginBottom - m_t.pageFooter->height);
        }
    }

    void newPage()
    {
        if (!m_doc.pages.isEmpty())
            finishPage();
        if (m_page >= Report::kMaxPages) {
            m_stopped = true;
            return;
        }
        m_doc.pages.append(ReportPage());
        // pages of one report hold about as many items as the one before
        if (m_doc.pages.size() > 1)
            m_doc.pages.last().items.reserve(m_doc.pages[m_doc.pages.size() - 2].items.size());
        ++m_page;
        if (m_pageBegin)
            m_pageBegin(m_page);
        m_y = m_t.marginTop;
        if (m_t.pageHeader) {
            LaidBand lb = evaluate(*m_t.pageHeader);
            const double height = lb.height;
            put(std::move(lb), m_y);
            m_y += height;
        }
        for (const ReportBand* header : m_repeatHeaders) {
            LaidBand lb = evaluate(*header);
            const double height = lb.height;
            put(std::move(lb), m_y);
            m_y += height;
        }
        m_freshY = m_y;
    }

    void runGroup(const ReportDataGroup& g)
    {
        ReportDataSource* source = m_sources.value(g.source);
        bool any = false;
        source->first();
        while (!m_stopped && !source->eof()) {
            JobCheckpoint(); // the window answers between rows
            if (!any) {
                if (g.header) {
                    place(evaluate(*g.header));
                    if (g.header->repeat)
                        m_repeatHeaders.append(g.header.get());
                }
            } else if (g.newPagePerRow && !pageIsFresh()) {
                newPage();
            }
            any = true;
            place(evaluate(*g.row));
            for (const auto& child : g.children)
                runGroup(*child);
            source->next();
        }
        if (any && g.header && g.header->repeat)
            m_repeatHeaders.removeLast();
        if (any && g.footer)
            place(evaluate(*g.footer));
    }
};

} // namespace

bool Report::load(const QString& fileName, QString* error)
{
    m_template = loadReportTemplate(fileName, error);
    return m_template != nullptr;
}

bool Report::loadData(const QByteArray& xml, QString* error)
{
    m_template = parseReportTemplate(xml, error);
    return m_template != nullptr;
}

std::optional<ReportDocument> Report::run(QString* error)
{
    if (!m_template) {
        if (error)
            *error = QStringLiteral("no template is loaded");
        return std::nullopt;
    }
    for (const QString& name : m_template->sourceNames()) {
        if (!m_sources.value(name)) {
            if (error)
                *error = QStringLiteral("unknown data source %1").arg(name);
            return std::nullopt;
        }
    }
    Layouter layouter(*m_template, m_title, m_sources, m_values, m_resolver, m_pageBegin);
    return layouter.run(error);
}

} // namespace reports
