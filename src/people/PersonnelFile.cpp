/*
 * Keeps the personnel list and carries out the add, copy, edit and delete of EMPLOYEES rows. A
 * grid row becomes a TEmployeeRecord through FromRow, the dialog changes that record, and Params
 * turns it back into statement parameters run in a unit of work. After a successful write the list
 * is read again, and add and edit then walk to the written number. A delete first counts what
 * refers to the employee and words its question from those counts. The employee number is the key
 * throughout, so an edit that changes it must remember the old one.
 */
#include "PersonnelFile.h"

#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "StandardWrite.h"

namespace
{
const QString kList = QStringLiteral("DBFEmployees");
const QString kDuplicate = QStringLiteral("Istnieje już osoba o podanym numerze ewidencyjnym");

// Line numbers matter: the filter slot is line 31, the sort column line 37 and the
// direction line 38.
QString employeesQuery()
{
    // The indexes are the line numbers of the slots, counted from 0: "ORDER BY" at 36 has its
    // column at 37 and its direction at 38. Lines left unset stay in the text as empty lines, so a
    // new column or join must use a free line and not push the later ones down.
    QStringList lines(39);
    lines[0] =
        QStringLiteral("SELECT E.IDEMPLOYEE, E.ISFOREIGN, E.NIP, E.SURNAME, E.NAME, E.UNIT, E.WORKPOS,");
    lines[1] =
        QStringLiteral("  E.LOCALIZATION, E.ADDRESS, E.NUMBER, E.POSTCODE, E.CITY, E.COUNTRY, E.PHONE,");
    lines[2] = QStringLiteral("  E.CONTACT, E.OTHER, E.ISADMIN, E.USERID, E.PWD, E.EMAIL,");
    // In SQL a NULL operand makes the whole concatenation NULL; COALESCE keeps the surname visible
    // when the name is missing, and the reverse.
    lines[3] = QStringLiteral("  COALESCE(E.SURNAME, '') || ' ' || COALESCE(E.NAME, '') AS NAME_O,");
    lines[4] = QStringLiteral("  U.DESCRIPTION AS UNIT_O,");
    lines[5] = QStringLiteral("  W.DESCRIPTION AS WORKPOS_O,");
    lines[6] = QStringLiteral("  L.DESCRIPTION AS LOCALIZATION_O");
    lines[7] = QStringLiteral("FROM EMPLOYEES E");
    // DICTIONARY is joined three times, once for each key. The outer joins keep an employee whose
    // key is -1 or NULL in the list, with an empty description; inner joins would drop that row.
    lines[8] = QStringLiteral("LEFT OUTER JOIN DICTIONARY U ON U.IDDICTIONARY = E.UNIT");
    lines[9] = QStringLiteral("LEFT OUTER JOIN DICTIONARY W ON W.IDDICTIONARY = E.WORKPOS");
    lines[10] = QStringLiteral("LEFT OUTER JOIN DICTIONARY L ON L.IDDICTIONARY = E.LOCALIZATION");
    // Always true, so the statement stays valid with an empty filter slot and a condition there
    // can simply follow with AND.
    lines[11] = QStringLiteral("WHERE 1=1");
    lines[36] = QStringLiteral("ORDER BY");
    return lines.join(u'\n');
}

QString text(const TDataSet& ds, int row, const char* column)
{
    return ds.value(row, QLatin1String(column)).toString();
}
// Gives -1 for NULL, the record's mark for no dictionary entry. toInt alone would turn NULL into
// 0, which reads as a key.
int key(const TDataSet& ds, int row, const char* column)
{
    const QVariant v = ds.value(row, QLatin1String(column));
    return v.isNull() ? -1 : v.toInt();
}
} // namespace

