/*
 * Collects due items category by category and formats them as Polish text lines. Run walks the
 * enabled categories, and category() fetches the rows of each in a unit of work of its own, with
 * the SQL from categorySql and the bounds from DueWindow. Rows other than to-do items then pass an
 * optional visibility test: shownByTree on the membership columns, or a callback into a tree that
 * Run has rebuilt first. The column aliases tie the parts together, so a query, shownByTree and
 * the formatting switch must change in step.
 */
#include "DeadlineCheck.h"

#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ElementNames.h"

namespace
{
// The SQL twin of TDueWindow::contains, so both must keep the same open lower and closed upper
// bound. With a lower bound of 0 the strict comparison still drops date code 0, and a NULL date
// fails both comparisons.
QString window(const QString& column)
{
    return QStringLiteral("%1 <= :IDATAOD AND %1 > :IDATADO").arg(column);
}

// What the tree's visibility rule needs of a row's element: its level, its project's
// key, status and archive mark, its group's status, its task's status and employee.
const QString kMembershipOfRecord = QStringLiteral(
    ", CASE WHEN P.IDPROJECT IS NOT NULL THEN 0 WHEN M.IDMASTERTASK IS NOT NULL THEN 1 ELSE 2 END AS MLEVEL"
    ", COALESCE(P.IDPROJECT, MP.IDPROJECT, TMP.IDPROJECT) AS MPKEY"
    ", COALESCE(P.STATUS, MP.STATUS, TMP.STATUS) AS MPSTATUS"
    ", COALESCE(P.ISARCHIVED, MP.ISARCHIVED, TMP.ISARCHIVED) AS MPARCH"
    ", COALESCE(M.STATUS, TM.STATUS) AS MMSTATUS, T.STATUS AS MTSTATUS"
    ", COALESCE(T.IDEMPLOYEE, '') AS MTEMP");
// The tree places a task under its group's project.
const QString kGroupProjectOfTask =
    QStringLiteral("\nLEFT OUTER JOIN PROJECTS TMP ON TMP.IDPROJECT = TM.IDPROJECT");

// A record of an element: its own columns, the dictionary entry and the element.
QString recordQuery(const QString& columns, const QString& table, const QString& dictColumn,
                    const QString& condition, const QString& order)
{
    // R is the fixed alias of the record table: callers write their columns, condition and order
    // with it, and ElementJoins gets the same one. R.IDPROJECT holds the element's key, which may
    // be that of a project, group or task.
    QString sql =
        QStringLiteral("SELECT R.IDPROJECT AS ID, R.ASSIGNEDTO, %1, ").arg(columns) + ElementColumns();
    sql += kMembershipOfRecord;
    sql +=
        dictColumn.isEmpty() ? QStringLiteral(", '' AS DTYPE") : QStringLiteral(", D.DESCRIPTION AS DTYPE");
    sql += QStringLiteral("\nFROM %1 R\n").arg(table);
    if (!dictColumn.isEmpty())
        sql += QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = R.%1\n").arg(dictColumn);
    sql += ElementJoins(QStringLiteral("R"));
    // Has to come after ElementJoins, because it joins on the alias TM defined there.
    // kMembershipOfRecord reads TMP for the project of a task.
    sql += kGroupProjectOfTask;
    sql += QStringLiteral("\nWHERE %1 AND %2\nORDER BY %3").arg(condition, ElementExists(), order);
    return sql;
}

QString categorySql(TDueCategory c)
{
    switch (c) {
    case TDueCategory::Projects:
        // MMSTATUS, MTSTATUS and MTEMP are fillers here: shownByTree returns at project level
        // before it reads them.
        return QStringLiteral("SELECT IDPROJECT AS ID, NAME, DEATHLINE, 0 AS MLEVEL, IDPROJECT AS MPKEY, "
                              "STATUS AS MPSTATUS, ISARCHIVED AS MPARCH, 0 AS MMSTATUS, 0 AS MTSTATUS, "
                              "'' AS MTEMP\nFROM PROJECTS\nWHERE STATUS=2 AND ") +
               window(QStringLiteral("DEATHLINE")) + QStringLiteral("\nORDER BY DEATHLINE DESC");
    case TDueCategory::Tasks:
        // The project columns come through the task's group (MM, then MMP), not from the task
        // itself. A task whose group or project is not found gets a NULL MPKEY, which shownByTree
        // rejects.
        return QStringLiteral(
                   "SELECT T.IDTASK AS ID, T.NAME AS TNAME, T.DEATHLINE AS DEATHLINE,\n"
                   "  CASE WHEN E.IDEMPLOYEE IS NULL THEN '' ELSE COALESCE(E.SURNAME, '') || ' ' || "
                   "COALESCE(E.NAME, '') || ' (' || E.IDEMPLOYEE || ')' END AS ENAME,\n"
                   "  2 AS MLEVEL, MMP.IDPROJECT AS MPKEY, MMP.STATUS AS MPSTATUS, MMP.ISARCHIVED AS "
                   "MPARCH,\n"
                   "  MM.STATUS AS MMSTATUS, T.STATUS AS MTSTATUS, COALESCE(T.IDEMPLOYEE, '') AS MTEMP\n"
                   "FROM TASKS T\nLEFT OUTER JOIN EMPLOYEES E ON E.IDEMPLOYEE = T.IDEMPLOYEE\n"
                   "LEFT OUTER JOIN MASTERTASKS MM ON MM.IDMASTERTASK = T.IDMASTERTASK\n"
                   "LEFT OUTER JOIN PROJECTS MMP ON MMP.IDPROJECT = MM.IDPROJECT\n"
                   "WHERE T.STATUS=2 AND ") +
               window(QStringLiteral("T.DEATHLINE")) + QStringLiteral("\nORDER BY T.DEATHLINE DESC");
    case TDueCategory::Notes:
        return recordQuery(QStringLiteral("R.NOTEDATE AS DDATE, R.NAME AS RNAME, R.BODY"),
                           QStringLiteral("NOTES"), QStringLiteral("IDDICNOTETYPE"),
                           QStringLiteral("R.DONE='N' AND ") + window(QStringLiteral("R.NOTEDATE")),
                           QStringLiteral("R.NOTEDATE DESC"));
    case TDueCategory::Terms:
        // DONE='T' selects the rows here, while notes and meetings are selected by 'N'. The
        // hideInactive slot of the global schedule keeps the same 'T' rows.
        return recordQuery(QStringLiteral("R.TERMDATE AS DDATE, R.NAME AS RNAME, R.BODY"),
                           QStringLiteral("SCHEDULER"), QStringLiteral("IDDICTERMTYPE"),
                           QStringLiteral("R.DONE='T' AND ") + window(QStringLiteral("R.TERMDATE")),
                           QStringLiteral("R.TERMDATE DESC"));
    case TDueCategory::Todo:
        // COALESCE lets an item with a NULL DONE count as open, since a bare <> would drop it. The
        // query has no element or membership columns, so category() must not run the visibility
        // tests on its rows.
        return QStringLiteral("SELECT TD.DEADLINE, D1.DESCRIPTION AS DTODOTYPE, D2.DESCRIPTION AS DPRIORITY, "
                              "TD.TODONAME\nFROM TODO TD\n"
                              "LEFT OUTER JOIN DICTIONARY D1 ON D1.IDDICTIONARY = TD.IDDICTODOTYPE\n"
                              "LEFT OUTER JOIN DICTIONARY D2 ON D2.IDDICTIONARY = TD.IDDICPRIORITY\n"
                              "WHERE TD.IDEMPLOYEE=:IDEMPLOYEE AND COALESCE(TD.DONE, '')<>'T' AND ") +
               window(QStringLiteral("TD.DEADLINE")) + QStringLiteral("\nORDER BY TD.DEADLINE DESC, TD.LP");
    case TDueCategory::Meetings:
        return recordQuery(QStringLiteral("R.MEETINGDATE AS DDATE, R.MEETINGTIME, R.PLANNEDDURATION, "
                                          "R.NAME AS RNAME, R.BODY"),
                           QStringLiteral("MEETINGS"), QStringLiteral("IDDICMEETTYPE"),
                           QStringLiteral("R.DONE='N' AND ") + window(QStringLiteral("R.MEETINGDATE")),
                           QStringLiteral("R.MEETINGDATE, R.MEETINGTIME DESC"));
    case TDueCategory::Progress:
        // The empty dictionary column leaves out the join, and the output of this category prints
        // no DTYPE.
        return recordQuery(QStringLiteral("R.MILESTONETERM AS DDATE, R.MILESTONE AS RNAME, R.BODY"),
                           QStringLiteral("PROGRESSREPORTS"), QString(),
                           QStringLiteral("R.REACHED='N' AND ") + window(QStringLiteral("R.MILESTONETERM")),
                           QStringLiteral("R.MILESTONETERM DESC"));
    }
    // Reached only by a value outside the enumerators; a new category needs its own case above.
    return QString();
}
// The row's element would be a node of a tree built now under the rule.
bool shownByTree(const TTreeMembership& rule, const TDbStatement& q)
{
    // The tests go from the top of the tree downwards, because an element is hidden as soon as its
    // project or group is. A NULL key means that no project was found for the element.
    const QVariant project = q.value(QStringLiteral("MPKEY"));
    if (project.isNull() || q.value(QStringLiteral("MPARCH")).toString().trimmed() == QLatin1String("T"))
        return false;
    if (!rule.projectShown(project.toInt(), q.value(QStringLiteral("MPSTATUS")).toInt()))
        return false;
    // MLEVEL comes from the join that matched, not from the record's ASSIGNEDTO. Lower statuses
    // are read only once the level shows that they apply.
    const int level = q.value(QStringLiteral("MLEVEL")).toInt();
    if (level == kLevelProject)
        return true;
    if (!rule.groupShown(q.value(QStringLiteral("MMSTATUS")).toInt()))
        return false;
    // A group is shown once its own status passed; a task must also pass by its status and
    // employee.
    return level == kLevelGroup || rule.taskShown(q.value(QStringLiteral("MTSTATUS")).toInt(),
                                                  q.value(QStringLiteral("MTEMP")).toString());
}
} // namespace

