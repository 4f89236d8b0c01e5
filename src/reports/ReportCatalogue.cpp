/*
 * Holds the fixed list of reports the page offers and takes one of them from the pressed button to
 * the preview. Generate asks for a refusal text, turns the page's filters into a run, changes the
 * filters, parameters or tree the report prints from, and hands the run to the environment's build
 * and preview functions. The undo of a change is registered in a TRestores object before the
 * change is made, so leaving Generate by any path puts the user's lists back. The database, the
 * tree and the two functions are tested before use.
 */
#include "ReportCatalogue.h"

#include "DataBase.h"
#include "DataSet.h"
#include "Messenger.h"
#include "Orders.h"
#include "PersonnelFile.h"
#include "Reservations.h"

#include <utility>
#include <vector>

namespace reports
{

namespace
{
// Shared by four catalogue rows. The catalogue copies it on the first ReportCatalogue() call, so
// that call must come after this file's constants are constructed, not from another file's static
// initialiser.
const QString kUsedTree =
    QStringLiteral("Podczas budowy raportu wykorzystane zostaną filtry: element(-y) drzewa.");
// The orders list's fifth filter slot holds the number "Druk zlecenia" prints.
constexpr int kOrderNumberSlot = 4;
// The name after the colon must stay equal to kOrderNumberParam, the key under which the typed
// number is bound.
const QString kOrderNumberCondition = QStringLiteral("AND NUMBER = :FRAPNUMBER");
const QString kOrderNumberParam = QStringLiteral("FRAPNUMBER");
const QString kNoFilters = QStringLiteral("Podczas budowy raportu nie zostaną wykorzystane żadne filtry.");

// The order of the rows matters: they follow the tabs, and the first one is what CatalogueRow
// falls back to. The object texts must match the names TDMRaporty knows; the three project reports
// share one object and differ in their template.
QList<TCatalogueRow> buildCatalogue()
{
    using K = TReportKind;
    auto s = [](const char* t) { return QString::fromUtf8(t); };
    return {
        {K::Scheduler, kTabTerms, s("SBRapScheduler"),
         s("Zestawienie terminów zaplanowanych w zadanym czasie"), s("scheduler.frf"), s("rScheduler"),
         s("Podczas budowy raportu wykorzystane zostaną filtry: data od-od, element(-y) drzewa.")},
        {K::TeamMembers, kTabEmployees, s("SBRapTeamMembers"),
         s("Pracownicy będący członkami wskazanego zespołu"), s("teammembers.frf"), s("rTeamMembers"),
         s("Podczas budowy raportu wykorzystane zostanie filtr: wskazany zespół.")},
        {K::WorkTime, kTabEmployees, s("SBRapRcp"), s("Czas pracy pracowników"), s("rcp.frf"), s("fRepRcp"),
         s("Podczas budowy raportu wykorzystane zostaną filtry: data od-od, pracownik(-cy), element(-y) "
           "drzewa.")},
        {K::Employees, kTabEmployees, s("SBRapEmployees"), s("Wydruk kartoteki osobowej"), s("employees.frf"),
         s("rEmployees"), s("Podczas budowy raportu wykorzystane zostaną filtry: pracownik(-cy).")},
        {K::FreeEmployees, kTabEmployees, s("SBRapFreeEmployees"),
         s("Pracownicy wolni (bez przypisanych zadań)"), s("freeemployees.frf"), s("fFreeEmployees"),
         s("Podczas budowy raportu nie są wykorzystane filtry.")},
        {K::ProjectSummary, kTabProject, s("SBRapProjects"), s("Podsumowanie informacji o projekcie (-ach)"),
         s("projects.frf"), s("rProjects"), kUsedTree},
        {K::ProjectTime, kTabProject, s("SBRapProjectsTime"), s("Łączny czas pracy nad projektem (-ami)"),
         s("projectstime.frf"), s("rProjects"), kUsedTree},
        {K::ProjectList, kTabProject, s("SBRapProjectList"), s("Zestawienie projektów"), s("projects.frf"),
         s("rProjects"), kUsedTree},
        {K::ItemsDetails, kTabDetails, s("SBRapItemsDetails"),
         s("Zestawienie szczegółowe projektów / grup / zadań"), s("itemsdetails.frf"), s("fItemsDetails"),
         kUsedTree},
        {K::OldTasks, kTabDetails, s("SBRapOldTasks"),
         s("Zadania przeterminowane, którym upłynął termin zakończenia"), s("oldtasks.frf"), s("fOldTasks"),
         kNoFilters},
        {K::NotAssigned, kTabDetails, s("SBRapNotAssigned"),
         s("Zadania niezakończone, nie przypisane żadnemu pracownik."), s("notassigned.frf"),
         s("fNotAssigned"), kNoFilters},
        {K::Orders, kTabOther, s("SBRapOrders"), s("Zestawienie zleceń"), s("orders.frf"), s("fOrders"),
         s("Podczas budowy raportu wykorzystane zostaną jedynie filtry z zakładki \"Zlecenia\". Filtr na "
           "datę "
           "znajdujący się powyżej nie będzie brany pod uwagę.")},
        {K::OrderPrint, kTabOther, s("SBRapOrder"), s("Druk zlecenia"), s("order.frf"), s("fOrders"),
         s("Druk zlecenia zostanie przygotowany dla zlecenia o numerze podanym powyżej.")},
        {K::Reservations, kTabOther, s("SBRapReservations"), s("Zestawienie rezerwacji"),
         s("reservations.frf"), s("fReservations"),
         s("Podczas budowy raportu wykorzystane zostaną jedynie filtry z zakładki \"Rezerwacje\". Filtry "
           "znajdujące się powyżej nie będzią brane pod uwagę.")},
    };
}

// These two reports bind both ends of the range in their SQL, so a range left wholly empty is
// refused beforehand.
bool needsDates(TReportKind k)
{
    return k == TReportKind::Scheduler || k == TReportKind::WorkTime;
}

bool isProjectReport(TReportKind k)
{
    return k == TReportKind::ProjectSummary || k == TReportKind::ProjectTime || k == TReportKind::ProjectList;
}

// Runs the restores it was given, the last one first, when it goes out of scope:
// after the preview, after a refusal or failure, and when something throws.
class TRestores
{
public:
    TRestores() = default;
    TRestores(const TRestores&) = delete;
    TRestores& operator=(const TRestores&) = delete;
    // The reverse order lets a later step undo its change before an earlier one runs: the list is
    // read again first, and its current row is set after that.
    ~TRestores()
    {
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
            // An exception leaving a destructor would end the program, so each step is caught on
            // its own.
            try {
                (*it)();
            } catch (...) {
                // one restore that fails must not keep the others from running
            }
        }
    }
    void add(std::function<void()> step) { m_steps.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> m_steps;
};

// A list's current row, put back after the list was read again.
void keepCurrentRow(TRestores& restores, TDataSet* ds)
{
    // A list that is closed has no current row to come back to.
    if (!ds || !ds->Active())
        return;
    // The row is kept by position, not by key. The range is tested again when the step runs: row 7
    // of a list that comes back with 5 rows is left alone. Call this before registering the step
    // that rereads the list, so that it runs after it.
    const int row = ds->RecNo();
    restores.add([ds, row] {
        if (ds->Active() && row >= 0 && row < ds->RecordCount())
            ds->SetRecNo(row);
    });
}
} // namespace

const QString TReportGenerator::kPersonnelCondition = QStringLiteral("AND E.IDEMPLOYEE = :FRAPIDEMPLOYEE");

const QList<TCatalogueRow>& ReportCatalogue()
{
    // Built on the first call and kept until the program ends, so references to its rows may be
    // held.
    static const QList<TCatalogueRow> rows = buildCatalogue();
    return rows;
}

const TCatalogueRow& CatalogueRow(TReportKind kind)
{
    for (const TCatalogueRow& r : ReportCatalogue())
        if (r.kind == kind)
            return r;
    // Reached only by a kind without a row; the fourteen present kinds each have one.
    return ReportCatalogue().first();
}

QString PreviewTitle(const TCatalogueRow& row)
{
    int sharing = 0;
    // The count includes the row itself, so an object used once gives 1 and takes the object's
    // title. "rProjects" gives 3 and "fOrders" gives 2, so the order print is titled "Druk
    // zlecenia" and not like the orders list.
    for (const TCatalogueRow& r : ReportCatalogue())
        sharing += r.object == row.object ? 1 : 0;
    return sharing > 1 ? row.caption : TDMRaporty::Title(row.object);
}

QString ReportTabCaption(TReportTab tab)
{
    // Indexed by TReportTab, so the texts must keep the order of that enum.
    static const char* const captions[kReportTabCount] = {"Terminy", "Pracownicy", "Projekt", "Zestawienia",
                                                          "  Inne  "};
    return tab >= 0 && tab < kReportTabCount ? QString::fromUtf8(captions[tab]) : QString();
}

QString ReportTabName(TReportTab tab)
{
    static const char* const names[kReportTabCount] = {"repTerms", "repEmployees", "repProject", "repDetails",
                                                       "repOther"};
    return tab >= 0 && tab < kReportTabCount ? QLatin1String(names[tab]) : QString();
}

QString CheckPreconditions(TReportKind kind, const TReportsPageInput& in)
{
    // One end of the range is enough to pass; the refusal comes only when both codes are 0.
    if (needsDates(kind) && in.dateFrom == 0 && in.dateTo == 0)
        return ReportMessage::kNoDates;
    if (kind == TReportKind::TeamMembers && in.team < 0)
        return ReportMessage::kNoTeam;
    // With no node selected (key -1) the report is not refused and covers the whole tree; a
    // selected group (level 1) or task (level 2) is refused.
    if (isProjectReport(kind) && in.chosenElementOption && in.elementKey >= 0 &&
        in.elementLevel != kLevelProject)
        return ReportMessage::kNotProject;
    return QString();
}

TReportRun RunFor(const TReportsPageInput& in)
{
    TReportRun run;
    run.dateFrom = in.dateFrom;
    run.dateTo = in.dateTo;
    // With the option off, an employee still standing in the lookup is ignored.
    if (in.chosenEmployeeOption)
        run.employee = in.employee; // empty: nobody chosen, so everybody
    run.team = in.team;
    run.teamName = in.teamName;
    // Key and level travel together, because the work time report chooses the column it compares
    // by the level.
    if (in.chosenElementOption && in.elementKey >= 0) {
        run.elementKey = in.elementKey;
        run.elementKind = in.elementLevel;
    }
    // Box i switches section i of the terms report, so both must keep the same order: projects,
    // tasks, notes, terms, meetings, milestones.
    for (int i = 0; i < 6; ++i)
        run.schedulerSections[i] = in.scheduler[size_t(i)];
    for (int i = 0; i < 5; ++i)
        run.detailsSections[i] = in.details[size_t(i)];
    return run;
}

void TReportGenerator::ShowInformation(TReportKind kind)
{
    ShowInfo(ReportMessage::kTitle, CatalogueRow(kind).info);
}

TReportOutcome TReportGenerator::Generate(TReportKind kind, const TReportsPageInput& in)
{
    // 1. preconditions
    const QString refusal = CheckPreconditions(kind, in);
    if (!refusal.isEmpty()) {
        ShowInfo(ReportMessage::kTitle, refusal);
        return TReportOutcome::Refused;
    }
    const TCatalogueRow& row = CatalogueRow(kind);
    TReportRun run = RunFor(in);
    TReportTree* tree = m_env.tree;
    // The test asks the live tree, so it sees the nodes as rebuilt below and not as they were
    // here.
    if (tree)
        run.inTree = [tree](int key) { return tree->Contains(key); };

    // 2. the state of other pages this report changes; 4. put back when this scope ends
    TRestores restores;
    TmyDataBase* db = m_env.db;
    switch (kind) {
    case TReportKind::ProjectList:
        if (tree) {
            const TTreeStatusFilter own = tree->statusFilter();
            // The user's filter is captured by value, since the tree's own is replaced on the next
            // line.
            restores.add([tree, own] { tree->RebuildWith(own); });
            tree->RebuildWith(TTreeStatusFilter{}); // elements of every status
        }
        break;
    case TReportKind::Employees:
        if (db) {
            const QString list = QStringLiteral("DBFEmployees");
            TSlottedList* slotted = db->slottedList(list);
            TDataSet* ds = TPersonnelFile(*db).list();
            // Leaves the grid unset, and the data module then reads the personnel file itself.
            if (!slotted || !ds)
                break;
            const QString condition = slotted->filters.value(0);
            const QVariant value = ds->param(QStringLiteral("FRAPIDEMPLOYEE"));
            const bool wasOpen = ds->Active();
            keepCurrentRow(restores, ds);
            // Condition, parameter and open state are copied before anything changes. A list that
            // was closed is closed again, not left open with one person in it.
            restores.add([db, list, ds, condition, value, wasOpen] {
                db->SetFilterLine(list, 0, condition);
                ds->setParam(QStringLiteral("FRAPIDEMPLOYEE"), value);
                if (wasOpen)
                    db->OpenSlottedList(list, TPersonnelFile::kListCode);
                else
                    ds->Close();
            });
            // An empty employee clears the slot and lists everybody; a number sets the condition,
            // and the parameter bound next supplies its value.
            db->SetFilterLine(list, 0, run.employee.isEmpty() ? QString() : kPersonnelCondition);
            ds->setParam(QStringLiteral("FRAPIDEMPLOYEE"), run.employee);
            if (!db->OpenSlottedList(list, TPersonnelFile::kListCode))
                return TReportOutcome::Failed;
            run.grid = m_env.personnelGrid;
        }
        break;
    case TReportKind::Orders:
        if (db) {
            TOrdersRegister orders(*db);
            keepCurrentRow(restores, orders.list());
            // Read again so that the print shows the rows as they are now, under the filter the
            // user has set.
            if (!orders.Refresh())
                return TReportOutcome::Failed;
        }
        // Set outside the database test, so a grid is printed as it stands even without a
        // database.
        run.grid = m_env.ordersGrid;
        break;
    case TReportKind::OrderPrint:
        if (db) {
            // the page's filter is put aside and the one order read: its number as the
            // user typed it, quotes included, bound as a parameter
            const QString list = QStringLiteral("DBFOrders");
            TOrdersRegister orders(*db);
            TSlottedList* slotted = db->slottedList(list);
            TDataSet* ds = orders.list();
            if (!slotted || !ds)
                break;
            const TOrderFilter own = orders.filter();
            const QString numberSlot = slotted->filters.value(kOrderNumberSlot);
            const QVariant number = ds->param(kOrderNumberParam);
            keepCurrentRow(restores, ds);
            // The register is created anew because the one in this case is gone when the step
            // runs. The reread comes last, as it makes the filter, slot and parameter count.
            restores.add([db, list, own, numberSlot, number] {
                TOrdersRegister orders(*db);
                orders.setFilter(own);
                db->SetFilterLine(list, kOrderNumberSlot, numberSlot);
                orders.list()->setParam(kOrderNumberParam, number);
                orders.Refresh();
            });
            // Cleared so that the user's own filter cannot hide the order whose number was typed.
            orders.setFilter(TOrderFilter{});
            db->SetFilterLine(list, kOrderNumberSlot, kOrderNumberCondition);
            ds->setParam(kOrderNumberParam, in.orderNumber);
            if (!orders.Refresh())
                return TReportOutcome::Failed;
        }
        run.grid = m_env.ordersGrid;
        break;
    case TReportKind::Reservations:
        if (db) {
            TOrdersRegister orders(*db);
            TReservationBook book(*db);
            keepCurrentRow(restores, orders.list());
            keepCurrentRow(restores, book.list());
            // The reservations are not read when the orders have already failed.
            if (!orders.Refresh() || !book.Refresh())
                return TReportOutcome::Failed;
        }
        run.grid = m_env.reservationsGrid;
        break;
    // The other kinds read their own data in the build step and change nothing on the pages.
    default:
        break;
    }

    // 2, 3. the data, the template, the preview
    if (!m_env.build)
        return TReportOutcome::Failed;
    const std::optional<ReportDocument> doc = m_env.build(row.object, row.templateFile, run);
    if (!doc)
        return TReportOutcome::Failed;
    // The lists are still in their changed state while this runs; they are put back when the
    // function returns.
    if (m_env.preview)
        m_env.preview(*doc, PreviewTitle(row));
    return TReportOutcome::Shown;
}

} // namespace reports
