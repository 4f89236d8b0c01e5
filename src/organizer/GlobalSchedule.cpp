/*
 * Keeps one list query whose filter and sort are exchangeable lines, and works on the term under
 * its cursor. The data module holds the filter lines, parameters and sort; filter() and
 * sortField() read them back from there, so this class stores only the name style. RegisterLists
 * supplies the query text, setFilter and SortByTitle change its lines, and Refresh opens it.
 * RunOnCurrent hands a term to a temporary TRecordList of its element and then brings both lists
 * up to date.
 */
#include "GlobalSchedule.h"

#include "DataBase.h"
#include "DateUtils.h"
#include "ElementNames.h"
#include "RecordFilters.h"
#include "RecordList.h"
#include "SortState.h"
#include "StandardWrite.h"
#include "UserRightsFactory.h"

namespace
{
const QString kList = QStringLiteral("DBFGlobalScheduler");
const QString kElement = QStringLiteral("PNAME");

// The position in kSlots is the slot index used by filter() and setFilter(), so all three must
// keep the same order.
struct FilterSlot {
    const char* condition;
    const char* param; // nullptr: the condition has no value
};
// Slots 31 to 35; the values go in as parameters.
const FilterSlot kSlots[5] = {
    {"AND S.DONE = 'T'", nullptr},
    {"AND S.TERMDATE >= :GFROM", "GFROM"},
    {"AND S.TERMDATE <= :GTO", "GTO"},
    {"AND S.ASSIGNEDTO = :GLEVEL", "GLEVEL"},
    {"AND S.IDDICTERMTYPE = :GTERMTYPE", "GTERMTYPE"},
};

// Line numbers matter: filter slots 31 to 35, the sort line 37, the direction 38.
// The ancestors of groups and tasks, the element's project and status come in the
// same query, so no row needs a query of its own.
QString scheduleQuery()
{
    // Creates 39 empty lines, indexes 0 to 38; those not set below stay blank as room for filter
    // and sort.
    QStringList l(39);
    l[0] = QStringLiteral("SELECT S.IDTERM, S.IDPROJECT AS SIDPROJECT, S.NAME AS SNAME, S.TERMDATE, "
                          "S.IDDICTERMTYPE, S.BODY, S.ASSIGNEDTO, S.DONE,");
    l[1] = QStringLiteral("  D.DESCRIPTION AS TERMTYPE, ") + ElementColumns();
    l[2] = QStringLiteral("FROM SCHEDULER S");
    l[3] = QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = S.IDDICTERMTYPE");
    const QStringList joins = ElementJoins(QStringLiteral("S")).split(u'\n');
    for (int i = 0; i < joins.size(); ++i)
        l[4 + i] = joins[i]; // lines 4 to 9
    l[10] = QStringLiteral("WHERE ") + ElementExists();
    l[36] = QStringLiteral("ORDER BY");
    return l.join(u'\n');
}

// The sort line of the element column: the direction on every name, the last one
// taking it from the direction line.
QString elementSortColumns(bool ascending)
{
    // Descending gives "PNAME DESC,MNAME DESC,TNAME", and the separate direction line completes
    // TNAME. The text must begin with PNAME, since sortField() recognises the element column by
    // that.
    const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    return QStringLiteral("PNAME") + dir + QStringLiteral(",MNAME") + dir + QStringLiteral(",TNAME");
}

int intAt(const TDataSet& ds, int row, const char* column)
{
    return ds.value(row, QLatin1String(column)).toInt();
}
} // namespace

// Brings input to one form for "not set": 0 for dates and level, -1 for the term type. A level of
// 7 becomes 0 and a type of -5 becomes -1, so equal filters also compare equal.
TGlobalTermsFilter GlobalTermsFilterFrom(const TGlobalTermsFilterInput& in)
{
    TGlobalTermsFilter f;
    f.hideInactive = in.hideInactive;
    f.dateFrom = IsValidDateText(in.dateFrom) ? TextToDateCode(in.dateFrom) : 0;
    f.dateTo = IsValidDateText(in.dateTo) ? TextToDateCode(in.dateTo) : 0;
    f.level = in.level >= 1 && in.level <= 3 ? in.level : 0;
    f.termType = in.termType < 0 ? -1 : in.termType;
    return f;
}

TGlobalSchedule::TGlobalSchedule(TmyDataBase& db) : m_db(db)
{
    // The function captures this and reads m_fullNames at each call, so setFullNames needs no new
    // registration. This object must therefore outlive the use of the function. Without a data set
    // nothing is installed, and no later call makes up for it.
    if (TDataSet* ds = list())
        ds->setDisplayFunction(
            kElement, [this](const TDataSet& d, int row) { return ElementName(d, row, m_fullNames); });
}

void TGlobalSchedule::RegisterLists(TmyDataBase& db)
{
    db.RegisterListQuery(kList, scheduleQuery());
}

TDataSet* TGlobalSchedule::list() const
{
    return m_db.dataSet(kList);
}

bool TGlobalSchedule::Refresh()
{
    return m_db.OpenSlottedList(kList, kListCode);
}

