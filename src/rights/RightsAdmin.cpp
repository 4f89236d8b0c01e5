/*
 * Reads and changes who may do what: managers, teams, the actions of rights groups, special user
 * rights and login accounts. RegisterLists stores the queries under names, and the reading methods
 * find them by these names, so it has to run before them. Changes for several employees pass
 * through runOverEmployees, which handles one press as one unit of work and tolerates rows another
 * workstation has already added. Accounts are checked and their passwords hashed before anything
 * is written, and a duplicate login gets a message of its own.
 */
#include "RightsAdmin.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "PasswordHash.h"
#include "UserRightsFactory.h"

namespace
{
using A = TProjectAction;

const QString kInfo = QStringLiteral("Informacja");
const QString kLoginTaken = QStringLiteral("Istnieje już taki login, spróbuj wprowadzić inny.");

// The columns every employee list shows and its order.
const QString kEmployeeColumns =
    QStringLiteral("SELECT E.IDEMPLOYEE, COALESCE(E.SURNAME, '') || ' ' || COALESCE(E.NAME, '') || ' (' || "
                   "E.IDEMPLOYEE || ')' AS NAME_O\nFROM EMPLOYEES E\n");
const QString kEmployeeOrder =
    QStringLiteral("ORDER BY E.SURNAME COLLATE PL_PL, E.NAME COLLATE PL_PL, E.IDEMPLOYEE");

// where is a complete clause that uses the alias E, or empty for the whole list. The common
// columns and order let the paired lists show a person the same way.
QString employeeList(const QString& where)
{
    return kEmployeeColumns + where + u'\n' + kEmployeeOrder;
}

// kind is pasted into the text and not bound as a parameter; the callers pass fixed literals.
// dictionary() reads the two columns by position, so their order must stay.
QString dictionaryList(const char* kind)
{
    return QStringLiteral("SELECT IDDICTIONARY, DESCRIPTION\nFROM DICTIONARY\nWHERE IDTYPE='%1'\n"
                          "ORDER BY DESCRIPTION COLLATE PL_PL")
        .arg(QLatin1String(kind));
}

// The KEY form names the row an update or delete looks for, the plain form the value of an insert.
// The plain name is also the key column of the employee lists.
const QString kKeyEmployee = QStringLiteral("KEYIDEMPLOYEE");
const QString kEmployee = QStringLiteral("IDEMPLOYEE");
} // namespace

const QList<TActionGroupDef>& ProjectActionGroups()
{
    // Built at the first call and kept, so the returned reference stays valid. Captions such as
    // "Notatki" occur for projects, groups and tasks alike, so an action can be told from its
    // caption only together with the title of its group.
    static const QList<TActionGroupDef> groups{
        {QStringLiteral(" Praca z grupami zadań "),
         {A::ActivateGroup, A::CloseGroup, A::CancelGroup, A::AddGroup, A::DeleteGroup, A::CopyGroup}},
        {QStringLiteral(" Praca z zadaniami"),
         {A::ActivateTask, A::CloseTask, A::CancelTask, A::AddTask, A::DeleteTask, A::CopyTask}},
        {QStringLiteral(" Edycja uzależniona od statusu grup zadań"),
         {A::EditGroupInPreparation, A::EditGroupActive, A::EditGroupFinished, A::EditGroupCancelled}},
        {QStringLiteral(" Edycja uzależniona od statusu zadania"),
         {A::EditTaskInPreparation, A::EditTaskActive, A::EditTaskFinished, A::EditTaskCancelled}},
        {QStringLiteral(" Edycja tabel dla projektów  "),
         {A::ProjectDetails, A::ProjectNotes, A::ProjectTerms, A::ProjectMeetings, A::ProjectProblems,
          A::ProjectProgress, A::ProjectMembers}},
        {QStringLiteral(" Edycja tabel dla grup zadań "),
         {A::GroupDetails, A::GroupNotes, A::GroupTerms, A::GroupMeetings, A::GroupProblems,
          A::GroupProgress}},
        {QStringLiteral(" Edycja tabel dla zadań  "),
         {A::TaskDetails, A::TaskNotes, A::TaskTerms, A::TaskMeetings, A::TaskProblems, A::TaskProgress,
          A::TaskWorkTime}},
        {QStringLiteral(" Edycja uzależniona od statusu projektu"),
         {A::EditProjectInPreparation, A::EditProjectActive, A::EditProjectFinished,
          A::EditProjectCancelled}},
    };
    return groups;
}