// The lower bound is exclusive, hence the extra day. With today 10 June, 7 days ahead and 3 after,
// upper is 17 June and lower is 6 June, so 7 to 17 June are due. A daysAfter of 0 means no limit
// into the past, not today alone.
TDueWindow DueWindow(int todayCode, int daysAhead, int daysAfter)
{
    TDueWindow w;
    w.upper = AddDays(todayCode, daysAhead);
    w.lower = daysAfter == 0 ? 0 : AddDays(todayCode, -(daysAfter + 1));
    return w;
}

TDeadlineCheck::TDeadlineCheck(TmyDataBase& db) : m_db(db) {}

QString TDeadlineCheck::CategorySql(TDueCategory c)
{
    return categorySql(c);
}

// The table is indexed by the enumerator's value, so its order must follow TDueCategory and its
// length kDueCategoryCount.
qint64 TDeadlineCheck::SiteCode(TDueCategory c)
{
    static const qint64 codes[kDueCategoryCount] = {611851, 611853, 812107, 812040, 12028, 812109, 812110};
    return codes[static_cast<int>(c)];
}

// Computed afresh on each call from the clock and the current settings; nothing is cached.
TDueWindow TDeadlineCheck::window() const
{
    return DueWindow(Clock::todayCode(), m_settings.daysAhead, m_settings.daysAfter);
}

