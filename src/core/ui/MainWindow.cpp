/*
 * Builds the main window out of small tables of modules, menu entries and pages, and runs the
 * start, log-in, log-out and closing sequences. Each button, action and page area is registered
 * with m_shell under its object name, and later code looks it up by that name. FormShow() does the
 * whole start: options, geometry, database, log-in, upgrades, rights, then the hooks that fill the
 * pages; it returns false when the program must not go on. The first update request after a
 * successful start queues FormPaintWork(). Four flags carry the phase between these methods:
 * m_initialising, m_firstPaintPending, m_startOk and m_closing.
 */
#include "MainWindow.h"
#include "AppLogic.h"
#include "Clock.h"
#include "ConnectFromConfig.h"
#include "ConnectionConfig.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "FirebirdRoot.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "LoginDialog.h"
#include "ManageDB.h"
#include "Messenger.h"
#include "OptionsDialog.h"
#include "Upgrade.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// The constructor's size; it holds until ApplyStartGeometry() finds a saved size or a usable
// screen area.
const int kDesignedWidth = 793;
const int kDesignedHeight = 567;
const int kFirstSplit = -2; // the split of the first start, computed when the page is laid out
const int kHintMilliseconds = 20000;

// One button of the left column. The name is the key for every later lookup, the caption is UTF-8
// text, and the page must match an entry of kPages letter for letter, case included.
struct ModuleButton {
    const char* name;
    const char* caption;
    const char* page;
};
// The order here is the order on screen. A button added here also needs its page in kPages,
// otherwise ShowPage() finds no widget and leaves the previous page in view under the new
// highlight.
const ModuleButton kModules[] = {
    {"SBZadania", "Zadania", "Zadania"},
    {"SBSlowniki", "Słowniki", "Slowniki"},
    {"SBTerminarz", "Terminarz", "terminarz"},
    {"SBRaporty", "Raporty", "reports"},
    {"SBTodo", " Sprawy ", "todo"},
    {"SBZasoby", "Rezerwacje", "Rezerwacje"},
    {"SBZlecenia", "Zlecenia", "Zlecenia"},
    {"SBArchiwum", "Archiwum", "Archiwum"},
};
// The "Widok" entries that open a module page through its button.
const std::pair<const char*, const char*> kViewModules[] = {
    {"Pracazzadaniami1", "SBZadania"}, {"Rezerwacje1", "SBZasoby"}, {"Zlecenia1", "SBZlecenia"},
    {"Terminarz1", "SBTerminarz"},     {"Raporty1", "SBRaporty"},   {"Sowniki1", "SBSlowniki"},
    {"Archiwum1", "SBArchiwum"},       {"Sprawy1", "SBTodo"},
};
// These names become the object names of the stacked pages, the keys of m_pages and the place
// names in m_shell, so renaming one means changing every lookup that spells it out.
const char* const kPages[] = {"start",      "terminarz", "Slowniki", "Zadania", "reports",
                              "Rezerwacje", "Zlecenia",  "Archiwum", "todo"};
} // namespace

// Only builds the widgets. The database connection, the log-in and the rights are left to
// FormShow(), so the options hold no loaded values yet while the menus and pages are made.
TfMain::TfMain(TmyDataBase& db, TUserRightsFactory& rights, QWidget* parent)
    : QMainWindow(parent), m_db(db), m_rights(rights), m_remembered(std::make_unique<ConnectionSettings>())
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Plenmark "));
    buildMenus();
    buildBody();
    // the process-wide hint handler: the status bar shows the hint of the control
    // under the mouse, and a hint stays 20 seconds
    if (qApp)
        qApp->installEventFilter(this);
    resize(kDesignedWidth, kDesignedHeight);
}

TfMain::~TfMain()
{
    // The window can be destroyed without a closeEvent(), for example after a failed log-in on
    // log-out ends in exit(), so the flag is set here as well.
    SetNoMoreSettingsWrites(true);
}

ConnectionSettings& TfMain::remembered()
{
    return *m_remembered;
}

void TfMain::addHook(TStartHook hook, std::function<void()> fn)
{
    m_shell.addHook(hook, std::move(fn));
}

void TfMain::runHook(TStartHook hook)
{
    m_shell.runHook(hook);
}

// Null until a QTabWidget is registered under this place name; qobject_cast passes a null on and
// also gives null for another widget type. Callers have to test the result.
QTabWidget* TfMain::zadaniaZakladki() const
{
    return qobject_cast<QTabWidget*>(m_shell.place(QStringLiteral("zadaniaZakladki")));
}

// Creates a menu entry and files it under its name in both m_actions and the shell. Names must be
// unique, because a second insert under the same name replaces the first one in m_actions.
QAction* TfMain::addEntry(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                          bool built)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    // Disabling the action also switches off its shortcut. For the entries listed in kViewModules
    // this is only a first value: ApplyProgramRights() sets it again.
    a->setEnabled(built); // commands still to come stay visible but disabled
    m_actions.insert(name, a);
    m_shell.addAction(a);
    return a;
}

