#pragma once
// The "Zadania" module's tree side: both project trees, the context menu, the
// detail tabs and the commands. The slots carry the main window's handler names.
//
// Tabs of other subsystems join zadaniaZakladki with these object names and are
// shown by the node's level: tabCzlonkowie (projects), tabNotatki, tabTerminarz,
// tabSpotkania, tabProblemy, tabPostep (all levels), tabCzasPracy (tasks).
#include "ProjectCommands.h"
#include "ProjectFilters.h"
#include "ProjectTreeRows.h"
#include "SubtreeCopy.h"
#include "TreeMenuRules.h"
#include "UserRightsFactory.h"

#include <QObject>
#include <QPointer>

class IniFile;
class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class TfChangeStatus;
class TfCopyExtra;
class TfFindItem;
struct ProgramOptions;
class TShell;
struct TOrganizerContext;
class TfProjectDetailPages;
class TfProjectFilters;
class TfProjectTreePanel;

class TProjectsPage : public QObject
{
    Q_OBJECT
public:
    explicit TProjectsPage(TOrganizerContext& ctx);
    ~TProjectsPage() override;

    TfProjectTreePanel* treePanel() const { return m_tree; }
    TfProjectTreePanel* treeSelectPanel() const { return m_treeSelect; }
    TfProjectDetailPages* details() const { return m_details; }
    TfProjectFilters* filterDialog() const { return m_filters; }
    TfChangeStatus* changeStatusDialog() const { return m_changeStatus; }
    TfCopyExtra* copyExtraDialog() const { return m_copyExtra; }
    TfFindItem* findItem() const { return m_find; }
    QMenu* treeMenu() const { return m_menu; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QAction* menuAction(int entry) const { return m_actions[entry]; }
    const TRecordButtons& recordButtons() const { return m_buttons; }
    int currentKey() const { return m_currentKey; }
    int currentLevel() const { return m_currentLevel; }
    // The selected node of the main tree; false when none is selected.
    bool selectedNode(TNodeData* out) const;

    // What "Kopiuj" remembered; nothing after a log-out.
    const TCopySource& copySource() const { return m_copySource; }
    void setCopySource(const TCopySource& source) { m_copySource = source; }

    // Start sequence pieces.
    void BuildTrees();
    void RestoreFilters();
    void ClearTreeFilters();
    void ClearMainTree();
    // Rebuilds the main tree, selects the key again or runs the empty selection. The
    // tree query runs again unless reuseFreshRows and its last reading is still fresh.
    void RebuildAndSelect(int key, bool reuseFreshRows = false);
    // Rebuilds the reports page's tree from the shared reading of the tree query, read
    // again unless its last reading is still fresh.
    void RebuildReportsTree();
    // The one reading of the tree query that both trees are built from.
    const TProjectTreeRowSource& treeRows() const { return m_rows; }

public slots:
    void TreeChanging(int nodeIndex);
    void TreeSelectChanging(int nodeIndex);
    void zadaniaZakladkiChange(int index);
    void TreeMenuPopup(const QPoint& globalPos);
    void UpdateTreeMenu();
    void filterOpenCloseBtnClick();
    void repOpenFilterClick();
    // named after what they do; the buttons keep their object names (SpeedButton18, 26, 35, 36)
    void expandMainTreeClick();    // SpeedButton18: expand / collapse the main tree
    void expandReportsTreeClick(); // SpeedButton26: expand / collapse the reports tree
    void searchMainTreeClick();    // SpeedButton35: search on the main tree
    void searchReportsTreeClick(); // SpeedButton36: search on the reports tree
    void searchClick();
    void addProjClick();
    void addMTaskClick();
    void addTaskClick();
    void activateTaskClick();
    void closeTaskClick();
    void cancelTaskClick();
    void changeStatusRecurencyClick();
    void delProjClick();
    void delMTaskClick();
    void delTaskClick();
    void copyTreeClick();
    void PasteTreeClick();
    void WklejSpecjalnieClick();
    void SaveDetails();   // the save button: the tab of the current node
    void CancelDetails(); // the cancel button and Escape: reload the tab
    // Leaving a detail tab: asks to save unsaved edits (option pytajGdyBylaZmiana).
    void projektDetaleExit();
    void ApplyNodeRights();
    // "Zapisz zmiany" / "Anuluj zmiany" beside the detail tabs.
    void SetProjectButtons(bool enabled);
    // Work on the selected element was refused because another workstation deleted
    // it (the user was told): the tree is read again and the selection follows.
    void ElementDeletedElsewhere();

signals:
    void treeSelectChanged(int key, int level); // the reports page's element filter follows it
    void nodeRightsApplied(const TRecordButtons& buttons);
    void recordTabShown(const QString& kind, int nodeKey, int level);
    void workTimeTabShown(int taskKey); // "Czas pracy" became the active tab
    void mainTreeRebuilt();             // RebuildAndSelect ended

private:
    void buildMenu();
    void runFilterDialog(TfProjectTreePanel* reload);
    void applyFilters(const TProjectFilterState& s);
    void showTabsFor(int level);
    void loadDetailsTab(bool select);
    void afterCommand(TCommandResult r, int key);
    // The paste entries are offered for this node now (a shortcut asks as well).
    bool pasteOffered(int entry);
    void paste(TPasteMode mode);
    bool saveCurrent(bool leavingTab);
    // The save found the element deleted: the user is told and the tree read again.
    void elementGone(bool leavingTab);
    // Leaving the tab is part of a selection change or a command that goes on with
    // the tree as it is: the tree is read again once that has ended.
    void readTreeAfterwards();
    // After a save on leaving the tab: the fields hold the stored row.
    void reloadDetailsQuietly(int key);
    void setTabVisible(const QString& name, bool on);
    QWidget* detailTabOf(int level) const;
    TNodeData currentData() const;

    TShell& m_shell;
    ProgramOptions& m_options;
    TmyDataBase& m_db;
    TUserRightsFactory& m_rights;
    IniFile* m_ini;
    TProjectCommands m_commands;
    TProjectTreeRowSource m_rows;
    TSubtreeCopy m_copy;
    TfProjectTreePanel* m_tree = nullptr;
    TfProjectTreePanel* m_treeSelect = nullptr;
    TfProjectDetailPages* m_details = nullptr;
    QTabWidget* m_tabs = nullptr;
    TfProjectFilters* m_filters = nullptr;
    TfChangeStatus* m_changeStatus = nullptr;
    TfCopyExtra* m_copyExtra = nullptr;
    TfFindItem* m_find = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_actions[kMenuEntryCount] = {};
    QPushButton* m_save = nullptr; // SBZapiszProjekt
    QPushButton* m_cancel = nullptr;
    TRecordButtons m_buttons;
    int m_currentNode = -1;
    int m_currentKey = 0;
    int m_currentLevel = -1;
    QPointer<QWidget> m_lastTab;
    TCopySource m_copySource;
    bool m_changingTabs = false;
    bool m_detailsLoadFailed = false;
};

// Puts the project trees, their menu and the detail tabs into the main window and
// plugs them into its start sequence.
TProjectsPage* InstallProjectTree(TOrganizerContext& ctx);
