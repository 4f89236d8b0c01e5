#pragma once
// The widgets of the table pages: the command bar, the find window, the shared
// context menu with its shortcuts, the view mode of the editor dialogs and the CSV
// save dialog.
//
//   auto* bar = new TbottomEditPanel(mainWindow);
//   bar->connectTo(&dispatcher);                   // clicks -> slots, layout -> buttons
//   auto* find = new TFindTextDialog(mainWindow);
//   QObject::connect(find, &TFindTextDialog::findNext, &dispatcher, &TTablePageDispatcher::FindTextFind);
//   dispatcher.setFindDialogHook([find] { find->showFind(); });
//   dispatcher.setCsvFileNameHook([w = mainWindow](const QString& p) { return AskCsvFileName(w, p); });
//   AttachTablePageGrid(osobowaGrid, CreatePopupMenu1(mainWindow, &dispatcher), &dispatcher);
#include "TablePage.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class TTablePageDispatcher;

// The mark of a "Filtr" button: "Filtr *" in white while a filter is in force, else
// "Filtr" in black.
void SetFilterMark(QAbstractButton* button, bool active);

class TbottomEditPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TbottomEditPanel(QWidget* parent = nullptr);

    // sbFilter, SBPodglad, SBAdd, SBEdytuj, SBUsun, SBKopiuj, SBSzukaj, SBcsv
    QToolButton* button(TCommand c) const { return m_buttons[size_t(c)]; }
    void connectTo(TTablePageDispatcher* dispatcher);

public slots:
    // Shows the buttons of a table page, or hides the bar when tablePage is false.
    void applyLayout(const TBarLayout& layout, bool tablePage);

private:
    std::array<QToolButton*, kCommandCount> m_buttons{};
};

// The find window: a search text and "Znajdź następny" only (no whole-word,
// direction or case options). It stays open between finds.
class TFindTextDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindTextDialog(QWidget* parent = nullptr);
    QLineEdit* textEdit() const { return m_text; }
    QPushButton* findButton() const { return m_find; }
    void showFind();

signals:
    void findNext(const QString& text);

private:
    QLineEdit* m_text;
    QPushButton* m_find;
};

// PopupMenu1: "Podgląd" Ctrl+O, "Dodaj pozycję" Insert, "Edytuj pozycję" F2,
// "Usuń pozycję" Delete, "Kopiuj pozycję" Ctrl+C.
QMenu* CreatePopupMenu1(QWidget* parent, TTablePageDispatcher* dispatcher);
// PopupMenuTerm: view, edit, delete.
QMenu* CreatePopupMenuTerm(QWidget* parent, TTablePageDispatcher* dispatcher);

// The grid of a table page: the menu on the right button, its shortcuts while
// the grid has the focus, and edit on double click and Enter.
void AttachTablePageGrid(QTableView* grid, QMenu* menu, TTablePageDispatcher* dispatcher);

// View mode of an editor dialog: edits read-only, pick lists, check boxes and
// date pickers disabled, number fields read-only, every button hidden except "&Anuluj", which becomes
// "&OK" ("Zamknij"). Off reverses every step.
void SetViewMode(QWidget* dialog, bool on);

// The save dialog of "do CSV"; empty when cancelled.
QString AskCsvFileName(QWidget* parent, const QString& proposedName);
