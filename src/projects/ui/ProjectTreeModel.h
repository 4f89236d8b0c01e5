#pragma once
// The item model the tree views show: a thin view of TProjectTree's nodes (the
// internal id of an index is the node index), so a rebuild is one model reset.
#include <QAbstractItemModel>

class TProjectTree;

class TProjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int LevelRole = Qt::UserRole + 2;
    static constexpr int StatusRole = Qt::UserRole + 3;

    explicit TProjectTreeModel(TProjectTree& tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QModelIndex indexOfNode(int nodeIndex) const;
    int nodeOf(const QModelIndex& index) const; // -1 for none

    void beginRebuild() { beginResetModel(); }
    void endRebuild() { endResetModel(); }
    // One node's text or status changed in place.
    void nodeChanged(int nodeIndex);

private:
    TProjectTree& m_tree;
};
