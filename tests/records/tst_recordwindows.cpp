// The record tabs as the user drives them with the keyboard, in the organizer as the
// program builds it, over a real embedded database.
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DetailPages.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "MemberDialogs.h"
#include "ModalDriver.h"
#include "Organizer.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "RecordClipboardMenu.h"
#include "RecordEditors.h"
#include "RecordFilterPages.h"
#include "RecordFilters.h"
#include "RecordTabs.h"
#include "ScriptedMessenger.h"
#include "Shell.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfFilters.h"
#include "UserRightsFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <functional>

// Drives the record tabs with synthetic keys and clicks, then checks the outcome in the grids, in
// the editors and by SQL against the database. One organizer, main window and database are built
// before the first test and shared by the tests, which run in declaration order and lean on what
// earlier ones leave behind, such as the selected element or an empty NOTES table. A test selects
// a tree element, shows a tab and queues steps in a ModalDriver before sending the key or click
// that opens a dialog. The steps act on the open dialog, and values they capture are compared
// after it closes. Message texts are read back from the scripted messenger.
class TestRecordWindows : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    // Records the texts and captions of the messages shown and gives the answers queued
    // beforehand. Tests clear it before an action so that texts() holds just that action's
    // messages.
    ScriptedMessenger* m_msg = nullptr;
    TestDatabase* m_tdb = nullptr;
    // The one owning pointer among the program's objects here: m_main, m_page and m_records below
    // are obtained from it, are not deleted separately and must not be used once it is gone.
    TOrganizer* m_organizer = nullptr;
    TfMain* m_main = nullptr;
    TProjectsPage* m_page = nullptr;
    TRecordsModule* m_records = nullptr;

    // Asks the test's own database object instead of the grid, so a check sees what was really
    // stored. Queries without a WHERE clause count on the table holding a single row at that
    // moment.
    QVariant db(const QString& sql) const { return m_tdb->scalar(sql); }
    // A failed comparison in this helper returns from the helper alone; the calling test is marked
    // as failed but runs on with the wrong element selected.
    void selectElement(int key)
    {
        m_page->treePanel()->selectNode(m_page->treePanel()->FindByKey(key), false);
        QCOMPARE(m_page->currentKey(), key);
    }
    // A key typed in a grid of the main window, which is active again after a dialog.
    void gridKey(QTableView* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A closed dialog may leave the window inactive, and shortcuts are delivered in the active
        // window. If activation fails, the check below returns before the key is sent.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        grid->setFocus();
        QTest::keyClick(grid, key, modifiers);
    }
    // Makes the kind's tab current and gives its grid the focus. The tab belongs to the kind and
    // not to the tree element, so a pointer returned here stays usable after another element is
    // selected.
    TRecordTab* showTab(TRecordKind kind)
    {
        TRecordTab* tab = m_records->tab(kind);
        m_main->zadaniaZakladki()->setCurrentWidget(tab);
        tab->grid()->setFocus();
        return tab;
    }

