#pragma once
// The common commands of the table pages. The command bar, the context menus and
// the shortcuts call these slots; each looks at the current page and does the
// shared part of the command, then calls the page.
//
//   TTablePageDispatcher dispatcher(&options);
//   dispatcher.setFindDialogHook([&] { findDialog->show(); });
//   dispatcher.setCsvFileNameHook([&](const QString& proposed) { return AskCsvFileName(this, proposed); });
//   connect(&dispatcher, &TTablePageDispatcher::barLayoutChanged, bar, &TbottomEditPanel::applyLayout);
//   dispatcher.setCurrentPage(personnelPage);   // or nullptr: the bar is hidden
#include "QBExportToCSV.h"
#include "TablePage.h"
#include "TableSearch.h"

#include <QObject>

#include <functional>

struct ProgramOptions;

class TTablePageDispatcher : public QObject
{
    Q_OBJECT
public:
    // options: the workstation options (pytajPrzedKasowaniem...); not owned, may be null (ask always).
    explicit TTablePageDispatcher(const ProgramOptions* options, QObject* parent = nullptr);

    void setOptions(const ProgramOptions* options) { m_options = options; }
    // The page shown now, or nullptr when the main window shows no table page.
    void setCurrentPage(TTablePage* page);
    TTablePage* currentPage() const { return m_page; }
    // The bar as it is now (empty when there is no table page).
    TBarLayout barLayout() const { return m_layout; }
    // Re-reads the page's layout (after a filter or a row rule changed it).
    void updateBar();

    // Opens the find window (search text and find-next only).
    void setFindDialogHook(std::function<void()> hook) { m_findDialog = std::move(hook); }
    // Asks for the CSV file with the proposed name; empty when cancelled.
    void setCsvFileNameHook(std::function<QString(const QString&)> hook) { m_csvFileName = std::move(hook); }
    // Runs a long command (the CSV export) under the window's progress with "Przerwij":
    // true when it ran to its end, false when the user stopped it. Without a hook the
    // command just runs.
    using LongOperationHook = std::function<bool(const QString& caption, const std::function<void()>& job)>;
    void setLongOperationHook(LongOperationHook hook) { m_longOperation = std::move(hook); }

    bool copyMode() const { return m_copyMode; }
    const TTableSearch& search() const { return m_search; }

    // The rows the CSV export writes: the grid's titles, then every row as shown.
    static TQBExportToCSV::Table CollectTable(const QAbstractItemModel& grid);

public slots:
    void sbFilterClick();
    void SBPodgladClick();
    void SBAddClick();
    void SBEdytujClick(); // also F2, double click and Enter in the grid
    void SBUsunClick();
    void SBKopiujClick();
    void SBSzukajClick();
    void SBCsvClick();
    void FindTextFind(const QString& text);

signals:
    void barLayoutChanged(const TBarLayout& layout, bool tablePage);

private:
    bool supports(TCommand c) const;
    bool listEmpty() const;
    const ProgramOptions* m_options;
    TTablePage* m_page = nullptr;
    TBarLayout m_layout;
    bool m_copyMode = false;
    TTableSearch m_search;
    std::function<void()> m_findDialog;
    std::function<QString(const QString&)> m_csvFileName;
    LongOperationHook m_longOperation;
};
