#pragma once

// A report template: the page, the bands and the text objects on them, all in
// millimetres. Loaded from the XML format described in raporty/README.md.

#include <QList>
#include <QString>

#include <memory>

namespace reports
{

struct ReportFont {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9.0; // points
    bool bold = false;
    bool italic = false;
};

enum class TextAlign { Left, Center, Right };

// Frame sides of a text object.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportText {
    double x = 0, y = 0, w = 0, h = 0; // mm, relative to the band
    QString text;                      // literal text with [NAME] parts
    ReportFont font;
    TextAlign align = TextAlign::Left;
    int frame = FrameNone;
    bool wrap = false;    // break lines at the object's width
    bool stretch = false; // grow downwards to show every line (memos)
};

struct ReportBand {
    double height = 0; // mm, the least height; stretching objects may make it taller
    QList<ReportText> objects;
    bool repeat = false; // a data header printed again at the top of every new page
};

// A data group: one source, a band per row, its nested groups per row, and
// an optional header before the first row and footer after the last one.
struct ReportDataGroup {
    QString source;
    bool newPagePerRow = false;
    std::unique_ptr<ReportBand> header;
    std::unique_ptr<ReportBand> row;
    std::unique_ptr<ReportBand> footer;
    QList<std::shared_ptr<ReportDataGroup>> children;
};

struct ReportTemplate {
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    std::unique_ptr<ReportBand> title;
    std::unique_ptr<ReportBand> pageHeader;
    QList<std::shared_ptr<ReportDataGroup>> groups;
    std::unique_ptr<ReportBand> summary;
    std::unique_ptr<ReportBand> pageFooter;

    double pageWidth() const { return landscape ? 297.0 : 210.0; }
    double pageHeight() const { return landscape ? 210.0 : 297.0; }

    // Every data source name the template uses, outer groups first.
    QStringList sourceNames() const;
};

// Reads a template; on failure returns null and sets error to a short reason
// (the line and what was wrong).
std::unique_ptr<ReportTemplate> loadReportTemplate(const QString& fileName, QString* error);
std::unique_ptr<ReportTemplate> parseReportTemplate(const QByteArray& xml, QString* error);

} // namespace reports
