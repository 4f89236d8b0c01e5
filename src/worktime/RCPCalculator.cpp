/*
 * Adds up working time per task and employee, then per project and employee. Calculate() reads the
 * sorted intervals, turns each into minutes and sums neighbouring rows of one group; sumProjects()
 * builds the project totals from those sums. The two getters only look up stored results, so they
 * answer 0 until Calculate() has run.
 */
#include "RCPCalculator.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "LongOperation.h"
#include "ReadAside.h"

namespace
{
// A time code as a time of day; invalid for 12:75 or 25:00.
QTime timeOfCode(int code)
{
    if (code < 0 || code / 100 > 23 || code % 100 > 59)
        return {};
    // The last two digits are the minutes: 830 gives 08:30 and 45 gives 00:45.
    return QTime(code / 100, code % 100);
}

// Date plus time of day with no zone: the wall clock, as the user typed it.
QDateTime wallClock(const QDate& d, const QTime& t)
{
    // UTC has no clock changes, so 22:00 to 06:00 the next day is 480 minutes on any night.
    return QDateTime(d, t, Qt::UTC);
}
} // namespace

// An end date of 0 marks an interval still open; it is measured up to now and its end time is
// ignored. An invalid date or time code makes the interval count as 0 minutes.
int IntervalMinutes(int dateStart, int timeStart, int dateEnd, int timeEnd, const QDateTime& now)
{
    const QDate startDay = DateCodeToDate(dateStart);
    const QTime startTime = timeOfCode(timeStart);
    if (!startDay.isValid() || !startTime.isValid())
        return 0;
    QDateTime end;
    if (dateEnd == 0) {
        end = wallClock(now.date(), now.time());
    } else {
        const QDate endDay = DateCodeToDate(dateEnd);
        const QTime endTime = timeOfCode(timeEnd);
        if (!endDay.isValid() || !endTime.isValid())
            return 0;
        end = wallClock(endDay, endTime);
    }
    return MinutesBetween(end, wallClock(startDay, startTime));
}

TRCPCalculator::TRCPCalculator(TmyDataBase& db) : m_db(db) {}

// The sort order is part of the calculation: Calculate() recognises a group only by neighbouring
// rows with the same task and employee.
QString TRCPCalculator::IntervalQuery()
{
    // intervals of deleted employees drop out with the join
    return QStringLiteral("SELECT T.IDPROJECT AS PID, T.IDTASK AS TID, R.IDEMPLOYEE AS EMPLOYEE, "
                          "R.DATESTART, R.TIMESTART, R.DATEEND, R.TIMEEND "
                          "FROM RCP AS R, EMPLOYEES AS E, TASKS AS T "
                          "WHERE E.IDEMPLOYEE=R.IDEMPLOYEE AND T.IDTASK=R.IDTASK "
                          "ORDER BY T.IDPROJECT, R.IDTASK, R.IDEMPLOYEE, R.DATESTART, R.TIMESTART, "
                          "R.DATEEND, R.TIMEEND");
}

namespace
{
struct IntervalRow {
    int project;
    int task;
    QString employee;
    int dateStart, timeStart, dateEnd, timeEnd;
};

// Appends to the list and reads columns by position, so the numbers must follow the SELECT list.
void ReadRows(TDbStatement& q, QList<IntervalRow>* rows)
{
    q.setSQL(TRCPCalculator::IntervalQuery());
    q.execute();
    while (q.fetch())
        rows->append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt(),
                      q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
}

} // namespace

void TRCPCalculator::Calculate()
{
    m_tasks.clear();
    m_taskIndex.clear();
    const QDateTime now = Clock::now(); // one "now" for every open interval of the run
    int running = 0;
    int previousTask = 0;
    QString previousEmployee;
    // Stores the running sum in the newest row; before the first row there is nothing to store.
    auto closeGroup = [&] {
        if (!m_tasks.isEmpty())
            m_tasks.last().minutes = running;
    };
    QList<IntervalRow> rows;
    try {
        // read aside: the server sorts the whole table before the first row
        if (!ReadAside(m_db, [&rows](TDbConnection& c, TDbTransaction& tr) {
                TDbStatement q(&c, &tr);
                ReadRows(q, &rows);
            })) {
            // The attempt aside may have added rows already, and reading again without clearing
            // would count them twice.
            rows.clear();
            if (!m_db.FBTransaction.isActive())
                m_db.FBTransaction.start();
            TDbStatement q(&m_db.DataBase, &m_db.FBTransaction);
            ReadRows(q, &rows);
        }
    } catch (const TDbError& e) {
        ReportError(e.message(), kQuerySite); // what was read before stays
    }
    for (const IntervalRow& r : std::as_const(rows)) {
        JobCheckpoint();
        const int task = r.task;
        if (m_filter && !m_filter(task))
            continue;
        // With 60 and 30 minutes for one employee and then 45 for another on the same task, the
        // third row closes the first group at 90. The last group has no successor, so closeGroup()
        // runs once more after the loop.
        if (m_tasks.isEmpty() || task != previousTask || r.employee != previousEmployee) {
            closeGroup();
            if (!m_taskIndex.contains({task, r.employee})) // the first row answers, as a search would
                m_taskIndex.insert({task, r.employee}, int(m_tasks.size()));
            m_tasks.append({r.project, task, r.employee, 0});
            running = 0;
            previousTask = task;
            previousEmployee = r.employee;
        }
        running += IntervalMinutes(r.dateStart, r.timeStart, r.dateEnd, r.timeEnd, now);
    }
    closeGroup();
    sumProjects();
}

// Tasks rejected by the filter are missing here too. Two tasks of 90 and 45 minutes in one project
// give that employee 135.
void TRCPCalculator::sumProjects()
{
    m_projects.clear();
    m_projectIndex.clear();
    for (const TTaskTime& t : std::as_const(m_tasks)) {
        JobCheckpoint();
        const QPair<int, QString> key{t.project, t.employee};
        auto it = m_projectIndex.constFind(key);
        int row;
        if (it == m_projectIndex.constEnd()) {
            row = int(m_projects.size());
            m_projectIndex.insert(key, row);
            m_projects.append({t.project, t.employee, 0});
        } else {
            row = *it;
        }
        m_projects[row].minutes += t.minutes;
    }
}

int TRCPCalculator::GetTaskTime(int task, const QString& employee) const
{
    // A pair without a row gives -1 and thus 0 minutes, the same answer as a row whose sum is 0.
    const int row = m_taskIndex.value({task, employee}, -1);
    return row < 0 ? 0 : m_tasks.at(row).minutes;
}

int TRCPCalculator::GetProjectTime(int project, const QString& employee) const
{
    const int row = m_projectIndex.value({project, employee}, -1);
    return row < 0 ? 0 : m_projects.at(row).minutes;
}
