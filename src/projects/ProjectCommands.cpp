/*
 * Runs the commands of the project tree: adding, activating, closing, cancelling, restating and
 * deleting projects, groups and tasks. A command checks the node's level, asks the user where
 * required, and then does all its writing in one RunUnitOfWork, so a thrown error undoes the whole
 * command. Status commands go through statusUnit, which locks the project's row first, and send
 * their SQL through exec, which supplies the status values. Closing and cancelling first call
 * stopSubtree to end terms and running work. Activation spreads upwards to the parents, while
 * closing, cancelling and deletion spread downwards.
 */
#include "ProjectCommands.h"
#include "Clock.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "Options.h"
#include "UserRightsFactory.h"

namespace
{
const QString kAsk = QStringLiteral("Pytanie");
const QString kConfirmDelete = QStringLiteral("Potwierdź");

// Key lists of the cascades (the key is a parameter).
const QString kGroupsOfProject =
    QStringLiteral("SELECT IDMASTERTASK AS ID FROM MASTERTASKS WHERE IDPROJECT=:K");
const QString kTasksOfProject = QStringLiteral("SELECT IDTASK AS ID FROM TASKS WHERE IDPROJECT=:K");
const QString kTasksOfGroup = QStringLiteral("SELECT IDTASK AS ID FROM TASKS WHERE IDMASTERTASK=:K");

// The text is put in front of the database message, so the user sees which kind of element the
// failure concerned. Any level other than project or group counts as a task.
QString termsPrefix(int level)
{
    switch (level) {
    case kLevelProject:
        return QStringLiteral("Nie udało się deaktywować terminów dla projektu. ");
    case kLevelGroup:
        return QStringLiteral("Nie udało się deaktywować terminów dla grupy zadań. ");
    default:
        return QStringLiteral("Nie udało się deaktywować terminów dla zadań. ");
    }
}
const QString kWorkPrefix = QStringLiteral("Nie udało się zakończyć czasu pracy. ");

TCommandResult outcome(const TWorkResult& r)
{
    return r ? TCommandResult::Done : TCommandResult::Failed;
}

// One status command's unit: the project's row is locked before anything else, in
// the order the start of work takes it (LockProjectRow).
TWorkResult statusUnit(TmyDataBase& db, const TNodeData& n, qint64 code,
                       const std::function<void(TUnit&)>& work)
{
    return RunUnitOfWork(db, TUnitRole::AdHoc, code, [&](TUnit& u) {
        LockProjectRow(u, n.projectKey);
        work(u);
    });
}
} // namespace

TProjectCommands::TProjectCommands(TmyDataBase& db, TUserRightsFactory& rights, const ProgramOptions& options)
    : m_db(db), m_rights(rights), m_options(options)
{
}

// With onlyWithOption the question appears only while potwierdzZmianeStatusu is on, and otherwise
// counts as answered yes. Without it the question is always asked.
bool TProjectCommands::confirm(const QString& text, bool onlyWithOption)
{
    if (onlyWithOption && !m_options.potwierdzZmianeStatusu)
        return true;
    return Ask(text, kAsk);
}

// BindStatusNames supplies the status placeholders such as :ACTIVE or :FINISHED, which is why
// callers pass only their own keys and dates.
void TProjectCommands::exec(TUnit& u, const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    TDbStatement& q = u.statement(sql);
    BindStatusNames(q);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.execute();
}

// The SQL must name its parameter :K and return the key as its first column. The rows are read to
// the end into a list, so the caller can go on to other statements; no match gives an empty list.
QList<int> TProjectCommands::keys(TUnit& u, const QString& sql, int key)
{
    TDbStatement& q = u.execute(sql, {{QStringLiteral("K"), key}});
    QList<int> r;
    while (q.fetch())
        r << q.value(0).toInt();
    return r;
}

