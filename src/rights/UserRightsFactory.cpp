/*
 * Signs a user in against the database and then answers what that user may do, from cached
 * memberships and program switches plus queries run on demand. LogIn comes first, because it
 * clears the session and sets the employee key by which memberships and program rights are looked
 * up; LoadMemberships and LoadGlobalParams then fill the caches that the later checks read.
 * Administrators and managers pass the right checks before any query is made. Database work goes
 * through RunUnitOfWork, and a right check whose unit fails answers no. EvaluateNodeRights
 * combines these checks into the set of buttons enabled for one project, group or task.
 */
#include "UserRightsFactory.h"
#include "DataBase.h"
#include "PasswordHash.h"

#include <QHash>

namespace
{
const QString kAdminRow = QStringLiteral("admin");

// Row key of a numeric switch, without padding: 8 gives "GLOBALPARAM8". It shares the "GLOBAL"
// prefix with the text rows, which lets LoadGlobalParams fetch both kinds with one query.
QString paramId(int n)
{
    return QStringLiteral("GLOBALPARAM") + QString::number(n);
}
QString stringParamId(int n)
{
    return QStringLiteral("GLOBALSTRINGPARAM") + QString::number(n);
}

// Reads the stored administrator password inside the running unit.
QString readAdminPassword(TUnit& u)
{
    TDbStatement& q = u.execute(QStringLiteral("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID=:ID"),
                                {{QStringLiteral("ID"), kAdminRow}});
    // Stays empty when the row is missing or its SVALUE is null, so callers cannot tell these
    // cases from an empty stored value.
    QString stored;
    if (q.fetch())
        stored = q.value(0).toString();
    q.close();
    return stored;
}

// Expects a value that HashPassword has already processed. Being an UPDATE, it relies on the admin
// row existing and does not create one.
void storeAdminPassword(TUnit& u, const QString& hashed)
{
    u.execute(QStringLiteral("UPDATE SYSTEMPARAMS SET SVALUE=:SVALUE WHERE ID=:ID"),
              {{QStringLiteral("SVALUE"), hashed}, {QStringLiteral("ID"), kAdminRow}});
}
} // namespace

QString GlobalParamName(TGlobalSwitch which)
{
    const int n = static_cast<int>(which);
    // The empty entry at index 0 lets the switch number index the table directly: 1 gives
    // "RCPONCLOSE", while 0 or 20 fails the range check and gives an empty string. A new switch
    // needs its name here at the same position and a higher upper bound below.
    static const char* const names[] = {"",
                                        "RCPONCLOSE",
                                        "SHOWPREPAREDPROJECTS",
                                        "ALLOWCHANGEASSIGNEDTOTASK",
                                        "ALLOWSTATUSMANUALEDIT",
                                        "ALLOWRCPMANUALEDIT",
                                        "ALLOWEMPLOYEESEDIT",
                                        "ALLOWDICTIONARYEDIT",
                                        "ALLOWRIGHTSCHANGES",
                                        "ALLOWREPORTS",
                                        "ALLOWSCHEDULER",
                                        "ALLOWEMAILDEF",
                                        "ALLOWSENDEMAIL",
                                        "ALLOWUSERRECURENCYSTATUS",
                                        "ALLOWUSERNOTASSIGNEDTASK",
                                        "ADDUSERIDTONEWTASK",
                                        "ALLOWEMPLOYEEMOVETOARCHIVE",
                                        "ALLOWEMPLOYEEACCESSTOARCHIVE",
                                        "ALLOWEMPLOYEEMOVEFROMARCHIVE",
                                        "ALLOWEMPLOYEEMODIFYALLTODO"};
    return n >= 1 && n <= 19 ? QString::fromLatin1(names[n]) : QString();
}

TUserRightsFactory::TUserRightsFactory(TmyDataBase& db) : m_db(db) {}

void TUserRightsFactory::Clear()
{
    m_login.clear();
    m_employeeKey.clear();
    m_displayName.clear();
    m_builtInAdmin = false;
    m_manager = false;
    m_memberProjects.clear();
    m_memberGroups.clear();
}

