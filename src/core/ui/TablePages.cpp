#include "TablePages.h"
#include "BottomEditPanel.h"
#include "DataBase.h"
#include "GridStorage.h"
#include "GridWidgets.h"
#include "MainWindow.h"
#include "Options.h"
#include "PersonnelPage.h"
#include "TablePageDispatcher.h"
#include "TfBiblioteka.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QLayout>
#include <QPushButton>
#include <QTableView>

TTablePages::TTablePages(TfMain& main, TmyDataBase& db, TUserRightsFactory& rights)
    : QObject(&main), m_main(main), m_db(db), m_rights(rights),
      m_dispatcher(std::make_unique<TTablePageDispatcher>(&main.options())),
      m_grids(std::make_unique<TQBGridStorage>(PlenmarkIniPath()))
{
    TPersonnelPage::RegisterLists(db);

    m_bar = new TbottomEditPanel(main.bottomEditPanel());
    main.bottomEditPanel()->layout()->addWidget(m_bar);
    m_bar->connectTo(m_dispatcher.get());
    m_find = new TFindTextDialog(&main);
    connect(m_find, &TFindTextDialog::findNext, m_dispatcher.get(), &TTablePageDispatcher::FindTextFind);
    m_dispatcher->setFindDialogHook([this] { m_find->showFind(); });
    m_dispatcher->setCsvFileNameHook([this](const QString& p) { return AskCsvFileName(&m_main, p); });

    m_biblioteka = new TfBiblioteka(&db, &main.options(), &main);
    m_personnel = new TPersonnelPage(&db, m_dispatcher.get(), m_biblioteka, main.slownikiArea());
    main.slownikiArea()->layout()->addWidget(m_personnel);
    m_personnel->hide();

    for (const char* name : {"SBBiblioteka", "SBOsobowa"})
        if (auto* b = main.findChild<QPushButton*>(QLatin1String(name)))
            b->setProperty("hasWindow", true);
    connect(main.findChild<QPushButton*>(QStringLiteral("SBOsobowa")), &QPushButton::clicked, this,
            &TTablePages::SBOsobowaClick);
    connect(main.findChild<QPushButton*>(QStringLiteral("SBBiblioteka")), &QPushButton::clicked, this,
            &TTablePages::SBBibliotekaClick);
    connect(&main, &TfMain::pageShown, this, &TTablePages::pageShown);
    connect(&main, &TfMain::programRightsApplied, this, &TTablePages::rightsApplied);

    // Grid layouts: registered in their order once, saved at close, defaults on demand.
    main.addHook(TStartHook::RegisterGrids, [this] {
        if (m_gridsLoaded)
            return;
        m_grids->Register(QStringLiteral("osobowaGrid"), GridColumnsOf(m_personnel->grid()));
        m_grids->Load();
        m_gridsLoaded = true;
    });
    main.addHook(TStartHook::SaveGrids, [this] { m_grids->Save(); });
    main.addHook(TStartHook::RestoreGridDefaults, [this] { m_grids->RestoreDefaults(); });
}

TTablePages::~TTablePages() = default;

void TTablePages::pageShown(const QString&)
{
    // Leaving a table page: no page owns the command bar.
    m_dispatcher->setCurrentPage(nullptr);
    m_personnel->hide();
}

void TTablePages::rightsApplied()
{
    m_personnel->setDictionaryRight(m_rights.IsAllowed(7));
}

void TTablePages::SBOsobowaClick()
{
    m_main.ShowPage(QStringLiteral("Slowniki"), m_main.moduleButton(QStringLiteral("SBSlowniki")));
    m_personnel->show();
    m_main.bottomEditPanel()->show();
    m_dispatcher->setCurrentPage(m_personnel);
    m_personnel->OpenPage();
}

void TTablePages::SBBibliotekaClick()
{
    m_biblioteka->ShowOn(0);
}
