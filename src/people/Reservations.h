#pragma once
// Resource reservations: the list DBFReservations, the row rule, the checks of the
// editor, the overlap rule and the save unit that holds across workstations, and
// the checker's list DBFFindReservation.
#include <QString>
#include <QVariantMap>

#include <functional>

class TmyDataBase;
class TDataSet;

// One RESERVATIONS row. Dates are date codes, times time codes (0 when empty).
struct TReservationRecord {
    int IDRESERVATION = -1;
    int IDDICSTUFF = -1;
    int DATESINCE = 0, TIMESINCE = 0, DATETO = 0, TIMETO = 0;
    QString WHO, DESCRIPTION, OTHER;

    static TReservationRecord FromRow(const TDataSet& ds, int row);
    // The parameters of the insert or update of DBFUReservations (description trimmed).
    QVariantMap Params() const;
};

namespace ReservationLimits
{
constexpr int DESCRIPTION = 1000, OTHER = 254;
}

// --- the overlap rule
// A time code past every real time: the end of a day.
constexpr int kEndOfDayTime = 2400;
// An end time 0 on the start's own date means the end of that day (a whole-day
// booking); on a later date it is that midnight.
int EffectiveEndTime(int startDate, int endDate, int endTime);
// The instant of a date and time as one 64-bit number (date code × 10000 + time).
constexpr qint64 Instant(int date, int time)
{
    return qint64(date) * 10000 + time;
}
// One resource, and each starts strictly before the other ends (ends as stored; the
// end-of-day rule applied).
bool ReservationsOverlap(const TReservationRecord& a, const TReservationRecord& b);

// --- the editor's checks
enum class TReservationField { None, StartDate, StartTime, EndDate, EndTime, Resource };

struct TReservationTexts {
    QString startDate, startTime, endDate, endTime; // as the masked fields show them
    int resource = -1;                              // -1: none chosen
};

struct TReservationCheck {
    bool ok = true;
    QString message; // shown with the title "Uwaga"
    TReservationField field = TReservationField::None;
};

// The checks of "&Zapisz" in their order, then the refusal of an end that is not
// later than the start. On success the codes go into rec (when given).
TReservationCheck CheckReservation(const TReservationTexts& texts, TReservationRecord* rec = nullptr);

// --- the row rule
enum class TReservationAction { Edit, Copy, Delete };
// Without the right of free editing only one's own reservations.
bool ReservationRowAllowed(bool freeEditing, const QString& user, const QString& who);
QString ReservationRowMessage(TReservationAction action);

// Who edits: his employee number and whether he may edit every reservation.
struct TReservationUser {
    QString employee;
    bool freeEditing = true;
};

// How the editor is shown this time.
struct TReservationShowing {
    // Not empty: the person list holds only this employee, he is chosen and
    // "Nie wskazuj żadnego pracownika" is hidden.
    QString onlyEmployee;
};

// The editor as the logic sees it: shows rec, true when closed by a successful
// "&Zapisz" with the typed values in rec.
class TReservationDialog
{
public:
    virtual ~TReservationDialog() = default;
    virtual bool Execute(TReservationRecord* rec, const TReservationShowing& showing) = 0;
};

// How one save unit ended.
enum class TReservationSave {
    Saved,
    Overlap,      // another booking of the resource overlaps: nothing written
    ResourceGone, // the resource is not in the dictionary any more: nothing written
    RowGone,      // the edited reservation was deleted meanwhile: nothing written
    CheckFailed,  // the database failed before the write (reported with the check's code)
    WriteFailed,  // the write failed (reported with the write's code)
};

class TReservationBook
{
public:
    static constexpr qint64 kListCode = 241706;
    static constexpr qint64 kAddCheckCode = 91659;
    static constexpr qint64 kInsertCode = 2101;
    static constexpr qint64 kEditCheckCode = 251137;
    static constexpr qint64 kUpdateCode = 292102;
    static constexpr qint64 kDeleteCode = 292044;
    static constexpr qint64 kFindCode = 101945;

    explicit TReservationBook(TmyDataBase& db);

    // Gives the data module the texts of DBFReservations and DBFFindReservation.
    static void RegisterLists(TmyDataBase& db);

    TDataSet* list() const;     // DBFReservations
    TDataSet* findList() const; // DBFFindReservation
    bool Refresh();
    // The editor's lists: the resources (by key) and every employee.
    bool ReloadLookups();
    TReservationRecord CurrentRecord() const;

    // The row rule for the current row; shows its message when refused.
    bool RowAllowed(TReservationAction action, const TReservationUser& user) const;

    // Each returns true when a row was written. prefill: resource, dates and times
    // placed into the editor after its usual filling (the checker's "&Dodaj").
    bool Add(TReservationDialog& dialog, const TReservationUser& user, bool copy,
             const TReservationRecord* prefill = nullptr);
    bool Edit(TReservationDialog& dialog, const TReservationUser& user);
    bool DeleteCurrent(const TReservationUser& user);

    // One save unit: the resource's dictionary row locked, the overlaps counted,
    // the row written, all in one transaction; a lock conflict runs it again.
    // rec.IDRESERVATION < 0 inserts (the key is taken and put into rec).
    TReservationSave Save(TReservationRecord* rec);

    // The checker: the reservations of a resource that overlap an interval (an empty
    // end time is the end of its day), ordered by their start and end. Code 101945.
    bool FindOverlapping(int resource, int startDate, int startTime, int endDate, int endTime);

    // Tests: runs between the count and the write of every save unit.
    void setBeforeWrite(std::function<void()> hook) { m_beforeWrite = std::move(hook); }

private:
    TmyDataBase& m_db;
    std::function<void()> m_beforeWrite;
    bool runEditor(TReservationDialog& dialog, const TReservationUser& user, TReservationRecord rec);
};
