/*
 * Sets up what all table pages have in common and connects it to the shell. The dispatcher is the
 * centre: the command bar sends to it, and its hooks lead back to the find window, the file name
 * question and the long-operation window. Start hooks save, restore and load the grid layouts.
 */
#include "TablePages.h"
#include "BottomEditPanel.h"
#include "GridStorage.h"
#include "GridWidgets.h"
#include "Options.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "ui/LongOperationWindow.h"

#include <QLayout>
#include <QWidget>

TTablePages::TTablePages(TShell& shell, ProgramOptions& options, QWidget* window)
    : QObject(&shell), m_shell(shell), m_window(window),
      m_dispatcher(std::make_unique<TTablePageDispatcher>(&options)),
      m_grids(std::make_unique<TQBGridStorage>(PlenmarkIniPath()))
{
    QWidget* area = shell.place(QStringLiteral("bottomEditPanel"));
    m_bar = new TbottomEditPanel(area);
    area->layout()->addWidget(m_bar);
    m_bar->connectTo(m_dispatcher.get());
    m_find = new TFindTextDialog(window);
    connect(m_find, &TFindTextDialog::findNext, m_dispatcher.get(), &TTablePageDispatcher::FindTextFind);
    m_dispatcher->setFindDialogHook([this] { m_find->showFind(); });
    m_dispatcher->setCsvFileNameHook([this](const QString& p) { return AskCsvFileName(m_window, p); });
    m_dispatcher->setLongOperationHook([this](const QString& caption, const std::function<void()>& job) {
        return TLongOperation::Run(m_window, caption, true, job);
    });

    // Leaving a table page: no page owns the command bar.
    connect(&shell, &TShell::pageShown, this, [this] { m_dispatcher->setCurrentPage(nullptr); });
    shell.addHook(TStartHook::SaveGrids, [this] { m_grids->Save(); });
    shell.addHook(TStartHook::RestoreGridDefaults, [this] { m_grids->RestoreDefaults(); });
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TTablePages::~TTablePages() = default;

// The flag is set after Load() has returned, so a load that throws can be tried again.
void TTablePages::LoadGrids()
{
    if (m_gridsLoaded)
        return;
    m_grids->Load();
    m_gridsLoaded = true;
}
