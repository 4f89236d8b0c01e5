/*
 * Translates between Qt model indexes and the nodes of a TProjectTree without keeping a copy of
 * them. An index carries its node number as internal id, and its row is the node's place among its
 * siblings, so parents, row counts and data are looked up in the tree on demand. Replace the
 * tree's nodes only between beginRebuild and endRebuild, since indexes held by a view would
 * otherwise point at the wrong nodes.
 */
#include "ProjectTreeModel.h"
#include "ProjectIcons.h"
#include "ProjectTree.h"

TProjectTreeModel::TProjectTreeModel(TProjectTree& tree, QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree)
{
}

QModelIndex TProjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const QList<int>& siblings =
        parent.isValid() ? m_tree.node(int(parent.internalId())).children : m_tree.topLevel();
    if (row >= siblings.size())
        return {};
    return createIndex(row, 0, quintptr(siblings[row]));
}

QModelIndex TProjectTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int p = m_tree.node(int(child.internalId())).parent;
    // The row must be the parent's own place among its siblings. If node 7 is the second child of
    // node 3, index() gives row 1 with id 7, and this returns node 3's row with id 3.
    return p < 0 ? QModelIndex() : createIndex(m_tree.node(p).row, 0, quintptr(p));
}

int TProjectTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? m_tree.node(int(parent.internalId())).children.size()
                                : m_tree.topLevel().size());
}

int TProjectTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TProjectTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant TProjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TTreeNode& n = m_tree.node(int(index.internalId()));
    switch (role) {
    case Qt::DisplayRole:
        return n.text;
    case Qt::DecorationRole:
        return ProjectTreeIcons().value(NodeIconIndex(n.data.level, n.data.status));
    case KeyRole:
        return n.data.key;
    case LevelRole:
        return n.data.level;
    case StatusRole:
        return n.data.status;
    default:
        return {};
    }
}

QModelIndex TProjectTreeModel::indexOfNode(int nodeIndex) const
{
    if (nodeIndex < 0 || nodeIndex >= m_tree.nodeCount())
        return {};
    return createIndex(m_tree.node(nodeIndex).row, 0, quintptr(nodeIndex));
}

int TProjectTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

// The tree must hold the new text or status before this call, because views answer the signal by
// reading data() again.
void TProjectTreeModel::nodeChanged(int nodeIndex)
{
    const QModelIndex i = indexOfNode(nodeIndex);
    if (i.isValid())
        emit dataChanged(i, i);
}
