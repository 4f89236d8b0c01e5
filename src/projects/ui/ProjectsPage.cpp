/*
 * Runs the project page: it ties two tree panels, the tabs of the selected node, the context menu
 * and the dialogs together. A selection in the main tree arrives in TreeChanging, which offers to
 * save the edits left behind, loads the node's tab and applies its rights. Most commands end in
 * RebuildAndSelect, which refills the tree from the shared rows in m_rows and comes back to
 * TreeChanging. The current element is remembered by key, because node indexes do not survive a
 * rebuild. Edits must be settled through projektDetaleExit before the current key changes or a
 * command runs.
 */
#include "ProjectsPage.h"
#include "ChangeStatusDialog.h"
#include "CopyExtraDialog.h"
#include "DataBase.h"
#include "DetailPages.h"
#include "FindItem.h"
#include "IniFile.h"
#include "Messenger.h"
#include "Options.h"
#include "ProjectFiltersDialog.h"
#include "ProjectTreeModel.h"
#include "ProjectTreePanel.h"
#include "Shell.h"
#include "ui/LongOperationWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace
{
// One line of the tree menu. entry is the index into m_actions, caption is UTF-8, and a null
// shortcut means the action has none.
struct MenuEntry {
    int entry;
    const char* name;
    const char* caption;
    const char* shortcut;
    bool separatorAfter;
};
// The order here is the order on screen. The three delete entries share Del, so only one of them
// may be enabled at a time: Qt treats a shortcut held by several enabled actions as ambiguous and
// triggers none of them.
const MenuEntry kMenu[] = {
    {kMenuAddProject, "addProj", "Dodaj projekt", "Ctrl+Shift+P", false},
    {kMenuAddGroup, "addMTask", "Dodaj grupę", "Ctrl+Shift+G", false},
    {kMenuAddTask, "addTask", "Dodaj zadanie", "Ctrl+Shift+Z", true},
    {kMenuDelProject, "delProj", "Usuń projekt", "Del", false},
    {kMenuDelGroup, "delMTask", "Usuń grupę", "Del", false},
    {kMenuDelTask, "delTask", "Usuń zadanie", "Del", true},
    {kMenuCopy, "Kopiuj1", "Kopiuj", "Ctrl+C", false},
    {kMenuPaste, "Wklej1", "Wklej", "Ctrl+V", false},
    {kMenuPasteSpecial, "Wklejspecjalnie1", "Wklej specjalnie ...", "Ctrl+Shift+V", true},
    {kMenuActivate, "activateTask", "Aktywuj", "Ctrl+A", false},
    {kMenuClose, "closeTask", "Zakończ", "Ctrl+Z", false},
    {kMenuCancel, "cancelTask", "Anuluj", "Ctrl+X", false},
    {kMenuChangeStatusChildren, "changeStatusRecurency", "Zmień status dla potomnych", nullptr, true},
    {kMenuArchive, "Przeniesdoarchiwum1", "Przenieś do archiwum", nullptr, true},
    {kMenuSearch, "Szukaj1", "Szukaj ...", "Ctrl+F", false},
    {kMenuSendMessage, "Wyslijwiadomosc1", "Wyślij wiadomość", "Ctrl+E", false},
};

// Tabs by level, by object name (tabs that are not there are skipped).
const char* const kProjectTabs[] = {"tabProjekt",   "tabCzlonkowie", "tabNotatki", "tabTerminarz",
                                    "tabSpotkania", "tabProblemy",   "tabPostep"};
const char* const kGroupTabs[] = {"tabGrupa",     "tabNotatki",  "tabTerminarz",
                                  "tabSpotkania", "tabProblemy", "tabPostep"};
const char* const kTaskTabs[] = {"tabZadanie",   "tabCzasPracy", "tabNotatki", "tabTerminarz",
                                 "tabSpotkania", "tabProblemy",  "tabPostep"};
// The record tabs and the list kinds they show.
const std::pair<const char*, const char*> kRecordTabs[] = {
    {"tabNotatki", "NOTES"}, {"tabSpotkania", "MEET"}, {"tabTerminarz", "TERM"},
    {"tabPostep", "MILES"},  {"tabProblemy", "PROBL"}, {"tabCzlonkowie", "MEMBS"}};
} // namespace