void TfMain::buildMenus()
{
    QMenu* program = menuBar()->addMenu(QStringLiteral("&Program"));
    connect(addEntry(program, "Opcje1", QStringLiteral("Opcje")), &QAction::triggered, this,
            &TfMain::optionsClick);
    connect(addEntry(program, "Odnwpoczeniezbazdanych1", QStringLiteral("Odnów połączenie z bazą danych")),
            &QAction::triggered, this, &TfMain::reconnectDatabaseClick);
    connect(addEntry(program, "Wyloguj1", QStringLiteral("Wyloguj się...")), &QAction::triggered, this,
            &TfMain::logOutClick);
    connect(addEntry(program, "Zakocz1", QStringLiteral("Zakończ")), &QAction::triggered, this,
            &TfMain::quitClick);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Narzędzia"));
    addEntry(tools, "Sprawdzterminy1", QStringLiteral("Sprawdź terminy"), {}, false);
    addEntry(tools, "Notatnik1", QStringLiteral("Notatnik"), {}, false);
    addEntry(tools, "Rezerwujzasb1", QStringLiteral("Rezerwuj zasób"), {}, false);
    addEntry(tools, "Przejdzdozadania1",
             QStringLiteral("Przejdź do zadania nad którym pracuje (Czas pracy) "), {}, false);
    addEntry(tools, "Importujpracownikw1", QStringLiteral("Importuj pracowników"), {}, false);

    QMenu* quick = menuBar()->addMenu(QStringLiteral("&Szybkie raporty"));
    addEntry(quick, "Zczymzalegam1", QStringLiteral("Z czym zalegam ?"),
             QKeySequence(QStringLiteral("Ctrl+Shift+F1")), false);
    addEntry(quick, "Nadczymterazpracuje1", QStringLiteral("Nad czym teraz pracuję ?"),
             QKeySequence(QStringLiteral("Ctrl+Shift+F2")), false);

    // The add-on entries made below are named tool0 to tool15 and start invisible and without a
    // caption, so the menu shows just the install entry and the separator until they are filled
    // in.
    m_toolsMenu = menuBar()->addMenu(QStringLiteral("D&odatki"));
    addEntry(m_toolsMenu, "Zainstalujdodatek1", QStringLiteral("Zainstaluj dodatek"), {}, false);
    m_toolsMenu->addSeparator();
    // The sixteen entries of the installed add-ons; the add-on subsystem fills and starts them.
    for (int i = 0; i < 16; ++i)
        addEntry(m_toolsMenu, QStringLiteral("tool%1").arg(i), QString())->setVisible(false);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Widok"));
    connect(addEntry(view, "Startuj1", QStringLiteral("Wstęp")), &QAction::triggered, this,
            &TfMain::showStartClick);
    // A null module marks an entry without a page button: Fiszka1 is therefore created disabled
    // and gets no connection.
    struct ViewEntry {
        const char* name;
        const char* caption;
        const char* key;
        const char* module;
    };
    const ViewEntry views[] = {
        {"Pracazzadaniami1", "Praca z zadaniami", "Ctrl+F1", "SBZadania"},
        {"Rezerwacje1", "Rezerwacje", "Ctrl+F2", "SBZasoby"},
        {"Zlecenia1", "Zlecenia", "Ctrl+F3", "SBZlecenia"},
        {"Terminarz1", "Terminarz", "Ctrl+F4", "SBTerminarz"},
        {"Raporty1", "Raporty", "Ctrl+F5", "SBRaporty"},
        {"Sowniki1", "Słowniki", "Ctrl+F6", "SBSlowniki"},
        {"Fiszka1", "Fiszka", "Ctrl+F7", nullptr},
        {"Archiwum1", "Archiwum", "Ctrl+F8", "SBArchiwum"},
        {"Sprawy1", "Sprawy", "Ctrl+F9", "SBTodo"},
    };
    for (const ViewEntry& v : views) {
        QAction* a = addEntry(view, QLatin1String(v.name), QString::fromUtf8(v.caption),
                              QKeySequence(QLatin1String(v.key)), v.module != nullptr);
        if (v.module) {
            const QString module = QLatin1String(v.module);
            // The entry clicks the module button instead of calling ShowPage() itself, so menu and
            // button share one path and the right button is highlighted. The enabled test is
            // repeated when the entry is triggered, since rights can change after the menu was
            // built.
            connect(a, &QAction::triggered, this, [this, module] {
                if (QPushButton* b = moduleButton(module); b && b->isEnabled())
                    b->click();
            });
        }
    }
    connect(addEntry(view, "Przywrdomyslneszerokosci1", QStringLiteral("Przywróć domyślne szerokości tabel")),
            &QAction::triggered, this, [this] { runHook(TStartHook::RestoreGridDefaults); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Pomo&c"));
    addEntry(help, "Pomoc1", QStringLiteral("Pomoc"), QKeySequence(QStringLiteral("F1")), false);
    addEntry(help, "Pomoctechniczna1", QStringLiteral("Pomoc techniczna via Internet"), {}, false);
    connect(addEntry(help, "Otwrzlogbdwerrorlog1", QStringLiteral("Otwórz log błędów error.log"),
                     QKeySequence(QStringLiteral("F12"))),
            &QAction::triggered, this, &TfMain::openErrorLogClick);
    addEntry(help, "Poradadnia1", QStringLiteral("Porada dnia"), {}, false);
    addEntry(help, "Sprawdzaktualizacje1", QStringLiteral("Sprawdź aktualizację programu"), {}, false);
    addEntry(help, "Pokazwiadomosci1", QStringLiteral("Pokaż najświeższe wiadomości"), {}, false);
    addEntry(help, "Oprogramie1", QStringLiteral("O prog&ramie"), {}, false);
}

// Creates the pages before filling them: the start, Słowniki and Zadania sections fetch their page
// from m_pages and rely on the layout the page loop gave it.
void TfMain::buildBody()
{
    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 2);

    auto* modules = new QWidget(central);
    modules->setObjectName(QStringLiteral("panelModuly"));
    auto* ml = new QVBoxLayout(modules);
    ml->setContentsMargins(0, 0, 0, 0);
    for (const ModuleButton& m : kModules) {
        auto* b = new QPushButton(QString::fromUtf8(m.caption), modules);
        b->setObjectName(QLatin1String(m.name));
        b->setFlat(true);
        b->setMinimumHeight(40);
        const QString page = QLatin1String(m.page);
        // ApplyProgramRights() reads this property back to find out whether the page behind the
        // button has been built.
        b->setProperty("page", page);
        connect(b, &QPushButton::clicked, this, [this, b, page] { ShowPage(page, b); });
        ml->addWidget(b);
        // This list holds the left column only. ResetModuleButtons() walks it, so the buttons on
        // the Słowniki page keep their own look although the shell knows them too.
        m_moduleButtons << b;
        m_shell.addButton(b);
    }
    ml->addStretch();
    outer->addWidget(modules);

    auto* right = new QVBoxLayout;
    m_zakladki = new QStackedWidget(central);
    m_zakladki->setObjectName(QStringLiteral("zakladki"));
    for (const char* p : kPages) {
        auto* w = new QWidget(m_zakladki);
        w->setObjectName(QLatin1String(p));
        // A layout constructed with a widget installs itself there and is owned by it, so no
        // pointer is kept; later code reaches it through layout().
        new QVBoxLayout(w);
        m_zakladki->addWidget(w);
        m_pages.insert(QLatin1String(p), w);
        m_shell.addPlace(QLatin1String(p), w);
    }
    right->addWidget(m_zakladki, 1);

    m_bottomEditPanel = new QWidget(central);
    m_bottomEditPanel->setObjectName(QStringLiteral("bottomEditPanel"));
    new QHBoxLayout(m_bottomEditPanel);
    m_bottomEditPanel->layout()->setContentsMargins(0, 0, 0, 0);
    // Hidden at first and again on every page change through ShowPage() or showStartClick(), so a
    // page that needs the bar has to show it after the switch.
    m_bottomEditPanel->hide();
    right->addWidget(m_bottomEditPanel);
    m_shell.addPlace(QStringLiteral("bottomEditPanel"), m_bottomEditPanel);
    outer->addLayout(right, 1);
    setCentralWidget(central);

    // start page: the welcome text and the link to the maker's page
    QWidget* start = m_pages.value(QStringLiteral("start"));
    auto* welcome = new QLabel(QStringLiteral("Plenmark"), start);
    QFont f = welcome->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    welcome->setFont(f);
    welcome->setAlignment(Qt::AlignCenter);
    // The link text is set in FormShow(), because the address comes from the loaded options.
    m_urlMain = new QLabel(start);
    m_urlMain->setObjectName(QStringLiteral("urlMain"));
    m_urlMain->setAlignment(Qt::AlignCenter);
    m_urlMain->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // QLabel emits linkActivated only while it does not open links itself; with true here the
    // handler below would not be called.
    m_urlMain->setOpenExternalLinks(false);
    connect(m_urlMain, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    start->layout()->addWidget(welcome);
    start->layout()->addWidget(m_urlMain);
    // The cast holds because the page loop gave this page a QVBoxLayout and nothing has replaced
    // it.
    static_cast<QVBoxLayout*>(start->layout())->addStretch();

    // Słowniki page: the four buttons of its module
    QWidget* slowniki = m_pages.value(QStringLiteral("Slowniki"));
    const std::pair<const char*, const char*> dictButtons[] = {{"SBBiblioteka", "Biblioteka"},
                                                               {"SBMessageDef", "Def. wiadomości"},
                                                               {"SBUprawnienia", "Uprawnienia"},
                                                               {"SBOsobowa", "Kartoteka osobowa"}};
    // its own column of buttons, the sub-page (the personnel file) beside it
    delete slowniki->layout();
    // A widget can have only one layout, so the vertical one from the page loop had to be deleted
    // before this row could be installed. From here on the layout of this page is a QHBoxLayout.
    auto* row = new QHBoxLayout(slowniki);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    for (const auto& [name, caption] : dictButtons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), slowniki);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false); // their windows come with their subsystems
        column->addWidget(b);
        // Registered under the names ApplyProgramRights() uses to record each button's right and,
        // once the button has a window, to enable it.
        m_shell.addButton(b);
    }
    column->addStretch();
    row->addLayout(column);
    m_slownikiArea = new QWidget(slowniki);
    m_slownikiArea->setObjectName(QStringLiteral("slownikiArea"));
    new QVBoxLayout(m_slownikiArea);
    m_slownikiArea->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_slownikiArea, 1);
    m_shell.addPlace(QStringLiteral("slownikiArea"), m_slownikiArea);

    // Zadania page: the tree on the left, the detail side on the right (the project
    // tree fills both); the split position is the window's geometry.
    QWidget* zadania = m_pages.value(QStringLiteral("Zadania"));
    zadania->layout()->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, zadania);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_panelLewy = new QWidget(m_splitter);
    m_panelLewy->setObjectName(QStringLiteral("panelLewy"));
    new QVBoxLayout(m_panelLewy);
    m_panelPrawy = new QWidget(m_splitter);
    m_panelPrawy->setObjectName(QStringLiteral("panelPrawy"));
    new QVBoxLayout(m_panelPrawy);
    // The order fixes the indexes used everywhere else: 0 is the tree panel, 1 the detail panel.
    // Splitter1Moved() and applyPendingSplit() read and write the sizes by these positions.
    m_splitter->addWidget(m_panelLewy);
    m_splitter->addWidget(m_panelPrawy);
    // a wider window widens the details and their grids; the tree keeps its width
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // the detail side is never squeezed away
    m_splitter->setCollapsible(1, false);
    connect(m_splitter, &QSplitter::splitterMoved, this, &TfMain::Splitter1Moved);
    zadania->layout()->addWidget(m_splitter);
    m_shell.addPlace(QStringLiteral("panelLewy"), m_panelLewy);
    m_shell.addPlace(QStringLiteral("panelPrawy"), m_panelPrawy);

    // status bar: date, user, hint
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        // The array counts from 0 but the names from 1: m_status[0] is StatusPanel1, the same
        // numbering statusPanel() takes.
        m_status[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
    }
    m_status[0]->setFixedWidth(70);
    m_status[0]->setAlignment(Qt::AlignCenter);
    m_status[1]->setFixedWidth(250);
    statusBar()->addWidget(m_status[0]);
    statusBar()->addWidget(m_status[1]);
    // The stretch of 1 gives the hint all the width left beside the two fixed panels.
    statusBar()->addWidget(m_status[2], 1);
    m_shell.setStatusPanels(m_status[0], m_status[1], m_status[2]);
    // ApplyProgramRights() enables a module button only for a page marked as built, so Słowniki
    // has to be marked here for its button to work.
    m_shell.markPageBuilt(QStringLiteral("start"));
    m_shell.markPageBuilt(QStringLiteral("Slowniki"));
    m_zakladki->setCurrentWidget(start);

    connect(this, &TfMain::pageShown, &m_shell, &TShell::pageShown);
    connect(this, &TfMain::programRightsApplied, &m_shell, &TShell::programRightsApplied);
    connect(this, &TfMain::dictionaryShortcutsHidden, &m_shell, &TShell::dictionaryShortcutsHidden);
    // Connected after the start page was selected, so that first selection is not reported.
    // QStackedWidget reports only a real change of page, whereas pageShown is also emitted when
    // the current page is chosen again.
    connect(m_zakladki, &QStackedWidget::currentChanged, this,
            [this] { emit m_shell.pageChanged(m_zakladki->currentWidget()->objectName()); });
    // Lets code that knows only the shell switch pages. An empty button name shows the page with
    // no module button highlighted.
    m_shell.setPageShower([this](const QString& page, const QString& button) {
        ShowPage(page, button.isEmpty() ? nullptr : moduleButton(button));
    });
}