// True only when the password was verified. On false, *dbError separates a failed database unit
// (true) from a rejected login (false); callers that don't need the difference may pass null. The
// session is cleared first and filled only after verification, so a failed attempt also ends the
// previous session.
bool TUserRightsFactory::LogIn(const QString& login, const QString& password, bool* dbError)
{
    Clear();
    if (dbError)
        *dbError = false;
    bool verified = false;
    // The comparison is case-sensitive: "admin" takes the password from SYSTEMPARAMS, while
    // "Admin" is looked up in USERS like an employee login.
    if (login == QLatin1String("admin")) {
        const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, 131739, [&](TUnit& u) {
            const QString stored = readAdminPassword(u);
            bool wasPlain = false;
            verified = VerifyPassword(stored, password, &wasPlain);
            // A password still stored in plain form is replaced by its hash at the first
            // successful login, inside the same unit as the check. If hashing returns nothing, the
            // stored value is kept and the login still succeeds.
            if (verified && wasPlain) {
                const QString hashed = HashPassword(password);
                if (!hashed.isEmpty())
                    storeAdminPassword(u, hashed);
            }
        });
        if (!r) {
            if (dbError)
                *dbError = true;
            return false;
        }
        if (!verified)
            return false;
        m_builtInAdmin = true;
        m_manager = true;
        m_login = QStringLiteral("ADMIN");
        // This login is not looked up among the employees, so it carries a fixed key instead of an
        // IDEMPLOYEE.
        m_employeeKey = QStringLiteral("-");
        m_displayName = QStringLiteral("Administrator");
        return true;
    }
    QString id, surname, name;
    bool isAdmin = false;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, 131801, [&](TUnit& u) {
        // A unit can run again after a lock conflict, so the result of an earlier run must not
        // survive into one that finds no row.
        verified = false;
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT U.IDEMPLOYEE AS ID,SURNAME,NAME, ISADMIN, U.PWD AS PWD "
                                     "FROM USERS AS U, EMPLOYEES AS E "
                                     "WHERE U.IDEMPLOYEE=E.IDEMPLOYEE AND U.ISACTIVE=\"T\" "
                                     "AND U.LOGIN=:LOGIN"),
                      {{QStringLiteral("LOGIN"), login}});
        // No row means an unknown login, an inactive account or an account without a matching
        // EMPLOYEES row; verified stays false, so the caller sees the same answer as for a wrong
        // password.
        if (!q.fetch())
            return;
        id = q.value(QStringLiteral("ID")).toString();
        surname = q.value(QStringLiteral("SURNAME")).toString();
        name = q.value(QStringLiteral("NAME")).toString();
        isAdmin = q.value(QStringLiteral("ISADMIN")).toString() == QLatin1String("T");
        const QString stored = q.value(QStringLiteral("PWD")).toString();
        q.close();
        bool wasPlain = false;
        verified = VerifyPassword(stored, password, &wasPlain);
        if (verified && wasPlain) {
            const QString hashed = HashPassword(password);
            if (!hashed.isEmpty())
                u.execute(QStringLiteral("UPDATE USERS SET PWD=:PWD WHERE LOGIN=:LOGIN"),
                          {{QStringLiteral("PWD"), hashed}, {QStringLiteral("LOGIN"), login}});
        }
    });
    if (!r) {
        if (dbError)
            *dbError = true;
        Clear();
        return false;
    }
    if (!verified)
        return false;
    m_login = login;
    m_employeeKey = id;
    m_displayName = EmployeeDisplayName(name, surname, id);
    m_manager = isAdmin;
    return true;
}