// The shell becomes the QObject parent and so deletes the page. The order of the body matters: the
// buttons must exist before SetProjectButtons, and the panels, m_details and the menu before the
// signals that lead to TreeChanging are connected.
TProjectsPage::TProjectsPage(TOrganizerContext& ctx)
    : QObject(&ctx.shell), m_shell(ctx.shell), m_options(ctx.options), m_db(ctx.db), m_rights(ctx.rights),
      m_ini(ctx.ini), m_commands(ctx.db, ctx.rights, ctx.options), m_rows(ctx.db), m_copy(ctx.db, ctx.options)
{
    TmyDataBase& db = ctx.db;
    TUserRightsFactory& rights = ctx.rights;
    QWidget* window = ctx.window;
    RegisterProjectQueries(db);
    m_tree = new TfProjectTreePanel(db, rights, QStringLiteral("Tree"),
                                    m_shell.place(QStringLiteral("panelLewy")));
    m_shell.setPlaceContent(QStringLiteral("panelLewy"), m_tree);
    m_shell.markPageBuilt(QStringLiteral("Zadania"));
    m_treeSelect = new TfProjectTreePanel(db, rights, QStringLiteral("TreeSelect"),
                                          m_shell.place(QStringLiteral("reports")));
    m_shell.setPlaceContent(QStringLiteral("reports"), m_treeSelect);
    // One reading of the tree query feeds both trees; the main tree is rebuilt by the
    // opening of its page, the reports tree is built when its page first shows.
    m_tree->setRowSource(&m_rows);
    m_tree->setBuildOnShow(false);
    m_treeSelect->setRowSource(&m_rows);

    // the detail side: the tabs of the node (other subsystems add theirs) and the
    // buttons that save or drop the edits of the detail tabs
    QWidget* prawy = m_shell.place(QStringLiteral("panelPrawy"));
    m_tabs = new QTabWidget(prawy);
    m_tabs->setObjectName(QStringLiteral("zadaniaZakladki"));
    prawy->layout()->addWidget(m_tabs);
    // The cast is unchecked, so the layout of panelPrawy has to be a QBoxLayout. The stretch gives
    // the spare room to the tabs and leaves the button row at its own size.
    static_cast<QBoxLayout*>(prawy->layout())->setStretchFactor(m_tabs, 1);
    auto* projectButtons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Zapisz zmiany"), prawy);
    m_save->setObjectName(QStringLiteral("SBZapiszProjekt"));
    m_cancel = new QPushButton(QStringLiteral("Anuluj zmiany"), prawy);
    m_cancel->setObjectName(QStringLiteral("SBAnulujProjekt"));
    projectButtons->addStretch();
    projectButtons->addWidget(m_save);
    projectButtons->addWidget(m_cancel);
    static_cast<QBoxLayout*>(prawy->layout())->addLayout(projectButtons);
    m_shell.addPlace(QStringLiteral("zadaniaZakladki"), m_tabs);
    m_shell.addButton(m_save);
    m_shell.addButton(m_cancel);
    SetProjectButtons(false);
    connect(&m_shell, &TShell::projectButtonsEnabled, this, &TProjectsPage::SetProjectButtons);

    m_details = new TfProjectDetailPages(db, m_tabs);
    m_tree->setDetailControl(m_tabs);
    m_filters = new TfProjectFilters(ctx.options, ctx.ini, window);
    m_changeStatus = new TfChangeStatus(window);
    m_copyExtra = new TfCopyExtra(window);
    m_find = new TfFindItem(window);
    buildMenu();

    connect(m_tree, &TfProjectTreePanel::nodeChanged, this, &TProjectsPage::TreeChanging);
    connect(m_treeSelect, &TfProjectTreePanel::nodeChanged, this, &TProjectsPage::TreeSelectChanging);
    connect(m_tree, &TfProjectTreePanel::filterClicked, this, &TProjectsPage::filterOpenCloseBtnClick);
    connect(m_treeSelect, &TfProjectTreePanel::filterClicked, this, &TProjectsPage::repOpenFilterClick);
    connect(m_tree, &TfProjectTreePanel::searchClicked, this, &TProjectsPage::searchMainTreeClick);
    connect(m_tree, &TfProjectTreePanel::expandClicked, this, &TProjectsPage::expandMainTreeClick);
    connect(m_treeSelect, &TfProjectTreePanel::expandClicked, this, &TProjectsPage::expandReportsTreeClick);
    connect(m_treeSelect, &TfProjectTreePanel::searchClicked, this, &TProjectsPage::searchReportsTreeClick);
    connect(m_tree, &TfProjectTreePanel::contextMenuWanted, this, &TProjectsPage::TreeMenuPopup);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TProjectsPage::zadaniaZakladkiChange);
    connect(m_details, &TfProjectDetailPages::saveWanted, this, &TProjectsPage::SaveDetails);
    connect(m_details, &TfProjectDetailPages::cancelWanted, this, &TProjectsPage::CancelDetails);
    connect(m_save, &QPushButton::clicked, this, &TProjectsPage::SaveDetails);
    connect(m_cancel, &QPushButton::clicked, this, &TProjectsPage::CancelDetails);
    // Opening the module re-reads the tree (after the main window reloaded the memberships).
    connect(&m_shell, &TShell::pageChanged, this, [this](const QString& page) {
        if (page == QLatin1String("Zadania"))
            QTimer::singleShot(0, this, [this] {
                // The zero timer lets the other handlers of the page change finish first.
                // m_currentKey is read when the timer fires, so a selection made in between
                // counts. Passing true accepts rows that are still fresh instead of running the
                // query again.
                RebuildAndSelect(m_currentKey, true);
                ApplyNodeRights();
                UpdateTreeMenu();
            });
    });
    // The main window read the memberships again: a new one counts at once.
    connect(&m_shell, &TShell::pageShown, this, [this](const QString& page) {
        if (page == QLatin1String("Zadania")) {
            ApplyNodeRights();
            UpdateTreeMenu();
        }
    });

    m_shell.addHook(TStartHook::ClearTreeFilters, [this] { ClearTreeFilters(); });
    m_shell.addHook(TStartHook::BuildTrees, [this] { BuildTrees(); });
    m_shell.addHook(TStartHook::RestoreFilters, [this] { RestoreFilters(); });
    m_shell.addHook(TStartHook::ClearMainTree, [this] { ClearMainTree(); });
    // a reconnect closed every list: the tree shown is read again on the new attachment
    m_shell.addHook(TStartHook::Reconnected, [this] {
        // A hidden tree is not worth a query here. Passing false forces a new reading even if the
        // rows still count as fresh.
        if (m_tree->isVisible())
            RebuildAndSelect(m_currentKey, false);
    });
    m_shell.addHook(TStartHook::PasteSpecialDefaults, [this] {
        m_copyExtra->setStatuses(LoadStatusNames(m_db));
        m_copyExtra->load(m_options);
    });
    showTabsFor(-1);
}

