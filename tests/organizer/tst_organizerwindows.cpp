// The organizer's windows in the real main window: the page "Terminarz" with its
// filter and editor, the deadline check's window and its file, the notepad and the
// index card.
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "GlobalSchedulePage.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "Organizer.h"
#include "OrganizerModule.h"
#include "OrganizerWindows.h"
#include "ProjectsPage.h"
#include "RecordEditors.h"
#include "ReportPreview.h"
#include "ScriptedMessenger.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfFilters.h"
#include "TfSelectEmployee.h"
#include "TodoPage.h"
#include "UserRightsFactory.h"
#include "ui/DateFields.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// The slots drive one running program: each sends a page, a shell action or the dispatcher a
// command, then compares the grid, the recorded messages and the database with what is expected.
// Windows that block are answered by steps put into a ModalDriver before the call that opens them,
// and the slot then waits until the steps are used up. The database, the messenger and the fixed
// clock are shared, and Qt Test runs the slots in the order they are declared, so a slot must
// clear the messages and undo rows that would disturb a later one.
class TestOrganizerWindows : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    // The program works on this database too, so it has to live longer than m_organizer.
    TestDatabase* m_tdb = nullptr;
    // Collects the messages of all slots; a slot that compares the whole list has to clear it
    // first.
    ScriptedMessenger* m_msg = nullptr;
    TOrganizer* m_organizer = nullptr;
    // Obtained from m_organizer, which is the one deleted; it must not be used after that.
    TOrganizerModule* m_module = nullptr;

    // Reads one value straight from the test database, so a check on it proves that a change was
    // stored and not merely shown in a window.
    QVariant db(const QString& sql) { return m_tdb->scalar(sql); }

