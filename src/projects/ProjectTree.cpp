#include "ProjectTree.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "UserRightsFactory.h"

#include <climits>

namespace
{
const QString kTreeList = QStringLiteral("DBFProjectsTree");

// The tree query as stored: lines 23 to 25 are the filter slots, line 30 the ORDER BY.
QString treeQueryText()
{
    QStringList l(31);
    l[0] = QStringLiteral("SELECT");
    l[1] = QStringLiteral("P.IDPROJECT AS PROJID,");
    l[2] = QStringLiteral("P.DEATHLINE,");
    l[3] = QStringLiteral("P.NAME AS PROJNAME,");
    l[4] = QStringLiteral("P.STATUS AS PSTATUS,");
    l[5] = QStringLiteral("M.IDMASTERTASK AS MTASKID,");
    l[6] = QStringLiteral("COALESCE(M.NAME, '') AS MTASKNAME,");
    l[7] = QStringLiteral("M.STATUS AS MSTATUS,");
    l[8] = QStringLiteral("T.IDTASK AS TASKID,");
    l[9] = QStringLiteral("COALESCE(T.NAME, '') AS TASKNAME,");
    l[10] = QStringLiteral("T.STATUS AS TSTATUS,");
    l[11] = QStringLiteral("COALESCE(T.IDEMPLOYEE, '') AS TIDEMPLOYEE,");
    l[12] = QStringLiteral("(COALESCE(E.SURNAME, '') || ' ' || COALESCE(E.NAME, '')) AS ENAME");
    l[13] = QStringLiteral("FROM PROJECTS AS P");
    l[14] = QStringLiteral("LEFT JOIN MASTERTASKS AS M");
    l[15] = QStringLiteral("ON P.IDPROJECT=M.IDPROJECT");
    l[16] = QStringLiteral("LEFT JOIN TASKS AS T");
    l[17] = QStringLiteral("ON M.IDMASTERTASK=T.IDMASTERTASK");
    l[18] = QStringLiteral("LEFT JOIN EMPLOYEES AS E");
    l[19] = QStringLiteral("ON T.IDEMPLOYEE=E.IDEMPLOYEE");
    l[20] = QStringLiteral("WHERE COALESCE(ISARCHIVED, '')<>'T'");
    return l.join(u'\n');
}
} // namespace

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
    return name + QStringLiteral(" (") + employeeName + u')';
}

int NodeIconIndex(int level, int status)
{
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
    db.RegisterListQuery(kTreeList, treeQueryText());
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
    m_nodes.clear();
    m_topLevel.clear();
    m_byKey.clear();
    m_orderValid = false;
}

int TProjectTree::addNode(const TNodeData& d, const QString& text, int parent)
{
    const int index = int(m_nodes.size());
    TTreeNode n;
    n.data = d;
    n.text = text;
    n.parent = parent;
    QList<int>& siblings = parent < 0 ? m_topLevel : m_nodes[size_t(parent)].children;
    n.row = int(siblings.size());
    siblings.append(index);
    m_nodes.push_back(std::move(n));
    m_byKey.insert(d.key, index); // one node per key: elements are found again, never added twice
    return index;
}

