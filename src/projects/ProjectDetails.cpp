/*
 * Loads a project, group or task row into a plain record, writes the user's edits back, and fills
 * the employee and status lists. Loading opens a registered dataset by name and copies its columns
 * while the row is there. The three save functions turn their records into value lists and hand
 * them to one template, which works by index, so a level's field array and its valuesOf and assign
 * overloads must keep the same order. The template locks the row, compares it with what the tab
 * loaded, and then writes inside the same unit of work. A caller that gets Changed can build the
 * question with DetailConflictText and save again with overwrite set.
 */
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
    // A dataset without SQL text means the project queries are not registered yet. They are
    // registered on first use and the dataset is fetched again, so the earlier pointer is not
    // relied on.
    if (ds && ds->SQL.join(QString()).trimmed().isEmpty()) {
        RegisterProjectQueries(db);
        ds = db.dataSet(QLatin1String(list));
    }
    if (!ds)
        return TLoadResult::Failed;
    // The dataset is found by name and so reused between calls; closing it first drops the row of
    // the previous key before the parameter changes.
    ds->Close();
    ds->setParam(QLatin1String(param), key);
    if (!db.OpenList(ds, code))
        return TLoadResult::Failed;
    *out = ds;
    // An empty result is kept apart from a database error: Missing means that the query ran but no
    // row has this key.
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

} // namespace