QString ProjectActionCaption(TProjectAction action)
{
    // Indexed by the number of the action, with an unused slot 0: number 1 is "Aktywowanie grupy
    // zadań", number 20 the notes of a project. A new action needs its caption at exactly its own
    // number, which is why the copy actions stand at the end and not beside their groups.
    static const char* const captions[kProjectActionCount + 1] = {
        "",
        "Aktywowanie grupy zadań",
        "Kończenie grupy zadań",
        "Anulowanie grupy zadań",
        "Dodawanie nowej grupy zadań",
        "Usuwanie istniejącej grupy zadań",
        "Edycja gdy grupa 'W przygotowaniu'",
        "Edycja gdy grupa 'Aktywna'",
        "Edycja gdy grupa 'Zakończona'",
        "Edycja gdy grupa 'Anulowana'",
        "Aktywowanie zadań",
        "Kończenie zadania",
        "Anulowanie zadania",
        "Dodawanie nowego zadania",
        "Usuwanie istniejącego zadania",
        "Edycja gdy zadanie 'W przygotowaniu'",
        "Edycja gdy zadanie 'Aktywne'",
        "Edycja gdy zadanie 'Zakończone'",
        "Edycja gdy zadanie 'Anulowane'",
        "Szczegóły projektu",
        "Notatki",
        "Terminarz",
        "Spotkania",
        "Zgłoszone problemy",
        "Postępy",
        "Członkowie projektu",
        "Szczegóły grupy zadań",
        "Notatki",
        "Terminarz",
        "Spotkania",
        "Zgłoszone problemy",
        "Postępy",
        "Szczegóły zadania",
        "Notatki",
        "Terminarz",
        "Spotkania",
        "Zgłoszone problemy",
        "Postępy",
        "Czas pracy",
        "Edycja gdy projekt 'W przygotowaniu'",
        "Edycja gdy projekt 'Aktywna'",
        "Edycja gdy projekt 'Zakończona'",
        "Edycja gdy projekt 'Anulowana'",
        "Kopiowanie grupy zadań",
        "Kopiowanie zadania",
    };
    const int n = static_cast<int>(action);
    // Numbers outside the table give an empty string instead of reading past the array.
    return n >= 1 && n <= kProjectActionCount ? QString::fromUtf8(captions[n]) : QString();
}

QStringList UserRightCaptions()
{
    // The order is tied to the numbers of TUserRight: UserRightAt turns position p into right p +
    // 1, so swapping two captions would grant the wrong right.
    return {QStringLiteral("Dostęp do swobodnej edycji rezerwacji zasobów"),
            QStringLiteral("Dostęp do rejestracji zleceń")};
}

TUserRight UserRightAt(int position)
{
    // A position outside the list, such as -1 when no row is selected, falls back to the first
    // right. With two captions, position 1 gives right 2, while -1 and 2 both give right 1.
    if (position < 0 || position >= UserRightCaptions().size())
        position = 0;
    return static_cast<TUserRight>(position + 1);
}

QString CheckAccountEntry(TAccountPress press, const QString& login, const QString& password)
{
    // Compared in upper case, so "Admin" and "aDmin" are refused as well. An empty result of this
    // function means that the entry is acceptable.
    if (login.toUpper() == QLatin1String("ADMIN"))
        return QStringLiteral("Słowo \"admin\" jest słowem zastrzeżonym i nie może być użyte jako nazwa "
                              "loginu dla użytkownika.");
    // An empty password is allowed when saving, because it means that the stored one stays. Saving
    // "jan" with no password passes; saving it with "ab", or adding it with no password, is
    // refused.
    const bool passwordChecked = press == TAccountPress::Add || !password.isEmpty();
    if (login.size() < 3 || (passwordChecked && password.size() < 3))
        return QStringLiteral("Nazwa login i hasło muszą składać się przynajmniej z trzech znaków.");
    return QString();
}

TRightsAdmin::TRightsAdmin(TmyDataBase& db) : m_db(db) {}

