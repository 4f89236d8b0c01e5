/*
 * Records when employees start and end work on tasks in table RCP, where an end date of 0 marks an
 * interval still running. Typed texts pass through CheckRcpFields and become date and time codes,
 * on which the overlap search and Update then work. Start, and Update when it saves an open end,
 * lock the employee's row before they look for other open intervals, so two workstations take
 * turns. WorksOnTask, and through it ToggleCaption and Toggle, read the rows loaded by the last
 * Refresh and not the database, so Refresh has to come first.
 */
#include "WorkTime.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "Domain.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "UserRightsFactory.h"

namespace
{
// The same name registers a query and later finds its data set, so RegisterLists and the accessors
// must go on sharing these constants.
const QString kList = QStringLiteral("DBFRcp");
const QString kEmployees = QStringLiteral("DBFEmplForRcp");

// Line 10 is the selector's filter slot (a user who sees only himself).
QString employeesQuery()
{
    // The six blank lines hold places for filters: adding or removing a line above ORDER BY moves
    // the slot. WHERE 1=1 keeps the query valid with the slot blank and lets a filter begin with
    // AND. COALESCE is needed because || with a null part makes the whole name null.
    return QStringList{QStringLiteral("SELECT"),
                       QStringLiteral("IDEMPLOYEE,"),
                       QStringLiteral("COALESCE(SURNAME, '') || ' ' || COALESCE(NAME, '') AS NAME_O"),
                       QStringLiteral("FROM EMPLOYEES"),
                       QStringLiteral("WHERE 1=1"),
                       QString(),
                       QString(),
                       QString(),
                       QString(),
                       QString(),
                       QString(),
                       QStringLiteral("ORDER BY NAME_O COLLATE PL_PL")}
        .join(u'\n');
}

// The order matters to Refresh, which goes to the last row to show the latest start. For equal
// starts an open interval sorts before a closed one, as its end date is 0.
QString listQuery()
{
    return QStringLiteral("SELECT IDRCP, DATESTART, TIMESTART, DATEEND, TIMEEND,\n"
                          "DATESTART AS RCPSTART, DATEEND AS RCPEND\n"
                          "FROM RCP\n"
                          "WHERE IDTASK=:KEYIDTASK AND IDEMPLOYEE=:KEYIDEMPLOYEE\n"
                          "ORDER BY DATESTART, TIMESTART, DATEEND, TIMEEND");
}

// Another workstation that starts or corrects work of the same employee waits here
// until this unit ends, so that both never see "no open interval" at once.
void lockEmployee(TUnit& u, const QString& employee)
{
    TDbStatement& q =
        u.execute(QStringLiteral("SELECT IDEMPLOYEE FROM EMPLOYEES WHERE IDEMPLOYEE=:IDEMPLOYEE WITH LOCK"),
                  {{QStringLiteral("IDEMPLOYEE"), employee}});
    q.fetch(); // the lock is taken when the row is fetched
    q.close();
}

// Runs inside the caller's unit and so sees the unit's own uncommitted writes; the guard at the
// end of Start depends on this. A query without a row gives 0.
int count(TUnit& u, const QString& sql, const QVariantMap& params)
{
    TDbStatement& q = u.execute(sql, params);
    const int n = q.fetch() ? q.value(0).toInt() : 0;
    q.close();
    return n;
}

// An empty masked field still holds its separators, so a test for an empty string would miss it.
// With ':' as separator "  :  " is blank and "1 :  " is not; a text of no characters is blank too.
bool isBlank(const QString& text, QChar separator)
{
    for (QChar c : text)
        if (c != u' ' && c != separator)
            return false;
    return true;
}

// A real calendar date: 31-02-2024 passes the text check but is no day.
int dateCodeOf(const QString& text)
{
    if (!IsValidDateText(text))
        return -1;
    const int code = TextToDateCode(text, true);
    return DateCodeToDate(code).isValid() ? code : -1;
}

// Failure is -1 and not 0, because the callers test for a negative code and 0 has to remain usable
// as a time.
int timeCodeOf(const QString& text)
{
    return IsValidTimeText(text) ? TextToTimeCode(text, true) : -1;
}

// Date and time codes compared as one instant, without overflowing an int.
bool endsBeforeStart(const TRcpInterval& i)
{
    // Meant for closed intervals only: the end date 0 of an open one lies before any real start
    // date. On one day 08:00 to 07:30 is true and 08:00 to 08:00 is false, so an interval without
    // length is not refused.
    return i.dateEnd < i.dateStart || (i.dateEnd == i.dateStart && i.timeEnd < i.timeStart);
}

// Strict, so equal instants are not before each other. The time decides only on equal dates: 23:00
// on one day is before 01:00 on the next, though its time code is the larger.
bool before(int dateA, int timeA, int dateB, int timeB)
{
    return dateA < dateB || (dateA == dateB && timeA < timeB);
}

// Two intervals share time when each starts before the other ends and both are
// longer than nothing; the instants are (date code, time code) pairs, as dialect 1
// has no 64-bit integer for date * 10000 + time. :DATEEND and :TIMEEND bring the
// edited interval's end (now, when it is open).
const char* const kOverlapQuery =
    "SELECT R.IDRCP, R.IDTASK, COALESCE(T.NAME, ''), R.DATESTART, R.TIMESTART, R.DATEEND, R.TIMEEND\n"
    "FROM RCP R LEFT OUTER JOIN TASKS T ON T.IDTASK = R.IDTASK\n"
    "WHERE R.IDEMPLOYEE = :IDEMPLOYEE AND R.IDRCP <> :IDRCP\n"
    "  AND (R.DATESTART < :DATEEND OR (R.DATESTART = :DATEEND AND R.TIMESTART < :TIMEEND))\n"
    "  AND (((R.DATEEND > :DATESTART OR (R.DATEEND = :DATESTART AND R.TIMEEND > :TIMESTART))\n"
    "        AND (R.DATESTART < R.DATEEND OR (R.DATESTART = R.DATEEND AND R.TIMESTART < R.TIMEEND)))";
// An open interval lasts from its start until now; added only when the edited one
// starts before now, else no open interval can reach it.
const char* const kOverlapOpen =
    "\n       OR (R.DATEEND = 0 AND (R.DATESTART < :NOWDATE OR (R.DATESTART = :NOWDATE "
    "AND R.TIMESTART < :NOWTIME)))";

// Chooses among three wordings: an open interval has only its start, one within a day names the
// date once, and one that runs past midnight names both dates. The open case must come first,
// since its end codes are no real date and time.
QString intervalText(const TRcpInterval& i)
{
    const QString start = TimeCodeToText(i.timeStart, false);
    if (i.isOpen())
        return QStringLiteral("z dnia %1, od %2 (praca trwa)").arg(DateCodeToText(i.dateStart), start);
    const QString end = TimeCodeToText(i.timeEnd, false);
    if (i.dateEnd == i.dateStart)
        return QStringLiteral("z dnia %1, %2 - %3").arg(DateCodeToText(i.dateStart), start, end);
    return QStringLiteral("od %1 %2 do %3 %4")
        .arg(DateCodeToText(i.dateStart), start, DateCodeToText(i.dateEnd), end);
}

// The question names a few intervals; a long run of them is counted instead.
constexpr int kNamedOverlaps = 3;
} // namespace

