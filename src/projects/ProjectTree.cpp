/*
 * Turns the flat rows of the tree query into linked nodes and answers questions about them.
 * Rebuild fetches rows of its own and passes them to Build, while other callers can give Build
 * rows that several trees share. Build filters each row through the membership rule, adds parents
 * before children and restores the expansion by key. Nodes refer to each other by index into one
 * vector, so an index holds only until the next Clear or Build. Tree order is worked out on first
 * use and kept until the nodes are dropped.
 */
#include "ProjectTree.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "UserRightsFactory.h"

namespace
{
const QString kTreeList = QStringLiteral("DBFProjectsTree");
} // namespace

// sortChoice turns a column back into its number by comparing with these strings, so each choice
// needs a column of its own.
QString ProjectSortColumn(int choice)
{
    switch (choice) {
    case 1:
        return QStringLiteral("P.NAME");
    case 2:
        return QStringLiteral("P.STARTDATE");
    case 3:
        return QStringLiteral("P.ENDDATE");
    case 4:
        return QStringLiteral("P.DEATHLINE");
    default:
        return QString();
    }
}

// Takes a snapshot of the rights; Build keeps it, and IsBuiltFrom compares it with a new one to
// notice changed rights or memberships.
TTreeViewer TTreeViewer::FromRights(const TUserRightsFactory& rights)
{
    TTreeViewer v;
    v.adminOrManager = rights.IsAdminOrManager();
    v.showPrepared = rights.IsAllowed(TGlobalSwitch::ShowPreparedProjects);
    v.allowUnassigned = rights.IsAllowed(TGlobalSwitch::AllowUserNotAssignedTask);
    v.employeeKey = rights.EmployeeKey();
    for (const QString& p : rights.MemberProjects())
        v.memberProjects.insert(p.toInt());
    return v;
}

QString TaskNodeText(const QString& name, const QString& employeeName, bool addEmployee)
{
    if (!addEmployee)
        return name;
    // TProjectTreeRows::Fetch writes this same shape straight into its text store, so both must
    // change together.
    return name + QStringLiteral(" (") + employeeName + u')';
}

int NodeIconIndex(int level, int status)
{
    // An unknown status takes the icon of a project, group or task in preparation, which keeps the
    // index within the level's four icons.
    if (!IsKnownStatus(status))
        status = ToInt(TStatus::InPreparation);
    // four icons per level, in the order of the statuses
    const int inLevel = status - ToInt(TStatus::InPreparation);
    switch (level) {
    case kLevelProject:
        return inLevel;
    case kLevelGroup:
        return kStatusCount + inLevel;
    default:
        return 2 * kStatusCount + inLevel;
    }
}

void RegisterProjectQueries(TmyDataBase& db)
{
    db.RegisterListQuery(kTreeList, TreeQueryText());
    db.RegisterListQuery(QStringLiteral("DBFProject"),
                         QStringLiteral("SELECT * FROM PROJECTS\nWHERE IDPROJECT=:KEYIDPROJECT"));
    db.RegisterListQuery(QStringLiteral("DBFMTask"),
                         QStringLiteral("SELECT M.*, P.NAME AS PNAME\nFROM MASTERTASKS AS M\n"
                                        "LEFT JOIN PROJECTS AS P ON P.IDPROJECT=M.IDPROJECT\n"
                                        "WHERE M.IDMASTERTASK=:KEYIDMASTERTASK"));
    db.RegisterListQuery(QStringLiteral("DBFTask"),
                         QStringLiteral("SELECT T.*, P.NAME AS PNAME, M.NAME AS MNAME\nFROM TASKS AS T\n"
                                        "LEFT JOIN MASTERTASKS AS M ON M.IDMASTERTASK=T.IDMASTERTASK\n"
                                        "LEFT JOIN PROJECTS AS P ON P.IDPROJECT=T.IDPROJECT\n"
                                        "WHERE T.IDTASK=:KEYIDTASK"));
}

TProjectTree::TProjectTree(TmyDataBase& db, TUserRightsFactory& rights) : m_db(db), m_rights(rights)
{
    // The last fixed line of the query, its WHERE, has index 20, so a text of fewer than 21 lines
    // is not the full query. A second tree on the same data module finds it registered already.
    if (!m_db.dataSet(kTreeList) || m_db.dataSet(kTreeList)->SQL.size() < 21)
        RegisterProjectQueries(m_db);
}

