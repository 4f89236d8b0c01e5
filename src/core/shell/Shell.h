#pragma once
// TShell: the organizer's main window as its subsystems see it. The main window
// registers its generic places here (pages by name, areas, menu actions and buttons
// by object name, the status bar) and runs the start-sequence hooks; a subsystem's
// Install… function puts its widgets into those places and never looks for another
// subsystem's widget.
//
//   void InstallSomething(TOrganizerContext& ctx)
//   {
//       auto* page = new TSomethingPage(ctx.db, ctx.rights, ctx.shell.place(QStringLiteral("Zlecenia")));
//       ctx.shell.setPlaceContent(QStringLiteral("Zlecenia"), page);
//       ctx.shell.addHook(TStartHook::RegisterGrids, [&ctx, page] { ... });
//   }
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <functional>

class IniFile;
class QAction;
class QLabel;
class QPushButton;
class QWidget;
class TmyDataBase;
class TUserRightsFactory;
class TTablePageDispatcher;
class TQBGridStorage;
struct ProgramOptions;

// Points in the start and log-in sequence where subsystems plug in their work.
enum class TStartHook {
    RegisterGrids,        // FormShow 1
    ClearTreeFilters,     // FormShow 5
    ClearIndexCard,       // FormShow 12
    RecordFilterDefaults, // FormShow 13
    PasteSpecialDefaults, // FormShow 14
    ReportsPageDefaults,  // FormShow 15
    FillToolsMenu,        // FormShow 16
    DatePickersToday,     // FormShow 17
    BuildTrees,           // FormShow 19
    RestoreFilters,       // FormShow 20
    ClearOrderNumber,     // FormShow 21
    TipOfTheDay,          // first paint 1
    DeadlineCheck,        // first paint 2
    NoteReminders,        // first paint 3
    SaveGrids,            // FormClose
    ClearMainTree,        // log-out
    RestoreGridDefaults,  // menu "Przywróć domyślne szerokości tabel"
    Reconnected,          // "Odnów połączenie z bazą danych" connected again: re-read what is shown
};

class TShell : public QObject
{
    Q_OBJECT
public:
    explicit TShell(QObject* parent = nullptr);

    // --- places: the module pages ("start", "Zadania", "Slowniki", "reports", ...)
    // and areas inside them ("panelLewy", "panelPrawy", "slownikiArea",
    // "bottomEditPanel"; "zadaniaZakladki" once the project tree is installed).
    void addPlace(const QString& name, QWidget* w);
    QWidget* place(const QString& name) const;
    // Adds a widget to the layout of a place (its parent becomes the place); a page
    // that receives content counts as built.
    void setPlaceContent(const QString& name, QWidget* content);
    // A module page is built once its subsystem is installed: until then its module
    // button and menu entry stay disabled.
    void markPageBuilt(const QString& page);
    bool isPageBuilt(const QString& page) const { return m_builtPages.contains(page); }

    // --- menu actions and buttons by object name
    void addAction(QAction* a);
    QAction* action(const QString& objectName) const;
    void addButton(QPushButton* b);
    QPushButton* button(const QString& objectName) const;
    // A page button whose window a subsystem provides: from now on the program
    // rights enable it (buttons without one stay disabled).
    void setButtonWindow(const QString& objectName, bool has = true);

    // --- the status bar's three panels (1..3)
    void setStatusPanels(QLabel* date, QLabel* user, QLabel* hint);
    QLabel* statusPanel(int i) const;

    // --- the start sequence
    void addHook(TStartHook hook, std::function<void()> fn);
    void runHook(TStartHook hook) const;

    // --- showing a page is the main window's business
    void setPageShower(std::function<void(const QString& page, const QString& moduleButton)> fn);
    void showPage(const QString& page, const QString& moduleButton = QString());

    // The project commands' save/cancel buttons: the main window switches them off
    // when it leaves the tree (start page, log-out).
    void setProjectButtons(bool enabled) { emit projectButtonsEnabled(enabled); }

signals:
    void pageShown(const QString& name);   // a module page (or the start page) was shown
    void pageChanged(const QString& name); // the visible page changed, by whatever means
    void programRightsApplied();
    void dictionaryShortcutsHidden(bool hidden);
    void projectButtonsEnabled(bool enabled);

private:
    QHash<QString, QWidget*> m_places;
    QSet<QString> m_builtPages;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QPushButton*> m_buttons;
    std::array<QLabel*, 3> m_status = {nullptr, nullptr, nullptr};
    QHash<int, QList<std::function<void()>>> m_hooks;
    std::function<void(const QString&, const QString&)> m_pageShower;
};

// What every subsystem's Install… function receives from the composition root.
struct TOrganizerContext {
    TmyDataBase& db;
    TUserRightsFactory& rights;
    ProgramOptions& options;
    IniFile* ini;
    TShell& shell;
    QWidget* window;                  // the main window: parent of the subsystems' dialogs
    TTablePageDispatcher& dispatcher; // the command bar and the table pages
    TQBGridStorage& grids;            // register grids in the RegisterGrids hook
    QString programFolder = {};       // the folder of the program's executable
};