TLoadResult LoadProjectDetails(TmyDataBase& db, int key, TProjectDetails* out)
{
    TDataSet* ds = nullptr;
    const TLoadResult r = openDetail(db, "DBFProject", "KEYIDPROJECT", key, DetailCodes::LoadProject, &ds);
    // On Missing or Failed the function leaves *out untouched, so the caller's record keeps its
    // former contents.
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
    // The project name comes with the query for display only; kGroupFields has no entry for it, so
    // a save never writes it.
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

namespace
{
// One field of a detail tab as the save compares and writes it.
struct TDetailField {
    enum Kind { Text, Date, Status, Employee };
    // Serves as the selected column, as the SET target and as the parameter name in the UPDATE.
    const char* column;
    // UTF-8 text that ends up in changedFields. DetailConflictText recognises a status field by
    // the leading "Status ", so renaming such a caption would drop its extra sentence.
    const char* caption; // as the tab names it
    Kind kind;
};

// Position is the contract: entry i here is value i in valuesOf and assign for TProjectDetails.
// Inserting or moving a field means changing all three together.
const TDetailField kProjectFields[] = {
    {"NAME", "Nazwa projektu", TDetailField::Text},
    {"STARTDATE", "Data rozpoczęcia", TDetailField::Date},
    {"ENDDATE", "Data zakończenia", TDetailField::Date},
    {"DEATHLINE", "Termin wykonania", TDetailField::Date},
    {"STATUS", "Status projektu", TDetailField::Status},
    {"DESCRIPTION", "Opis projektu", TDetailField::Text},
};
const TDetailField kGroupFields[] = {
    {"NAME", "Nazwa grupy zadań", TDetailField::Text},
    {"STATUS", "Status grupy zadań", TDetailField::Status},
    {"DESCRIPTION", "Opis grupy zadań", TDetailField::Text},
};
const TDetailField kTaskFields[] = {
    {"NAME", "Nazwa zadania", TDetailField::Text},
    {"STARTNOTIFY", "Data rozpoczęcia", TDetailField::Date},
    {"FINISHNOTIFY", "Data zakończenia", TDetailField::Date},
    {"DEATHLINE", "Termin wykonania", TDetailField::Date},
    {"STATUS", "Status zadania", TDetailField::Status},
    {"IDEMPLOYEE", "Pracownik odpowiedzialny", TDetailField::Employee},
    {"DESCRIPTION", "Opis zadania", TDetailField::Text},
};

using TValues = QVariantList; // in the order of the level's fields

// Brings a database value and a tab value to one type, so that != compares contents. A null date
// or status becomes 0, equal to a tab that holds 0, and does not count as a change.
QVariant normalised(const TDetailField& f, const QVariant& v)
{
    if (f.kind == TDetailField::Text || f.kind == TDetailField::Employee)
        return v.toString(); // null reads as empty, as the tab shows it
    return v.toInt();
}

TValues valuesOf(const TProjectDetails& d)
{
    return {d.name, d.startDate, d.endDate, d.deadline, d.status, d.description};
}
TValues valuesOf(const TGroupDetails& d)
{
    return {d.name, d.status, d.description};
}
TValues valuesOf(const TTaskDetails& d)
{
    return {d.name, d.startNotify, d.finishNotify, d.deadline, d.status, d.employee, d.description};
}
// The reverse of valuesOf. It indexes without checking, so v must hold a value for each field; the
// save functions call it only after Saved, when the list has been filled.
void assign(const TValues& v, TProjectDetails* d)
{
    d->name = v[0].toString();
    d->startDate = v[1].toInt();
    d->endDate = v[2].toInt();
    d->deadline = v[3].toInt();
    d->status = v[4].toInt();
    d->description = v[5].toString();
}
void assign(const TValues& v, TGroupDetails* d)
{
    d->name = v[0].toString();
    d->status = v[1].toInt();
    d->description = v[2].toString();
}
void assign(const TValues& v, TTaskDetails* d)
{
    d->name = v[0].toString();
    d->startNotify = v[1].toInt();
    d->finishNotify = v[2].toInt();
    d->deadline = v[3].toInt();
    d->status = v[4].toInt();
    d->employee = v[5].toString();
    d->description = v[6].toString();
}

// Where one level is stored, and the site code its unit of work runs under.
struct TLevelTable {
    const char* table;
    const char* keyColumn;
    qint64 code;
};

// The save of one detail tab in one unit: the row is locked and read, compared with
// what the tab loaded, and only then written - the fields the user changed, the
// status only while the row still holds the one the tab loaded.
template <size_t N>
TDetailSaveOutcome saveDetails(TmyDataBase& db, const TLevelTable& t, const TDetailField (&fields)[N],
                               int key, const TValues& loaded, TValues edited, const TDetailSaveOptions& how,
                               TValues* stored)
{
    // Done before the unit starts, so the comparison, the UPDATE and the stored copy all see the
    // same cleaned values.
    for (size_t i = 0; i < N; ++i) {
        edited[i] = normalised(fields[i], edited[i]);
        if (fields[i].kind == TDetailField::Date)
            edited[i] = CalendarDateCodeOrZero(edited[i].toInt());
    }
    QStringList columns;
    for (const TDetailField& f : fields)
        columns << QLatin1String(f.column);
    // The select list follows the field array, so result column i belongs to fields[i]. For a
    // group this gives SELECT NAME,STATUS,DESCRIPTION FROM MASTERTASKS WHERE IDMASTERTASK=:K WITH
    // LOCK. The lock keeps other transactions from changing the row between this read and the
    // UPDATE.
    const QString read = QStringLiteral("SELECT %1 FROM %2 WHERE %3=:K WITH LOCK")
                             .arg(columns.join(u','), QLatin1String(t.table), QLatin1String(t.keyColumn));
    TDetailSaveOutcome out;
    bool missing = false;
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::Write, t.code, [&](TUnit& u) {
        // Results captured from outside are reset inside the body, so they describe only this run
        // of it.
        out.changedFields.clear();
        TDbStatement& q = u.execute(read, {{QStringLiteral("K"), key}});
        missing = !q.fetch();
        if (missing)
            return;
        // The row is copied out completely before the query is closed; everything below works on
        // this copy.
        TValues now;
        for (size_t i = 0; i < N; ++i)
            now << normalised(fields[i], q.value(int(i)));
        q.close();
        for (size_t i = 0; i < N; ++i)
            if (now[i] != normalised(fields[i], loaded[i]))
                out.changedFields << QString::fromUtf8(fields[i].caption);
        // Leaving here ends the unit normally with nothing written. The outcome is told from
        // changedFields afterwards, not from a failure.
        if (!out.changedFields.isEmpty() && !how.overwrite)
            return;
        QStringList sets;
        QVariantMap params;
        // Starts as the row just read and takes over only the fields really written, so it also
        // carries another user's changes to fields this user left alone.
        TValues after = now;
        QString replacedEmployee;
        bool employeeWritten = false;
        for (size_t i = 0; i < N; ++i) {
            const TDetailField& f = fields[i];
            if (edited[i] == normalised(f, loaded[i]))
                continue; // not changed on the tab: what the row holds stays
            // Holds even with overwrite: if the tab loaded 1, the user chose 3 and the row now
            // holds 2, the status stays 2 while the other edited fields are written.
            if (f.kind == TDetailField::Status && (!how.statusEditable || now[i] != normalised(f, loaded[i])))
                continue; // a status set meanwhile by a status command is never reverted
            if (f.kind == TDetailField::Employee) {
                if (!how.employeeEditable)
                    continue;
                // Compared with the row, not with the loaded value. If the tab loaded A, the row
                // now holds B and the user chose C, it is B's work that ends; if the row already
                // holds C, no work is ended.
                employeeWritten = now[i] != edited[i];
                replacedEmployee = now[i].toString();
            }
            sets << QLatin1String(f.column) + QStringLiteral("=:") + QLatin1String(f.column);
            params.insert(QLatin1String(f.column), edited[i]);
            after[i] = edited[i];
        }
        if (!sets.isEmpty()) {
            // The KEY prefix keeps the key's parameter apart from the column parameters, as in SET
            // NAME=:NAME WHERE IDTASK=:KEYIDTASK. With no field to write the UPDATE is skipped,
            // and the result is still Saved.
            params.insert(QStringLiteral("KEY") + QLatin1String(t.keyColumn), key);
            u.execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3=:KEY%3")
                    .arg(QLatin1String(t.table), sets.join(QStringLiteral(", ")), QLatin1String(t.keyColumn)),
                params);
        }
        if (employeeWritten) {
            // the running work on the task of the employee who was responsible ends now
            const Clock::TStamp stamp = Clock::stampNow();
            u.execute(QStringLiteral("UPDATE RCP SET DATEEND=:DATEEND, TIMEEND=:TIMEEND WHERE DATEEND=0 "
                                     "AND IDEMPLOYEE=:IDEMPLOYEE AND IDTASK=:IDTASK"),
                      {{QStringLiteral("DATEEND"), stamp.dateCode},
                       {QStringLiteral("TIMEEND"), stamp.timeCode},
                       {QStringLiteral("IDEMPLOYEE"), replacedEmployee},
                       {QStringLiteral("IDTASK"), key}});
        }
        // Reached only when the row exists and no conflict stopped the save; on the early returns
        // *stored stays empty.
        if (stored)
            *stored = after;
    });
    // Failure is tested first, because missing and changedFields may have been set by a body that
    // was then rolled back. After a save with overwrite the result is Saved although changedFields
    // can still list captions.
    if (!done)
        out.result = TSaveResult::Failed;
    else if (missing)
        out.result = TSaveResult::Missing;
    else if (!out.changedFields.isEmpty() && !how.overwrite)
        out.result = TSaveResult::Changed;
    else
        out.result = TSaveResult::Saved;
    return out;
}
} // namespace

