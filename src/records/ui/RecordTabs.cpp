/*
 * Builds the six record tabs and routes the program's commands to them. A tab joins a record list,
 * a cursor and a grid with its buttons, menu and editor dialogs; its actions run on the list and
 * then bring the grid back to the current row. The module holds the tabs by kind and remembers the
 * code of the one in use. Menu commands leave a tab as a signal and come back through the module
 * to the tab in use, while buttons, double clicks and Enter act on their own tab directly.
 */
#include "RecordTabs.h"

#include "DataBase.h"
#include "GridColumnsModel.h"
#include "GridStorage.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "MemberDialogs.h"
#include "Options.h"
#include "RecordClipboard.h"
#include "RecordEditors.h"
#include "Shell.h"
#include "TableSearch.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
// The fixed description of one tab. The grid takes the columns in the order listed here, and the
// field names also decide the column widths in the tab's constructor.
struct TabDef {
    const char* tab;     // object name of the tab
    const char* caption; // its caption
    const char* prefix;  // of the grid and the buttons
    QList<TGridColumn> columns;
};

// Looks the description up by the numeric value of the kind, so the entries must stand in the
// order of TRecordKind, members last. The table is built on the first call and lives until the
// program ends, which keeps the returned reference valid.
const TabDef& tabDef(TRecordKind kind)
{
    static const TabDef defs[] = {
        {"tabNotatki",
         "Notatki",
         "notes",
         {{"DONE", "St."},
          {"NOTEDATE", "Data"},
          {"NOTETYPE_O", "Rodzaj notatki"},
          {"NAME", "Nazwa notatki"}}},
        {"tabTerminarz",
         "Terminarz",
         "scheduler",
         {{"DONE", "St."},
          {"TERMDATE", "Data"},
          {"NAME", "Nazwa terminu"},
          {"TERMTYPE_O", "Rodzaj terminu"}}},
        {"tabSpotkania",
         "Spotkania",
         "meet",
         {{"DONE", "St."},
          {"MEETINGDATE", "Data"},
          {"MEETINGTIME", "Godzina"},
          {"NAME", "Tytuł spotkania"},
          {"MEETTYPE_O", "Rodzaj spotkania"}}},
        {"tabProblemy",
         "Zgłoszone problemy",
         "problems",
         {{"SOLVED", "Rozw."},
          {"NAME", "Nazwa problemu"},
          {"REPORTDATE", "Data"},
          {"PROBLEMKIND_O", "Rodzaj problemu"},
          {"PRIORITY_O", "Priorytet"}}},
        {"tabPostep",
         "Postęp",
         "progress",
         {{"REACHED", "St."},
          {"LP", ""},
          {"MILESTONE", "Nazwa etapu"},
          {"MILESTONETERM", "Termin"},
          {"MILESTONEDATE", "Osiągnięto"}}},
        {"tabCzlonkowie",
         "Członkowie",
         "members",
         {{"NAME_O", "Pracownik"}, {"RIGHTSGROUPS_O", "Grupa uprawnień"}}},
    };
    return defs[static_cast<int>(kind)];
}

QPushButton* barButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    // Reachable with Tab but not focused by a click, so the grid keeps the focus and its shortcuts
    // go on working after a button is pressed.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

