/*
 * Shows the archived projects in a grid, edits their archive data and moves projects into and out
 * of the archive. The module puts the page into the shell and reopens it each time the shell shows
 * it, passing on whether restoring is allowed. Data goes through the TProjectArchive the page
 * owns; the grid model and the row cursor both work on its list, so the page shows the current row
 * again after each operation. One editor dialog serves viewing, editing and the move from the
 * project tree, and gives its values back only when it was accepted.
 */
#include "ArchivePage.h"

#include "BottomEditPanel.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "Messenger.h"
#include "Options.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "TfBiblioteka.h"
#include "TfFilters.h"
#include "UserRightsFactory.h"
#include "ui/DateFields.h"
#include "ui/TextLimits.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const QString kPage = QStringLiteral("Archiwum");
const QString kArchiveNames = QStringLiteral("NARCH");
const QString kFilterPage = QStringLiteral("archiveFilter");

// The hint doubles as the accessible name, because a face such as "X" or "[...]" tells a screen
// reader nothing. The parent owns the button.
QToolButton* toolButton(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    return b;
}
} // namespace

// ---------------------------------------------------------------- editor

TfArchive::TfArchive(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("fArchive"));
    setWindowTitle(QStringLiteral("Projekt archiwalny"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fNAME"));
    m_name->setReadOnly(true);
    m_archive = new QComboBox(this);
    m_archive->setObjectName(QStringLiteral("fIDDICARCHIVE"));
    m_dictionary = toolButton(QStringLiteral("SBSlownik1"), QStringLiteral("[...]"),
                              QStringLiteral("Edytuj słowniki"), this);
    m_clear = toolButton(QStringLiteral("SBClear1"), QStringLiteral("X"),
                         QStringLiteral("Nie wskazuj żadnego rodzaju"), this);
    // Index -1 means no archive name; Execute turns it into key 0.
    connect(m_clear, &QToolButton::clicked, m_archive, [this] { m_archive->setCurrentIndex(-1); });
    if (dictionaries && db)
        AttachDictionaryShortcut(m_dictionary, dictionaries, DictionaryPos::ArchiveNames, [this] {
            // The chosen key is read before the list is filled again, so that the same name can be
            // chosen afterwards. With nothing chosen, -1 is passed.
            const int key = m_archive->currentIndex() < 0 ? -1 : m_archive->currentData().toInt();
            m_db->OpenList(m_db->dictionaryList(kArchiveNames), 36);
            FillDictionaryLookup(m_archive, m_db, kArchiveNames, key);
        });
    m_date = new TDateField(QStringLiteral("fARCHIVEDATE"), this);
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("fCOMMENTS"));
    m_comments->setToolTip(QStringLiteral("Komentarz, uwagi do archiwum"));
    LimitPlainTextLength(m_comments, ArchiveLimits::COMMENTS);
    m_save = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_save->setObjectName(QStringLiteral("SBZapisz"));
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));

    auto* grid = new QGridLayout;
    auto label = [this](const QString& text, QWidget* field) {
        auto* l = new QLabel(text, this);
        l->setBuddy(field);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Nazwa projektu"), m_name), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(label(QStringLiteral("Nazwa archiwum"), m_archive), 1, 0);
    auto* lookup = new QHBoxLayout;
    lookup->addWidget(m_archive, 1);
    lookup->addWidget(m_dictionary);
    lookup->addWidget(m_clear);
    grid->addLayout(lookup, 1, 1);
    grid->addWidget(label(QStringLiteral("Data archiwizacji"), m_date->edit()), 2, 0);
    grid->addWidget(m_date, 2, 1);
    grid->addWidget(label(QStringLiteral("Komentarz"), m_comments), 3, 0);
    grid->addWidget(m_comments, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &TfArchive::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc as well
    // Enter saves from the name and date fields only. The comment field is left out so that Enter
    // can still start a new line there.
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_date->edit())})
        w->installEventFilter(this);
}

// Loads an entry into the fields without showing the dialog. Execute calls it before running the
// editor, and the page's View calls it directly because nothing is read back there. Without a
// database the name list is left as it is.
void TfArchive::Fill(const TArchiveEntry& e)
{
    m_entry = e;
    m_name->setText(e.name);
    if (m_db) {
        m_db->OpenList(m_db->dictionaryList(kArchiveNames), 36);
        // a name deleted meanwhile leaves the pick list empty
        FillDictionaryLookup(m_archive, m_db, kArchiveNames, e.archiveKey);
    }
    m_date->setDateCode(e.date);
    m_comments->setPlainText(e.comments);
}