// ---------------------------------------------------------------- editor checks

TRcpCheck CheckRcpFields(const TRcpFields& f)
{
    // The first fault ends the check: fail writes into r and returns a copy, so message and field
    // always belong together. In that case value keeps its zeros, which would read as an open
    // interval, so callers must look at ok before they use it.
    TRcpCheck r;
    auto fail = [&r](const char* text, TRcpField field) {
        r.ok = false;
        r.message = QString::fromUtf8(text);
        r.field = field;
        return r;
    };
    const int dateStart = dateCodeOf(f.dateStart);
    if (dateStart < 0)
        return fail("Niepoprawny format daty od. Popraw pole", TRcpField::DateStart);
    const int timeStart = timeCodeOf(f.timeStart);
    if (timeStart < 0)
        return fail("Niepoprawny format godziny od. Popraw pole", TRcpField::TimeStart);
    // A blank end date means that work still runs: both end codes stay 0, which is what isOpen
    // tests. An end time typed without a date is refused below and not silently dropped.
    const bool endDateEmpty = isBlank(f.dateEnd, DateSeparator());
    int dateEnd = 0;
    int timeEnd = 0;
    if (!endDateEmpty) {
        dateEnd = dateCodeOf(f.dateEnd);
        if (dateEnd < 0)
            return fail("Niepoprawny format daty do. Popraw pole", TRcpField::DateEnd);
        timeEnd = timeCodeOf(f.timeEnd);
        if (timeEnd < 0)
            return fail("Niepoprawny format godziny do. Popraw pole", TRcpField::TimeEnd);
    } else if (!isBlank(f.timeEnd, u':')) {
        return fail("Niepoprawny format godziny do. Popraw pole", TRcpField::TimeEnd);
    }
    r.value = {dateStart, timeStart, dateEnd, timeEnd};
    // An open interval skips this test, because its end date 0 would always count as earlier than
    // the start.
    if (!r.value.isOpen() && endsBeforeStart(r.value))
        return fail("Koniec pracy nie może być wcześniejszy niż jej początek. Popraw pole",
                    TRcpField::DateEnd);
    return r;
}