// Returns 0 when changed, 1 for a wrong old password, 2 for a new one under 3 characters, 3 when
// the repetition differs, 4 when the unit failed and 5 when the new one is too long. The first
// failing check decides: "ab" repeated as "abc" gives 3, not 2.
int TUserRightsFactory::ChangeAdminPassword(const QString& oldPassword, const QString& newPassword,
                                            const QString& repeated)
{
    // the login window takes 20 characters: a longer password could never be typed
    if (newPassword.size() > kMaxPasswordLength)
        return 5;
    int answer = 0;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, 132053, [&](TUnit& u) {
        if (!VerifyPassword(readAdminPassword(u), oldPassword))
            answer = 1;
        else if (newPassword != repeated)
            answer = 3;
        else if (newPassword.size() < 3)
            answer = 2;
        else
            answer = 0;
        if (answer != 0)
            return; // nothing written
        const QString hashed = HashPassword(newPassword);
        // Throwing fails the unit, so the caller gets 4; a plain return here would report 0
        // although nothing was stored.
        if (hashed.isEmpty())
            throw TDbError(QStringLiteral("Nie udało się zabezpieczyć hasła"));
        storeAdminPassword(u, hashed);
    });
    return r ? answer : 4;
}

// Fills two parallel lists: entry i of m_memberGroups is the rights group held in project i of
// m_memberProjects. Both must always be appended together, since HasProjectRight uses a position
// found in one to read the other. Needs the employee key set by LogIn.
void TUserRightsFactory::LoadMemberships()
{
    m_memberProjects.clear();
    m_memberGroups.clear();
    RunUnitOfWork(m_db, TUnitRole::AdHoc, 371337, [&](TUnit& u) {
        // Cleared again inside the unit because a repeated run would otherwise append its rows
        // after those of the interrupted one.
        m_memberProjects.clear();
        m_memberGroups.clear();
        TDbStatement& q = u.execute(
            QStringLiteral(
                "SELECT IDPROJECT, IDDICRIGHTSGROUPS FROM PROJMEMBERS WHERE IDEMPLOYEE=:IDEMPLOYEE"),
            {{QStringLiteral("IDEMPLOYEE"), m_employeeKey}});
        while (q.fetch()) {
            m_memberProjects << QString::number(q.value(0).toLongLong());
            const QVariant g = q.value(1);
            // A membership without a rights group is kept as -1, so the project still counts in
            // IsProjectMember and the lists stay aligned.
            m_memberGroups << (g.isNull() ? -1 : g.toInt());
        }
    });
}

bool TUserRightsFactory::IsProjectMember(int projectKey) const
{
    return IsAdminOrManager() || m_memberProjects.contains(QString::number(projectKey));
}

// Membership comes from the cache, but the group's actions are queried on each call, so a changed
// group takes effect at once while a changed membership waits for LoadMemberships. Non-members and
// database errors get false.
bool TUserRightsFactory::HasProjectRight(int projectKey, TProjectAction action)
{
    if (IsAdminOrManager())
        return true;
    const qsizetype pos = m_memberProjects.indexOf(QString::number(projectKey));
    if (pos < 0)
        return false;
    bool allowed = false;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, 411853, [&](TUnit& u) {
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT COUNT(*) FROM RIGHTSGROUPS "
                                     "WHERE IDDICRIGHTSGROUPS=:IDDICRIGHTSGROUPS AND ACTIONID=:ACTIONID"),
                      {{QStringLiteral("IDDICRIGHTSGROUPS"), m_memberGroups.at(pos)},
                       {QStringLiteral("ACTIONID"), static_cast<int>(action)}});
        allowed = q.fetch() && q.value(0).toInt() > 0;
    });
    return r && allowed;
}

