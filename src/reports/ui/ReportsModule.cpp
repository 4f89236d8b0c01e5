/*
 * Installs the reports page in the shell and connects it with the project tree, the grids of other
 * pages and the data module that builds the reports. The TReportsModule constructor creates the
 * page, the data module and the tree adapter first, because the generator's environment is made of
 * pointers to them and functions using them. After that the module reacts to events: the shell
 * showing the page leads to OpenPage, and a choice in the tree goes to the page. Whenever the tree
 * is rebuilt, the chosen element is found again by its key while the page is told to keep its
 * selection.
 */
#include "ReportsModule.h"

#include "FindItem.h"
#include "OrdersPage.h"
#include "PeopleModule.h"
#include "PersonnelPage.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ReportPreview.h"
#include "ReportsData.h"
#include "ReportsPage.h"
#include "ReservationsPage.h"
#include "ResourcesModule.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "ui/LongOperationWindow.h"
#include "ui/MessageForms.h"

#include <QPushButton>
#include <QWidget>

using namespace reports;

namespace
{
// Names both the place the page is put in and the page OpenPage waits for in pageShown.
const QString kPage = QStringLiteral("reports");
} // namespace

// ---------------------------------------------------------------- report tree

bool TPanelReportTree::Contains(int key)
{
    return m_panel && m_panel->ContainsKey(key);
}

TTreeStatusFilter TPanelReportTree::statusFilter() const
{
    // Without a tree panel the answer is a default filter, so callers need no check of their own.
    return m_panel ? m_panel->treeAsIs().statusFilter() : TTreeStatusFilter{};
}

void TPanelReportTree::RebuildWith(const TTreeStatusFilter& filter)
{
    if (!m_panel)
        return;
    const TTreeNode* n = m_panel->currentNodeData();
    // Copied out before the rebuild replaces the nodes, so n is not used afterwards; 0 stands for
    // no selection.
    const int key = n ? n->data.key : 0;
    m_panel->treeAsIs().setStatusFilter(filter);
    // the same reading, other nodes: no query runs for this
    m_panel->BuildFromSource();
    if (key != 0) {
        // selecting the element again is no choice of the user's
        if (m_page)
            m_page->setKeepingSelection(true);
        m_panel->SelectByKey(key);
        if (m_page)
            m_page->setKeepingSelection(false);
    }
}

// ---------------------------------------------------------------- module

TReportsModule::TReportsModule(TOrganizerContext& ctx, TProjectsPage* projects, TPeopleModule* people,
                               TResourcesModule* resources)
    : QObject(&ctx.shell), m_ctx(ctx), m_projects(projects)
{
    TShell& shell = ctx.shell;
    // Stays null without a projects page, and the report page and tree adapter are then created
    // without a tree.
    TfProjectTreePanel* treePanel = projects ? projects->treeSelectPanel() : nullptr;
    // the page rebuilds its tree as it opens: being shown alone builds nothing
    if (treePanel)
        treePanel->setBuildOnShow(false);
    m_page = new TfReportsPage(&ctx.db, treePanel, shell.place(kPage));
    shell.setPlaceContent(kPage, m_page);
    m_data = std::make_unique<TDMRaporty>(ctx.db, ctx.options, ctx.rights);
    m_tree = std::make_unique<TPanelReportTree>(treePanel, m_page);

    TReportsEnvironment env;
    env.db = &ctx.db;
    // m_tree exists even without a panel, so the generator is given null to show that there is no
    // tree.
    env.tree = treePanel ? m_tree.get() : nullptr;
    if (people && people->personnelPage())
        env.personnelGrid = people->personnelPage()->gridModel();
    if (resources) {
        if (resources->ordersPage())
            env.ordersGrid = resources->ordersPage()->gridModel();
        if (resources->reservationsPage())
            env.reservationsGrid = resources->reservationsPage()->gridModel();
    }
    // The functions below hold these plain pointers, so they may be called only while the module
    // keeps m_data and the window exists.
    TDMRaporty* data = m_data.get();
    QWidget* window = ctx.window;
    env.build = [data, window](const QString& object, const QString& file, const TReportRun& run) {
        const TBusyCursor busy; // the largest reports take seconds to read and lay out
        // Filled by reference from inside the operation, which therefore has to be over when Run
        // returns. It stays empty if Build gives no report.
        std::optional<ReportDocument> doc;
        // reading and laying out only read: stopped, the report is simply not shown
        TLongOperation::Run(window, QStringLiteral("Raporty"), true, [&] {
            JobStep(QStringLiteral("Czytam dane i układam raport…"));
            doc = data->Build(object, file, run);
        });
        return doc;
    };
    env.preview = [window](const ReportDocument& doc, const QString& title) {
        // Copied because the title is replaced: the preview uses it as window title, print job
        // name and proposed PDF name.
        ReportDocument shown = doc;
        shown.title = title;
        ShowReportPreview(shown, window);
    };
    m_generator = std::make_unique<TReportGenerator>(env);
    // The page gets a plain pointer; the module remains the owner.
    m_page->setGenerator(m_generator.get());

    if (projects) {
        connect(projects, &TProjectsPage::treeSelectChanged, m_page, [this] { m_page->elementChosen(); });
        connect(m_page, &TfReportsPage::searchTreeWanted, projects, &TProjectsPage::searchReportsTreeClick);
    }
    connect(&shell, &TShell::pageShown, this, [this](const QString& name) {
        if (name == kPage)
            OpenPage();
    });
    shell.addHook(TStartHook::ReportsPageDefaults, [this] { m_page->Defaults(); });
    shell.addHook(TStartHook::ClearOrderNumber, [this] { m_page->ClearOrderNumber(); });
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
TReportsModule::~TReportsModule() = default;

void TReportsModule::OpenPage()
{
    // no table page here: the command bar stays hidden and its keys do nothing
    m_ctx.dispatcher.setCurrentPage(nullptr);
    // A shell without this place is accepted.
    if (QWidget* bar = m_ctx.shell.place(QStringLiteral("bottomEditPanel")))
        bar->hide();
    if (m_projects) {
        m_projects->findItem()->hide();
        // Set before the rebuild as well as the selection, so that neither is taken for a choice
        // by the user; the key is read first because the rebuild replaces the nodes.
        m_page->setKeepingSelection(true);
        const TTreeNode* n = m_projects->treeSelectPanel()->currentNodeData();
        const int key = n ? n->data.key : 0;
        m_projects->RebuildReportsTree();
        if (key != 0)
            m_projects->treeSelectPanel()->SelectByKey(key);
        m_page->setKeepingSelection(false);
    }
    // Runs at every opening, with or without a projects page.
    m_page->ReloadLookups();
}

TReportsModule* InstallReports(TOrganizerContext& ctx, TProjectsPage* projects, TPeopleModule* people,
                               TResourcesModule* resources)
{
    // No delete is needed: the constructor makes the shell the QObject parent, which destroys the
    // module with itself.
    return new TReportsModule(ctx, projects, people, resources);
}