// The end date alone decides about both end fields, so an end time left in an open interval is
// never shown. The editor starts from these texts, and CheckRcpFields turns them back into codes
// on saving.
TRcpFields RcpFieldsOf(const TRcpInterval& i)
{
    TRcpFields f;
    f.dateStart = DateCodeToText(i.dateStart);
    f.timeStart = TimeCodeToText(i.timeStart, false);
    f.dateEnd = i.dateEnd == 0 ? BlankDateMask() : DateCodeToText(i.dateEnd);
    f.timeEnd = i.dateEnd == 0 ? BlankTimeMask() : TimeCodeToText(i.timeEnd, false);
    return f;
}

// Expects at least one overlap, as the sentence would otherwise name nothing. With five, the first
// three are named and the total added is 5, the named ones included; with exactly three no total
// is added.
QString RcpOverlapQuestion(const QVector<TRcpOverlap>& others)
{
    QStringList named;
    for (int i = 0; i < others.size() && i < kNamedOverlaps; ++i) {
        const TRcpOverlap& o = others.at(i);
        // The overlap query gives an empty name when the task's row no longer exists, and the
        // task's number then still tells the user which work is meant.
        const QString task = o.taskName.trimmed().isEmpty()
                                 ? QStringLiteral("nr %1").arg(o.taskKey)
                                 : QStringLiteral("„%1”").arg(o.taskName.trimmed());
        named << QStringLiteral("czas pracy nad zadaniem %1 %2").arg(task, intervalText(o.interval));
    }
    QString text = QStringLiteral("Ten czas pracy nakłada się na ") + named.join(QStringLiteral(", na "));
    if (others.size() > kNamedOverlaps)
        text += QStringLiteral(" oraz na inne okresy pracy tego pracownika (razem %1)").arg(others.size());
    return text + QStringLiteral(". Czy zapisać mimo to?");
}

// ---------------------------------------------------------------- lists

TWorkTime::TWorkTime(TmyDataBase& db, TUserRightsFactory& rights) : m_db(db), m_rights(rights) {}

void TWorkTime::RegisterLists(TmyDataBase& db)
{
    db.RegisterListQuery(kList, listQuery());
    db.RegisterListQuery(kEmployees, employeesQuery());
}

// Looked up by name at each call and not kept in a member. LoadEmployees, Refresh and WorksOnTask
// each treat a null result as failure or as no work.
TDataSet* TWorkTime::list() const
{
    return m_db.dataSet(kList);
}

TDataSet* TWorkTime::employees() const
{
    return m_db.dataSet(kEmployees);
}

