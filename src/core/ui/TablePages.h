#pragma once
#include <QObject>

#include <memory>

class QWidget;
class TShell;
class TTablePageDispatcher;
class TbottomEditPanel;
class TFindTextDialog;
class TQBGridStorage;
struct ProgramOptions;

// What the table pages share: the command bar in the main window's bottomEditPanel,
// the find window, the dispatcher of the common commands and the grid layouts.
// The pages themselves come with their subsystems.
class TTablePages : public QObject
{
    Q_OBJECT
public:
    TTablePages(TShell& shell, ProgramOptions& options, QWidget* window);
    ~TTablePages() override;

    TTablePageDispatcher& dispatcher() { return *m_dispatcher; }
    TQBGridStorage& grids() { return *m_grids; }
    TbottomEditPanel* bar() const { return m_bar; }

    // Loads the layouts of every grid registered before (once); the composition
    // root adds it to the start sequence after the subsystems' registrations.
    void LoadGrids();

private:
    TShell& m_shell;
    QWidget* m_window;
    std::unique_ptr<TTablePageDispatcher> m_dispatcher;
    std::unique_ptr<TQBGridStorage> m_grids;
    TbottomEditPanel* m_bar = nullptr;
    TFindTextDialog* m_find = nullptr;
    bool m_gridsLoaded = false;
};
