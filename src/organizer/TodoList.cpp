/*
 * Keeps one employee's to-do items: selecting whose list is shown, sorting it, and writing changes
 * through an editor passed in by the caller. The calls build on each other: LoadEmployees fills
 * the set of permitted employees, setEmployee accepts only a member of that set, and Refresh reads
 * the items of the one accepted. Add, Edit and DeleteCurrent work on the list's current row, write
 * in a unit of work and then re-read the list. The sort is held by the data module, not by the
 * class here.
 */
#include "TodoList.h"

#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "SortState.h"
#include "StandardWrite.h"
#include "UserRightsFactory.h"

namespace
{
const QString kList = QStringLiteral("DBFTodo");
const QString kEmployees = QStringLiteral("DBFTodoEmployees");
const QString kTemplate = QStringLiteral("DBFUTodo");
const QString kKey = QStringLiteral("IDTODO");

// Line numbers matter: filter slots 20 to 22, the sort line 35, the direction 36,
// and items of one sort value stay in the order of their number.
QString todoQuery()
{
    // Lines left unset join as blank lines, which SQL ignores, so the numbering holds while slots
    // are empty. The filter slots lie inside the subselect, after WHERE, and see the T., DT. and
    // DP. columns. The sort lies outside it and sees only the result names, such as DTODOTYPE.
    // Sorted by DEADLINE downwards, the end reads ORDER BY, DEADLINE, DESC, ,LP.
    QStringList l(38);
    l[0] = QStringLiteral("SELECT * FROM (");
    l[1] =
        QStringLiteral("SELECT T.IDTODO, T.IDDICTODOTYPE, COALESCE(DT.DESCRIPTION, '') AS DTODOTYPE, T.LP, "
                       "T.IDDICPRIORITY,");
    l[2] = QStringLiteral(
        "  COALESCE(DP.DESCRIPTION, '') AS DPRIORITY, T.TODONAME, T.DEADLINE, T.EFFORT, T.DONE");
    l[3] = QStringLiteral("FROM TODO T");
    l[4] = QStringLiteral("LEFT OUTER JOIN DICTIONARY DT ON DT.IDDICTIONARY = T.IDDICTODOTYPE");
    l[5] = QStringLiteral("LEFT OUTER JOIN DICTIONARY DP ON DP.IDDICTIONARY = T.IDDICPRIORITY");
    l[6] = QStringLiteral("WHERE T.IDEMPLOYEE = :KEYIDEMPLOYEE");
    l[23] = QStringLiteral(") X");
    l[34] = QStringLiteral("ORDER BY");
    l[37] = QStringLiteral(",LP");
    return l.join(u'\n');
}

// The selector: everyone, or the own row only (:EVERYONE 0).
const char* const kEmployeesQuery =
    "SELECT IDEMPLOYEE, COALESCE(SURNAME, '') || ' ' || COALESCE(NAME, '') || ' (' || IDEMPLOYEE || ')' "
    "AS NAME_O\n"
    "FROM EMPLOYEES\n"
    "WHERE (:EVERYONE = 1 OR IDEMPLOYEE = :OWN)\n"
    "ORDER BY SURNAME COLLATE PL_PL, NAME COLLATE PL_PL, IDEMPLOYEE";

// A NULL gives none, so each caller picks its own empty value: -1 for the item's key, 0 for a
// date.
int intValue(const TDataSet& ds, int row, const char* column, int none)
{
    const QVariant v = ds.value(row, QLatin1String(column));
    return v.isNull() ? none : v.toInt();
}

// Ends a unit whose update found no row: it rolls back, nothing is reported.
struct TRowGone {
};
} // namespace

// A row outside the list gives a blank record, whose IDTODO of -1 marks an item not stored yet.
// CurrentRecord relies on this for an empty list.
TTodoRecord TTodoRecord::FromRow(const TDataSet& ds, int row)
{
    TTodoRecord r;
    if (row < 0 || row >= ds.RecordCount())
        return r;
    r.IDTODO = intValue(ds, row, "IDTODO", -1);
    r.LP = intValue(ds, row, "LP", 0);
    r.IDDICTODOTYPE = intValue(ds, row, "IDDICTODOTYPE", TodoKey::kNotChosen);
    r.IDDICPRIORITY = intValue(ds, row, "IDDICPRIORITY", TodoKey::kNotChosen);
    r.TODONAME = ds.value(row, QStringLiteral("TODONAME")).toString();
    r.EFFORT = ds.value(row, QStringLiteral("EFFORT")).toString();
    r.DEADLINE = intValue(ds, row, "DEADLINE", 0);
    // Trimmed before comparing, so a T padded with blanks still counts as done; NULL or any other
    // text means not done.
    r.done = ds.value(row, QStringLiteral("DONE")).toString().trimmed() == QLatin1String("T");
    return r;
}

