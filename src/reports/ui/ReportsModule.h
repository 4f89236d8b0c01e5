#pragma once
// The reports in the organizer: the page "reports" (button "Raporty", Ctrl+F5), the
// data module every report is prepared by, and the wiring of the report tree, the
// personnel, orders and reservations lists to the generation.
#include "ReportCatalogue.h"

#include <QObject>

#include <memory>

class TfProjectTreePanel;
class TfReportsPage;
class TPeopleModule;
class TProjectsPage;
class TResourcesModule;
struct TOrganizerContext;

namespace reports
{
class TDMRaporty;

// The report tree as the page's TreeSelect panel shows it.
class TPanelReportTree : public TReportTree
{
public:
    TPanelReportTree(TfProjectTreePanel* panel, TfReportsPage* page) : m_panel(panel), m_page(page) {}
    bool Contains(int key) override;
    TTreeStatusFilter statusFilter() const override;
    void RebuildWith(const TTreeStatusFilter& filter) override;

private:
    TfProjectTreePanel* m_panel;
    TfReportsPage* m_page;
};
} // namespace reports

class TReportsModule : public QObject
{
    Q_OBJECT
public:
    // projects gives the report tree (required); people and resources the lists some
    // reports print (either may be null in a reduced wiring).
    TReportsModule(TOrganizerContext& ctx, TProjectsPage* projects, TPeopleModule* people,
                   TResourcesModule* resources);
    ~TReportsModule() override;

    TfReportsPage* page() const { return m_page; }
    reports::TDMRaporty& data() { return *m_data; }
    reports::TReportGenerator& generator() { return *m_generator; }

    // Opening the page: the tree search closed, the lookups and the report tree read again.
    void OpenPage();

private:
    TOrganizerContext& m_ctx;
    TProjectsPage* m_projects;
    TfReportsPage* m_page = nullptr;
    std::unique_ptr<reports::TDMRaporty> m_data;
    std::unique_ptr<reports::TPanelReportTree> m_tree;
    std::unique_ptr<reports::TReportGenerator> m_generator;
};

TReportsModule* InstallReports(TOrganizerContext& ctx, TProjectsPage* projects, TPeopleModule* people,
                               TResourcesModule* resources);
