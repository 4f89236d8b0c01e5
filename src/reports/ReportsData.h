#pragma once
// TDMRaporty: the program's side of every printed report. For a report object it
// reads the report's rows (each level once per run, kept by parent key), binds the
// named row sources the templates use, answers their variables and lays the report
// out once.
//
//   reports::TDMRaporty module(db, options, rights);
//   reports::TReportRun run;
//   run.dateFrom = 20240301;
//   run.dateTo = 20240331;
//   if (auto doc = module.Build(QStringLiteral("rScheduler"), QStringLiteral("scheduler.frf"), run))
//       preview(*doc, reports::TDMRaporty::Title(QStringLiteral("rScheduler")));
#include "ReportDocument.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class TmyDataBase;
class TUserRightsFactory;
struct ProgramOptions;

namespace reports
{

// Everything the page (or the to-do page / quick reports) sets before a run.
struct TReportRun {
    int dateFrom = 0, dateTo = 0;        // date codes of "Data od-do" (0 = empty)
    QString employee;                    // IDEMPLOYEE of "Dla wskazanego", empty = all
    int team = -1;                       // IDDICUSERGROUP of filterTeams, -1 = none
    QString teamName;                    // text shown in the team lookup (TEAM)
    int elementKey = -1;                 // chosen report-tree element, -1 = none
    int elementKind = 0;                 // 0 project, 1 group, 2 task
    std::function<bool(int key)> inTree; // tree-checked skipping; empty = everything is in
    bool schedulerSections[6] = {true, true, true, true, true, true}; // cbProjects..cbProgress
    bool detailsSections[5] = {true, true, true, true, true};         // cbzNotes.. order of ds3..7
    const QAbstractItemModel* grid = nullptr; // orders / reservations / to-do / personnel page grid as shown
    bool overdueOnly = false;    // fEmployeeTasks: "Z czym zalegam ?" vs "Nad czym teraz pracuję ?"
    QString employeeDisplayName; // EMPLOYEE of fEmployeeTasks (chosen employee, login's form)
};

// Site codes of the report queries (what a database error is reported under).
namespace ReportSite
{
constexpr qint64 SchedulerProjects = 611851;
constexpr qint64 SchedulerTasks = 611853;
constexpr qint64 Notes = 812107;
constexpr qint64 Terms = 812040;
constexpr qint64 Meetings = 812109;
constexpr qint64 Milestones = 812110;
constexpr qint64 Problems = 112043;
constexpr qint64 TeamMembers = 762043;
constexpr qint64 EmployeeTasks = 561753;
constexpr qint64 OldTasks = 111627;
constexpr qint64 WorkRecords = 731920;
constexpr qint64 FreeEmployees = 111733;
constexpr qint64 NotAssigned = 111714;
constexpr qint64 TaskWork = 552024;
constexpr qint64 GroupTasks = 552109;
constexpr qint64 ProjectGroups = 552043;
constexpr qint64 ProjectMembers = 791727;
constexpr qint64 Personnel = 9001;
constexpr qint64 Reservations = 241706;
constexpr qint64 Orders = 71728;
constexpr qint64 ProjectSummary = 872031;
constexpr qint64 ProjectsTime = 261740;
} // namespace ReportSite

class TDMRaporty
{
public:
    // options and rights are read at every Build (the report switches, the full element
    // names, the firm's data), so changes made meanwhile count.
    TDMRaporty(TmyDataBase& db, const ProgramOptions& options, const TUserRightsFactory& rights);
    ~TDMRaporty();
    TDMRaporty(const TDMRaporty&) = delete;
    TDMRaporty& operator=(const TDMRaporty&) = delete;

    // "rScheduler" -> "Sprawdzanie terminów", the fixed titles; empty for an unknown object.
    static QString Title(const QString& reportObject);
    // The master data source of the object ("dsScheduler"); empty for an unknown object.
    static QString MasterSource(const QString& reportObject);
    // Every report object, in the catalogue's order.
    static QStringList ReportObjects();

    // Prepares the data for the object, loads the template file (from ReportTemplatePath(file)
    // unless absolute), lays the report out once. nullopt after a database error (already
    // reported with its site code) or a template failure (message shown).
    std::optional<ReportDocument> Build(const QString& reportObject, const QString& templateFile,
                                        const TReportRun& run);
    int lastStatementCount() const; // statements of the last Build (for tests / bench)
    // The queries the last Build ran itself, with their parameters, in order (the benchmark
    // runs them bare); the calculator's and the organizer's own queries are not among them.
    struct TQuery {
        QString sql;
        QVariantMap params;
    };
    const QList<TQuery>& lastQueries() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace reports