void TProjectTree::Attach()
{
    m_filter.clear();
}

void TProjectTree::setSortChoice(int choice)
{
    m_db.SetSort(kTreeList, ProjectSortColumn(choice), true);
}

int TProjectTree::sortChoice() const
{
    // The choice is read back from the shared query and not from a member, so an order set through
    // another tree shows here too.
    const TSlottedList* s = m_db.slottedList(kTreeList);
    if (!s)
        return 0;
    for (int i = 1; i <= 4; ++i)
        if (s->sortColumns == ProjectSortColumn(i))
            return i;
    return 0;
}

void TProjectTree::Clear()
{
    // With -1 here IsBuiltFrom matches no reading. The pending expansion keys are not touched:
    // Build and Rebuild take care of them.
    m_builtGeneration = -1;
    m_nodes.clear();
    m_textStore.clear(); // no node refers to it any more
    m_topLevel.clear();
    m_byKey.clear();
    // The order vectors keep their old contents; this flag alone makes treeOrder fill them again.
    m_orderValid = false;
}

int TProjectTree::addNode(const TNodeData& d, const QString& text, int parent)
{
    const int index = int(m_nodes.size());
    TTreeNode n;
    n.data = d;
    n.text = text;
    n.parent = parent;
    // This reference may point into m_nodes, so it must be used before the push_back below, which
    // can move the nodes.
    QList<int>& siblings = parent < 0 ? m_topLevel : m_nodes[size_t(parent)].children;
    // Taken before the append, so the first child gets row 0.
    n.row = int(siblings.size());
    siblings.append(index);
    m_nodes.push_back(std::move(n));
    m_byKey.insert(d.key, index); // one node per key: elements are found again, never added twice
    return index;
}

bool TProjectTree::Rebuild()
{
    TProjectTreeRows rows;
    if (!rows.Fetch(m_db, m_textOptions.addEmployeeToTaskName)) {
        m_pendingExpanded.clear();
        Clear();
        return false;
    }
    // No generation is passed, so a tree built this way never counts as built from a shared
    // reading.
    Build(rows);
    return true;
}

bool TProjectTree::IsBuiltFrom(int generation) const
{
    // The test for a negative number is needed because a cleared tree holds -1, and -1 would
    // otherwise match it.
    return generation >= 0 && generation == m_builtGeneration && m_filter == m_builtFilter &&
           TTreeViewer::FromRights(m_rights) == m_builtViewer;
}

TTreeMembership TProjectTree::Membership() const
{
    return {m_filter, TTreeViewer::FromRights(m_rights)};
}

