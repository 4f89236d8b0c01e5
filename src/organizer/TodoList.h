#pragma once
// The to-do list of one employee ("Sprawy do załatwienia"): the employee selector's
// list, the list DBFTodo with its title-click sort, the editor's checks and value
// rules, and the add, copy, edit and delete of items.
//
//   TTodoList todo(db);
//   todo.LoadEmployees(TTodoList::SeesEveryone(rights), rights.EmployeeKey());
//   todo.setEmployee(todo.StartEmployee(rights.IsBuiltInAdmin(), rights.EmployeeKey()));
//   todo.Refresh();
//   todo.Add(editor, false);   // filed under the selected employee
#include <QSet>
#include <QString>
#include <QVariantMap>

class TDataSet;
class TmyDataBase;
class TUserRightsFactory;

namespace TodoLimits
{
constexpr int TODONAME = 1000, EFFORT = 50;
}

// A dictionary key of an item that names no entry: left at the editor's reset
// value, or cleared with the lookup's button.
namespace TodoKey
{
constexpr int kNotChosen = 0, kCleared = -1;
}

// One TODO row as the editor shows it. Dates are date codes (0 when empty).
struct TTodoRecord {
    int IDTODO = -1;
    int LP = 0;
    int IDDICTODOTYPE = TodoKey::kNotChosen;
    int IDDICPRIORITY = TodoKey::kNotChosen;
    QString TODONAME, EFFORT;
    int DEADLINE = 0;
    bool done = false;

    static TTodoRecord FromRow(const TDataSet& ds, int row);
    // The values of the insert or update (DBFUTodo): the description trimmed, DONE
    // "T" or an empty text; never the owner.
    QVariantMap Params() const;
};

// The key a lookup gives: the chosen entry's key; with nothing chosen -1 after its
// clear button, else the value it was shown with when that named no entry (0 for
// a new item).
int TodoLookupKey(int chosenKey, bool cleared, int shownWith);

// --- the editor's checks
enum class TTodoField { None, Description, Deadline };

struct TTodoCheck {
    bool ok = true;
    QString message; // shown with the title "Uwaga"
    TTodoField field = TTodoField::None;
};

// "&Zapisz": the description must hold more than blanks, the deadline be empty
// (its blank mask) or a valid date; on success its code (0 when empty) goes to deadline.
TTodoCheck CheckTodo(const QString& description, const QString& deadlineText, int* deadline = nullptr);

// The editor as the logic sees it: shows rec, true when closed by a successful
// "&Zapisz" with the typed values in rec.
class TTodoDialog
{
public:
    virtual ~TTodoDialog() = default;
    virtual bool Execute(TTodoRecord* rec) = 0;
};

class TTodoList
{
public:
    static constexpr qint64 kListCode = 302141;
    static constexpr qint64 kInsertCode = 11913;
    static constexpr qint64 kUpdateCode = 11916;
    static constexpr qint64 kDeleteCode = 11854;

    explicit TTodoList(TmyDataBase& db);
    static void RegisterLists(TmyDataBase& db);

    // Everyone's list: administrator, managers or the option that lets employees
    // see and change the lists of others.
    static bool SeesEveryone(TUserRightsFactory& rights);

    TDataSet* list() const;      // DBFTodo
    TDataSet* employees() const; // the selector's list: IDEMPLOYEE, NAME_O
    // Everyone, or only the own row. False on an error reported under the list's code.
    bool LoadEmployees(bool everyone, const QString& own);
    // The selector's first employee; anyone but the built-in administrator starts on
    // his own row when the list holds it. Empty for an empty list.
    QString StartEmployee(bool builtInAdmin, const QString& own);

    // The employee whose list is shown: only one of the loaded selector's list.
    bool setEmployee(const QString& employee);
    QString employee() const { return m_employee; }

    // Re-reads the list of the selected employee (nothing when none is selected).
    bool Refresh();
    bool SortByTitle(const QString& field);
    QString sortColumn() const;
    bool sortAscending() const;

    // Re-reads the to-do types and the priorities.
    bool ReloadLookups();
    TTodoRecord CurrentRecord() const;

    // Each returns true when something was written.
    bool Add(TTodoDialog& dialog, bool copy);
    bool Edit(TTodoDialog& dialog);
    bool DeleteCurrent();

private:
    TmyDataBase& m_db;
    QString m_employee;
    QSet<QString> m_allowed; // the selector's employees
};