TProjectsPage::~TProjectsPage() = default;

void TProjectsPage::buildMenu()
{
    m_menu = new QMenu(m_tree);
    m_menu->setObjectName(QStringLiteral("TreeMenu"));
    for (const MenuEntry& e : kMenu) {
        auto* a = new QAction(QString::fromUtf8(e.caption), m_tree->view());
        a->setObjectName(QLatin1String(e.name));
        if (e.shortcut)
            a->setShortcut(QKeySequence(QLatin1String(e.shortcut)));
        // With Qt's default, a window-wide shortcut, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z would
        // collide with editing in the detail fields.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_tree->view()->addAction(a); // the shortcuts work while the tree has the focus
        m_menu->addAction(a);
        if (e.separatorAfter)
            m_menu->addSeparator();
        // UpdateTreeMenu dereferences every slot below kMenuEntryCount, so each entry number needs
        // its line in kMenu.
        m_actions[e.entry] = a;
    }
    connect(m_actions[kMenuAddProject], &QAction::triggered, this, &TProjectsPage::addProjClick);
    connect(m_actions[kMenuAddGroup], &QAction::triggered, this, &TProjectsPage::addMTaskClick);
    connect(m_actions[kMenuAddTask], &QAction::triggered, this, &TProjectsPage::addTaskClick);
    connect(m_actions[kMenuDelProject], &QAction::triggered, this, &TProjectsPage::delProjClick);
    connect(m_actions[kMenuDelGroup], &QAction::triggered, this, &TProjectsPage::delMTaskClick);
    connect(m_actions[kMenuDelTask], &QAction::triggered, this, &TProjectsPage::delTaskClick);
    connect(m_actions[kMenuActivate], &QAction::triggered, this, &TProjectsPage::activateTaskClick);
    connect(m_actions[kMenuClose], &QAction::triggered, this, &TProjectsPage::closeTaskClick);
    connect(m_actions[kMenuCancel], &QAction::triggered, this, &TProjectsPage::cancelTaskClick);
    connect(m_actions[kMenuChangeStatusChildren], &QAction::triggered, this,
            &TProjectsPage::changeStatusRecurencyClick);
    connect(m_actions[kMenuSearch], &QAction::triggered, this, &TProjectsPage::searchClick);
    connect(m_actions[kMenuCopy], &QAction::triggered, this, &TProjectsPage::copyTreeClick);
    connect(m_actions[kMenuPaste], &QAction::triggered, this, &TProjectsPage::PasteTreeClick);
    connect(m_actions[kMenuPasteSpecial], &QAction::triggered, this, &TProjectsPage::WklejSpecjalnieClick);
    UpdateTreeMenu();
}

// ---------------------------------------------------------------- start sequence

void TProjectsPage::BuildTrees()
{
    // The statuses of the connected database; the employees, a long list in a large
    // office, are read when a task's tab loads.
    m_details->reloadStatusList();
    m_rows.Drop(); // read anew for the user who logged in, when a tree first shows
    // The settings go in through treeAsIs(), because tree() would build a waiting tree on the
    // spot, before they are set.
    for (TfProjectTreePanel* p : {m_treeSelect, m_tree}) {
        p->treeAsIs().Attach();
        p->treeAsIs().textOptions().addEmployeeToTaskName = m_options.dodajUseraDoNazwyTask;
        p->setFilterActive(false);
        p->BuildWhenShown();
    }
    // Starts the detail side with no current node: introduction tab, key 0, save buttons off.
    TreeChanging(-1);
}

// Puts the remembered filter back into the dialog and both trees. Without the option or an ini
// file nothing changes, and the trees stay as BuildTrees left them.
void TProjectsPage::RestoreFilters()
{
    if (m_options.zapamietajFilty && m_ini) {
        const TProjectFilterState s = ReadProjectFilters(*m_ini);
        m_filters->setState(s);
        m_filters->setRemember(true);
        // The filters must be in the trees before BuildWhenShown, which builds at once when a
        // panel is already on screen.
        applyFilters(s);
        m_tree->BuildWhenShown();
        m_treeSelect->BuildWhenShown();
    }
    // Nothing is read yet: the first tree that shows reads the rows (a large office
    // takes a second for them), and the module's opening reads them anyway.
}

void TProjectsPage::ClearTreeFilters()
{
    m_db.ClearFilters(QStringLiteral("DBFProjectsTree"));
}

void TProjectsPage::ClearMainTree()
{
    m_copySource = {}; // the next user starts with nothing copied
    m_find->hide();
    // Dropped together with the nodes; otherwise a later build could use rows read for the user
    // who has left.
    m_rows.Drop();
    m_tree->Clear();
    m_treeSelect->Clear();
    // Called directly, so the tabs, the current key and the rights are reset whether or not
    // clearing the trees reported a selection change.
    TreeChanging(-1);
}