// The order of the steps matters: the list must exist before records() is used, the cursor before
// the grid's link, the buttons before setEditButtons and the grid before buildMenu.
TRecordTab::TRecordTab(TRecordKind kind, TmyDataBase& db, TfBiblioteka* dictionaries, QWidget* parent)
    : QWidget(parent), m_kind(kind)
{
    const TabDef& def = tabDef(kind);
    const QString prefix = QLatin1String(def.prefix);
    setObjectName(QLatin1String(def.tab));
    // Exactly one of m_members and m_list is set, for the whole life of the tab. records() relies
    // on this, and other methods test m_members to tell the members tab from the rest.
    if (kind == TRecordKind::Members)
        m_members = std::make_unique<TMemberList>(db);
    else
        m_list = std::make_unique<TRecordList>(db, kind);
    records().setElementDeletedHandler([this] { emit elementDeleted(); });
    TDataSet* ds = records().list();
    m_cursor = std::make_unique<TDataSetCursor>(ds);

    m_grid = new QTableView(this);
    m_grid->setObjectName(prefix + QStringLiteral("Grid"));
    const QList<TGridColumn> columns = def.columns;
    m_model = new TGridColumnsModel(ds, columns, this);
    m_model->setTitleForegrounds(QColor(Qt::black), QColor(Qt::white), QColor(Qt::darkGray));
    m_model->setSortColumn(records().sortColumn());
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    int nameColumn = -1;
    for (int i = 0; i < columns.size(); ++i) {
        const QString f = columns[i].field;
        // The name column must be found before the width is chosen, because the width test below
        // compares against it in the same pass.
        if (f == QLatin1String("NAME") || f == QLatin1String("MILESTONE") || f == QLatin1String("NAME_O"))
            nameColumn = i;
        // The tests run from top to bottom. DONE gets 40, NOTEDATE ends with DATE and gets 85, and
        // NOTETYPE_O gets 140. NAME_O also ends with _O, but as the name column it falls through
        // to 200.
        m_grid->setColumnWidth(i, f == QLatin1String("DONE") || f == QLatin1String("SOLVED") ||
                                          f == QLatin1String("REACHED") || f == QLatin1String("LP")
                                      ? 40
                                  : f.endsWith(QLatin1String("DATE")) ||
                                          f == QLatin1String("MILESTONETERM") ||
                                          f == QLatin1String("MEETINGTIME")
                                      ? 85
                                  : f.endsWith(QLatin1String("_O")) && i != nameColumn
                                      ? 140 // a kind or a group: short dictionary names
                                      : 200);
    }
    SetupListGrid(m_grid, nameColumn);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TRecordTab::GridTitleClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TRecordTab::GridDblClick);
    // Routes the grid's key presses through eventFilter, where Enter is taken as a command to
    // edit.
    m_grid->installEventFilter(this);
    m_link = new TListGridLink(m_grid, m_cursor.get());

    auto* bar = new QHBoxLayout;
    if (kind != TRecordKind::Members) {
        m_view = barButton(this, prefix + QStringLiteral("View"), QStringLiteral("Podgląd"),
                           QStringLiteral("Podgląd danych"));
        bar->addWidget(m_view);
        connect(m_view, &QPushButton::clicked, this, &TRecordTab::View);
    }
    m_add = barButton(this, prefix + QStringLiteral("Add"), QStringLiteral("Dodaj"),
                      QStringLiteral("Dodaj nową pozycję"));
    m_edit = barButton(this, prefix + QStringLiteral("Edit"), QStringLiteral("Edytuj"),
                       QStringLiteral("Edytuj wskazaną pozycję"));
    m_delete = barButton(this, prefix + QStringLiteral("Delete"), QStringLiteral("Usuń"),
                         QStringLiteral("Usuń wskazaną pozycję"));
    for (QPushButton* b : {m_add, m_edit, m_delete})
        bar->addWidget(b);
    bar->addStretch();
    if (kind != TRecordKind::Members) {
        // the names the program gave these buttons, kind by kind
        static const char* const kFilterButtons[] = {"SpeedButton2", "SpeedButton5", "SpeedButton6",
                                                     "SpeedButton7", "SpeedButton8"};
        // Indexed by kind, like the table of tabs. The array has no entry for members, so this
        // must stay inside the test above.
        m_filter = barButton(this, QLatin1String(kFilterButtons[static_cast<int>(kind)]),
                             QStringLiteral("Filtr"), QString());
        bar->addWidget(m_filter);
    }
    connect(m_add, &QPushButton::clicked, this, &TRecordTab::Add);
    connect(m_edit, &QPushButton::clicked, this, &TRecordTab::Edit);
    connect(m_delete, &QPushButton::clicked, this, &TRecordTab::Delete);
    // A new tab starts without the right to write; the buttons come on when nodeRightsApplied
    // passes the rights of an element.
    setEditButtons(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bar);

    // The members tab needs two dialogs, one for adding and one for changing a member's right. The
    // other tabs use a single editor for view, add and edit. The pointers not set here stay null,
    // and the methods below test for that.
    if (kind == TRecordKind::Members) {
        m_membersEditor = new TfMembers(dictionaries, this);
        m_memberRight = new TfMemberRight(dictionaries, this);
    } else {
        m_editor = CreateRecordEditor(kind, &db, dictionaries, this);
    }
    buildMenu();
}

