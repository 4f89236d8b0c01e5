/*
 * Wires the organizer's mail, news, tip, about and add-on commands to windows that are built once
 * in the constructor and run modally again on later clicks. Menu actions and buttons reach the
 * slots through signals, while filling the tools menu and the tip at start run from hooks that the
 * shell calls. The slots share m_ctx: options are changed there in memory first and then saved, if
 * there is an INI file at all. Windows that show current data are prepared right before exec,
 * because they keep their contents between openings.
 */
#include "CommModule.h"
#include "AddOnInstaller.h"
#include "Dictionaries.h"
#include "EmailMessages.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "MessageDefsPage.h"
#include "Messenger.h"
#include "Options.h"
#include "ProjectsPage.h"
#include "Shell.h"
#include "TfAbout.h"
#include "TfBiblioteka.h"
#include "TfNews.h"
#include "TfPoradaDnia.h"
#include "TfSendEmail.h"
#include "platform/DataFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSysInfo>
#include <QUrl>

// The shell becomes the QObject parent and so deletes the module. The context is kept by reference
// and must outlive it; projects and biblioteka may be null, and the slots test for that.
TCommModule::TCommModule(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* biblioteka,
                         const QString& programFolder)
    : QObject(&ctx.shell), m_ctx(ctx), m_projects(projects), m_biblioteka(biblioteka),
      m_programFolder(programFolder)
{
    TShell& shell = ctx.shell;
    m_send = new TfSendEmail(ctx.db, ctx.options, ctx.ini, ctx.window);
    if (m_projects)
        if (QAction* a = m_projects->menuAction(kMenuSendMessage))
            connect(a, &QAction::triggered, this, &TCommModule::sendEmailClick);

    QWidget* area = shell.place(QStringLiteral("slownikiArea"));
    m_defs = new TMessageDefsPage(ctx.db, area);
    shell.setPlaceContent(QStringLiteral("slownikiArea"), m_defs);
    m_defs->hide();
    shell.setButtonWindow(QStringLiteral("SBMessageDef"));
    if (QPushButton* b = shell.button(QStringLiteral("SBMessageDef"))) {
        b->setToolTip(QStringLiteral("Edycja definicji wiadomości email"));
        connect(b, &QPushButton::clicked, this, &TCommModule::SBMessageDefClick);
    }
    // A page switch closes the definitions page. messageBodyExit has to run while the page is
    // still visible, so that a pending edit is dealt with before hide. With m_defs as context
    // object the connection ends together with the page.
    connect(&shell, &TShell::pageShown, m_defs, [this] {
        if (m_defs->isVisible())
            m_defs->messageBodyExit();
        m_defs->hide();
    });
    connect(m_defs, &TMessageDefsPage::dictionaryWanted, this, &TCommModule::openDictionariesClick);

    const QString data = GetDataFolder();
    m_news = new TfNews(TfNews::News, ctx.options, ctx.ini, data, programFolder, ctx.window);
    m_update = new TfNews(TfNews::Update, ctx.options, ctx.ini, data, programFolder, ctx.window);
    m_tips = new TfPoradaDnia(data, ctx.window);
    m_about = new TfAbout(ctx.window);

    connectAction("Pomoc1", &TCommModule::manualClick);
    connectAction("Pomoctechniczna1", &TCommModule::technicalSupportClick);
    connectAction("Poradadnia1", &TCommModule::tipOfTheDayClick);
    connectAction("Sprawdzaktualizacje1", &TCommModule::checkUpdateClick);
    connectAction("Pokazwiadomosci1", &TCommModule::latestNewsClick);
    connectAction("Oprogramie1", &TCommModule::aboutClick);
    connectAction("Zainstalujdodatek1", &TCommModule::installAddonClick);
    // The index is captured by value, so each action keeps its own entry: "tool3" calls
    // toolClick(3). An action the shell doesn't have is passed over.
    for (int i = 0; i < 16; ++i)
        if (QAction* a = shell.action(QStringLiteral("tool%1").arg(i)))
            connect(a, &QAction::triggered, this, [this, i] { toolClick(i); });
    // Default chooser, called by installAddonClick; setFileChooser replaces it. A cancelled dialog
    // returns an empty string, which ends the installation.
    m_chooseFile = [this] {
        return QFileDialog::getOpenFileName(m_ctx.window, QStringLiteral("Wskaż plik instalacyjny"),
                                            QStringLiteral("instaluj.ppi"),
                                            QStringLiteral("Pliki instalacyjne (*.ppi)"));
    };
    shell.addHook(TStartHook::FillToolsMenu, [this] { FillToolsMenu(); });
    shell.addHook(TStartHook::TipOfTheDay, [this] { TipOfTheDay(); });
}

// Enables the named action and connects it to the slot; a name unknown to the shell is ignored, so
// a menu without that entry does no harm.
void TCommModule::connectAction(const char* name, void (TCommModule::*slot)())
{
    if (QAction* a = m_ctx.shell.action(QLatin1String(name))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, slot);
    }
}

// Without a selected node the level stays -1 and the employee empty. Only a node of level 2 has
// its employee looked up. SendOpening turns the three values into the opening state, which Prepare
// must apply before exec blocks.
void TCommModule::sendEmailClick()
{
    TNodeData node;
    int level = -1;
    QString employee;
    if (m_projects && m_projects->selectedNode(&node)) {
        level = node.level;
        if (level == 2)
            employee = TaskEmployee(m_ctx.db, node.key);
    }
    m_send->Prepare(SendOpening(level, node.projectKey, employee));
    m_send->exec();
}

