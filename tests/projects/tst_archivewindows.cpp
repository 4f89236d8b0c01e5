/*
 * Drives the main window, the project tree and the archive page over a test database, checking
 * both the widgets and the stored rows. One organizer and one database serve the whole run, so the
 * order of the test functions matters: moveToArchive leaves project 100 archived,
 * archivePageCommands starts from that entry and ends with PROJECTS and ARCHIVE empty, and
 * archiveNameFilter then adds two entries of its own. Modal dialogs are handled by steps queued in
 * a ModalDriver before the command that opens them, and questions by answers queued in the
 * scripted messenger.
 */
#include "ArchivePage.h"
#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "OrdersPage.h"
#include "Organizer.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "RecordFilterPages.h"
#include "ResourcesModule.h"
#include "ScriptedMessenger.h"
#include "TablePageDispatcher.h"
#include "TablePages.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfFilters.h"
#include "UserRightsFactory.h"
#include "ui/DateFields.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// "Przenieś do archiwum" from the tree and the page "Archiwum" as the user drives them.
class TestArchiveWindows : public QObject
{
    Q_OBJECT
private:
    // Created in initTestCase and deleted in cleanupTestCase. The window and page pointers further
    // down are borrowed from the organizer and are not deleted here.
    TestEnv* m_env = nullptr;
    ScriptedMessenger* m_msg = nullptr;
    TestDatabase* m_tdb = nullptr;
    TOrganizer* m_organizer = nullptr;
    TfMain* m_main = nullptr;
    TProjectsPage* m_projects = nullptr;
    TArchivePage* m_page = nullptr;

    // Reads one value straight from the test database, past the pages' models, so a check sees
    // what was stored and not what a widget shows.
    QVariant db(const QString& sql) const { return m_tdb->scalar(sql); }

private slots:
    void initTestCase()
    {
        m_env = new TestEnv;
        // The editor's preset date comes from this clock; moveToArchive expects it as 16-12-2026.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        // The dates typed and compared in moveToArchive are written with this separator.
        SetDateSeparator('-');
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // The group and the note are here for the final delete in archivePageCommands: the
        // MASTERTASKS row must go with the project, the NOTES row must stay.
        QVERIFY(m_tdb->exec(
            {"INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (100, 'Budowa', 3)",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'G', 3)",
             "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, ASSIGNEDTO, DONE) VALUES (1, 100, 'n', 0, 'N')",
             "INSERT INTO DICTIONARY VALUES (11, 'NARCH', 'Segregator A', '', '')"}));
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        m_main = &m_organizer->main();
        m_projects = m_organizer->projects();
        QVERIFY(m_organizer->archive());
        m_page = m_organizer->archive()->page();
        QVERIFY(m_organizer->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        QVERIFY(m_organizer->rights().LogIn("admin", InitialAdminPassword()));
        m_organizer->rights().LoadGlobalParams();
        m_main->resize(1000, 700);
        m_main->show();
        m_main->ShowPage("Zadania");
        m_projects->BuildTrees();
        // Lets the events posted by showing the window and switching the page run before the first
        // test touches the widgets.
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // The organizer goes first, while the database, messenger and environment it works with
        // still exist; the environment goes last.
        delete m_organizer;
        delete m_tdb;
        delete m_msg;
        Clock::reset();
        delete m_env;
    }
    // Drops what earlier functions recorded, so calls[0] in a test is that test's own first
    // message.
    void init() { m_msg->clear(); }

