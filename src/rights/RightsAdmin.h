#pragma once
// Who may do what, as the administrator sets it: managers, teams, the actions of the
// project rights groups, the two program rights and the login accounts. Each press
// is one unit of work; the lists are re-read after it, so they show what is stored.
//
//   TRightsAdmin admin(db);                 // RegisterLists(db) ran at start
//   admin.OpenManagers();                   // DBFNoAdmins, DBFAdmins
//   admin.SetManagers({"E1", "E2"}, true);  // one transaction for both
#include "RightsNames.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class TmyDataBase;
class TDataSet;
class TDbError;
class TDbStatement;

// The action boxes of a project rights group: eight group boxes, each with a
// switch-all box over exactly its members.
struct TActionGroupDef {
    QString title; // the group box title as shown, blanks included
    QList<TProjectAction> members;
};
const QList<TActionGroupDef>& ProjectActionGroups();
QString ProjectActionCaption(TProjectAction action);

// The program rights in pick-list order: position + 1 is the stored IDRIGHT.
QStringList UserRightCaptions();
TUserRight UserRightAt(int position); // a position outside the list gives the first right

struct TDictionaryItem {
    int key = 0;
    QString description;
};

// A login account as the window shows it; the stored password never leaves the database.
struct TAccount {
    bool exists = false;
    QString login;
    bool active = true;
    bool operator==(const TAccount&) const = default;
};

enum class TAccountPress { Add, Save };

// The checks of "Dodaj" and "Zapisz" in their order: empty when the entry may be
// written, else the message to show.
QString CheckAccountEntry(TAccountPress press, const QString& login, const QString& password);

class TRightsAdmin
{
public:
    // Site codes of the database-error reports.
    static constexpr qint64 kManagersCode = 911917;
    static constexpr qint64 kTeamCode = 672213;
    static constexpr qint64 kActionInsertCode = 671820;
    static constexpr qint64 kActionDeleteCode = 671822;
    static constexpr qint64 kUserRightsCode = 251051;
    static constexpr qint64 kAccountLoadCode = 662054;
    static constexpr qint64 kAccountWriteCode = 662121;
    static constexpr qint64 kAccountDeleteCode = 662211;
    static constexpr qint64 kTeamMembersCode = 762043;
    static constexpr int kMaxLoginLength = 20; // USERS.LOGIN

    explicit TRightsAdmin(TmyDataBase& db);

    // Gives the lists of this window their queries (once, at start).
    static void RegisterLists(TmyDataBase& db);

    // --- pick lists, ordered by description; empty on a database error (reported)
    QList<TDictionaryItem> Teams();
    QList<TDictionaryItem> RightsGroups();

    // --- employee lists: IDEMPLOYEE and NAME_O "surname name (number)", ordered by
    // surname, first name and number. False when the database failed (reported).
    bool OpenManagers();              // DBFNoAdmins (flag not "T", null included), DBFAdmins
    bool OpenTeam(int team);          // DBFNoTeam, DBFTeam
    bool OpenUserRight(TUserRight r); // DBFNoUserRights, DBFUserRights
    bool OpenAllEmployees();          // DBFUsers
    void CloseTeamLists();            // no team: both lists empty
    TDataSet* list(const char* name) const;
    static QString KeyAt(const TDataSet* list, int row);
    // The ACTIONIDs a rights group grants, read by one query; no value on a database error.
    std::optional<QSet<int>> GroupActions(int group);

    // --- presses; nothing selected writes nothing. True when committed.
    bool SetManagers(const QStringList& employees, bool manager);
    bool AddToTeam(int team, const QStringList& employees); // rows already there are skipped
    bool RemoveFromTeam(int team, const QStringList& employees);
    bool SetGroupAction(int group, int action, bool granted); // its own transaction
    bool GrantUserRight(TUserRight r, const QStringList& employees);
    bool RevokeUserRight(TUserRight r, const QStringList& employees);

    // --- accounts. Messages go to the user here; a database error is reported.
    std::optional<TAccount> LoadAccount(const QString& employee);
    // *shown receives the account to show afterwards (another workstation's when it
    // added one a moment ago). True when the account was written.
    bool AddAccount(const QString& employee, const QString& login, const QString& password, bool active,
                    TAccount* shown = nullptr);
    // An empty password keeps the stored one.
    bool SaveAccount(const QString& employee, const QString& login, const QString& password, bool active);
    bool DeleteAccount(const QString& employee);

private:
    // existsSql (empty: none) counts the row of one employee: an insert that meets a
    // duplicate is skipped when that row is committed.
    bool runOverEmployees(qint64 siteCode, const QString& sql, const QVariantMap& fixed,
                          const QStringList& employees, const QString& existsSql);
    // A duplicate whose row is not committed yet (another workstation still holds it)
    // is raised as a lock conflict, so the unit waits and runs again.
    static void RequireCommittedRow(TDbStatement& exists, const TDbError& duplicate);
    static constexpr int kLockConflictSqlCode = -913;
    bool openPair(const char* without, const char* with, const QString& param, const QVariant& value,
                  qint64 siteCode);
    QList<TDictionaryItem> dictionary(const char* list, qint64 siteCode);
    TmyDataBase& m_db;
};
