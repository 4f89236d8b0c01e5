/*
 * Builds the whole organizer once over a test database and then plays one continuous session on
 * its projects page. Qt Test calls the slots in the order they are declared, and many of them
 * start from the rows, tree selection and filter state the slot before left behind, so moving or
 * skipping one can break those after it. Actions go through the real menu entries, buttons and key
 * presses; results are checked both in the widgets and by SQL on the stored rows. Questions and
 * prompts are answered by a scripted messenger, and modal dialogs by a zero timer set up before
 * the call that opens them.
 */
#include "ChangeStatusDialog.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DetailPages.h"
#include "FindItem.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "Options.h"
#include "Organizer.h"
#include "ProjectFiltersDialog.h"
#include "ProjectIcons.h"
#include "ProjectTreeModel.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// The "Zadania" page as the user drives it: the tree menu, the detail tabs, the
// filter dialog and the search window, over a real database.
class TestProjectWindows : public QObject
{
    Q_OBJECT
private:
    // The environment, messenger, test database and organizer are created in initTestCase and
    // deleted in cleanupTestCase.
    TestEnv* m_env = nullptr;
    ScriptedMessenger* m_msg = nullptr;
    TestDatabase* m_tdb = nullptr;
    TOrganizer* m_organizer = nullptr;
    // From here down the pointers are borrowed from m_organizer: they are set once it is built,
    // not deleted here, and must not be used after it is deleted.
    TmyDataBase* m_db = nullptr;
    TUserRightsFactory* m_rights = nullptr;
    IniFile* m_ini = nullptr;
    TfMain* m_main = nullptr;
    TProjectsPage* m_page = nullptr;

    QTabWidget* tabs() const { return m_main->zadaniaZakladki(); }
    QString currentTab() const { return tabs()->currentWidget()->objectName(); }
    QString selectedText() const
    {
        const QModelIndex i = m_page->treePanel()->view()->currentIndex();
        return i.data().toString();
    }
    // Reads through the test database and not through m_db, so a check sees the stored row and not
    // a value the page still holds. Many queries have no WHERE because the session keeps a single
    // project, group and task.
    QVariant db(const QString& sql) const { return m_tdb->scalar(sql); }
    // Runs a menu entry the way a user could: the menu is refreshed for the selected node first,
    // and a hidden or disabled entry fails the test. The action runs synchronously, so answers for
    // the messenger must be queued before this call. A failed check returns from this helper only,
    // and the calling slot goes on.
    void trigger(int entry)
    {
        m_page->UpdateTreeMenu();
        QAction* a = m_page->menuAction(entry);
        QVERIFY2(a->isVisible() && a->isEnabled(), qPrintable(a->text()));
        a->trigger();
    }
    // Collects the titles in tab order, so comparing the list checks the order as well as the
    // selection. Hidden tabs remain in the widget and still count in its indexes.
    QStringList visibleTabs() const
    {
        QStringList r;
        for (int i = 0; i < tabs()->count(); ++i)
            if (tabs()->isTabVisible(i))
                r << tabs()->tabText(i);
        return r;
    }

