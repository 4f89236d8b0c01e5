#pragma once
// Numbers the database stores with a meaning of their own, named once here.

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