bool TWorkTime::LoadEmployees()
{
    TDataSet* ds = employees();
    if (!ds)
        return false;
    // Filter and parameters of an earlier load are removed first; otherwise the restriction to one
    // employee would remain for an administrator or manager who loads the list next.
    m_db.ClearFilters(kEmployees);
    ds->clearParams();
    if (!m_rights.IsAdminOrManager()) {
        // The condition and its parameter belong together: the filter text brings in
        // KEYIDEMPLOYEE, and the next line gives it the user's own key.
        m_db.SetFilterLine(kEmployees, 0, QStringLiteral("AND IDEMPLOYEE=:KEYIDEMPLOYEE"));
        ds->setParam(QStringLiteral("KEYIDEMPLOYEE"), m_rights.EmployeeKey());
    }
    return m_db.OpenSlottedList(kEmployees, TWorkTimeSite::Selector);
}

bool TWorkTime::Refresh(int taskKey, const QString& employee)
{
    TDataSet* ds = list();
    if (!ds)
        return false;
    ds->setParam(QStringLiteral("KEYIDTASK"), taskKey);
    ds->setParam(QStringLiteral("KEYIDEMPLOYEE"), employee);
    if (!m_db.OpenList(ds, TWorkTimeSite::List))
        return false;
    // Rows are ordered by start, so this is the interval that started latest. It need not be the
    // open one, which is why WorksOnTask scans the whole list.
    ds->Last();
    return true;
}

// A list that is missing, not open or without the DATEEND column counts as no work in progress.
// The answer is as old as the last Refresh and concerns the task and employee given there.
bool TWorkTime::WorksOnTask() const
{
    TDataSet* ds = list();
    if (!ds || !ds->Active())
        return false;
    const int column = ds->FieldIndex(QStringLiteral("DATEEND"));
    if (column < 0)
        return false;
    for (int row = 0; row < ds->RecordCount(); ++row)
        if (ds->value(row, column).toInt() == 0)
            return true;
    return false;
}

// Uses the same test as Toggle, so the caption matches what a press will do as long as the list is
// not reloaded in between.
QString TWorkTime::ToggleCaption() const
{
    return WorksOnTask() ? QStringLiteral("Zakończ pracę ...") : QStringLiteral("Rozpocznij pracę ...");
}

// ---------------------------------------------------------------- writes

