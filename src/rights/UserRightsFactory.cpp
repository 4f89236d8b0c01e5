#include "UserRightsFactory.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "PasswordHash.h"

#include <QHash>

namespace {
const QString kAdminRow = QStringLiteral("admin");

QString paramId(int n)
{
    return QStringLiteral("GLOBALPARAM") + QString::number(n);
}
QString stringParamId(int n)
{
    return QStringLiteral("GLOBALSTRINGPARAM") + QString::number(n);
}

// Reads the stored administrator password inside the running transaction.
QString readAdminPassword(TDbStatement& q)
{
    q.setSQL(QStringLiteral("SELECT SVALUE FROM SYSTEMPARAMS WHERE ID=:ID"));
    q.setString(QStringLiteral("ID"), kAdminRow);
    q.execute();
    QString stored;
    if (q.fetch())
        stored = q.value(0).toString();
    q.close();
    return stored;
}

void storeAdminPassword(TDbStatement& q, const QString& hashed)
{
    q.setSQL(QStringLiteral("UPDATE SYSTEMPARAMS SET SVALUE=:SVALUE WHERE ID=:ID"));
    q.setString(QStringLiteral("SVALUE"), hashed);
    q.setString(QStringLiteral("ID"), kAdminRow);
    q.execute();
}
} // namespace

QString GlobalParamName(int n)
{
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

bool TUserRightsFactory::LogIn(const QString& login, const QString& password, bool* dbError)
{
    Clear();
    if (dbError)
        *dbError = false;
    TDbStatement& q = m_db.mySQL;
    if (login == QLatin1String("admin")) {
        try {
            TTransactionGuard tr(m_db.DBFMySqlTransaction);
            const QString stored = readAdminPassword(q);
            bool wasPlain = false;
            if (!VerifyPassword(stored, password, &wasPlain))
                return false;
            if (wasPlain) {
                const QString hashed = HashPassword(password);
                if (!hashed.isEmpty())
                    storeAdminPassword(q, hashed);
            }
            tr.commit();
        } catch (const TDbError& e) {
            ReportError(e.message(), 131739);
            if (dbError)
                *dbError = true;
            return false;
        }
        m_builtInAdmin = true;
        m_manager = true;
        m_login = QStringLiteral("ADMIN");
        m_employeeKey = QStringLiteral("-");
        m_displayName = QStringLiteral("Administrator");
        return true;
    }
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        q.setSQL(QStringLiteral("SELECT U.IDEMPLOYEE AS ID,SURNAME,NAME, ISADMIN, U.PWD AS PWD "
                                "FROM USERS AS U, EMPLOYEES AS E "
                                "WHERE U.IDEMPLOYEE=E.IDEMPLOYEE AND U.ISACTIVE=\"T\" AND U.LOGIN=:LOGIN"));
        q.setString(QStringLiteral("LOGIN"), login);
        q.execute();
        if (!q.fetch()) {
            q.close();
            return false;
        }
        const QString id = q.value(QStringLiteral("ID")).toString();
        const QString surname = q.value(QStringLiteral("SURNAME")).toString();
        const QString name = q.value(QStringLiteral("NAME")).toString();
        const bool isAdmin = q.value(QStringLiteral("ISADMIN")).toString() == QLatin1String("T");
        const QString stored = q.value(QStringLiteral("PWD")).toString();
        q.close();
        bool wasPlain = false;
        if (!VerifyPassword(stored, password, &wasPlain))
            return false;
        if (wasPlain) {
            const QString hashed = HashPassword(password);
            if (!hashed.isEmpty()) {
                q.setSQL(QStringLiteral("UPDATE USERS SET PWD=:PWD WHERE LOGIN=:LOGIN"));
                q.setString(QStringLiteral("PWD"), hashed);
                q.setString(QStringLiteral("LOGIN"), login);
                q.execute();
            }
        }
        tr.commit();
        m_login = login;
        m_employeeKey = id;
        m_displayName = name + u' ' + surname + QStringLiteral(" (nr ewid. ") + id + QStringLiteral(" )");
        m_manager = isAdmin;
        return true;
    } catch (const TDbError& e) {
        ReportError(e.message(), 131801);
        if (dbError)
            *dbError = true;
        Clear();
        return false;
    }
}