QAction* TfMain::action(const QString& objectName) const
{
    return m_actions.value(objectName);
}

QWidget* TfMain::page(const QString& name) const
{
    return m_pages.value(name);
}

// Searches every button registered with the shell, so it also finds those of the Słowniki page,
// not just the left column. Null for an unknown name.
QPushButton* TfMain::moduleButton(const QString& objectName) const
{
    return m_shell.button(objectName);
}

QLabel* TfMain::statusPanel(int i) const
{
    // Counts from 1: statusPanel(2) returns m_status[1], the user's name, while 0 and 4 return
    // null.
    return i >= 1 && i <= 3 ? m_status[i - 1] : nullptr;
}

void TfMain::setPageContent(const QString& pageName, QWidget* content)
{
    m_shell.setPlaceContent(pageName, content);
}

bool TfMain::SkipScheduleCheck() const
{
    // False as long as no log-in dialog has been set, so the deadline check then depends on the
    // option alone.
    return m_login && m_login->SkipScheduleCheck();
}

// The common path of module buttons, menu entries and the shell's page requests. An unknown name
// leaves the current page in place, yet the highlight is still reset and pageShown still emitted.
// The signal comes last, so listeners find the page, the rights and the hidden bottom bar already
// settled.
void TfMain::ShowPage(const QString& name, QPushButton* button)
{
    if (QWidget* p = page(name))
        m_zakladki->setCurrentWidget(p);
    // Deferred to the next turn of the event loop, when the page just selected can have been laid
    // out and the splitter has a width to divide.
    if (name == QLatin1String("Zadania"))
        QTimer::singleShot(0, this, &TfMain::applyPendingSplit);
    ResetModuleButtons(button);
    m_bottomEditPanel->hide(); // a table page shows it again
    if (name == QLatin1String("Zadania")) {
        // the tree and its node rights follow the memberships read now
        if (!m_rights.IsBuiltInAdmin())
            m_rights.LoadMemberships();
        ApplyProgramRights();
    }
    emit pageShown(name);
}

