/*
 * Shows one employee's to-do list in a grid and edits its records in a modal dialog. The page
 * keeps no records itself: it passes each command to m_todo, which holds the employee, the rows
 * and the sort order, and then brings the grid to the current row with showCurrentRow().
 * OpenPage() loads the employees and chooses the first one to show. The dialog works on its own
 * copy, m_record, which SBZapiszClick() replaces only after the input has passed the check and
 * Execute() hands back only after acceptance. Each dictionary pick also remembers the key it was
 * filled with and whether the user cleared it.
 */
#include "TodoPage.h"

#include "BottomEditPanel.h"
#include "DataBase.h"
#include "Dictionaries.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "Messenger.h"
#include "TablePageDispatcher.h"
#include "TfBiblioteka.h"
#include "UserRightsFactory.h"
#include "ui/DateFields.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace
{
QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(field);
    return l;
}

QToolButton* toolButton(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // The visible text is just "[...]" or "X", so the hint also serves as the name for screen
    // readers.
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    return b;
}

QHBoxLayout* lookupRow(const TTodoLookup& l)
{
    auto* row = new QHBoxLayout;
    row->addWidget(l.box, 1);
    row->addWidget(l.dictionary);
    row->addWidget(l.clear);
    return row;
}
} // namespace

void TTodoLookup::fill(TmyDataBase* db, int key)
{
    // These two values describe the record as opened. They let key() tell a box the user has
    // emptied from one that shows no row for the key it was given.
    shownWith = key;
    cleared = false;
    FillDictionaryLookup(box, db, kind, key);
}

int TTodoLookup::key() const
{
    return TodoLookupKey(box->currentIndex() < 0 ? -1 : box->currentData().toInt(), cleared, shownWith);
}

// ---------------------------------------------------------------- editor

