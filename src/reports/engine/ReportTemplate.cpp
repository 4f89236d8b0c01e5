/*
 * Turns the XML of a report template into a ReportTemplate tree in one forward pass. Loader holds
 * a single stream reader and a single error text that its methods share. Each element's read
 * method is entered with the reader on the start tag, takes the attributes first, then goes
 * through the content up to the matching end tag, so calls nest just as the elements do. A fault
 * is recorded, not thrown, and the element loops then end because nextElement refuses to move on.
 * The public functions hand the bytes to a Loader made for that one parse.
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QXmlStreamReader>

namespace reports
{

namespace
{

// A reader that stops at the first fault and remembers it.
class Loader
{
public:
    explicit Loader(const QByteArray& xml) : m_xml(xml) {}

    std::unique_ptr<ReportTemplate> run(QString* error)
    {
        auto t = std::make_unique<ReportTemplate>();
        if (nextElement() && m_xml.name() == u"report")
            readReport(*t);
        else
            fail(QStringLiteral("the root element must be <report>"));
        // The Loader's own message goes before the parser's. The line is where the reader stood
        // when it stopped, so the margin check made after the last child names the line of the
        // closing tag.
        if (!m_error.isEmpty() || m_xml.hasError()) {
            if (error) {
                const QString why = m_error.isEmpty() ? m_xml.errorString() : m_error;
                *error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(why);
            }
            return nullptr;
        }
        // A page footer alone does not count as content: a template with nothing else is refused.
        if (t->groups.isEmpty() && !t->title && !t->summary && !t->pageHeader) {
            if (error)
                *error = QStringLiteral("the template has no bands");
            return nullptr;
        }
        return t;
    }

private:
    QXmlStreamReader m_xml;
    QString m_error;

    bool ok() const { return m_error.isEmpty() && !m_xml.hasError(); }
    // Keeps the first reason given, since callers carry on for a few steps after a fault and may
    // report more.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

    // Moves to the next start element; false at the end of the current element.
    bool nextElement()
    {
        // White space, comments and the other tokens fall through to the next read. Testing ok()
        // on every turn lets a fault recorded at any depth end all the enclosing element loops.
        while (ok() && !m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                fail(QStringLiteral("unexpected text \"%1\"").arg(m_xml.text().toString().trimmed()));
        }
        return false;
    }

    QString attr(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }

    double number(const char* name, double fallback, double min = 0)
    {
        if (!has(name))
            return fallback;
        bool isNumber = false;
        const double v = attr(name).trimmed().toDouble(&isNumber);
        if (!isNumber || v < min || v > 10000) {
            fail(QStringLiteral("attribute %1 is not a valid number").arg(QLatin1String(name)));
            return fallback;
        }
        return v;
    }

    // Absent means false, but an attribute given with an empty value is a fault, as it matches
    // none of the accepted words.
    bool flag(const char* name)
    {
        if (!has(name))
            return false;
        const QString v = attr(name).trimmed().toLower();
        if (v == u"true" || v == u"1" || v == u"yes")
            return true;
        if (v != u"false" && v != u"0" && v != u"no")
            fail(QStringLiteral("attribute %1 must be true or false").arg(QLatin1String(name)));
        return false;
    }

    void readReport(ReportTemplate& t)
    {
        const QString orientation = attr("orientation");
        if (orientation == u"landscape")
            t.landscape = true;
        else if (!orientation.isEmpty() && orientation != u"portrait")
            fail(QStringLiteral("orientation must be portrait or landscape"));
        t.marginLeft = number("margin-left", 10);
        t.marginTop = number("margin-top", 10);
        t.marginRight = number("margin-right", 10);
        t.marginBottom = number("margin-bottom", 10);
        while (nextElement()) {
            const auto name = m_xml.name();
            if (name == u"title")
                readSingle(t.title);
            else if (name == u"pageheader")
                readSingle(t.pageHeader);
            else if (name == u"pagefooter")
                readSingle(t.pageFooter);
            else if (name == u"summary")
                readSingle(t.summary);
            else if (name == u"data")
                t.groups.append(readGroup());
            else
                fail(QStringLiteral("unknown element <%1> in <report>").arg(name.toString()));
        }
        if (!ok())
            return;
        // At least 10 mm must stay free each way. Portrait with 10 mm margins has a body of 297 -
        // 10 - 10 = 277 mm, so a page header and footer of 267 mm together are refused.
        const double bodyHeight = t.pageHeight() - t.marginTop - t.marginBottom;
        const double fixed =
            (t.pageHeader ? t.pageHeader->height : 0) + (t.pageFooter ? t.pageFooter->height : 0);
        if (t.marginLeft + t.marginRight >= t.pageWidth() - 10 || fixed >= bodyHeight - 10)
            fail(QStringLiteral("margins and page bands leave no room for the report"));
    }

    void readSingle(std::unique_ptr<ReportBand>& band)
    {
        // Returning without reading the element leaves the reader inside it; that is allowed only
        // because fail() stops all further reading.
        if (band) {
            fail(QStringLiteral("<%1> given twice").arg(m_xml.name().toString()));
            return;
        }
        band = readBand();
    }

    // Calls itself for a nested <data>, so the reader must be back on that element's end tag when
    // the inner call returns.
    std::shared_ptr<ReportDataGroup> readGroup()
    {
        auto g = std::make_shared<ReportDataGroup>();
        g->source = attr("source").trimmed();
        if (g->source.isEmpty())
            fail(QStringLiteral("<data> needs a source"));
        g->newPagePerRow = flag("newpage");
        while (nextElement()) {
            const auto name = m_xml.name();
            if (name == u"header")
                readSingle(g->header);
            else if (name == u"band")
                readSingle(g->row);
            else if (name == u"footer")
                readSingle(g->footer);
            else if (name == u"data")
                g->children.append(readGroup());
            else
                fail(QStringLiteral("unknown element <%1> in <data>").arg(name.toString()));
        }
        // The empty band has no height and no objects; with it in place, each group of a loaded
        // template has a row to point to.
        if (ok() && !g->row)
            g->row = std::make_unique<ReportBand>(); // a source that only drives its nested groups
        return g;
    }

    std::unique_ptr<ReportBand> readBand()
    {
        auto band = std::make_unique<ReportBand>();
        band->height = number("height", 0);
        band->repeat = flag("repeat");
        while (nextElement()) {
            if (m_xml.name() != u"text") {
                fail(QStringLiteral("unknown object <%1>").arg(m_xml.name().toString()));
                break;
            }
            band->objects.append(readText());
        }
        return band;
    }

    ReportText readText()
    {
        // All attributes must be read before readElementText, which moves the reader to the end
        // tag, where they are gone.
        ReportText o;
        o.x = number("x", 0);
        o.y = number("y", 0);
        o.w = number("w", 0, 1);
        o.h = number("h", 5, 1);
        // A missing width comes back from number() as 0, past its min of 1, so it has to be caught
        // by name.
        if (!has("w"))
            fail(QStringLiteral("<text> needs a width"));
        if (has("font"))
            o.font.family = attr("font");
        o.font.size = number("size", 9, 2);
        o.font.bold = flag("bold");
        o.font.italic = flag("italic");
        const QString align = attr("align");
        if (align == u"center")
            o.align = TextAlign::Center;
        else if (align == u"right")
            o.align = TextAlign::Right;
        else if (!align.isEmpty() && align != u"left")
            fail(QStringLiteral("align must be left, center or right"));
        const QString frame = attr("frame");
        if (frame == u"all")
            o.frame = FrameAll;
        else if (frame != u"none") {
            // The letters may come in any order and repeat, as each sets one bit: "lt" gives 1 | 2
            // = 3. A missing or empty attribute leaves FrameNone.
            for (const QChar c : frame) {
                switch (c.unicode()) {
                case 'l':
                    o.frame |= FrameLeft;
                    break;
                case 't':
                    o.frame |= FrameTop;
                    break;
                case 'r':
                    o.frame |= FrameRight;
                    break;
                case 'b':
                    o.frame |= FrameBottom;
                    break;
                default:
                    fail(QStringLiteral("frame takes all, none or the letters l, t, r, b"));
                }
            }
        }
        o.wrap = flag("wrap");
        o.stretch = flag("stretch");
        if (o.stretch)
            o.wrap = true;
        // Leaves the reader on </text>, so the next nextElement in readBand finds the following
        // sibling. A child element inside the text is a parser error.
        o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return o;
    }
};

// Depth first, each group before its children: A holding B and C, followed by D, gives A, B, C, D.
// A source used by two groups is listed twice.
void collectSources(const QList<std::shared_ptr<ReportDataGroup>>& groups, QStringList& out)
{
    for (const auto& g : groups) {
        out.append(g->source);
        collectSources(g->children, out);
    }
}

} // namespace

QStringList ReportTemplate::sourceNames() const
{
    QStringList out;
    collectSources(groups, out);
    return out;
}

std::unique_ptr<ReportTemplate> parseReportTemplate(const QByteArray& xml, QString* error)
{
    return Loader(xml).run(error);
}

std::unique_ptr<ReportTemplate> loadReportTemplate(const QString& fileName, QString* error)
{
    QFile f(fileName);
    // This error is the file's own message, with no line number before it.
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return nullptr;
    }
    return parseReportTemplate(f.readAll(), error);
}

} // namespace reports
