#pragma once
// The personnel file: the employee list (DBFEmployees) and the add, copy, edit and
// delete of its rows, independent of the windows that show them.
#include <QString>
#include <QVariant>
#include <QVariantMap>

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
    bool DeleteCurrent();

    // The current row as a record (empty values on an empty list).
    TEmployeeRecord CurrentRecord() const;

private:
    TmyDataBase& m_db;
};
