/*
 * Joins a project tree, its item model and a tree view under a row of tool buttons. Every
 * replacement of the nodes is wrapped in a model reset with m_rebuilding set, which keeps
 * nodeChanged quiet while indexes are in flux. Expansion is stored in the tree's nodes as well as
 * in the view: user clicks are copied into the nodes, and a rebuild opens the view again from
 * them. Building can be put off until the panel is shown, and can be skipped when the shared
 * source has nothing newer.
 */
#include "ProjectTreePanel.h"
#include "ProjectTreeModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TfProjectTreePanel::TfProjectTreePanel(TmyDataBase& db, TUserRightsFactory& rights, const QString& treeName,
                                       QWidget* parent)
    : QWidget(parent), m_tree(db, rights)
{
    setObjectName(treeName + QStringLiteral("Panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    m_filterButton = new QToolButton(this);
    // The name "Tree" selects one set of button names and any other tree name the second set, so a
    // third panel would repeat the second's.
    m_filterButton->setObjectName(treeName == QLatin1String("Tree") ? QStringLiteral("filterOpenCloseBtn")
                                                                    : QStringLiteral("repOpenFilter"));
    m_filterButton->setText(QStringLiteral("Filtr"));
    m_filterButton->setToolTip(QStringLiteral("Ustaw filtry i sposób sortowania"));
    m_filterLabel = new QLabel(QStringLiteral("Filtr aktywny "), this);
    m_filterLabel->setObjectName(treeName + QStringLiteral("FilterActive"));
    m_filterLabel->setStyleSheet(QStringLiteral("color: red;"));
    m_filterLabel->setBuddy(m_filterButton);
    m_filterLabel->hide();
    m_expandButton = new QToolButton(this);
    m_expandButton->setObjectName(treeName == QLatin1String("Tree") ? QStringLiteral("SpeedButton18")
                                                                    : QStringLiteral("SpeedButton26"));
    m_expandButton->setText(QStringLiteral("±"));
    m_expandButton->setToolTip(QStringLiteral("Zwiń / rozwiń drzewo"));
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(treeName == QLatin1String("Tree") ? QStringLiteral("SpeedButton35")
                                                                    : QStringLiteral("SpeedButton36"));
    m_searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_searchButton->setToolTip(QStringLiteral("Szukaj elementu"));
    tools->addWidget(m_filterButton);
    tools->addWidget(m_filterLabel);
    tools->addStretch();
    tools->addWidget(m_expandButton);
    tools->addWidget(m_searchButton);
    layout->addLayout(tools);

    m_model = new TProjectTreeModel(m_tree, this);
    m_view = new QTreeView(this);
    m_view->setObjectName(treeName);
    m_view->setHeaderHidden(true);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setModel(m_model);
    layout->addWidget(m_view, 1);

    // The selection model exists only after setModel, so this connection must stay below it. With
    // nothing current, the signal carries -1.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_rebuilding)
                    emit nodeChanged(m_model->nodeOf(current));
            });
    // The view forgets its open branches on a model reset, so they are kept in the tree for
    // replaceNodes to restore.
    connect(m_view, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { m_tree.setExpanded(m_model->nodeOf(i), true); });
    connect(m_view, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { m_tree.setExpanded(m_model->nodeOf(i), false); });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // the node under the mouse becomes the selection before the menu opens
        const QModelIndex i = m_view->indexAt(pos);
        if (i.isValid())
            m_view->setCurrentIndex(i);
        else
            clearSelection();
        // The position arrives in viewport coordinates, so the viewport does the mapping, not the
        // view.
        emit contextMenuWanted(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_filterButton, &QToolButton::clicked, this, &TfProjectTreePanel::filterClicked);
    connect(m_searchButton, &QToolButton::clicked, this, &TfProjectTreePanel::searchClicked);
    connect(m_expandButton, &QToolButton::clicked, this, &TfProjectTreePanel::expandClicked);
}

TfProjectTreePanel::~TfProjectTreePanel() = default;

