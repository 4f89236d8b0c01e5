#include "TablePageDispatcher.h"

#include "LongOperation.h"
#include "Messenger.h"
#include "Options.h"

#include <QAbstractItemModel>

namespace
{
struct PageRule {
    const char* key;
    bool addCopy; // Dodaj and Kopiuj shown
    bool filter;  // Filtr shown
};
const PageRule kPages[] = {
    {"osobowa", true, false},  {"reservations", true, false}, {"orders", true, true},
    {"archiwum", false, true}, {"todo", true, false},         {"terminarz", false, true},
};
// An unknown key gives nullptr, which ForPage turns into a layout with every button hidden and
// Supports into false.
const PageRule* rule(const QString& key)
{
    for (const PageRule& r : kPages)
        if (key == QLatin1String(r.key))
            return &r;
    return nullptr;
}
} // namespace

TBarLayout TBarLayout::ForPage(const QString& pageKey, bool allowScheduler)
{
    TBarLayout l;
    const PageRule* r = rule(pageKey);
    if (!r)
        return l;
    l.set(TCommand::Filter, r->filter, r->filter);
    l.set(TCommand::View, true, true);
    l.set(TCommand::Add, r->addCopy, r->addCopy);
    l.set(TCommand::Copy, r->addCopy, r->addCopy);
    // Only "terminarz" depends on allowScheduler. When it is false, Edit and Delete stay visible
    // but disabled, and View remains enabled.
    const bool edits = pageKey != QLatin1String("terminarz") || allowScheduler;
    l.set(TCommand::Edit, true, edits);
    l.set(TCommand::Delete, true, edits);
    l.set(TCommand::Search, true, true);
    l.set(TCommand::Csv, true, true);
    return l;
}

// Works from the page key alone, so it says true for Edit even where the layout has it disabled.
// That is why the edit and delete slots ask m_layout instead.
bool TBarLayout::Supports(const QString& pageKey, TCommand c)
{
    const PageRule* r = rule(pageKey);
    if (!r)
        return false;
    if (c == TCommand::Add || c == TCommand::Copy)
        return r->addCopy;
    if (c == TCommand::Filter)
        return r->filter;
    return true;
}

TTablePageDispatcher::TTablePageDispatcher(const ProgramOptions* options, QObject* parent)
    : QObject(parent), m_options(options)
{
}

void TTablePageDispatcher::setCurrentPage(TTablePage* page)
{
    // The page is not owned, and the slots call through this pointer, so it must be replaced or
    // set to nullptr before the page is destroyed.
    m_page = page;
    m_copyMode = false;
    updateBar();
}

void TTablePageDispatcher::updateBar()
{
    m_layout = m_page ? m_page->barLayout() : TBarLayout();
    // The page's live filter state overrides whatever mark its layout carried.
    if (m_page)
        m_layout.filterActive = m_page->filterActive();
    emit barLayoutChanged(m_layout, m_page != nullptr);
}

bool TTablePageDispatcher::supports(TCommand c) const
{
    return m_page && TBarLayout::Supports(m_page->pageKey(), c);
}

bool TTablePageDispatcher::listEmpty() const
{
    // No page or no cursor counts as an empty list, so callers need only this one check.
    TRowCursor* list = m_page ? m_page->cursor() : nullptr;
    return !list || list->IsEmpty();
}

void TTablePageDispatcher::sbFilterClick()
{
    if (!supports(TCommand::Filter))
        return;
    m_page->Filter();
    // The page may have set or cleared its filter, so the mark is read again.
    updateBar();
}

void TTablePageDispatcher::SBPodgladClick()
{
    if (!supports(TCommand::View) || listEmpty())
        return;
    m_page->View();
}

void TTablePageDispatcher::SBAddClick()
{
    if (!supports(TCommand::Add))
        return;
    m_page->Add(false);
}

void TTablePageDispatcher::SBEdytujClick()
{
    if (!m_page)
        return;
    // Where editing is disabled, F2, Enter and double click still open the row, but for viewing.
    // SBPodgladClick makes its own support and empty-list checks.
    if (!m_layout.isEnabled(TCommand::Edit)) {
        SBPodgladClick();
        return;
    }
    if (listEmpty())
        return;
    m_page->Edit();
}

void TTablePageDispatcher::SBUsunClick()
{
    // DeleteAllowed comes last so that the page's row rule runs only with Delete enabled and a
    // current row to judge.
    if (!m_page || !m_layout.isEnabled(TCommand::Delete) || listEmpty() || !m_page->DeleteAllowed())
        return;
    const TDeleteQuestion q = m_page->deleteQuestion();
    // Without options the question is asked. With them, the page's question names the option that
    // can silence it.
    bool ask = true;
    if (m_options)
        ask = q.option == TDeleteOption::AskBeforeDeleteInTree ? m_options->pytajPrzedKasowaniemWDrzewie
                                                               : m_options->pytajPrzedKasowaniem;
    if (ask && !CurrentMessenger().ask(q.title, q.text))
        return;
    m_page->DeleteCurrent();
}

void TTablePageDispatcher::SBKopiujClick()
{
    if (!supports(TCommand::Copy) || !m_page->CopyAllowed())
        return;
    // Copy mode lives until the page's add routine has taken it.
    m_copyMode = true;
    m_page->Add(true);
    m_copyMode = false;
}

void TTablePageDispatcher::SBSzukajClick()
{
    if (!supports(TCommand::Search) || !m_page->cursor())
        return;
    m_search.Start(*m_page->cursor());
    m_page->showCurrentRow();
    if (m_findDialog)
        m_findDialog();
}

void TTablePageDispatcher::FindTextFind(const QString& text)
{
    if (!supports(TCommand::Search) || !m_page->cursor() || !m_page->gridModel())
        return;
    // The grid is synced after a miss too, because FindNext then puts the list back on its first
    // row.
    m_search.FindNext(*m_page->cursor(), *m_page->gridModel(), text);
    m_page->showCurrentRow();
}

TQBExportToCSV::Table TTablePageDispatcher::CollectTable(const QAbstractItemModel& grid)
{
    // The cached rows are read straight from the model: the list's current row
    // never moves and the grid has nothing to repaint.
    TQBExportToCSV::Table table;
    const int columns = grid.columnCount();
    const int rows = grid.rowCount();
    table.reserve(rows + 1);
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    table.append(titles);
    for (int r = 0; r < rows; ++r) {
        JobCheckpoint(); // a long list: the window answers between rows
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << grid.data(grid.index(r, c), Qt::DisplayRole).toString();
        table.append(cells);
    }
    return table;
}

void TTablePageDispatcher::SBCsvClick()
{
    if (!supports(TCommand::Csv) || !m_page->gridModel() || !m_csvFileName)
        return;
    const QString fileName = m_csvFileName(TQBExportToCSV::ProposedFileName(m_page->pageCaption()));
    if (fileName.isEmpty())
        return;
    bool ok = false;
    const QAbstractItemModel& grid = *m_page->gridModel();
    const auto job = [&] {
        JobStep(QStringLiteral("Eksportuję dane do arkusza .CSV…"));
        ok = TQBExportToCSV::Write(CollectTable(grid), fileName);
    };
    if (m_longOperation) {
        // stopped: the earlier file (or none) stays as it was, and nothing is said
        if (!m_longOperation(TQBExportToCSV::DialogTitle(), job))
            return;
    } else {
        job();
    }
    ShowInfo(TQBExportToCSV::MessageTitle(),
             ok ? TQBExportToCSV::SuccessText() : TQBExportToCSV::FailureText());
}