// A row outside the data set gives a default record instead of an access beyond the end, so
// callers need not test the position first.
TEmployeeRecord TEmployeeRecord::FromRow(const TDataSet& ds, int row)
{
    TEmployeeRecord r;
    if (row < 0 || row >= ds.RecordCount())
        return r;
    r.IDEMPLOYEE = text(ds, row, "IDEMPLOYEE");
    r.SURNAME = text(ds, row, "SURNAME");
    r.NAME = text(ds, row, "NAME");
    r.NIP = text(ds, row, "NIP");
    r.UNIT = key(ds, row, "UNIT");
    r.WORKPOS = key(ds, row, "WORKPOS");
    r.LOCALIZATION = key(ds, row, "LOCALIZATION");
    r.ADDRESS = text(ds, row, "ADDRESS");
    r.NUMBER = text(ds, row, "NUMBER");
    r.POSTCODE = text(ds, row, "POSTCODE");
    r.CITY = text(ds, row, "CITY");
    r.COUNTRY = text(ds, row, "COUNTRY");
    r.PHONE = text(ds, row, "PHONE");
    r.CONTACT = text(ds, row, "CONTACT");
    r.EMAIL = text(ds, row, "EMAIL");
    r.OTHER = text(ds, row, "OTHER");
    // Only "O" means foreign; a space, NULL or any other text reads as false. Params writes the
    // same pair back, "O" or a space.
    r.isForeign = text(ds, row, "ISFOREIGN") == QLatin1String("O");
    // The account columns stay variants, so a NULL read here goes back as NULL when an edit writes
    // the row.
    r.USERID = ds.value(row, QStringLiteral("USERID"));
    r.PWD = ds.value(row, QStringLiteral("PWD"));
    return r;
}

// One map serves both the insert and the update, so its names must match the parameters of both
// statements in DBFUEmployees. Edit adds the old key on top.
QVariantMap TEmployeeRecord::Params() const
{
    return {{"IDEMPLOYEE", IDEMPLOYEE},
            {"ISFOREIGN", isForeign ? QStringLiteral("O") : QStringLiteral(" ")},
            {"NIP", NIP},
            {"SURNAME", SURNAME},
            {"NAME", NAME},
            {"UNIT", UNIT},
            {"WORKPOS", WORKPOS},
            {"LOCALIZATION", LOCALIZATION},
            {"ADDRESS", ADDRESS},
            {"NUMBER", NUMBER},
            {"POSTCODE", POSTCODE},
            {"CITY", CITY},
            {"COUNTRY", COUNTRY},
            {"PHONE", PHONE},
            {"CONTACT", CONTACT},
            {"OTHER", OTHER},
            {"USERID", USERID},
            {"PWD", PWD},
            {"EMAIL", EMAIL}};
}

// The first failed check decides the message and the field to return to. The number is trimmed
// only after all checks pass, so a refused record keeps what the user typed: " 12 " becomes "12"
// only on success. The surname is tested trimmed but stored as it stands.
TEmployeeCheck CheckEmployee(TEmployeeRecord* rec)
{
    if (rec->IDEMPLOYEE.contains(u'"'))
        return {false,
                QStringLiteral("Numer ewidencyjny nie może zawierać znaku cudzysłowia: \". Popraw pole"),
                TEmployeeField::IdEmployee};
    if (rec->IDEMPLOYEE.trimmed().isEmpty())
        return {false, QStringLiteral("Nie wprowadzono numeru ewidencyjnego. Popraw pole"),
                TEmployeeField::IdEmployee};
    if (rec->SURNAME.trimmed().isEmpty())
        return {false, QStringLiteral("Nie wprowadzono nazwiska. Popraw pole"), TEmployeeField::Surname};
    rec->IDEMPLOYEE = rec->IDEMPLOYEE.trimmed();
    return {};
}

TPersonnelFile::TPersonnelFile(TmyDataBase& db) : m_db(db) {}

void TPersonnelFile::RegisterLists(TmyDataBase& db)
{
    db.RegisterListQuery(kList, employeesQuery());
    TDataSet* all = db.dataSet(QStringLiteral("DBFAllEmployees"));
    // DBFAllEmployees is registered only while it has no query text, so a statement it already
    // holds is kept.
    if (!all || all->SQLText().trimmed().isEmpty())
        db.RegisterListQuery(
            QStringLiteral("DBFAllEmployees"),
            QStringLiteral("SELECT IDEMPLOYEE, COALESCE(SURNAME, '') || ' ' || COALESCE(NAME, '') "
                           "AS NAME_O\nFROM EMPLOYEES\nORDER BY NAME_O COLLATE PL_PL"));
}