// Runs build inside a model reset and returns its result; the reset is completed even when build
// fails. The view ends up without a current node and nodeChanged is not emitted for that, so a
// caller that wants a selection must make it afterwards, for instance with SelectByKey.
bool TfProjectTreePanel::replaceNodes(const std::function<bool()>& build)
{
    m_rebuilding = true;
    // Cleared before build runs, so a failed build does not leave the panel marked stale.
    m_stale = false;
    m_view->setUpdatesEnabled(false);
    if (m_detail)
        m_detail->setUpdatesEnabled(false);
    m_model->beginRebuild();
    const bool ok = build();
    m_model->endRebuild();
    // After the reset the view is fully collapsed; the expanded flags of the new nodes say what to
    // open.
    for (int i = 0; i < m_tree.nodeCount(); ++i)
        if (m_tree.node(i).expanded)
            m_view->expand(m_model->indexOfNode(i));
    m_view->setUpdatesEnabled(true);
    if (m_detail)
        m_detail->setUpdatesEnabled(true);
    m_rebuilding = false;
    return ok;
}

bool TfProjectTreePanel::Rebuild()
{
    return replaceNodes([this] { return m_tree.Rebuild(); });
}

// A hidden panel is only marked here, which saves building a tree nobody is looking at.
void TfProjectTreePanel::BuildWhenShown()
{
    m_stale = true;
    if (isVisible())
        ensureBuilt();
}

// Takes the rows from the shared source, or falls back to Rebuild when there is none. The source
// is first told whether employee names are wanted, and only then is its generation compared.
bool TfProjectTreePanel::BuildFromSource()
{
    if (!m_source)
        return Rebuild();
    m_source->Ensure(m_tree.textOptions().addEmployeeToTaskName);
    // The tree already shows this generation, so the reset is skipped and the selection and open
    // branches survive.
    if (m_tree.IsBuiltFrom(m_source->generation())) {
        m_stale = false;
        return m_source->ok();
    }
    return replaceNodes([this] {
        m_tree.Build(m_source->rows(), m_source->generation());
        return m_source->ok();
    });
}

// Builds before the base class handles the event, so the nodes are in place by then.
void TfProjectTreePanel::showEvent(QShowEvent* e)
{
    if (m_buildOnShow)
        ensureBuilt();
    QWidget::showEvent(e);
}

// Also drops a pending stale mark. Views see a reset, but nodeChanged stays quiet, so the caller
// must empty whatever depends on the current node.
void TfProjectTreePanel::Clear()
{
    m_stale = false;
    m_rebuilding = true;
    m_model->beginRebuild();
    m_tree.Clear();
    m_model->endRebuild();
    m_rebuilding = false;
}

// Returns false and leaves the selection alone when the key is not in the tree.
bool TfProjectTreePanel::SelectByKey(int key)
{
    const int n = tree().FindByKey(key);
    if (n < 0)
        return false;
    selectNode(n, false);
    return true;
}

int TfProjectTreePanel::currentNode() const
{
    return m_model->nodeOf(m_view->currentIndex());
}

// The pointer leads into the tree's own storage, so do not keep it across a rebuild or Clear. It
// is null when no node is current.
const TTreeNode* TfProjectTreePanel::currentNodeData() const
{
    const int n = currentNode();
    return n < 0 ? nullptr : &m_tree.node(n);
}

void TfProjectTreePanel::selectNode(int nodeIndex, bool expandRecursively)
{
    const QModelIndex i = m_model->indexOfNode(nodeIndex);
    if (!i.isValid())
        return;
    if (expandRecursively)
        m_view->expandRecursively(i);
    // Moving to another node emits nodeChanged through currentChanged; choosing the node that is
    // already current emits nothing.
    m_view->setCurrentIndex(i);
    m_view->scrollTo(i);
    m_view->setFocus();
}

// Dropping the current index is what reports -1 through nodeChanged; clearing the highlight alone
// would leave currentNode() unchanged.
void TfProjectTreePanel::clearSelection()
{
    m_view->setCurrentIndex(QModelIndex());
    m_view->clearSelection();
}

void TfProjectTreePanel::setFilterActive(bool on)
{
    m_filterLabel->setVisible(on);
}

void TfProjectTreePanel::refreshNode(int nodeIndex)
{
    m_model->nodeChanged(nodeIndex);
}

void TfProjectTreePanel::ExpandCollapseClick()
{
    m_view->setUpdatesEnabled(false);
    if (m_nextExpands)
        m_view->expandAll();
    else
        m_view->collapseAll();
    // Writes the flags for all nodes directly, so they match the view without relying on a signal
    // per node. A node without children is stored as not expanded, even when everything opens.
    for (int i = 0; i < m_tree.nodeCount(); ++i)
        m_tree.setExpanded(i, m_nextExpands && !m_tree.node(i).children.isEmpty());
    // The direction alternates by click, whatever branches the user has opened or closed by hand
    // in between.
    m_nextExpands = !m_nextExpands;
    m_view->setUpdatesEnabled(true);
}