// Refills the main tree and puts the selection back by key. Key 0, or a key the new tree does not
// contain because the element was deleted or filtered out, ends with no node selected.
// mainTreeRebuilt is sent in either case.
void TProjectsPage::RebuildAndSelect(int key, bool reuseFreshRows)
{
    const bool names = m_options.dodajUseraDoNazwyTask;
    // both trees take the texts of the rows they share
    for (TfProjectTreePanel* p : {m_treeSelect, m_tree})
        p->treeAsIs().textOptions().addEmployeeToTaskName = names;
    if (reuseFreshRows)
        m_rows.FetchUnlessFresh(names);
    else
        m_rows.Fetch(names);
    m_tree->BuildFromSource();
    // Makes it visible below whether SelectByKey already reached TreeChanging through the
    // nodeChanged signal. If it did, m_currentNode equals the found index and the tab is not
    // loaded twice; if no signal came, it is still -1 and TreeChanging is called by hand.
    m_currentNode = -1;
    if (key == 0 || !m_tree->SelectByKey(key)) {
        m_tree->clearSelection();
        TreeChanging(-1);
    } else if (m_tree->FindByKey(key) != m_currentNode) {
        // Uses the panel's own selection, not the index found by key: if loading the tab showed
        // that the row is missing, the selection is already dropped and this stays at -1.
        TreeChanging(m_tree->currentNode());
    }
    emit mainTreeRebuilt();
}

// Builds only the reports tree, reading the query when the shared rows are not fresh. The main
// tree keeps its nodes and selection.
void TProjectsPage::RebuildReportsTree()
{
    const bool names = m_options.dodajUseraDoNazwyTask;
    for (TfProjectTreePanel* p : {m_treeSelect, m_tree})
        p->treeAsIs().textOptions().addEmployeeToTaskName = names;
    m_rows.FetchUnlessFresh(names);
    m_treeSelect->BuildFromSource();
}

// ---------------------------------------------------------------- selection and tabs

TNodeData TProjectsPage::currentData() const
{
    if (m_currentKey == 0)
        return TNodeData();
    // Looked up by key on each call, so the answer fits the tree as it is now. FindByKey builds a
    // waiting tree first; a key that is not there gives an empty TNodeData.
    const int n = m_tree->FindByKey(m_currentKey);
    return n < 0 ? TNodeData() : m_tree->tree().node(n).data;
}

// Copies the current node's data into out. When there is no current node it returns false and
// leaves out untouched.
bool TProjectsPage::selectedNode(TNodeData* out) const
{
    const int n = m_currentKey > 0 ? m_tree->FindByKey(m_currentKey) : -1;
    if (n < 0)
        return false;
    *out = m_tree->tree().node(n).data;
    return true;
}

// Gives null when no node is current (level -1), so callers test for null before they use or
// compare the result.
QWidget* TProjectsPage::detailTabOf(int level) const
{
    switch (level) {
    case kLevelProject:
        return m_details->projectTab();
    case kLevelGroup:
        return m_details->groupTab();
    case kLevelTask:
        return m_details->taskTab();
    default:
        return nullptr;
    }
}

// Finds the tab by object name, since its position depends on which tabs were added and in what
// order. An unknown name does nothing.
void TProjectsPage::setTabVisible(const QString& name, bool on)
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->widget(i)->objectName() == name)
            m_tabs->setTabVisible(i, on);
}

void TProjectsPage::showTabsFor(int level)
{
    // Switching and hiding tabs makes QTabWidget emit currentChanged. The flag keeps
    // zadaniaZakladkiChange out, which would otherwise announce record lists and move m_lastTab
    // although the user switched nothing.
    m_changingTabs = true;
    // The introduction tab comes to the front before the others are hidden, so that hiding does
    // not make the widget choose a new current tab step by step.
    m_tabs->setCurrentWidget(m_details->introTab());
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabVisible(i, m_tabs->widget(i) == m_details->introTab() && level < 0);
    // Generic because the arrays differ in length, seven names or six; the reference keeps the
    // array type that the range loop needs.
    auto show = [this](const auto& names) {
        for (const char* n : names)
            setTabVisible(QLatin1String(n), true);
    };
    if (level == kLevelProject)
        show(kProjectTabs);
    else if (level == kLevelGroup)
        show(kGroupTabs);
    else if (level == kLevelTask)
        show(kTaskTabs);
    m_changingTabs = false;
}

// Makes nodeIndex the current node and sets up the whole detail side for it; -1 means no node. It
// runs from the tree's signal and also directly after a rebuild or a clear. Calls during a rebuild
// are ignored, as the nodes are being replaced then.
void TProjectsPage::TreeChanging(int nodeIndex)
{
    if (m_tree->rebuilding())
        return;
    // Has to come before the key changes below: saveCurrent writes to m_currentKey, and after the
    // change the edits would land on the newly selected element.
    projektDetaleExit();
    // 1. the introduction tab, no current node; then the new node
    const QPointer<QWidget> previousTab = m_lastTab;
    m_currentNode = nodeIndex;
    m_currentKey = 0;
    m_currentLevel = -1;
    m_detailsLoadFailed = false;
    if (nodeIndex >= 0) {
        m_currentKey = m_tree->tree().node(nodeIndex).data.key;
        m_currentLevel = m_tree->tree().node(nodeIndex).data.level;
    }
    // 2. the task types may have changed
    if (TDataSet* types = m_db.dictionaryList(QStringLiteral("TTYPE")))
        m_db.OpenList(types, 36);
    // 3. the tabs of the level, on the details tab
    showTabsFor(m_currentLevel);
    if (m_currentLevel >= 0) {
        loadDetailsTab(true);
        // loadDetailsTab found the row missing and has already run TreeChanging(-1) to its end.
        // Going on would repeat the rights and the menu for a node that is no longer current.
        if (m_currentKey == 0) // the element was gone
            return;
        // 4. stay on the record list the user was reading
        if (previousTab && previousTab != detailTabOf(m_currentLevel) &&
            previousTab != m_details->introTab()) {
            // The switch is made without m_changingTabs, so zadaniaZakladkiChange runs and
            // announces the list for the new node. Reading tabNotatki of one task and clicking
            // another sends "NOTES" with the new key. Going from a project's tabCzlonkowie to a
            // task stays on the details, since that tab is hidden for tasks.
            const int i = m_tabs->indexOf(previousTab);
            if (i >= 0 && m_tabs->isTabVisible(i))
                m_tabs->setCurrentIndex(i);
        }
    }
    m_lastTab = m_tabs->currentWidget();
    // 5. the rights of the node
    ApplyNodeRights();
    UpdateTreeMenu();
}