TRecordTab::~TRecordTab() = default;

QString TRecordTab::caption() const
{
    return QString::fromUtf8(tabDef(m_kind).caption);
}

void TRecordTab::buildMenu()
{
    m_menu = new QMenu(this);
    const bool members = m_kind == TRecordKind::Members;
    m_menu->setObjectName(members ? QStringLiteral("PopupMenuMembers") : QStringLiteral("PopupMenuRecords"));
    // Creates one menu item and also records it in m_actions. A positive item number is sent out
    // through menuItem; copy and paste pass 0 because the clipboard menu connects them itself.
    auto add = [this](const QString& name, const QString& text, const QKeySequence& key, int item) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        // the grid's own keys: the tree keeps its Del, Ctrl+C and Ctrl+V
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // An action that sits only in the popup menu would not answer its shortcut from the grid,
        // so the grid gets it too.
        m_grid->addAction(a);
        if (item > 0)
            connect(a, &QAction::triggered, this, [this, item] { emit menuItem(item); });
        // The position here is the index menuAction takes. Members lack the view item, so their
        // indices are one lower: copy is 4 on a node-level tab and 3 on the members tab.
        m_actions << a;
        return a;
    };
    if (!members)
        add(QStringLiteral("MenuItem1"), QStringLiteral("Podgląd"), QKeySequence(Qt::CTRL | Qt::Key_O), 1);
    add(QStringLiteral("MenuItem2"), QStringLiteral("Dodaj pozycję"), QKeySequence(Qt::Key_Insert), 2);
    add(QStringLiteral("MenuItem3"), QStringLiteral("Edytuj pozycję"), QKeySequence(Qt::Key_F2), 3);
    add(QStringLiteral("MenuItem4"), QStringLiteral("Usuń pozycję"), QKeySequence(Qt::Key_Delete), 4);
    m_menu->addSeparator();
    // the clipboard's menu state shows these two on the tab in use
    QAction* copy =
        add(QStringLiteral("MenuItemCopy"),
            members ? QStringLiteral("Kopiuj listę członków projektu") : QStringLiteral("Kopiuj wiersz"),
            QKeySequence(Qt::CTRL | Qt::Key_C), 0);
    QAction* paste =
        add(QStringLiteral("MenuItemPaste"),
            members ? QStringLiteral("Wklej listę członków projektu") : QStringLiteral("Wklej wiersz"),
            QKeySequence(Qt::CTRL | Qt::Key_V), 0);
    m_copy = copy;
    m_paste = paste;
    // Disabled as well as hidden until the clipboard menu decides, so Ctrl+C and Ctrl+V do nothing
    // before that.
    for (QAction* a : {copy, paste}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, m_menu,
            [this](const QPoint& pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

void TRecordTab::showCurrentRow()
{
    m_link->showCurrentRow();
}

void TRecordTab::ShowNode(int key, int level)
{
    // The element is set before the refresh, so that the list is read for the new one.
    records().SetNode(key, level);
    Refresh();
}

void TRecordTab::Refresh()
{
    records().Refresh();
    // The header's sort mark is taken from the list again after each read, so the two can't drift
    // apart.
    m_model->setSortColumn(records().sortColumn());
    showCurrentRow();
}

void TRecordTab::setEditButtons(bool enabled)
{
    for (QPushButton* b : {m_add, m_edit, m_delete})
        b->setEnabled(enabled);
    // The list gets the same flag as the buttons, since double click and Enter reach the list
    // without passing through a button.
    records().setEditAllowed(enabled);
}

void TRecordTab::setAskBeforeDelete(bool ask)
{
    records().setAskBeforeDelete(ask);
}

void TRecordTab::setDictionaryRight(bool right)
{
    if (m_editor)
        m_editor->setDictionaryRight(right);
    if (m_membersEditor)
        m_membersEditor->setDictionaryRight(right);
    if (m_memberRight)
        m_memberRight->setDictionaryRight(right);
}

void TRecordTab::View()
{
    // The members tab has no editor and no view; there the call only brings the current row back
    // into sight.
    if (m_editor)
        records().View(*m_editor);
    showCurrentRow();
}

void TRecordTab::Add()
{
    // the kind's Edit button carries the right to write
    if (!m_edit->isEnabled())
        return;
    if (m_members)
        m_members->Add(*m_membersEditor);
    else
        records().Add(*m_editor);
    showCurrentRow();
}

void TRecordTab::PasteRow(const TRowClipboard& clipboard)
{
    // Only the right and the presence of an editor are checked here. Whether the row fits this
    // kind is checked by the caller, pasteFromClipClick.
    if (!m_edit->isEnabled() || !m_editor)
        return;
    clipboard.Paste(records(), *m_editor);
    showCurrentRow();
}

void TRecordTab::PasteMembers(const TRowClipboard& clipboard)
{
    // The first test turns away every tab but the members tab, the second a user without the right
    // to add.
    if (!m_members || !m_add->isEnabled())
        return;
    clipboard.PasteMembers(*m_members);
    showCurrentRow();
}

void TRecordTab::Edit()
{
    if (m_members) {
        if (m_edit->isEnabled())
            m_members->EditRight(*m_memberRight);
    } else {
        // The list decides between editing and a read-only view by this flag, so it is set from
        // the button right before the call.
        records().setEditAllowed(m_edit->isEnabled());
        records().Edit(*m_editor); // shows the record when editing is not allowed
    }
    showCurrentRow();
}

void TRecordTab::Delete()
{
    if (!m_delete->isEnabled())
        return;
    records().DeleteCurrent();
    showCurrentRow();
}

void TRecordTab::GridTitleClick(int column)
{
    // A column without a field has nothing to sort by, so the click is ignored.
    const QString field = m_model->fieldOf(column);
    if (field.isEmpty())
        return;
    records().SortByTitle(field);
    // The list settles the sort, so the column is read back from it and not assumed to be the one
    // clicked.
    m_model->setSortColumn(records().sortColumn());
    showCurrentRow();
}

void TRecordTab::GridDblClick()
{
    Edit();
}

void TRecordTab::GridKeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        Edit();
}

// Catches Enter before the grid handles it. Returning true ends the event there; other keys go on
// to the grid, which needs them for moving between rows.
bool TRecordTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            GridKeyPress(k);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the module

TRecordsModule::TRecordsModule(TOrganizerContext& ctx, TfBiblioteka* dictionaries)
    : QObject(&ctx.shell), m_ctx(ctx)
{
    RegisterRecordLists(ctx.db);
    // The cast gives null when the place is not a tab widget. The tabs are then still built, but
    // have no parent and are added to no page.
    auto* tabs = qobject_cast<QTabWidget*>(ctx.shell.place(QStringLiteral("zadaniaZakladki")));
    // This is the order on screen, with members first. The array is filled by kind value instead,
    // where members come last, so tab() does not depend on this order.
    const TRecordKind order[] = {TRecordKind::Members,  TRecordKind::Notes,    TRecordKind::Terms,
                                 TRecordKind::Meetings, TRecordKind::Problems, TRecordKind::Progress};
    for (TRecordKind kind : order) {
        auto* tab = new TRecordTab(kind, ctx.db, dictionaries, tabs);
        m_tabs[static_cast<int>(kind)] = tab;
        if (tabs) {
            const int i = tabs->addTab(tab, tab->caption());
            tabs->setTabVisible(i, false); // the tree shows the tabs of the element's level
        }
        connect(tab, &TRecordTab::elementDeleted, this, &TRecordsModule::elementDeleted);
        connect(tab, &TRecordTab::menuItem, this, [this](int item) {
            // The numbers are those buildMenu hands out: 1 view, 2 add, 3 edit, and 4, delete, as
            // the default. The command goes to the tab in use, not to the tab that sent the
            // signal.
            switch (item) {
            case 1:
                viewRecordClick();
                break;
            case 2:
                addRecordClick();
                break;
            case 3:
                editRecordClick();
                break;
            default:
                deleteRecordClick();
                break;
            }
        });
    }
    // Captures only this and reads the option at each call, so the copy held by the slot below
    // sees later changes.
    const auto applyOptions = [this] {
        for (TRecordTab* t : m_tabs)
            t->setAskBeforeDelete(m_ctx.options.pytajPrzedKasowaniem);
    };
    applyOptions();
    connect(&ctx.shell, &TShell::programRightsApplied, this, [this, applyOptions] {
        applyOptions();
        const bool right = m_ctx.rights.IsAllowed(TGlobalSwitch::AllowDictionaryEdit);
        for (TRecordTab* t : m_tabs)
            t->setDictionaryRight(right);
    });
    // Writes the same flag on the tabs as the rights slot above, so the signal that comes last
    // decides.
    connect(&ctx.shell, &TShell::dictionaryShortcutsHidden, this, [this](bool hidden) {
        for (TRecordTab* t : m_tabs)
            t->setDictionaryRight(!hidden);
    });
    ctx.shell.addHook(TStartHook::RegisterGrids, [this] {
        // A second run of the hook must not register the same grids again.
        if (m_gridsRegistered)
            return;
        // the order of the stored layouts
        for (TRecordKind kind : {TRecordKind::Notes, TRecordKind::Meetings, TRecordKind::Terms,
                                 TRecordKind::Progress, TRecordKind::Problems, TRecordKind::Members})
            m_ctx.grids.Register(tab(kind)->grid()->objectName(), GridColumnsOf(tab(kind)->grid()));
        m_gridsRegistered = true;
    });
}

TRecordTab* TRecordsModule::current() const
{
    const std::optional<TRecordKind> kind = KindFromCode(m_kindCode);
    return kind ? tab(*kind) : nullptr;
}

void TRecordsModule::recordTabShown(const QString& kind, int nodeKey, int level)
{
    // The code is set first because current() reads it, and the signal goes out last, so that its
    // receivers find the tab already filled for the new element.
    m_kindCode = kind;
    // the option may have changed in the options window since
    for (TRecordTab* t : m_tabs)
        t->setAskBeforeDelete(m_ctx.options.pytajPrzedKasowaniem);
    if (TRecordTab* t = current())
        t->ShowNode(nodeKey, level);
    emit kindShown(m_kindCode);
}

void TRecordsModule::clearKindCode()
{
    m_kindCode.clear();
    // The empty code makes current() return null, and the clipboard menu then hides its items on
    // every tab.
    emit kindShown(m_kindCode);
}

void TRecordsModule::nodeRightsApplied(const TRecordButtons& buttons)
{
    // All the tabs are switched, not only the one in use, so another tab already has the right
    // state when it is shown.
    for (TRecordTab* t : m_tabs)
        t->setEditButtons(KindButtonsEnabled(buttons, t->kind()));
}

void TRecordsModule::viewRecordClick()
{
    if (TRecordTab* t = current())
        t->View();
}

void TRecordsModule::addRecordClick()
{
    if (TRecordTab* t = current())
        t->Add();
}

void TRecordsModule::editRecordClick()
{
    if (TRecordTab* t = current())
        t->Edit();
}

void TRecordsModule::deleteRecordClick()
{
    if (TRecordTab* t = current(); t && t->deleteButton()->isEnabled())
        t->Delete();
}

TRecordsModule* InstallRecords(TOrganizerContext& ctx, TfBiblioteka* dictionaries)
{
    // The module makes the shell its parent, so Qt deletes it along with the shell and the caller
    // must not.
    return new TRecordsModule(ctx, dictionaries);
}
