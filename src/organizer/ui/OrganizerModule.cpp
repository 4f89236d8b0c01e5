/*
 * Connects the organizer's pages, windows and reports to the main window: it builds the schedule
 * and to-do pages, reacts when one of them is shown, and serves the menu commands and the start
 * hooks. Opening a page makes it the dispatcher's current page, reads its list and then updates
 * the button bar. The deadline check and the note reminders take their day limits from the same
 * two options. The notepad slots live in the data module, and both the reminders and the notepad
 * window load them before use and save them through m_notepad.
 */
#include "OrganizerModule.h"

#include "Clock.h"
#include "DataBase.h"
#include "GlobalSchedulePage.h"
#include "GridStorage.h"
#include "GridWidgets.h"
#include "Messenger.h"
#include "Options.h"
#include "OrganizerWindows.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "QuickReports.h"
#include "RecordEditors.h"
#include "RecordTabs.h"
#include "ReportPreview.h"
#include "ReportsData.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "TfSelectEmployee.h"
#include "TodoPage.h"
#include "UserRightsFactory.h"
#include "ui/LongOperationWindow.h"
#include "ui/MessageForms.h"

#include <QAction>
#include <QPushButton>

#include <QWidget>
#include <optional>

namespace
{
const QString kPage = QStringLiteral("terminarz");
const QString kTodoPage = QStringLiteral("todo");

// An action is enabled only once it has something to do, and a name the shell does not know is
// skipped. With receiver as the context, Qt drops the connection when receiver is destroyed.
void connectAction(TShell& shell, const char* name, QObject* receiver, const std::function<void()>& fn)
{
    if (QAction* a = shell.action(QLatin1String(name))) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, receiver, fn);
    }
}
} // namespace

TOrganizerModule::TOrganizerModule(TOrganizerContext& ctx, TProjectsPage* projects, TRecordsModule* records,
                                   TfFilters* filters, TfBiblioteka* dictionaries)
    : QObject(&ctx.shell), m_ctx(ctx), m_projects(projects), m_check(ctx.db), m_notepad(ctx.db),
      m_reports(std::make_unique<reports::TDMRaporty>(ctx.db, ctx.options, ctx.rights))
{
    // Registration comes before the pages are built, because the schedule page takes its dataset
    // from the data module while it is being constructed.
    TGlobalSchedule::RegisterLists(ctx.db);
    TTodoPage::RegisterLists(ctx.db);
    TShell& shell = ctx.shell;
    m_schedule = new TGlobalSchedulePage(&ctx.db, &ctx.rights, &ctx.dispatcher, filters, shell.place(kPage));
    shell.setPlaceContent(kPage, m_schedule);
    m_todo = new TTodoPage(&ctx.db, &ctx.rights, &ctx.dispatcher, dictionaries, shell.place(kTodoPage));
    shell.setPlaceContent(kTodoPage, m_todo);
    // Without the records module the schedule page gets no term editor; it still lists, sorts and
    // filters, but its View, Edit and Delete do nothing.
    if (records) {
        TRecordTab* terms = records->tab(TRecordKind::Terms);
        m_schedule->setTermEditor(terms->editor(), [terms] { terms->Refresh(); });
    }
    m_checkWindow = new TfSprawdzenieDat(ctx.window);
    m_noteWindow = new TfShowNotatka(ctx.window);
    m_notepadWindow = new TfNotatki(&ctx.db, ctx.window);
    m_indexCard = new TfFiszka(ctx.window);

    connect(&shell, &TShell::pageShown, this, [this](const QString& name) {
        if (name == kPage)
            openSchedule();
        else if (name == kTodoPage)
            openTodo();
    });
    // The right depends on who is logged in, so it is passed to the page whenever the program
    // rights are applied, not once here.
    connect(&shell, &TShell::programRightsApplied, this, [this] {
        m_todo->setDictionaryRight(m_ctx.rights.IsAllowed(TGlobalSwitch::AllowDictionaryEdit));
    });
    connectAction(shell, "Sprawdzterminy1", this, [this] { checkTermsClick(); });
    connectAction(shell, "Notatnik1", this, [this] { notepadClick(); });
    connectAction(shell, "Fiszka1", this, [this] { indexCardClick(); });
    connectAction(shell, "Zczymzalegam1", this, [this] { zczymzalegamClick(); });
    connectAction(shell, "Nadczymterazpracuje1", this, [this] { NadczymterazpracujClick(); });
    m_todo->printButton()->setEnabled(true);
    connect(m_todo, &TTodoPage::printRequested, this, &TOrganizerModule::SBDrukujTodoClick);
    shell.addHook(TStartHook::ClearIndexCard, [this] { m_indexCard->Clear(); });
    shell.addHook(TStartHook::DeadlineCheck, [this] { RunDeadlineCheck(true); });
    shell.addHook(TStartHook::NoteReminders, [this] { ShowDueNotes(); });
    shell.addHook(TStartHook::RegisterGrids, [this] {
        // The hook may run more than once, and the flag keeps the two grids from being registered
        // again.
        if (m_gridsRegistered)
            return;
        m_ctx.grids.Register(QStringLiteral("globalSchedulerGrid"), GridColumnsOf(m_schedule->grid()));
        m_ctx.grids.Register(QStringLiteral("todoGrid"), GridColumnsOf(m_todo->grid()));
        m_gridsRegistered = true;
    });
}

