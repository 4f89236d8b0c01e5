/*
 * Builds the whole application once and then only hands out its parts. The constructor links the
 * dialogs to the main window, creates the shared table-page frame and packs database, rights,
 * options, shell and that frame into one context. Each Install function receives this context, and
 * several also take pointers that earlier ones returned, so the calls cannot be reordered freely.
 * Signals then tie the project tree and the records module together. The accessors return what the
 * constructor stored and create nothing.
 */
#include "Organizer.h"
#include "ArchivePage.h"
#include "CommModule.h"
#include "DataBase.h"
#include "EmployeeImportModule.h"
#include "IniFile.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ManageDB.h"
#include "Options.h"
#include "OptionsDialog.h"
#include "OrganizerModule.h"
#include "PeopleModule.h"
#include "ProjectsPage.h"
#include "RecordClipboardMenu.h"
#include "RecordFilterPages.h"
#include "RecordTabs.h"
#include "ReportsModule.h"
#include "ResourcesModule.h"
#include "Shell.h"
#include "TablePage.h"
#include "TablePageDispatcher.h"
#include "TablePages.h"
#include "TfUprawnienia.h"
#include "UserRightsFactory.h"
#include "WorkTimeModule.h"

// Declaration order is construction order here: rights needs db, main needs both, and the dialogs
// need main. Destruction runs the other way, so the dialogs go while the window they were given
// still exists, and db and ini outlive everything declared below them.
struct TOrganizer::Members {
    IniFile ini{PlenmarkIniPath()};
    TmyDataBase db;
    TUserRightsFactory rights{db};
    TfMain main{db, rights};
    TfManageDB manageDb{db, ini, main.remembered(), &main};
    TfLogin login{&main};
    TfOpcjeProgramu options{main.options(), rights, &ini, &main};
    TTablePages* tablePages = nullptr; // owned by the shell
    // Empty until the constructor has made tablePages, because the context takes the dispatcher
    // and the grid storage from it.
    std::unique_ptr<TOrganizerContext> context;
    // From here on the pointers are only kept, never deleted by this struct. They stay null until
    // the matching Install call has returned.
    TProjectsPage* projects = nullptr;
    TPeopleModule* people = nullptr;
    TRecordsModule* records = nullptr;
    TRecordFilters* recordFilters = nullptr;
    TRecordClipboardMenu* recordClipboard = nullptr;
    TfUprawnienia* rightsAdmin = nullptr;
    TWorkTimeModule* worktime = nullptr;
    TResourcesModule* resources = nullptr;
    TCommModule* comm = nullptr;
    TEmployeeImportModule* employeeImport = nullptr;
    TArchiveModule* archive = nullptr;
    TOrganizerModule* organizer = nullptr;
    TReportsModule* reports = nullptr;
};

