#pragma once

// The modal preview of a laid-out report: zoom, paging, find with highlight,
// print and "Zapisz jako PDF". It paints the document it was given and never
// asks the report's data again.

#include "ReportDocument.h"
#include "ReportValues.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;

namespace reports
{

class PreviewPages;

class TfReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit TfReportPreview(ReportDocument doc, QWidget* parent = nullptr);

    const ReportDocument& document() const { return m_doc; }
    int currentPage() const; // 0-based, the page at the top of the view
    double zoom() const { return m_zoom; }
    // The page and item the last search found, -1 when none.
    int foundPage() const { return m_foundPage; }
    int foundItem() const { return m_foundItem; }
    // Pages the last paint of the view painted (only those in sight are).
    int paintedPages() const;

public slots:
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void goToPage(int page); // 0-based
    bool findNext();
    void print();
    void saveAsPdf();
    // False after the message when the file cannot be written, and when the user stops it.
    bool savePdfTo(const QString& fileName);
    // Paints the printer's page range; false when the printer cannot start or progress stops it.
    bool printTo(QPrinter& printer, const ReportDocument::PageProgress& progress = {}) const;

private:
    ReportDocument m_doc;
    double m_zoom = 1.0;
    int m_foundPage = -1;
    int m_foundItem = -1;
    PreviewPages* m_pages = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QLineEdit* m_findText = nullptr;

    void syncPageBox();
};

// Shows doc modally, titled by its title.
void ShowReportPreview(const ReportDocument& doc, QWidget* parent = nullptr);

// Lays out the template at path (BuildReport) and previews it; false, after the
// message, when the template could not be used.
bool PreviewReport(const QString& path, const QString& title,
                   const QHash<QString, ReportDataSource*>& sources, const Report::ValueCallback& values,
                   QWidget* parent = nullptr);

} // namespace reports
