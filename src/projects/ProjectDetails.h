#pragma once
// Loading and saving the three detail tabs ("Projekt", "Grupa zadań", "Zadanie").
// Values come in and go out as plain records; the tabs only read and fill controls.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TmyDataBase;

namespace DetailCodes
{
constexpr qint64 LoadProject = 111756;
constexpr qint64 LoadGroup = 221933;
constexpr qint64 LoadTask = 241943;
constexpr qint64 SaveProject = 111823;
constexpr qint64 SaveGroup = 221934;
constexpr qint64 SaveTask = 241944;
constexpr qint64 Employees = 241945;
} // namespace DetailCodes

struct TProjectDetails {
    QString name;
    int startDate = 0, endDate = 0, deadline = 0; // date codes
    int status = 1;
    QString description;
};
struct TGroupDetails {
    QString name;
    int status = 1;
    QString description;
    QString projectName;
};
struct TTaskDetails {
    QString name;
    int startNotify = 0, finishNotify = 0, deadline = 0;
    int status = 1;
    QString employee; // empty: nobody
    QString description;
    QString projectName;
    QString groupName;
};

enum class TLoadResult { Loaded, Missing, Failed };

TLoadResult LoadProjectDetails(TmyDataBase& db, int key, TProjectDetails* out);
TLoadResult LoadGroupDetails(TmyDataBase& db, int key, TGroupDetails* out);
TLoadResult LoadTaskDetails(TmyDataBase& db, int key, TTaskDetails* out);

// Saved: written. Missing: another workstation deleted the element, nothing was
// written (the user reads ElementDeletedText). Changed: another workstation changed
// the row since the tab loaded it, nothing was written. Failed: rolled back and
// reported.
enum class TSaveResult { Saved, Missing, Changed, Failed };

struct TDetailSaveOptions {
    bool statusEditable = true;   // the status field is enabled (IsAllowed (4))
    bool employeeEditable = true; // the task's employee field is enabled (IsAllowed (3))
    // "Zapisz mimo to": the user saw what changed meanwhile and saves anyway.
    bool overwrite = false;
};

struct TDetailSaveOutcome {
    TSaveResult result = TSaveResult::Failed;
    // The captions of the fields the row changed in since the tab loaded it.
    QStringList changedFields;
};

// A detail save in one unit of work: the element's row is locked and compared with
// `loaded`, the values the tab was filled with. When it changed meanwhile nothing is
// written (Changed) unless how.overwrite. What is written are the fields the user
// changed on the tab (edited differs from loaded); the status only when its field is
// enabled and the row still holds the loaded status, so a status another
// workstation's command set is never reverted. A disabled field's column is left as
// it is. A date code that is no real calendar day is stored as 0 (no date).
// *stored receives the row as it is after a save.
TDetailSaveOutcome SaveProjectDetails(TmyDataBase& db, int key, const TProjectDetails& loaded,
                                      const TProjectDetails& edited, const TDetailSaveOptions& how,
                                      TProjectDetails* stored = nullptr);
TDetailSaveOutcome SaveGroupDetails(TmyDataBase& db, int key, const TGroupDetails& loaded,
                                    const TGroupDetails& edited, const TDetailSaveOptions& how,
                                    TGroupDetails* stored = nullptr);
// When the responsible employee is written and differs from the row's, that
// employee's running work on the task ends at the moment of saving.
TDetailSaveOutcome SaveTaskDetails(TmyDataBase& db, int key, const TTaskDetails& loaded,
                                   const TTaskDetails& edited, const TDetailSaveOptions& how,
                                   TTaskDetails* stored = nullptr);
// The question after Changed: which fields changed, and the two ways on.
QString DetailConflictText(const TDetailSaveOutcome& outcome);
inline QString DetailReloadChoice()
{
    return QStringLiteral("Wczytaj ponownie");
}
inline QString DetailOverwriteChoice()
{
    return QStringLiteral("Zapisz mimo to");
}

// The employees to choose from: key and "surname name", by surname.
QList<QPair<QString, QString>> LoadEmployeeChoices(TmyDataBase& db);
// The names of the statuses (1..4) from STATUSES.
QList<QPair<int, QString>> LoadStatusNames(TmyDataBase& db);