// The item's key is left out because the statements name it differently: Add supplies it as
// IDTODO, Edit as KEYIDTODO.
QVariantMap TTodoRecord::Params() const
{
    return {{QStringLiteral("IDDICTODOTYPE"), IDDICTODOTYPE},
            {QStringLiteral("LP"), LP},
            {QStringLiteral("IDDICPRIORITY"), IDDICPRIORITY},
            {QStringLiteral("TODONAME"), TODONAME.trimmed()},
            {QStringLiteral("DEADLINE"), DEADLINE},
            {QStringLiteral("EFFORT"), EFFORT},
            {QStringLiteral("DONE"), done ? QStringLiteral("T") : QString()}};
}

// A chosen entry wins over everything else: (7, true, 0) gives 7. With nothing chosen, (0, true,
// 42) gives -1 for the clear button, (0, false, -1) keeps the earlier -1, and (0, false, 42) gives
// 0.
int TodoLookupKey(int chosenKey, bool cleared, int shownWith)
{
    if (chosenKey > 0)
        return chosenKey;
    if (cleared)
        return TodoKey::kCleared;
    // a stored key that names no entry any more counts as not chosen
    return shownWith == TodoKey::kCleared ? TodoKey::kCleared : TodoKey::kNotChosen;
}

TTodoCheck CheckTodo(const QString& description, const QString& deadlineText, int* deadline)
{
    // Tested first, so when both fields are wrong the message and the field returned concern the
    // description.
    if (description.trimmed().isEmpty())
        return {false, QStringLiteral("Nie podano opisu sprawy. Popraw pole"), TTodoField::Description};
    const bool empty = deadlineText.isEmpty() || deadlineText == BlankDateMask();
    // a day the calendar lacks (31-02) is no deadline either: it would never fall due
    if (!empty && (!IsValidDateText(deadlineText) || !DateCodeToDate(TextToDateCode(deadlineText)).isValid()))
        return {false, QStringLiteral("Niepoprawny format terminu realizacji sprawy. Popraw pole"),
                TTodoField::Deadline};
    // Written only after both checks pass; on a failed check the caller's variable keeps its old
    // value.
    if (deadline)
        *deadline = empty ? 0 : TextToDateCode(deadlineText);
    return {};
}

TTodoList::TTodoList(TmyDataBase& db) : m_db(db) {}

void TTodoList::RegisterLists(TmyDataBase& db)
{
    db.RegisterListQuery(kList, todoQuery());
    db.RegisterListQuery(kEmployees, QLatin1String(kEmployeesQuery));
}

bool TTodoList::SeesEveryone(TUserRightsFactory& rights)
{
    return rights.IsAllowed(TGlobalSwitch::AllowEmployeeModifyAllToDo);
}

TDataSet* TTodoList::list() const
{
    return m_db.dataSet(kList);
}

TDataSet* TTodoList::employees() const
{
    return m_db.dataSet(kEmployees);
}

bool TTodoList::LoadEmployees(bool everyone, const QString& own)
{
    // Cleared before anything can fail, so after a failed read setEmployee refuses every employee
    // until a later load succeeds. The employee selected earlier stays in m_employee.
    m_allowed.clear();
    TDataSet* ds = employees();
    if (!ds)
        return false;
    ds->Close();
    ds->setParam(QStringLiteral("EVERYONE"), everyone ? 1 : 0);
    ds->setParam(QStringLiteral("OWN"), own);
    if (!m_db.OpenList(ds, kListCode))
        return false;
    for (int r = 0; r < ds->RecordCount(); ++r)
        m_allowed.insert(ds->value(r, QStringLiteral("IDEMPLOYEE")).toString());
    return true;
}

// Returns the key at the selector's cursor, which it moves, so the visible selector and the result
// agree. The value comes from the list LoadEmployees has just read, so setEmployee accepts it.
QString TTodoList::StartEmployee(bool builtInAdmin, const QString& own)
{
    TDataSet* ds = employees();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QString();
    ds->First();
    if (!builtInAdmin && !own.isEmpty())
        m_db.LocateByText(ds, QStringLiteral("IDEMPLOYEE"), own); // reported under 1030
    return ds->value(ds->RecNo(), QStringLiteral("IDEMPLOYEE")).toString();
}

// A refusal keeps the previous employee. Nothing is read here; the list shows the new employee
// only after Refresh.
bool TTodoList::setEmployee(const QString& employee)
{
    if (!m_allowed.contains(employee))
        return false;
    m_employee = employee;
    return true;
}

