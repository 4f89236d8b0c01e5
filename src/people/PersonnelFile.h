#pragma once
// The personnel file: the employee list (DBFEmployees) and the add, copy, edit and
// delete of its rows, independent of the windows that show them.
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class TmyDataBase;
class TDataSet;

// One EMPLOYEES row as the personnel file edits it. Dictionary keys are -1 when none.
struct TEmployeeRecord {
    QString IDEMPLOYEE, SURNAME, NAME, NIP;
    int UNIT = -1, WORKPOS = -1, LOCALIZATION = -1;
    QString ADDRESS, NUMBER, POSTCODE, CITY, COUNTRY, PHONE, CONTACT, EMAIL, OTHER;
    bool isForeign = false; // ISFOREIGN "O"
    // Never changed here; an edit writes back what it read.
    QVariant USERID, PWD;

    static TEmployeeRecord FromRow(const TDataSet& ds, int row);
    // The parameters of the insert or update of DBFUEmployees.
    QVariantMap Params() const;
};

// The editor's maximum lengths.
namespace EmployeeLimits
{
constexpr int IDEMPLOYEE = 20, SURNAME = 50, NAME = 30, NIP = 13, ADDRESS = 50, NUMBER = 10, POSTCODE = 10,
              CITY = 50, COUNTRY = 30, PHONE = 100, CONTACT = 254, EMAIL = 100, OTHER = 254;
}

enum class TEmployeeField { None, IdEmployee, Surname };

struct TEmployeeCheck {
    bool ok = true;
    QString message; // shown with the title "Uwaga"
    TEmployeeField field = TEmployeeField::None;
};

// The checks of "&Zapisz", in their order. On success the employee number loses
// its leading and trailing blanks.
TEmployeeCheck CheckEmployee(TEmployeeRecord* rec);

// What other tables hold for one employee number. The records of work stay when the
// employee is deleted (naming the former number, shown without a name); what gives
// access to the program goes with the employee, so that a later employee given the
// same number does not inherit it.
struct TEmployeeReferences {
    // records of work: kept
    int reservations = 0, tasks = 0, workTimes = 0, todos = 0;
    // access: deleted with the employee
    int accounts = 0, teams = 0, programRights = 0, projects = 0;
    bool anyRecords() const { return reservations + tasks + workTimes + todos > 0; }
    bool anyAccess() const { return accounts + teams + programRights + projects > 0; }
};

// "1 rezerwację", "3 rezerwacje", "5 rezerwacji": the number with the form of its noun.
QString PolishCount(int n, const QString& one, const QString& few, const QString& many);

// The question asked before deleting an employee that other rows still name; empty
// when none does.
QString EmployeeDeleteQuestion(const QString& who, const QString& number, const TEmployeeReferences& refs);

// The editor as the logic sees it: shows rec, returns true when closed by a
// successful "&Zapisz" with the typed values in rec.
class TEmployeeDialog
{
public:
    virtual ~TEmployeeDialog() = default;
    virtual bool Execute(TEmployeeRecord* rec) = 0;
};

class TPersonnelFile
{
public:
    static constexpr qint64 kListCode = 9001;
    static constexpr qint64 kInsertCode = 9;
    static constexpr qint64 kUpdateCode = 15;
    static constexpr qint64 kDeleteCode = 16;

    explicit TPersonnelFile(TmyDataBase& db);

    // Gives the data module the query texts of DBFEmployees (and of DBFAllEmployees,
    // the picker's list, when no other part has given it one).
    static void RegisterLists(TmyDataBase& db);

    TDataSet* list() const; // DBFEmployees
    // Re-runs the list with its filter and sort; keeps nothing of the current row.
    bool Refresh();
    // A click on a column title: sort by that field, or turn the direction.
    bool SortByTitle(const QString& field);
    QString sortColumn() const;
    bool sortAscending() const;

    // Re-reads the three dictionaries of the editor (UNITN, POSIT, LOCAL).
    bool ReloadDictionaries();

    // Each returns true when a row was written.
    bool Add(TEmployeeDialog& dialog, bool copy);
    bool Edit(TEmployeeDialog& dialog);
    // Asks first when other rows name the employee (see TEmployeeReferences).
    bool DeleteCurrent();
    // The rows of other tables that name the number, one count query per kind;
    // none after a database error (reported).
    std::optional<TEmployeeReferences> CountReferences(const QString& number) const;

    // The current row as a record (empty values on an empty list).
    TEmployeeRecord CurrentRecord() const;

private:
    TmyDataBase& m_db;
};
