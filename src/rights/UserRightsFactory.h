#pragma once
#include "RightsNames.h"

#include <QString>
#include <QStringList>

#include <array>

class TmyDataBase;

// Who is logged in and every rights question of the organizer.
class TUserRightsFactory
{
public:
    explicit TUserRightsFactory(TmyDataBase& db);

    // --- identity
    QString Login() const { return m_login; }
    QString EmployeeKey() const { return m_employeeKey; } // "-" for the built-in administrator
    QString DisplayName() const { return m_displayName; }
    bool IsBuiltInAdmin() const { return m_builtInAdmin; }
    bool IsManager() const { return m_manager; }
    bool IsAdminOrManager() const { return m_builtInAdmin || m_manager; }
    void Clear();

    // true on success; a database error is reported (131739 / 131801) and gives false
    // with *dbError set.
    bool LogIn(const QString& login, const QString& password, bool* dbError = nullptr);
    // 0 changed, 1 old password wrong, 2 new shorter than 3, 3 repeated differs, 4 database error,
    // 5 new longer than kMaxPasswordLength (nothing is asked of the database)
    int ChangeAdminPassword(const QString& oldPassword, const QString& newPassword, const QString& repeated);

    // --- memberships
    void LoadMemberships();
    bool IsProjectMember(int projectKey) const;
    bool HasProjectRight(int projectKey, TProjectAction action); // asked of the database at every call
    const QStringList& MemberProjects() const { return m_memberProjects; }

    // --- program-wide switches and texts
    void LoadGlobalParams();
    bool SetGlobalParam(TGlobalSwitch n, int value);
    int GetGlobalParam(TGlobalSwitch n) const;
    bool IsAllowed(TGlobalSwitch n) const;
    bool SetGlobalStringParam(TGlobalText n, const QString& text);
    QString GetGlobalStringParam(TGlobalText n) const;
    bool HasUserRight(TUserRight right);

    static constexpr int kGlobalParams = 19;
    static constexpr int kMaxPasswordLength = 20; // what the login window takes
    static constexpr int kGlobalStringParams = 9;

private:
    TmyDataBase& m_db;
    QString m_login;
    QString m_employeeKey;
    QString m_displayName;
    bool m_builtInAdmin = false;
    bool m_manager = false;
    QStringList m_memberProjects;                  // decimal keys
    QList<int> m_memberGroups;                     // rights group of the membership at the same position
    std::array<int, kGlobalParams + 1> m_params{}; // 1-based
    std::array<QString, kGlobalStringParams + 1> m_sparams{}; // 1-based
};

// An employee as the status bar names the logged-in user: "Jan Kowalski (nr ewid. E1 )".
QString EmployeeDisplayName(const QString& name, const QString& surname, const QString& id);

// Names of the switches as the option window knows them (RCPONCLOSE, SHOWPREPAREDPROJECTS, ...).
QString GlobalParamName(TGlobalSwitch n);

// Which record buttons a tree node allows: the evaluation behind ApplyNodeRights.
struct TNodeRightsInput {
    bool hasNode = false;
    int level = 0;      // 0 project page, 1 task group page, 2 task page
    int status = 0;     // a TStatus as stored
    int projectKey = 0; // the project the node belongs to
};
struct TRecordButtons {
    bool details = false; // save and cancel of the detail page
    bool notes = false;
    bool members = false;
    bool terms = false;
    bool meetings = false;
    bool problems = false;
    bool progress = false;
    bool workStartStop = false;
    bool workEditDelete = false;
    bool operator==(const TRecordButtons&) const = default;
    static TRecordButtons all(bool on);
};
TRecordButtons EvaluateNodeRights(TUserRightsFactory& rights, const TNodeRightsInput& node);