TfTodo::TfTodo(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("fTodo"));
    setWindowTitle(QStringLiteral("Sprawa do załatwienia"));
    auto* heading = new QLabel(QStringLiteral("Sprawy do załatwienia"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);

    m_lp = new QSpinBox(this);
    m_lp->setObjectName(QStringLiteral("fLP"));
    // any integer the column holds, not the spin box's default 0..99
    m_lp->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Builds one pick list with its two buttons and wires them up. It is called once for the type
    // and once for the priority; the index gives the buttons distinct object names, such as
    // SBSlownik1 and SBClear2.
    auto lookup = [this, dictionaries](TTodoLookup& l, const char* name, const char* kind, int position,
                                       int index, const QString& clearHint) {
        l.kind = QLatin1String(kind);
        l.box = new QComboBox(this);
        l.box->setObjectName(QLatin1String(name));
        l.dictionary = toolButton(QStringLiteral("SBSlownik%1").arg(index), QStringLiteral("[...]"),
                                  QStringLiteral("Edytuj słowniki"), this);
        l.clear = toolButton(QStringLiteral("SBClear%1").arg(index), QStringLiteral("X"), clearHint, this);
        // Points to a member of this dialog, so it stays valid for as long as the connections
        // below exist.
        TTodoLookup* p = &l;
        connect(l.clear, &QToolButton::clicked, this, [p] {
            p->box->setCurrentIndex(-1);
            // An empty box alone would be ambiguous, so the flag records that the user wanted no
            // value.
            p->cleared = true;
        });
        // activated is emitted only when the user picks a row. Filling the box or setting its
        // index from code therefore does not undo a clear.
        connect(l.box, &QComboBox::activated, this, [p] { p->cleared = false; });
        // Without dictionaries or a database the "[...]" button is still created, but nothing is
        // attached to it.
        if (dictionaries && m_db)
            AttachDictionaryShortcut(l.dictionary, dictionaries, position, [this, p] {
                m_db->OpenList(m_db->dictionaryList(p->kind), 36);
                // Keeps the user's present choice over the refill. A selected row with key 12
                // gives 12, a cleared box gives -1, and a box showing nothing though it was filled
                // with 7 gives 7.
                const int chosen = p->box->currentIndex() >= 0 ? p->box->currentData().toInt()
                                   : p->cleared                ? -1
                                                               : p->shownWith;
                const bool cleared = p->cleared;
                const int shownWith = p->shownWith;
                FillDictionaryLookup(p->box, m_db, p->kind, chosen);
                // The box is refilled directly and not through fill(), which would take the chosen
                // key as the original one and drop the cleared flag. Both values thus go on
                // describing the record as opened.
                p->cleared = cleared;
                p->shownWith = shownWith;
            });
    };
    lookup(m_type, "fIDDICTODOTYPE", "TODOT", DictionaryPos::TodoTypes, 1,
           QStringLiteral("Nie wskazuj żadnego rodzaju"));
    lookup(m_priority, "fIDDICPRIORITY", "PRIOR", DictionaryPos::Priorities, 2,
           QStringLiteral("Nie wskazuj żadnego priorytetu"));
    m_name = new QPlainTextEdit(this);
    m_name->setObjectName(QStringLiteral("fTODONAME"));
    // Tab moves to the next field here, so it cannot be typed into the description.
    m_name->setTabChangesFocus(true);
    LimitPlainTextLength(m_name, TodoLimits::TODONAME);
    m_deadline = new TDateField(QStringLiteral("fDEADLINE"), this);
    m_deadline->edit()->setToolTip(QStringLiteral("Ostateczny termin zakończenia prac"));
    m_effort = new QLineEdit(this);
    m_effort->setObjectName(QStringLiteral("fEFFORT"));
    m_effort->setMaxLength(TodoLimits::EFFORT);
    m_done = new QCheckBox(QStringLiteral("Czy załatwione?"), this);
    m_done->setObjectName(QStringLiteral("fDONE"));

    m_save = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_save->setObjectName(QStringLiteral("SBZapisz"));
    m_save->setToolTip(QStringLiteral("Zapisz zmiany"));
    m_save->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));
    m_cancel->setToolTip(QStringLiteral("Anuluj zmiany"));
    // An auto-default button becomes the default when it gets the focus; without this, Enter could
    // cancel the dialog.
    m_cancel->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TfTodo::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter in the number, the deadline, the effort and the check box reaches the
    // default "&Zapisz", Esc the dialog's cancel; the memo keeps Enter for new lines
    // and a pick list keeps both while it is open.
    auto* g = new QGridLayout;
    int row = 0;
    // The row counter is shared by reference and advances only after the second widget, so label
    // and field land in the same row. The label's buddy and the placed widget may differ: for the
    // deadline the buddy is the inner edit, while the whole TDateField goes into the grid.
    auto add = [&](const QString& label, QWidget* field, QWidget* widget) {
        g->addWidget(buddyLabel(label, field, this), row, 0);
        g->addWidget(widget, row++, 1);
    };
    auto addRow = [&](const QString& label, QWidget* field, QLayout* layout) {
        g->addWidget(buddyLabel(label, field, this), row, 0);
        g->addLayout(layout, row++, 1);
    };
    add(QStringLiteral("Lp"), m_lp, m_lp);
    addRow(QStringLiteral("Rodzaj sprawy"), m_type.box, lookupRow(m_type));
    addRow(QStringLiteral("Priorytet"), m_priority.box, lookupRow(m_priority));
    add(QStringLiteral("Opis sprawy"), m_name, m_name);
    add(QStringLiteral("Termin"), m_deadline->edit(), m_deadline);
    add(QStringLiteral("Czas na realizację"), m_effort, m_effort);
    // The check box carries its own text, so it takes only the second column, in row 6 after the
    // six labelled fields in rows 0 to 5.
    g->addWidget(m_done, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(g);
    layout->addLayout(buttons);
    resize(480, sizeHint().height());
}

void TfTodo::Fill(const TTodoRecord& rec)
{
    // The whole record is kept, so any member without a field in the dialog comes back unchanged
    // when the user saves.
    m_record = rec;
    m_lp->setValue(rec.LP);
    m_type.fill(m_db, rec.IDDICTODOTYPE);
    m_priority.fill(m_db, rec.IDDICPRIORITY);
    m_name->setPlainText(rec.TODONAME);
    m_deadline->setDateCode(rec.DEADLINE);
    m_effort->setText(rec.EFFORT);
    m_done->setChecked(rec.done);
}

bool TfTodo::Execute(TTodoRecord* rec)
{
    // rec must not be null: it supplies the starting values here and receives the result at the
    // end. After a cancel it is left untouched.
    Fill(*rec);
    applyDictionaryRight();
    m_lp->setFocus();
    m_lp->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    *rec = m_record;
    return true;
}

