/*
 * Puts the dictionaries window and the personnel page into the organizer's shell. The constructor
 * registers the list queries, builds both widgets once, then ties them to two shell buttons, two
 * shell signals and a start hook. From then on a button click brings the page forward and makes it
 * the dispatcher's current page.
 */
#include "PeopleModule.h"
#include "GridStorage.h"
#include "GridWidgets.h"
#include "Options.h"
#include "PersonnelPage.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "TfBiblioteka.h"
#include "UserRightsFactory.h"

#include <QPushButton>
#include <QWidget>

TPeopleModule::TPeopleModule(TOrganizerContext& ctx) : QObject(&ctx.shell), m_ctx(ctx)
{
    TPersonnelPage::RegisterLists(ctx.db);
    TShell& shell = ctx.shell;
    m_biblioteka = new TfBiblioteka(&ctx.db, &ctx.options, ctx.window);
    QWidget* area = shell.place(QStringLiteral("slownikiArea"));
    m_personnel = new TPersonnelPage(&ctx.db, &ctx.dispatcher, m_biblioteka, area);
    shell.setPlaceContent(QStringLiteral("slownikiArea"), m_personnel);
    m_personnel->hide();

    shell.setButtonWindow(QStringLiteral("SBBiblioteka"));
    shell.setButtonWindow(QStringLiteral("SBOsobowa"));
    connect(shell.button(QStringLiteral("SBOsobowa")), &QPushButton::clicked, this,
            &TPeopleModule::SBOsobowaClick);
    connect(shell.button(QStringLiteral("SBBiblioteka")), &QPushButton::clicked, this,
            &TPeopleModule::SBBibliotekaClick);
    // Showing a shell page hides the personnel page, so SBOsobowaClick has to call show() after
    // showPage(), not before it.
    connect(&shell, &TShell::pageShown, m_personnel, &QWidget::hide);
    connect(&shell, &TShell::programRightsApplied, this, [this] {
        m_personnel->setDictionaryRight(m_ctx.rights.IsAllowed(TGlobalSwitch::AllowDictionaryEdit));
    });

    // The flag keeps the grid from being registered twice should the hook run again.
    shell.addHook(TStartHook::RegisterGrids, [this] {
        if (m_gridsRegistered)
            return;
        m_ctx.grids.Register(QStringLiteral("osobowaGrid"), GridColumnsOf(m_personnel->grid()));
        m_gridsRegistered = true;
    });
}

void TPeopleModule::SBOsobowaClick()
{
    m_ctx.shell.showPage(QStringLiteral("Slowniki"), QStringLiteral("SBSlowniki"));
    m_personnel->show();
    m_ctx.shell.place(QStringLiteral("bottomEditPanel"))->show();
    // The page becomes current before OpenPage() refreshes it and takes the focus.
    m_ctx.dispatcher.setCurrentPage(m_personnel);
    m_personnel->OpenPage();
}

void TPeopleModule::SBBibliotekaClick()
{
    m_biblioteka->ShowOn(0);
}

TPeopleModule* InstallPeople(TOrganizerContext& ctx)
{
    return new TPeopleModule(ctx);
}