// Reads the current element from the database into the tab of its level. With select the tab also
// comes to the front; without it the user stays on the tab shown. Does nothing when no node is
// current.
void TProjectsPage::loadDetailsTab(bool select)
{
    QWidget* tab = detailTabOf(m_currentLevel);
    if (!tab)
        return;
    if (select) {
        m_changingTabs = true;
        m_tabs->setCurrentWidget(tab);
        m_changingTabs = false;
    }
    TLoadResult r = TLoadResult::Failed;
    if (m_currentLevel == kLevelProject)
        r = m_details->LoadProjectDetails(m_currentKey);
    else if (m_currentLevel == kLevelGroup)
        r = m_details->LoadGroupDetails(m_currentKey);
    else {
        m_details->reloadLists();
        r = m_details->LoadTaskDetails(m_currentKey);
    }
    // Remembered for ApplyNodeRights, which keeps saving off until a later load through this
    // method does not fail.
    m_detailsLoadFailed = r == TLoadResult::Failed;
    if (r == TLoadResult::Failed) {
        // nothing of the element before may be saved onto this one
        m_details->clearFields(m_currentLevel);
        // Needed here as well, because the callers that pass false do not go through
        // ApplyNodeRights afterwards.
        SetProjectButtons(false);
    }
    if (r == TLoadResult::Missing) {
        // Cleared before TreeChanging, whose first step would otherwise offer to save edits to a
        // row that no longer exists.
        m_details->clearMarker();
        m_tree->clearSelection();
        TreeChanging(-1);
    }
}

// Reacts to a switch of tab, by the user or by the last step of TreeChanging. Leaving the details
// tab offers to save it; arriving on a record or work time tab tells the listeners which element
// to show.
void TProjectsPage::zadaniaZakladkiChange(int)
{
    if (m_changingTabs)
        return;
    QWidget* current = m_tabs->currentWidget();
    // m_lastTab is tested for null first, because detailTabOf also returns null when no node is
    // current.
    if (m_lastTab && m_lastTab != current && m_lastTab == detailTabOf(m_currentLevel))
        projektDetaleExit();
    for (const auto& [name, kind] : kRecordTabs)
        if (current && current->objectName() == QLatin1String(name))
            emit recordTabShown(QLatin1String(kind), m_currentKey, m_currentLevel);
    if (current && current->objectName() == QLatin1String("tabCzasPracy"))
        emit workTimeTabShown(m_currentKey);
    m_lastTab = current;
}

// Only passes the reports selection on as key and level; the current node of the page stays as it
// is. Losing the selection (-1) is not announced.
void TProjectsPage::TreeSelectChanging(int nodeIndex)
{
    if (m_treeSelect->rebuilding() || nodeIndex < 0)
        return;
    const TNodeData& d = m_treeSelect->tree().node(nodeIndex).data;
    emit treeSelectChanged(d.key, d.level);
}

// Works out which buttons the current node allows and applies them to the detail side. The result
// depends on the node's status as well as the user's rights, so it is worked out again after a
// save.
void TProjectsPage::ApplyNodeRights()
{
    TNodeRightsInput in;
    const TNodeData d = currentData();
    in.hasNode = m_currentKey != 0;
    in.level = d.level;
    in.status = d.status;
    in.projectKey = d.projectKey;
    m_buttons = EvaluateNodeRights(m_rights, in);
    if (!in.hasNode) // nothing to save without a node, whoever looks
        m_buttons = TRecordButtons::all(false);
    if (m_detailsLoadFailed) // the tab holds no element's values
        m_buttons.details = false;
    SetProjectButtons(m_buttons.details);
    m_details->setFieldRights(m_rights.IsAllowed(TGlobalSwitch::AllowStatusManualEdit),
                              m_rights.IsAllowed(TGlobalSwitch::AllowChangeAssignedToTask));
    // Sent last, so listeners get the buttons after the two overrides above.
    emit nodeRightsApplied(m_buttons);
}

// ---------------------------------------------------------------- context menu

