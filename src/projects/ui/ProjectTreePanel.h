#pragma once
// A project tree with its tool row: the filter button with the "Filtr aktywny "
// label, the expand/collapse toggle and the search button. The main window has
// two: `Tree` on the "Zadania" page and `TreeSelect` on the reports page.
#include "ProjectTree.h"

#include <QWidget>

#include <functional>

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

    // The nodes, built first when the panel waits for its first showing.
    TProjectTree& tree()
    {
        ensureBuilt();
        return m_tree;
    }
    // The nodes as they are, for settings that take effect at the next build.
    TProjectTree& treeAsIs() { return m_tree; }
    QTreeView* view() const { return m_view; }
    TProjectTreeModel* model() const { return m_model; }
    QToolButton* filterButton() const { return m_filterButton; }
    QToolButton* expandButton() const { return m_expandButton; }
    QToolButton* searchButton() const { return m_searchButton; }
    QLabel* filterLabel() const { return m_filterLabel; }

    // A control that is frozen while the tree is rebuilt (the detail tabs).
    void setDetailControl(QWidget* w) { m_detail = w; }
    // Reads the tree query and builds the nodes from it.
    bool Rebuild();
    // The rows this panel's tree is built from when it shares a reading with others.
    void setRowSource(TProjectTreeRowSource* source) { m_source = source; }
    // Builds the nodes from the source's rows unless they are built from them already.
    bool BuildFromSource();
    // Builds from the source when the panel is next shown or its nodes are asked for
    // (at once when it is on screen): a tree on a page nobody looks at costs nothing.
    void BuildWhenShown();
    // Off for a tree whose page rebuilds it as it opens: being shown alone builds nothing.
    void setBuildOnShow(bool on) { m_buildOnShow = on; }
    bool waitsForShowing() const { return m_stale; }
    void Clear();
    bool rebuilding() const { return m_rebuilding; }

    bool SelectByKey(int key);
    bool ContainsKey(int key) { return tree().ContainsKey(key); }
    int FindByKey(int key) { return tree().FindByKey(key); }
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

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ensureBuilt()
    {
        if (m_stale && m_source)
            BuildFromSource();
    }
    // Replaces the nodes by what build makes, with one model reset and no repainting meanwhile.
    bool replaceNodes(const std::function<bool()>& build);

    TProjectTree m_tree;
    TProjectTreeRowSource* m_source = nullptr;
    bool m_stale = false;
    bool m_buildOnShow = true;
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