private slots:
    // Qt Test runs this once before the tests and skips them all if a check in it fails. The order
    // matters: the rows exist before the program connects, and log-in comes before the page and
    // its trees are built.
    void initTestCase()
    {
        m_env = new TestEnv;
        // A fixed clock keeps the results independent of the day the tests run.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        // The separator shows up in the expected date texts, for example 07-11-2023 in the
        // clipboard test.
        SetDateSeparator('-');
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // Three nested elements, project 100, stage 110 and task 111, supply the keys the tests
        // select. Dictionary entry 501 is a note type, 601 a rights group, and E1 to E3 are the
        // employees offered in the members dialog.
        QVERIFY(m_tdb->exec(
            {"INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
             "VALUES (100, 'Budowa', 2, 0, 0, 0, '')",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'Etap', 2)",
             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
             "VALUES (111, 110, 100, 'Fundamenty', 2, 'E1')",
             "INSERT INTO DICTIONARY VALUES (501, 'NOTET', 'Telefon', '', '')",
             "INSERT INTO DICTIONARY VALUES (601, 'RIGGR', 'Pełne', '', '')",
             "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', 'Kowalski', "
             "'N')",
             "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', 'Nowak', 'N')",
             "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3', 'Ewa', 'Zając', "
             "'N')"}));
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        m_main = &m_organizer->main();
        m_page = m_organizer->projects();
        m_records = m_organizer->records();
        QVERIFY(m_records);
        // The program opens the same database that m_tdb writes to, so rows inserted by SQL reach
        // the grids after a refresh, and what the editors save is visible to db().
        QVERIFY(m_organizer->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        QVERIFY(m_organizer->rights().LogIn("admin", InitialAdminPassword()));
        m_organizer->rights().LoadGlobalParams();
        m_main->resize(1000, 700);
        m_main->show();
        m_main->ShowPage("Zadania");
        // the grids' shortcuts work in the active window
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        m_page->BuildTrees();
        // Lets events queued by showing the window and building the trees run before the first
        // test sends its own.
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // The organizer goes first because it works on the database and with the messenger that
        // are deleted after it.
        delete m_organizer;
        delete m_tdb;
        delete m_msg;
        Clock::reset();
        delete m_env;
    }

    // Takes one note through its whole life: added, edited, viewed, deleted. Each part needs the
    // row the previous one left. At the end NOTES is empty again and project 100 is still
    // selected, which the next test uses.
    void notesByKeyboard()
    {
        selectElement(100);
        TRecordTab* tab = showTab(TRecordKind::Notes);
        QCOMPARE(m_records->kindCode(), QStringLiteral("NOTES"));
        QTableView* grid = tab->grid();
        QCOMPARE(grid->objectName(), QStringLiteral("notesGrid"));
        QVERIFY(tab->addButton()->isEnabled());
        QVERIFY(tab->editButton()->isEnabled());
        ModalDriver driver;
        QString focused;

        // Ins: a new note; Enter in the name saves it
        driver.steps << [&](QWidget* w) {
            // A failed check in a step leaves the lambda and not the test, so most results are
            // copied into locals and compared after the dialog has closed.
            auto* ed = qobject_cast<TfNotes*>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), QStringLiteral("Notatka"));
            // Read before any key is typed, so it names the field that had the focus when the
            // editor opened.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClicks(ed->nameEdit(), "Telefon do klienta");
            // The type is picked by its dictionary key, not by its position in the list, so the
            // order of the entries does not matter.
            ed->lookup(0)->setCurrentIndex(ed->lookup(0)->findData(501));
            QTest::keyClick(ed->nameEdit(), Qt::Key_Return);
        };
        gridKey(grid, Qt::Key_Insert);
        // Waits until the step has been taken from the queue. The step holds references to locals
        // of this test, so it has to run before they go out of scope.
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(focused, QStringLiteral("fNOTEDATE"));
        QCOMPARE(db("SELECT NAME FROM NOTES").toString(), QStringLiteral("Telefon do klienta"));
        // The date was left untouched: an empty date is stored as 0 and shown as blank text in the
        // grid.
        QCOMPARE(db("SELECT NOTEDATE FROM NOTES").toInt(), 0);
        QCOMPARE(db("SELECT IDDICNOTETYPE FROM NOTES").toInt(), 501);
        // 0 goes with a note of a project; a note saved on a task gets 2, as the clipboard test
        // checks.
        QCOMPARE(db("SELECT ASSIGNEDTO FROM NOTES").toInt(), 0);
        QCOMPARE(db("SELECT DONE FROM NOTES").toString(), QStringLiteral("N"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString()); // blank date
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("Telefon"));

        // a bad date keeps the editor open with the message; Esc leaves without writing
        QWidget* open = nullptr;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfNotes*>(w);
            QTest::keyClicks(ed->nameEdit(), "Druga");
            ed->dateField()->edit()->setFocus();
            // Puts the cursor at the start so the digits fill the date from its first position:
            // 32132024 is day 32 of month 13, which no calendar has.
            ed->dateField()->edit()->home(false);
            QTest::keyClicks(ed->dateField()->edit(), "32132024");
            QTest::keyClick(ed->dateField()->edit(), Qt::Key_Return);
            // Taken after Return and before Esc: a visible editor at this point means that saving
            // was refused. The pointer is later tested for null and nothing else.
            open = ed->isVisible() ? ed : nullptr;
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // Leaves the dialog, which Return has kept open; without this the modal editor would
            // stay in the way of the following parts.
            QTest::keyClick(ed->dateField()->edit(), Qt::Key_Escape);
        };
        m_msg->clear();
        gridKey(grid, Qt::Key_Insert);
        QTRY_VERIFY(driver.steps.isEmpty());
        QVERIFY(open);
        QCOMPARE(focused, QStringLiteral("fNOTEDATE"));
        QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Niepoprawny format daty. Popraw pole")});
        QCOMPARE(m_msg->calls[0].caption, QStringLiteral("Uwaga"));
        // Still the first note alone, so neither the refused Return nor Esc stored the second one.
        QCOMPARE(db("SELECT COUNT(*) FROM NOTES").toInt(), 1);

        // F2: edit; Enter on the check box saves
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfNotes*>(w);
            QCOMPARE(ed->nameEdit()->text(), QStringLiteral("Telefon do klienta"));
            ed->nameEdit()->setText("Telefon do dostawcy");
            ed->clearButton(0)->click(); // "Nie wskazuj żadnego rodzaju"
            ed->flagBox()->setFocus();
            // Space ticks the box, which is saved as 'T'; Return then has to save from the box
            // just as it does from the name field.
            QTest::keyClick(ed->flagBox(), Qt::Key_Space);
            QTest::keyClick(ed->flagBox(), Qt::Key_Return);
        };
        grid->setFocus();
        gridKey(grid, Qt::Key_F2);
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(db("SELECT NAME FROM NOTES").toString(), QStringLiteral("Telefon do dostawcy"));
        QCOMPARE(db("SELECT DONE FROM NOTES").toString(), QStringLiteral("T"));
        // A cleared lookup is saved as -1, not as 0 or null.
        QCOMPARE(db("SELECT IDDICNOTETYPE FROM NOTES").toInt(), -1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("T"));

        // Ctrl+O: read only, "&OK" closes
        bool readOnly = false, saveHidden = false;
        QString okText;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfNotes*>(w);
            readOnly =
                ed->nameEdit()->isReadOnly() && ed->bodyEdit()->isReadOnly() && !ed->lookup(0)->isEnabled();
            saveHidden = !ed->saveButton()->isVisible();
            okText = ed->cancelButton()->text();
            ed->cancelButton()->click();
        };
        gridKey(grid, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(driver.steps.isEmpty());
        QVERIFY(readOnly);
        QVERIFY(saveHidden);
        QCOMPARE(okText, QStringLiteral("&OK"));
        // The tab keeps one editor object for adding, editing and viewing, so the caption and the
        // fields must be back to normal after a read-only view or the next edit would be locked.
        QCOMPARE(tab->editor()->cancelButton()->text(), QStringLiteral("&Anuluj"));
        QVERIFY(!tab->editor()->nameEdit()->isReadOnly());

        // without the right, Enter in the grid only shows the note and Ins does nothing
        m_records->nodeRightsApplied(TRecordButtons::all(false));
        QVERIFY(!tab->addButton()->isEnabled());
        QVERIFY(tab->viewButton()->isEnabled());
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfNotes*>(w);
            // The caption tells the two modes apart: "&OK" belongs to the view, "&Anuluj" to the
            // editable form.
            okText = ed->cancelButton()->text();
            ed->cancelButton()->click();
        };
        gridKey(grid, Qt::Key_Return);
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(okText, QStringLiteral("&OK"));
        gridKey(grid, Qt::Key_Insert);
        QVERIFY(!QApplication::activeModalWidget());
        m_records->nodeRightsApplied(TRecordButtons::all(true));

        // Del after "yes"; the tree keeps its element
        m_msg->clear();
        // The answer is queued before the key because the question is asked while the key is being
        // handled; the checks that follow do not wait.
        m_msg->answerAsk(true);
        gridKey(grid, Qt::Key_Delete);
        QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Czy na pewno usunąć zaznaczoną pozycję?")});
        QCOMPARE(db("SELECT COUNT(*) FROM NOTES").toInt(), 0);
        QCOMPARE(db("SELECT COUNT(*) FROM PROJECTS").toInt(), 1);
        QCOMPARE(grid->model()->rowCount(), 0);
    }

    // Runs on the element the previous test left selected. The number 2000000000 still fits a
    // signed 32-bit integer, whose maximum is 2147483647, and must pass through the field, the
    // table and the view unchanged.
    void progressKeepsLargeLp()
    {
        TRecordTab* tab = showTab(TRecordKind::Progress);
        ModalDriver driver;
        QString focused;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfProgress*>(w);
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // A spin box cuts setValue down to its maximum, so a smaller range in the editor would
            // show up as a different LP in the table.
            ed->lpEdit()->setValue(2000000000);
            // The milestone is free text typed into the combo box, not an entry chosen from its
            // list.
            ed->milestoneCombo()->setEditText("Odbiór");
            QTest::keyClick(ed->lpEdit(), Qt::Key_Return);
        };
        gridKey(tab->grid(), Qt::Key_Insert);
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(focused, QStringLiteral("fLP"));
        QCOMPARE(db("SELECT LP FROM PROGRESSREPORTS").toInt(), 2000000000);
        QCOMPARE(db("SELECT MILESTONE FROM PROGRESSREPORTS").toString(), QStringLiteral("Odbiór"));
        // the view shows LP but does not let it change
        bool lpReadOnly = false;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfProgress*>(w);
            lpReadOnly = ed->lpEdit()->isReadOnly() && ed->lpEdit()->value() == 2000000000;
            ed->cancelButton()->click();
        };
        tab->viewButton()->click();
        QTRY_VERIFY(driver.steps.isEmpty());
        QVERIFY(lpReadOnly);
        // The view locked the field in the shared editor; the lock must be gone when the view has
        // closed.
        QVERIFY(!tab->editor()->lpEdit()->isReadOnly());
    }

    // Types straight into the editor's widgets without opening the dialog. With 995 characters
    // present, nine more are typed and five fit: 995 + 5 = 1000, so the text ends in "bcdef" and
    // "ghij" is dropped.
    void memoRefusesTextBeyondItsLimit()
    {
        QPlainTextEdit* memo = m_records->tab(TRecordKind::Notes)->editor()->bodyEdit();
        memo->setPlainText(QString(995, u'a'));
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "bcdefghij");
        QCOMPARE(memo->toPlainText().size(), 1000);
        QVERIFY(memo->toPlainText().endsWith("bcdef"));
        QCOMPARE(m_records->tab(TRecordKind::Notes)->editor()->nameEdit()->maxLength(), 200);
    }

    // "Filtr" on the notes: the dialog's page with its box, closed with the window's
    // close button or Esc it still applies; the mark follows the clause, stays on
    // another element and is gone after a log-in.
    void notesFilter()
    {
        // One read and one unread note for the project and the same pair for the task, so hiding
        // the read ones takes either grid from two rows to one.
        QVERIFY(m_tdb->exec({"INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO) "
                             "VALUES (901, 100, 'przeczytana', 0, 'T', 0)",
                             "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO) "
                             "VALUES (902, 100, 'nowa', 0, 'N', 0)",
                             "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO) "
                             "VALUES (903, 111, 'zadania przeczytana', 0, 'T', 2)",
                             "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO) "
                             "VALUES (904, 111, 'zadania nowa', 0, 'N', 2)"}));
        selectElement(100);
        TRecordTab* tab = showTab(TRecordKind::Notes);
        // The rows were inserted by SQL behind the tab's back, so the list has to be read again.
        tab->Refresh();
        QAbstractItemModel* rows = tab->grid()->model();
        QCOMPARE(rows->rowCount(), 2);
        QPushButton* button = tab->filterButton();
        QCOMPARE(button->objectName(), QStringLiteral("SpeedButton2"));
        QCOMPARE(button->text(), QStringLiteral("Filtr"));
        // The members tab has no filter, and its button pointer is null.
        QVERIFY(!m_records->tab(TRecordKind::Members)->filterButton());
        // The box outlives the dialog: the same pointer is used by both steps below and after the
        // dialog has closed.
        QCheckBox* box = m_organizer->recordFilters()->box(TRecordKind::Notes);

        ModalDriver driver;
        QString title, page;
        bool wasTicked = true;
        driver.steps << [&](QWidget* w) {
            auto* d = qobject_cast<TfFilters*>(w);
            QVERIFY(d);
            title = d->windowTitle();
            // isVisibleTo asks whether the box would show within the dialog, which holds when its
            // page is the one opened. The parent's name then identifies that page.
            page = box->isVisibleTo(d) ? box->parentWidget()->objectName() : QString();
            wasTicked = box->isChecked();
            box->setChecked(true);
            d->close(); // the window's close button
        };
        button->click();
        // No waiting here: click() returns after the dialog has been closed, so the step must
        // already be used up.
        QVERIFY(driver.steps.isEmpty());
        QCOMPARE(title, QStringLiteral("Ustawienia filtra"));
        QCOMPARE(page, QStringLiteral("notesFilter"));
        QCOMPARE(box->text(), QStringLiteral("Ukryj notatki przeczytane"));
        QVERIFY(!wasTicked);
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(tab->records().list()->FieldByName("NAME").toString(), QStringLiteral("nowa"));
        QCOMPARE(button->text(), QStringLiteral("Filtr *"));
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::white));

        // another element: still filtered
        selectElement(111);
        showTab(TRecordKind::Notes);
        // The filter is kept per record kind and not per element, so the task's list is narrowed
        // without opening the dialog again.
        QCOMPARE(tab->records().nodeKey(), 111);
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(tab->records().list()->FieldByName("NAME").toString(), QStringLiteral("zadania nowa"));
        QCOMPARE(button->text(), QStringLiteral("Filtr *"));

        // Esc applies too: the box shows the clause, unticked it goes
        driver.steps << [&](QWidget* w) {
            wasTicked = box->isChecked();
            box->setChecked(false);
            QTest::keyClick(w, Qt::Key_Escape);
        };
        button->click();
        QVERIFY(driver.steps.isEmpty());
        QVERIFY(wasTicked);
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(button->text(), QStringLiteral("Filtr"));
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::black));

        // a log-in empties the slots and the marks follow
        SetRecordFilter(m_organizer->db(), TRecordKind::Notes, true);
        m_organizer->recordFilters()->UpdateMark(TRecordKind::Notes);
        QCOMPARE(button->text(), QStringLiteral("Filtr *"));
        m_organizer->db().ResetSortDefaults();
        m_main->shell().runHook(TStartHook::RecordFilterDefaults);
        QCOMPARE(button->text(), QStringLiteral("Filtr"));
        // Leaves NOTES empty and the project selected for the next test, which counts rows from
        // zero.
        QVERIFY(m_tdb->exec({"DELETE FROM NOTES"}));
        selectElement(100);
    }

    // Ctrl+C in a project's notes, Ctrl+V in a task's notes: the editor shows the
    // copied values, Enter saves a new note of the task. The paste item shows only on
    // a tab of the copied kind; a refused paste leaves nothing for the next "Dodaj";
    // Ctrl+C in the tree stays the tree's; log-out empties the clipboard.
    void rowClipboardByKeyboard()
    {
        // The date is stored as the number yyyymmdd: 20231107 must appear in the editor as
        // 07-11-2023. Type 502 exists just for this test and is deleted after the copy has been
        // made.
        QVERIFY(
            m_tdb->exec({"INSERT INTO DICTIONARY VALUES (502, 'NOTET', 'Mail', '', '')",
                         "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, "
                         "IDDICNOTETYPE, BODY) VALUES (950, 100, 'Wzór', 20231107, 'T', 0, 502, 'Treść')"}));
        // A reference to the live clipboard, so each later read shows its current content.
        const TRowClipboard& clip = m_organizer->recordClipboard()->clipboard();
        selectElement(100);
        TRecordTab* notes = showTab(TRecordKind::Notes);
        notes->Refresh();
        QVERIFY(notes->copyAction()->isVisible() && notes->copyAction()->isEnabled());
        // Nothing has been copied yet, so the paste item is both hidden and disabled.
        QVERIFY(!notes->pasteAction()->isVisible() && !notes->pasteAction()->isEnabled());
        gridKey(notes->grid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clip.kindCode(), QStringLiteral("NOTES"));
        QVERIFY(notes->pasteAction()->isVisible() && notes->pasteAction()->isEnabled());

        // another kind's tab has no paste
        TRecordTab* terms = showTab(TRecordKind::Terms);
        QVERIFY(terms->copyAction()->isVisible());
        QVERIFY(!terms->pasteAction()->isVisible());
        // The notes tab loses its paste item as well while it is not the current tab, although the
        // clipboard still holds a note.
        QVERIFY(!notes->pasteAction()->isVisible());

        // the type's entry is deleted meanwhile: the lookup stays empty and -1 is saved
        QVERIFY(m_tdb->exec({"DELETE FROM DICTIONARY WHERE IDDICTIONARY = 502"}));
        selectElement(111);
        showTab(TRecordKind::Notes);
        QVERIFY(notes->pasteAction()->isVisible());
        ModalDriver driver;
        QString name, date, body;
        // Starts at 0 so that the -1 expected later can come from nowhere but the editor's empty
        // lookup.
        int typeIndex = 0;
        bool read = false;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfNotes*>(w);
            QVERIFY(ed);
            name = ed->nameEdit()->text();
            date = ed->dateField()->edit()->text();
            body = ed->bodyEdit()->toPlainText();
            typeIndex = ed->lookup(0)->currentIndex();
            read = ed->flagBox()->isChecked();
            QTest::keyClick(ed->nameEdit(), Qt::Key_Return);
        };
        gridKey(notes->grid(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(name, QStringLiteral("Wzór"));
        QCOMPARE(date, QStringLiteral("07-11-2023"));
        QCOMPARE(body, QStringLiteral("Treść"));
        QCOMPARE(typeIndex, -1);
        QVERIFY(read);
        // The new row takes its element and ASSIGNEDTO from the place of pasting: 111 and 2, where
        // the source had 100 and 0. The other fields are the copied ones, and IDNOTE<>950 makes
        // sure the source row was not simply moved.
        QCOMPARE(db("SELECT COUNT(*) FROM NOTES WHERE IDPROJECT=111 AND ASSIGNEDTO=2 AND NAME='Wzór' AND "
                    "NOTEDATE=20231107 AND DONE='T' AND IDDICNOTETYPE=-1 AND IDNOTE<>950")
                     .toInt(),
                 1);
        QCOMPARE(notes->grid()->model()->rowCount(), 1);
        // Pasting does not use up the clipboard; the same note could be pasted again.
        QCOMPARE(clip.kindCode(), QStringLiteral("NOTES"));

        // without the right the paste opens nothing, and "Dodaj" of another kind opens empty
        m_records->nodeRightsApplied(TRecordButtons::all(false));
        gridKey(notes->grid(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!QApplication::activeModalWidget());
        m_records->nodeRightsApplied(TRecordButtons::all(true));
        showTab(TRecordKind::Terms);
        // The question mark proves that the step ran: an untouched value would fail the comparison
        // with the empty text below.
        QString termName = QStringLiteral("?");
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfScheduler*>(w);
            QVERIFY(ed);
            termName = ed->nameEdit()->text() + ed->bodyEdit()->toPlainText();
            ed->cancelButton()->click();
        };
        terms->addButton()->click();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(termName, QString());
        // The source note and the one pasted copy; the refused paste added no third.
        QCOMPARE(db("SELECT COUNT(*) FROM NOTES").toInt(), 2);

        // Ctrl+C with the focus in the tree is the tree's "Kopiuj"
        QTreeView* tree = m_page->treePanel()->view();
        auto* treeCopy = tree->findChild<QAction*>(QStringLiteral("Kopiuj1"));
        QVERIFY(treeCopy);
        showTab(TRecordKind::Notes);
        // A disabled action would ignore its shortcut, so the tree's copy is enabled by hand to
        // test where the key goes.
        treeCopy->setEnabled(true);
        QSignalSpy treeCopied(treeCopy, &QAction::triggered);
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(treeCopied.count(), 1);
        // The tree's copy leaves the copied note in the row clipboard.
        QCOMPARE(clip.values().name, QStringLiteral("Wzór"));

        // the member list of the project remembered by its own copy item
        selectElement(100);
        TRecordTab* members = showTab(TRecordKind::Members);
        QVERIFY(members->copyAction()->isVisible());
        QCOMPARE(members->copyAction()->text(), QStringLiteral("Kopiuj listę członków projektu"));
        gridKey(members->grid(), Qt::Key_C, Qt::ControlModifier);
        // The member list is remembered as the key of its project, beside the copied row: the kind
        // stays NOTES after this copy.
        QCOMPARE(clip.memberSource(), 100);
        QCOMPARE(clip.kindCode(), QStringLiteral("NOTES"));

        // log-out empties the clipboard and forgets the member list
        m_main->shell().runHook(TStartHook::ClearMainTree);
        QVERIFY(clip.kindCode().isEmpty());
        QCOMPARE(clip.memberSource(), 0);
        QVERIFY(!notes->pasteAction()->isVisible());
        m_page->BuildTrees();
        QVERIFY(m_tdb->exec({"DELETE FROM NOTES"}));
        selectElement(100);
    }

    // Uses project 100, left selected by the previous test. Two of three employees are picked so
    // that the row count shows both that several are added at once and that the unselected one is
    // left out.
    void membersMultiSelect()
    {
        TRecordTab* tab = showTab(TRecordKind::Members);
        QCOMPARE(m_records->kindCode(), QStringLiteral("MEMBS"));
        ModalDriver driver;
        QStringList offered;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfMembers*>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), QStringLiteral("Dodaj nowego członka projektu"));
            QCOMPARE(ed->teamBox()->currentText(), QStringLiteral("(Wszyscy pracownicy)"));
            QListWidget* list = ed->employeeList();
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            // first, then the third with Ctrl held
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(list->item(2)).center());
            ed->saveButton()->click(); // no group yet: the message, the window stays
            ed->rightsBox()->setCurrentIndex(ed->rightsBox()->findData(601));
            // The same selection is saved again with a group chosen, so the refused first attempt
            // must not have cleared it.
            ed->saveButton()->click();
        };
        m_msg->clear();
        gridKey(tab->grid(), Qt::Key_Insert);
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(offered, QStringList({"Kowalski Jan (E1)", "Nowak Anna (E2)", "Zając Ewa (E3)"}));
        QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Nie wskazano grupy uprawnień. Popraw pole")});
        // One row for each selected employee, both with the group 601.
        QCOMPARE(db("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=100 AND IDDICRIGHTSGROUPS=601").toInt(),
                 2);
        QCOMPARE(db("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDEMPLOYEE='E2'").toInt(), 0);
        QCOMPARE(tab->grid()->model()->rowCount(), 2);
        QCOMPARE(tab->grid()->model()->index(0, 1).data().toString(), QStringLiteral("Pełne"));
    }

    // Another workstation deleted the task while its notes tab was open: the note
    // typed into the editor is refused with the message, nothing is stored and the
    // tree, read again, no longer shows the task.
    void noteOnTaskDeletedMeanwhile()
    {
        QVERIFY(m_tdb->exec({"INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
                             "VALUES (112, 110, 100, 'Ściany', 2, 'E1')"}));
        // The task was added by SQL, so the tree has to be read again before it has a node to
        // select.
        m_page->RebuildAndSelect(112);
        QCOMPARE(m_page->currentKey(), 112);
        TRecordTab* tab = showTab(TRecordKind::Notes);
        QVERIFY(tab->addButton()->isEnabled());
        // Deleted past the program: the tab still believes in the task, and its add button stays
        // usable until saving finds the element gone.
        QVERIFY(m_tdb->exec({"DELETE FROM TASKS WHERE IDTASK=112"}));
        ModalDriver driver;
        driver.steps << [&](QWidget* w) {
            auto* ed = qobject_cast<TfNotes*>(w);
            QVERIFY(ed);
            QTest::keyClicks(ed->nameEdit(), "Do usunietego zadania");
            QTest::keyClick(ed->nameEdit(), Qt::Key_Return);
        };
        m_msg->clear();
        tab->addButton()->click();
        QTRY_VERIFY(driver.steps.isEmpty());
        QCOMPARE(m_msg->texts(), QStringList{ElementDeletedText()});
        QCOMPARE(db("SELECT COUNT(*) FROM NOTES WHERE IDPROJECT=112").toInt(), 0);
        // Key 0 means that no element is selected. FindByKey gives -1 for a key not in the tree,
        // while the sibling task 111 must still be found.
        QCOMPARE(m_page->currentKey(), 0);
        QCOMPARE(m_page->treePanel()->FindByKey(112), -1);
        QVERIFY(m_page->treePanel()->FindByKey(111) >= 0);
    }
};

// Provides main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRecordWindows)
#include "tst_recordwindows.moc"