void TProjectsPage::UpdateTreeMenu()
{
    TTreeMenuInput in;
    in.hasNode = m_currentKey != 0;
    in.node = currentData();
    if (in.hasNode) {
        const int n = m_tree->FindByKey(m_currentKey);
        const int parent = n < 0 ? -1 : m_tree->tree().node(n).parent;
        // 0 stands for no parent status: a top-level node has parent -1, and so has a key that is
        // not in the tree.
        in.parentStatus = parent < 0 ? 0 : m_tree->tree().node(parent).data.status;
    }
    in.clipboardLevel = m_copySource.isSet() ? m_copySource.level : -1;
    in.adminOrManager = m_rights.IsAdminOrManager();
    in.allowed = [this](TGlobalSwitch n) { return m_rights.IsAllowed(n); };
    const int project = in.node.projectKey;
    // only the entries on screen need an answer from the database
    in.projectRight = [this, project](TProjectAction action) {
        return m_rights.HasProjectRight(project, action);
    };
    const TTreeMenuState s = EvaluateTreeMenu(in);
    // Enabled state governs the shortcuts as well as the menu, so this must run after every change
    // of node, rights or copy source, not just before the menu opens.
    for (int e = 0; e < kMenuEntryCount; ++e) {
        m_actions[e]->setVisible(s.visible[size_t(e)]);
        m_actions[e]->setEnabled(s.enabled[size_t(e)]);
    }
}

void TProjectsPage::TreeMenuPopup(const QPoint& globalPos)
{
    // Evaluated again right before showing, as rights may have changed since the node was
    // selected.
    UpdateTreeMenu();
    m_menu->popup(globalPos);
}

// ---------------------------------------------------------------- filters and search

void TProjectsPage::applyFilters(const TProjectFilterState& s)
{
    // Both trees get the same state, so the answer for the main tree serves both labels.
    // treeAsIs() sets the filters without building anything.
    const bool active = ApplyTreeFilters(m_tree->treeAsIs(), s);
    ApplyTreeFilters(m_treeSelect->treeAsIs(), s);
    m_tree->setFilterActive(active);
    m_treeSelect->setFilterActive(active);
}

// Shows the filter dialog, then applies its state to both trees however it was closed. Only the
// panel passed in is built here; the other one uses the new filter at its next build.
void TProjectsPage::runFilterDialog(TfProjectTreePanel* reload)
{
    m_filters->exec(); // "&Zastosuj" stores the choice; the window's close button does not
    applyFilters(m_filters->state());
    for (TfProjectTreePanel* p : {m_treeSelect, m_tree})
        p->treeAsIs().textOptions().addEmployeeToTaskName = m_options.dodajUseraDoNazwyTask;
    // Read anew even if the rows are fresh, because they were read under the filter before.
    m_rows.Fetch(m_options.dodajUseraDoNazwyTask);
    reload->BuildFromSource();
    if (reload == m_tree) {
        // The selected node may be filtered out now, so the main tree starts again without a
        // selection.
        m_tree->clearSelection();
        TreeChanging(-1);
    }
}

void TProjectsPage::filterOpenCloseBtnClick()
{
    runFilterDialog(m_tree);
}

void TProjectsPage::repOpenFilterClick()
{
    runFilterDialog(m_treeSelect);
}

void TProjectsPage::expandMainTreeClick()
{
    m_tree->ExpandCollapseClick();
}

void TProjectsPage::expandReportsTreeClick()
{
    m_treeSelect->ExpandCollapseClick();
}

// One search window serves both trees; ShowFor tells it which one to search.
void TProjectsPage::searchMainTreeClick()
{
    m_find->ShowFor(m_tree);
}

void TProjectsPage::searchReportsTreeClick()
{
    m_find->ShowFor(m_treeSelect);
}

void TProjectsPage::searchClick()
{
    m_find->ShowFor(m_tree);
}

// ---------------------------------------------------------------- commands

void TProjectsPage::afterCommand(TCommandResult r, int key)
{
    // Done and Failed both read the tree again; only Cancelled leaves it alone.
    if (r == TCommandResult::Cancelled)
        return;
    RebuildAndSelect(key); // a failure shows the unchanged state again
    // the same node stays selected: its tab shows what the command wrote
    if (m_currentKey == key && key != 0)
        loadDetailsTab(false);
}

void TProjectsPage::addProjClick()
{
    projektDetaleExit();
    const int key = m_commands.AddProject();
    // Only a positive key means a new element, which is then selected; otherwise the tree stays as
    // it is.
    if (key > 0)
        RebuildAndSelect(key);
}

void TProjectsPage::addMTaskClick()
{
    // Needs a project or a group as the current node. A task, or no node at all (level -1), is
    // ignored.
    if (m_currentLevel != kLevelProject && m_currentLevel != kLevelGroup)
        return;
    projektDetaleExit();
    const int key = m_commands.AddGroup(currentData());
    if (key > 0)
        RebuildAndSelect(key);
}

void TProjectsPage::addTaskClick()
{
    // Needs a group or a task as the current node; a project, or no node, is ignored.
    if (m_currentLevel != kLevelGroup && m_currentLevel != kLevelTask)
        return;
    projektDetaleExit();
    const int key = m_commands.AddTask(currentData());
    if (key > 0)
        RebuildAndSelect(key);
}

void TProjectsPage::activateTaskClick()
{
    if (!m_currentKey)
        return;
    projektDetaleExit();
    // currentData() is read after projektDetaleExit on purpose: a save made there updates the
    // node's status in the tree, and the command must start from that status.
    afterCommand(m_commands.Activate(currentData()), m_currentKey);
}

void TProjectsPage::closeTaskClick()
{
    if (!m_currentKey)
        return;
    projektDetaleExit();
    afterCommand(m_commands.Close(currentData()), m_currentKey);
}

void TProjectsPage::cancelTaskClick()
{
    if (!m_currentKey)
        return;
    projektDetaleExit();
    afterCommand(m_commands.Cancel(currentData()), m_currentKey);
}