// Throws on the first failing key, which ends the caller's unit and with it the updates already
// made for earlier keys. An empty list changes nothing.
void TProjectCommands::deactivateOrThrow(TUnit& u, int level, const QList<int>& keys)
{
    // The IDPROJECT column of SCHEDULER is matched against group and task keys as well as project
    // keys. That works because insertElement draws the keys of all three levels from one family.
    try {
        // prepared once, executed for every key
        TDbStatement& q = u.statement(QStringLiteral("UPDATE SCHEDULER SET DONE=\"N\" WHERE IDPROJECT=:K"));
        for (int k : keys) {
            q.setInteger(QStringLiteral("K"), k);
            q.execute();
        }
    } catch (const TDbError& e) {
        // Thrown anew with the same SQL and GDS codes, so only the message differs for whoever
        // handles the error further up.
        throw TDbError(termsPrefix(level) + e.message(), e.sqlCode(), e.gdsCode());
    }
}

// Ends only records still open, marked by DATEEND=0; finished records keep their times. Like
// deactivateOrThrow it throws on the first failure.
void TProjectCommands::endWorkOrThrow(TUnit& u, const QList<int>& taskKeys)
{
    // One moment for every record the command ends.
    const Clock::TStamp stamp = Clock::stampNow();
    const int today = stamp.dateCode;
    const int now = stamp.timeCode;
    try {
        TDbStatement& q = u.statement(QStringLiteral(
            "UPDATE RCP SET DATEEND=:DATEEND, TIMEEND=:TIMEEND WHERE DATEEND=0 AND IDTASK=:K"));
        // The date and time are bound once and stay bound while the loop changes only the task
        // key.
        q.setInteger(QStringLiteral("DATEEND"), today);
        q.setInteger(QStringLiteral("TIMEEND"), now);
        for (int k : taskKeys) {
            q.setInteger(QStringLiteral("K"), k);
            q.execute();
        }
    } catch (const TDbError& e) {
        throw TDbError(kWorkPrefix + e.message(), e.sqlCode(), e.gdsCode());
    }
}

