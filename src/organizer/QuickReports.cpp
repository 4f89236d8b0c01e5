/*
 * Reads what a quick report shows about one employee: his open tasks and the name for the heading.
 * Each function runs its own unit of work under kEmployeeTasksCode and returns its result whether
 * or not the read worked. A caller that must tell an empty report from a failed read therefore has
 * to pass ok.
 */
#include "QuickReports.h"

#include "Clock.h"
#include "DataBase.h"
#include "UserRightsFactory.h"

QList<TEmployeeTask> LoadEmployeeTasks(TmyDataBase& db, const QString& employee, bool overdue, bool* ok)
{
    // %1 takes one of two fixed texts, while the employee and the date travel as parameters. 1=1
    // keeps the AND chain valid when every open task is wanted. Without T.DEATHLINE>0 a task with
    // no deadline, stored as 0, would pass the <= test and count as overdue.
    const QString sql =
        QStringLiteral(
            "SELECT P.NAME AS PNAME, M.NAME AS MNAME, T.NAME AS NAME, T.STARTNOTIFY AS STARTNOTIFY, "
            "T.FINISHNOTIFY AS FINISHNOTIFY, T.DEATHLINE AS DEATHLINE, T.DESCRIPTION AS DESCRIPTION\n"
            "FROM TASKS T\nJOIN MASTERTASKS M ON M.IDMASTERTASK = T.IDMASTERTASK\n"
            "JOIN PROJECTS P ON P.IDPROJECT = T.IDPROJECT\n"
            "WHERE T.IDEMPLOYEE=:IDEMPLOYEE AND T.STATUS<3 AND %1 AND COALESCE(P.ISARCHIVED, '')<>'T'\n"
            "ORDER BY P.NAME COLLATE PL_PL, M.NAME COLLATE PL_PL, T.NAME COLLATE PL_PL")
            .arg(overdue ? QStringLiteral("T.DEATHLINE<=:DEATHLINE AND T.DEATHLINE>0")
                         : QStringLiteral("1=1"));
    QVariantMap params{{QStringLiteral("IDEMPLOYEE"), employee}};
    // Bound only here because the other form of the text has no :DEATHLINE.
    if (overdue)
        params.insert(QStringLiteral("DEATHLINE"), Clock::todayCode());
    QList<TEmployeeTask> rows;
    const TWorkResult r = RunUnitOfWork(db, TUnitRole::AdHoc, kEmployeeTasksCode, [&](TUnit& u) {
        // Emptied inside the body, so a repeated run of the unit cannot list a task twice.
        rows.clear();
        TDbStatement& q = u.execute(sql, params);
        while (q.fetch()) {
            TEmployeeTask t;
            t.PNAME = q.value(QStringLiteral("PNAME")).toString();
            t.MNAME = q.value(QStringLiteral("MNAME")).toString();
            t.NAME = q.value(QStringLiteral("NAME")).toString();
            t.DESCRIPTION = q.value(QStringLiteral("DESCRIPTION")).toString();
            t.STARTNOTIFY = q.value(QStringLiteral("STARTNOTIFY")).toInt();
            t.FINISHNOTIFY = q.value(QStringLiteral("FINISHNOTIFY")).toInt();
            t.DEATHLINE = q.value(QStringLiteral("DEATHLINE")).toInt();
            rows << t;
        }
    });
    if (ok)
        *ok = r.ok();
    return rows;
}

QString EmployeeTasksOwnerName(TmyDataBase& db, const QString& employee, bool* ok)
{
    QString name = employee;
    const TWorkResult r = RunUnitOfWork(db, TUnitRole::AdHoc, kEmployeeTasksCode, [&](TUnit& u) {
        // Reset to the bare number first, so a run that finds no row returns the number.
        name = employee;
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT NAME, SURNAME FROM EMPLOYEES WHERE IDEMPLOYEE=:ID"),
                      {{QStringLiteral("ID"), employee}});
        if (q.fetch())
            name = EmployeeDisplayName(q.value(QStringLiteral("NAME")).toString(),
                                       q.value(QStringLiteral("SURNAME")).toString(), employee);
    });
    if (ok)
        *ok = r.ok();
    return name;
}