TDetailSaveOutcome SaveProjectDetails(TmyDataBase& db, int key, const TProjectDetails& loaded,
                                      const TProjectDetails& edited, const TDetailSaveOptions& how,
                                      TProjectDetails* stored)
{
    TValues after;
    const TDetailSaveOutcome r =
        saveDetails(db, {"PROJECTS", "IDPROJECT", DetailCodes::SaveProject}, kProjectFields, key,
                    valuesOf(loaded), valuesOf(edited), how, &after);
    // The Saved test guards assign, since after holds no values when the row was missing or the
    // save stopped on a conflict.
    if (stored && r.result == TSaveResult::Saved) {
        *stored = loaded;
        assign(after, stored);
    }
    return r;
}

TDetailSaveOutcome SaveGroupDetails(TmyDataBase& db, int key, const TGroupDetails& loaded,
                                    const TGroupDetails& edited, const TDetailSaveOptions& how,
                                    TGroupDetails* stored)
{
    TValues after;
    const TDetailSaveOutcome r =
        saveDetails(db, {"MASTERTASKS", "IDMASTERTASK", DetailCodes::SaveGroup}, kGroupFields, key,
                    valuesOf(loaded), valuesOf(edited), how, &after);
    // Copying loaded first keeps projectName, which is not among the saved fields; assign then
    // replaces the rest.
    if (stored && r.result == TSaveResult::Saved) {
        *stored = loaded;
        assign(after, stored);
    }
    return r;
}

