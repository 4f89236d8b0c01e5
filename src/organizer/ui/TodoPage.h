/*
 * Declares the to-do page and the dialog that edits one to-do record. The page holds the list
 * logic and the row cursor as its own members and answers the general page interface, so code that
 * knows only TTablePage can show, refresh and edit it. The dialog in turn implements TTodoDialog
 * and works on a record passed by pointer. A lookup struct groups the widgets of a pick list with
 * its state, and the dialog has two of them, one for type and one for priority.
 */
#pragma once
// The page "Sprawy" (todoEmployeeList over the selector's list, grid todoGrid over
// DBFTodo) and its editor "Sprawa do załatwienia".
#include "GridColumnsModel.h"
#include "TablePage.h"
#include "TableSearch.h"
#include "TodoList.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class TDateField;
class TfBiblioteka;
class TListGridLink;
class TTablePageDispatcher;
class TUserRightsFactory;
class TmyDataBase;

// A to-do type or priority pick list with its "[...]" and clear buttons. It keeps
// apart an item left without an entry (0) and one cleared with the button (-1).
struct TTodoLookup {
    // The struct has no destructor, so it does not delete the widgets it points to. They are null
    // until its user sets them.
    QComboBox* box = nullptr;
    QToolButton* dictionary = nullptr;
    QToolButton* clear = nullptr;
    QString kind; // TODOT or PRIOR
    bool cleared = false;
    int shownWith = 0;
    void fill(TmyDataBase* db, int key);
    int key() const;
};

// QDialog has to stay the first base, because moc expects the QObject class before the plain
// interface.
class TfTodo : public QDialog, public TTodoDialog
{
    Q_OBJECT
public:
    TfTodo(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);

    // The record is passed by pointer, so one argument can carry both the prefill and the result.
    bool Execute(TTodoRecord* rec) override;
    void Fill(const TTodoRecord& rec);
    void setDictionaryRight(bool right);
    void applyDictionaryRight();

    QSpinBox* fLP() const { return m_lp; }
    // Returns a reference, so a caller works on the dialog's own lookup with its cleared flag, not
    // on a copy.
    TTodoLookup& typeLookup() { return m_type; }
    TTodoLookup& priorityLookup() { return m_priority; }
    QPlainTextEdit* fTODONAME() const { return m_name; }
    TDateField* fDEADLINE() const { return m_deadline; }
    QLineEdit* fEFFORT() const { return m_effort; }
    QCheckBox* fDONE() const { return m_done; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private slots:
    void SBZapiszClick();

private:
    TmyDataBase* m_db;
    // Held by value, so it is a separate object from the record that Execute() is given.
    TTodoRecord m_record;
    bool m_dictionaryRight = true;
    // The widget pointers here have no initial value, so the constructor must set them before an
    // accessor is used.
    QSpinBox* m_lp;
    TTodoLookup m_type;
    TTodoLookup m_priority;
    QPlainTextEdit* m_name;
    TDateField* m_deadline;
    QLineEdit* m_effort;
    QCheckBox* m_done;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

class TTodoPage : public QWidget, public TTablePage
{
    Q_OBJECT
public:
    TTodoPage(TmyDataBase* db, TUserRightsFactory* rights, TTablePageDispatcher* dispatcher,
              TfBiblioteka* dictionaries, QWidget* parent = nullptr);

    // Static, so the lists can be registered with a database before a page exists.
    static void RegisterLists(TmyDataBase& db) { TTodoList::RegisterLists(db); }

    // False when the personnel file is empty: the page then shows only the message.
    bool OpenPage();
    void setDictionaryRight(bool right);

    QWidget* selectorPanel() const { return m_panel; }
    QComboBox* todoEmployeeList() const { return m_employees; }
    QPushButton* printButton() const { return m_print; }
    QTableView* grid() const { return m_grid; }
    TfTodo* editor() const { return m_editor; }
    TTodoList& todo() { return m_todo; }
    TGridColumnsModel* columnsModel() const { return m_model; }

    // TTablePage
    QString pageKey() const override { return QStringLiteral("todo"); }
    QString pageCaption() const override { return QStringLiteral("Sprawy"); }
    TBarLayout barLayout() const override;
    // Points to a member of the page, so the cursor must not be used after the page is destroyed.
    TRowCursor* cursor() override { return &m_cursor; }
    QAbstractItemModel* gridModel() override;
    void showCurrentRow() override;
    void Refresh() override;
    void View() override;
    void Add(bool copy) override;
    void Edit() override;
    void DeleteCurrent() override;

signals:
    void printRequested();

public slots:
    void todoGridTitleClick(int column);
    void todoEmployeeListCloseUp();

private:
    TmyDataBase* m_db;
    TUserRightsFactory* m_rights;
    TTodoList m_todo;
    // Declared after m_todo, so it is constructed later and destroyed earlier. Keep this order if
    // the cursor is to rely on the list.
    TDataSetCursor m_cursor;
    bool m_empty = false;
    QWidget* m_panel;
    QComboBox* m_employees;
    QPushButton* m_print;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    TListGridLink* m_link;
    TfTodo* m_editor;
};