void TProjectsPage::changeStatusRecurencyClick()
{
    if (!m_rights.IsAllowed(TGlobalSwitch::AllowUserRecurrenceStatus))
        return;
    projektDetaleExit();
    m_changeStatus->setStatuses(LoadStatusNames(m_db));
    // The dialog runs its own event loop, in which a rebuild queued by readTreeAfterwards can drop
    // the node. The key is therefore tested after the dialog, and the node's data is read after it
    // too.
    if (m_changeStatus->exec() != QDialog::Accepted || !m_currentKey)
        return;
    afterCommand(m_commands.ChangeSubtreeStatus(currentData(), m_changeStatus->status(),
                                                m_changeStatus->onlyChildren()),
                 m_currentKey);
}

// Deletes the current node, whatever its level, and selects nothing afterwards, since the key is
// expected to be gone. A cancelled delete keeps the tree and the selection.
void TProjectsPage::delProjClick()
{
    if (!m_currentKey)
        return;
    projektDetaleExit();
    if (m_commands.Delete(currentData()) == TCommandResult::Cancelled)
        return;
    RebuildAndSelect(0);
}

void TProjectsPage::delMTaskClick()
{
    delProjClick(); // each delete removes the selected node by its level
}

void TProjectsPage::delTaskClick()
{
    delProjClick();
}

// ---------------------------------------------------------------- subtree copy

bool TProjectsPage::pasteOffered(int entry)
{
    // Refreshes the actions first, so their visible and enabled flags answer for the present node
    // and rights.
    UpdateTreeMenu();
    const QAction* a = m_actions[entry];
    return m_currentKey != 0 && m_copySource.isSet() && a->isVisible() && a->isEnabled();
}

void TProjectsPage::copyTreeClick()
{
    UpdateTreeMenu();
    if (!m_currentKey || !m_actions[kMenuCopy]->isVisible() || !m_actions[kMenuCopy]->isEnabled())
        return;
    // Only the key and the level are kept; no data is copied until the paste.
    m_copySource = {m_currentKey, m_currentLevel};
    UpdateTreeMenu(); // Ctrl+V works at once
}

void TProjectsPage::paste(TPasteMode mode)
{
    projektDetaleExit();
    TPasteResult r;
    // the copy is one unit of work: stopped before its commit it rolls back whole
    if (!TLongOperation::Run(nullptr, QStringLiteral("Wklejanie"), true,
                             [&] { r = m_copy.Paste(m_copySource, currentData(), mode); })) {
        // Run returned false, so r cannot be relied on; the tree is read again with the node that
        // was current.
        RebuildAndSelect(m_currentKey);
        UpdateTreeMenu();
        return;
    }
    // Done moves the selection to the pasted element. Cancelled changes nothing in the tree and
    // only refreshes the menu.
    if (r.result == TCommandResult::Done)
        RebuildAndSelect(r.selectKey);
    else if (r.result == TCommandResult::Failed)
        RebuildAndSelect(m_currentKey); // shows what another workstation changed meanwhile
    UpdateTreeMenu();
}

void TProjectsPage::PasteTreeClick()
{
    if (pasteOffered(kMenuPaste))
        paste(TPasteMode::Plain);
}

void TProjectsPage::WklejSpecjalnieClick()
{
    if (!pasteOffered(kMenuPasteSpecial))
        return;
    if (m_copyExtra->exec() != QDialog::Accepted)
        return;
    // Stored before paste(), because m_copy was given the program options to work with. The ini
    // file keeps the choice for later runs.
    m_copyExtra->store(m_options);
    if (m_ini)
        SaveOptions(*m_ini, m_options, SaveScope::All);
    paste(TPasteMode::Special);
}

// ---------------------------------------------------------------- details

