#pragma once
// The project tree as data: the nodes built from the tree query, the visibility
// rules, the status filter, the project order and the expansion memory. The
// widgets of ui/ only show what this holds.
#include "Domain.h"
#include "ProjectTreeRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <vector>

class TmyDataBase;
class TUserRightsFactory;

enum TNodeLevel { kLevelProject = 0, kLevelGroup = 1, kLevelTask = 2 };

// What each node carries. The own key alone identifies a node: projects, groups
// and tasks share one key family.
struct TNodeData {
    int key = 0;
    int projectKey = 0;
    int groupKey = 0; // 0 on a project
    int taskKey = 0;  // 0 on projects and groups
    int status = 0;   // a TStatus as stored
    int level = 0;    // TNodeLevel
};

struct TTreeNode {
    TNodeData data;
    QString text;
    int parent = -1;       // index into the node list, -1 for a project
    int row = 0;           // position among its parent's children
    QList<int> children;   // node indexes
    bool expanded = false; // kept in step with the view
};

// Twelve "hide" flags: level × status.
struct TTreeStatusFilter {
    std::array<bool, 12> hide{};
    bool hidden(int level, int status) const
    {
        return level >= 0 && level <= 2 && IsKnownStatus(status) && hide[level * 4 + status - 1];
    }
    void set(int level, int status, bool on) { hide[level * 4 + status - 1] = on; }
    bool any() const
    {
        for (bool b : hide)
            if (b)
                return true;
        return false;
    }
    void clear() { hide.fill(false); }
    bool operator==(const TTreeStatusFilter&) const = default;
};

// The five project orders of the filter dialog: 0 none, 1 name, 2 start date,
// 3 end date, 4 deadline. Gives the column for the ORDER BY line (empty for none).
QString ProjectSortColumn(int choice);

// Who looks at the tree, with what the visibility rules ask of the rights.
struct TTreeViewer {
    bool adminOrManager = false;
    bool showPrepared = false;    // switch 2 (or admin/manager)
    bool allowUnassigned = false; // switch 14 (or admin/manager)
    QString employeeKey;
    QSet<int> memberProjects;
    static TTreeViewer FromRights(const TUserRightsFactory& rights);
    bool operator==(const TTreeViewer&) const = default;
};

// Which elements a tree shows: its status filter and its viewer's rights. The tree
// applies it to every row it builds; the deadline check applies the same rule to its
// own rows when no tree has read the tree query yet (a log-in does not read it).
struct TTreeMembership {
    TTreeStatusFilter filter;
    TTreeViewer viewer;
    bool projectShown(int key, int status) const
    {
        if (filter.hidden(kLevelProject, status))
            return false;
        if (status == TStatus::InPreparation && !viewer.showPrepared)
            return false;
        return viewer.adminOrManager || viewer.memberProjects.contains(key);
    }
    // Under a project that is shown.
    bool groupShown(int status) const { return !filter.hidden(kLevelGroup, status); }
    // Under a group that is shown.
    bool taskShown(int status, const QString& employee) const
    {
        if (filter.hidden(kLevelTask, status))
            return false;
        if (viewer.adminOrManager)
            return true;
        return employee == viewer.employeeKey || (employee.isEmpty() && viewer.allowUnassigned);
    }
};

// Node texts and icons.
struct TTreeTextOptions {
    bool addEmployeeToTaskName = true; // dodajUseraDoNazwyTask
};
// "name (surname name)" for a task when the option is on.
QString TaskNodeText(const QString& name, const QString& employeeName, bool addEmployee);
// Index into the twelve icons: status-1 for projects, +3 for groups, +7 for tasks.
int NodeIconIndex(int level, int status);

// Registers the query texts of the tree and of the detail tabs with the data module.
void RegisterProjectQueries(TmyDataBase& db);

class TProjectTree
{
public:
    TProjectTree(TmyDataBase& db, TUserRightsFactory& rights);

    TTreeStatusFilter& statusFilter() { return m_filter; }
    const TTreeStatusFilter& statusFilter() const { return m_filter; }
    void setStatusFilter(const TTreeStatusFilter& f) { m_filter = f; }
    // The sort is a state of the data module's tree query (shared by both trees).
    void setSortChoice(int choice);
    int sortChoice() const;
    TTreeTextOptions& textOptions() { return m_textOptions; }

    // Clears the status filter (what binding a tree to its view does).
    void Attach();
    // Reads the tree query and builds the nodes. False when the query failed
    // (reported with 202053); the tree is then empty.
    bool Rebuild();
    // Builds the nodes from rows read before (shared with other trees); generation
    // names that reading for IsBuiltFrom.
    void Build(const TProjectTreeRows& rows, int generation = -1);
    // The nodes came from that reading, for the same viewer and status filter.
    bool IsBuiltFrom(int generation) const;
    // The rule Build applies now: this tree's status filter and the rights logged in.
    TTreeMembership Membership() const;
    // Drops every node (log-out).
    void Clear();

    // --- look-ups
    int nodeCount() const { return int(m_nodes.size()); }
    const TTreeNode& node(int index) const { return m_nodes[size_t(index)]; }
    TTreeNode& node(int index) { return m_nodes[size_t(index)]; }
    const QList<int>& topLevel() const { return m_topLevel; }
    bool ContainsKey(int key) const { return m_byKey.contains(key); }
    int FindByKey(int key) const { return m_byKey.value(key, -1); } // node index or -1
    // Node indexes in tree order (depth first), and a node's place in it.
    const std::vector<int>& treeOrder() const;
    int treeOrderIndex(int nodeIndex) const;

    // Expansion memory: the view reports what the user opens and closes.
    void setExpanded(int nodeIndex, bool on);
    QSet<int> expandedKeys() const;
    void setExpandedKeysForNextRebuild(const QSet<int>& keys) { m_pendingExpanded = keys; }

    // The search of TfFindItem: from position p (tree order) to the end, the first
    // node whose level is searched and whose text contains the phrase, regardless
    // of case. Returns the node index, or -1 (and *p past the end).
    int FindNext(const QString& phrase, const std::array<bool, 3>& levels, int* p) const;

    // Set while Rebuild runs (selection changes are ignored meanwhile).
    bool rebuilding() const { return m_rebuilding; }

private:
    int addNode(const TNodeData& d, const QString& text, int parent);

    TmyDataBase& m_db;
    TUserRightsFactory& m_rights;
    TTreeStatusFilter m_filter;
    TTreeTextOptions m_textOptions;
    std::vector<TTreeNode> m_nodes;
    QString m_textStore; // of the rows the nodes were built from: task texts refer to it
    QList<int> m_topLevel;
    QHash<int, int> m_byKey;
    QSet<int> m_pendingExpanded;
    mutable std::vector<int> m_order;
    mutable std::vector<int> m_orderIndex;
    mutable bool m_orderValid = false;
    bool m_rebuilding = false;
    int m_builtGeneration = -1;
    TTreeViewer m_builtViewer;
    TTreeStatusFilter m_builtFilter;
};