// The variant for callers that want a result instead of an exception. Because the error is caught
// here, the surrounding unit does not notice it: the caller has to act on false. error may be
// null.
bool TProjectCommands::DeactivateTerms(TUnit& u, int level, const QList<int>& keys, QString* error)
{
    try {
        deactivateOrThrow(u, level, keys);
        return true;
    } catch (const TDbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

// Same contract as DeactivateTerms: false and an optional message instead of an exception, with
// the unit left running.
bool TProjectCommands::EndRunningWork(TUnit& u, const QList<int>& taskKeys, QString* error)
{
    try {
        endWorkOrThrow(u, taskKeys);
        return true;
    } catch (const TDbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

// ---------------------------------------------------------------- adding

int TProjectCommands::insertElement(int level, const TNodeData& parent, const QString& name)
{
    // Both tables are indexed by level, so their order must match the values of kLevelProject,
    // kLevelGroup and kLevelTask.
    static const char* const keyErrors[] = {"Nie udało się pobrać nowego klucza dla projektów",
                                            "Nie udało się pobrać nowego klucza dla grupy zadań",
                                            "Nie udało się pobrać nowego klucza dla zadania"};
    static const qint64 codes[] = {ProjectCodes::AddProject, ProjectCodes::AddGroup, ProjectCodes::AddTask};
    // The key is fetched before the unit starts, because it is needed both in the INSERT and as
    // the return value. Without a key no transaction is opened.
    const int key = m_db.GetKey(TKeyFamily::ProjectElements);
    if (key == -1) {
        ReportError(QString::fromUtf8(keyErrors[level]), codes[level]);
        return -1;
    }
    // The level picks the statement template and the parent keys it needs: none for a project, the
    // project for a group, the group and the project for a task. The parameters after the branches
    // are common to all three.
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::Write, codes[level], [&](TUnit& u) {
        TDbStatement& q = u.statement();
        if (level == kLevelProject) {
            q.setSQL(m_db.statementTemplate(QStringLiteral("DBFUProjects"))->InsertSQL);
            q.setInteger(QStringLiteral("IDPROJECT"), key);
        } else if (level == kLevelGroup) {
            q.setSQL(m_db.statementTemplate(QStringLiteral("DBFUMTasks"))->InsertSQL);
            q.setInteger(QStringLiteral("IDMASTERTASK"), key);
            q.setInteger(QStringLiteral("IDPROJECT"), parent.projectKey);
        } else {
            q.setSQL(m_db.statementTemplate(QStringLiteral("DBFUTasks"))->InsertSQL);
            q.setInteger(QStringLiteral("IDTASK"), key);
            q.setInteger(QStringLiteral("IDMASTERTASK"), parent.groupKey);
            q.setInteger(QStringLiteral("IDPROJECT"), parent.projectKey);
            // Only a user who is neither administrator nor manager, and who has the
            // AddUserIdToNewTask switch, becomes the employee of the new task; otherwise the field
            // is left empty.
            const bool own =
                !m_rights.IsAdminOrManager() && m_rights.IsAllowed(TGlobalSwitch::AddUserIdToNewTask);
            q.setString(QStringLiteral("IDEMPLOYEE"), own ? m_rights.EmployeeKey() : QString());
        }
        q.setString(QStringLiteral("NAME"), name);
        q.setInteger(QStringLiteral("STATUS"), ToInt(TStatus::InPreparation));
        q.setString(QStringLiteral("DESCRIPTION"), QString());
        q.execute();
    });
    // -1 means the insert failed. The Add methods pass it on and use 0 for "nothing was added", so
    // a caller can tell a cancelled prompt from an error.
    return r ? key : -1;
}

static bool askName(const QString& caption, const QString& text, const QString& emptyMessage, QString* name)
{
    QString value;
    if (!Prompt(caption, text, QString(), &value, 200))
        return false;
    // Only the test trims: a name of three spaces is refused with a message, while " A " is
    // accepted and keeps its spaces. A cancelled prompt returns false without a message.
    if (value.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("Błąd"), emptyMessage);
        return false;
    }
    *name = value.left(200);
    return true;
}

int TProjectCommands::AddProject()
{
    QString name;
    if (!askName(QStringLiteral("Nazwa projektu"), QStringLiteral("Wprowadź nazwę nowego projektu"),
                 QStringLiteral("Nie podano nazwy projektu"), &name))
        return 0;
    return insertElement(kLevelProject, {}, name);
}

// With a group selected the new group becomes its sibling, since insertElement takes only the
// project key from the node. Other levels return 0 without asking.
int TProjectCommands::AddGroup(const TNodeData& selected)
{
    if (selected.level != kLevelProject && selected.level != kLevelGroup)
        return 0;
    QString name;
    if (!askName(QStringLiteral("Nazwa grupy zadań"), QStringLiteral("Wprowadź nazwę nowej grupy zadań"),
                 QStringLiteral("Nie podano nazwy grupy"), &name))
        return 0;
    return insertElement(kLevelGroup, selected, name);
}

// A selected task supplies its own group key, so the new task lands beside it in the same group. A
// project is not enough, as it names no group.
int TProjectCommands::AddTask(const TNodeData& selected)
{
    if (selected.level != kLevelGroup && selected.level != kLevelTask)
        return 0;
    QString name;
    if (!askName(QStringLiteral("Nazwa nowego zadania"), QStringLiteral("Wprowadź nazwę nowego zadania"),
                 QStringLiteral("Nie podano nazwy zadania"), &name))
        return 0;
    return insertElement(kLevelTask, selected, name);
}

// ---------------------------------------------------------------- status machine

TCommandResult TProjectCommands::Activate(const TNodeData& n)
{
    // Kept apart from the element key so that it can be joined to the key of whichever level needs
    // the date.
    const QList<QPair<QString, QVariant>> today{{QStringLiteral("TODAY"), Clock::todayCode()}};
    // Shared by all three levels, because an active group or task makes its project active too.
    // The lambda opens no unit of its own and has to run inside one.
    auto activateProject = [&](TUnit& u) {
        exec(u, QStringLiteral("UPDATE PROJECTS SET STATUS=:ACTIVE WHERE IDPROJECT=:P"),
             {{QStringLiteral("P"), n.projectKey}});
        // The condition STARTDATE=0 keeps the first start date: a project started earlier and
        // activated again gets a new status but not a new date.
        exec(u, QStringLiteral("UPDATE PROJECTS SET STARTDATE=:TODAY WHERE IDPROJECT=:P AND STARTDATE=0"),
             today + QList<QPair<QString, QVariant>>{{QStringLiteral("P"), n.projectKey}});
    };
    switch (n.level) {
    case kLevelProject:
        if (!confirm(QStringLiteral("Czy aktywować projekt?"), true))
            return TCommandResult::Cancelled;
        return outcome(statusUnit(m_db, n, ProjectCodes::ActivateProject, activateProject));
    // Groups and tasks pass false to confirm, so they are always asked about, while the project
    // question depends on the option. Close and Cancel make the same distinction.
    case kLevelGroup:
        if (!confirm(QStringLiteral("Czy aktywować grupę?"), false))
            return TCommandResult::Cancelled;
        // Works upwards only: the group and its project become active, the tasks in the group keep
        // their status.
        return outcome(statusUnit(m_db, n, ProjectCodes::ActivateGroup, [&](TUnit& u) {
            exec(u, QStringLiteral("UPDATE MASTERTASKS SET STATUS=:ACTIVE WHERE IDMASTERTASK=:G"),
                 {{QStringLiteral("G"), n.groupKey}});
            activateProject(u);
        }));
    default:
        if (!confirm(QStringLiteral("Czy aktywować zadanie?"), false))
            return TCommandResult::Cancelled;
        // Touches three levels in one unit: the task, then its group, then its project. Sibling
        // tasks and other groups are left alone.
        return outcome(statusUnit(m_db, n, ProjectCodes::ActivateTask, [&](TUnit& u) {
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:ACTIVE WHERE IDTASK=:T"),
                 {{QStringLiteral("T"), n.taskKey}});
            exec(u, QStringLiteral("UPDATE TASKS SET STARTNOTIFY=:TODAY WHERE IDTASK=:T AND STARTNOTIFY=0"),
                 today + QList<QPair<QString, QVariant>>{{QStringLiteral("T"), n.taskKey}});
            exec(u, QStringLiteral("UPDATE MASTERTASKS SET STATUS=:ACTIVE WHERE IDMASTERTASK=:G"),
                 {{QStringLiteral("G"), n.groupKey}});
            activateProject(u);
        }));
    }
}

// Deactivates the terms of the element and of everything below it and ends the
// running work on its tasks: the first steps of closing and cancelling.
void TProjectCommands::stopSubtree(TUnit& u, const TNodeData& n)
{
    if (n.level == kLevelTask) {
        deactivateOrThrow(u, kLevelTask, {n.taskKey});
        endWorkOrThrow(u, {n.taskKey});
        return;
    }
    if (n.level == kLevelGroup) {
        // One key list serves two steps: the tasks' terms are deactivated and then their running
        // work is ended. The group's own terms are handled between the lookup and those steps.
        const QList<int> tasks = keys(u, kTasksOfGroup, n.groupKey);
        deactivateOrThrow(u, kLevelGroup, {n.groupKey});
        deactivateOrThrow(u, kLevelTask, tasks);
        endWorkOrThrow(u, tasks);
        return;
    }
    const QList<int> groups = keys(u, kGroupsOfProject, n.projectKey);
    // Tasks are found directly by project key, without going through the groups. Their status is
    // not looked at, so terms and open work end for tasks in any state.
    const QList<int> tasks = keys(u, kTasksOfProject, n.projectKey);
    deactivateOrThrow(u, kLevelProject, {n.projectKey});
    deactivateOrThrow(u, kLevelGroup, groups);
    deactivateOrThrow(u, kLevelTask, tasks);
    endWorkOrThrow(u, tasks);
}

// Active elements below the closed one become finished and those still in preparation become
// cancelled; other statuses stay. A group with one active, one prepared and one already cancelled
// task ends with one finished and two cancelled. The selected element itself becomes finished
// whatever its status was.
TCommandResult TProjectCommands::Close(const TNodeData& n)
{
    const int today = Clock::todayCode();
    switch (n.level) {
    case kLevelTask:
        if (!confirm(QStringLiteral("Czy zamknąć zadanie?"), false))
            return TCommandResult::Cancelled;
        return outcome(statusUnit(m_db, n, ProjectCodes::CloseTask, [&](TUnit& u) {
            stopSubtree(u, n);
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:FINISHED WHERE IDTASK=:T"),
                 {{QStringLiteral("T"), n.taskKey}});
            // FINISHNOTIFY=0 keeps a finish date that is already there. The statement selects by
            // task key alone, so here it may follow the status change.
            exec(u, QStringLiteral("UPDATE TASKS SET FINISHNOTIFY=:TODAY WHERE IDTASK=:T AND FINISHNOTIFY=0"),
                 {{QStringLiteral("TODAY"), today}, {QStringLiteral("T"), n.taskKey}});
        }));
    case kLevelGroup:
        if (!confirm(QStringLiteral("Czy zamknąć grupę i wszystkie zadania?"), false))
            return TCommandResult::Cancelled;
        return outcome(statusUnit(m_db, n, ProjectCodes::CloseGroup, [&](TUnit& u) {
            stopSubtree(u, n);
            const QList<QPair<QString, QVariant>> g{{QStringLiteral("G"), n.groupKey}};
            exec(u, QStringLiteral("UPDATE MASTERTASKS SET STATUS=:FINISHED WHERE IDMASTERTASK=:G"), g);
            // Must come before the tasks are set to finished: it finds them by STATUS=:ACTIVE, and
            // after the next statement no task of the group would match.
            exec(u,
                 QStringLiteral(
                     "UPDATE TASKS SET FINISHNOTIFY=:TODAY WHERE IDMASTERTASK=:G AND STATUS=:ACTIVE "
                     "AND FINISHNOTIFY=0"),
                 {{QStringLiteral("TODAY"), today}, {QStringLiteral("G"), n.groupKey}});
            exec(u,
                 QStringLiteral("UPDATE TASKS SET STATUS=:FINISHED WHERE IDMASTERTASK=:G AND STATUS=:ACTIVE"),
                 g);
            // Work that never started is cancelled rather than finished, and therefore gets no
            // finish date.
            exec(u,
                 QStringLiteral(
                     "UPDATE TASKS SET STATUS=:CANCELLED WHERE IDMASTERTASK=:G AND STATUS=:PREPARED"),
                 g);
        }));
    default:
        if (!confirm(QStringLiteral("Czy zamknąć projekt oraz wszystkie grupy i zadania?"), true))
            return TCommandResult::Cancelled;
        return outcome(statusUnit(m_db, n, ProjectCodes::CloseProject, [&](TUnit& u) {
            stopSubtree(u, n);
            const QList<QPair<QString, QVariant>> p{{QStringLiteral("P"), n.projectKey}};
            // Fills the end date only where it is below 1, so a date already recorded survives a
            // second closing.
            exec(u, QStringLiteral("UPDATE PROJECTS SET ENDDATE=:TODAY WHERE IDPROJECT=:P AND ENDDATE<1"),
                 {{QStringLiteral("TODAY"), today}, {QStringLiteral("P"), n.projectKey}});
            exec(u, QStringLiteral("UPDATE PROJECTS SET STATUS=:FINISHED WHERE IDPROJECT=:P"), p);
            exec(u,
                 QStringLiteral(
                     "UPDATE MASTERTASKS SET STATUS=:FINISHED WHERE IDPROJECT=:P AND STATUS=:ACTIVE"),
                 p);
            exec(u,
                 QStringLiteral(
                     "UPDATE MASTERTASKS SET STATUS=:CANCELLED WHERE IDPROJECT=:P AND STATUS=:PREPARED"),
                 p);
            // As in the group branch, this has to run while the tasks are still active; once the
            // following UPDATE has run the condition would select nothing.
            exec(u,
                 QStringLiteral("UPDATE TASKS SET FINISHNOTIFY=:TODAY WHERE IDPROJECT=:P AND STATUS=:ACTIVE "
                                "AND FINISHNOTIFY=0"),
                 {{QStringLiteral("TODAY"), today}, {QStringLiteral("P"), n.projectKey}});
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:FINISHED WHERE IDPROJECT=:P AND STATUS=:ACTIVE"),
                 p);
            exec(u,
                 QStringLiteral("UPDATE TASKS SET STATUS=:CANCELLED WHERE IDPROJECT=:P AND STATUS=:PREPARED"),
                 p);
        }));
    }
}