// Fills the switch and text caches and creates rows that are missing, with 0 or an empty text. The
// setters only update existing rows, so they depend on this having run against the database.
void TUserRightsFactory::LoadGlobalParams()
{
    RunUnitOfWork(m_db, TUnitRole::AdHoc, 371355, [&](TUnit& u) {
        // All switch and text rows in one read; the missing ones are created below.
        QHash<QString, QPair<QVariant, QVariant>> stored;
        TDbStatement& q = u.execute(
            QStringLiteral("SELECT ID, IVALUE, SVALUE FROM SYSTEMPARAMS WHERE ID STARTING WITH \"GLOBAL\""));
        while (q.fetch())
            stored.insert(q.value(0).toString(), {q.value(1), q.value(2)});
        // Creates a missing row. Another workstation logging in at the same moment may
        // have created it first: its row stands and its value is read.
        auto create = [&u](const QString& id, const QString& column, const QVariant& value) -> QVariant {
            try {
                // A column name cannot be a bound parameter, so it is put into the SQL text; the
                // callers below pass only the literals IVALUE and SVALUE.
                u.execute(
                    QStringLiteral("INSERT INTO SYSTEMPARAMS (ID, %1) VALUES (:ID, :VALUE)").arg(column),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("VALUE"), value}});
                return value;
            } catch (const TDbError& e) {
                // Only a duplicate key is handled here; other errors go on to the unit and fail
                // it.
                if (!e.isUniqueViolation())
                    throw;
                TDbStatement& r =
                    u.execute(QStringLiteral("SELECT %1 FROM SYSTEMPARAMS WHERE ID=:ID").arg(column),
                              {{QStringLiteral("ID"), id}});
                return r.fetch() ? r.value(0) : value;
            }
        };
        for (int n = 1; n <= kGlobalParams; ++n) {
            const auto it = stored.constFind(paramId(n));
            m_params[n] = it != stored.cend() ? it->first.toInt()
                                              : create(paramId(n), QStringLiteral("IVALUE"), 0).toInt();
        }
        for (int n = 1; n <= kGlobalStringParams; ++n) {
            const auto it = stored.constFind(stringParamId(n));
            m_sparams[n] =
                (it != stored.cend() ? it->second
                                     : create(stringParamId(n), QStringLiteral("SVALUE"), QString()))
                    .toString()
                    .left(255);
        }
    });
}

// The cache changes only after the unit succeeded, so a failed write leaves the old value in
// force. A number outside the range returns false without touching the database.
bool TUserRightsFactory::SetGlobalParam(TGlobalSwitch which, int value)
{
    const int n = static_cast<int>(which);
    if (n < 1 || n > kGlobalParams)
        return false;
    if (!RunUnitOfWork(m_db, TUnitRole::AdHoc, 371410, [&](TUnit& u) {
            u.execute(QStringLiteral("UPDATE SYSTEMPARAMS SET IVALUE=:IVALUE WHERE ID=:ID"),
                      {{QStringLiteral("IVALUE"), value}, {QStringLiteral("ID"), paramId(n)}});
        }))
        return false;
    m_params[n] = value;
    return true;
}

int TUserRightsFactory::GetGlobalParam(TGlobalSwitch which) const
{
    const int n = static_cast<int>(which);
    return n >= 1 && n <= kGlobalParams ? m_params[n] : 0;
}

// Only the value 1 allows. RcpOnClose also uses 2, so that switch should be read through
// GetGlobalParam instead.
bool TUserRightsFactory::IsAllowed(TGlobalSwitch n) const
{
    return IsAdminOrManager() || GetGlobalParam(n) == 1;
}

bool TUserRightsFactory::SetGlobalStringParam(TGlobalText which, const QString& text)
{
    const int n = static_cast<int>(which);
    if (n < 1 || n > kGlobalStringParams)
        return false;
    if (!RunUnitOfWork(m_db, TUnitRole::AdHoc, 982200, [&](TUnit& u) {
            u.execute(QStringLiteral("UPDATE SYSTEMPARAMS SET SVALUE=:SVALUE WHERE ID=:ID"),
                      {{QStringLiteral("SVALUE"), text}, {QStringLiteral("ID"), stringParamId(n)}});
        }))
        return false;
    // Cut to the same 255 characters as in LoadGlobalParams, so the cached text is the same before
    // and after a reload.
    m_sparams[n] = text.left(255);
    return true;
}

QString TUserRightsFactory::GetGlobalStringParam(TGlobalText which) const
{
    const int n = static_cast<int>(which);
    return n >= 1 && n <= kGlobalStringParams ? m_sparams[n] : QString();
}

