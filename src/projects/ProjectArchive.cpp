/*
 * Keeps two records of an archived project in step: the flag ISARCHIVED on the project's own row
 * and its row in ARCHIVE. Moving, restoring and deleting touch both tables inside one
 * RunUnitOfWork, so one half is not kept without the other. Sort and filter are not stored here:
 * they live in the data module's slotted list, and a change shows only once Refresh has run the
 * query again. Editing, restoring and deleting start from the list's current row and refresh the
 * list after the unit, whether or not it succeeded.
 */
#include "ProjectArchive.h"
#include "Clock.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "Options.h"
#include "SortState.h"
#include "StandardWrite.h"

namespace
{
const QString kList = QStringLiteral("DBFArchive");
const QString kFilterCondition = QStringLiteral("AND IDDICARCHIVE=:IDDICARCHIVE");
const QString kFilterParam = QStringLiteral("IDDICARCHIVE");

// Line numbers matter: filter slots 20 to 22, the sort column 40, the direction 41.
// The outer select gives every column one name, so a title's field sorts unambiguously.
QString archiveQuery()
{
    // Indexes run from 0 to 41, so the direction slot is the last line. Entries not set below stay
    // empty and join as blank lines, which keeps the slot numbers fixed.
    QStringList lines(42);
    lines[0] = QStringLiteral("SELECT * FROM (");
    lines[1] = QStringLiteral("SELECT A.IDPROJECT, A.IDDICARCHIVE, D.DESCRIPTION AS DARCHIVE, A.NAME,");
    lines[2] = QStringLiteral("  A.ARCHIVEDATE, A.COMMENTS");
    lines[3] = QStringLiteral("FROM ARCHIVE AS A");
    // The outer join keeps entries whose key matches no dictionary row; an inner join would drop
    // entries without an archive name from the list.
    lines[4] = QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = A.IDDICARCHIVE");
    lines[5] = QStringLiteral(") A");
    // The condition that is true for every row lets a filter slot begin with AND, and lets the
    // slots stay empty.
    lines[6] = QStringLiteral("WHERE 1=1");
    lines[39] = QStringLiteral("ORDER BY");
    return lines.join(u'\n');
}

// Ends a unit without a database error: rolled back, then the user is told.
struct TAlreadyArchived {
};
struct TEntryGone {
};
const QString kAlreadyArchived = QStringLiteral("Projekt został już przeniesiony do archiwum lub usunięty.");
const QString kEntryGone =
    QStringLiteral("Pozycja została w międzyczasie usunięta przez innego użytkownika.");

TCommandResult outcome(const TWorkResult& r)
{
    return r ? TCommandResult::Done : TCommandResult::Failed;
}
} // namespace

// A row outside 0 to RecordCount() - 1 gives the default entry with project key 0, so an empty
// list needs no check before the call.
TArchiveEntry TArchiveEntry::FromRow(const TDataSet& ds, int row)
{
    TArchiveEntry e;
    if (row < 0 || row >= ds.RecordCount())
        return e;
    const QVariant archive = ds.value(row, QStringLiteral("IDDICARCHIVE"));
    e.projectKey = ds.value(row, QStringLiteral("IDPROJECT")).toInt();
    // toInt() on a null value would give 0; the test keeps a null column apart from a stored 0.
    e.archiveKey = archive.isNull() ? -1 : archive.toInt();
    e.name = ds.value(row, QStringLiteral("NAME")).toString();
    e.date = ds.value(row, QStringLiteral("ARCHIVEDATE")).toInt();
    e.comments = ds.value(row, QStringLiteral("COMMENTS")).toString();
    return e;
}

// " 17 " gives key 17. Empty or non-numeric text fails the parse and leaves the default -1, and
// "-1" parses to that same inactive value. "0" is a real key here and gives an active filter.
TArchiveFilter TArchiveFilter::FromItem(const QString& item)
{
    TArchiveFilter f;
    bool ok = false;
    const int key = item.trimmed().toInt(&ok);
    if (ok)
        f.archiveKey = key;
    return f;
}

// The three arguments are kept as references and must outlive this object; an option changed later
// counts from the next command on.
TProjectArchive::TProjectArchive(TmyDataBase& db, TProjectCommands& commands, const ProgramOptions& options)
    : m_db(db), m_commands(commands), m_options(options)
{
}