void TProjectTree::Build(const TProjectTreeRows& rows, int generation)
{
    m_rebuilding = true;
    // Collected before Clear drops the nodes, and as keys, because node indexes change with each
    // build.
    QSet<int> expanded = expandedKeys();
    expanded.unite(m_pendingExpanded);
    m_pendingExpanded.clear();
    Clear();

    const TTreeMembership rule = Membership();
    const TTreeViewer& viewer = rule.viewer;
    // QString shares its buffer between copies, so the characters outlive the rows object, which
    // in Rebuild is a local.
    m_textStore = rows.textStore(); // the task nodes' texts point into it
    m_builtGeneration = generation;
    m_builtViewer = viewer;
    m_builtFilter = m_filter;
    const std::vector<TTreeRowProject>& projects = rows.projects();
    const std::vector<TTreeRowGroup>& groups = rows.groups();
    const std::vector<TTreeRowTask>& tasks = rows.tasks();
    // An upper limit, as hidden rows get no node; reserving it also keeps the nodes from moving
    // while they are added.
    const size_t all = projects.size() + groups.size() + tasks.size();
    m_nodes.reserve(all);
    m_byKey.reserve(qsizetype(all));

    // Node of each project and group of the rows, -1 when it is not shown (a project
    // not shown takes its groups and tasks with it).
    std::vector<int> projectNodes(projects.size(), -1);
    for (size_t i = 0; i < projects.size(); ++i) {
        const TTreeRowProject& p = projects[i];
        if (!rule.projectShown(p.key, p.status))
            continue;
        projectNodes[i] = addNode({p.key, p.key, 0, 0, p.status, kLevelProject}, p.name, -1);
    }
    std::vector<int> groupNodes(groups.size(), -1);
    for (size_t i = 0; i < groups.size(); ++i) {
        const TTreeRowGroup& g = groups[i];
        // Rows name their parent by its index in the rows, which projectNodes translates into a
        // node index. A group under a hidden project finds -1 here and is skipped, and its tasks
        // then find -1 in groupNodes.
        const int parent = projectNodes[size_t(g.project)];
        if (parent < 0 || !rule.groupShown(g.status))
            continue;
        groupNodes[i] = addNode({g.key, projects[size_t(g.project)].key, g.key, 0, g.status, kLevelGroup},
                                g.name, parent);
    }
    for (const TTreeRowTask& t : tasks) {
        const int parent = groupNodes[size_t(t.group)];
        if (parent < 0 || !rule.taskShown(t.status, t.employee))
            continue;
        const TNodeData& g = m_nodes[size_t(parent)].data;
        // fromRawData copies no characters: the text stays valid only while m_textStore keeps its
        // buffer, so that string must not be modified while nodes exist.
        addNode({t.key, g.projectKey, g.key, t.key, t.status, kLevelTask},
                QString::fromRawData(m_textStore.constData() + t.textStart, t.textLength), parent);
    }

    // A key without a node now is forgotten, so an element hidden by the filter comes back
    // collapsed.
    if (!expanded.isEmpty())
        for (TTreeNode& n : m_nodes)
            if (expanded.contains(n.data.key))
                n.expanded = true;
    m_rebuilding = false;
}

const std::vector<int>& TProjectTree::treeOrder() const
{
    if (m_orderValid)
        return m_order;
    m_order.clear();
    m_order.reserve(m_nodes.size());
    m_orderIndex.assign(m_nodes.size(), -1);
    std::vector<int> stack;
    // Pushed last to first so that the first comes off the stack first. With top nodes A and B and
    // a child C of A, the order is A, C, B.
    for (qsizetype i = m_topLevel.size() - 1; i >= 0; --i)
        stack.push_back(m_topLevel[i]);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        m_orderIndex[size_t(n)] = int(m_order.size());
        m_order.push_back(n);
        const QList<int>& ch = m_nodes[size_t(n)].children;
        for (qsizetype i = ch.size() - 1; i >= 0; --i)
            stack.push_back(ch[i]);
    }
    m_orderValid = true;
    return m_order;
}

int TProjectTree::treeOrderIndex(int nodeIndex) const
{
    // Called for its side effect: it brings m_orderIndex up to date before the look-up.
    treeOrder();
    return nodeIndex >= 0 && size_t(nodeIndex) < m_orderIndex.size() ? m_orderIndex[size_t(nodeIndex)] : -1;
}

void TProjectTree::setExpanded(int nodeIndex, bool on)
{
    if (nodeIndex >= 0 && size_t(nodeIndex) < m_nodes.size())
        m_nodes[size_t(nodeIndex)].expanded = on;
}

QSet<int> TProjectTree::expandedKeys() const
{
    QSet<int> keys;
    for (const TTreeNode& n : m_nodes)
        if (n.expanded)
            keys.insert(n.data.key);
    return keys;
}

int TProjectTree::FindNext(const QString& phrase, const std::array<bool, 3>& levels, int* p) const
{
    const std::vector<int>& order = treeOrder();
    const int count = int(order.size());
    // A miss leaves *p at the count, so the next call with the same variable starts again from the
    // top.
    if (*p >= count || *p < 0)
        *p = 0;
    const QString needle = phrase.toUpper();
    for (int i = *p; i < count; ++i) {
        const TTreeNode& n = m_nodes[size_t(order[size_t(i)])];
        if (n.data.level < 0 || n.data.level > 2 || !levels[size_t(n.data.level)])
            continue;
        // An empty phrase matches every node of a searched level. A hit at position 4 leaves *p at
        // 5, so repeated calls step through the hits.
        if (n.text.toUpper().contains(needle)) {
            *p = i + 1;
            return order[size_t(i)];
        }
    }
    *p = count;
    return -1;
}
