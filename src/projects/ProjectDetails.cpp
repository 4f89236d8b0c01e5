#include "ProjectDetails.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ProjectTree.h"

namespace
{
// Opens a one-row detail query for the key.
TLoadResult openDetail(TmyDataBase& db, const char* list, const char* param, int key, qint64 code,
                       TDataSet** out)
{
    TDataSet* ds = db.dataSet(QLatin1String(list));
    if (ds && ds->SQL.join(QString()).trimmed().isEmpty()) {
        RegisterProjectQueries(db);
        ds = db.dataSet(QLatin1String(list));
    }
    if (!ds)
        return TLoadResult::Failed;
    ds->Close();
    ds->setParam(QLatin1String(param), key);
    if (!db.OpenList(ds, code))
        return TLoadResult::Failed;
    *out = ds;
    return ds->IsEmpty() ? TLoadResult::Missing : TLoadResult::Loaded;
}

int intValue(const TDataSet* ds, const char* column)
{
    return ds->FieldByName(QLatin1String(column)).toInt();
}
QString textValue(const TDataSet* ds, const char* column)
{
    return ds->FieldByName(QLatin1String(column)).toString();
}

// "UPDATE <table> SET a=:a, b=:b WHERE <key>=:KEY<key>" from program constants.
QString updateText(const char* table, const QStringList& columns, const char* keyColumn)
{
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral("=:") + c;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3=:KEY%3")
        .arg(QLatin1String(table), sets.join(QStringLiteral(", ")), QLatin1String(keyColumn));
}
TSaveResult savedOrNot(const TWorkResult& done, bool missing)
{
    if (!done)
        return TSaveResult::Failed;
    return missing ? TSaveResult::Missing : TSaveResult::Saved;
}
} // namespace

TLoadResult LoadProjectDetails(TmyDataBase& db, int key, TProjectDetails* out)
{
    TDataSet* ds = nullptr;
    const TLoadResult r = openDetail(db, "DBFProject", "KEYIDPROJECT", key, DetailCodes::LoadProject, &ds);
    if (r != TLoadResult::Loaded)
        return r;
    out->name = textValue(ds, "NAME");
    out->startDate = intValue(ds, "STARTDATE");
    out->endDate = intValue(ds, "ENDDATE");
    out->deadline = intValue(ds, "DEATHLINE");
    out->status = intValue(ds, "STATUS");
    out->description = textValue(ds, "DESCRIPTION");
    ds->Close();
    return r;
}

TLoadResult LoadGroupDetails(TmyDataBase& db, int key, TGroupDetails* out)
{
    TDataSet* ds = nullptr;
    const TLoadResult r = openDetail(db, "DBFMTask", "KEYIDMASTERTASK", key, DetailCodes::LoadGroup, &ds);
    if (r != TLoadResult::Loaded)
        return r;
    out->name = textValue(ds, "NAME");
    out->status = intValue(ds, "STATUS");
    out->description = textValue(ds, "DESCRIPTION");
    out->projectName = textValue(ds, "PNAME");
    ds->Close();
    return r;
}

TLoadResult LoadTaskDetails(TmyDataBase& db, int key, TTaskDetails* out)
{
    TDataSet* ds = nullptr;
    const TLoadResult r = openDetail(db, "DBFTask", "KEYIDTASK", key, DetailCodes::LoadTask, &ds);
    if (r != TLoadResult::Loaded)
        return r;
    out->name = textValue(ds, "NAME");
    out->startNotify = intValue(ds, "STARTNOTIFY");
    out->finishNotify = intValue(ds, "FINISHNOTIFY");
    out->deadline = intValue(ds, "DEATHLINE");
    out->status = intValue(ds, "STATUS");
    out->employee = textValue(ds, "IDEMPLOYEE");
    out->description = textValue(ds, "DESCRIPTION");
    out->projectName = textValue(ds, "PNAME");
    out->groupName = textValue(ds, "MNAME");
    ds->Close();
    return r;
}

TSaveResult SaveProjectDetails(TmyDataBase& db, int key, const TProjectDetails& d, bool statusEditable)
{
    QStringList cols{QStringLiteral("NAME"), QStringLiteral("STARTDATE"), QStringLiteral("ENDDATE"),
                     QStringLiteral("DEATHLINE"), QStringLiteral("DESCRIPTION")};
    if (statusEditable)
        cols << QStringLiteral("STATUS");
    bool missing = false;
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::Write, DetailCodes::SaveProject, [&](TUnit& u) {
        missing = !LockElementRow(u, key, 0);
        if (missing)
            return;
        TDbStatement& q = u.statement(updateText("PROJECTS", cols, "IDPROJECT"));
        q.setString(QStringLiteral("NAME"), d.name);
        q.setInteger(QStringLiteral("STARTDATE"), CalendarDateCodeOrZero(d.startDate));
        q.setInteger(QStringLiteral("ENDDATE"), CalendarDateCodeOrZero(d.endDate));
        q.setInteger(QStringLiteral("DEATHLINE"), CalendarDateCodeOrZero(d.deadline));
        q.setString(QStringLiteral("DESCRIPTION"), d.description);
        if (statusEditable)
            q.setInteger(QStringLiteral("STATUS"), d.status);
        q.setInteger(QStringLiteral("KEYIDPROJECT"), key);
        q.execute();
    });
    return savedOrNot(done, missing);
}

