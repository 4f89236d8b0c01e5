#pragma once
// The record tabs of the "Zadania" page: "Członkowie", "Notatki", "Terminarz",
// "Spotkania", "Zgłoszone problemy", "Postęp". Each tab holds its grid over the
// kind's list, its buttons and its popup menu; the module routes the tree's signals
// (the tab shown for an element, the element's rights) and the menu commands, which
// dispatch on the kind code of the tab in use.
#include "MemberList.h"
#include "RecordList.h"

#include <QObject>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class TGridColumnsModel;
class TDataSetCursor;
class TListGridLink;
class TfBiblioteka;
class TfMemberRight;
class TfMembers;
class TfRecordEditor;
struct ProgramOptions;
struct TOrganizerContext;
struct TRecordButtons;
class TRowClipboard;

class TRecordTab : public QWidget
{
    Q_OBJECT
public:
    TRecordTab(TRecordKind kind, TmyDataBase& db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);
    ~TRecordTab() override;

    TRecordKind kind() const { return m_kind; }
    QString caption() const;
    QTableView* grid() const { return m_grid; }
    TGridColumnsModel* columnsModel() const { return m_model; }
    QMenu* popupMenu() const { return m_menu; }
    // "Kopiuj wiersz" and "Wklej wiersz" (members: the member-list items).
    QAction* copyAction() const { return m_copy; }
    QAction* pasteAction() const { return m_paste; }
    QAction* menuAction(int i) const { return m_actions.value(i); } // in the menu's order, separator excluded
    QPushButton* viewButton() const { return m_view; }              // null for members
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* filterButton() const { return m_filter; } // "Filtr"; null for members
    TRecordList& records() { return m_members ? m_members->records() : *m_list; }
    TMemberList* members() const { return m_members.get(); }
    TfRecordEditor* editor() const { return m_editor; }
    TfMembers* membersEditor() const { return m_membersEditor; }
    TfMemberRight* memberRightEditor() const { return m_memberRight; }

    // The list of an element: refreshed with its filter and sort.
    void ShowNode(int key, int level);
    void Refresh();
    // Add, Edit and Delete are switched together; View stays usable.
    void setEditButtons(bool enabled);
    void setAskBeforeDelete(bool ask);
    void setDictionaryRight(bool right);

public slots:
    void View();
    void Add();
    // The clipboard's row as a new record of this tab's element, through Add with the
    // editor prefilled (only with the right to add).
    void PasteRow(const TRowClipboard& clipboard);
    // The remembered project's members added to this project (only with the right to add).
    void PasteMembers(const TRowClipboard& clipboard);
    void Edit(); // the view when the Edit button is disabled (members: nothing)
    void Delete();
    void GridTitleClick(int column);   // notesGridTitleClick, ...
    void GridDblClick();               // notesGridDblClick, ...
    void GridKeyPress(QKeyEvent* key); // notesGridKeyPress, ...: Enter edits

signals:
    // a menu item of the tab's grid: 1 view, 2 add, 3 edit, 4 delete
    void menuItem(int item);
    // an add was refused: another workstation deleted the element meanwhile
    void elementDeleted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void showCurrentRow();
    TRecordKind m_kind;
    std::unique_ptr<TRecordList> m_list;
    std::unique_ptr<TMemberList> m_members;
    std::unique_ptr<TDataSetCursor> m_cursor;
    QTableView* m_grid = nullptr;
    TGridColumnsModel* m_model = nullptr;
    TListGridLink* m_link = nullptr;
    QMenu* m_menu = nullptr;
    QList<QAction*> m_actions;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_filter = nullptr;
    TfRecordEditor* m_editor = nullptr;
    TfMembers* m_membersEditor = nullptr;
    TfMemberRight* m_memberRight = nullptr;
};

class TRecordsModule : public QObject
{
    Q_OBJECT
public:
    TRecordsModule(TOrganizerContext& ctx, TfBiblioteka* dictionaries);

    TRecordTab* tab(TRecordKind kind) const { return m_tabs[static_cast<int>(kind)]; }
    QString kindCode() const { return m_kindCode; }
    // The tab of the kind in use, null when none is.
    TRecordTab* current() const;

public slots:
    // The tree showed a record tab for an element: the kind becomes the one in use.
    void recordTabShown(const QString& kind, int nodeKey, int level);
    // A tab without records (work time) became the one in use: no kind is.
    void clearKindCode();
    void nodeRightsApplied(const TRecordButtons& buttons);
    // The popup menu items of the five node-level grids, on the kind in use.
    void viewRecordClick();   // view
    void addRecordClick();    // add
    void editRecordClick();   // edit
    void deleteRecordClick(); // delete (only while the tab's delete button is enabled)

signals:
    // The kind in use changed or its tab was shown again (code empty: none in use).
    void kindShown(const QString& kindCode);
    // A tab's add was refused because the element is gone: the tree is to be read again.
    void elementDeleted();

private:
    TOrganizerContext& m_ctx;
    TRecordTab* m_tabs[6] = {};
    QString m_kindCode;
    bool m_gridsRegistered = false;
};

// Puts the six record tabs into zadaniaZakladki and registers their grids. The
// composition root connects the tree page's recordTabShown and nodeRightsApplied.
TRecordsModule* InstallRecords(TOrganizerContext& ctx, TfBiblioteka* dictionaries = nullptr);