TStartResult TWorkTime::Start(int taskKey, const QString& employee)
{
    if (employee.isEmpty())
        return TStartResult::NoEmployee; // an interval for nobody counts nowhere
    // Read once, before the unit waits for any lock. The intervals closed below therefore end at
    // exactly the instant the new one starts, with no gap or overlap, however long the wait was.
    const Clock::TStamp now = Clock::stampNow();
    bool concurrent = false;
    bool cancelled = false;
    TUnitOptions options;
    options.role = TUnitRole::Write;
    options.siteCode = TWorkTimeSite::Start;
    options.report = false; // the concurrent case stays silent
    const TWorkResult r = RunUnitOfWork(m_db, options, [&](TUnit& u) {
        // Both flags outlive the lambda and are read after it, so each run of the lambda sets them
        // anew.
        concurrent = false;
        cancelled = false;
        // A cancel of the task (or of its group or project) that another workstation is
        // running holds this lock: the start waits for it and then sees the status.
        TDbStatement& project = u.execute(QStringLiteral("SELECT IDPROJECT FROM TASKS WHERE IDTASK=:IDTASK"),
                                          {{QStringLiteral("IDTASK"), taskKey}});
        // A task without a row or project gives 0, and then there is no project row to lock.
        const int projectKey = project.fetch() ? project.value(0).toInt() : 0;
        project.close();
        if (projectKey != 0)
            LockProjectRow(u, projectKey);
        if (count(u, QStringLiteral("SELECT COUNT(*) FROM TASKS WHERE IDTASK=:IDTASK AND STATUS=:CANCELLED"),
                  {{QStringLiteral("IDTASK"), taskKey},
                   {QStringLiteral("CANCELLED"), ToInt(TStatus::Cancelled)}}) > 0) {
            cancelled = true; // nothing written: the unit commits only its lock
            return;
        }
        // The employee's row is locked after the project's. Code that needs both should keep this
        // order, since two units taking them in opposite order could block each other.
        lockEmployee(u, employee);
        const QVariantMap same{{QStringLiteral("DATESTART"), now.dateCode},
                               {QStringLiteral("TIMESTART"), now.timeCode},
                               {QStringLiteral("IDEMPLOYEE"), employee},
                               {QStringLiteral("IDTASK"), taskKey}};
        // One condition serves the count and the delete, so both meet the same rows, open or
        // closed. Starting at 10:15, stopping and starting again within that minute leaves one row
        // from 10:15 and not two.
        const QString sameMinute =
            QStringLiteral("WHERE 1=1 AND DATESTART=:DATESTART AND TIMESTART=:TIMESTART "
                           "AND IDEMPLOYEE=:IDEMPLOYEE AND IDTASK=:IDTASK");
        // an interval of the same minute is replaced, never doubled
        if (count(u, QStringLiteral("SELECT COUNT(*) FROM RCP ") + sameMinute, same) > 0)
            u.execute(QStringLiteral("DELETE FROM RCP ") + sameMinute, same);
        // No task in the condition: work on any other task ends here too, which leaves the
        // employee with a single open interval. It must run before the INSERT, or it would close
        // the new row as well.
        u.execute(QStringLiteral("UPDATE RCP SET DATEEND=:DATEEND, TIMEEND=:TIMEEND "
                                 "WHERE IDEMPLOYEE=:IDEMPLOYEE AND DATEEND=0"),
                  {{QStringLiteral("DATEEND"), now.dateCode},
                   {QStringLiteral("TIMEEND"), now.timeCode},
                   {QStringLiteral("IDEMPLOYEE"), employee}});
        const int key = m_db.GetKey(TKeyFamily::WorkIntervals);
        // Throwing rolls back the delete and the update above, so without a new key the work that
        // was running stays open.
        if (key == -1)
            throw TDbError(QStringLiteral("Nie udało się pobrać nowego klucza dla czasu pracy"));
        // No column list, so the values depend on the column order of RCP: key, task, employee,
        // start date and time, end date and time. The two zeros make the interval open.
        u.execute(QStringLiteral(
                      "INSERT INTO RCP VALUES(:IDRCP, :IDTASK, :IDEMPLOYEE, :DATESTART, :TIMESTART, 0, 0)"),
                  {{QStringLiteral("IDRCP"), key},
                   {QStringLiteral("IDTASK"), taskKey},
                   {QStringLiteral("IDEMPLOYEE"), employee},
                   {QStringLiteral("DATESTART"), now.dateCode},
                   {QStringLiteral("TIMESTART"), now.timeCode}});
        // last guard: the lock above already keeps a second workstation out
        if (count(u,
                  QStringLiteral("SELECT COUNT(*) FROM RCP WHERE DATEEND=0 AND IDEMPLOYEE=:IDEMPLOYEE "
                                 "AND IDTASK=:IDTASK"),
                  {{QStringLiteral("IDEMPLOYEE"), employee}, {QStringLiteral("IDTASK"), taskKey}}) >= 2) {
            // A count of 1 is the row just inserted; 2 means that another open one exists. The
            // flag is set before the throw because it alone tells this rollback from a real
            // failure once the unit has ended.
            concurrent = true;
            throw TDbError(QStringLiteral("concurrent start"));
        }
    });
    // The cancelled case left the unit by a plain return, so r is a success here too. It must be
    // tested before the general success below, or it would be reported as Started.
    if (r && cancelled) {
        ShowInfo(QStringLiteral("Informacja"),
                 QStringLiteral("Zadanie zostało anulowane. Praca nad nim nie została rozpoczęta."));
        return TStartResult::Cancelled;
    }
    if (r)
        return TStartResult::Started;
    if (concurrent)
        return TStartResult::Concurrent;
    // The unit was told not to report, so every failure other than the concurrent one has to be
    // reported here.
    ReportUnitFailure(r, TWorkTimeSite::Start);
    return TStartResult::Failed;
}