void TProjectArchive::RegisterLists(TmyDataBase& db)
{
    db.RegisterListQuery(kList, archiveQuery());
}

TDataSet* TProjectArchive::list() const
{
    return m_db.dataSet(kList);
}

// Builds the entry in memory only; nothing is stored until MoveToArchive receives it.
TArchiveEntry TProjectArchive::Preset(int projectKey, const QString& nodeText)
{
    TArchiveEntry e;
    e.projectKey = projectKey;
    e.archiveKey = 0;
    e.name = nodeText.left(ArchiveLimits::NAME);
    e.date = Clock::todayCode();
    return e;
}

TCommandResult TProjectArchive::MoveToArchive(const TArchiveEntry& e)
{
    if (m_options.potwierdzZmianeStatusu &&
        !Ask(QStringLiteral("Czy przenieść projekt do archiwum?"), QStringLiteral("Pytanie")))
        return TCommandResult::Cancelled;
    try {
        return outcome(RunUnitOfWork(m_db, TUnitRole::Write, ArchiveCodes::Move, [&](TUnit& u) {
            // only a project still in the tree: one entry per project, whatever another
            // workstation's tree showed (projects the program inserts have no flag at all)
            TDbStatement& up =
                u.execute(QStringLiteral("UPDATE PROJECTS SET ISARCHIVED=\"T\" WHERE IDPROJECT=:IDPROJECT "
                                         "AND COALESCE(ISARCHIVED,\"\")<>\"T\""),
                          {{QStringLiteral("IDPROJECT"), e.projectKey}});
            // The update is also the test: no affected row means the flag was already "T" or the
            // project is gone. Throwing here, before the INSERT, is what prevents a second entry,
            // and the exception travels through RunUnitOfWork to the catch below.
            if (up.rowsAffected() != 1)
                throw TAlreadyArchived();
            // Name and comment are cut again because the entry may have been edited since Preset
            // cut the name.
            u.execute(
                QStringLiteral("INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME, ARCHIVEDATE, COMMENTS) "
                               "VALUES (:IDPROJECT, :IDDICARCHIVE, :NAME, :ARCHIVEDATE, :COMMENTS)"),
                {{QStringLiteral("IDPROJECT"), e.projectKey},
                 {QStringLiteral("IDDICARCHIVE"), e.archiveKey},
                 {QStringLiteral("NAME"), e.name.left(ArchiveLimits::NAME)},
                 {QStringLiteral("ARCHIVEDATE"), e.date},
                 {QStringLiteral("COMMENTS"), e.comments.left(ArchiveLimits::COMMENTS)}});
        }));
    } catch (const TAlreadyArchived&) {
        ShowInfo(QStringLiteral("Uwaga"), kAlreadyArchived);
        return TCommandResult::Failed;
    }
}

bool TProjectArchive::Refresh()
{
    return m_db.OpenSlottedList(kList, ArchiveCodes::List);
}

QString TProjectArchive::sortColumn() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return s ? s->sortColumns : QString();
}

bool TProjectArchive::sortAscending() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return !s || s->ascending;
}

// Starts from the sort now held by the slotted list, lets TSortState work out the effect of the
// click and stores the result back before the query runs.
bool TProjectArchive::SortByTitle(const QString& field)
{
    TSortState sort{sortColumn(), sortAscending()};
    sort.ClickTitle(field);
    m_db.SetSort(kList, sort.column, sort.ascending);
    return Refresh();
}

TArchiveFilter TProjectArchive::filter() const
{
    // the data module's slot is the state: clearing it (at every log-in) clears the filter
    TArchiveFilter f;
    const TSlottedList* s = m_db.slottedList(kList);
    // The slot text decides whether a filter is set, not the parameter, which may still hold an
    // old key after the slot was cleared.
    if (s && !s->filters.value(0).isEmpty())
        f.archiveKey = list()->param(kFilterParam).toInt();
    return f;
}

// Changes only the slot and its parameter; the rows stay as they are until Refresh is called.
void TProjectArchive::setFilter(const TArchiveFilter& f)
{
    m_db.SetFilterLine(kList, 0, f.active() ? kFilterCondition : QString());
    list()->setParam(kFilterParam, f.archiveKey); // the key is a parameter, never text
}

