#pragma once
#include "Options.h"
#include "Shell.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class IniFile;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QWidget;
class TmyDataBase;
class TUserRightsFactory;
class TQBUtilities;
class TQBFileOperations;
class TfLogin;
class TfManageDB;
class TfOpcjeProgramu;
struct ConnectionSettings;

// The organizer's main window. It owns the pages (widgets of their subsystems),
// routes menu commands and runs the start, log-out and close sequences.
class TfMain : public QMainWindow
{
    Q_OBJECT
public:
    TfMain(TmyDataBase& db, TUserRightsFactory& rights, QWidget* parent = nullptr);
    ~TfMain() override;

    // What the subsystems see of this window.
    TShell& shell() { return m_shell; }

    // --- parts the program entry hands in
    void setIni(IniFile* ini) { m_ini = ini; }
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    void addHook(TStartHook hook, std::function<void()> fn);
    // The modal windows of the sequence (owned by the caller).
    void setLoginDialog(TfLogin* d) { m_login = d; }
    void setManageDbDialog(TfManageDB* d) { m_manageDb = d; }
    void setOptionsDialog(TfOpcjeProgramu* d) { m_optionsDialog = d; }

    ProgramOptions& options() { return m_options; }
    ConnectionSettings& remembered();

    // --- window parts by their names
    QAction* action(const QString& objectName) const;
    QWidget* page(const QString& name) const; // start, terminarz, Slowniki, Zadania, ...
    QPushButton* moduleButton(const QString& objectName) const;
    QStackedWidget* zakladki() const { return m_zakladki; }
    QWidget* bottomEditPanel() const { return m_bottomEditPanel; }
    QWidget* panelLewy() const { return m_panelLewy; }
    QWidget* panelPrawy() const { return m_panelPrawy; }
    // The tabs beside the tree (the project tree's, once it is installed).
    QTabWidget* zadaniaZakladki() const;
    // The saved size and split, or on the first start those that suit the free area.
    void ApplyStartGeometry(const QRect& available);
    QLabel* statusPanel(int i) const; // 1..3
    QLabel* urlMain() const { return m_urlMain; }
    // Puts a subsystem's widget onto a page (replacing what was there).
    void setPageContent(const QString& page, QWidget* content);
    QMenu* toolsMenu() const { return m_toolsMenu; }
    // Where the sub-pages of the dictionaries page (the personnel file) go.
    QWidget* slownikiArea() const { return m_slownikiArea; }

    bool firstPaintPending() const { return m_firstPaintPending; }
    bool initialising() const { return m_initialising; }
    // true when the start sequence reached the running state; false: the program ends
    bool startSucceeded() const { return m_startOk; }
    bool SkipScheduleCheck() const;

public slots:
    // Runs the connection, login and preparation sequence; false ends the program.
    bool FormShow();
    void FormPaintWork();
    void showStartClick();
    void logOutClick();
    void reconnectDatabaseClick();
    void quitClick();
    // The close sequence without questions, for an end nobody at the program asked for
    // (a termination signal, a lost display): the open work as RCPONCLOSE says, where
    // it says to ask ended without asking; the window geometry and the grid layouts
    // saved. Runs once, and not after a close that went ahead; touches no window
    // system, so that it can also run on the way out of exit().
    void EndWithoutQuestions();
    void openErrorLogClick();
    void optionsClick();
    void Splitter1Moved();
    void ResetModuleButtons(QPushButton* chosen);
    void SetProjectButtons(bool enabled);
    void ApplyProgramRights();
    void HideDictionaryShortcuts();
    void ShowHintInStatusBar(const QString& hint);
    void ShowPage(const QString& name, QPushButton* moduleButton = nullptr);

signals:
    void dictionaryShortcutsHidden(bool hidden);
    void programRightsApplied();
    void pageShown(const QString& name); // a module page (or the start page) was shown

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildBody();
    void runHook(TStartHook hook);
    bool FormCloseQuery();
    void FormClose();
    void saveGeometryOptions();
    int detailTabsWidth() const; // the detail tabs of a node in one row
    void applyPendingSplit();
    QAction* addEntry(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key = {},
                      bool built = true);

    TmyDataBase& m_db;
    TUserRightsFactory& m_rights;
    IniFile* m_ini = nullptr;
    QString m_programFolder;
    ProgramOptions m_options;
    std::unique_ptr<ConnectionSettings> m_remembered;
    TShell m_shell;
    TfLogin* m_login = nullptr;
    TfManageDB* m_manageDb = nullptr;
    TfOpcjeProgramu* m_optionsDialog = nullptr;

    QHash<QString, QAction*> m_actions;
    QHash<QString, QWidget*> m_pages;
    QList<QPushButton*> m_moduleButtons;
    QMenu* m_toolsMenu = nullptr;
    QStackedWidget* m_zakladki = nullptr;
    QWidget* m_bottomEditPanel = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_panelLewy = nullptr;
    QWidget* m_panelPrawy = nullptr;
    QWidget* m_slownikiArea = nullptr;
    QLabel* m_status[3] = {nullptr, nullptr, nullptr};
    QLabel* m_urlMain = nullptr;

    bool m_firstPaintPending = true;
    bool m_initialising = true;
    bool m_startOk = false;
    bool m_closing = false;
    int m_pendingSplit = -1;
};
