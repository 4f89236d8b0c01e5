#pragma once
// TOrganizer: the one place that builds the organizer from its parts — settings,
// data module, rights, main window, the start-sequence dialogs, the table-page
// frame and every subsystem through its Install… function. The program entry and
// the window tests use it alike, so there is one wiring.
#include <QString>

#include <memory>

class IniFile;
class TCommModule;
class TArchiveModule;
class TfLogin;
class TfMain;
class TfManageDB;
class TfOpcjeProgramu;
class TmyDataBase;
class TOrganizerModule;
class TPeopleModule;
class TRecordClipboardMenu;
class TRecordFilters;
class TRecordsModule;
class TProjectsPage;
class TReportsModule;
class TResourcesModule;
class TTablePages;
class TUserRightsFactory;
class TWorkTimeModule;
struct TOrganizerContext;

class TOrganizer
{
public:
    // programFolder: where the program lies (the backup tool's entry is made from it).
    explicit TOrganizer(const QString& programFolder);
    ~TOrganizer();
    TOrganizer(const TOrganizer&) = delete;
    TOrganizer& operator=(const TOrganizer&) = delete;

    IniFile& ini();
    TmyDataBase& db();
    TUserRightsFactory& rights();
    TfMain& main();
    TfManageDB& manageDb();
    TfLogin& login();
    TfOpcjeProgramu& optionsDialog();
    TTablePages& tablePages();
    TOrganizerContext& context();

    // The subsystems.
    TProjectsPage* projects() const;
    TPeopleModule* people() const;
    TRecordsModule* records() const;
    TRecordFilters* recordFilters() const;
    TRecordClipboardMenu* recordClipboard() const;
    TWorkTimeModule* worktime() const;
    TResourcesModule* resources() const;
    TCommModule* comm() const;
    TArchiveModule* archive() const;
    TOrganizerModule* organizer() const;
    TReportsModule* reports() const;

private:
    struct Members;
    std::unique_ptr<Members> d;
};
