#pragma once
// Loading and saving the three detail tabs ("Projekt", "Grupa zadań", "Zadanie").
// Values come in and go out as plain records; the tabs only read and fill controls.
#include <QList>
#include <QPair>
#include <QString>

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

// Missing: another workstation deleted the element, nothing was written (the user
// reads ElementDeletedText). Failed: rolled back and reported.
enum class TSaveResult { Saved, Missing, Failed };

// A disabled field's column is left out of the statement, so what is stored stays.
// A date code that is no real calendar day is stored as 0 (no date). The element's
// row is locked first, so it cannot be deleted while the save writes.
TSaveResult SaveProjectDetails(TmyDataBase& db, int key, const TProjectDetails& d, bool statusEditable);
TSaveResult SaveGroupDetails(TmyDataBase& db, int key, const TGroupDetails& d, bool statusEditable);
// When the employee field was editable and the responsible employee changed, the
// previous employee's running work on the task ends at the moment of saving.
TSaveResult SaveTaskDetails(TmyDataBase& db, int key, const TTaskDetails& d, bool statusEditable,
                            bool employeeEditable, const QString& previousEmployee);

// The employees to choose from: key and "surname name", by surname.
QList<QPair<QString, QString>> LoadEmployeeChoices(TmyDataBase& db);
// The names of the statuses (1..4) from STATUSES.
QList<QPair<int, QString>> LoadStatusNames(TmyDataBase& db);