// Unlike Close, this sets every element below to cancelled whatever its status, including finished
// ones, and writes no start, finish or end date.
TCommandResult TProjectCommands::Cancel(const TNodeData& n)
{
    switch (n.level) {
    case kLevelTask:
        if (!confirm(QStringLiteral("Czy anulować zadanie?"), false))
            return TCommandResult::Cancelled;
        return outcome(statusUnit(m_db, n, ProjectCodes::CancelTask, [&](TUnit& u) {
            stopSubtree(u, n);
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:CANCELLED WHERE IDTASK=:T"),
                 {{QStringLiteral("T"), n.taskKey}});
        }));
    case kLevelGroup:
        if (!confirm(QStringLiteral("Czy anulować grupę i wszystkie zadania?"), false))
            return TCommandResult::Cancelled;
        return outcome(statusUnit(m_db, n, ProjectCodes::CancelGroup, [&](TUnit& u) {
            stopSubtree(u, n);
            const QList<QPair<QString, QVariant>> g{{QStringLiteral("G"), n.groupKey}};
            exec(u, QStringLiteral("UPDATE MASTERTASKS SET STATUS=:CANCELLED WHERE IDMASTERTASK=:G"), g);
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:CANCELLED WHERE IDMASTERTASK=:G"), g);
        }));
    default:
        if (!confirm(QStringLiteral("Czy anulować projekt oraz wszystkie grupy i zadania?"), true))
            return TCommandResult::Cancelled;
        return outcome(statusUnit(m_db, n, ProjectCodes::CancelProject, [&](TUnit& u) {
            stopSubtree(u, n);
            const QList<QPair<QString, QVariant>> p{{QStringLiteral("P"), n.projectKey}};
            exec(u, QStringLiteral("UPDATE PROJECTS SET STATUS=:CANCELLED WHERE IDPROJECT=:P"), p);
            exec(u, QStringLiteral("UPDATE MASTERTASKS SET STATUS=:CANCELLED WHERE IDPROJECT=:P"), p);
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:CANCELLED WHERE IDPROJECT=:P"), p);
        }));
    }
}