void TfTodo::SBZapiszClick()
{
    // Changes are collected in a copy, so a failed check leaves m_record as it was, even though
    // CheckTodo() is given the copy's deadline to fill.
    TTodoRecord r = m_record;
    const TTodoCheck c = CheckTodo(m_name->toPlainText(), m_deadline->text(), &r.DEADLINE);
    if (!c.ok) {
        // The dialog stays open after the message, with the focus on the field at fault: the
        // description if the check names it, otherwise the deadline.
        ShowInfo(QStringLiteral("Uwaga"), c.message);
        if (c.field == TTodoField::Description)
            m_name->setFocus();
        else
            m_deadline->edit()->setFocus();
        return;
    }
    // Takes over a number that is still being typed, so that value() does not return an older one.
    m_lp->interpretText();
    r.LP = m_lp->value();
    r.IDDICTODOTYPE = m_type.key();
    r.IDDICPRIORITY = m_priority.key();
    r.TODONAME = m_name->toPlainText();
    r.EFFORT = m_effort->text();
    r.done = m_done->isChecked();
    // Has to happen before accept(), because Execute() reads m_record as soon as exec() returns.
    m_record = r;
    accept();
}

void TfTodo::setDictionaryRight(bool right)
{
    // The right is remembered as well as applied, because Execute() and View() apply it again
    // later.
    m_dictionaryRight = right;
    applyDictionaryRight();
}

void TfTodo::applyDictionaryRight()
{
    m_type.dictionary->setVisible(m_dictionaryRight);
    m_priority.dictionary->setVisible(m_dictionaryRight);
}

// ---------------------------------------------------------------- page