TOrganizerModule::~TOrganizerModule() = default;

void TOrganizerModule::openSchedule()
{
    m_ctx.shell.place(QStringLiteral("bottomEditPanel"))->show();
    // Taken from the options on every opening and set before OpenPage, so a changed option takes
    // effect the next time the page is shown.
    m_schedule->setFullNames(m_ctx.options.pelnaNazwaElementuTerminu);
    m_ctx.dispatcher.setCurrentPage(m_schedule);
    m_schedule->OpenPage();
    // Comes last, so the bar is worked out for the new current page and the list it has just read.
    m_ctx.dispatcher.updateBar();
}

void TOrganizerModule::openTodo()
{
    QWidget* bar = m_ctx.shell.place(QStringLiteral("bottomEditPanel"));
    bar->show();
    m_ctx.dispatcher.setCurrentPage(m_todo);
    // an empty personnel file leaves only the message: no selector, grid or bar
    if (!m_todo->OpenPage())
        bar->hide();
    m_ctx.dispatcher.updateBar();
}

// Copies the options afresh for each check. The categories are matched by position alone, so their
// order here must stay that of TDeadlineSettings::categories. Note that dataWsteczna supplies the
// days ahead and dataWstecznaMin the days after.
TDeadlineSettings TOrganizerModule::settings() const
{
    const ProgramOptions& o = m_ctx.options;
    TDeadlineSettings s;
    s.daysAhead = o.dataWsteczna;
    s.daysAfter = o.dataWstecznaMin;
    s.categories = {o.cbProjects, o.cbTasks, o.cbNotes, o.cbScheduler, o.cbTodo, o.cbMeetings, o.cbProgress};
    s.fullNames = o.pelnaNazwaElementuTerminu;
    return s;
}

void TOrganizerModule::RunDeadlineCheck(bool silent)
{
    m_check.setSettings(settings());
    // Stopping is safe while the check only reads; a tree it rebuilds is not left half-filled.
    bool stoppable = true;
    if (m_projects) {
        TProjectsPage* p = m_projects;
        if (p->treeRows().held()) {
            // The rebuild is given the key selected now, so the user's place in the tree is kept.
            // The second function lets the check ask the tree itself whether it holds an element.
            m_check.setTree([p] { p->RebuildAndSelect(p->currentKey()); },
                            [p](int key) { return p->treePanel()->ContainsKey(key); });
            stoppable = false;
        } else {
            // No tree has read the tree query yet (the check at log-in): the rows are
            // tested by the rule the tree will apply, and the tree is read when
            // "Zadania" first opens, not here.
            m_check.setMembership(p->treePanel()->treeAsIs().Membership());
        }
    }
    QStringList lines;
    const QString employee = m_ctx.rights.IsBuiltInAdmin() ? QString() : m_ctx.rights.EmployeeKey();
    if (!TLongOperation::Run(m_ctx.window, QStringLiteral("Sprawdzenie terminów"), stoppable, [&] {
            JobStep(QStringLiteral("Sprawdzam terminy…"));
            lines = m_check.Run(employee);
        }))
        return; // stopped: nothing shown
    // Lines that were found are shown in either mode. silent, used by the check at start,
    // suppresses only the message that there is nothing to report.
    if (!lines.isEmpty()) {
        m_checkWindow->setLines(lines);
        m_checkWindow->exec();
    } else if (!silent) {
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Nie znaleziono żadnych terminów."));
    }
}