TDataSet* TPersonnelFile::list() const
{
    return m_db.dataSet(kList);
}

bool TPersonnelFile::Refresh()
{
    return m_db.OpenSlottedList(kList, kListCode);
}

QString TPersonnelFile::sortColumn() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return s ? s->sortColumns : QString();
}

// Ascending is the answer while the list has no slot data yet.
bool TPersonnelFile::sortAscending() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return !s || s->ascending;
}

// A click on the column already sorted by reverses the direction; another column takes over the
// current one. Sorted descending by SURNAME, a click on CITY gives CITY descending, and a second
// click CITY ascending.
bool TPersonnelFile::SortByTitle(const QString& field)
{
    const QString column = sortColumn();
    m_db.SetSort(kList, field, field == column ? !sortAscending() : sortAscending());
    return Refresh();
}

bool TPersonnelFile::ReloadDictionaries()
{
    bool ok = true;
    // The call stands before "&& ok" so that a list that fails to open does not keep the remaining
    // ones from being read.
    for (const char* kind : {"UNITN", "POSIT", "LOCAL"})
        ok = m_db.OpenList(m_db.dictionaryList(QLatin1String(kind)), 36) && ok;
    return ok;
}

TEmployeeRecord TPersonnelFile::CurrentRecord() const
{
    const TDataSet* ds = list();
    return ds ? TEmployeeRecord::FromRow(*ds, ds->RecNo()) : TEmployeeRecord();
}

// Runs until the insert succeeds or the dialog is cancelled. The same record goes back into the
// dialog after each failure, so nothing typed is lost. A copy starts with the source's employee
// number, which must be changed before the insert can pass.
bool TPersonnelFile::Add(TEmployeeDialog& dialog, bool copy)
{
    TEmployeeRecord rec = copy ? CurrentRecord() : TEmployeeRecord();
    // A copy is a new person: the account columns are not carried over.
    rec.USERID = rec.PWD = QVariant();
    ReloadDictionaries();
    const QString sql = m_db.statementTemplate(QStringLiteral("DBFUEmployees"))->InsertSQL;
    for (;;) {
        if (!dialog.Execute(&rec))
            return false;
        // a taken number is the user's to mend, not a database error
        const TWorkResult r = RunUnitOfWork(m_db, {.siteCode = kInsertCode, .report = false},
                                            [&](TUnit& u) { u.execute(sql, rec.Params()); });
        if (r) {
            // The refresh has to come first: the new row is not in the list until it is read
            // again, and its place depends on the sort.
            Refresh();
            WalkToKey(*list(), QStringLiteral("IDEMPLOYEE"), rec.IDEMPLOYEE);
            return true;
        }
        // The unit was run with reporting off, so every other failure must be reported here or it
        // would pass in silence.
        if (r.error.isUniqueViolation())
            ShowInfo(QStringLiteral("Uwaga"), kDuplicate);
        else
            ReportUnitFailure(r, kInsertCode);
    }
}

bool TPersonnelFile::Edit(TEmployeeDialog& dialog)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    TEmployeeRecord rec = CurrentRecord();
    // Taken before the dialog can overwrite it: the update finds its row by this number.
    const QString oldNumber = rec.IDEMPLOYEE;
    ReloadDictionaries();
    for (;;) {
        if (!dialog.Execute(&rec))
            return false;
        // An unchanged number skips the lookup, which would find the employee's own row and call
        // it a duplicate.
        if (rec.IDEMPLOYEE == oldNumber)
            break;
        const std::optional<bool> taken = m_db.RecordExists(
            QStringLiteral("EMPLOYEES"), QStringLiteral("IDEMPLOYEE"), rec.IDEMPLOYEE, kUpdateCode);
        if (!taken)
            return false; // the database error has been reported; nothing is written
        if (!*taken)
            break;
        ShowInfo(QStringLiteral("Uwaga"), kDuplicate);
    }
    QVariantMap params = rec.Params();
    // KEYIDEMPLOYEE carries the number the row has now, IDEMPLOYEE the one it is to have; they
    // differ when the user renumbers the employee.
    params.insert(QStringLiteral("KEYIDEMPLOYEE"), oldNumber);
    const QString sql = m_db.statementTemplate(QStringLiteral("DBFUEmployees"))->UpdateSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kUpdateCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Refresh();
    WalkToKey(*list(), QStringLiteral("IDEMPLOYEE"), rec.IDEMPLOYEE);
    return true;
}