void TRightsAdmin::RegisterLists(TmyDataBase& db)
{
    // Flags from elsewhere may be null: whoever is not marked "T" is no manager.
    db.RegisterListQuery(QStringLiteral("DBFNoAdmins"),
                         employeeList(QStringLiteral("WHERE COALESCE(E.ISADMIN, "
                                                     "'N') <> 'T'")));
    // Together with the list above this splits the employees in two: "T" lands here, and any other
    // flag or null there.
    db.RegisterListQuery(QStringLiteral("DBFAdmins"), employeeList(QStringLiteral("WHERE E.ISADMIN = 'T'")));
    db.RegisterListQuery(QStringLiteral("DBFTeams"), dictionaryList("USRGR"));
    // EXISTS lists a person once and takes no columns from the membership table. The next query is
    // its exact negation, so an employee is either in the team or on offer for it.
    db.RegisterListQuery(QStringLiteral("DBFTeam"),
                         employeeList(QStringLiteral("WHERE EXISTS (SELECT 1 FROM USERSGROUPS G WHERE "
                                                     "G.IDEMPLOYEE = E.IDEMPLOYEE AND G.IDDICUSERGROUP = "
                                                     ":IDDICUSERGROUP)")));
    db.RegisterListQuery(QStringLiteral("DBFNoTeam"),
                         employeeList(QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM USERSGROUPS G WHERE "
                                                     "G.IDEMPLOYEE = E.IDEMPLOYEE AND G.IDDICUSERGROUP = "
                                                     ":IDDICUSERGROUP)")));
    db.RegisterListQuery(QStringLiteral("DBFRightsGroups"), dictionaryList("RIGGR"));
    db.RegisterListQuery(QStringLiteral("DBFTeamRights"),
                         QStringLiteral("SELECT ACTIONID\nFROM RIGHTSGROUPS\nWHERE IDDICRIGHTSGROUPS = "
                                        ":IDDICRIGHTSGROUPS"));
    db.RegisterListQuery(
        QStringLiteral("DBFUserRights"),
        employeeList(QStringLiteral("WHERE EXISTS (SELECT 1 FROM USERRIGHTS R WHERE "
                                    "R.IDEMPLOYEE = E.IDEMPLOYEE AND R.IDRIGHT = :IDRIGHT)")));
    db.RegisterListQuery(
        QStringLiteral("DBFNoUserRights"),
        employeeList(QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM USERRIGHTS R WHERE "
                                    "R.IDEMPLOYEE = E.IDEMPLOYEE AND R.IDRIGHT = :IDRIGHT)")));
    db.RegisterListQuery(QStringLiteral("DBFUsers"), employeeList(QString()));
    // The team members report reads this list too; a text it registered stays.
    TDataSet* members = db.dataSet(QStringLiteral("DBFTeamMembers"));
    // A dataset that exists but has a blank text counts as not registered yet and gets the query
    // below.
    if (!members || members->SQLText().trimmed().isEmpty())
        db.RegisterListQuery(
            QStringLiteral("DBFTeamMembers"),
            QStringLiteral(
                "SELECT E.IDEMPLOYEE, E.SURNAME, E.NAME, D.DESCRIPTION AS UNIT_O, E.EMAIL, E.PHONE\n"
                "FROM USERSGROUPS G JOIN EMPLOYEES E ON E.IDEMPLOYEE = G.IDEMPLOYEE\n"
                "LEFT JOIN DICTIONARY D ON D.IDDICTIONARY = E.UNIT\n"
                "WHERE G.IDDICUSERGROUP = :IDDICUSERGROUP\nORDER BY E.SURNAME COLLATE PL_PL, E.NAME COLLATE "
                "PL_PL"));
}

TDataSet* TRightsAdmin::list(const char* name) const
{
    // The result is passed on unchecked. openPair, GroupActions and CloseTeamLists use it
    // directly, so the names they ask for must have been registered.
    return m_db.dataSet(QLatin1String(name));
}

QString TRightsAdmin::KeyAt(const TDataSet* list, int row)
{
    // Without a list the key is an empty string.
    return list ? list->value(row, kEmployee).toString() : QString();
}