// Runs the full start once per session. After FormPaintWork() has cleared m_firstPaintPending a
// further call returns true at once; logOutClick() sets the flag again so that the whole sequence
// repeats for the next user. A false result means there is no usable session and the caller has to
// end the program.
bool TfMain::FormShow()
{
    if (!m_firstPaintPending)
        return true;
    // While this is false, closing the window asks nothing and saves no grids, because there is no
    // session to wind up.
    m_startOk = false;
    runHook(TStartHook::RegisterGrids);
    if (m_ini)
        LoadOptions(*m_ini, m_options, m_programFolder);
    // Needs the options loaded just above for the saved size, and runs while m_initialising is
    // still set on a first start or after a log-out, so sizes applied by code are not recorded as
    // the user's own. Without a screen an empty rectangle is passed.
    ApplyStartGeometry(screen() ? screen()->availableGeometry() : QRect());
    m_initialising = false;
    setWindowTitle(QStringLiteral("Plenmark ") + m_options.version);

    // After a log-out the previous user's connection can still be open, so it is closed before
    // connecting again.
    m_db.CloseDatabase();
    runHook(TStartHook::ClearTreeFilters);

    // Without an ini file no connection is tried and the result is ConnectNoSettings. That case
    // skips the failure message and goes straight to the database dialog.
    int r = m_ini ? ConnectFromConfig(m_db, *m_ini, m_remembered.get()) : int(ConnectNoSettings);
    if (r == ConnectFailed) {
        // a lock folder the engine may not use is named as the cause, not the settings
        const QString lock = LockFolderProblem(m_remembered->location);
        ShowInfo(
            QStringLiteral("Informacja"),
            lock.isEmpty()
                ? QStringLiteral("Nie udało się połączyć z bazą danych. Spróbuj zmienić konfigurację bazy "
                                 "danych lub sprawdź połączenie z serwerem bazy danych.")
                : QStringLiteral("Nie udało się połączyć z bazą danych. ") + lock);
    }
    if (r != ConnectOk) {
        if (m_manageDb)
            m_manageDb->exec();
        // The dialog may have changed the settings, so they are read again for a second attempt.
        // There is no third one: a positive result shows the closing message and ends the start.
        r = m_ini ? ConnectFromConfig(m_db, *m_ini, m_remembered.get()) : int(ConnectNoSettings);
        if (r > 0) {
            ShowInfo(
                QStringLiteral("Informacja"),
                QStringLiteral("Nie udało się połączyć z bazą danych. Sprawdź połączenie z serwerem i "
                               "konfigurację bazdy danych. Program zostanie zamknięty. Sprawdź też czy na "
                               "pewno zainstalowano serwer Firebird i czy został on uruchomiony."));
            return false;
        }
    }

    m_db.ResetSortDefaults();
    // Cleared before the dialog runs, so the rights of a user who has just logged out do not carry
    // over into the new log-in.
    m_rights.Clear();
    if (!m_login)
        return false;
    m_login->setHintsVisible(m_options.cbFirstLog);
    m_login->setPasswordHint(InitialAdminPassword());
    m_login->exec();
    if (!m_login->Successful())
        return false;
    // The log-in hints appear only while this option is set. It is dropped after the first
    // successful log-in, and FormPaintWork() then writes the options out; a failed or cancelled
    // log-in leaves it set.
    m_options.cbFirstLog = false;

    // Has to follow the log-in, because it is told whether the built-in administrator is the one
    // logged in.
    if (!CheckUpgrades(m_db, m_rights.IsBuiltInAdmin()))
        return false;

    m_status[1]->setText(m_rights.DisplayName());
    if (!m_rights.IsBuiltInAdmin())
        m_rights.LoadMemberships();
    runHook(TStartHook::ClearIndexCard);
    runHook(TStartHook::RecordFilterDefaults);
    runHook(TStartHook::PasteSpecialDefaults);
    runHook(TStartHook::ReportsPageDefaults);

    // The global switches must be in memory before ApplyProgramRights(), which decides on reports,
    // the archive and the dictionaries by them.
    m_rights.LoadGlobalParams();
    ApplyProgramRights();
    runHook(TStartHook::FillToolsMenu);

    // Both %1 take the escaped address, so an & in it becomes &amp; and neither the attribute nor
    // the visible text is broken.
    m_urlMain->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(m_options.URLMain.toHtmlEscaped()));
    showStartClick();
    m_status[0]->setText(DateCodeToText(Clock::todayCode()));
    SetProjectButtons(false);
    runHook(TStartHook::DatePickersToday);
    m_db.LoadGlobalNotes();
    runHook(TStartHook::BuildTrees);
    runHook(TStartHook::RestoreFilters);
    runHook(TStartHook::ClearOrderNumber);
    // Set last: from here on the first-paint work may start, and closing the window goes through
    // the question, the open work and the saving of grids.
    m_startOk = true;
    return true;
}