TOrganizer::TOrganizer(const QString& programFolder) : d(std::make_unique<Members>())
{
    TfMain& w = d->main;
    w.setIni(&d->ini);
    w.setProgramFolder(programFolder);
    TUserRightsFactory& rights = d->rights;
    // Capturing rights by reference is enough: it is declared before login in Members, so it is
    // still there whenever the dialog calls the function.
    d->login.setLoginFunction(
        [&rights](const QString& u, const QString& p, bool* e) { return rights.LogIn(u, p, e); });
    TfManageDB& manageDb = d->manageDb;
    d->login.setConfigureDatabase([&manageDb] { manageDb.exec(); });
    w.setLoginDialog(&d->login);
    w.setManageDbDialog(&d->manageDb);
    w.setOptionsDialog(&d->options);

    TShell& shell = w.shell();
    // The shell becomes the QObject parent and deletes this object, which is why no smart pointer
    // holds it.
    d->tablePages = new TTablePages(shell, w.options(), &w);
    d->context.reset(new TOrganizerContext{d->db, d->rights, w.options(), &d->ini, shell, &w,
                                           d->tablePages->dispatcher(), d->tablePages->grids(),
                                           programFolder});

    // The subsystems, in the order their pages and grids are registered.
    d->projects = InstallProjectTree(*d->context);
    d->people = InstallPeople(*d->context);
    d->records = InstallRecords(*d->context, d->people->biblioteka());
    // These links are made here because the project tree is installed first and cannot know the
    // records module yet.
    QObject::connect(d->projects, &TProjectsPage::recordTabShown, d->records,
                     &TRecordsModule::recordTabShown);
    QObject::connect(d->projects, &TProjectsPage::nodeRightsApplied, d->records,
                     &TRecordsModule::nodeRightsApplied);
    // The opposite direction: a deletion made through the records module reaches the project tree.
    QObject::connect(d->records, &TRecordsModule::elementDeleted, d->projects,
                     &TProjectsPage::ElementDeletedElsewhere);
    // Must precede resources, archive and organizer pages, which all receive its dialog.
    d->recordFilters = InstallRecordFilters(*d->context, d->records);
    d->recordClipboard = InstallRecordClipboard(*d->context, d->records);
    d->rightsAdmin = InstallRightsAdmin(*d->context, d->people->biblioteka());
    d->worktime = InstallWorkTime(*d->context);
    QObject::connect(d->projects, &TProjectsPage::workTimeTabShown, d->records,
                     &TRecordsModule::clearKindCode);
    d->resources = InstallResources(*d->context, d->people->biblioteka(), d->recordFilters->dialog());
    d->comm = InstallComm(*d->context, d->projects, d->people->biblioteka(), programFolder);
    d->employeeImport = InstallEmployeeImport(*d->context, d->people);
    d->archive =
        InstallArchive(*d->context, d->projects, d->people->biblioteka(), d->recordFilters->dialog());
    d->organizer = InstallOrganizerPages(*d->context, d->projects, d->records, d->recordFilters->dialog(),
                                         d->people->biblioteka());
    d->reports = InstallReports(*d->context, d->projects, d->people, d->resources);

    // Every grid is registered by now: their stored layouts load after them.
    TTablePages* pages = d->tablePages;
    shell.addHook(TStartHook::RegisterGrids, [pages] { pages->LoadGrids(); });
    // After a reconnect every list is closed, so the visible table page has to be read again.
    // currentPage() is null while no table page is in front, and then nothing is refreshed.
    shell.addHook(TStartHook::Reconnected, [pages] {
        if (TTablePage* page = pages->dispatcher().currentPage())
            page->Refresh();
    });
}

// The body runs before any member is destroyed, so the data sets are closed while the windows that
// show them still exist.
TOrganizer::~TOrganizer()
{
    d->db.CloseDatabase();
}

IniFile& TOrganizer::ini()
{
    return d->ini;
}
TmyDataBase& TOrganizer::db()
{
    return d->db;
}
TUserRightsFactory& TOrganizer::rights()
{
    return d->rights;
}
TfMain& TOrganizer::main()
{
    return d->main;
}
TfManageDB& TOrganizer::manageDb()
{
    return d->manageDb;
}
TfLogin& TOrganizer::login()
{
    return d->login;
}
TfOpcjeProgramu& TOrganizer::optionsDialog()
{
    return d->options;
}
TTablePages& TOrganizer::tablePages()
{
    return *d->tablePages;
}
TOrganizerContext& TOrganizer::context()
{
    return *d->context;
}
TProjectsPage* TOrganizer::projects() const
{
    return d->projects;
}
TPeopleModule* TOrganizer::people() const
{
    return d->people;
}
TRecordsModule* TOrganizer::records() const
{
    return d->records;
}
TRecordFilters* TOrganizer::recordFilters() const
{
    return d->recordFilters;
}
TRecordClipboardMenu* TOrganizer::recordClipboard() const
{
    return d->recordClipboard;
}
TWorkTimeModule* TOrganizer::worktime() const
{
    return d->worktime;
}
TResourcesModule* TOrganizer::resources() const
{
    return d->resources;
}
TCommModule* TOrganizer::comm() const
{
    return d->comm;
}
TArchiveModule* TOrganizer::archive() const
{
    return d->archive;
}
TOrganizerModule* TOrganizer::organizer() const
{
    return d->organizer;
}
TReportsModule* TOrganizer::reports() const
{
    return d->reports;
}