// Picks the Polish plural form for a count: 1 takes one; endings 2 to 4 take few, except 12 to 14;
// the rest take many. So 22 gives few (units 2, tens 22), while 112 (tens 12), 21, 5 and 0 give
// many.
QString PolishCount(int n, const QString& one, const QString& few, const QString& many)
{
    const int tens = n % 100, units = n % 10;
    const QString& form = n == 1 ? one : (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) ? few : many;
    return QString::number(n) + u' ' + form;
}

namespace
{
// "a", "a i b", "a, b i c"
QString listed(const QStringList& parts)
{
    // Handles zero and one part apart, as last() below needs a part to exist: no parts give an
    // empty string, a single part comes back alone.
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" i ") + parts.last();
}

// The tables that name an employee, each counted by one query.
struct ReferenceKind {
    const char* sql;
    // A pointer to member, so that one loop can store each count in its own field of
    // TEmployeeReferences.
    int TEmployeeReferences::*count;
};
// The rows of the first four tables outlive the employee; the last four are the tables
// kAccessDeletes clears. A new access table belongs in both arrays, or the question and the delete
// will disagree.
const std::array<ReferenceKind, 8> kReferenceKinds = {{
    {"SELECT COUNT(*) FROM RESERVATIONS WHERE WHO = :N", &TEmployeeReferences::reservations},
    {"SELECT COUNT(*) FROM TASKS WHERE IDEMPLOYEE = :N", &TEmployeeReferences::tasks},
    {"SELECT COUNT(*) FROM RCP WHERE IDEMPLOYEE = :N", &TEmployeeReferences::workTimes},
    {"SELECT COUNT(*) FROM TODO WHERE IDEMPLOYEE = :N", &TEmployeeReferences::todos},
    {"SELECT COUNT(*) FROM USERS WHERE IDEMPLOYEE = :N", &TEmployeeReferences::accounts},
    {"SELECT COUNT(*) FROM USERSGROUPS WHERE IDEMPLOYEE = :N", &TEmployeeReferences::teams},
    {"SELECT COUNT(*) FROM USERRIGHTS WHERE IDEMPLOYEE = :N", &TEmployeeReferences::programRights},
    {"SELECT COUNT(*) FROM PROJMEMBERS WHERE IDEMPLOYEE = :N", &TEmployeeReferences::projects},
}};
// What gives access goes with the employee, in the delete's own transaction.
const std::array<const char*, 4> kAccessDeletes = {
    "DELETE FROM USERS WHERE IDEMPLOYEE = :N",
    "DELETE FROM USERSGROUPS WHERE IDEMPLOYEE = :N",
    "DELETE FROM USERRIGHTS WHERE IDEMPLOYEE = :N",
    "DELETE FROM PROJMEMBERS WHERE IDEMPLOYEE = :N",
};
} // namespace