QList<TDictionaryItem> TRightsAdmin::dictionary(const char* name, qint64 siteCode)
{
    QList<TDictionaryItem> items;
    TDataSet* ds = list(name);
    // A failed read gives an empty list, which the caller cannot tell from an empty dictionary.
    if (!m_db.OpenList(ds, siteCode))
        return items;
    items.reserve(ds->RecordCount());
    for (int r = 0; r < ds->RecordCount(); ++r)
        items.append(TDictionaryItem{ds->value(r, 0).toInt(), ds->value(r, 1).toString()});
    // The rows have been copied into items, so the dataset need not stay open.
    ds->Close();
    return items;
}

QList<TDictionaryItem> TRightsAdmin::Teams()
{
    return dictionary("DBFTeams", kTeamCode);
}

QList<TDictionaryItem> TRightsAdmin::RightsGroups()
{
    return dictionary("DBFRightsGroups", kActionInsertCode);
}

// Opens the two halves of a choice: those without the property and those with it. Both take the
// same parameter value, otherwise the halves would not complement each other.
bool TRightsAdmin::openPair(const char* without, const char* with, const QString& param,
                            const QVariant& value, qint64 siteCode)
{
    bool ok = true;
    for (const char* name : {without, with}) {
        TDataSet* ds = list(name);
        // The managers' lists have no parameter and come with an empty name.
        if (!param.isEmpty())
            ds->setParam(param, value);
        // OpenList stands before ok on purpose: the other way round, a failure of the first list
        // would skip the second. If the first fails and the second opens, the result is still
        // false.
        ok = m_db.OpenList(ds, siteCode) && ok;
    }
    return ok;
}

bool TRightsAdmin::OpenManagers()
{
    return openPair("DBFNoAdmins", "DBFAdmins", QString(), QVariant(), kManagersCode);
}

bool TRightsAdmin::OpenTeam(int team)
{
    return openPair("DBFNoTeam", "DBFTeam", QStringLiteral("IDDICUSERGROUP"), team, kTeamCode);
}

bool TRightsAdmin::OpenUserRight(TUserRight r)
{
    return openPair("DBFNoUserRights", "DBFUserRights", QStringLiteral("IDRIGHT"), static_cast<int>(r),
                    kUserRightsCode);
}

bool TRightsAdmin::OpenAllEmployees()
{
    return m_db.OpenList(list("DBFUsers"), kAccountLoadCode);
}

void TRightsAdmin::CloseTeamLists()
{
    // Closes the pair that OpenTeam opened; it stays open until then so that its rows can be
    // shown.
    list("DBFNoTeam")->Close();
    list("DBFTeam")->Close();
}

std::optional<QSet<int>> TRightsAdmin::GroupActions(int group)
{
    TDataSet* ds = list("DBFTeamRights");
    ds->setParam(QStringLiteral("IDDICRIGHTSGROUPS"), group);
    // No value means that the read failed, while an empty set means that the group has no actions
    // granted. A caller that mixed them up would show a failed read as missing rights.
    if (!m_db.OpenList(ds, kActionInsertCode))
        return std::nullopt;
    QSet<int> actions;
    for (int r = 0; r < ds->RecordCount(); ++r)
        actions.insert(ds->value(r, 0).toInt());
    ds->Close();
    return actions;
}

bool TRightsAdmin::runOverEmployees(qint64 siteCode, const QString& sql, const QVariantMap& fixed,
                                    const QStringList& employees, const QString& existsSql)
{
    // Nothing selected counts as success and starts no unit of work.
    if (employees.isEmpty())
        return true;
    // One unit covers the whole selection, so an error thrown on ends the press for everybody in
    // it. Example with three people, the second already in the team: the first is inserted, the
    // second raises a unique violation and is skipped once its row is seen, the third is inserted,
    // and the result is true.
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::Write, siteCode, [&](TUnit& u) {
        // One prepared statement for the whole press.
        TDbStatement& q = u.statement(sql);
        TDbStatement* exists = existsSql.isEmpty() ? nullptr : &u.statement(existsSql);
        // The fixed values are set once, outside the loop over the employees. The check query gets
        // them as well, so it must use the same parameter names as the main statement.
        for (auto it = fixed.constBegin(); it != fixed.constEnd(); ++it) {
            q.setParam(it.key(), it.value());
            if (exists)
                exists->setParam(it.key(), it.value());
        }
        // Update and delete templates look for the employee by the KEY name, inserts fill the
        // plain one. Asking the statement lets one routine serve them all.
        const QString param = q.paramNames().contains(kKeyEmployee) ? kKeyEmployee : kEmployee;
        for (const QString& employee : employees) {
            q.setString(param, employee);
            try {
                q.execute();
            } catch (const TDbError& e) {
                // Callers without a check query pass an empty existsSql, and for them a duplicate
                // is an error like any other.
                if (!exists || !e.isUniqueViolation())
                    throw;
                // Firebird has undone only this statement. A row another workstation
                // has committed is skipped and the press goes on; one it still holds
                // may yet be rolled back, so the press waits for it like for a lock.
                exists->setString(kEmployee, employee);
                RequireCommittedRow(*exists, e);
            }
        }
    });
    return r.ok();
}

