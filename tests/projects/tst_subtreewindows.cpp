/*
 * Presses the tree's copy, paste and special paste keys in a real main window and checks the
 * outcome in a test database. One environment, database, organizer and page are built before the
 * first test and shared by the rest, so a task pasted in one test is still there in the next. The
 * first test counts on that order: it expects that nothing was copied yet and that its copy gets
 * key 1000. Later tests compare with a count taken just before the paste. Selection and key
 * presses go through the page, while results are read back with SQL.
 */
#include "Clock.h"
#include "CopyExtraDialog.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "Options.h"
#include "Organizer.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ScriptedMessenger.h"
#include "Shell.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QtTest>

// "Kopiuj", "Wklej" and "Wklej specjalnie ..." from the tree's keyboard.
class TestSubtreeWindows : public QObject
{
    Q_OBJECT
private:
    // Built in initTestCase and released in cleanupTestCase. The main window and the page are
    // obtained from the organizer, so they are not deleted here.
    TestEnv* m_env = nullptr;
    ScriptedMessenger* m_msg = nullptr;
    TestDatabase* m_tdb = nullptr;
    TOrganizer* m_organizer = nullptr;
    TfMain* m_main = nullptr;
    TProjectsPage* m_page = nullptr;

    QVariant db(const QString& sql) const { return m_tdb->scalar(sql); }
    void selectElement(int key)
    {
        m_page->treePanel()->selectNode(m_page->treePanel()->FindByKey(key), false);
        QCOMPARE(m_page->currentKey(), key);
    }
    void treeKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // A widget has keyboard focus only in the active window, so activation is waited for
        // before the tree is focused and the key sent.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTreeView* view = m_page->treePanel()->view();
        view->setFocus();
        QTest::keyClick(view, key, modifiers);
    }

