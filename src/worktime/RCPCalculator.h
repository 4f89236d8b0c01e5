#pragma once
// TRCPCalculator: minutes of work per employee and task and per employee and project,
// summed from the work intervals for the reports. Intervals of one employee that
// overlap each count in full: the editor asks before such a save, and a user who
// saves anyway registered both.
//
//   TRCPCalculator calc(db);
//   calc.setTaskFilter([&](int task) { return reportTree.ContainsKey(task); });
//   calc.Calculate();
//   MinutesToText(calc.GetTaskTime(task, employee));   // "2h 05m"
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class TmyDataBase;

// Minutes of one stored interval: date plus time of day of the end (of now, rounded
// to the nearest minute, while the end date is 0) less those of the start. A date
// that is no calendar day or a time code outside 00:00-23:59 counts 0.
int IntervalMinutes(int dateStart, int timeStart, int dateEnd, int timeEnd, const QDateTime& now);

class TRCPCalculator
{
public:
    static constexpr qint64 kQuerySite = 541908;
    static constexpr qint64 kProjectSumSite = 311820;

    struct TTaskTime {
        int project = 0;
        int task = 0;
        QString employee;
        int minutes = 0;
    };
    struct TProjectTime {
        int project = 0;
        QString employee;
        int minutes = 0;
    };

    explicit TRCPCalculator(TmyDataBase& db);

    // Which tasks count (the report tree's membership); every task when not set.
    void setTaskFilter(std::function<bool(int task)> filter) { m_filter = std::move(filter); }

    // Rebuilds both tables from the database, "now" read once for every open interval.
    void Calculate();
    int GetTaskTime(int task, const QString& employee) const;
    int GetProjectTime(int project, const QString& employee) const;

    const QVector<TTaskTime>& taskTimes() const { return m_tasks; }
    const QVector<TProjectTime>& projectTimes() const { return m_projects; }

    // The interval query: project, task, employee, start and end, in group order.
    static QString IntervalQuery();

private:
    void sumProjects();
    TmyDataBase& m_db;
    std::function<bool(int)> m_filter;
    QVector<TTaskTime> m_tasks;
    QVector<TProjectTime> m_projects;
    QHash<QPair<int, QString>, int> m_taskIndex;    // first row of a task and employee
    QHash<QPair<int, QString>, int> m_projectIndex; // row of a project and employee
};