TArchiveEntry TProjectArchive::CurrentEntry() const
{
    const TDataSet* ds = list();
    return ds ? TArchiveEntry::FromRow(*ds, ds->RecNo()) : TArchiveEntry();
}

// Works on a copy of the current entry, so a cancelled dialog leaves nothing to undo.
TCommandResult TProjectArchive::Edit(TArchiveDialog& dialog)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return TCommandResult::Cancelled;
    TArchiveEntry e = CurrentEntry();
    // The key is taken before the dialog gets a pointer to the entry, so the UPDATE finds the
    // right row whatever the dialog writes into it.
    const int key = e.projectKey;
    if (!dialog.Execute(&e))
        return TCommandResult::Cancelled;
    TCommandResult r = TCommandResult::Failed;
    try {
        r = outcome(RunUnitOfWork(m_db, TUnitRole::Write, ArchiveCodes::Edit, [&](TUnit& u) {
            // the project's name as it was archived stays
            if (u.execute(QStringLiteral(
                              "UPDATE ARCHIVE SET IDDICARCHIVE=:IDDICARCHIVE, ARCHIVEDATE=:ARCHIVEDATE, "
                              "COMMENTS=:COMMENTS WHERE IDPROJECT=:KEYIDPROJECT"),
                          {{QStringLiteral("IDDICARCHIVE"), e.archiveKey},
                           {QStringLiteral("ARCHIVEDATE"), e.date},
                           {QStringLiteral("COMMENTS"), e.comments.left(ArchiveLimits::COMMENTS)},
                           {QStringLiteral("KEYIDPROJECT"), key}})
                    .rowsAffected() == 0)
                throw TEntryGone();
        }));
    } catch (const TEntryGone&) {
        ShowInfo(QStringLiteral("Uwaga"), kEntryGone);
    }
    // Runs after a failure too, so an entry that another user removed disappears from the list;
    // then the cursor goes back to the edited project.
    Refresh();
    WalkToKey(*list(), QStringLiteral("IDPROJECT"), key);
    return r;
}

TCommandResult TProjectArchive::Restore()
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return TCommandResult::Cancelled;
    if (!Ask(QStringLiteral("Czy na pewno przywrócić wskazany projekt?"), QStringLiteral("Potwierdź")))
        return TCommandResult::Cancelled;
    // Read before the unit and the refresh, because the current row can change once the list is
    // read again.
    const int key = CurrentEntry().projectKey;
    const TCommandResult r =
        outcome(RunUnitOfWork(m_db, TUnitRole::Write, ArchiveCodes::RestoreOrDelete, [&](TUnit& u) {
            const QVariantMap p{{QStringLiteral("IDPROJECT"), key}};
            // a blank, as the stored data has it: anything but "T" is in the tree
            u.execute(QStringLiteral("UPDATE PROJECTS SET ISARCHIVED=\" \" WHERE IDPROJECT=:IDPROJECT"), p);
            u.execute(QStringLiteral("DELETE FROM ARCHIVE WHERE IDPROJECT=:IDPROJECT"), p);
        }));
    Refresh();
    return r;
}

TCommandResult TProjectArchive::DeleteCurrent()
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return TCommandResult::Cancelled;
    const int key = CurrentEntry().projectKey;
    // Follows the step in progress, so a failure is reported under the code of the statement that
    // broke: DeleteProject while the project goes, RestoreOrDelete for the entry or when the work
    // never began.
    qint64 code = ArchiveCodes::RestoreOrDelete;
    const TWorkResult w = RunUnitOfWork(m_db, {.role = TUnitRole::Write, .report = false}, [&](TUnit& u) {
        // the tree's delete of the project (its own code), then the entry, in one go
        code = ProjectCodes::DeleteProject;
        m_commands.DeleteStatements(u, TNodeData{key, key, 0, 0, 0, kLevelProject});
        code = ArchiveCodes::RestoreOrDelete;
        u.execute(m_db.statementTemplate(QStringLiteral("DBFUArchive"))->DeleteSQL,
                  {{QStringLiteral("KEYIDPROJECT"), key}});
    });
    // The unit was told not to report, since its code is known only now.
    if (!w)
        ReportUnitFailure(w, code);
    Refresh();
    return outcome(w);
}