// Decides what a unique violation means. If the row can be seen, it is there for good and the
// caller goes on; if the count is 0, another transaction still holds it, and the error is thrown
// again as a lock conflict with the original message and code.
void TRightsAdmin::RequireCommittedRow(TDbStatement& exists, const TDbError& duplicate)
{
    exists.execute();
    const bool seen = exists.fetch() && exists.value(0).toInt() > 0;
    // Closed before the decision, so the statement is free for the next employee whichever way
    // this ends.
    exists.close();
    if (!seen)
        throw TDbError(duplicate.message(), kLockConflictSqlCode, duplicate.gdsCode());
}

bool TRightsAdmin::SetManagers(const QStringList& employees, bool manager)
{
    // An update cannot collide with a row added elsewhere, so no check query is passed. Removing a
    // manager writes "N" and not null.
    return runOverEmployees(
        kManagersCode, m_db.statementTemplate(QStringLiteral("DBFUAdmins"))->UpdateSQL,
        {{QStringLiteral("ISADMIN"), manager ? QStringLiteral("T") : QStringLiteral("N")}}, employees,
        QString());
}

bool TRightsAdmin::AddToTeam(int team, const QStringList& employees)
{
    // The check query repeats the parameter IDDICUSERGROUP of the fixed values, because
    // runOverEmployees sets these on both statements.
    return runOverEmployees(
        kTeamCode, m_db.statementTemplate(QStringLiteral("DBFUTeam"))->InsertSQL,
        {{QStringLiteral("IDDICUSERGROUP"), team}}, employees,
        QStringLiteral("SELECT COUNT(*) FROM USERSGROUPS WHERE IDDICUSERGROUP=:IDDICUSERGROUP "
                       "AND IDEMPLOYEE=:IDEMPLOYEE"));
}

bool TRightsAdmin::RemoveFromTeam(int team, const QStringList& employees)
{
    // Deleting a membership that is already gone affects no rows and raises no error, so two
    // people removing the same employee both succeed.
    return runOverEmployees(kTeamCode, m_db.statementTemplate(QStringLiteral("DBFUTeam"))->DeleteSQL,
                            {{QStringLiteral("KEYIDDICUSERGROUP"), team}}, employees, QString());
}

bool TRightsAdmin::GrantUserRight(TUserRight right, const QStringList& employees)
{
    // The right is stored as the number of the enum, the same one OpenUserRight filters by;
    // renumbering TUserRight would change what existing rows grant.
    return runOverEmployees(kUserRightsCode,
                            m_db.statementTemplate(QStringLiteral("DBFUUserRights"))->InsertSQL,
                            {{QStringLiteral("IDRIGHT"), static_cast<int>(right)}}, employees,
                            QStringLiteral("SELECT COUNT(*) FROM USERRIGHTS WHERE IDRIGHT=:IDRIGHT "
                                           "AND IDEMPLOYEE=:IDEMPLOYEE"));
}

bool TRightsAdmin::RevokeUserRight(TUserRight right, const QStringList& employees)
{
    // The delete looks for KEYIDRIGHT where the insert fills IDRIGHT. As with teams, revoking a
    // right the employee no longer has is no error.
    return runOverEmployees(kUserRightsCode,
                            m_db.statementTemplate(QStringLiteral("DBFUUserRights"))->DeleteSQL,
                            {{QStringLiteral("KEYIDRIGHT"), static_cast<int>(right)}}, employees, QString());
}