bool TUserRightsFactory::HasUserRight(TUserRight right)
{
    if (IsAdminOrManager())
        return true;
    bool allowed = false;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, 251111, [&](TUnit& u) {
        TDbStatement& q = u.execute(
            QStringLiteral(
                "SELECT COUNT(*) FROM USERRIGHTS WHERE IDRIGHT=:IDRIGHT AND IDEMPLOYEE=:IDEMPLOYEE"),
            {{QStringLiteral("IDRIGHT"), static_cast<int>(right)},
             {QStringLiteral("IDEMPLOYEE"), m_employeeKey}});
        allowed = q.fetch() && q.value(0).toInt() > 0;
    });
    return r && allowed;
}

// A button flag missing from this chain keeps its default whatever is passed, so a new flag must
// be added here for administrators to get it.
TRecordButtons TRecordButtons::all(bool on)
{
    TRecordButtons b;
    b.details = b.notes = b.members = b.terms = b.meetings = b.problems = b.progress = b.workStartStop =
        b.workEditDelete = on;
    return b;
}

// Two stages: the edit gate for the element's status must be granted first, and without it every
// button stays off, details included. Then each button asks for its own action. Flags a level does
// not set stay false, such as members on a task or work time on a project.
TRecordButtons EvaluateNodeRights(TUserRightsFactory& rights, const TNodeRightsInput& node)
{
    if (rights.IsAdminOrManager())
        return TRecordButtons::all(true);
    TRecordButtons b = TRecordButtons::all(false);
    if (!node.hasNode)
        return b;
    // The gate action for the status of the page's element; other statuses pass.
    static const TProjectAction gateInPreparation[3] = {TProjectAction::EditProjectInPreparation,
                                                        TProjectAction::EditGroupInPreparation,
                                                        TProjectAction::EditTaskInPreparation};
    // Must precede the gate lookup, because level indexes a three-entry table.
    if (node.level < 0 || node.level > 2)
        return b;
    // The gate is the level's first gate plus the distance of the status from InPreparation: for a
    // task one status further, 15 + 1 = 16, EditTaskActive.
    if (IsKnownStatus(node.status) &&
        !rights.HasProjectRight(node.projectKey, EditGateFor(gateInPreparation[node.level], node.status)))
        return b;
    using A = TProjectAction;
    auto has = [&](A action) { return rights.HasProjectRight(node.projectKey, action); };
    switch (node.level) {
    case 0:
        b.details = has(A::ProjectDetails);
        b.notes = has(A::ProjectNotes);
        b.members = has(A::ProjectMembers);
        b.terms = has(A::ProjectTerms);
        b.meetings = has(A::ProjectMeetings);
        b.problems = has(A::ProjectProblems);
        b.progress = has(A::ProjectProgress);
        break;
    case 1:
        b.details = has(A::GroupDetails);
        b.notes = has(A::GroupNotes);
        b.terms = has(A::GroupTerms);
        b.meetings = has(A::GroupMeetings);
        b.problems = has(A::GroupProblems);
        b.progress = has(A::GroupProgress);
        break;
    case 2:
        b.details = has(A::TaskDetails);
        b.notes = has(A::TaskNotes);
        b.workStartStop = has(A::TaskWorkTime);
        // Editing work entries needs both the group's work time action and the program-wide
        // switch; starting and stopping needs only the action.
        b.workEditDelete = b.workStartStop && rights.IsAllowed(TGlobalSwitch::AllowRcpManualEdit);
        b.terms = has(A::TaskTerms);
        b.meetings = has(A::TaskMeetings);
        b.problems = has(A::TaskProblems);
        b.progress = has(A::TaskProgress);
        break;
    }
    return b;
}

// First name comes before surname, and the blank before the closing bracket is part of the text:
// "A", "B", "E1" gives "A B (nr ewid. E1 )".
QString EmployeeDisplayName(const QString& name, const QString& surname, const QString& id)
{
    return name + u' ' + surname + QStringLiteral(" (nr ewid. ") + id + QStringLiteral(" )");
}
