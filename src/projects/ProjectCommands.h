#pragma once
// The commands of the tree that change the database: adding elements, the status
// machine ("Aktywuj", "Zakończ", "Anuluj", a status for a whole subtree) and the
// deletes. Each command asks its question through the messenger, runs as one unit
// of work that is all or nothing, and reports a failure with its site code.
#include "ProjectTree.h"

#include <QList>
#include <QString>

class TmyDataBase;
class TUserRightsFactory;
class TUnit;
struct ProgramOptions;

enum class TCommandResult {
    Done,      // committed
    Cancelled, // the user said no, or there was nothing to do
    Failed,    // rolled back and reported
};

// Site codes of the commands.
namespace ProjectCodes
{
constexpr qint64 AddProject = 291456;
constexpr qint64 AddGroup = 291457;
constexpr qint64 AddTask = 291458;
constexpr qint64 ActivateProject = 352010;
constexpr qint64 ActivateGroup = 352015;
constexpr qint64 ActivateTask = 352020;
constexpr qint64 CloseTask = 352023;
constexpr qint64 CloseGroup = 352028;
constexpr qint64 CloseProject = 352036;
constexpr qint64 CancelTask = 352046;
constexpr qint64 CancelGroup = 352045;
constexpr qint64 CancelProject = 352044;
constexpr qint64 SubtreeProject = 291935;
constexpr qint64 SubtreeGroup = 391936;
constexpr qint64 SubtreeTask = 291937;
constexpr qint64 DeleteTask = 291904;
constexpr qint64 DeleteGroup = 291908;
constexpr qint64 DeleteProject = 291555;
constexpr qint64 DeleteOutside = 251935;
} // namespace ProjectCodes

class TProjectCommands
{
public:
    TProjectCommands(TmyDataBase& db, TUserRightsFactory& rights, const ProgramOptions& options);

    // Adding: asks for the name (Prompt) and inserts the element with status 1.
    // Returns the new key, 0 when cancelled or refused, -1 on a database error.
    int AddProject();
    int AddGroup(const TNodeData& selected); // a project or group node
    int AddTask(const TNodeData& selected);  // a group or task node

    TCommandResult Activate(const TNodeData& node);
    TCommandResult Close(const TNodeData& node);
    TCommandResult Cancel(const TNodeData& node);
    // "Zmień status dla potomnych" after the dialog: asks (when the option says so)
    // and sets the status on the subtree.
    TCommandResult ChangeSubtreeStatus(const TNodeData& node, int status, bool onlyChildren);
    // Deletes the element of the node's level, with its children.
    TCommandResult Delete(const TNodeData& node);
    // The statements of that delete, inside the unit of work the caller runs (records stay).
    void DeleteStatements(TUnit& u, const TNodeData& node);

    // The two side effects, inside the unit of work the caller runs.
    // Return false with the error text set; the caller then fails its unit, which rolls back.
    // level: whose terms they are (the error text names it).
    bool DeactivateTerms(TUnit& u, int level, const QList<int>& keys, QString* error);
    bool EndRunningWork(TUnit& u, const QList<int>& taskKeys, QString* error);

private:
    bool confirm(const QString& text, bool onlyWithOption);
    int insertElement(int level, const TNodeData& parent, const QString& name);
    void exec(TUnit& u, const QString& sql, const QList<QPair<QString, QVariant>>& params = {});
    QList<int> keys(TUnit& u, const QString& sql, int key);
    // Raise TDbError with the prefixed text of their step.
    void deactivateOrThrow(TUnit& u, int level, const QList<int>& keys);
    void endWorkOrThrow(TUnit& u, const QList<int>& taskKeys);
    void stopSubtree(TUnit& u, const TNodeData& n);

    TmyDataBase& m_db;
    TUserRightsFactory& m_rights;
    const ProgramOptions& m_options;
};