bool TRightsAdmin::SetGroupAction(int group, int action, bool granted)
{
    const TStatementTemplate* t = m_db.statementTemplate(QStringLiteral("DBFUTeamRights"));
    // Granting and revoking carry different codes, so a reported failure shows which of the two
    // went wrong.
    const qint64 code = granted ? kActionInsertCode : kActionDeleteCode;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::Write, code, [&](TUnit& u) {
        if (!granted) {
            // Revoking needs no duplicate handling: a missing row just means that there is nothing
            // to delete.
            u.execute(t->DeleteSQL, {{QStringLiteral("KEYIDDICRIGHTSGROUPS"), group},
                                     {QStringLiteral("KEYACTIONID"), action}});
            return;
        }
        const QVariantMap row{{QStringLiteral("IDDICRIGHTSGROUPS"), group},
                              {QStringLiteral("ACTIONID"), action}};
        try {
            u.execute(t->InsertSQL, row);
        } catch (const TDbError& e) {
            // Handled as in runOverEmployees, but for a single row: a committed duplicate means
            // that the action is already granted and counts as success, while one not yet
            // committed becomes a lock conflict.
            if (!e.isUniqueViolation())
                throw;
            // granted a moment ago elsewhere: nothing to say once that is committed
            TDbStatement& exists =
                u.statement(QStringLiteral("SELECT COUNT(*) FROM RIGHTSGROUPS WHERE "
                                           "IDDICRIGHTSGROUPS=:IDDICRIGHTSGROUPS AND ACTIONID=:ACTIONID"));
            exists.setInteger(QStringLiteral("IDDICRIGHTSGROUPS"), group);
            exists.setInteger(QStringLiteral("ACTIONID"), action);
            RequireCommittedRow(exists, e);
        }
    });
    return r.ok();
}

// Three outcomes have to be kept apart: no value when the read failed, exists == false when the
// employee has no account, and a filled account otherwise.
std::optional<TAccount> TRightsAdmin::LoadAccount(const QString& employee)
{
    TAccount account;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, kAccountLoadCode, [&](TUnit& u) {
        // Reset inside the unit, so that a repeated run does not keep the login from an earlier
        // attempt.
        account = TAccount{};
        // The password stays in the database: the window never shows it.
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT LOGIN, ISACTIVE FROM USERS WHERE IDEMPLOYEE=:IDEMPLOYEE"),
                      {{kEmployee, employee}});
        if (q.fetch()) {
            account.exists = true;
            account.login = q.value(0).toString();
            // Anything but "T", null included, reads as inactive.
            account.active = q.value(1).toString() == QLatin1String("T");
        }
        q.close();
    });
    if (!r)
        return std::nullopt;
    return account;
}

namespace
{
// The stored form of a new password; empty (and the user told) when hashing failed.
QString protectedPassword(const QString& password)
{
    const QString hashed = HashPassword(password);
    if (hashed.isEmpty())
        ShowInfo(kInfo, QStringLiteral("Nie udało się zapisać hasła. Spróbuj ponownie."));
    return hashed;
}

// Writes the letters that LoadAccount compares with, so both sides must change together.
QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("N");
}
} // namespace

