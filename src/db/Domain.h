#pragma once
// Numbers the database stores with a meaning of their own, named once here.

#include <QString>

class TDbStatement;
class TUnit;

// STATUS of projects, task groups and tasks.
enum class TStatus { InPreparation = 1, Active = 2, Finished = 3, Cancelled = 4 };
constexpr int kStatusCount = 4;

constexpr int ToInt(TStatus s)
{
    return static_cast<int>(s);
}
// Status fields are read from the database as plain integers; this lets them be compared by name.
constexpr bool operator==(int stored, TStatus s)
{
    return stored == ToInt(s);
}
constexpr bool IsKnownStatus(int stored)
{
    return stored >= ToInt(TStatus::InPreparation) && stored <= ToInt(TStatus::Cancelled);
}

// Binds :PREPARED, :ACTIVE, :FINISHED and :CANCELLED, so SQL text names the status it
// means; a statement that does not use them ignores them.
void BindStatusNames(TDbStatement& q);
// The project's row, locked until the unit ends. The status commands of the tree and
// the start of work take this one lock first, whatever level they change, so a start
// and a cancel on one project take turns: the cancel ends the work the start opened,
// or the start sees the task cancelled. False when the project is not there.
bool LockProjectRow(TUnit& u, int projectKey);

// The families of the key generator: each gives its own sequence of keys.
enum class TKeyFamily {
    DictionaryEntries = 1,
    ProjectElements = 2, // projects, task groups and tasks share one sequence
    Notes = 3,
    ScheduleTerms = 4,
    Meetings = 5,
    Problems = 6,
    ProgressMilestones = 7,
    WorkIntervals = 8,
    Reservations = 9,
    Orders = 10,
    ToDoItems = 11,
};
constexpr int kKeyFamilyCount = 11;

// An element of the project tree that records hang on (IDPROJECT with ASSIGNEDTO):
// level 0 a project, 1 a task group, 2 a task. Locks the element's row in the unit's
// transaction and says whether it still exists; until the unit ends another
// workstation's delete of it waits, so nothing is written onto an element that is
// gone. A change committed meanwhile ends the run in a lock conflict, which the unit
// retries on a fresh snapshot.
bool LockElementRow(TUnit& u, int key, int level);
// The refusal of work on an element another workstation deleted.
inline QString ElementDeletedText()
{
    return QStringLiteral("Element został usunięty przez innego użytkownika. Drzewo zostanie odświeżone.");
}