// The page is shown after showPage, since the pageShown handler of the constructor hides it. The
// bottom edit panel is hidden while the definitions are on view, and Enter then starts the page.
void TCommModule::SBMessageDefClick()
{
    m_ctx.shell.showPage(QStringLiteral("Slowniki"), QStringLiteral("SBSlowniki"));
    m_ctx.shell.place(QStringLiteral("bottomEditPanel"))->hide();
    m_defs->show();
    m_defs->Enter();
}

// Goes to the dictionary of message kinds and then enters the definitions page again through the
// same path as its button. With no biblioteka only the second step happens.
void TCommModule::openDictionariesClick()
{
    if (m_biblioteka)
        m_biblioteka->ShowOn(DictionaryPos::EmailKinds);
    SBMessageDefClick();
}

void TCommModule::manualClick()
{
    const QString manual = m_programFolder + QStringLiteral("/dokumentacja/Instrukcja obsługi.pdf");
    if (!QFile::exists(manual)) {
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Nie znaleziono pliku: ") + manual);
        return;
    }
    // fromLocalFile builds a proper file URL from a path that holds a space and a Polish letter.
    QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

// The bracket opened before the version is closed after the host name: version 2.1 on the machine
// PC7 ends the subject with "2.1, PC7)".
QString TCommModule::SupportSubject() const
{
    return QStringLiteral("Prośba o promoc techniczną (Plenmark ") + m_ctx.options.version +
           QStringLiteral(", ") + QSysInfo::machineHostName() + u')';
}

// m_mail is reused for each request, so text and attachments are cleared first; otherwise a second
// click would attach the error log twice. The log is added only when it exists.
void TCommModule::technicalSupportClick()
{
    m_mail.Text.clear();
    m_mail.Too = QStringList{m_ctx.options.Email};
    m_mail.Subject = SupportSubject();
    m_mail.Attachments.clear();
    if (QFile::exists(ErrorLogPath()))
        m_mail.Attachments << ErrorLogPath();
    m_mail.Send();
}

// The check box says "don't show" and the option says "show", hence the negation in both
// directions. The option is taken over however the window was closed; without an INI file it
// changes in memory only.
void TCommModule::tipOfTheDayClick()
{
    m_tips->niePokazuj()->setChecked(!m_ctx.options.pokazujPoradeDnia);
    m_tips->exec();
    m_ctx.options.pokazujPoradeDnia = !m_tips->niePokazuj()->isChecked();
    if (m_ctx.ini)
        SaveOptions(*m_ctx.ini, m_ctx.options, SaveScope::All);
}

// The tips are read before they are counted, so the count matches the file as it is now. When the
// window isn't opened, the check box still holds the state set from the option, and writing it
// back changes nothing.
void TCommModule::TipOfTheDay()
{
    m_tips->niePokazuj()->setChecked(!m_ctx.options.pokazujPoradeDnia);
    // A fresh installation has no tips yet: the window would show its placeholder only.
    m_tips->Reload();
    if (m_ctx.options.pokazujPoradeDnia && m_tips->tips().count() > 0)
        m_tips->exec();
    m_ctx.options.pokazujPoradeDnia = !m_tips->niePokazuj()->isChecked();
    if (m_ctx.ini)
        SaveOptions(*m_ctx.ini, m_ctx.options, SaveScope::All);
}

void TCommModule::checkUpdateClick()
{
    m_update->exec();
    // a configuration update may have changed the add-on entries' neighbours
    FillToolsMenu();
}

void TCommModule::latestNewsClick()
{
    m_news->exec();
}

void TCommModule::aboutClick()
{
    // Filled at each opening, so the box shows the version and address the options hold at that
    // moment.
    m_about->Prepare(m_ctx.options.version, m_ctx.options.Email);
    m_about->exec();
}

// Ends without a message when the question is declined, no file is chosen, there is no INI file or
// the installer reports NothingToDo. Any other outcome is shown with the installer's own caption
// and text. The menu is refilled only after Installed, before the message, so it is already up to
// date when the user reads it.
void TCommModule::installAddonClick()
{
    if (!Ask(
            QStringLiteral("Jeśli w tle uruchomiony jest jakikolwiek dodatek, przerwij instalację, następnie "
                           "zamknij dodatek i ponownie wykonaj tą operację. Czy kontynuować instalację?"),
            QStringLiteral("Instalacja dodatku")))
        return;
    const QString manifest = m_chooseFile ? m_chooseFile() : QString();
    if (manifest.isEmpty() || !m_ctx.ini)
        return;
    const TInstallResult r = TAddOnInstaller(m_programFolder, *m_ctx.ini, m_ctx.options).Install(manifest);
    if (r.kind == TInstallResult::NothingToDo)
        return;
    if (r.kind == TInstallResult::Installed)
        FillToolsMenu();
    ShowInfo(r.caption, r.text);
}

// Entry i of options.tools belongs to the action "tool" + i, and an empty name hides that action.
// Names come from the options in memory, so whoever changes an entry must call this again for the
// menu to follow.
void TCommModule::FillToolsMenu()
{
    for (int i = 0; i < 16; ++i)
        if (QAction* a = m_ctx.shell.action(QStringLiteral("tool%1").arg(i))) {
            a->setText(m_ctx.options.tools[i].name);
            a->setVisible(!m_ctx.options.tools[i].name.isEmpty());
            a->setEnabled(true);
        }
}

// The command is built at the click, not when the menu is filled, so it follows the current
// options. The entry must be one of 0 to 15, as connected in the constructor.
void TCommModule::toolClick(int entry)
{
    StartTool(ToolEntryCommand(m_ctx.options, entry, m_programFolder));
}

// The caller need not delete the returned module: the shell owns it.
TCommModule* InstallComm(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* biblioteka,
                         const QString& programFolder)
{
    return new TCommModule(ctx, projects, biblioteka, programFolder);
}