int TUserRightsFactory::ChangeAdminPassword(const QString& oldPassword, const QString& newPassword,
                                            const QString& repeated)
{
    // the login window takes 20 characters: a longer password could never be typed
    if (newPassword.size() > kMaxPasswordLength)
        return 5;
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        TDbStatement& q = m_db.mySQL;
        if (!VerifyPassword(readAdminPassword(q), oldPassword))
            return 1;
        if (newPassword != repeated)
            return 3;
        if (newPassword.size() < 3)
            return 2;
        const QString hashed = HashPassword(newPassword);
        if (hashed.isEmpty())
            throw TDbError(QStringLiteral("Nie udało się zabezpieczyć hasła"));
        storeAdminPassword(q, hashed);
        tr.commit();
        return 0;
    } catch (const TDbError& e) {
        ReportError(e.message(), 132053);
        return 4;
    }
}

void TUserRightsFactory::LoadMemberships()
{
    m_memberProjects.clear();
    m_memberGroups.clear();
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        TDbStatement& q = m_db.mySQL;
        q.setSQL(QStringLiteral("SELECT IDPROJECT, IDDICRIGHTSGROUPS FROM PROJMEMBERS WHERE IDEMPLOYEE=:IDEMPLOYEE"));
        q.setString(QStringLiteral("IDEMPLOYEE"), m_employeeKey);
        q.execute();
        while (q.fetch()) {
            m_memberProjects << QString::number(q.value(0).toLongLong());
            const QVariant g = q.value(1);
            m_memberGroups << (g.isNull() ? -1 : g.toInt());
        }
        q.close();
        tr.commit();
    } catch (const TDbError& e) {
        ReportError(e.message(), 371337);
    }
}

bool TUserRightsFactory::IsProjectMember(int projectKey) const
{
    return IsAdminOrManager() || m_memberProjects.contains(QString::number(projectKey));
}

bool TUserRightsFactory::HasProjectRight(int projectKey, int action)
{
    if (IsAdminOrManager())
        return true;
    const qsizetype pos = m_memberProjects.indexOf(QString::number(projectKey));
    if (pos < 0)
        return false;
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        TDbStatement& q = m_db.mySQL;
        q.setSQL(QStringLiteral("SELECT COUNT(*) FROM RIGHTSGROUPS WHERE IDDICRIGHTSGROUPS=:IDDICRIGHTSGROUPS "
                                "AND ACTIONID=:ACTIONID"));
        q.setInteger(QStringLiteral("IDDICRIGHTSGROUPS"), m_memberGroups.at(pos));
        q.setInteger(QStringLiteral("ACTIONID"), action);
        q.execute();
        const bool allowed = q.fetch() && q.value(0).toInt() > 0;
        q.close();
        tr.commit();
        return allowed;
    } catch (const TDbError& e) {
        ReportError(e.message(), 411853);
        return false;
    }
}

void TUserRightsFactory::LoadGlobalParams()
{
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        TDbStatement& q = m_db.mySQL;
        // All switch and text rows in one read; the missing ones are created below.
        QHash<QString, QPair<QVariant, QVariant>> stored;
        q.setSQL(QStringLiteral("SELECT ID, IVALUE, SVALUE FROM SYSTEMPARAMS WHERE ID STARTING WITH \"GLOBAL\""));
        q.execute();
        while (q.fetch())
            stored.insert(q.value(0).toString(), {q.value(1), q.value(2)});
        q.close();
        for (int n = 1; n <= kGlobalParams; ++n) {
            const auto it = stored.constFind(paramId(n));
            m_params[n] = it != stored.cend() ? it->first.toInt() : 0;
            if (it == stored.cend()) {
                q.setSQL(QStringLiteral("INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES (:ID, 0)"));
                q.setString(QStringLiteral("ID"), paramId(n));
                q.execute();
            }
        }
        for (int n = 1; n <= kGlobalStringParams; ++n) {
            const auto it = stored.constFind(stringParamId(n));
            m_sparams[n] = it != stored.cend() ? it->second.toString().left(255) : QString();
            if (it == stored.cend()) {
                q.setSQL(QStringLiteral("INSERT INTO SYSTEMPARAMS (ID, SVALUE) VALUES (:ID, :SVALUE)"));
                q.setString(QStringLiteral("ID"), stringParamId(n));
                q.setString(QStringLiteral("SVALUE"), QString());
                q.execute();
            }
        }
        tr.commit();
    } catch (const TDbError& e) {
        ReportError(e.message(), 371355);
    }
}