TDetailSaveOutcome SaveTaskDetails(TmyDataBase& db, int key, const TTaskDetails& loaded,
                                   const TTaskDetails& edited, const TDetailSaveOptions& how,
                                   TTaskDetails* stored)
{
    TValues after;
    const TDetailSaveOutcome r = saveDetails(db, {"TASKS", "IDTASK", DetailCodes::SaveTask}, kTaskFields, key,
                                             valuesOf(loaded), valuesOf(edited), how, &after);
    // As for a group, the copy of loaded preserves projectName and groupName, which assign does
    // not set.
    if (stored && r.result == TSaveResult::Saved) {
        *stored = loaded;
        assign(after, stored);
    }
    return r;
}

QString DetailConflictText(const TDetailSaveOutcome& outcome)
{
    QString text =
        QStringLiteral("Inny użytkownik zmienił w międzyczasie dane tego elementu. Zmienione pola: ") +
        outcome.changedFields.join(QStringLiteral(", ")) + QStringLiteral(".");
    // One status caption is enough: the sentence is added once, and it matches the rule in
    // saveDetails that leaves such a status alone even when overwriting.
    for (const QString& f : outcome.changedFields)
        if (f.startsWith(QStringLiteral("Status "))) {
            text += QStringLiteral("\nStatus ustawiony przez innego użytkownika pozostanie bez zmian.");
            break;
        }
    // The quoted choices repeat the texts of DetailReloadChoice and DetailOverwriteChoice and have
    // to change with them.
    text += QStringLiteral("\n\n„Wczytaj ponownie” pokaże dane zapisane w bazie (Twoje zmiany zostaną "
                           "odrzucone), „Zapisz mimo to” zapisze Twoje zmiany.");
    return text;
}

QList<QPair<QString, QString>> LoadEmployeeChoices(TmyDataBase& db)
{
    QList<QPair<QString, QString>> r;
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::AdHoc, DetailCodes::Employees, [&](TUnit& u) {
        r.clear();
        // COALESCE is needed because joining with a null yields null, which would blank the whole
        // name. The key as last sort column gives people with the same name a fixed order.
        TDbStatement& q = u.execute(
            QStringLiteral("SELECT IDEMPLOYEE, (COALESCE(SURNAME, '') || ' ' || COALESCE(NAME, '')) AS ENAME "
                           "FROM EMPLOYEES ORDER BY SURNAME COLLATE PL_PL, NAME COLLATE PL_PL, IDEMPLOYEE"));
        while (q.fetch())
            r.append({q.value(0).toString(), q.value(1).toString()});
    });
    // Rows gathered before an error are dropped, so the caller gets the full list or an empty one.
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
        // Columns are read by position: the status number first, then its name. Without a
        // connection, or when opening fails, the list comes back empty.
        for (int i = 0; i < ds->RecordCount(); ++i)
            r.append({ds->value(i, 0).toInt(), ds->value(i, 1).toString()});
    }
    return r;
}