bool TWorkTime::Stop(int taskKey, const QString& employee)
{
    if (employee.isEmpty())
        return false;
    const Clock::TStamp now = Clock::stampNow();
    return RunUnitOfWork(
               m_db, TUnitRole::Write, TWorkTimeSite::Stop,
               [&](TUnit& u) {
                   // A single UPDATE closes all matching rows, should there be more than one.
                   // DATEEND=0 in the condition protects intervals that have already ended from
                   // getting a new end.
                   u.execute(QStringLiteral("UPDATE RCP SET DATEEND=:DATEEND, TIMEEND=:TIMEEND "
                                            "WHERE DATEEND=0 AND IDEMPLOYEE=:IDEMPLOYEE AND IDTASK=:IDTASK"),
                             {{QStringLiteral("DATEEND"), now.dateCode},
                              {QStringLiteral("TIMEEND"), now.timeCode},
                              {QStringLiteral("IDEMPLOYEE"), employee},
                              {QStringLiteral("IDTASK"), taskKey}});
               })
        .ok();
}

// The arguments do not influence the choice, which comes from the loaded list. Callers must pass
// the task and employee of the last Refresh, or the press may stop or start the wrong work.
bool TWorkTime::Toggle(int taskKey, const QString& employee)
{
    if (WorksOnTask())
        return Stop(taskKey, employee);
    return Start(taskKey, employee) == TStartResult::Started;
}

bool TWorkTime::Update(int idRcp, const QString& employee, const TRcpInterval& value, bool* otherOpen)
{
    bool refused = false;
    const TStatementTemplate* t = m_db.statementTemplate(QStringLiteral("DBFURcp"));
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::Write, TWorkTimeSite::Edit, [&](TUnit& u) {
        refused = false;
        // Only an open value needs the lock and the count, since saving a closed one cannot add a
        // second open interval. The edited row is left out of the count, so an interval that is
        // already open can be saved as open again.
        if (value.isOpen()) {
            // reopening while another interval runs would count the time twice
            lockEmployee(u, employee);
            if (count(u,
                      QStringLiteral("SELECT COUNT(*) FROM RCP WHERE DATEEND=0 AND IDEMPLOYEE=:IDEMPLOYEE "
                                     "AND IDRCP<>:IDRCP"),
                      {{QStringLiteral("IDEMPLOYEE"), employee}, {QStringLiteral("IDRCP"), idRcp}}) > 0) {
                // Returning ends the unit as a success with nothing written, so the refusal shows
                // no database error; the flag carries it to the caller.
                refused = true;
                return;
            }
        }
        // An open interval is stored with end time 0 whatever value holds, the same form that
        // Start inserts.
        u.execute(t->UpdateSQL, {{QStringLiteral("DATESTART"), value.dateStart},
                                 {QStringLiteral("TIMESTART"), value.timeStart},
                                 {QStringLiteral("DATEEND"), value.dateEnd},
                                 {QStringLiteral("TIMEEND"), value.dateEnd == 0 ? 0 : value.timeEnd},
                                 {QStringLiteral("KEYIDRCP"), idRcp}});
    });
    // Lets the caller tell the two kinds of false apart: with true here another interval is open,
    // with false the database failed.
    if (otherOpen)
        *otherOpen = r.ok() && refused;
    return r.ok() && !refused;
}

bool TWorkTime::Delete(int idRcp)
{
    const TStatementTemplate* t = m_db.statementTemplate(QStringLiteral("DBFURcp"));
    return RunUnitOfWork(m_db, TUnitRole::Write, TWorkTimeSite::Delete,
                         [&](TUnit& u) {
                             u.execute(t->DeleteSQL, {{QStringLiteral("KEYIDRCP"), idRcp}});
                         })
        .ok();
}

