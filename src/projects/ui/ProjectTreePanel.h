#pragma once
// A project tree with its tool row: the filter button with the "Filtr aktywny "
// label, the expand/collapse toggle and the search button. The main window has
// two: `Tree` on the "Zadania" page and `TreeSelect` on the reports page.
#include "ProjectTree.h"

#include <QWidget>

class QLabel;
class QToolButton;
class QTreeView;
class TProjectTreeModel;

class TfProjectTreePanel : public QWidget
{
    Q_OBJECT
public:
    // treeName: "Tree" or "TreeSelect" (the view's object name)
    TfProjectTreePanel(TmyDataBase& db, TUserRightsFactory& rights, const QString& treeName,
                       QWidget* parent = nullptr);
    ~TfProjectTreePanel() override;

    TProjectTree& tree() { return m_tree; }
    QTreeView* view() const { return m_view; }
    TProjectTreeModel* model() const { return m_model; }
    QToolButton* filterButton() const { return m_filterButton; }
    QToolButton* expandButton() const { return m_expandButton; }
    QToolButton* searchButton() const { return m_searchButton; }
    QLabel* filterLabel() const { return m_filterLabel; }

    // A control that is frozen while the tree is rebuilt (the detail tabs).
    void setDetailControl(QWidget* w) { m_detail = w; }
    bool Rebuild();
    void Clear();
    bool rebuilding() const { return m_rebuilding; }

    bool SelectByKey(int key);
    bool ContainsKey(int key) const { return m_tree.ContainsKey(key); }
    int FindByKey(int key) const { return m_tree.FindByKey(key); }
    // The selected node index, -1 for none.
    int currentNode() const;
    const TTreeNode* currentNodeData() const;
    // Selects a node (expanding its subtree when asked), shows it and focuses the tree.
    void selectNode(int nodeIndex, bool expandRecursively);
    // Drops the selection without a selection-change notice... or with it.
    void clearSelection();
    void setFilterActive(bool on);
    void refreshNode(int nodeIndex);

public slots:
    // "Zwiń / rozwiń drzewo": expands everything, then collapses everything, alternately.
    void ExpandCollapseClick();

signals:
    void nodeChanged(int nodeIndex); // the selection moved (never during a rebuild)
    void filterClicked();
    void searchClicked();
    void expandClicked();
    void contextMenuWanted(const QPoint& globalPos);

private:
    TProjectTree m_tree;
    TProjectTreeModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_expandButton = nullptr;
    QToolButton* m_searchButton = nullptr;
    QLabel* m_filterLabel = nullptr;
    QWidget* m_detail = nullptr;
    bool m_rebuilding = false;
    bool m_nextExpands = true;
};