bool TTodoList::Refresh()
{
    TDataSet* ds = list();
    if (!ds)
        return false;
    // With nobody selected the list is closed, so the items of an earlier employee do not stay on
    // view, and this counts as success.
    if (m_employee.trimmed().isEmpty()) {
        ds->Close();
        return true;
    }
    ds->setParam(QStringLiteral("KEYIDEMPLOYEE"), m_employee);
    return m_db.OpenSlottedList(kList, kListCode);
}

QString TTodoList::sortColumn() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return s ? s->sortColumns : QString();
}

bool TTodoList::sortAscending() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return !s || s->ascending;
}

// The new column and direction follow from the present ones, so both are read back before the
// click is applied. SetSort stores the result in the data module, and Refresh makes it visible.
bool TTodoList::SortByTitle(const QString& field)
{
    TSortState sort{sortColumn(), sortAscending()};
    sort.ClickTitle(field);
    m_db.SetSort(kList, sort.column, sort.ascending);
    return Refresh();
}

bool TTodoList::ReloadLookups()
{
    bool ok = true;
    // The call stands left of && so that the priorities are read even when the to-do types failed.
    for (const char* kind : {"TODOT", "PRIOR"})
        ok = m_db.OpenList(m_db.dictionaryList(QLatin1String(kind)), 36) && ok;
    return ok;
}

TTodoRecord TTodoList::CurrentRecord() const
{
    const TDataSet* ds = list();
    return ds && ds->Active() ? TTodoRecord::FromRow(*ds, ds->RecNo()) : TTodoRecord();
}

bool TTodoList::Add(TTodoDialog& dialog, bool copy)
{
    if (m_employee.trimmed().isEmpty())
        return false;
    // the employee the item is filed under: the one selected now, not the user
    const QString owner = m_employee;
    TTodoRecord rec = copy ? CurrentRecord() : TTodoRecord();
    // A copy takes over the current row's values but not its key; -1 shows the editor a new item.
    rec.IDTODO = -1;
    ReloadLookups();
    if (!dialog.Execute(&rec))
        return false;
    // The key is fetched only after the editor was saved, so a cancelled dialog uses none up.
    const int key = m_db.GetKey(TKeyFamily::ToDoItems);
    if (key < 0) {
        ReportError(QStringLiteral("Nie udało się pobrać nowego klucza dla tabeli TODO"), kInsertCode);
        return false;
    }
    QVariantMap params = rec.Params();
    params.insert(kKey, key);
    params.insert(QStringLiteral("IDEMPLOYEE"), owner);
    const QString sql = m_db.statementTemplate(kTemplate)->InsertSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kInsertCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Refresh();
    // The sort may put the new item anywhere in the re-read list, so it is found again by its key.
    WalkToKey(*list(), kKey, key);
    return true;
}

bool TTodoList::Edit(TTodoDialog& dialog)
{
    const TDataSet* ds = list();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    TTodoRecord rec = CurrentRecord();
    // Kept before the dialog opens, because the editor is free to change rec and the update must
    // hit the row that was current.
    const int key = rec.IDTODO;
    ReloadLookups();
    if (!dialog.Execute(&rec))
        return false;
    QVariantMap params = rec.Params();
    params.insert(QStringLiteral("KEYIDTODO"), key);
    const QString sql = m_db.statementTemplate(kTemplate)->UpdateSQL;
    try {
        // No row updated means the item was deleted while the editor was open. The exception
        // leaves the unit, which rolls back, and the catch below tells the user and re-reads the
        // list. A database error instead makes the unit return false.
        if (!RunUnitOfWork(m_db, TUnitRole::Write, kUpdateCode, [&](TUnit& u) {
                if (u.execute(sql, params).rowsAffected() == 0)
                    throw TRowGone();
            }))
            return false;
    } catch (const TRowGone&) {
        ShowInfo(QStringLiteral("Uwaga"),
                 QStringLiteral("Pozycja została w międzyczasie usunięta przez innego użytkownika."));
        Refresh();
        return false;
    }
    Refresh();
    WalkToKey(*list(), kKey, key);
    return true;
}

// Asks for no confirmation itself. If another user has already deleted the item, the statement
// touches no row, and the refresh takes it off the screen.
bool TTodoList::DeleteCurrent()
{
    const TDataSet* ds = list();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    const QVariantMap params{{QStringLiteral("KEYIDTODO"), CurrentRecord().IDTODO}};
    const QString sql = m_db.statementTemplate(kTemplate)->DeleteSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kDeleteCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Refresh();
    return true;
}