    // QIcon has no comparison operator, so icons are compared as rendered 16x16 images. The fixed
    // ARGB32 format makes two pictures comparable pixel by pixel and gives the alpha values the
    // probes read.
    static QImage picture(const QIcon& icon)
    {
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static QImage picture(const QVariant& decoration) { return picture(decoration.value<QIcon>()); }

private slots:
    void initTestCase()
    {
        m_env = new TestEnv;
        // The fixed day makes dates written by the program predictable: activating a task later
        // stores 20261216 as the start date.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        // The separator decides the text expected in date fields, for example 31-01-2027.
        SetDateSeparator('-');
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // Employee E1 must exist before the task tab is used, where it is picked by its id and
        // then shown in the tree as "Kowalski Jan".
        QVERIFY(m_tdb->exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', "
                             "'Jan', 'Kowalski', 'N')",
                             "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', "
                             "'Anna', 'Nowak', 'N')"}));
        // the organizer as the program builds it, logged in without the start sequence
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        m_db = &m_organizer->db();
        m_rights = &m_organizer->rights();
        m_ini = &m_organizer->ini();
        m_main = &m_organizer->main();
        m_page = m_organizer->projects();
        // The order matters from here: the database is opened before the login that needs it, and
        // the trees are built after both, once the page is on screen.
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        QVERIFY(m_rights->LogIn("admin", InitialAdminPassword()));
        m_rights->LoadGlobalParams();
        m_main->resize(1000, 700);
        m_main->show();
        m_main->ShowPage("Zadania");
        m_page->BuildTrees();
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // The search window is reached through the page, so it has to be hidden while the
        // organizer still exists. The organizer goes before the test database it is connected to,
        // and the environment, created first, goes last.
        m_page->findItem()->hide();
        delete m_organizer;
        delete m_tdb;
        delete m_msg;
        Clock::reset();
        delete m_env;
    }
    // Runs before each test slot and each data row, so the call counts and indexes below start
    // from zero in every slot.
    void init() { m_msg->clear(); }

    void emptyTreeOffersOnlyNewProject()
    {
        QCOMPARE(m_page->treePanel()->tree().nodeCount(), 0);
        QCOMPARE(visibleTabs(), QStringList{"Wstęp"});
        m_page->UpdateTreeMenu();
        QVERIFY(m_page->menuAction(kMenuAddProject)->isVisible());
        QVERIFY(!m_page->menuAction(kMenuAddGroup)->isVisible());
        QVERIFY(!m_page->menuAction(kMenuSearch)->isVisible()); // nothing to search in
        QCOMPARE(m_page->menuAction(kMenuAddProject)->shortcut(), QKeySequence("Ctrl+Shift+P"));
        QCOMPARE(m_page->menuAction(kMenuDelTask)->shortcut(), QKeySequence("Del"));
        QCOMPARE(m_page->treeMenu()->actions().size(), 16 + 5); // entries and separators
    }

    // Adds a project, a group and a task through the menu and saves the task tab.
    void addThroughMenuAndSaveTask()
    {
        // The first value accepts the prompt, the second is the text typed into it. Each new node
        // becomes the selected one, which is what lets the group land under the project and the
        // task under the group.
        m_msg->answerPrompt(true, "Budowa");
        trigger(kMenuAddProject);
        QCOMPARE(selectedText(), QString("Budowa"));
        QCOMPARE(currentTab(), QString("tabProjekt"));
        QCOMPARE(m_page->details()->projNAME->text(), QString("Budowa"));
        QCOMPARE(m_page->details()->projSTATUS->currentText(), QString("W przygotowaniu"));
        QVERIFY(visibleTabs().contains("Projekt"));
        QVERIFY(!visibleTabs().contains("Zadanie"));

        m_msg->answerPrompt(true, "Fundamenty");
        trigger(kMenuAddGroup);
        QCOMPARE(selectedText(), QString("Fundamenty"));
        QCOMPARE(currentTab(), QString("tabGrupa"));
        QCOMPARE(m_page->details()->mtaskProject->text(), QString("Budowa"));

        m_msg->answerPrompt(true, "Wykop");
        trigger(kMenuAddTask);
        // The brackets hold the employee's surname, a space and the first name. With nobody
        // assigned both names are empty and only the space is left.
        QCOMPARE(selectedText(), QString("Wykop ( )"));
        QCOMPARE(currentTab(), QString("tabZadanie"));
        QCOMPARE(m_page->details()->taskGroup->text(), QString("Fundamenty"));
        // One prompt for each of the three nodes and no other message, so index 2 is the prompt
        // for the task.
        QCOMPARE(m_msg->calls.size(), 3);
        QCOMPARE(m_msg->calls[2].caption, QString("Nazwa nowego zadania"));

        // edit the task tab and save with the button
        TfProjectDetailPages* d = m_page->details();
        // With the whole name selected, the typed text replaces "Wykop" instead of being added to
        // it.
        d->taskNAME->selectAll();
        QTest::keyClicks(d->taskNAME, "Wykop pod fundament");
        // The marker tells which tab holds unsaved edits. It is 0 when there are none, and typing
        // in a task field sets it to TaskChanged.
        QCOMPARE(d->marker(), int(TfProjectDetailPages::TaskChanged));
        d->taskDEATHLINE->edit()->setFocus();
        // Puts the cursor at the start so that the eight digits fill day, month and year in turn.
        // The field supplies the separators, and the date is stored as the number year * 10000 +
        // month * 100 + day: 2027, 1 and 31 give 20270131.
        d->taskDEATHLINE->edit()->home(false);
        QTest::keyClicks(d->taskDEATHLINE->edit(), "31012027");
        // The list carries employee ids as item data, so the choice does not depend on how the
        // names are sorted.
        d->taskIDEMPLOYEE->setCurrentIndex(d->taskIDEMPLOYEE->findData("E1"));
        QTest::keyClicks(d->taskDESCRIPTION, "G");
        // Replaces the whole text, including the typed G, so the stored description has to match
        // this phrase exactly.
        d->taskDESCRIPTION->setPlainText("Głębokość 2 m");
        auto* save = m_page->saveButton();
        QVERIFY(save->isEnabled());
        save->click();
        // Looks the task up by its new name, so the date, employee and description checks also
        // prove that the name was saved; under the old name the subquery would find nothing.
        const QString task = "(SELECT IDTASK FROM TASKS WHERE NAME='Wykop pod fundament')";
        QCOMPARE(db("SELECT DEATHLINE FROM TASKS WHERE IDTASK=" + task).toInt(), 20270131);
        QCOMPARE(db("SELECT IDEMPLOYEE FROM TASKS WHERE IDTASK=" + task).toString(), QString("E1"));
        QCOMPARE(db("SELECT DESCRIPTION FROM TASKS WHERE IDTASK=" + task).toString(),
                 QString("Głębokość 2 m"));
        // A date that was never filled in reads as 0.
        QCOMPARE(db("SELECT STARTNOTIFY FROM TASKS WHERE IDTASK=" + task).toInt(), 0);
        QCOMPARE(selectedText(), QString("Wykop pod fundament (Kowalski Jan)"));
        QCOMPARE(d->marker(), 0);
        QCOMPARE(d->taskDEATHLINE->edit()->text(), QString("31-01-2027"));
    }

    void activateTaskActivatesParents()
    {
        // Levels count from the top: 0 is a project, 1 a group, 2 a task. The task saved by the
        // slot before must still be selected here.
        QCOMPARE(m_page->currentLevel(), 2);
        m_page->UpdateTreeMenu();
        QVERIFY(m_page->menuAction(kMenuActivate)->isVisible());
        QVERIFY(!m_page->menuAction(kMenuClose)->isVisible());
        m_msg->answerAsk(true);
        trigger(kMenuActivate);
        QCOMPARE(m_msg->calls.last().text, QString("Czy aktywować zadanie?"));
        // A single confirmation for the task also moves its group and project from status 1 to 2,
        // and the project gets the fixed clock's day as its start date.
        QCOMPARE(db("SELECT STATUS FROM PROJECTS").toInt(), 2);
        QCOMPARE(db("SELECT STARTDATE FROM PROJECTS").toInt(), 20261216);
        QCOMPARE(db("SELECT STATUS FROM MASTERTASKS").toInt(), 2);
        QCOMPARE(db("SELECT STATUS FROM TASKS").toInt(), 2);
        // the node is selected again, with its new status in the menu and the icon
        QCOMPARE(selectedText(), QString("Wykop pod fundament (Kowalski Jan)"));
        // The entries are shown or hidden when the menu is refreshed, so it has to be refreshed
        // again before looking at them.
        m_page->UpdateTreeMenu();
        QVERIFY(m_page->menuAction(kMenuClose)->isVisible());
        QCOMPARE(m_page->treePanel()->view()->currentIndex().data(TProjectTreeModel::StatusRole).toInt(), 2);
    }

    // The sign of each status has its own shape: probes where the ink must be and
    // where it must not be, as fractions of the sign's square, on the picture the
    // status lists show.
    void statusIconsShowTheirStatus_data()
    {
        // Column names and types must match the QFETCH lines of statusIconsShowTheirStatus. Points
        // run from 0 to 1 across the sign, x to the right and y downwards.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sign");
        QTest::addColumn<QList<QPointF>>("ink");
        QTest::addColumn<QList<QPointF>>("blank");
        QTest::newRow("in preparation: a clock")
            << 1 << int(TStatusSign::Clock) << QList<QPointF>{{0.5, 0.13}, {0.13, 0.5}, {0.5, 0.4}}
            << QList<QPointF>{{0.05, 0.05}, {0.95, 0.95}, {0.3, 0.3}};
        QTest::newRow("active: a play arrow")
            << 2 << int(TStatusSign::Play) << QList<QPointF>{{0.3, 0.2}, {0.3, 0.8}, {0.5, 0.5}, {0.7, 0.5}}
            << QList<QPointF>{{0.8, 0.15}, {0.8, 0.85}, {0.1, 0.5}};
        QTest::newRow("finished: a tick")
            << 3 << int(TStatusSign::Tick) << QList<QPointF>{{0.4, 0.78}, {0.75, 0.37}, {0.2, 0.58}}
            << QList<QPointF>{{0.2, 0.2}, {0.8, 0.8}, {0.5, 0.3}};
        QTest::newRow("cancelled: a cross")
            << 4 << int(TStatusSign::Cross)
            << QList<QPointF>{{0.25, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.75, 0.25}}
            << QList<QPointF>{{0.5, 0.15}, {0.15, 0.5}, {0.85, 0.5}};
    }
    void statusIconsShowTheirStatus()
    {
        QFETCH(int, status);
        QFETCH(int, sign);
        QFETCH(QList<QPointF>, ink);
        QFETCH(QList<QPointF>, blank);
        QCOMPARE(int(StatusSign(status)), sign);
        // the list picture draws the sign into the square (1, 1, 14, 14)
        const QImage img = picture(StatusIcon(-1, status));
        // Maps a fraction to a pixel of the 16x16 picture. The point (0.5, 0.13) gives x = 1 + 7 =
        // 8 and y = 1 + 1.82, cut to 2.
        auto alpha = [&](const QPointF& f) {
            return qAlpha(img.pixel(int(1 + f.x() * 14), int(1 + f.y() * 14)));
        };
        // Alpha runs from 0 to 255. The gap between the two limits means a half-covered edge
        // pixel, say 70, fails as ink and as blank alike, so probe points must lie clearly inside
        // or outside the stroke.
        for (const QPointF& f : ink)
            QVERIFY2(alpha(f) > 100, qPrintable(QStringLiteral("no ink at %1,%2").arg(f.x()).arg(f.y())));
        for (const QPointF& f : blank)
            QVERIFY2(alpha(f) < 40, qPrintable(QStringLiteral("ink at %1,%2").arg(f.x()).arg(f.y())));
    }

    void statusIconsDiffer()
    {
        // Level -1 stands for the status lists, 0 to 2 for the tree levels. Starting b at a + 1
        // compares each pair once, six pairs for each level.
        for (int level = -1; level <= 2; ++level)
            for (int a = 1; a <= 4; ++a)
                for (int b = a + 1; b <= 4; ++b)
                    QVERIFY2(picture(StatusIcon(level, a)) != picture(StatusIcon(level, b)),
                             qPrintable(QStringLiteral("level %1: %2 and %3").arg(level).arg(a).arg(b)));
        // the levels differ too, so a finished project is no finished task
        for (int status = 1; status <= 4; ++status)
            QVERIFY(picture(StatusIcon(0, status)) != picture(StatusIcon(2, status)));
    }

    // The tree, the report tree and the status lists show the pictures of StatusIcon.
    void treeListsAndReportTreeUseTheStatusIcon()
    {
        // Still the task activated earlier, hence status 2. Its parent is the group and the parent
        // of that is the project.
        const QModelIndex task = m_page->treePanel()->view()->currentIndex();
        QCOMPARE(task.data(TProjectTreeModel::StatusRole).toInt(), 2);
        QCOMPARE(picture(task.data(Qt::DecorationRole)), picture(StatusIcon(2, 2)));
        const QModelIndex project = task.parent().parent();
        QCOMPARE(picture(project.data(Qt::DecorationRole)), picture(StatusIcon(0, 2)));
        QTreeView* reportTree = m_page->treeSelectPanel()->view();
        const QModelIndex reportProject = reportTree->model()->index(0, 0);
        // The status is read from the report tree's own model, so the check ties the picture to
        // the status that tree holds and does not assume the value in the main tree.
        QCOMPARE(picture(reportProject.data(Qt::DecorationRole)),
                 picture(StatusIcon(0, reportProject.data(TProjectTreeModel::StatusRole).toInt())));
        QComboBox* list = m_page->details()->taskSTATUS;
        QCOMPARE(list->count(), 4);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(picture(list->itemIcon(i)), picture(StatusIcon(-1, list->itemData(i).toInt())));
        TfProjectFilters* filters = m_page->filterDialog();
        QVERIFY(filters);
        // FilterKey gives the object name of the check box for a level and a status, here finished
        // groups.
        QCOMPARE(picture(filters->findChild<QCheckBox*>(FilterKey(1, 3))->icon()), picture(StatusIcon(1, 3)));
    }

    void recordTabStaysWhileMovingThroughTheTree()
    {
        // Each signal carries the kind of record, the key of the selected node and its level.
        QSignalSpy shown(m_page, &TProjectsPage::recordTabShown);
        QCOMPARE(visibleTabs(), (QStringList{"Zadanie", "Czas pracy", "Notatki", "Terminarz", "Spotkania",
                                             "Zgłoszone problemy", "Postęp"}));
        const int taskKey = m_page->currentKey();
        // Switching the tab by hand must report the notes of the task once, before the tree
        // selection is moved.
        tabs()->setCurrentIndex(tabs()->indexOf(m_main->findChild<QWidget*>("tabNotatki")));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0], (QVariantList{"NOTES", taskKey, 2}));
        // to the group: its own tabs, still on the notes
        const int group = m_page->treePanel()->tree().node(m_page->treePanel()->FindByKey(taskKey)).parent;
        m_page->treePanel()->selectNode(group, false);
        QCOMPARE(visibleTabs(), (QStringList{"Grupa zadań", "Notatki", "Terminarz", "Spotkania",
                                             "Zgłoszone problemy", "Postęp"}));
        QCOMPARE(currentTab(), QString("tabNotatki"));
        // The tab did not change but the node did, so the signal has to come again with the
        // group's key and level 1; otherwise the notes would still belong to the task.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1][1].toInt(), m_page->currentKey());
        QCOMPARE(shown[1][2].toInt(), 1);
        // the details are loaded all the same
        QCOMPARE(m_page->details()->mtaskNAME->text(), QString("Fundamenty"));
        // Goes back to the task and its own tab, which the next slots edit.
        m_page->treePanel()->selectNode(m_page->treePanel()->FindByKey(taskKey), false);
        tabs()->setCurrentWidget(m_page->details()->taskTab());
    }

    void calendarButtonFillsTheDate()
    {
        TfProjectDetailPages* d = m_page->details();
        QCOMPARE(d->marker(), 0);
        // The click below does not return until the calendar dialog closes. The timer fires inside
        // that dialog's event loop, so it has to be set up first; without it the test would hang.
        QTimer::singleShot(0, this, [] {
            auto* cal = QApplication::activeModalWidget()->findChild<QCalendarWidget*>("calendar");
            cal->setSelectedDate(QDate(2026, 12, 20));
            // Setting the date only marks the day; activated is the signal of a day being chosen,
            // and it ends the dialog.
            emit cal->activated(cal->selectedDate());
        });
        d->taskFINISHNOTIFY->calendarButton()->click();
        QCOMPARE(d->taskFINISHNOTIFY->edit()->text(), QString("20-12-2026"));
        QCOMPARE(d->marker(), int(TfProjectDetailPages::TaskChanged));
        m_page->CancelDetails(); // "Anuluj zmiany" reads the tab again
        // dateCode is 0 for an empty field, the same value an unset date has in the database.
        QCOMPARE(d->taskFINISHNOTIFY->dateCode(), 0);
        QCOMPARE(d->marker(), 0);
    }

    void leavingChangedTabAsks()
    {
        TfProjectDetailPages* d = m_page->details();
        d->taskNAME->setFocus();
        d->taskNAME->end(false);
        QTest::keyClicks(d->taskNAME, "!");
        // Queued before the selection moves, because the question comes up inside selectNode. Yes
        // saves the task first, and then the project tab opens.
        m_msg->answerAsk(true);
        const int project = m_page->treePanel()->FindByKey(db("SELECT IDPROJECT FROM PROJECTS").toInt());
        m_page->treePanel()->selectNode(project, false);
        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(m_msg->calls[0].caption, QString("Uwaga"));
        QCOMPARE(
            m_msg->calls[0].text,
            QString("Dane zostały zmienione. Czy zapisać zmiany zanim opuścisz ekran edycji szczegółów?"));
        QCOMPARE(db("SELECT NAME FROM TASKS").toString(), QString("Wykop pod fundament!"));
        QCOMPARE(currentTab(), QString("tabProjekt"));
        // FindByKey is given only an id and no level, so these lookups rely on the project and the
        // task not sharing one.
        const int task = m_page->treePanel()->FindByKey(db("SELECT IDTASK FROM TASKS").toInt());
        QCOMPARE(m_page->treePanel()->tree().node(task).text, QString("Wykop pod fundament! (Kowalski Jan)"));

        // with the option off the change is dropped silently
        m_main->options().pytajGdyBylaZmiana = false;
        d->projNAME->setFocus();
        QTest::keyClicks(d->projNAME, "X");
        m_page->treePanel()->selectNode(task, false);
        // Switched back before the checks, since a failing QCOMPARE leaves the slot at once and
        // later slots would run with the option off.
        m_main->options().pytajGdyBylaZmiana = true;
        // Still the one question from the first part: the second move asked nothing, and the X
        // never reached the database.
        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(db("SELECT NAME FROM PROJECTS").toString(), QString("Budowa"));
        // Escape in a field reloads the tab
        QTest::keyClicks(d->taskNAME, "zzz");
        QTest::keyClick(d->taskNAME, Qt::Key_Escape);
        QCOMPARE(d->taskNAME->text(), QString("Wykop pod fundament!"));
    }

    void filterDialogHidesAndRemembers()
    {
        TfProjectFilters* dlg = m_page->filterDialog();
        QTimer::singleShot(0, this, [dlg] {
            // A checked box hides its elements. The arguments are level and status, so (2, 2)
            // means tasks that are active.
            dlg->box(2, 2)->setChecked(true); // hide active tasks
            dlg->findChild<QRadioButton*>("rbSort1")->setChecked(true);
            dlg->rememberBox()->setChecked(true);
            dlg->findChild<QPushButton*>("bZastosuj")->click();
        });
        m_page->treePanel()->filterButton()->click();
        QVERIFY(m_main->options().zapamietajFilty);
        // The choices are written to the settings file because the remember box was checked when
        // the apply button was pressed.
        QCOMPARE(m_ini->readString("FILTERS", "tAktywne"), QString("1"));
        QCOMPARE(m_ini->readString("FILTERS", "pSort"), QString("1"));
        QVERIFY(m_page->treePanel()->filterLabel()->isVisibleTo(m_page->treePanel()));
        QVERIFY(m_page->treeSelectPanel()->filterLabel()->isVisibleTo(m_page->treeSelectPanel()));
        QCOMPARE(m_page->treePanel()->tree().nodeCount(), 2); // the active task is hidden
        QCOMPARE(visibleTabs(), QStringList{"Wstęp"});        // no node selected after filtering

        // closing with the window's button applies without storing
        QTimer::singleShot(0, this, [dlg] {
            dlg->box(2, 2)->setChecked(false);
            // Rejecting the dialog still applies the cleared box, so all three nodes are back, but
            // the settings file keeps the earlier 1.
            dlg->reject();
        });
        m_page->treePanel()->filterButton()->click();
        QCOMPARE(m_page->treePanel()->tree().nodeCount(), 3);
        QVERIFY(!m_page->treePanel()->filterLabel()->isVisibleTo(m_page->treePanel()));
        QCOMPARE(m_ini->readString("FILTERS", "tAktywne"), QString("1"));

        // the next start restores what was stored
        dlg->box(2, 2)->setChecked(false);
        m_page->BuildTrees();
        m_page->RestoreFilters();
        QVERIFY(dlg->box(2, 2)->isChecked());
        QVERIFY(dlg->rememberBox()->isChecked());
        QCOMPARE(m_page->treePanel()->tree().nodeCount(), 2);
        QCOMPARE(m_page->treeSelectPanel()->tree().nodeCount(), 2);
        // clear it again for the cases that follow
        QTimer::singleShot(0, this, [dlg] {
            // The dialog object is the same one throughout, so its boxes keep their state between
            // openings and have to be cleared explicitly. Later slots need the task visible in the
            // tree.
            dlg->box(2, 2)->setChecked(false);
            dlg->findChild<QPushButton*>("bZastosuj")->click();
        });
        m_page->treePanel()->filterButton()->click();
        QCOMPARE(m_page->treePanel()->tree().nodeCount(), 3);
    }

    void searchWindow()
    {
        // The window is not modal, so the click returns at once and the window can be driven
        // directly, without a timer.
        m_page->treePanel()->searchButton()->click();
        TfFindItem* f = m_page->findItem();
        QVERIFY(f->isVisible());
        QVERIFY(!f->isModal());
        QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f->windowTitle(), QString("Szukaj elementu"));
        // Upper case on purpose: the task is called "Wykop pod fundament!", so a hit shows that
        // the search ignores case. Return starts it and selects the node found.
        f->phrase()->setText("WYKOP");
        QTest::keyClick(f->phrase(), Qt::Key_Return);
        QVERIFY(selectedText().startsWith("Wykop"));
        QVERIFY(m_msg->calls.isEmpty());
        // only in task names, and tasks are not searched
        f->cbTasks()->setChecked(false);
        // F3 repeats the search. Neither "Budowa" nor "Fundamenty" contains the phrase, so without
        // tasks there is no hit, and the phrase is left selected, ready to be typed over.
        QTest::keyClick(f->phrase(), Qt::Key_F3);
        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(m_msg->calls[0].caption, QString("Informacja"));
        QCOMPARE(m_msg->calls[0].text, QString("Brak wystąpień frazy"));
        QCOMPARE(f->phrase()->selectedText(), QString("WYKOP"));
        f->cbTasks()->setChecked(true);
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    }

    void expandCollapseToggle()
    {
        TfProjectTreePanel* p = m_page->treePanel();
        QTreeView* v = p->view();
        const QModelIndex project = p->model()->index(0, 0);
        const QModelIndex group = p->model()->index(0, 0, project);
        // A known start: the button works as a toggle, so what the first press does depends on the
        // state before it.
        v->collapseAll();
        p->expandButton()->click(); // first press: everything open
        QVERIFY(v->isExpanded(project) && v->isExpanded(group));
        // Two keys for three nodes: the project and the group can be opened, the task has no
        // children.
        QCOMPARE(p->tree().expandedKeys().size(), 2);
        p->expandButton()->click(); // second press: everything closed
        QVERIFY(!v->isExpanded(project) && !v->isExpanded(group));
        QVERIFY(p->tree().expandedKeys().isEmpty());
        p->expandButton()->click();
        QVERIFY(v->isExpanded(group));
        // what is open stays open across a rebuild
        m_page->RebuildAndSelect(m_page->currentKey());
        // The indexes are fetched again because a QModelIndex must not be kept across a rebuild of
        // the model.
        QVERIFY(v->isExpanded(p->model()->index(0, 0, p->model()->index(0, 0))));
    }

    void changeStatusForChildren()
    {
        const int project = m_page->treePanel()->FindByKey(db("SELECT IDPROJECT FROM PROJECTS").toInt());
        m_page->treePanel()->selectNode(project, false);
        TfChangeStatus* dlg = m_page->changeStatusDialog();
        // Fills in the dialog from inside its own event loop while trigger is waiting. The
        // confirmation that follows is answered by the messenger, so both have to be prepared
        // before the menu entry runs.
        QTimer::singleShot(0, this, [dlg] {
            dlg->statusList()->setCurrentIndex(dlg->statusList()->findData(3));
            dlg->onlyChildrenBox()->setChecked(true);
            dlg->findChild<QPushButton*>("bZastosuj")->click();
        });
        m_msg->answerAsk(true);
        trigger(kMenuChangeStatusChildren);
        QCOMPARE(m_msg->calls.last().text, QString("Czy zmienić statusy dla wskazanej grupy elementów?"));
        // With only the children chosen, the project stays active while both levels below it, the
        // group and the task, become finished.
        QCOMPARE(db("SELECT STATUS FROM PROJECTS").toInt(), 2);
        QCOMPARE(db("SELECT STATUS FROM MASTERTASKS").toInt(), 3);
        QCOMPARE(db("SELECT STATUS FROM TASKS").toInt(), 3);
        QCOMPARE(currentTab(), QString("tabProjekt"));
    }

    void deleteProjectClearsSelection()
    {
        m_msg->answerAsk(true);
        // Acts on the project left selected by the slot before. Its tasks are deleted with it and
        // the page falls back to its empty state, so a slot that needs the tree has to stand above
        // this one.
        trigger(kMenuDelProject);
        QCOMPARE(m_msg->calls.last().caption, QString("Potwierdź"));
        QCOMPARE(db("SELECT COUNT(*) FROM PROJECTS").toInt(), 0);
        QCOMPARE(db("SELECT COUNT(*) FROM TASKS").toInt(), 0);
        QCOMPARE(m_page->treePanel()->tree().nodeCount(), 0);
        QCOMPARE(visibleTabs(), QStringList{"Wstęp"});
        QVERIFY(!m_page->saveButton()->isEnabled());
    }
};

// Supplies main with the application object the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestProjectWindows)
#include "tst_projectwindows.moc"