private slots:
    void initTestCase()
    {
        // The expected texts below write dates with hyphens, such as 13-03-2024, and the tests
        // type them that way.
        SetDateSeparator(u'-');
        m_env = new TestEnv;
        m_msg = new ScriptedMessenger;
        // Fixes today as 10 March 2024. The other dates are chosen around it: a note due on the
        // 10th, a deadline three days ahead on the 13th and an overdue one on the 5th.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // Project 100 holds stage 110, which holds task 111. Term 1 belongs to the project and
        // term 3 to the task: SCHEDULER.IDPROJECT takes the id of either, which the level filter
        // and the element's path rely on. Dates are whole numbers, year, month, day, so 20240325
        // is 25 March 2024, and 0 stands for no date.
        QVERIFY(m_tdb->exec(
            {"INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
             "VALUES (100, 'Budowa', 2, 0, 0, 0, '')",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'Etap', 2)",
             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE) "
             "VALUES (111, 110, 100, 'Fundamenty', 2, 0)",
             "INSERT INTO DICTIONARY VALUES (502, 'TERMT', 'Odbiór', '', '')",
             "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, "
             "ASSIGNEDTO) "
             "VALUES (1, 100, 'Start', 20240405, 502, '', 'T', 0)",
             "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, "
             "ASSIGNEDTO) "
             "VALUES (3, 111, 'Koniec', 20240325, 502, '', 'T', 2)"}));
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        m_module = m_organizer->organizer();
        QVERIFY(m_module);
        // Report templates are read from the source tree, so the reports need no installed copy.
        m_module->setTemplateFolder(TestEnv::sourceDir() + QStringLiteral("/raporty"));
        QVERIFY(m_organizer->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // The log-in needs the open database, and the parameters are loaded after it. Being the
        // administrator matters later: the to-do page and the quick reports let this user choose
        // among employees.
        QVERIFY(m_organizer->rights().LogIn("admin", InitialAdminPassword()));
        m_organizer->rights().LoadGlobalParams();
        m_organizer->main().resize(1000, 700);
        m_organizer->main().show();
        m_organizer->projects()->BuildTrees();
        // Lets the pending show and layout events run, so that later visibility and focus checks
        // see a window that is really up.
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // The program goes first, while the database and the messenger it uses still exist; the
        // environment, made first, goes last. The pointers start as null, so the deletes do no
        // harm if the set-up stopped early.
        delete m_organizer;
        delete m_tdb;
        delete m_msg;
        // The fixed time is set through static calls and not held by an object here, so deleting
        // the others would not undo it.
        Clock::reset();
        delete m_env;
    }

    void schedulePage()
    {
        m_organizer->context().shell.showPage(QStringLiteral("terminarz"), QStringLiteral("SBTerminarz"));
        TGlobalSchedulePage* page = m_module->schedulePage();
        QTableView* grid = page->grid();
        QCOMPARE(grid->objectName(), QStringLiteral("globalSchedulerGrid"));
        // Both seeded terms, as no filter is set yet.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("Nazwa elementu, którego dotyczy:"));
        // Row 0 is term 3: its date, 25 March, comes before 5 April of term 1, although it was
        // inserted second. Its element is a task, so the path runs through project and stage.
        QCOMPARE(grid->model()->index(0, 4).data().toString(),
                 QStringLiteral("Budowa -> Etap -> Fundamenty"));
        TTablePageDispatcher& d = m_organizer->context().dispatcher;
        // Terms are not added from this page, only edited, so the shared bar hides one button and
        // keeps the other usable.
        QVERIFY(!d.barLayout().isVisible(TCommand::Add));
        QVERIFY(d.barLayout().isEnabled(TCommand::Edit));

        // "Tylko zadania" through the filter page, closed by "&Zastosuj"
        ModalDriver driver;
        // A QVERIFY that fails in a step leaves only the lambda, not the slot. The step holds the
        // slot's locals by reference, so it has to run before the slot returns.
        driver.steps << [&](QWidget* w) {
            auto* f = qobject_cast<TfFilters*>(w);
            QVERIFY(f);
            page->filterPage()->level()->setCurrentIndex(3);
            f->applyButton()->click();
        };
        d.sbFilterClick();
        // Keeps the event loop turning until the step has been taken, and fails after a time limit
        // if the expected window never opens.
        QTRY_VERIFY(driver.steps.isEmpty());
        // Only term 3 hangs on a task; term 1, on project 100, is filtered out.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("Koniec"));
        QVERIFY(d.barLayout().filterActive);

        // edit the term: the term editor opens on it; a new name is saved
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfRecordEditor*>(w);
            QVERIFY(ed);
            ed->nameEdit()->setText(QStringLiteral("Koniec prac"));
            // Return in the name field stands for the save button.
            QTest::keyClick(ed->nameEdit(), Qt::Key_Return);
        };
        d.SBEdytujClick();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(db("SELECT NAME FROM SCHEDULER WHERE IDTERM=3").toString(), QStringLiteral("Koniec prac"));
        // The grid was refreshed after the save with the filter still on, so the term is still in
        // row 0.
        QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("Koniec prac"));

        // the filter cleared again
        driver.steps << [&](QWidget* w) {
            // Index 0 lifts the restriction. This time the window is closed without the apply
            // button, and the choice counts all the same.
            page->filterPage()->level()->setCurrentIndex(0);
            w->close();
        };
        d.sbFilterClick();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(!d.barLayout().filterActive);
    }

    void deadlineCheck()
    {
        m_msg->clear();
        // nothing due: silent says nothing, the menu says so
        m_module->RunDeadlineCheck(true);
        // The argument true makes the check silent when it finds nothing; the menu action below
        // reports the same empty result.
        QVERIFY(m_msg->calls.isEmpty());
        m_organizer->context().shell.action(QStringLiteral("Sprawdzterminy1"))->trigger();
        QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Nie znaleziono żadnych terminów.")});

        // Three days after the fixed today, which is near enough to be reported. The row is
        // changed behind the program's back, so the check has to read the database afresh.
        QVERIFY(m_tdb->exec({"UPDATE TASKS SET DEATHLINE=20240313 WHERE IDTASK=111"}));
        TfSprawdzenieDat* w = m_module->checkWindow();
        const QString file = m_env->root() + QStringLiteral("/SprawdzoneTerminy.txt");
        const QString lockedDir = m_env->root() + QStringLiteral("/zamkniety");
        // a folder that cannot be written: its name is taken by a file
        QVERIFY(WriteAll(lockedDir, "x"));
        // One answer for each save, in order: the first path can be written, the second lies under
        // a name that is a file. A third save would find the list empty.
        QStringList answers{file, lockedDir + QStringLiteral("/wynik.txt")};
        // Stands in for the file dialog, so that a save opens no second window over this one.
        w->askFileName = [&] { return answers.takeFirst(); };
        QString shown;
        ModalDriver driver;
        driver.steps << [&](QWidget* dlg) {
            // The window that opens is the very object checkWindow() returned, so the answers set
            // on it above are the ones used.
            QCOMPARE(dlg, static_cast<QWidget*>(w));
            shown = w->output()->toPlainText();
            w->saveButton()->click();
            w->saveButton()->click();
            // Closes the window after both saves, so that its modal loop can end.
            QTest::keyClick(w->output(), Qt::Key_Escape);
        };
        m_msg->clear();
        // Silent again, but a finding opens the window even so.
        m_module->RunDeadlineCheck(true);
        QTRY_VERIFY(driver.steps.isEmpty());
        QVERIFY(shown.startsWith(
            QStringLiteral("Termin zadania na dzień: 13-03-2024\nNazwa zadania: Fundamenty")));
        // One message per save, success before failure; a failed save is reported and leaves the
        // window open for the Esc that follows.
        QCOMPARE(m_msg->texts(), (QStringList{QStringLiteral("Dane zostały zapisane w pliku: ") + file,
                                              QStringLiteral("Zapisywanie danych nie powiodło się")}));
        // The file is UTF-8 and holds exactly the text shown, plus one line end.
        QCOMPARE(QString::fromUtf8(ReadAll(file)), shown + u'\n');
        QVERIFY(!QFile::exists(lockedDir + QStringLiteral("/wynik.txt")));
    }

    void notepadAndReminder()
    {
        ModalDriver driver;
        driver.steps << [&](QWidget* w) {
            auto* n = qobject_cast<TfNotatki*>(w);
            QVERIFY(n);
            // The notepad opens on note 1. Going back from there wraps round to 30, and going on
            // from 30 returns to 1, so the text below lands in note 1.
            QCOMPARE(n->ilosc_n()->text(), QStringLiteral("1"));
            n->prevButton()->click();
            QCOMPARE(n->ilosc_n()->text(), QStringLiteral("30"));
            n->nextButton()->click();
            n->notatka()->insertPlainText(QStringLiteral("Zadzwonić"));
            // The fixed today, which makes this note due for the second half of the slot.
            n->termin()->setText(QStringLiteral("10-03-2024"));
            // Esc saves here, unlike in the to-do editor, where it discards; the query below finds
            // the text.
            QTest::keyClick(n->notatka(), Qt::Key_Escape);
        };
        m_organizer->context().shell.action(QStringLiteral("Notatnik1"))->trigger();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(db("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=1").toString(),
                 QStringLiteral("Zadzwonić"));
        // All thirty notes have a row, though only one was filled in.
        QCOMPARE(db("SELECT COUNT(*) FROM GLOBALNOTES").toInt(), 30);

        // the note is due today: "Usuń" with the question answered yes removes and saves it
        m_msg->answerAsk(true);
        QString text;
        driver.steps << [&](QWidget* w) {
            auto* s = qobject_cast<TfShowNotatka*>(w);
            QVERIFY(s);
            text = s->notatka()->toPlainText();
            s->deleteButton()->click();
        };
        m_module->ShowDueNotes();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(text, QStringLiteral("Zadzwonić"));
        QCOMPARE(m_msg->calls.last().text, QStringLiteral("Czy usunąć notatkę?"));
        // QString() equals both an empty and a null text, so this asks only that the note's words
        // are gone.
        QCOMPARE(db("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=1").toString(), QString());
    }

    // "Sprawy": an empty personnel file leaves only the message; then an item is
    // added for the chosen employee through the editor's keys, and the checks of
    // "&Zapisz" keep the editor open.
    void todoPage()
    {
        TShell& shell = m_organizer->context().shell;
        TTodoPage* page = m_module->todoPage();
        // The bar belongs to the shell and not to the page, so the page has to hide it when there
        // is no employee to edit for.
        QWidget* bar = shell.place(QStringLiteral("bottomEditPanel"));
        m_msg->clear();
        shell.showPage(QStringLiteral("todo"), QStringLiteral("SBTodo"));
        QCOMPARE(m_msg->texts(),
                 QStringList{QStringLiteral("W tej chwili kartoteka osobowa jest pusta. Przejdź do "
                                            "słowników i uzupełnij listę pracowników")});
        QVERIFY(!page->selectorPanel()->isVisible());
        QVERIFY(!page->grid()->isVisible());
        QVERIFY(!bar->isVisible());

        // The one to-do item belongs to E1, so E2 must show an empty grid and E1 a single row.
        QVERIFY(m_tdb->exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', "
                             "'Jan', 'Kowalski', 'N')",
                             "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', "
                             "'Anna', 'Adamska', 'N')",
                             "INSERT INTO TODO (IDTODO, IDEMPLOYEE, LP, TODONAME, DEADLINE, DONE) VALUES "
                             "(91, 'E1', 1, 'Jana', 0, '')"}));
        m_msg->clear();
        // Leaves the page and comes back: the employee list is read when the page is shown, so the
        // new rows would not appear otherwise.
        shell.showPage(QStringLiteral("Zadania"), QStringLiteral("SBZadania"));
        shell.showPage(QStringLiteral("todo"), QStringLiteral("SBTodo"));
        QVERIFY(m_msg->calls.isEmpty());
        QVERIFY(page->selectorPanel()->isVisible());
        QVERIFY(page->grid()->isVisible());
        QVERIFY(bar->isVisible());
        QComboBox* who = page->todoEmployeeList();
        // E2 comes first although E1 has the lower id and was inserted first, so the list does not
        // follow the ids.
        QCOMPARE(who->currentData().toString(), QStringLiteral("E2")); // the administrator: the first
        QCOMPARE(page->grid()->model()->rowCount(), 0);
        TTablePageDispatcher& d = m_organizer->context().dispatcher;
        QVERIFY(d.barLayout().isEnabled(TCommand::Add));
        QVERIFY(!d.barLayout().isVisible(TCommand::Filter));
        who->setCurrentIndex(who->findData(QStringLiteral("E1")));
        // Choosing another employee reloads the grid at once, here with item 91.
        QCOMPARE(page->grid()->model()->rowCount(), 1);
        QCOMPARE(page->grid()->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Sprawa do załatwienia"));

        // a blank description and a deadline that is no date are refused in turn
        ModalDriver driver;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfTodo*>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), QStringLiteral("Sprawa do załatwienia"));
            QVERIFY(ed->fLP()->hasFocus());
            QTest::keyClicks(ed->fLP(), QStringLiteral("250"));
            // First attempt to save: the description is still blank, so the editor stays open with
            // its first message.
            QTest::keyClick(ed->fLP(), Qt::Key_Return);
            QVERIFY(ed->isVisible());
            // The blanks at both ends are there to be trimmed; the query below expects the text
            // without them.
            ed->fTODONAME()->setPlainText(QStringLiteral(" Zamówić tonery "));
            ed->fDEADLINE()->setText(QStringLiteral("32-03-2024"));
            // Second attempt, from another field: Return saves from here too. The description now
            // passes and day 32 is refused.
            QTest::keyClick(ed->fEFFORT(), Qt::Key_Return);
            QVERIFY(ed->isVisible());
            // The cursor is put into the field to be corrected.
            QVERIFY(ed->fDEADLINE()->edit()->hasFocus());
            ed->fDEADLINE()->setText(QStringLiteral("15-03-2024"));
            // A cleared type is stored as -1, while the priority, never touched, is stored as 0;
            // both are checked below.
            ed->typeLookup().clear->click();
            ed->fEFFORT()->insert(QStringLiteral("1 dzień"));
            // Third attempt, with everything valid: the item is saved and the editor closes.
            QTest::keyClick(ed->fDONE(), Qt::Key_Return);
        };
        m_msg->clear();
        d.SBAddClick();
        QTRY_VERIFY(driver.steps.isEmpty());
        // Exactly two messages, so each attempt stopped at its first mistake and the third raised
        // none.
        QCOMPARE(m_msg->texts(), (QStringList{QStringLiteral("Nie podano opisu sprawy. Popraw pole"),
                                              QStringLiteral("Niepoprawny format terminu realizacji sprawy. "
                                                             "Popraw pole")}));
        QCOMPARE(db("SELECT COUNT(*) FROM TODO WHERE IDEMPLOYEE='E1'").toInt(), 2);
        // Every item except the seeded 91; with two items in all, that is the one just added. %1
        // takes the column to read.
        const QString added = QStringLiteral("SELECT %1 FROM TODO WHERE IDTODO<>91");
        QCOMPARE(db(added.arg("TODONAME")).toString(), QStringLiteral("Zamówić tonery"));
        QCOMPARE(db(added.arg("LP")).toInt(), 250);
        QCOMPARE(db(added.arg("DEADLINE")).toInt(), 20240315);
        QCOMPARE(db(added.arg("IDDICTODOTYPE")).toInt(), -1);
        QCOMPARE(db(added.arg("IDDICPRIORITY")).toInt(), 0);
        QCOMPARE(db(added.arg("EFFORT")).toString(), QStringLiteral("1 dzień"));
        QCOMPARE(page->grid()->model()->rowCount(), 2);
        QCOMPARE(page->grid()->model()->index(page->grid()->currentIndex().row(), 0).data().toString(),
                 QStringLiteral("250")); // on the new item

        // Esc leaves the item as it was
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfTodo*>(w);
            QVERIFY(ed);
            QCOMPARE(ed->fTODONAME()->toPlainText(), QStringLiteral("Zamówić tonery"));
            ed->fTODONAME()->setPlainText(QStringLiteral("inna"));
            QTest::keyClick(ed->fTODONAME(), Qt::Key_Escape);
        };
        // Edits the current row, which is the new item because the grid moved to it after the
        // save.
        d.SBEdytujClick();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(db(added.arg("TODONAME")).toString(), QStringLiteral("Zamówić tonery"));
        // The next slot inserts E1 again and expects to find no other employee.
        QVERIFY(m_tdb->exec({"DELETE FROM TODO", "DELETE FROM EMPLOYEES"}));
    }

    // The quick reports: the administrator picks the employee, whose name (in the
    // log-in's form) and tasks the report shows; no choice, no report. The to-do
    // list prints as the page shows it.
    void quickReportsAndTodoPrint()
    {
        // The deadline of 5 March is five days before the fixed today, so task 111 is overdue for
        // E1.
        QVERIFY(m_tdb->exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', "
                             "'Jan', 'Kowalski', 'N')",
                             "UPDATE TASKS SET IDEMPLOYEE='E1', DEATHLINE=20240305 WHERE IDTASK=111",
                             "INSERT INTO TODO (IDTODO, IDEMPLOYEE, LP, TODONAME, DEADLINE, DONE) VALUES "
                             "(95, 'E1', 7, 'Oddać klucze', 20240320, 'T')"}));
        TShell& shell = m_organizer->context().shell;
        QVERIFY(shell.action(QStringLiteral("Zczymzalegam1"))->isEnabled());
        QString text;
        ModalDriver driver;
        auto pick = [&](QWidget* w) {
            auto* p = qobject_cast<TfSelectEmployee*>(w);
            QVERIFY(p);
            p->fWHO()->setCurrentIndex(p->fWHO()->findData(QStringLiteral("E1")));
            p->okButton()->click();
        };
        // Copies the text of the first page before closing the preview; the slot's later checks
        // read that copy, and each use overwrites it.
        auto read = [&](QWidget* w) {
            auto* v = qobject_cast<reports::TfReportPreview*>(w);
            QVERIFY(v);
            text = v->document().pageText(0);
            v->close();
        };
        // Steps are taken in the order the windows open: first the choice of employee, then the
        // preview.
        driver.steps << pick << read;
        shell.action(QStringLiteral("Zczymzalegam1"))->trigger();
        QTRY_VERIFY(driver.steps.isEmpty());
        QVERIFY2(text.contains(QStringLiteral("Z jakimi zadaniami zalegam")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Jan Kowalski (nr ewid. E1 )")), qPrintable(text));
        // The report carries the chosen employee's name and not that of the user logged in.
        QVERIFY(!text.contains(QStringLiteral("Administrator")));
        QVERIFY(text.contains(QStringLiteral("Fundamenty")));

        // nothing chosen: no report
        driver.steps << [&](QWidget* w) {
            auto* p = qobject_cast<TfSelectEmployee*>(w);
            QVERIFY(p);
            p->cancelButton()->click();
        };
        shell.action(QStringLiteral("Nadczymterazpracuje1"))->trigger();
        QTRY_VERIFY(driver.steps.isEmpty());
        // With the choice cancelled, no preview may be waiting on the screen.
        QVERIFY(!qobject_cast<reports::TfReportPreview*>(QApplication::activeModalWidget()));

        // "Drukuj" of the to-do page: Jan's list as shown
        shell.showPage(QStringLiteral("todo"), QStringLiteral("SBTodo"));
        TTodoPage* page = m_module->todoPage();
        // E1 is the only employee left in the table, so the page settles on it without a choice.
        QCOMPARE(page->todo().employee(), QStringLiteral("E1"));
        QVERIFY(page->printButton()->isEnabled());
        // One step only: printing takes the employee from the page and goes straight to the
        // preview.
        driver.steps << read;
        page->printButton()->click();
        QTRY_VERIFY(driver.steps.isEmpty());
        QVERIFY2(text.contains(QStringLiteral("Oddać klucze")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("20-03-2024")));
        // Puts task 111 back as it was seeded, with no employee and no deadline.
        QVERIFY(m_tdb->exec({"DELETE FROM TODO", "DELETE FROM EMPLOYEES",
                             "UPDATE TASKS SET IDEMPLOYEE=NULL, DEATHLINE=0 WHERE IDTASK=111"}));
    }

    void indexCard()
    {
        m_organizer->context().shell.action(QStringLiteral("Fiszka1"))->trigger();
        TfFiszka* f = m_module->indexCard();
        QVERIFY(f->isVisible());
        // The card does not block the program, so trigger() returns at once and no ModalDriver is
        // needed.
        QVERIFY(!f->isModal());
        f->memo()->setPlainText(QStringLiteral("coś"));
        QTest::keyClick(f->memo(), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        // Esc only hides the card; the module keeps the window and its text for the next opening.
        QCOMPARE(f->memo()->toPlainText(), QStringLiteral("coś"));
        // The hook, not closing the card, is what brings back the starting text.
        m_organizer->context().shell.runHook(TStartHook::ClearIndexCard);
        QVERIFY(f->memo()->toPlainText().startsWith(QStringLiteral("To jest notatnik")));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots.
QTEST_MAIN(TestOrganizerWindows)
#include "tst_organizerwindows.moc"