bool TProjectTree::Rebuild()
{
    m_rebuilding = true;
    QSet<int> expanded = expandedKeys();
    expanded.unite(m_pendingExpanded);
    m_pendingExpanded.clear();
    Clear();

    TDataSet* ds = m_db.dataSet(kTreeList);
    const bool opened = m_db.OpenSlottedList(kTreeList, 202053);
    if (!opened || !ds) {
        m_rebuilding = false;
        return false;
    }

    const TTreeViewer viewer = TTreeViewer::FromRights(m_rights);
    const bool addEmployee = m_textOptions.addEmployeeToTaskName;
    const int cProj = ds->FieldIndex(QStringLiteral("PROJID"));
    const int cProjName = ds->FieldIndex(QStringLiteral("PROJNAME"));
    const int cPStatus = ds->FieldIndex(QStringLiteral("PSTATUS"));
    const int cGroup = ds->FieldIndex(QStringLiteral("MTASKID"));
    const int cGroupName = ds->FieldIndex(QStringLiteral("MTASKNAME"));
    const int cMStatus = ds->FieldIndex(QStringLiteral("MSTATUS"));
    const int cTask = ds->FieldIndex(QStringLiteral("TASKID"));
    const int cTaskName = ds->FieldIndex(QStringLiteral("TASKNAME"));
    const int cTStatus = ds->FieldIndex(QStringLiteral("TSTATUS"));
    const int cEmployee = ds->FieldIndex(QStringLiteral("TIDEMPLOYEE"));
    const int cEName = ds->FieldIndex(QStringLiteral("ENAME"));

    const int rows = ds->RecordCount();
    m_nodes.reserve(size_t(rows) + size_t(rows) / 8);
    m_byKey.reserve(rows + rows / 8);
    // Projects and groups by key: -1 when the element is not shown. The order of
    // the query only keeps a project's rows together, not always a group's, so a
    // group seen before is found again here instead of being added twice.
    QHash<int, int> projectNodes;
    QHash<int, int> groupNodes;
    int prevProject = INT_MIN, prevProjectNode = -1, prevGroup = INT_MIN, prevGroupNode = -1;
    for (int r = 0; r < rows; ++r) {
        const int projectKey = ds->value(r, cProj).toInt();
        int projectNode;
        if (projectKey == prevProject) {
            projectNode = prevProjectNode;
        } else if (auto pit = projectNodes.constFind(projectKey); pit != projectNodes.constEnd()) {
            projectNode = *pit;
        } else {
            const int pStatus = ds->value(r, cPStatus).toInt();
            projectNode = -1;
            if (!m_filter.hidden(kLevelProject, pStatus)) {
                bool shown;
                if (pStatus == TStatus::InPreparation && !viewer.showPrepared)
                    shown = false;
                else
                    shown = viewer.adminOrManager || viewer.memberProjects.contains(projectKey);
                if (shown)
                    projectNode = addNode({projectKey, projectKey, 0, 0, pStatus, kLevelProject},
                                          ds->value(r, cProjName).toString(), -1);
            }
            projectNodes.insert(projectKey, projectNode);
        }
        prevProject = projectKey;
        prevProjectNode = projectNode;
        if (projectNode < 0)
            continue;

        const int groupKey = ds->value(r, cGroup).toInt();
        if (groupKey == 0)
            continue;
        int groupNode;
        if (groupKey == prevGroup) {
            groupNode = prevGroupNode;
        } else if (auto git = groupNodes.constFind(groupKey); git != groupNodes.constEnd()) {
            groupNode = *git;
        } else {
            const int mStatus = ds->value(r, cMStatus).toInt();
            groupNode = -1;
            if (!m_filter.hidden(kLevelGroup, mStatus))
                groupNode = addNode({groupKey, projectKey, groupKey, 0, mStatus, kLevelGroup},
                                    ds->value(r, cGroupName).toString(), projectNode);
            groupNodes.insert(groupKey, groupNode);
        }
        prevGroup = groupKey;
        prevGroupNode = groupNode;
        if (groupNode < 0)
            continue;

        const int taskKey = ds->value(r, cTask).toInt();
        if (taskKey == 0)
            continue;
        const int tStatus = ds->value(r, cTStatus).toInt();
        if (m_filter.hidden(kLevelTask, tStatus))
            continue;
        if (!viewer.adminOrManager) {
            const QString employee = ds->value(r, cEmployee).toString();
            const bool own = employee == viewer.employeeKey;
            const bool unassigned = employee.isEmpty() && viewer.allowUnassigned;
            if (!own && !unassigned)
                continue;
        }
        const QString name = ds->value(r, cTaskName).toString();
        addNode({taskKey, projectKey, groupKey, taskKey, tStatus, kLevelTask},
                addEmployee ? TaskNodeText(name, ds->value(r, cEName).toString(), true) : name, groupNode);
    }
    // The rows stay cached until the next opening of the query frees them.

    if (!expanded.isEmpty())
        for (TTreeNode& n : m_nodes)
            if (expanded.contains(n.data.key))
                n.expanded = true;
    m_rebuilding = false;
    return true;
}

const std::vector<int>& TProjectTree::treeOrder() const
{
    if (m_orderValid)
        return m_order;
    m_order.clear();
    m_order.reserve(m_nodes.size());
    m_orderIndex.assign(m_nodes.size(), -1);
    std::vector<int> stack;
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
    if (*p >= count || *p < 0)
        *p = 0;
    const QString needle = phrase.toUpper();
    for (int i = *p; i < count; ++i) {
        const TTreeNode& n = m_nodes[size_t(order[size_t(i)])];
        if (n.data.level < 0 || n.data.level > 2 || !levels[size_t(n.data.level)])
            continue;
        if (n.text.toUpper().contains(needle)) {
            *p = i + 1;
            return order[size_t(i)];
        }
    }
    *p = count;
    return -1;
}