bool TUserRightsFactory::SetGlobalParam(int n, int value)
{
    if (n < 1 || n > kGlobalParams)
        return false;
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        TDbStatement& q = m_db.mySQL;
        q.setSQL(QStringLiteral("UPDATE SYSTEMPARAMS SET IVALUE=:IVALUE WHERE ID=:ID"));
        q.setInteger(QStringLiteral("IVALUE"), value);
        q.setString(QStringLiteral("ID"), paramId(n));
        q.execute();
        tr.commit();
        m_params[n] = value;
        return true;
    } catch (const TDbError& e) {
        ReportError(e.message(), 371410);
        return false;
    }
}

int TUserRightsFactory::GetGlobalParam(int n) const
{
    return n >= 1 && n <= kGlobalParams ? m_params[n] : 0;
}

bool TUserRightsFactory::IsAllowed(int n) const
{
    return IsAdminOrManager() || GetGlobalParam(n) == 1;
}

bool TUserRightsFactory::SetGlobalStringParam(int n, const QString& text)
{
    if (n < 1 || n > kGlobalStringParams)
        return false;
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        TDbStatement& q = m_db.mySQL;
        q.setSQL(QStringLiteral("UPDATE SYSTEMPARAMS SET SVALUE=:SVALUE WHERE ID=:ID"));
        q.setString(QStringLiteral("SVALUE"), text);
        q.setString(QStringLiteral("ID"), stringParamId(n));
        q.execute();
        tr.commit();
        m_sparams[n] = text.left(255);
        return true;
    } catch (const TDbError& e) {
        ReportError(e.message(), 982200);
        return false;
    }
}

QString TUserRightsFactory::GetGlobalStringParam(int n) const
{
    return n >= 1 && n <= kGlobalStringParams ? m_sparams[n] : QString();
}

bool TUserRightsFactory::HasUserRight(int right)
{
    if (IsAdminOrManager())
        return true;
    try {
        TTransactionGuard tr(m_db.DBFMySqlTransaction);
        TDbStatement& q = m_db.mySQL;
        q.setSQL(QStringLiteral("SELECT COUNT(*) FROM USERRIGHTS WHERE IDRIGHT=:IDRIGHT AND IDEMPLOYEE=:IDEMPLOYEE"));
        q.setInteger(QStringLiteral("IDRIGHT"), right);
        q.setString(QStringLiteral("IDEMPLOYEE"), m_employeeKey);
        q.execute();
        const bool allowed = q.fetch() && q.value(0).toInt() > 0;
        q.close();
        tr.commit();
        return allowed;
    } catch (const TDbError& e) {
        ReportError(e.message(), 251111);
        return false;
    }
}

TRecordButtons TRecordButtons::all(bool on)
{
    TRecordButtons b;
    b.details = b.notes = b.members = b.terms = b.meetings = b.problems = b.progress = b.workStartStop =
        b.workEditDelete = on;
    return b;
}

TRecordButtons EvaluateNodeRights(TUserRightsFactory& rights, const TNodeRightsInput& node)
{
    if (rights.IsAdminOrManager())
        return TRecordButtons::all(true);
    TRecordButtons b = TRecordButtons::all(false);
    if (!node.hasNode)
        return b;
    // The gate action for the status of the page's element; other statuses pass.
    static const int gateBase[3] = {39, 6, 15};
    if (node.level < 0 || node.level > 2)
        return b;
    if (node.status >= 1 && node.status <= 4 &&
        !rights.HasProjectRight(node.projectKey, gateBase[node.level] + node.status - 1))
        return b;
    auto has = [&](int action) { return rights.HasProjectRight(node.projectKey, action); };
    switch (node.level) {
    case 0:
        b.details = has(19);
        b.notes = has(20);
        b.members = has(25);
        b.terms = has(21);
        b.meetings = has(22);
        b.problems = has(23);
        b.progress = has(24);
        break;
    case 1:
        b.details = has(26);
        b.notes = has(27);
        b.terms = has(28);
        b.meetings = has(29);
        b.problems = has(30);
        b.progress = has(31);
        break;
    case 2:
        b.details = has(32);
        b.notes = has(33);
        b.workStartStop = has(38);
        b.workEditDelete = b.workStartStop && rights.IsAllowed(5);
        b.terms = has(34);
        b.meetings = has(35);
        b.problems = has(36);
        b.progress = has(37);
        break;
    }
    return b;
}