void TfMain::paintEvent(QPaintEvent* e)
{
    QMainWindow::paintEvent(e);
}

// Installed on the application, so it sees the events of every widget, dialogs included. It only
// reads events and adjusts the tooltip duration, and passes the base class result on.
bool TfMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Enter || e->type() == QEvent::ToolTip) {
        if (auto* w = qobject_cast<QWidget*>(watched)) {
            if (e->type() == QEvent::ToolTip && w->toolTipDuration() < 0)
                w->setToolTipDuration(kHintMilliseconds);
            // Restricted to widgets of this window, so controls in dialogs do not write to its
            // status bar. A control without any hint passes an empty text, which clears the hint
            // of the one left before.
            if (e->type() == QEvent::Enter && w->window() == this) {
                const QString hint = w->statusTip().isEmpty() ? w->toolTip() : w->statusTip();
                ShowHintInStatusBar(hint);
            }
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TfMain::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        // Handled here and not passed on, because QMainWindow would show the tip as a temporary
        // status bar message and cover the date and user panels.
        ShowHintInStatusBar(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    const bool r = QMainWindow::event(e);
    // The first paint after a log-in runs the first-paint work once.
    if (e->type() == QEvent::UpdateRequest && m_firstPaintPending && m_startOk) {
        // Queued, so the hooks and the windows they may open start from the event loop and not
        // inside the handling of a paint. Several update requests can queue several calls;
        // FormPaintWork() drops the surplus ones.
        QMetaObject::invokeMethod(this, &TfMain::FormPaintWork, Qt::QueuedConnection);
    }
    return r;
}

void TfMain::FormPaintWork()
{
    if (!m_firstPaintPending || !m_startOk)
        return;
    // Cleared before the first hook: if a hook opens a dialog with its own event loop, further
    // update requests must not start this work again.
    m_firstPaintPending = false;
    runHook(TStartHook::TipOfTheDay);
    if (m_ini)
        SaveOptions(*m_ini, m_options, SaveScope::All);
    // Both have to agree: the user did not choose to skip the check at log-in, and the option asks
    // for it. The note reminders depend on their option only.
    if (!SkipScheduleCheck() && m_options.sprawdzajTerminy)
        runHook(TStartHook::DeadlineCheck);
    if (m_options.sprawdzajNotatki)
        runHook(TStartHook::NoteReminders);
}

void TfMain::ShowHintInStatusBar(const QString& hint)
{
    // the long part of a "short|long" hint
    const qsizetype bar = hint.indexOf(u'|');
    // With "Save|Saves the record" the bar is at position 4 and the text from position 5 on,
    // "Saves the record", is shown. A hint without a bar gives -1 and is shown whole.
    m_status[2]->setText(bar >= 0 ? hint.mid(bar + 1) : hint);
}

// Does what ShowPage() does for the start page, and also switches the project buttons off.
void TfMain::showStartClick()
{
    m_zakladki->setCurrentWidget(page(QStringLiteral("start")));
    ResetModuleButtons(nullptr);
    m_bottomEditPanel->hide();
    SetProjectButtons(false);
    emit pageShown(QStringLiteral("start"));
}

// Highlights the chosen button and resets all the others; null leaves none highlighted, as on the
// start page.
void TfMain::ResetModuleButtons(QPushButton* chosen)
{
    for (QPushButton* b : m_moduleButtons) {
        b->setFlat(true);
        const bool on = b == chosen;
        // a border makes the style sheet paint the background of a flat button
        // a page the user has no right to is greyed out as a disabled button is
        b->setStyleSheet(
            on ? QStringLiteral(
                     "QPushButton { color: white; background-color: #2a5c9a; border: 1px solid #2a5c9a; }"
                     " QPushButton:disabled { color: #c8d4e4; }")
               : QStringLiteral("QPushButton { color: black; } QPushButton:disabled { color: #a0a0a0; }"));
    }
}

void TfMain::SetProjectButtons(bool enabled)
{
    m_shell.setProjectButtons(enabled);
}

// Sets the enabled state in layers: first by whether the page is built, then the menu entries
// after their buttons, then the pages that also need a right. It starts from scratch each time, so
// it can be called again after every change of rights or options, and pageShown or
// programRightsApplied listeners see the final state.
void TfMain::ApplyProgramRights()
{
    // Module buttons and their "Widok" entries of pages not built yet do nothing,
    // so they stay disabled whatever the rights say.
    for (const ModuleButton& m : kModules) {
        const bool built = m_shell.isPageBuilt(QLatin1String(m.page));
        if (QPushButton* b = moduleButton(QLatin1String(m.name)))
            b->setEnabled(built);
    }
    // Every button named in kViewModules must also be in kModules, because the lookup result is
    // used here without a null test.
    for (const auto& [menu, button] : kViewModules)
        if (QAction* a = action(QLatin1String(menu)))
            a->setEnabled(moduleButton(QLatin1String(button))->isEnabled());
    // A right can only narrow what the page allows. With the orders right granted but the Zlecenia
    // page not built, on becomes false at the button, and the menu entry that follows takes the
    // same false.
    auto enable = [this](const QString& button, const QString& menu, bool on) {
        if (QPushButton* b = moduleButton(button)) {
            on = on && m_shell.isPageBuilt(b->property("page").toString());
            b->setEnabled(on);
        }
        if (!menu.isEmpty())
            if (QAction* a = action(menu))
                a->setEnabled(on);
    };
    enable(QStringLiteral("SBRaporty"), QStringLiteral("Raporty1"),
           m_rights.IsAllowed(TGlobalSwitch::AllowReports));
    enable(QStringLiteral("SBArchiwum"), QStringLiteral("Archiwum1"),
           m_rights.IsAllowed(TGlobalSwitch::AllowEmployeeAccessToArchive));
    enable(QStringLiteral("SBTodo"), QStringLiteral("Sprawy1"), true);
    enable(QStringLiteral("SBZlecenia"), QStringLiteral("Zlecenia1"),
           m_rights.HasUserRight(TUserRight::OrdersRegister));
    // For the Słowniki buttons the right is first stored as a property only; enabling happens in
    // the loop further down, and only for a button whose hasWindow property is set.
    const bool dictionaries = m_rights.IsAllowed(TGlobalSwitch::AllowDictionaryEdit);
    if (QPushButton* b = m_shell.button(QStringLiteral("SBBiblioteka")))
        b->setProperty("rightAllowed", dictionaries);
    const bool people = m_rights.IsAllowed(TGlobalSwitch::AllowEmployeesEdit);
    if (QPushButton* b = m_shell.button(QStringLiteral("SBOsobowa")))
        b->setProperty("rightAllowed", people);
    // Only the right is recorded here; the entry itself keeps the disabled state it was created
    // with.
    if (QAction* a = action(QStringLiteral("Importujpracownikw1")))
        a->setProperty("rightAllowed", people);
    // The built-in administrator passes regardless of the switches; a manager needs the global
    // parameter to be exactly 1.
    if (QPushButton* b = m_shell.button(QStringLiteral("SBUprawnienia")))
        b->setProperty("rightAllowed", m_rights.IsBuiltInAdmin() ||
                                           (m_rights.IsManager() &&
                                            m_rights.GetGlobalParam(TGlobalSwitch::AllowRightsChanges) == 1));
    if (QPushButton* b = m_shell.button(QStringLiteral("SBMessageDef")))
        b->setProperty("rightAllowed", m_rights.IsAdminOrManager() ||
                                           m_rights.GetGlobalParam(TGlobalSwitch::AllowEmailDef) == 1);
    // A button whose window has arrived is enabled by its right; the rest stay off.
    for (const char* name : {"SBBiblioteka", "SBOsobowa", "SBUprawnienia", "SBMessageDef"}) {
        QPushButton* b = m_shell.button(QLatin1String(name));
        if (b && b->property("hasWindow").toBool())
            b->setEnabled(b->property("rightAllowed").toBool());
    }
    if (!dictionaries)
        HideDictionaryShortcuts();
    emit programRightsApplied();
}

void TfMain::HideDictionaryShortcuts()
{
    emit dictionaryShortcutsHidden(!m_rights.IsAllowed(TGlobalSwitch::AllowDictionaryEdit));
}

void TfMain::applyPendingSplit()
{
    if (m_pendingSplit < 0 || !m_splitter->isVisible() || m_splitter->width() <= 0)
        return;
    // The handle takes part of the width that neither panel can use: a splitter 1000 wide with a
    // handle of 5 leaves 995 to share.
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int prawy = m_pendingSplit == kFirstSplit ? FirstSplitPosition(total, width(), detailTabsWidth())
                                                    : m_pendingSplit;
    // Used once. Without this, coming back to the page would put the old position back over one
    // the user has dragged since.
    m_pendingSplit = -1;
    // The stored position is the width of the right panel, not of the tree: with 995 to share and
    // 600 saved, the sizes are 395 and 600. The lower limit of 0 covers a saved width larger than
    // the present splitter.
    m_splitter->setSizes({std::max(0, total - prawy), prawy});
    const bool was = m_initialising;
    m_initialising = true; // applying the saved value is no move of the user's
    Splitter1Moved();
    // Puts the earlier value back instead of false, because this can also run while the start
    // sequence still has the flag set.
    m_initialising = was;
}

namespace
{
// The width a tab bar gives a tab with this caption, also while the tab is hidden.
int tabWidth(const QTabBar* bar, const QString& text)
{
    QStyleOptionTab opt;
    opt.initFrom(bar);
    opt.text = text;
    // The caption is measured with its mnemonic mark left out, then the style's horizontal tab
    // space is added: 50 for the text and 24 for the space give 74. The style then turns this
    // content size into the full size of the tab.
    const QSize content(bar->fontMetrics().size(Qt::TextShowMnemonic, text).width() +
                            bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, bar),
                        bar->fontMetrics().height());
    return bar->style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, content, bar).width();
}
} // namespace

