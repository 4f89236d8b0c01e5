#pragma once
// Work intervals of employees on tasks (table RCP): the tab's two lists, start and
// stop of work, corrections and the question which task an employee works on.
// Every write is one unit of work; errors are rolled back and reported with the
// operation's site code.
#include <QString>
#include <QVector>

#include <optional>

class TDataSet;
class TmyDataBase;
class TUserRightsFactory;

// Site codes of the work-time operations.
namespace TWorkTimeSite
{
constexpr qint64 Start = 441937;
constexpr qint64 Stop = 441917;
constexpr qint64 Edit = 342054;
constexpr qint64 Delete = 442108;
constexpr qint64 List = 441819;
constexpr qint64 Selector = 441835;
constexpr qint64 GoToTask = 51834;
constexpr qint64 CloseOnExit = 761716;
} // namespace TWorkTimeSite

// The editor's fields as typed (masked texts: "  -  -    " and "  :  " when empty).
struct TRcpFields {
    QString dateStart;
    QString timeStart;
    QString dateEnd;
    QString timeEnd;
};

enum class TRcpField { None, DateStart, TimeStart, DateEnd, TimeEnd };

// One interval as stored: date codes and time codes, 0 end date while open.
struct TRcpInterval {
    int dateStart = 0;
    int timeStart = 0;
    int dateEnd = 0;
    int timeEnd = 0;
    bool isOpen() const { return dateEnd == 0; }
};

struct TRcpCheck {
    bool ok = true;
    QString message; // shown under the caption "Uwaga"
    TRcpField field = TRcpField::None;
    TRcpInterval value; // the codes, when ok
};

// The editor's checks, in the order the user meets them: each faulty field gets its
// message. An end before the start is refused: it would count negative time.
TRcpCheck CheckRcpFields(const TRcpFields& f);
// The fields for a stored interval (an open end shows empty texts).
TRcpFields RcpFieldsOf(const TRcpInterval& i);

// Another interval of the same employee that shares working time with an edited one.
struct TRcpOverlap {
    int idRcp = 0;
    int taskKey = 0;
    QString taskName; // empty when the task is gone
    TRcpInterval interval;
};

// The question asked before such a save: the other intervals' tasks, dates and times.
QString RcpOverlapQuestion(const QVector<TRcpOverlap>& others);

// What Start did.
enum class TStartResult {
    Started,
    NoEmployee, // nobody selected: nothing written
    Concurrent, // another workstation left an open interval on the task; rolled back silently
    Cancelled,  // the task is cancelled (perhaps by another workstation meanwhile): nothing written, told
    Failed,     // rolled back and reported
};

class TWorkTime
{
public:
    TWorkTime(TmyDataBase& db, TUserRightsFactory& rights);

    // Gives the data module the tab's two lists.
    static void RegisterLists(TmyDataBase& db);
    TDataSet* list() const;      // DBFRcp
    TDataSet* employees() const; // DBFEmplForRcp

    // The working-employee selector: everybody for the administrator and managers,
    // else only the user's own row. False on a database error (reported).
    bool LoadEmployees();
    // The list of one task and employee, on its last row. False on a database error.
    bool Refresh(int taskKey, const QString& employee);
    // The listed employee has an open interval on the listed task, wherever it lies
    // in start order (a corrected interval may be dated after it): the toggle stops
    // work then, as Stop closes exactly these intervals.
    bool WorksOnTask() const;
    QString ToggleCaption() const; // "Rozpocznij pracę ..." / "Zakończ pracę ..."

    // Opens an interval now on the task, closing every other open interval of the
    // employee at the same instant; an interval of the same minute is replaced. The
    // task's project row is locked first, as the status commands lock it, and a
    // cancelled task gets no interval.
    TStartResult Start(int taskKey, const QString& employee);
    // Closes the employee's open intervals on this task only.
    bool Stop(int taskKey, const QString& employee);
    // The toggle's press on the list as last refreshed: Stop while WorksOnTask, else
    // Start. False when nothing was written.
    bool Toggle(int taskKey, const QString& employee);
    // Writes a corrected interval. An open end is refused (false, *otherOpen set)
    // while the employee has another open interval.
    bool Update(int idRcp, const QString& employee, const TRcpInterval& value, bool* otherOpen = nullptr);
    bool Delete(int idRcp);
    // The employee's other intervals, on any task, that share time with value, in
    // start order. Intervals that only touch (one ends when the other starts) share
    // none; an open interval lasts until now, as the calculator counts it. No value
    // on a database error (reported).
    std::optional<QVector<TRcpOverlap>> Overlapping(const QString& employee, int idRcp,
                                                    const TRcpInterval& value);
    // The editor's save of value over idRcp: true when it shares no time with other
    // intervals of the employee, or the user agrees to save it anyway ("Pytanie").
    bool MaySaveOverlapping(const QString& employee, int idRcp, const TRcpInterval& value);
    // Whether the employee has an open interval other than idRcp; no value on error.
    std::optional<bool> HasOtherOpen(const QString& employee, int idRcp);

    // The task with the employee's open interval on a project not archived: 0 none,
    // -1 database error (reported).
    int TaskBeingWorkedOn(const QString& employee);

private:
    TmyDataBase& m_db;
    TUserRightsFactory& m_rights;
};