    // The editor comes preset; a date that is no date keeps it open with the message;
    // "&Zapisz" after the question archives and the project leaves the tree.
    void moveToArchive()
    {
        m_projects->treePanel()->selectNode(m_projects->treePanel()->FindByKey(100), false);
        QCOMPARE(m_projects->currentKey(), 100);
        ModalDriver driver;
        // Filled inside the step and compared after it: a failed check in a lambda leaves only the
        // lambda, with the dialog still open.
        QString preset;
        bool openAfterBadDate = false;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfArchive*>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), QString("Projekt archiwalny"));
            preset = ed->fNAME()->text() + "|" + ed->fIDDICARCHIVE()->currentText() + "|" +
                     ed->fARCHIVEDATE()->text() + "|" + ed->fCOMMENTS()->toPlainText();
            QVERIFY(ed->fNAME()->isReadOnly());
            // The layout is right but there is no month 13, so it is the value itself that has to
            // be refused.
            ed->fARCHIVEDATE()->setText("31-13-2024");
            QTest::keyClick(ed->fARCHIVEDATE()->edit(), Qt::Key_Return);
            openAfterBadDate = ed->isVisible();
            // One day off the preset, so the stored 20261215 proves that the field was read and
            // not the preset.
            ed->fARCHIVEDATE()->setText("15-12-2026");
            // Chosen by dictionary key, the number stored in IDDICARCHIVE, so the order of the
            // names in the box does not matter.
            ed->fIDDICARCHIVE()->setCurrentIndex(ed->fIDDICARCHIVE()->findData(11));
            ed->fCOMMENTS()->setPlainText("półka");
            // Queued before the click, because the question comes up while the click is being
            // handled.
            m_msg->answerAsk(true);
            ed->saveButton()->click();
        };
        m_projects->menuAction(kMenuArchive)->trigger();
        QTRY_VERIFY(driver.steps.isEmpty());
        // Name, archive name, date and comment joined by bars: only the name and today's date are
        // preset.
        QCOMPARE(preset, QString("Budowa||16-12-2026|"));
        QVERIFY(openAfterBadDate);
        QCOMPARE(m_msg->calls[0].text, QString("Niepoprawny format daty. Popraw pole"));
        QCOMPARE(m_msg->calls[0].caption, QString("Uwaga"));
        QCOMPARE(m_msg->calls[1].text, QString("Czy przenieść projekt do archiwum?"));
        QCOMPARE(db("SELECT ISARCHIVED FROM PROJECTS WHERE IDPROJECT=100").toString(), QString("T"));
        // The date is stored as a number, year first: 15-12-2026 becomes 20261215.
        QCOMPARE(db("SELECT IDDICARCHIVE || '|' || ARCHIVEDATE || '|' || COMMENTS FROM ARCHIVE").toString(),
                 QString("11|20261215|półka"));
        QVERIFY(!m_projects->treePanel()->ContainsKey(100));
        // Key 0 stands for no current project once the selected one has left the tree.
        QCOMPARE(m_projects->currentKey(), 0);
    }

    // The page lists the entry; edit writes the comment only; restore brings the project
    // back; archived again, "Usuń" deletes it for good and keeps its records.
    void archivePageCommands()
    {
        m_main->ShowPage("Archiwum");
        TTablePageDispatcher& d = m_organizer->context().dispatcher;
        // The dispatcher's commands go to its current page, so the edit and delete calls below
        // rely on this being the archive page.
        QCOMPARE(d.currentPage(), static_cast<TTablePage*>(m_page));
        QVERIFY(!d.barLayout().isVisible(TCommand::Add));
        QVERIFY(d.barLayout().isEnabled(TCommand::Delete));
        QTableView* grid = m_page->grid();
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Data"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("Segregator A"));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("Budowa"));

        ModalDriver driver;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfArchive*>(w);
            ed->fCOMMENTS()->setPlainText("regał 2");
            ed->saveButton()->click();
        };
        d.SBEdytujClick();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(db("SELECT NAME || '|' || COMMENTS FROM ARCHIVE").toString(), QString("Budowa|regał 2"));

        // Restore is an action of the page itself and is triggered directly, not through the
        // dispatcher.
        QVERIFY(m_page->restoreAction()->isEnabled());
        m_msg->answerAsk(true);
        m_page->restoreAction()->trigger();
        QCOMPARE(m_msg->calls.last().text, QString("Czy na pewno przywrócić wskazany projekt?"));
        // The brackets make the blank visible. A NULL flag would turn the whole concatenation into
        // NULL, so "[ ]" proves that a single blank was written.
        QCOMPARE(db("SELECT '[' || ISARCHIVED || ']' FROM PROJECTS WHERE IDPROJECT=100").toString(),
                 QString("[ ]"));
        QCOMPARE(grid->model()->rowCount(), 0);

        // archive again through the logic, then delete for good from the page
        m_msg->answerAsk(true);
        QCOMPARE(m_page->archive().MoveToArchive(TProjectArchive::Preset(100, "Budowa")),
                 TCommandResult::Done);
        // The entry was added past the page's commands; the page reads it here so that the delete
        // has a row to work on.
        m_page->Refresh();
        // Removes the move's question, so the count of one below covers the delete alone.
        m_msg->clear();
        m_msg->answerAsk(true);
        d.SBUsunClick();
        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(m_msg->calls[0].caption, QString("Potwierdź"));
        QCOMPARE(m_msg->calls[0].text, QString("Czy na pewno usunąć definitywnie wskazany projekt?"));
        QCOMPARE(db("SELECT COUNT(*) FROM PROJECTS").toInt(), 0);
        QCOMPARE(db("SELECT COUNT(*) FROM MASTERTASKS").toInt(), 0);
        QCOMPARE(db("SELECT COUNT(*) FROM ARCHIVE").toInt(), 0);
        QCOMPARE(db("SELECT COUNT(*) FROM NOTES").toInt(), 1);
        QCOMPARE(grid->model()->rowCount(), 0);
    }

    // "Filtr" on the page: the archive name chosen in the shared dialog keeps only its
    // entries, the mark follows; closing with nothing chosen shows all again.
    void archiveNameFilter()
    {
        // Written past the program, so both halves of the archived state are set by hand: the flag
        // 'T' and an entry with the project's key.
        QVERIFY(m_tdb->exec(
            {"INSERT INTO DICTIONARY VALUES (12, 'NARCH', 'Segregator B', '', '')",
             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (200, 'Alfa', 3, 'T')",
             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (300, 'Beta', 3, 'T')",
             "INSERT INTO ARCHIVE (IDPROJECT, NAME, IDDICARCHIVE, ARCHIVEDATE, COMMENTS) "
             "VALUES (200, 'Alfa', 11, 20261201, '')",
             "INSERT INTO ARCHIVE (IDPROJECT, NAME, IDDICARCHIVE, ARCHIVEDATE, COMMENTS) "
             "VALUES (300, 'Beta', 12, 20261202, '')"}));
        m_main->ShowPage("Archiwum");
        TTablePageDispatcher& d = m_organizer->context().dispatcher;
        QTableView* grid = m_page->grid();
        // The rows were added behind the page's back, so a count of 2 also shows that showing the
        // page reads them.
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(d.barLayout().isEnabled(TCommand::Filter));
        QVERIFY(!d.barLayout().filterActive);

        struct Case {
            int key; // the name to choose, -1 none
            bool byButton;
            QStringList names;
        };
        // The cases run on one page and build on each other: 12 leaves Beta, 11 replaces that
        // filter and leaves Alfa, and -1 clears it so that both names return.
        const QList<Case> cases{{12, true, {"Beta"}}, {11, false, {"Alfa"}}, {-1, true, {"Alfa", "Beta"}}};
        for (const Case& c : cases) {
            ModalDriver driver;
            driver.steps << [&](QWidget* w) {
                auto* box = m_page->filterArchiveName();
                // The box must sit inside the dialog that has just opened, not in another copy of
                // it.
                QVERIFY(box && w->isAncestorOf(box));
                QVERIFY(box->findData(11) >= 0 && box->findData(12) >= 0);
                // Index -1 leaves the combo box with nothing chosen.
                box->setCurrentIndex(c.key < 0 ? -1 : box->findData(c.key));
                if (c.byButton)
                    w->findChild<QPushButton*>("SBZastosuj")->click();
                else
                    QTest::keyClick(w, Qt::Key_Escape); // no cancel: closing applies too
            };
            d.sbFilterClick();
            QTRY_VERIFY(driver.steps.isEmpty());
            QStringList names;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                names << grid->model()->index(r, 2).data().toString();
            // Sorted so that the comparison does not depend on the grid's own order.
            names.sort();
            QCOMPARE(names, c.names);
            QCOMPARE(d.barLayout().filterActive, c.key >= 0);
        }
    }

    // One "Ustawienia filtra" for the organizer: the record lists, the archive, the
    // global schedule and the orders register each have their page in it.
    void filterPagesShareOneDialog()
    {
        TfFilters* dialog = m_organizer->recordFilters()->dialog();
        QVERIFY(dialog);
        QCOMPARE(m_organizer->resources()->ordersPage()->filters(), dialog);
        for (const char* name : {"notesFilter", "termsFilter", "meetFilter", "problemsFilter",
                                 "progressFilter", "archiveFilter", "globalTermsFilter", "ordersFilter"})
            QVERIFY2(dialog->page(QString::fromLatin1(name)), name);
        // A page that made a dialog of its own under the main window would raise this count above
        // one.
        QCOMPARE(m_main->findChildren<TfFilters*>().size(), 1);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestArchiveWindows)
#include "tst_archivewindows.moc"