// A width of 0 or more means a saved size exists and is used as it is. Otherwise the size is
// worked out from the free screen area, and without such an area the size set in the constructor
// stays.
void TfMain::ApplyStartGeometry(const QRect& available)
{
    if (m_options.mainWinWidth >= 0) {
        resize(m_options.mainWinWidth, m_options.mainWinHeight);
    } else if (!available.isEmpty()) {
        // first start: a size that shows the detail tabs and the grids' name columns
        const QSize frame = frameGeometry().size() - size();
        // The window is sized without its frame, so the frame is taken off the free area first:
        // 1920 x 1040 less a frame of 16 x 39 leaves 1904 x 1001.
        resize(FirstStartSize(available.size() - frame));
        // Centres the outer frame, measured after the resize: with the screen centre at (960, 520)
        // and a frame of 1000 x 700 the window goes to (460, 170).
        move(available.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    // The saved split waits until the Zadania page is laid out: a hidden splitter has no width.
    m_pendingSplit = m_options.splitPosition >= 0 ? m_options.splitPosition : kFirstSplit;
    applyPendingSplit();
}

int TfMain::detailTabsWidth() const
{
    QTabWidget* tabs = zadaniaZakladki();
    if (!tabs)
        return 0;
    // the widest set of tabs one node shows: a project's or a task's
    static const QStringList sets[] = {{"tabProjekt", "tabCzlonkowie", "tabNotatki", "tabTerminarz",
                                        "tabSpotkania", "tabProblemy", "tabPostep"},
                                       {"tabZadanie", "tabCzasPracy", "tabNotatki", "tabTerminarz",
                                        "tabSpotkania", "tabProblemy", "tabPostep"}};
    int widest = 0;
    for (const QStringList& set : sets) {
        int sum = 0;
        // Tabs are matched by the object name of their page, not by caption, so translating a
        // caption is harmless but renaming a page drops it from the sum.
        for (int i = 0; i < tabs->count(); ++i)
            if (set.contains(tabs->widget(i)->objectName()))
                sum += tabWidth(tabs->tabBar(), tabs->tabText(i));
        widest = std::max(widest, sum);
    }
    // the page's frame and the panel's margins beside the row of tabs
    const QMargins m = m_panelPrawy->layout() ? m_panelPrawy->layout()->contentsMargins() : QMargins();
    // With 600 for the tabs, panel margins of 9 on each side and a frame width of 2, the result is
    // 600 + 18 + 4 + 8 = 630.
    return widest + m.left() + m.right() + 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
}

// Checks the present split against the splitter rules and corrects it when needed. It serves
// handle drags, window resizes and applyPendingSplit() alike. The correction by setSizes() does
// not emit splitterMoved, so it does not call itself again.
void TfMain::Splitter1Moved()
{
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2 || !m_splitter->isVisible())
        return; // a hidden page has no sizes to keep
    const int total = sizes[0] + sizes[1];
    if (total <= 0)
        return;
    const int prawy = ApplySplitterRules({total, width(), sizes[1]});
    if (prawy != sizes[1])
        m_splitter->setSizes({std::max(0, total - prawy), prawy});
    // Only a change made after the start is stored. Otherwise the layout passes during start-up
    // would overwrite the saved position with a temporary one.
    if (!m_initialising) {
        m_options.splitPosition = prawy;
        saveGeometryOptions();
    }
}

void TfMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // The rules depend on the window width, so the split is checked again on every resize, even
    // during the start, when nothing is stored.
    Splitter1Moved();
    // Sizes are kept only for a normal window: one of 1200 x 800 that is maximised still has 1200
    // x 800 in the options, and that is what the next start restores.
    if (!m_initialising && windowState() == Qt::WindowNoState) {
        m_options.mainWinWidth = width();
        m_options.mainWinHeight = height();
    }
    if (!m_initialising)
        saveGeometryOptions();
}

