/*
 * Runs the application's real windows against a prepared test database and measures them at two
 * screen sizes. One environment, database and logged-in organizer are built before the first test
 * and shared by the rest, so the main window and the options dialog carry their state from one
 * data row to the next. The layout tests show a window, let its events run, then measure widgets
 * and collect cut captions page by page. The size rule behind the first start is also checked by
 * itself, on plain numbers.
 */
#include "AppLogic.h"
#include "CaptionFit.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DetailPages.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "OptionsDialog.h"
#include "Organizer.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfUprawnienia.h"
#include "UserRightsFactory.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

// The windows at the first start on the two common screens: every detail tab in
// sight, the grids' name columns on the screen and no caption cut.
class TestWindowSizes : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    ScriptedMessenger* m_msg = nullptr;
    TestDatabase* m_tdb = nullptr;
    // Starts as null like the others: if a check in initTestCase fails early, cleanupTestCase
    // still runs, and deleting a null pointer does nothing.
    TOrganizer* m_organizer = nullptr;

    static void screens()
    {
        // The column name and type must match the QFETCH(QRect, available) in each test that takes
        // its rows from here.
        QTest::addColumn<QRect>("available");
        QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080);
    }
    static void settle()
    {
        // Handling one layout event can post further ones to nested widgets, so a single pass may
        // leave sizes half updated.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        m_env = new TestEnv;
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        SetDateSeparator('-');
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // The rows form one chain: task 1003 belongs to 1002, which belongs to project 1001. The
        // main window test looks up 1001 and 1003 by these keys.
        QVERIFY(m_tdb->exec(
            {"INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (1001, 'Budowa hali magazynowej', 2)",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (1002, 1001, "
             "'Fundamenty', 2)",
             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (1003, 1002, 1001, "
             "'Wykop', 2)"}));
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        QVERIFY(m_organizer->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        QVERIFY(m_organizer->rights().LogIn("admin", InitialAdminPassword()));
        m_organizer->rights().LoadGlobalParams();
    }
    void cleanupTestCase()
    {
        // The organizer goes first because it was opened on the test database; the environment,
        // created first, goes last.
        delete m_organizer;
        delete m_tdb;
        delete m_msg;
        Clock::reset();
        delete m_env;
    }

    void firstStartSize_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        // Both common screens give 85 percent of each side, rounded down: 1280 * 0.85 = 1088 and
        // 1024 * 0.85 = 870.4, so 870.
        QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(1088, 870);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1632, 918);
        // Here 85 percent would be 765 by 552, below 793 by 567, so the larger designed size wins.
        // In the next row even that does not fit, and the result is capped at 640 by 480.
        QTest::newRow("small screen: the designed size") << QSize(900, 650) << QSize(793, 567);
        QTest::newRow("tiny screen: the whole area") << QSize(640, 480) << QSize(640, 480);
    }
    void firstStartSize()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        QCOMPARE(FirstStartSize(available), size);
    }

    void mainWindowAtFirstStart_data() { screens(); }
    void mainWindowAtFirstStart()
    {
        QFETCH(QRect, available);
        TfMain& main = m_organizer->main();
        // The window outlives a data row, so both options are set again before each start geometry
        // is applied.
        main.options().mainWinWidth = -1;
        main.options().splitPosition = -1;
        main.show();
        main.ApplyStartGeometry(available);
        // The frame is taken off the screen first, since size() excludes it. With a frame adding
        // 10 by 30, the expected size is worked out from 1270 by 994 on the smaller screen.
        QCOMPARE(main.size(), FirstStartSize(available.size() - (main.frameGeometry().size() - main.size())));
        main.ShowPage("Zadania");
        m_organizer->projects()->BuildTrees();
        settle();
        TfProjectTreePanel* tree = m_organizer->projects()->treePanel();
        // a project, then a task: the two widest rows of tabs
        for (int key : {1001, 1003}) {
            tree->selectNode(tree->FindByKey(key), false);
            settle();
            const QStringList clipped = CaptionFit::Clipped(&main);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        }
        // the tree keeps its width when the window grows; the details take the rest
        auto* splitter = main.findChild<QSplitter*>("Splitter1");
        const int treeWidth = splitter->sizes().at(0);
        main.resize(main.width() + 200, main.height());
        settle();
        QCOMPARE(splitter->sizes().at(0), treeWidth);
        // the notes grid: the name column on the screen, with the spare width
        QTabWidget* tabs = main.zadaniaZakladki();
        tabs->setCurrentWidget(main.findChild<QWidget*>("tabNotatki"));
        settle();
        auto* grid = main.findChild<QTableView*>("notesGrid");
        QHeaderView* h = grid->horizontalHeader();
        // The right edge of column 3 must meet the viewport's edge exactly: a smaller sum means
        // unused space, a larger one a column running off the screen.
        QCOMPARE(h->sectionPosition(3) + h->sectionSize(3), grid->viewport()->width());
        QVERIFY(h->sectionSize(3) >= 200);
        main.resize(main.width() - 200, main.height());
        settle();
    }

    void optionsShowEveryTab_data() { screens(); }
    void optionsShowEveryTab()
    {
        QFETCH(QRect, available);
        TfOpcjeProgramu& options = m_organizer->optionsDialog();
        options.show();
        settle();
        QVERIFY(options.width() <= available.width());
        auto* tabs = options.findChild<QTabWidget*>("PageControl1");
        // If the last tab ends inside the bar, the ones before it do too, so none needs scrolling
        // to.
        QVERIFY(tabs->tabBar()->tabRect(tabs->count() - 1).right() <= tabs->tabBar()->width());
        for (int i = 0; i < tabs->count(); ++i) {
            // A tab widget shows just its current page, so each page is brought forward and laid
            // out before its captions are measured.
            tabs->setCurrentIndex(i);
            settle();
            const QStringList clipped = CaptionFit::Clipped(&options);
            QVERIFY2(clipped.isEmpty(), qPrintable(tabs->tabText(i) + ": " + clipped.join(u'\n')));
        }
        options.hide();
    }

    void rightsWindowFits_data() { screens(); }
    void rightsWindowFits()
    {
        QFETCH(QRect, available);
        TfUprawnienia rights(m_organizer->db(), nullptr);
        rights.show();
        settle();
        QVERIFY(rights.width() <= available.width() && rights.height() <= available.height());
        auto* tabs = rights.findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            const QStringList clipped = CaptionFit::Clipped(&rights);
            QVERIFY2(clipped.isEmpty(), qPrintable(tabs->tabText(i) + ": " + clipped.join(u'\n')));
        }
        // the help text of the 44 boxes is no narrow column beside them
        QLabel* help = nullptr;
        for (QLabel* l : rights.findChildren<QLabel*>())
            if (l->text().startsWith("Grupa uprawnień określa"))
                help = l;
        // Stops the test when no label starts with that text, before the null pointer is used
        // below.
        QVERIFY(help);
        QVERIFY(help->width() > 400);
    }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