private slots:
    void initTestCase()
    {
        m_env = new TestEnv;
        // Fixed before the organizer exists, so that its objects start with the same day and hour
        // on every run.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        SetDateSeparator('-');
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // Makes new keys predictable: the first task pasted in this run is looked up as 1000.
        QVERIFY(m_tdb->exec({"ALTER SEQUENCE GEN_KEY_2 RESTART WITH 999"}));
        // Dates are stored as year, month and day in one number. The deadline 20261220 of task 111
        // is what the special paste later shifts.
        QVERIFY(m_tdb->exec(
            {"INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (100, "
             "'Budowa', "
             "2, 20260101, 0, 0)",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'Fundament', "
             "2)",
             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, FINISHNOTIFY, "
             "DEATHLINE) VALUES (111, 110, 100, 'Wykop', 2, 0, 0, 20261220)"}));
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        m_main = &m_organizer->main();
        m_page = m_organizer->projects();
        QVERIFY(m_organizer->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        QVERIFY(m_organizer->rights().LogIn("admin", InitialAdminPassword()));
        m_organizer->rights().LoadGlobalParams();
        m_main->resize(1000, 700);
        m_main->show();
        m_main->ShowPage("Zadania");
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        m_organizer->context().shell.runHook(TStartHook::PasteSpecialDefaults);
        m_page->BuildTrees();
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // Released in the reverse order of creation: the organizer works on the test database and
        // has to go before it, and the environment goes last.
        delete m_organizer;
        delete m_tdb;
        delete m_msg;
        Clock::reset();
        delete m_env;
    }
    void init() { m_msg->clear(); }

    // Ctrl+V works right after Ctrl+C, without opening the menu; the copy is selected.
    void copyThenPasteByKeyboard()
    {
        selectElement(111);
        // Paste counts as not offered when it is either disabled or hidden. This needs a page on
        // which nothing has been copied.
        QVERIFY(!m_page->menuAction(kMenuPaste)->isEnabled() || !m_page->menuAction(kMenuPaste)->isVisible());
        treeKey(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(m_page->copySource().key, 111);
        QVERIFY(m_page->menuAction(kMenuPaste)->isVisible());
        treeKey(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(db("SELECT COUNT(*) FROM TASKS WHERE IDMASTERTASK=110").toInt(), 2);
        QCOMPARE(db("SELECT NAME FROM TASKS WHERE IDTASK=1000").toString(), QString("KOPIA_Wykop"));
        QCOMPARE(m_page->currentKey(), 110); // the target group
        QVERIFY(m_msg->calls.isEmpty());
    }

    // The special paste: Esc changes nothing; a typed count ticks its box, "&Wklej"
    // writes [CHOICE] and pastes with the shift.
    void pasteSpecial()
    {
        selectElement(111);
        treeKey(Qt::Key_C, Qt::ControlModifier);
        const int tasks = db("SELECT COUNT(*) FROM TASKS").toInt();
        ModalDriver driver;
        // The answer is queued before the key press, because a modal dialog keeps the caller
        // waiting until something closes it.
        driver.steps << [&](QWidget* w) {
            auto* d = qobject_cast<TfCopyExtra*>(w);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QString("Wklej specjalnie - ustawienia"));
            QTest::keyClick(d, Qt::Key_Escape);
        };
        treeKey(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        // Events are processed until the step has been taken, so the dialog may open during the
        // key press or a little later.
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(db("SELECT COUNT(*) FROM TASKS").toInt(), tasks);
        QVERIFY(!m_organizer->ini().valueExists("CHOICE", "taskSpinDeathline"));

        driver.steps << [&](QWidget* w) {
            auto* d = qobject_cast<TfCopyExtra*>(w);
            auto* box = d->findChild<QCheckBox*>("taskCbDeathline");
            // Unticked first, so that the tick found after typing can only come from the typed
            // count.
            box->setChecked(false);
            auto* spin = d->findChild<QSpinBox*>("taskSpinDeathline");
            spin->setFocus();
            // With the old text selected the 7 replaces it; otherwise the digit would be added to
            // what stands there.
            spin->selectAll();
            QTest::keyClicks(spin, "7");
            QVERIFY(box->isChecked());
            auto* status = d->findChild<QComboBox*>("taskStatus");
            status->setCurrentIndex(status->findData(2));
            d->findChild<QPushButton*>("bWklej")->click();
        };
        treeKey(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(db("SELECT COUNT(*) FROM TASKS").toInt(), tasks + 1);
        // Keys grow, so the highest one is the task just pasted. Its deadline is the source's
        // 20261220 plus 7 days.
        QCOMPARE(db("SELECT DEATHLINE FROM TASKS WHERE IDTASK=(SELECT MAX(IDTASK) FROM TASKS)").toInt(),
                 20261227);
        QCOMPARE(db("SELECT STATUS FROM TASKS WHERE IDTASK=(SELECT MAX(IDTASK) FROM TASKS)").toInt(), 2);
        // Read through a new object on the same path. The fallbacks differ from the expected
        // values, so a missing key fails the check.
        IniFile ini(m_organizer->ini().path());
        QCOMPARE(ini.readInteger("CHOICE", "taskSpinDeathline", -1), 7);
        QCOMPARE(ini.readBool("CHOICE", "taskCbDeathline", false), true);
        QCOMPARE(ini.readInteger("CHOICE", "taskStatus", -1), 2);
    }

    // [CHOICE] values that make no sense preset the dialog with the defaults.
    void badChoiceValuesGiveDefaults()
    {
        // The values go through the dialog into a second object: 9, -3 and 100000 come back as 1,
        // 0 and 0, while the sensible 12 is kept.
        ProgramOptions o;
        o.projStatus = 9;
        o.taskSpinDeathline = -3;
        o.projSpinEndDate = 100000;
        o.taskSpinStartNotify = 12;
        TfCopyExtra d;
        d.load(o);
        ProgramOptions back;
        d.store(back);
        QCOMPARE(back.projStatus, 1);
        QCOMPARE(back.taskSpinDeathline, 0);
        QCOMPARE(back.projSpinEndDate, 0);
        QCOMPARE(back.taskSpinStartNotify, 12);
        QCOMPARE(back.projCbEndDate, true);
    }

    // A log-out forgets the copy: the next user has nothing to paste.
    void logOutForgetsTheCopy()
    {
        selectElement(111);
        treeKey(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(m_page->copySource().isSet());
        m_organizer->context().shell.runHook(TStartHook::ClearMainTree);
        QVERIFY(!m_page->copySource().isSet());
        // The trees are built again and the task selected, so that paste is missing for want of a
        // copy and not for want of a selection.
        m_page->BuildTrees();
        selectElement(111);
        m_page->UpdateTreeMenu();
        QVERIFY(!m_page->menuAction(kMenuPaste)->isVisible());
        const int tasks = db("SELECT COUNT(*) FROM TASKS").toInt();
        m_page->PasteTreeClick(); // the re-check stops a paste the menu does not offer
        QCOMPARE(db("SELECT COUNT(*) FROM TASKS").toInt(), tasks);
    }
};

// The window and the dialogs are widgets, so the test needs a full application object.
QTEST_MAIN(TestSubtreeWindows)
#include "tst_subtreewindows.moc"