TSaveResult SaveGroupDetails(TmyDataBase& db, int key, const TGroupDetails& d, bool statusEditable)
{
    QStringList cols{QStringLiteral("NAME"), QStringLiteral("DESCRIPTION")};
    if (statusEditable)
        cols << QStringLiteral("STATUS");
    bool missing = false;
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::Write, DetailCodes::SaveGroup, [&](TUnit& u) {
        missing = !LockElementRow(u, key, 1);
        if (missing)
            return;
        TDbStatement& q = u.statement(updateText("MASTERTASKS", cols, "IDMASTERTASK"));
        q.setString(QStringLiteral("NAME"), d.name);
        q.setString(QStringLiteral("DESCRIPTION"), d.description);
        if (statusEditable)
            q.setInteger(QStringLiteral("STATUS"), d.status);
        q.setInteger(QStringLiteral("KEYIDMASTERTASK"), key);
        q.execute();
    });
    return savedOrNot(done, missing);
}

TSaveResult SaveTaskDetails(TmyDataBase& db, int key, const TTaskDetails& d, bool statusEditable,
                     bool employeeEditable, const QString& previousEmployee)
{
    QStringList cols{QStringLiteral("NAME"), QStringLiteral("STARTNOTIFY"), QStringLiteral("FINISHNOTIFY"),
                     QStringLiteral("DEATHLINE"), QStringLiteral("DESCRIPTION")};
    if (employeeEditable)
        cols << QStringLiteral("IDEMPLOYEE");
    if (statusEditable)
        cols << QStringLiteral("STATUS");
    bool missing = false;
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::Write, DetailCodes::SaveTask, [&](TUnit& u) {
        missing = !LockElementRow(u, key, 2);
        if (missing)
            return;
        TDbStatement& q = u.statement(updateText("TASKS", cols, "IDTASK"));
        q.setString(QStringLiteral("NAME"), d.name);
        q.setInteger(QStringLiteral("STARTNOTIFY"), CalendarDateCodeOrZero(d.startNotify));
        q.setInteger(QStringLiteral("FINISHNOTIFY"), CalendarDateCodeOrZero(d.finishNotify));
        q.setInteger(QStringLiteral("DEATHLINE"), CalendarDateCodeOrZero(d.deadline));
        q.setString(QStringLiteral("DESCRIPTION"), d.description);
        if (employeeEditable)
            q.setString(QStringLiteral("IDEMPLOYEE"), d.employee);
        if (statusEditable)
            q.setInteger(QStringLiteral("STATUS"), d.status);
        q.setInteger(QStringLiteral("KEYIDTASK"), key);
        q.execute();
        if (employeeEditable && d.employee != previousEmployee) {
            // the previous employee's running work on the task ends now
            const Clock::TStamp now = Clock::stampNow();
            u.execute(QStringLiteral("UPDATE RCP SET DATEEND=:DATEEND, TIMEEND=:TIMEEND WHERE DATEEND=0 "
                                     "AND IDEMPLOYEE=:IDEMPLOYEE AND IDTASK=:IDTASK"),
                      {{QStringLiteral("DATEEND"), now.dateCode},
                       {QStringLiteral("TIMEEND"), now.timeCode},
                       {QStringLiteral("IDEMPLOYEE"), previousEmployee},
                       {QStringLiteral("IDTASK"), key}});
        }
    });
    return savedOrNot(done, missing);
}

QList<QPair<QString, QString>> LoadEmployeeChoices(TmyDataBase& db)
{
    QList<QPair<QString, QString>> r;
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::AdHoc, DetailCodes::Employees, [&](TUnit& u) {
        r.clear();
        TDbStatement& q = u.execute(
            QStringLiteral("SELECT IDEMPLOYEE, (COALESCE(SURNAME, '') || ' ' || COALESCE(NAME, '')) AS ENAME "
                           "FROM EMPLOYEES ORDER BY SURNAME, NAME, IDEMPLOYEE"));
        while (q.fetch())
            r.append({q.value(0).toString(), q.value(1).toString()});
    });
    if (!done)
        r.clear();
    return r;
}

QList<QPair<int, QString>> LoadStatusNames(TmyDataBase& db)
{
    QList<QPair<int, QString>> r;
    TDataSet* ds = db.dataSet(QStringLiteral("DBFStatuses"));
    // The windows are built before the connection; their lists fill after the login.
    if (ds && db.Connected() && db.OpenList(ds, 0)) {
        for (int i = 0; i < ds->RecordCount(); ++i)
            r.append({ds->value(i, 0).toInt(), ds->value(i, 1).toString()});
    }
    return r;
}