// Gives the lines of the enabled categories in enumerator order. The result of category() is
// ignored on purpose of the loop: a failed category adds no lines and the next ones still run.
QStringList TDeadlineCheck::Run(const QString& employeeKey)
{
    m_queries = 0;
    // The tree has to be current before the first row is tested, because m_contains asks about it.
    // With a membership rule no tree is needed.
    if (m_rebuild && !m_membership)
        m_rebuild();
    QStringList out;
    for (int i = 0; i < kDueCategoryCount; ++i) {
        const auto c = static_cast<TDueCategory>(i);
        // The flags are indexed by enumerator value, in the same order as the site codes.
        if (!m_settings.categories[size_t(i)])
            continue;
        if (c == TDueCategory::Todo && employeeKey.isEmpty())
            continue;
        category(c, employeeKey, &out);
    }
    return out;
}

// Lines are gathered locally and appended to out only when the whole unit succeeded, so a failure
// halfway leaves no partial category in the output.
bool TDeadlineCheck::category(TDueCategory c, const QString& employeeKey, QStringList* out)
{
    const TDueWindow w = window();
    QVariantMap params{{QStringLiteral("IDATAOD"), w.upper}, {QStringLiteral("IDATADO"), w.lower}};
    // Bound for this category alone, as its query is the only one with an :IDEMPLOYEE placeholder.
    if (c == TDueCategory::Todo)
        params.insert(QStringLiteral("IDEMPLOYEE"), employeeKey);
    const QString sql = categorySql(c);
    const bool full = m_settings.fullNames;
    QStringList lines;
    // Counted before the unit runs, so a failed query counts too.
    ++m_queries;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, SiteCode(c), [&](TUnit& u) {
        // Cleared inside the lambda, so that a repeated run of it would start empty instead of
        // doubling the rows.
        lines.clear();
        TDbStatement& q = u.execute(sql, params);
        // These helpers hold a reference to q and read whichever row was fetched last, so they are
        // of use only inside the fetch loop.
        auto text = [&q](const char* column) { return q.value(QLatin1String(column)).toString(); };
        auto date = [&q](const char* column) {
            return DateCodeToText(q.value(QLatin1String(column)).toInt());
        };
        // Usable only for queries built by recordQuery, which supply ASSIGNEDTO and the name
        // columns.
        auto element = [&] {
            const int level = q.value(QStringLiteral("ASSIGNEDTO")).toInt();
            return LevelWord(level) + QStringLiteral(": ") +
                   ElementDisplayName(level, text("PNAME"), text("MNAME"), text("TNAME"), text("ANCPNAME"),
                                      text("ANCMNAME"), full);
        };
        while (q.fetch()) {
            // The rule takes precedence over the callback, and with neither set every row passes.
            // For records, ID is the key of the element they belong to, not the record's own key.
            if (c != TDueCategory::Todo) {
                if (m_membership && !shownByTree(*m_membership, q))
                    continue;
                if (!m_membership && m_contains && !m_contains(q.value(QStringLiteral("ID")).toInt()))
                    continue;
            }
            switch (c) {
            case TDueCategory::Projects:
                lines << QStringLiteral("Termin projektu na dzień: ") + date("DEATHLINE")
                      << QStringLiteral("Nazwa projektu: ") + text("NAME");
                break;
            case TDueCategory::Tasks:
                lines << QStringLiteral("Termin zadania na dzień: ") + date("DEATHLINE")
                      << QStringLiteral("Nazwa zadania: ") + text("TNAME")
                      << QStringLiteral("Zadanie przypisane do: ") + text("ENAME");
                break;
            case TDueCategory::Notes:
                lines << QStringLiteral("Notatka na dzień: ") + date("DDATE")
                      << QStringLiteral("Tytuł: ") + text("RNAME")
                      << QStringLiteral("Rodzaj: ") + text("DTYPE")
                      << QStringLiteral("Przypisana do: ") + element()
                      << QStringLiteral("Treść: ") + text("BODY");
                break;
            case TDueCategory::Terms:
                lines << QStringLiteral("Termin na dzień: ") + date("DDATE")
                      << QStringLiteral("Tytuł: ") + text("RNAME")
                      << QStringLiteral("Rodzaj: ") + text("DTYPE")
                      << QStringLiteral("Przypisany do: ") + element()
                      << QStringLiteral("Treść: ") + text("BODY");
                break;
            case TDueCategory::Todo:
                lines << QStringLiteral("Termin realizacji sprawy na dzień: ") + date("DEADLINE")
                      << QStringLiteral("Rodzaj sprawy: ") + text("DTODOTYPE")
                      << QStringLiteral("Priorytet: ") + text("DPRIORITY")
                      << QStringLiteral("Opis: ") + text("TODONAME");
                break;
            case TDueCategory::Meetings:
                lines << QStringLiteral("Spotkanie w dniu: ") + date("DDATE") + u' ' +
                             TimeCodeToText(q.value(QStringLiteral("MEETINGTIME")).toInt(), false)
                      << QStringLiteral("Planowany czas trwania: ") + text("PLANNEDDURATION")
                      << QStringLiteral("Tytuł: ") + text("RNAME")
                      << QStringLiteral("Rodzaj: ") + text("DTYPE")
                      << QStringLiteral("Przypisana do: ") + element()
                      << QStringLiteral("Treść: ") + text("BODY");
                break;
            case TDueCategory::Progress:
                lines << QStringLiteral("Postęp zaplanowany na dzień: ") + date("DDATE")
                      << QStringLiteral("Nazwa etapu: ") + text("RNAME")
                      << QStringLiteral("Przypisana do: ") + element()
                      << QStringLiteral("Treść: ") + text("BODY");
                break;
            }
            // Closes each item with an empty line and a separator, the last item included.
            lines << QString() << Separator();
        }
    });
    // Leaves out untouched, so the lines of earlier categories stay.
    if (!r.ok())
        return false; // reported; the category is left out
    *out << lines;
    return true;
}

// The results are positions in the given array, so blank or undated slots leave gaps: if only the
// first and fourth notes are due, the list is 0, 3. The array must hold at least count notes.
QList<int> TDeadlineCheck::DueNotes(const TGlobalNote* notes, int count, const TDueWindow& w)
{
    QList<int> due;
    for (int i = 0; i < count; ++i) {
        if (notes[i].note.trimmed().isEmpty())
            continue;
        if (w.contains(TextToDateCode(notes[i].date)))
            due << i;
    }
    return due;
}
