#pragma once
// The reports page's catalogue and the generation of one report: the preconditions
// and their messages, the data the run is given, the laid-out report handed to the
// preview, and afterwards every list, filter and tree setting the run changed put
// back, whether the report was shown, refused or failed.
//
//   TReportGenerator gen(env);
//   gen.Generate(TReportKind::Scheduler, pageInput); // messages and preview inside
#include "ProjectTree.h"
#include "ReportDocument.h"
#include "ReportsData.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QAbstractItemModel;
class TmyDataBase;

namespace reports
{

enum class TReportKind {
    Scheduler,
    TeamMembers,
    WorkTime,
    Employees,
    FreeEmployees,
    ProjectSummary,
    ProjectTime,
    ProjectList,
    ItemsDetails,
    OldTasks,
    NotAssigned,
    Orders,
    OrderPrint,
    Reservations,
};

// The five tabs of the page, in their order.
enum TReportTab { kTabTerms, kTabEmployees, kTabProject, kTabDetails, kTabOther, kReportTabCount };

struct TCatalogueRow {
    TReportKind kind;
    TReportTab tab;
    QString button;       // object name of the report button (its info button: + "Info")
    QString caption;      // the button's caption
    QString templateFile; // in the template folder
    QString object;       // the report object (its preview title)
    QString info;         // what the info button says
};

// The catalogue in the order of the tabs and their buttons.
const QList<TCatalogueRow>& ReportCatalogue();
const TCatalogueRow& CatalogueRow(TReportKind kind);
// The preview's title: the report object's title, or the entry's own caption where
// several entries share one object (the three project reports).
QString PreviewTitle(const TCatalogueRow& row);
// "Terminy", "Pracownicy", "Projekt", "Zestawienia", "  Inne  "
QString ReportTabCaption(TReportTab tab);
// The tabs' object names: repTerms, repEmployees, repProject, repDetails, repOther.
QString ReportTabName(TReportTab tab);

// The messages of step 1.
namespace ReportMessage
{
inline const QString kTitle = QStringLiteral("Informacja");
inline const QString kNoDates = QStringLiteral("Nie podano zakresu dat. Popraw pola.");
inline const QString kNoTeam = QStringLiteral("Nie wybrano żadnego zespołu z listy.");
inline const QString kNotProject = QStringLiteral("Zaznacz właściwy projekt na drzewie projektów.");
} // namespace ReportMessage

// The page's filters as they stand when a report button is pressed.
struct TReportsPageInput {
    int dateFrom = 0, dateTo = 0;      // date codes; an empty or unreadable field gives 0
    bool chosenEmployeeOption = false; // "Dla wskazanego"
    QString employee;                  // the lookup's employee, empty when none
    bool chosenElementOption = false;  // "Dla wskazanego na drzewie poniżej"
    int elementKey = -1;               // the report tree's selected node, -1 when none
    int elementLevel = -1;             // its level (0 project, 1 group, 2 task)
    int team = -1;                     // the team's dictionary key, -1 when none
    QString teamName;
    QString orderNumber;                                               // "Nr zlecenia" as typed
    std::array<bool, 6> scheduler{true, true, true, true, true, true}; // cbProjects .. cbProgress
    std::array<bool, 5> details{true, true, true, true,
                                true}; // cbzNotes, cbzScheduler, cbzMeetings, cbzProgress, cbzProblems
};

// Step 1: the message that refuses the report, empty when it may run.
QString CheckPreconditions(TReportKind kind, const TReportsPageInput& in);

// Step 2's run settings for the data module (the tree test and the grids are the
// generator's to add).
TReportRun RunFor(const TReportsPageInput& in);

// The report tree as a generation uses it.
class TReportTree
{
public:
    virtual ~TReportTree() = default;
    virtual bool Contains(int key) = 0;
    virtual TTreeStatusFilter statusFilter() const = 0;
    // Sets the status filter and rebuilds the tree's nodes (the selection kept).
    virtual void RebuildWith(const TTreeStatusFilter& filter) = 0;
};

// The rest of the program as a generation sees it; every part may be missing.
struct TReportsEnvironment {
    TmyDataBase* db = nullptr;
    TReportTree* tree = nullptr;
    // The grids of the pages whose lists a report prints, as shown.
    const QAbstractItemModel* ordersGrid = nullptr;
    const QAbstractItemModel* reservationsGrid = nullptr;
    const QAbstractItemModel* personnelGrid = nullptr;
    // The data module's preparation and layout (TDMRaporty::Build).
    std::function<std::optional<ReportDocument>(const QString& object, const QString& templateFile,
                                                const TReportRun& run)>
        build;
    // Shows the laid-out report modally under its title.
    std::function<void(const ReportDocument& doc, const QString& title)> preview;
};

enum class TReportOutcome {
    Refused, // a precondition failed; its message was shown
    Failed,  // the data or the template failed; reported by the part that failed
    Shown,
};

class TReportGenerator
{
public:
    explicit TReportGenerator(TReportsEnvironment env) : m_env(std::move(env)) {}
    TReportsEnvironment& environment() { return m_env; }

    // Steps 1 to 4 of one report.
    TReportOutcome Generate(TReportKind kind, const TReportsPageInput& in);
    // The info button beside a report button.
    static void ShowInformation(TReportKind kind);

    // The personnel list's filter slot while "Wydruk kartoteki osobowej" prints one person.
    static const QString kPersonnelCondition;

private:
    TReportsEnvironment m_env;
};

} // namespace reports