void TOrganizerModule::ShowDueNotes()
{
    // the slots as the database holds them now; a failed read leaves nothing to delete
    const bool canSave = m_notepad.Load();
    const TDueWindow w =
        DueWindow(Clock::todayCode(), m_ctx.options.dataWsteczna, m_ctx.options.dataWstecznaMin);
    // The indexes are collected before the first window opens. They stay valid during the loop
    // because deleting a note empties its slot and moves no other.
    const QList<int> due = TDeadlineCheck::DueNotes(m_ctx.db.GlobalNotes.data(), TNotepad::kCount, w);
    for (int i : due) {
        TGlobalNote& n = m_ctx.db.GlobalNotes[size_t(i)];
        m_noteWindow->askBeforeDelete = m_ctx.options.pytajPrzedKasowaniem;
        m_noteWindow->setNote(n.note);
        // After a failed load the notes can still be read but not deleted, since Save would
        // refuse. The same condition is tested again before the slot is emptied.
        m_noteWindow->deleteButton()->setEnabled(canSave);
        m_noteWindow->exec();
        if (m_noteWindow->deleteChosen() && canSave) {
            n.note.clear();
            n.date.clear();
            // Saved after each deletion, not at the end, so notes already deleted stay so if the
            // program stops at a later window.
            m_notepad.Save();
        }
    }
}

void TOrganizerModule::notepadClick()
{
    if (!m_notepad.Load())
        return; // reported; nothing shown, so nothing is saved over the table
    m_notepadWindow->askBeforeClear = m_ctx.options.pytajPrzedKasowaniem;
    m_notepadWindow->ShowNotes();
    m_notepadWindow->exec();
    // Runs however the window was closed. Save compares the slots with those read by Load above,
    // so it writes over only the notes changed in between.
    m_notepad.Save();
}

QString TOrganizerModule::templatePath(const QString& file) const
{
    return m_templateFolder.isEmpty() ? file : m_templateFolder + u'/' + file;
}

void TOrganizerModule::QuickReport(bool overdue)
{
    if (!m_ctx.db.Connected())
        return;
    QString employee = m_ctx.rights.EmployeeKey();
    // Administrators and managers choose whose tasks to list, starting from their own key;
    // everyone else gets his own without being asked.
    if (m_ctx.rights.IsAdminOrManager()) {
        TfSelectEmployee picker(&m_ctx.db, m_ctx.window);
        if (!picker.Choose(&employee) || employee.trimmed().isEmpty())
            return; // nothing chosen: the command ends
    }
    // the report names the employee it lists, not the user who asked for it
    bool ok = false;
    reports::TReportRun run;
    run.employee = employee;
    run.overdueOnly = overdue;
    // Read before the report is built, so a database error ends the command here instead of giving
    // a report with an incomplete heading.
    run.employeeDisplayName = EmployeeTasksOwnerName(m_ctx.db, employee, &ok);
    if (!ok)
        return; // reported
    std::optional<reports::ReportDocument> doc;
    {
        // The inner block ends the busy cursor before the preview opens. A build that yields no
        // document shows no preview.
        const TBusyCursor busy;
        doc = m_reports->Build(QStringLiteral("fEmployeeTasks"),
                               templatePath(QStringLiteral("employeetasks.frf")), run);
    }
    if (doc)
        reports::ShowReportPreview(*doc, m_ctx.window);
}

void TOrganizerModule::PrintTodo()
{
    reports::TReportRun run;
    // The report is given the page's own column model and the employee selected there, so it
    // concerns the list on the screen and not the logged-in user.
    run.grid = m_todo->columnsModel();
    run.employee = m_todo->todo().employee();
    std::optional<reports::ReportDocument> doc;
    {
        const TBusyCursor busy;
        doc = m_reports->Build(QStringLiteral("fTodo"), templatePath(QStringLiteral("todo.frf")), run);
    }
    if (doc)
        reports::ShowReportPreview(*doc, m_ctx.window);
}

void TOrganizerModule::indexCardClick()
{
    // The window is not modal and may already be open behind others; show() alone would not bring
    // it forward, so it is also raised and activated.
    m_indexCard->show();
    m_indexCard->raise();
    m_indexCard->activateWindow();
}

TOrganizerModule* InstallOrganizerPages(TOrganizerContext& ctx, TProjectsPage* projects,
                                        TRecordsModule* records, TfFilters* filters,
                                        TfBiblioteka* dictionaries)
{
    // The module makes itself a child of the shell, which deletes it; the caller must not delete
    // the returned pointer while the shell lives.
    return new TOrganizerModule(ctx, projects, records, filters, dictionaries);
}