TTodoPage::TTodoPage(TmyDataBase* db, TUserRightsFactory* rights, TTablePageDispatcher* dispatcher,
                     TfBiblioteka* dictionaries, QWidget* parent)
    : QWidget(parent), m_db(db), m_rights(rights), m_todo(*db), m_cursor(m_todo.list())
{
    // db must not be null, since the initialiser list dereferences it. The cursor and the grid
    // model are both built on the list inside m_todo, so they work on the same rows.
    setObjectName(QStringLiteral("todoPage"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("todoPanel"));
    m_employees = new QComboBox(m_panel);
    m_employees->setObjectName(QStringLiteral("todoEmployeeList"));
    m_employees->setToolTip(QStringLiteral("Lista spraw wskazanego pracownika"));
    m_employees->setAccessibleName(m_employees->toolTip());
    m_employees->setMinimumWidth(300);
    m_print = new QPushButton(QStringLiteral("Drukuj"), m_panel);
    m_print->setObjectName(QStringLiteral("SBDrukujTodo"));
    m_print->setToolTip(QStringLiteral("Drukuj poniższą liste"));
    m_print->setEnabled(false); // until the organizer gives it the report
    connect(m_print, &QPushButton::clicked, this, &TTodoPage::printRequested);
    // currentIndexChanged also fires when code changes the selection, which is why OpenPage()
    // blocks it while filling the list.
    connect(m_employees, &QComboBox::currentIndexChanged, this, &TTodoPage::todoEmployeeListCloseUp);
    auto* top = new QHBoxLayout(m_panel);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(m_employees);
    top->addStretch();
    top->addWidget(m_print);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("todoGrid"));
    // Each pair is a field name and its column title. The order sets the column numbers, so the
    // widths further down have to follow it.
    m_model = new TGridColumnsModel(m_todo.list(),
                                    {{QStringLiteral("LP"), QStringLiteral("Lp")},
                                     {QStringLiteral("DONE"), QStringLiteral("Got.?")},
                                     {QStringLiteral("DTODOTYPE"), QStringLiteral("Rodzaj sprawy")},
                                     {QStringLiteral("TODONAME"), QStringLiteral("Sprawa do załatwienia")},
                                     {QStringLiteral("DEADLINE"), QStringLiteral("Termin")},
                                     {QStringLiteral("DPRIORITY"), QStringLiteral("Priorytet")},
                                     {QStringLiteral("EFFORT"), QStringLiteral("Ile czasu na wykonanie")}},
                                    this);
    m_model->setTitleForegrounds(QColor(Qt::black), QColor(Qt::white), QColor(Qt::darkGray));
    m_model->setSortColumn(m_todo.sortColumn());
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    const int widths[] = {40, 45, 130, 300, 80, 100, 140};
    // The count must match both the widths and the model's seven columns; a new column needs a
    // change in all three places.
    for (int i = 0; i < 7; ++i)
        m_grid->setColumnWidth(i, widths[i]);
    SetupListGrid(m_grid, 3);
    // The header reports sectionClicked only for clickable sections, and sorting by title depends
    // on that signal.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TTodoPage::todoGridTitleClick);
    m_link = new TListGridLink(m_grid, &m_cursor);
    // Without a dispatcher the grid works, but this popup menu is not created.
    if (dispatcher)
        AttachTablePageGrid(m_grid, CreatePopupMenu1(this, dispatcher), dispatcher);
    // One editor serves viewing, adding and editing, so its fields have to be filled anew each
    // time and view mode has to be undone after use.
    m_editor = new TfTodo(db, dictionaries, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
}

TBarLayout TTodoPage::barLayout() const
{
    // With no employee to show, the page returns a default layout instead of the one for its key.
    // m_empty is set by OpenPage(), so the answer can change each time the page is opened.
    return m_empty ? TBarLayout() : TBarLayout::ForPage(pageKey());
}

QAbstractItemModel* TTodoPage::gridModel()
{
    return m_model;
}

void TTodoPage::showCurrentRow()
{
    m_link->showCurrentRow();
}

bool TTodoPage::OpenPage()
{
    const QString own = m_rights->EmployeeKey();
    // Users who may see everyone get the full list. The user's own key is passed along for the
    // others and for the choice of the starting employee.
    m_todo.LoadEmployees(TTodoList::SeesEveryone(*m_rights), own);
    const QString start = m_todo.StartEmployee(m_rights->IsBuiltInAdmin(), own);
    {
        const QSignalBlocker block(m_employees);
        m_employees->clear();
        const TDataSet* ds = m_todo.employees();
        if (ds && ds->Active())
            for (int r = 0; r < ds->RecordCount(); ++r)
                m_employees->addItem(ds->value(r, QStringLiteral("NAME_O")).toString(),
                                     ds->value(r, QStringLiteral("IDEMPLOYEE")).toString());
        // findData() returns -1 if the starting employee is not in the list, and the box then
        // shows no selection.
        m_employees->setCurrentIndex(m_employees->findData(start));
    }
    m_empty = start.isEmpty();
    // No starting employee means there is no list to show. The parts are hidden, not destroyed, so
    // a later call that finds an employee can show them again.
    if (m_empty) {
        ShowInfo(QStringLiteral("Informacja"),
                 QStringLiteral("W tej chwili kartoteka osobowa jest pusta. Przejdź do słowników i uzupełnij "
                                "listę pracowników"));
        m_panel->hide();
        m_grid->hide();
        return false;
    }
    m_panel->show();
    m_grid->show();
    m_todo.setEmployee(start);
    Refresh();
    m_grid->setFocus();
    return true;
}

void TTodoPage::setDictionaryRight(bool right)
{
    m_editor->setDictionaryRight(right);
}

void TTodoPage::Refresh()
{
    m_todo.Refresh();
    // Read again after the reload, so the marked title matches the order m_todo really uses.
    m_model->setSortColumn(m_todo.sortColumn());
    showCurrentRow();
}

void TTodoPage::todoEmployeeListCloseUp()
{
    // An index of -1 means nothing is selected. When setEmployee() returns false, the list is not
    // reloaded either.
    if (m_employees->currentIndex() < 0 || !m_todo.setEmployee(m_employees->currentData().toString()))
        return;
    Refresh();
}

void TTodoPage::todoGridTitleClick(int column)
{
    // A column without a field name cannot be sorted by, so a click on its title does nothing.
    const QString field = m_model->fieldOf(column);
    if (field.isEmpty())
        return;
    m_todo.SortByTitle(field);
    m_model->setSortColumn(m_todo.sortColumn());
    showCurrentRow();
}

void TTodoPage::View()
{
    // With no current row there is no record to fill the editor with.
    if (m_cursor.IsEmpty())
        return;
    // Comes before Fill(), which builds the pick lists and should find the reloaded dictionaries.
    m_todo.ReloadLookups();
    m_editor->Fill(m_todo.CurrentRecord());
    SetViewMode(m_editor, true);
    // The result is not used and nothing is written back. Fill() and exec() are called directly
    // because Execute() would hand over a changed record.
    m_editor->exec();
    // The same editor is used by Add() and Edit(), so view mode must not outlast this call.
    SetViewMode(m_editor, false);
    // Sets the dictionary buttons by the user's right again, whatever the switch of view mode did
    // to them.
    m_editor->applyDictionaryRight();
}

void TTodoPage::Add(bool copy)
{
    // m_todo is handed the editor and the copy flag, and the page does not learn whether a record
    // was added. The grid is therefore brought to the current row in either case.
    m_todo.Add(*m_editor, copy);
    showCurrentRow();
}

void TTodoPage::Edit()
{
    m_todo.Edit(*m_editor);
    showCurrentRow();
}

void TTodoPage::DeleteCurrent()
{
    m_todo.DeleteCurrent();
    // The deleted row may have been the current one, so the grid has to follow the cursor to where
    // it stands now.
    showCurrentRow();
}