// Writes the given status directly: terms, running work and dates are not touched, which sets it
// apart from Activate, Close and Cancel. The status and level are checked before the question, so
// a call that cannot do anything returns without asking.
TCommandResult TProjectCommands::ChangeSubtreeStatus(const TNodeData& n, int status, bool onlyChildren)
{
    if (!IsKnownStatus(status))
        return TCommandResult::Cancelled;
    if (n.level == kLevelTask && onlyChildren)
        return TCommandResult::Cancelled; // a task has no children
    if (!confirm(QStringLiteral("Czy zmienić statusy dla wskazanej grupy elementów?"), true))
        return TCommandResult::Cancelled;
    const QVariant s = status;
    switch (n.level) {
    case kLevelProject:
        return outcome(statusUnit(m_db, n, ProjectCodes::SubtreeProject, [&](TUnit& u) {
            const QList<QPair<QString, QVariant>> p{{QStringLiteral("S"), s},
                                                    {QStringLiteral("P"), n.projectKey}};
            // With onlyChildren the selected element keeps its status and only the groups and
            // tasks below it change.
            if (!onlyChildren)
                exec(u, QStringLiteral("UPDATE PROJECTS SET STATUS=:S WHERE IDPROJECT=:P"), p);
            exec(u, QStringLiteral("UPDATE MASTERTASKS SET STATUS=:S WHERE IDPROJECT=:P"), p);
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:S WHERE IDPROJECT=:P"), p);
        }));
    case kLevelGroup:
        return outcome(statusUnit(m_db, n, ProjectCodes::SubtreeGroup, [&](TUnit& u) {
            const QList<QPair<QString, QVariant>> g{{QStringLiteral("S"), s},
                                                    {QStringLiteral("G"), n.groupKey}};
            if (!onlyChildren)
                exec(u, QStringLiteral("UPDATE MASTERTASKS SET STATUS=:S WHERE IDMASTERTASK=:G"), g);
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:S WHERE IDMASTERTASK=:G"), g);
        }));
    // Reached only with onlyChildren false, as that combination was turned away above.
    default:
        return outcome(statusUnit(m_db, n, ProjectCodes::SubtreeTask, [&](TUnit& u) {
            exec(u, QStringLiteral("UPDATE TASKS SET STATUS=:S WHERE IDTASK=:T"),
                 {{QStringLiteral("S"), s}, {QStringLiteral("T"), n.taskKey}});
        }));
    }
}