void TfMain::saveGeometryOptions()
{
    if (m_ini)
        SaveOptions(*m_ini, m_options, SaveScope::GeometryOnly);
}

// Turns the phase flags back to their starting values, so FormShow() runs in full for the next
// user and the first-paint work is due again. The window stays hidden until the new log-in
// succeeds.
void TfMain::logOutClick()
{
    m_firstPaintPending = true;
    m_initialising = true;
    ResetModuleButtons(nullptr);
    SetProjectButtons(false);
    runHook(TStartHook::ClearMainTree);
    hide();
    if (!FormShow()) {
        // Set before leaving, so a closeEvent() still to come neither asks the question nor winds
        // up a session that does not exist.
        m_closing = true;
        QCoreApplication::exit(0);
        return;
    }
    show();
}

void TfMain::reconnectDatabaseClick()
{
    // Without an ini file the reconnect is not tried and counts as failed.
    const bool connected = m_ini && ReconnectDatabase(m_db, *m_ini, m_remembered.get()) == ConnectOk;
    if (!connected)
        ShowInfo(QString(), QStringLiteral("nie powiodlo sie."));
    // Without a connection the list cannot open; the user has been told already.
    if (TDataSet* statuses = m_db.dataSet(QStringLiteral("DBFStatuses")); statuses && m_db.Connected())
        m_db.OpenList(statuses, 0);
    // the reconnect closed every list: the page shown reads its rows again
    if (connected)
        runHook(TStartHook::Reconnected);
}