// A slot counts as set when its filter line is not empty; its parameter alone says nothing,
// because setFilter also writes values for unset slots.
TGlobalTermsFilter TGlobalSchedule::filter() const
{
    TGlobalTermsFilter f;
    const TSlottedList* s = m_db.slottedList(kList);
    const TDataSet* ds = list();
    if (!s || !ds)
        return f;
    auto on = [s](int i) { return !s->filters.value(i).isEmpty(); };
    auto value = [ds](int i) { return ds->param(QLatin1String(kSlots[i].param)).toInt(); };
    f.hideInactive = on(0);
    f.dateFrom = on(1) ? value(1) : 0;
    f.dateTo = on(2) ? value(2) : 0;
    // The parameter holds ASSIGNEDTO, counted from 0, while the filter counts levels from 1 and
    // keeps 0 for all. Task groups are 2 in the filter and 1 in :GLEVEL.
    f.level = on(3) ? value(3) + 1 : 0;
    f.termType = on(4) ? value(4) : -1;
    return f;
}

// Writes all five slots each time, so conditions of an earlier filter do not linger. An unset
// level puts -1 in :GLEVEL, which has no effect as its condition line is blank.
void TGlobalSchedule::setFilter(const TGlobalTermsFilter& f)
{
    TDataSet* ds = list();
    const bool set[5] = {f.hideInactive, f.dateFrom != 0, f.dateTo != 0, f.level > 0, f.termType >= 0};
    const int values[5] = {0, f.dateFrom, f.dateTo, f.level - 1, f.termType};
    for (int i = 0; i < 5; ++i) {
        m_db.SetFilterLine(kList, i, set[i] ? QLatin1String(kSlots[i].condition) : QString());
        if (kSlots[i].param)
            ds->setParam(QLatin1String(kSlots[i].param), values[i]);
    }
}

QString TGlobalSchedule::sortField() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    if (!s)
        return QString();
    // Maps the three-name sort text back to the single column that was clicked.
    return s->sortColumns.startsWith(QLatin1String("PNAME")) ? kElement : s->sortColumns;
}

bool TGlobalSchedule::sortAscending() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return !s || s->ascending;
}

bool TGlobalSchedule::SortByTitle(const QString& field)
{
    // TSortState works on the logical column, so the element column is translated back to its
    // three names only when the sort is stored.
    TSortState sort{sortField(), sortAscending()};
    sort.ClickTitle(field);
    m_db.SetSort(kList, sort.column == kElement ? elementSortColumns(sort.ascending) : sort.column,
                 sort.ascending);
    return Refresh();
}

QString TGlobalSchedule::ElementName(const TDataSet& ds, int row, bool fullNames)
{
    auto text = [&ds, row](const char* column) { return ds.value(row, QLatin1String(column)).toString(); };
    return ElementDisplayName(intAt(ds, row, "ASSIGNEDTO"), text("PNAME"), text("MNAME"), text("TNAME"),
                              text("ANCPNAME"), text("ANCMNAME"), fullNames);
}

// With no data set, no rows or no current row the node keeps its zeros; callers take termKey 0 as
// "no term".
TTermNode TGlobalSchedule::CurrentNode() const
{
    TTermNode n;
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty() || ds->RecNo() < 0)
        return n;
    const int row = ds->RecNo();
    n.termKey = intAt(*ds, row, "IDTERM");
    n.nodeKey = intAt(*ds, row, "SIDPROJECT");
    n.level = intAt(*ds, row, "ASSIGNEDTO");
    n.projectKey = intAt(*ds, row, "NODEPROJECT");
    n.status = intAt(*ds, row, "NODESTATUS");
    return n;
}

// The page right is necessary but not sufficient: the rights of the term's element decide as well.
bool TGlobalSchedule::MayEdit(TUserRightsFactory& rights, const TTermNode& node, bool pageRight)
{
    if (!pageRight || node.termKey == 0)
        return false;
    return EvaluateNodeRights(rights, {true, node.level, node.status, node.projectKey}).terms;
}

bool TGlobalSchedule::RunOnCurrent(TTermAction action, TRecordDialog& dialog, bool editAllowed,
                                   const std::function<void()>& reloadNodeList)
{
    // Copied before anything runs, because the key is still needed after the lists have been read
    // again.
    const TTermNode node = CurrentNode();
    if (node.termKey == 0)
        return false;
    // the node-level clause would hide an inactive term: off for this one run
    const bool clause = RecordFilterOn(m_db, TRecordKind::Terms);
    SetRecordFilter(m_db, TRecordKind::Terms, false);
    // The block records its outcome in done instead of returning, so a failed refresh or search
    // still reaches the lines that restore the clause. Its braces end the life of terms before
    // that.
    bool done = false;
    {
        TRecordList terms(m_db, TRecordKind::Terms);
        terms.SetNode(node.nodeKey, node.level);
        terms.setEditAllowed(editAllowed);
        terms.setAskBeforeDelete(false); // the command bar asked already
        if (terms.Refresh() && terms.list()->Locate(QStringLiteral("IDTERM"), node.termKey)) {
            switch (action) {
            case TTermAction::View:
                done = terms.View(dialog);
                break;
            case TTermAction::Edit:
                done = terms.Edit(dialog);
                break;
            case TTermAction::Delete:
                // The delete question is switched off above, so the right is tested here before
                // the call.
                done = editAllowed && terms.DeleteCurrent();
                break;
            }
        }
    }
    // Must precede reloadNodeList, so that the tab reads its list with its own filter setting
    // again.
    SetRecordFilter(m_db, TRecordKind::Terms, clause);
    if (reloadNodeList)
        reloadNodeList();
    // Viewing or a failed action leaves this list as it is. After an edit the cursor is led back
    // to the term; after a delete there is no such row.
    if (action != TTermAction::View && done) {
        Refresh();
        if (action == TTermAction::Edit)
            WalkToKey(*list(), QStringLiteral("IDTERM"), node.termKey);
    }
    return done;
}