bool TProjectsPage::saveCurrent(bool leavingTab)
{
    // Saves the details tab of the current element and returns whether it was stored. leavingTab
    // tells that the caller is in the middle of moving away, so the tree must not be rebuilt now.
    // The key is copied because a rebuild can change m_currentKey.
    const int key = m_currentKey;
    TDetailSaveOptions how;
    how.statusEditable = m_details->statusEditable();
    how.employeeEditable = m_details->employeeEditable();
    QString text;
    int status = 0;
    // One save of the tab as it is; the row as stored afterwards gives the node.
    auto save = [&]() -> TDetailSaveOutcome {
        switch (m_currentLevel) {
        case kLevelProject: {
            TProjectDetails stored;
            const TDetailSaveOutcome r = SaveProjectDetails(m_db, key, m_details->loadedProject(),
                                                            m_details->projectDetails(), how, &stored);
            text = stored.name;
            status = stored.status;
            return r;
        }
        case kLevelGroup: {
            TGroupDetails stored;
            const TDetailSaveOutcome r = SaveGroupDetails(m_db, key, m_details->loadedGroup(),
                                                          m_details->groupDetails(), how, &stored);
            text = stored.name;
            status = stored.status;
            return r;
        }
        case kLevelTask: {
            TTaskDetails stored;
            const TDetailSaveOutcome r =
                SaveTaskDetails(m_db, key, m_details->loadedTask(), m_details->taskDetails(), how, &stored);
            // Built with the same option as the tree's own texts, so a node updated in place reads
            // like its neighbours.
            text = TaskNodeText(stored.name, m_details->employeeName(stored.employee),
                                m_options.dodajUseraDoNazwyTask);
            status = stored.status;
            return r;
        }
        default:
            return {};
        }
    };
    if (m_currentLevel < kLevelProject || m_currentLevel > kLevelTask)
        return false;
    TDetailSaveOutcome r = save();
    // The row no longer matches the values loaded into the tab. The user either overwrites it or
    // drops the typed values and reads the stored ones.
    if (r.result == TSaveResult::Changed) {
        if (!Choose(QStringLiteral("Uwaga"), DetailConflictText(r), DetailOverwriteChoice(),
                    DetailReloadChoice())) {
            // "Wczytaj ponownie": the tab and the tree show what the database holds
            m_details->clearMarker();
            if (leavingTab) {
                readTreeAfterwards();
            } else {
                RebuildAndSelect(key);
                if (m_currentKey == key)
                    loadDetailsTab(false);
            }
            return false;
        }
        // The lambda holds how by reference, so the second call already sees the overwrite.
        how.overwrite = true;
        r = save();
    }
    // Tested after both attempts, since the row can also vanish while the question is open.
    if (r.result == TSaveResult::Missing) {
        elementGone(leavingTab);
        return false;
    }
    if (r.result != TSaveResult::Saved)
        return false; // the fields keep what was typed
    m_details->clearMarker();
    // TreeChanging may still be running with the index of the node to go to, and a rebuild would
    // make that index invalid. So only the saved node is changed in place. A save with the button
    // has nobody waiting and rebuilds the whole tree.
    if (leavingTab) {
        const int n = m_tree->FindByKey(key);
        if (n >= 0) {
            TTreeNode& node = m_tree->tree().node(n);
            node.text = text;
            node.data.status = status;
            m_tree->refreshNode(n);
        }
        // the tab shows the stored row, which the next save compares with
        reloadDetailsQuietly(key);
        // The save may have changed the status, and the rights depend on it.
        ApplyNodeRights();
    } else {
        RebuildAndSelect(key);
        if (m_currentKey == key)
            loadDetailsTab(false);
    }
    return true;
}

// Reloads the fields without switching tabs or touching the selection, which loadDetailsTab could
// do in the middle of a node change. If the row cannot be read, a full rebuild is queued.
void TProjectsPage::reloadDetailsQuietly(int key)
{
    TLoadResult r = TLoadResult::Failed;
    if (m_currentLevel == kLevelProject)
        r = m_details->LoadProjectDetails(key);
    else if (m_currentLevel == kLevelGroup)
        r = m_details->LoadGroupDetails(key);
    else if (m_currentLevel == kLevelTask)
        r = m_details->LoadTaskDetails(key);
    if (r != TLoadResult::Loaded)
        readTreeAfterwards();
}

void TProjectsPage::readTreeAfterwards()
{
    // Waits until the running handler has returned, then selects whatever node is current by that
    // time. The connection is checked because it may have been closed in between.
    QTimer::singleShot(0, this, [this] {
        if (m_db.Connected())
            RebuildAndSelect(m_currentKey);
    });
}

void TProjectsPage::elementGone(bool leavingTab)
{
    ShowInfo(QStringLiteral("Uwaga"), ElementDeletedText());
    m_details->clearMarker();
    // With the button the tree can be rebuilt at once; while leaving, the rebuild has to wait for
    // the same reason as in saveCurrent.
    if (!leavingTab) {
        RebuildAndSelect(m_currentKey);
        return;
    }
    readTreeAfterwards();
}

void TProjectsPage::ElementDeletedElsewhere()
{
    // If the key is gone from the new rows, this ends without a selection; if it is still there,
    // it stays selected.
    RebuildAndSelect(m_currentKey);
}

void TProjectsPage::SaveDetails()
{
    // The request can also come from the details tab itself, so the state of the button decides
    // here whether saving is allowed.
    if (!m_currentKey || (m_save && !m_save->isEnabled()))
        return;
    saveCurrent(false);
}

void TProjectsPage::CancelDetails()
{
    if (!m_currentKey || (m_cancel && !m_cancel->isEnabled()))
        return;
    // The edits are undone by reading the row again, so the tab also shows what others have stored
    // meanwhile.
    loadDetailsTab(false);
}

// Offers to save changed details before the tab, the node or the page state moves on. The marker
// is cleared first, so a nested call during the question or the save finds no change and does not
// ask twice.
void TProjectsPage::projektDetaleExit()
{
    const int marker = m_details->marker();
    m_details->clearMarker();
    // The marker is the level plus one, so a task at level 2 is marked 3. A marker set for another
    // level does not belong to the tab of the current node and is ignored.
    if (marker == TfProjectDetailPages::NoChange || !m_currentKey || marker != m_currentLevel + 1)
        return;
    // No question when the option is off or the save button is disabled, which is also the case
    // when the details could not be loaded.
    if (!m_options.pytajGdyBylaZmiana || !m_save || !m_save->isEnabled())
        return;
    if (Ask(QStringLiteral(
                "Dane zostały zmienione. Czy zapisać zmiany zanim opuścisz ekran edycji szczegółów?"),
            QStringLiteral("Uwaga")))
        saveCurrent(true);
}

// The state of these buttons is also read back as the permission to save: SaveDetails,
// CancelDetails and projektDetaleExit do nothing to the data while they are off.
void TProjectsPage::SetProjectButtons(bool enabled)
{
    m_save->setEnabled(enabled);
    m_cancel->setEnabled(enabled);
}

// The caller gets a pointer it must not delete; the shell owns the page.
TProjectsPage* InstallProjectTree(TOrganizerContext& ctx)
{
    return new TProjectsPage(ctx);
}