// Builds the question from up to two sentences, records that stay and access that goes, then the
// closing question. With 2 reservations and an account it says "ma 2 rezerwacje", then "Razem z
// nim" and "konto użytkownika".
QString EmployeeDeleteQuestion(const QString& who, const QString& number, const TEmployeeReferences& refs)
{
    // An empty text tells DeleteCurrent that there is nothing to ask about, and the delete goes
    // ahead without a question.
    if (!refs.anyRecords() && !refs.anyAccess())
        return QString();
    const QString person = QStringLiteral("%1 (%2)").arg(who, number);
    QString text;
    if (refs.anyRecords()) {
        QStringList records;
        if (refs.reservations)
            records << PolishCount(refs.reservations, QStringLiteral("rezerwację"),
                                   QStringLiteral("rezerwacje"), QStringLiteral("rezerwacji"));
        if (refs.tasks)
            records << PolishCount(refs.tasks, QStringLiteral("zadanie"), QStringLiteral("zadania"),
                                   QStringLiteral("zadań"));
        if (refs.workTimes)
            records << PolishCount(refs.workTimes, QStringLiteral("wpis czasu pracy"),
                                   QStringLiteral("wpisy czasu pracy"), QStringLiteral("wpisów czasu pracy"));
        if (refs.todos)
            records << PolishCount(refs.todos, QStringLiteral("pozycję na liście do zrobienia"),
                                   QStringLiteral("pozycje na liście do zrobienia"),
                                   QStringLiteral("pozycji na liście do zrobienia"));
        // the lists show no name, some no number either, for a number no longer on file
        text = QStringLiteral("Pracownik %1 ma %2. Te wiersze pozostaną z numerem ewidencyjnym %3, ale "
                              "bez danych pracownika. ")
                   .arg(person, listed(records), number);
    }
    if (refs.anyAccess()) {
        QStringList access;
        if (refs.accounts)
            access << QStringLiteral("konto użytkownika");
        if (refs.teams)
            access << PolishCount(refs.teams, QStringLiteral("członkostwo w zespole"),
                                  QStringLiteral("członkostwa w zespołach"),
                                  QStringLiteral("członkostw w zespołach"));
        if (refs.programRights)
            access << PolishCount(refs.programRights, QStringLiteral("uprawnienie w programie"),
                                  QStringLiteral("uprawnienia w programie"),
                                  QStringLiteral("uprawnień w programie"));
        if (refs.projects)
            access << PolishCount(refs.projects, QStringLiteral("członkostwo w projekcie"),
                                  QStringLiteral("członkostwa w projektach"),
                                  QStringLiteral("członkostw w projektach"));
        // "Razem z nim" leans on the person named in the sentence before; without that sentence
        // the person is named here. The last arg applies to the second literal alone, so a percent
        // sign in a name is not taken for a placeholder.
        text += (refs.anyRecords() ? QStringLiteral("Razem z nim")
                                   : QStringLiteral("Razem z pracownikiem %1").arg(person)) +
                QStringLiteral(" zostanie usunięty jego dostęp do programu: %1. ").arg(listed(access));
    }
    return text + QStringLiteral("Czy usunąć pracownika?");
}

// Runs all the counts in one unit. An empty result means the counting failed, which differs from a
// result full of zeros: the caller must not read it as "no references".
std::optional<TEmployeeReferences> TPersonnelFile::CountReferences(const QString& number) const
{
    TEmployeeReferences refs;
    const QVariantMap params{{"N", number}};
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, kDeleteCode, [&](TUnit& u) {
        for (const ReferenceKind& k : kReferenceKinds) {
            TDbStatement& q = u.execute(QLatin1String(k.sql), params);
            refs.*k.count = q.fetch() ? q.value(0).toInt() : 0;
        }
    });
    if (!r)
        return std::nullopt;
    return refs;
}

bool TPersonnelFile::DeleteCurrent()
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    const TEmployeeRecord rec = CurrentRecord();
    // Without the counts the user could not be told what the delete touches, so a failure here
    // ends it before anything is asked or removed.
    const std::optional<TEmployeeReferences> refs = CountReferences(rec.IDEMPLOYEE);
    if (!refs)
        return false;
    // The outer trim removes the joining space when one part is missing: an empty surname with
    // "Jan" gives "Jan".
    const QString who = (rec.SURNAME.trimmed() + u' ' + rec.NAME.trimmed()).trimmed();
    const QString question = EmployeeDeleteQuestion(who, rec.IDEMPLOYEE, *refs);
    if (!question.isEmpty() && !Ask(question, QStringLiteral("Uwaga")))
        return false;
    // Two maps for one number, because the employee's delete statement and the access deletes name
    // their parameter differently.
    const QVariantMap params{{"KEYIDEMPLOYEE", rec.IDEMPLOYEE}};
    const QVariantMap access{{"N", rec.IDEMPLOYEE}};
    const QString sql = m_db.statementTemplate(QStringLiteral("DBFUEmployees"))->DeleteSQL;
    // The employee and the access rows go in one unit, so a failed statement cannot leave an
    // account without its employee or an employee stripped of access.
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kDeleteCode, [&](TUnit& u) {
            u.execute(sql, params);
            for (const char* del : kAccessDeletes)
                u.execute(QLatin1String(del), access);
        }))
        return false;
    Refresh();
    return true;
}