std::optional<QVector<TRcpOverlap>> TWorkTime::Overlapping(const QString& employee, int idRcp,
                                                           const TRcpInterval& value)
{
    // One reading of the clock serves as the end of an open value and as the limit for other open
    // intervals, so both are measured against the same instant.
    const Clock::TStamp now = Clock::stampNow();
    const int dateEnd = value.isOpen() ? now.dateCode : value.dateEnd;
    const int timeEnd = value.isOpen() ? now.timeCode : value.timeEnd;
    QVector<TRcpOverlap> found;
    if (!before(value.dateStart, value.timeStart, dateEnd, timeEnd))
        return found; // it lasts no time, so it shares none
    // For an edited 10:00-12:00, another interval of that day from 11:00 to 13:00 matches, as
    // 11:00 is before 12:00 and 13:00 after 10:00. One from 12:00 to 13:00 does not, as 12:00 is
    // not before 12:00. Open rows fail this part, their end date 0 being before any start.
    QString sql = QLatin1String(kOverlapQuery);
    if (before(value.dateStart, value.timeStart, now.dateCode, now.timeCode))
        sql += QLatin1String(kOverlapOpen);
    // Closes the bracket that kOverlapQuery leaves open. The optional OR thus stays inside it and
    // cannot bypass the conditions on employee, edited row and start.
    sql += QStringLiteral(")\nORDER BY R.DATESTART, R.TIMESTART, R.IDRCP");
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, TWorkTimeSite::Edit, [&](TUnit& u) {
        found.clear();
        TDbStatement& q = u.execute(sql, {{QStringLiteral("IDEMPLOYEE"), employee},
                                          {QStringLiteral("IDRCP"), idRcp},
                                          {QStringLiteral("DATESTART"), value.dateStart},
                                          {QStringLiteral("TIMESTART"), value.timeStart},
                                          {QStringLiteral("DATEEND"), dateEnd},
                                          {QStringLiteral("TIMEEND"), timeEnd},
                                          {QStringLiteral("NOWDATE"), now.dateCode},
                                          {QStringLiteral("NOWTIME"), now.timeCode}});
        // The column order of the SELECT must match the members of TRcpOverlap, which are filled
        // by position: key, task, name, then the four codes of the interval.
        while (q.fetch())
            found.append({q.value(0).toInt(),
                          q.value(1).toInt(),
                          q.value(2).toString(),
                          {q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()}});
        q.close();
    });
    // An empty list means that nothing overlaps, no value means that the search failed;
    // MaySaveOverlapping depends on the difference.
    return r ? std::optional<QVector<TRcpOverlap>>(found) : std::nullopt;
}

bool TWorkTime::MaySaveOverlapping(const QString& employee, int idRcp, const TRcpInterval& value)
{
    // The search's unit has ended before the question appears, so no transaction stays open while
    // the user decides.
    const std::optional<QVector<TRcpOverlap>> others = Overlapping(employee, idRcp, value);
    if (!others)
        return false; // reported; nothing is saved unchecked
    return others->isEmpty() || Ask(RcpOverlapQuestion(*others), QStringLiteral("Pytanie"));
}

// Takes no lock, so the answer holds only for the moment of reading. Update repeats the same count
// under the employee's lock, and that one decides.
std::optional<bool> TWorkTime::HasOtherOpen(const QString& employee, int idRcp)
{
    int n = 0;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, TWorkTimeSite::Edit, [&](TUnit& u) {
        n = count(u,
                  QStringLiteral("SELECT COUNT(*) FROM RCP WHERE DATEEND=0 AND IDEMPLOYEE=:IDEMPLOYEE "
                                 "AND IDRCP<>:IDRCP"),
                  {{QStringLiteral("IDEMPLOYEE"), employee}, {QStringLiteral("IDRCP"), idRcp}});
    });
    return r ? std::optional<bool>(n > 0) : std::nullopt;
}

int TWorkTime::TaskBeingWorkedOn(const QString& employee)
{
    int task = 0;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, TWorkTimeSite::GoToTask, [&](TUnit& u) {
        // The inner joins drop an open interval whose task or project has no row, and the result
        // is then 0. COALESCE is needed because a null flag compared directly would drop the
        // project. Should several rows match, the first one fetched is taken.
        TDbStatement& q = u.execute(QStringLiteral("SELECT R.IDTASK FROM RCP AS R ,TASKS AS T,PROJECTS AS P "
                                                   "WHERE R.DATEEND=0 AND R.IDEMPLOYEE=:IDEMPLOYEE "
                                                   "AND T.IDTASK=R.IDTASK AND T.IDPROJECT=P.IDPROJECT "
                                                   "AND COALESCE(P.ISARCHIVED, \"\")<>\"T\" "),
                                    {{QStringLiteral("IDEMPLOYEE"), employee}});
        task = q.fetch() ? q.value(0).toInt() : 0;
        q.close();
    });
    return r ? task : -1;
}