void TfMain::quitClick()
{
    close();
}

void TfMain::optionsClick()
{
    if (!m_optionsDialog)
        return;
    // Whatever way the dialog is closed, the rights are read and applied again and the start page
    // is shown, so no page stays open under outdated rights.
    m_optionsDialog->exec();
    // the caller reloads the program-wide rights and shows the start page
    m_rights.LoadGlobalParams();
    ApplyProgramRights();
    showStartClick();
}

void TfMain::openErrorLogClick()
{
    // Written before the log is opened, so the last entry tells which database location the
    // program was using.
    WriteErrorLog(CodedLogText(9999999999LL, QStringLiteral("db location=") + m_remembered->location));
    if (!QFile::exists(ErrorLogPath()))
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Log błędów jest pusty."));
    QDesktopServices::openUrl(QUrl::fromLocalFile(ErrorLogPath()));
}

// Answers whether the window may close. A refusal returns before anything is touched, so the
// session goes on unchanged; after consent the open work is closed before the geometry is saved.
bool TfMain::FormCloseQuery()
{
    if (m_options.pytajPrzedZamknieciem &&
        !Ask(QStringLiteral("Czy zakończyć pracę i zamknąć program?"), QStringLiteral("Pytanie")))
        return false;
    CloseOpenWorkOnExit(m_db, m_rights);
    QCoreApplication::processEvents();
    saveGeometryOptions();
    return true;
}

void TfMain::FormClose()
{
    runHook(TStartHook::SaveGrids);
}

// Ends the session without the closing question. m_closing is set first, so a second call returns
// at once and a later closeEvent() does not repeat the steps. When no session was started there is
// nothing to close or save.
void TfMain::EndWithoutQuestions()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_startOk) {
        CloseOpenWorkOnExit(m_db, m_rights, true);
        saveGeometryOptions();
        FormClose();
    }
    // Comes after the geometry and the grids were saved; set earlier, it would apply to those last
    // writes as well.
    SetNoMoreSettingsWrites(true);
}

void TfMain::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        // The question comes up only for a started session. On refusal the event is ignored and
        // m_closing stays false, so the next attempt to close asks again.
        if (m_startOk && !FormCloseQuery()) {
            e->ignore();
            return;
        }
        if (m_startOk)
            FormClose();
        // the sequence ran: nothing repeats it on the way out
        m_closing = true;
    }
    // Also reached when EndWithoutQuestions() or a failed log-in has already set m_closing: such a
    // close is accepted without repeating any step.
    SetNoMoreSettingsWrites(true);
    e->accept();
}