// ---------------------------------------------------------------- deletion

void TProjectCommands::DeleteStatements(TUnit& u, const TNodeData& n)
{
    auto run = [&](const char* templateName, const char* keyParam, int key) {
        u.execute(m_db.statementTemplate(QLatin1String(templateName))->DeleteSQL,
                  {{QLatin1String(keyParam), key}});
    };
    switch (n.level) {
    case kLevelTask:
        run("DBFUTasks", "KEYIDTASK", n.taskKey);
        break;
    case kLevelGroup:
        // Both statements take the group key: the first deletes by the group itself, the second
        // uses a separate template for its tasks. The project branch does the same with the
        // project key on three levels.
        run("DBFUMTasks", "KEYIDMASTERTASK", n.groupKey);
        run("DBFUTasks2", "KEYIDMASTERTASK", n.groupKey);
        break;
    default:
        run("DBFUProjects", "KEYIDPROJECT", n.projectKey);
        run("DBFUMTasks2", "KEYIDPROJECT", n.projectKey);
        run("DBFUTasks3", "KEYIDPROJECT", n.projectKey);
        break;
    }
}

TCommandResult TProjectCommands::Delete(const TNodeData& n)
{
    static const char* const questions[] = {"Czy na pewno usunąć wskazany projekt?",
                                            "Czy na pewno usunąć wskazaną grupę?",
                                            "Czy na pewno usunąć wskazane zadanie?"};
    static const qint64 codes[] = {ProjectCodes::DeleteProject, ProjectCodes::DeleteGroup,
                                   ProjectCodes::DeleteTask};
    // Guards the two tables above, which are indexed by level; a node outside 0 to 2 must not
    // reach them.
    if (n.level < 0 || n.level > 2)
        return TCommandResult::Cancelled;
    // With the option off the deletion starts at once, without a question.
    if (m_options.pytajPrzedKasowaniemWDrzewie && !Ask(QString::fromUtf8(questions[n.level]), kConfirmDelete))
        return TCommandResult::Cancelled;
    // reported below: a project whose transaction cannot even start has a code of its own
    const TWorkResult r = RunUnitOfWork(m_db, {.role = TUnitRole::Write, .report = false},
                                        [&](TUnit& u) { DeleteStatements(u, n); });
    if (r)
        return TCommandResult::Done;
    // A project whose transaction never started is reported as DeleteOutside; a group in the same
    // situation still gets DeleteGroup, and a project that fails after the start gets
    // DeleteProject.
    ReportUnitFailure(r,
                      !r.started && n.level == kLevelProject ? ProjectCodes::DeleteOutside : codes[n.level]);
    return TCommandResult::Failed;
}