bool TRightsAdmin::AddAccount(const QString& employee, const QString& login, const QString& password,
                              bool active, TAccount* shown)
{
    // Emptied first, so that after a refusal the caller does not go on showing an earlier account.
    if (shown)
        *shown = TAccount{};
    const QString message = CheckAccountEntry(TAccountPress::Add, login, password);
    if (!message.isEmpty()) {
        ShowInfo(kInfo, message);
        return false;
    }
    // Hashing with argon2 is slow by design, so it is done before the unit of work and keeps no
    // transaction open meanwhile.
    const QString hashed = protectedPassword(password);
    if (hashed.isEmpty())
        return false;
    TUnitOptions options;
    options.siteCode = kAccountWriteCode;
    // Reporting is switched off because a duplicate is answered below in words the user can act
    // on. Other failures are passed to ReportUnitFailure by hand.
    options.report = false;
    const TWorkResult r = RunUnitOfWork(m_db, options, [&](TUnit& u) {
        u.execute(m_db.statementTemplate(QStringLiteral("DBFUUsers"))->InsertSQL,
                  {{QStringLiteral("LOGIN"), login},
                   {kEmployee, employee},
                   {QStringLiteral("PWD"), hashed},
                   {QStringLiteral("ISACTIVE"), flag(active)}});
    });
    if (!r) {
        if (r.status != TWorkStatus::Failed || !r.error.isUniqueViolation()) {
            ReportUnitFailure(r, kAccountWriteCode);
            return false;
        }
        // Either the employee has an account now or the login is someone else's.
        const std::optional<TAccount> now = LoadAccount(employee);
        // The second look tells the two causes apart. An existing account is shown to the user as
        // it now stands; no account means that the login is taken. If this read fails too, the
        // cause stays unknown and neither message appears.
        if (now && now->exists) {
            ShowInfo(kInfo, QStringLiteral("Przed momentem ktoś inny dodał użytkownikowi konto."));
            if (shown)
                *shown = *now;
        } else if (now) {
            ShowInfo(kInfo, kLoginTaken);
        }
        return false;
    }
    // Read back from the database, so the window shows what was stored. If the read fails, shown
    // is an empty account while the result is still true, because the insert has succeeded.
    if (shown)
        *shown = LoadAccount(employee).value_or(TAccount{});
    return true;
}

bool TRightsAdmin::SaveAccount(const QString& employee, const QString& login, const QString& password,
                               bool active)
{
    const QString message = CheckAccountEntry(TAccountPress::Save, login, password);
    if (!message.isEmpty()) {
        ShowInfo(kInfo, message);
        return false;
    }
    QString hashed;
    // hashed stays empty when no new password was typed, and the unit below takes that as the sign
    // to leave the stored one. A failed hashing must therefore stop here, or it would pass for "no
    // change".
    if (!password.isEmpty()) {
        hashed = protectedPassword(password);
        if (hashed.isEmpty())
            return false;
    }
    TUnitOptions options;
    options.siteCode = kAccountWriteCode;
    options.report = false;
    // Declared outside the lambda because the number of changed rows is needed after the unit has
    // ended.
    int rows = 0;
    const TWorkResult r = RunUnitOfWork(m_db, options, [&](TUnit& u) {
        QVariantMap params{{QStringLiteral("LOGIN"), login},
                           {QStringLiteral("ISACTIVE"), flag(active)},
                           {kKeyEmployee, employee}};
        QString sql;
        if (hashed.isEmpty()) {
            // An empty password field keeps the stored password.
            sql = QStringLiteral(
                "UPDATE USERS SET LOGIN=:LOGIN, ISACTIVE=:ISACTIVE WHERE IDEMPLOYEE=:KEYIDEMPLOYEE");
        } else {
            sql = m_db.statementTemplate(QStringLiteral("DBFUUsers"))->UpdateSQL;
            // Bound only together with the template, as the short statement above has no PWD
            // parameter.
            params.insert(QStringLiteral("PWD"), hashed);
        }
        rows = u.execute(sql, params).rowsAffected();
    });
    if (!r) {
        // The row is found by employee and its key is not changed, so a duplicate here points to
        // the login. Saving an unchanged login does not collide with itself.
        if (r.status == TWorkStatus::Failed && r.error.isUniqueViolation())
            ShowInfo(kInfo, kLoginTaken);
        else
            ReportUnitFailure(r, kAccountWriteCode);
        return false;
    }
    // An update that finds no row is no database error. Without this test, saving an account
    // deleted meanwhile would look successful.
    if (rows == 0) {
        ShowInfo(kInfo, QStringLiteral("Konto użytkownika zostało w międzyczasie usunięte."));
        return false;
    }
    return true;
}

bool TRightsAdmin::DeleteAccount(const QString& employee)
{
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::Write, kAccountDeleteCode, [&](TUnit& u) {
        // The affected rows are not counted, so deleting an account that is already gone also
        // returns true.
        u.execute(m_db.statementTemplate(QStringLiteral("DBFUUsers"))->DeleteSQL, {{kKeyEmployee, employee}});
    });
    return r.ok();
}