// Runs the editor on the caller's entry, which must not be null. On cancel the entry keeps all its
// values; on accept only the archive key, date and comment are written, since the project name is
// read-only.
bool TfArchive::Execute(TArchiveEntry* entry)
{
    Fill(*entry);
    if (exec() != QDialog::Accepted)
        return false;
    // The box holds the dictionary key as item data, so a chosen name with key 7 gives 7, whatever
    // its row; no choice gives 0.
    entry->archiveKey = m_archive->currentIndex() < 0 ? 0 : m_archive->currentData().toInt();
    entry->date = m_date->dateCode();
    // The text is cut to the limit once more here, so the entry keeps within it however the text
    // got into the field.
    entry->comments = m_comments->toPlainText().left(ArchiveLimits::COMMENTS);
    return true;
}

// Each time the dialog appears the date has the focus with its text selected, so typing replaces
// it at once.
void TfArchive::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_date->edit()->setFocus();
    m_date->edit()->selectAll();
}

bool TfArchive::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key, so it does not go on to the dialog, where Enter could
        // press a default button as well. While the save button is not visible, the key takes its
        // normal way.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_save->isVisible()) {
            SBZapiszClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepts the dialog if the date is valid or left as the blank mask, so a project may be archived
// without a date. Any other text gives a message and keeps the dialog open with the focus on the
// date. Both the button and Enter come through here, so the check holds for both.
void TfArchive::SBZapiszClick()
{
    const QString text = m_date->text();
    if (text != BlankDateMask() && !IsValidDateText(text)) {
        ShowInfo(QStringLiteral("Uwaga"), QStringLiteral("Niepoprawny format daty. Popraw pole"));
        m_date->edit()->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------- page

TArchivePage::TArchivePage(TmyDataBase* db, TProjectCommands& commands, const ProgramOptions& options,
                           TTablePageDispatcher* dispatcher, TfBiblioteka* dictionaries, TfFilters* filters,
                           QWidget* parent)
    : QWidget(parent), m_archive(*db, commands, options), m_cursor(m_archive.list()), m_db(db),
      m_filters(filters)
{
    // The cursor is built from the list of m_archive, so m_archive must stay declared before
    // m_cursor in the class. The database pointer is dereferenced there too and must not be null;
    // the dispatcher, the dictionaries and the filters are each tested or only passed on.
    setObjectName(QStringLiteral("archiwumPage"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("archiwumGrid"));
    m_model = new TGridColumnsModel(m_archive.list(),
                                    {{QStringLiteral("ARCHIVEDATE"), QStringLiteral("Data")},
                                     {QStringLiteral("DARCHIVE"), QStringLiteral("Nazwa archiwum")},
                                     {QStringLiteral("NAME"), QStringLiteral("Nazwa projektu")},
                                     {QStringLiteral("COMMENTS"), QStringLiteral("Komentarz")}},
                                    this);
    m_model->setTitleForegrounds(QColor(Qt::black), QColor(Qt::white), QColor(Qt::darkGray));
    m_model->setSortColumn(m_archive.sortColumn());
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // One width for each of the four model columns, in the same order; a new column needs a width
    // here and a higher loop bound.
    const int widths[] = {80, 160, 240, 300};
    for (int i = 0; i < 4; ++i)
        m_grid->setColumnWidth(i, widths[i]);
    SetupListGrid(m_grid, 2);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TArchivePage::archiwumGridTitleClick);
    m_link = new TListGridLink(m_grid, &m_cursor);
    // Without a dispatcher the page still gets a menu of its own, but only with the restore entry:
    // the search entry and the link between grid and menu both need the dispatcher.
    QMenu* menu = dispatcher ? CreatePopupMenuTerm(this, dispatcher) : new QMenu(this);
    menu->setObjectName(QStringLiteral("archMenu"));
    if (dispatcher) {
        auto* search = menu->addAction(QStringLiteral("Szukaj ..."));
        search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        search->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(search, &QAction::triggered, dispatcher, &TTablePageDispatcher::SBSzukajClick);
    }
    menu->addSeparator();
    m_restore = menu->addAction(QStringLiteral("Przywróć z archiwum"));
    m_restore->setObjectName(QStringLiteral("archMenuPrzywroc"));
    connect(m_restore, &QAction::triggered, this, &TArchivePage::archMenuPrzywrocClick);
    if (dispatcher)
        AttachTablePageGrid(m_grid, menu, dispatcher);
    m_editor = new TfArchive(db, dictionaries, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    if (m_filters) {
        auto* page = new QWidget;
        page->setObjectName(kFilterPage);
        m_filterName = new QComboBox(page);
        m_filterName->setObjectName(QStringLiteral("archiveFilterName"));
        auto* clear = toolButton(QStringLiteral("SBClearArchiveFilterName"), QStringLiteral("X"),
                                 QStringLiteral("Nie wskazuj żadnego rodzaju"), page);
        connect(clear, &QToolButton::clicked, m_filterName, [this] { m_filterName->setCurrentIndex(-1); });
        auto* label = new QLabel(QStringLiteral("Nazwa archiwum"), page);
        label->setBuddy(m_filterName);
        auto* g = new QGridLayout(page);
        g->addWidget(label, 0, 0);
        g->addWidget(m_filterName, 0, 1);
        g->addWidget(clear, 0, 2);
        g->setRowStretch(1, 1);
        m_filters->addPage(kFilterPage, page);
    }
}

// Lets the user choose an archive name in the shared filter dialog and reads the list again with
// it. The box is filled before the dialog is shown and read right after ShowPage returns, so that
// call has to last until the dialog is closed. Does nothing when the page was built without
// filters.
void TArchivePage::Filter()
{
    if (!m_filters || !m_filterName)
        return;
    // the names as they are now, the current filter's name chosen
    m_db->OpenList(m_db->dictionaryList(kArchiveNames), 36);
    FillDictionaryLookup(m_filterName, m_db, kArchiveNames, m_archive.filter().archiveKey);
    m_filters->ShowPage(kFilterPage);
    // no cancel: the box as the dialog leaves it is the filter
    m_archive.setFilter(TArchiveFilter::FromItem(
        m_filterName->currentIndex() < 0 ? QString() : m_filterName->currentData().toString()));
    // The new filter has to be set before this, or the grid would be read with the old one.
    Refresh();
}

// The right given here is kept only as the enabled state of the restore action, which
// archMenuPrzywrocClick tests again.
void TArchivePage::OpenPage(bool restoreAllowed)
{
    m_restore->setEnabled(restoreAllowed);
    Refresh();
}

void TArchivePage::showCurrentRow()
{
    m_link->showCurrentRow();
}

// Reads the list again, then brings the title marking and the grid's row in line with it. The sort
// column is taken from the archive, which keeps the order, and not from the grid.
void TArchivePage::Refresh()
{
    m_archive.Refresh();
    m_model->setSortColumn(m_archive.sortColumn());
    showCurrentRow();
}

void TArchivePage::archiwumGridTitleClick(int column)
{
    // A column without a field name cannot be sorted by, so a click on its title is ignored.
    const QString field = m_model->fieldOf(column);
    if (field.isEmpty())
        return;
    m_archive.SortByTitle(field);
    m_model->setSortColumn(m_archive.sortColumn());
    showCurrentRow();
}

// Shows the current entry in the shared editor for reading only; with an empty list there is
// nothing to show. The result of exec is not used, so no value goes back to the archive.
void TArchivePage::View()
{
    if (m_cursor.IsEmpty())
        return;
    m_editor->Fill(m_archive.CurrentEntry());
    SetViewMode(m_editor, true);
    m_editor->exec();
    // The same dialog is used next by Edit or by the move to the archive, so view mode must be
    // switched off again here.
    SetViewMode(m_editor, false);
}

void TArchivePage::Edit()
{
    // The archive gets the editor as a TArchiveDialog, so it can run it through Execute without
    // knowing the widgets.
    m_archive.Edit(*m_editor);
    showCurrentRow();
}

TDeleteQuestion TArchivePage::deleteQuestion() const
{
    // Only hands out the title, the text and the option that belongs to the question;
    // DeleteCurrent of this page does not show them itself.
    return {QStringLiteral("Potwierdź"), QStringLiteral("Czy na pewno usunąć definitywnie wskazany projekt?"),
            TDeleteOption::AskBeforeDeleteInTree};
}

void TArchivePage::DeleteCurrent()
{
    m_archive.DeleteCurrent();
    showCurrentRow();
}

void TArchivePage::archMenuPrzywrocClick()
{
    // The slot is public and can be called without the menu, so the right set by OpenPage is
    // tested here as well.
    if (!m_restore->isEnabled())
        return;
    m_archive.Restore();
    showCurrentRow();
}

// ---------------------------------------------------------------- module

TArchiveModule::TArchiveModule(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* dictionaries,
                               TfFilters* filters)
    : QObject(&ctx.shell), m_ctx(ctx), m_projects(projects), m_commands(ctx.db, ctx.rights, ctx.options)
{
    // Comes before the page is built, because the page's constructor already takes the archive's
    // list.
    TProjectArchive::RegisterLists(ctx.db);
    TShell& shell = ctx.shell;
    m_page = new TArchivePage(&ctx.db, m_commands, ctx.options, &ctx.dispatcher, dictionaries, filters,
                              shell.place(kPage));
    shell.setPlaceContent(kPage, m_page);
    // Runs for every page the shell shows, hence the test of the name. The restore right is worked
    // out anew at each showing, so a change of rights takes effect the next time the page is
    // opened.
    connect(&shell, &TShell::pageShown, this, [this](const QString& name) {
        if (name != kPage)
            return;
        m_ctx.shell.place(QStringLiteral("bottomEditPanel"))->show();
        m_ctx.dispatcher.setCurrentPage(m_page);
        m_page->OpenPage(m_ctx.rights.IsAdminOrManager() ||
                         m_ctx.rights.IsAllowed(TGlobalSwitch::AllowEmployeeMoveFromArchive));
        m_ctx.dispatcher.updateBar();
    });
    // The projects page may be null; the tree's entry is then not connected. moveToArchiveClick
    // uses the pointer without testing it, so it must be called only when there is a projects
    // page.
    if (m_projects)
        connect(m_projects->menuAction(kMenuArchive), &QAction::triggered, this,
                &TArchiveModule::moveToArchiveClick);
    shell.addHook(TStartHook::RegisterGrids, [this] {
        // The flag keeps the grid from being registered a second time if the hook runs again.
        if (m_gridRegistered)
            return;
        m_ctx.grids.Register(QStringLiteral("archiwumGrid"), GridColumnsOf(m_page->grid()));
        m_gridRegistered = true;
    });
}

// Archives the project selected in the tree: the rules are checked, the editor asks for the
// archive data, the archive does the move and the tree is rebuilt. Cancelling the editor, or a
// Cancelled result of the move, leaves the tree and its selection alone.
void TArchiveModule::moveToArchiveClick()
{
    // the menu's rules again: a shortcut or a stale menu cannot bypass them
    m_projects->UpdateTreeMenu();
    const QAction* a = m_projects->menuAction(kMenuArchive);
    const int key = m_projects->currentKey();
    // Key 0 means that nothing is selected. Groups and tasks are turned away by level, since only
    // whole projects can be archived.
    if (!key || m_projects->currentLevel() != kLevelProject || !a->isVisible() || !a->isEnabled())
        return;
    m_projects->projektDetaleExit();
    TfProjectTreePanel* tree = m_projects->treePanel();
    const int node = tree->FindByKey(key);
    // FindByKey gives a negative index when the key is not in the tree; the editor then starts
    // with an empty project name instead of reading a node that does not exist.
    TArchiveEntry entry = TProjectArchive::Preset(key, node < 0 ? QString() : tree->tree().node(node).text);
    if (!m_page->editor()->Execute(&entry))
        return;
    if (m_page->archive().MoveToArchive(entry) == TCommandResult::Cancelled)
        return;
    m_projects->RebuildAndSelect(0); // the archived project leaves the tree; nothing is selected
}

TArchiveModule* InstallArchive(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* dictionaries,
                               TfFilters* filters)
{
    // The module is a child of the shell, which deletes it, so the caller may ignore the returned
    // pointer. It keeps a reference to ctx, which must live as long as the module.
    return new TArchiveModule(ctx, projects, dictionaries, filters);
}
