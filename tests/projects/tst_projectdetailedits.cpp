// Edits on the detail tabs meet the tree's commands, failed loads and the
// keyboard: nothing typed is lost or written where it does not belong.
#include "ChangeStatusDialog.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DetailPages.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "Options.h"
#include "Organizer.h"
#include "ProjectCommands.h"
#include "ProjectDetails.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
const QString kLeaveQuestion =
    QStringLiteral("Dane zostały zmienione. Czy zapisać zmiany zanim opuścisz ekran edycji szczegółów?");
}

class TestProjectDetailEdits : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ScriptedMessenger> m_msg;
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<TOrganizer> m_org;
    TProjectsPage* m_page = nullptr;

    QVariant db(const QString& sql) const { return m_tdb->scalar(sql); }
    TfProjectDetailPages* details() const { return m_page->details(); }
    void select(int key)
    {
        TfProjectTreePanel* tree = m_page->treePanel();
        tree->selectNode(tree->FindByKey(key), false);
        QCOMPARE(m_page->currentKey(), key);
    }

    // A fresh office: project 100 with group 110 and task 120 (E1 responsible),
    // the organizer built as the program builds it, logged in as the administrator.
    void open(int projectStatus)
    {
        m_env = std::make_unique<TestEnv>();
        // each test's environment resets the clock when it ends, so fix it for every test
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        m_msg = std::make_unique<ScriptedMessenger>();
        m_tdb = std::make_unique<TestDatabase>();
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QVERIFY(m_tdb->exec(
            {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', 'Kowalski', "
             "'N')",
             "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', 'Nowak', 'N')",
             QString(
                 "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
                 "VALUES (100, 'Budowa', %1, 0, 0, 0, 'stary opis')")
                 .arg(projectStatus),
             QString("INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, "
                     "'Fundamenty', "
                     "%1)")
                 .arg(projectStatus),
             QString(
                 "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE, STARTNOTIFY, "
                 "FINISHNOTIFY, DEATHLINE) VALUES (120, 110, 100, 'Wykop', %1, 'E1', 0, 0, 0)")
                 .arg(projectStatus)}));
        m_org = std::make_unique<TOrganizer>(QStringLiteral("/opt/plenmark"));
        QVERIFY(m_org->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        QVERIFY(m_org->rights().LogIn("admin", InitialAdminPassword()));
        m_org->rights().LoadGlobalParams();
        m_page = m_org->projects();
        TfMain& w = m_org->main();
        w.options().potwierdzZmianeStatusu = true;
        w.options().pytajPrzedKasowaniemWDrzewie = true;
        w.options().pytajGdyBylaZmiana = true;
        w.resize(1000, 700);
        w.show();
        w.ShowPage("Zadania");
        m_page->BuildTrees();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        SetDateSeparator('-');
    }
    void cleanup()
    {
        m_org.reset();
        m_tdb.reset();
        m_msg.reset();
        m_env.reset();
    }
    void cleanupTestCase() { Clock::reset(); }

    // Every command that changes a node first asks about the edits of its detail
    // tab; "Tak" saves them, then the command runs, and the tab shows what the
    // database holds afterwards.
    void commandsAskAboutEditsFirst_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("fromStatus");
        QTest::addColumn<int>("toStatus"); // 0: the project is gone
        QTest::addColumn<QString>("question");
        QTest::newRow("Aktywuj") << int(kMenuActivate) << 1 << 2 << "Czy aktywować projekt?";
        QTest::newRow("Zakończ") << int(kMenuClose) << 2 << 3
                                 << "Czy zamknąć projekt oraz wszystkie grupy i zadania?";
        QTest::newRow("Anuluj") << int(kMenuCancel) << 2 << 4
                                << "Czy anulować projekt oraz wszystkie grupy i zadania?";
        QTest::newRow("Zmień status dla potomnych") << int(kMenuChangeStatusChildren) << 2 << 3
                                                    << "Czy zmienić statusy dla wskazanej grupy elementów?";
        QTest::newRow("Usuń projekt")
            << int(kMenuDelProject) << 2 << 0 << "Czy na pewno usunąć wskazany projekt?";
    }
    void commandsAskAboutEditsFirst()
    {
        QFETCH(int, entry);
        QFETCH(int, fromStatus);
        QFETCH(int, toStatus);
        QFETCH(QString, question);
        open(fromStatus);
        select(100);
        QPlainTextEdit* description = details()->projDESCRIPTION;
        description->setFocus();
        description->moveCursor(QTextCursor::End);
        QTest::keyClicks(description, " i nowy");
        QCOMPARE(details()->marker(), int(TfProjectDetailPages::ProjectChanged));

        m_msg->answerAsk(true); // save the edits
        m_msg->answerAsk(true); // and run the command
        if (entry == kMenuChangeStatusChildren) {
            TfChangeStatus* dlg = m_page->changeStatusDialog();
            QTimer::singleShot(0, dlg, [dlg] {
                dlg->statusList()->setCurrentIndex(dlg->statusList()->findData(3));
                dlg->onlyChildrenBox()->setChecked(false);
                dlg->accept();
            });
        }
        m_page->UpdateTreeMenu();
        QAction* a = m_page->menuAction(entry);
        QVERIFY2(a->isVisible() && a->isEnabled(), qPrintable(a->text()));
        a->trigger();

        QCOMPARE(m_msg->calls.size(), 2);
        QCOMPARE(m_msg->calls[0].text, kLeaveQuestion);
        QCOMPARE(m_msg->calls[1].text, question);
        if (toStatus == 0) {
            QCOMPARE(db("SELECT COUNT(*) FROM PROJECTS").toInt(), 0);
            QCOMPARE(m_page->currentKey(), 0);
            QCOMPARE(details()->marker(), int(TfProjectDetailPages::NoChange));
            return;
        }
        QCOMPARE(db("SELECT STATUS FROM PROJECTS").toInt(), toStatus);
        QCOMPARE(db("SELECT DESCRIPTION FROM PROJECTS").toString(), QString("stary opis i nowy"));
        // the tab shows the stored node, status included, with nothing pending
        QCOMPARE(m_page->currentKey(), 100);
        QCOMPARE(details()->projSTATUS->currentData().toInt(), toStatus);
        QCOMPARE(details()->projDESCRIPTION->toPlainText(), QString("stary opis i nowy"));
        QCOMPARE(details()->marker(), int(TfProjectDetailPages::NoChange));
        if (entry == kMenuClose)
            QCOMPARE(details()->projENDDATE->dateCode(), 20261216);
    }

    // A date typed on the project or task tab is stored only when it names a real
    // calendar day; anything else is stored as "no date" and the field shows it empty
    // after the save.
    void invalidDatesAreStoredAsNoDate_data()
    {
        QTest::addColumn<QString>("typed"); // digits into the masked field
        QTest::addColumn<int>("stored");
        QTest::newRow("ordinary") << "15032027" << 20270315;
        QTest::newRow("leap day") << "29022028" << 20280229;
        QTest::newRow("day 32, month 13") << "32132027" << 0;
        QTest::newRow("year 1") << "01010001" << 0;
        QTest::newRow("31 February") << "31022027" << 0;
        QTest::newRow("29 February of 2027") << "29022027" << 0;
        QTest::newRow("half typed") << "120" << 0;
    }
    void invalidDatesAreStoredAsNoDate()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        open(2);
        QVERIFY(
            m_tdb->exec({"UPDATE PROJECTS SET DEATHLINE=20261231", "UPDATE TASKS SET STARTNOTIFY=20261201"}));
        const QString shown = stored == 0 ? BlankDateMask() : DateCodeToText(stored);
        auto type = [&](TDateField* field) {
            QLineEdit* e = field->edit();
            e->setFocus();
            e->clear();
            e->home(false);
            QTest::keyClicks(e, typed);
        };
        select(100);
        type(details()->projDEATHLINE);
        QCOMPARE(details()->marker(), int(TfProjectDetailPages::ProjectChanged));
        m_page->saveButton()->click();
        QCOMPARE(db("SELECT DEATHLINE FROM PROJECTS WHERE IDPROJECT=100").toInt(), stored);
        QCOMPARE(details()->projDEATHLINE->text(), shown);

        select(120);
        type(details()->taskSTARTNOTIFY);
        QCOMPARE(details()->marker(), int(TfProjectDetailPages::TaskChanged));
        m_page->saveButton()->click();
        QCOMPARE(db("SELECT STARTNOTIFY FROM TASKS WHERE IDTASK=120").toInt(), stored);
        QCOMPARE(details()->taskSTARTNOTIFY->text(), shown);
        for (const auto& c : m_msg->calls)
            QVERIFY2(c.kind != "info", qPrintable(c.text)); // saved without a message
    }

    // Saving the tab of a task another workstation deleted stores nothing: the user
    // reads why, and the tree, read again, no longer shows the task. Saving on the way
    // to another node says the same and reads the tree once that selection is done.
    void saveOfElementDeletedMeanwhile_data()
    {
        QTest::addColumn<bool>("leaving"); // the save of the leave question
        QTest::newRow("save button") << false;
        QTest::newRow("leaving the tab") << true;
    }
    void saveOfElementDeletedMeanwhile()
    {
        QFETCH(bool, leaving);
        open(2);
        select(120);
        QTest::keyClicks(details()->taskNAME, " gleboki");
        QCOMPARE(details()->marker(), int(TfProjectDetailPages::TaskChanged));
        QVERIFY(m_tdb->exec({"DELETE FROM TASKS WHERE IDTASK=120"}));
        if (!leaving) {
            m_page->saveButton()->click();
        } else {
            QSignalSpy rebuilt(m_page, &TProjectsPage::mainTreeRebuilt);
            m_msg->answerAsk(true);
            TfProjectTreePanel* tree = m_page->treePanel();
            tree->selectNode(tree->FindByKey(110), false);
            QVERIFY(rebuilt.wait());
            QCOMPARE(m_page->currentKey(), 110); // the selection the user made stays
        }
        QStringList expected{ElementDeletedText()};
        if (leaving)
            expected.prepend(kLeaveQuestion);
        QCOMPARE(m_msg->texts(), expected);
        QCOMPARE(m_msg->calls.last().caption, QString("Uwaga"));
        QCOMPARE(db("SELECT COUNT(*) FROM TASKS").toInt(), 0);
        QCOMPARE(m_page->treePanel()->FindByKey(120), -1);
        if (!leaving)
            QCOMPARE(m_page->currentKey(), 0);
        QCOMPARE(details()->marker(), int(TfProjectDetailPages::NoChange));
    }

    // Another workstation changed the element after this tab loaded it: the save
    // names the changed fields and offers "Wczytaj ponownie" or "Zapisz mimo to".
    // Reloading shows the other's values and writes nothing; saving anyway writes
    // what was typed here and keeps the status the other's command set.
    void saveAfterAnotherWorkstationsChange_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("field"); // named in the question
        QTest::addColumn<QString>("name");  // stored and shown afterwards
        QTest::addColumn<int>("status");
        QTest::newRow("project renamed, reload") << 100 << false << "Nazwa projektu"
                                                 << "Przebudowa" << 2;
        QTest::newRow("project renamed, save anyway") << 100 << true << "Nazwa projektu"
                                                      << "Przebudowa" << 2;
        QTest::newRow("group cancelled, reload") << 120 << false << "Status zadania"
                                                 << "Wykop" << 4;
        QTest::newRow("group cancelled, save anyway") << 120 << true << "Status zadania"
                                                      << "Wykop!" << 4;
    }
    void saveAfterAnotherWorkstationsChange()
    {
        QFETCH(int, key);
        QFETCH(bool, overwrite);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(int, status);
        open(2);
        select(key);
        const bool project = key == 100;
        // what this workstation types: a description, or a task's name
        if (project) {
            details()->projDESCRIPTION->moveCursor(QTextCursor::End);
            QTest::keyClicks(details()->projDESCRIPTION, " i nowy");
        } else {
            details()->taskNAME->setFocus();
            details()->taskNAME->end(false);
            QTest::keyClicks(details()->taskNAME, "!");
        }
        // the other workstation, on its own data module
        {
            TmyDataBase other;
            QVERIFY(other.OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
            if (project) {
                TProjectDetails loaded;
                QCOMPARE(LoadProjectDetails(other, 100, &loaded), TLoadResult::Loaded);
                TProjectDetails renamed = loaded;
                renamed.name = "Przebudowa";
                QCOMPARE(SaveProjectDetails(other, 100, loaded, renamed, {}).result, TSaveResult::Saved);
            } else {
                TUserRightsFactory rights(other);
                TProjectCommands commands(other, rights, m_org->main().options());
                m_msg->answerAsk(true);
                QCOMPARE(commands.Cancel({110, 100, 110, 0, 2, 1}), TCommandResult::Done);
            }
        }
        m_msg->clear();
        m_msg->answerAsk(overwrite);
        m_page->saveButton()->click();

        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(m_msg->calls[0].kind, QString("choose"));
        QCOMPARE(m_msg->calls[0].caption, QString("Uwaga"));
        QVERIFY2(m_msg->calls[0].text.contains("Zmienione pola: " + field + "."),
                 qPrintable(m_msg->calls[0].text));
        QCOMPARE(m_msg->lastChoices, QStringList({"Zapisz mimo to", "Wczytaj ponownie"}));
        const QString table = project ? "PROJECTS WHERE IDPROJECT=100" : "TASKS WHERE IDTASK=120";
        QCOMPARE(db("SELECT NAME FROM " + table).toString(), name);
        QCOMPARE(db("SELECT STATUS FROM " + table).toInt(), status);
        if (project)
            QCOMPARE(db("SELECT DESCRIPTION FROM " + table).toString(),
                     QString(overwrite ? "stary opis i nowy" : "stary opis"));
        // the tab and the tree show what is stored, with nothing pending
        QCOMPARE(m_page->currentKey(), key);
        QCOMPARE(details()->marker(), int(TfProjectDetailPages::NoChange));
        QCOMPARE(project ? details()->projNAME->text() : details()->taskNAME->text(), name);
        QCOMPARE((project ? details()->projSTATUS : details()->taskSTATUS)->currentData().toInt(), status);
        TfProjectTreePanel* tree = m_page->treePanel();
        QCOMPARE(tree->tree().node(tree->FindByKey(key)).data.status, status);
        QVERIFY(tree->tree().node(tree->FindByKey(key)).text.startsWith(name));
        // a second save compares with what the tab shows now: no question
        m_msg->clear();
        m_page->saveButton()->click();
        QCOMPARE(m_msg->calls.size(), 0);
        QCOMPARE(db("SELECT STATUS FROM " + table).toInt(), status);
    }

    // A load that fails leaves empty fields and no way to save them.
    void failedLoadLeavesNothingToSave()
    {
        open(2);
        select(120); // the task tab holds this task's values
        QCOMPARE(details()->taskNAME->text(), QString("Wykop"));
        select(100);
        QCOMPARE(details()->projNAME->text(), QString("Budowa"));
        QVERIFY(m_page->saveButton()->isEnabled());
        // the connection goes: the next read of the details fails
        QVERIFY(m_tdb->exec({"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                             "AND MON$SYSTEM_FLAG = 0"}));
        select(120);
        QVERIFY(!m_msg->calls.isEmpty()); // the database error was reported
        QVERIFY(details()->taskNAME->text().isEmpty());
        QCOMPARE(details()->taskIDEMPLOYEE->currentIndex(), -1);
        QVERIFY(!m_page->saveButton()->isEnabled());
        QVERIFY(!m_page->cancelButton()->isEnabled());
        const int before = m_msg->calls.size();
        QTest::keyClick(details()->taskNAME, Qt::Key_Return); // Enter saves where saving is allowed
        QCOMPARE(m_msg->calls.size(), before);
    }

    // A save through the leave question makes the saved employee the one whose
    // running work a later change of the employee ends.
    void employeeSavedOnLeavingIsThePreviousOneAfterwards()
    {
        open(2);
        select(120);
        TfProjectDetailPages* d = details();
        QComboBox* employee = d->taskIDEMPLOYEE;
        employee->setCurrentIndex(employee->findData("E2"));
        emit employee->activated(employee->currentIndex());
        m_msg->answerAsk(true);
        m_page->tabs()->setCurrentIndex(
            m_page->tabs()->indexOf(m_page->tabs()->findChild<QWidget*>("tabNotatki")));
        QCOMPARE(db("SELECT IDEMPLOYEE FROM TASKS").toString(), QString("E2"));
        // E2 starts work on the task; E1 has open work there too
        QVERIFY(m_tdb->exec(
            {"INSERT INTO RCP (IDRCP, IDTASK, IDEMPLOYEE, DATESTART, TIMESTART, DATEEND, TIMEEND) "
             "VALUES (1, 120, 'E2', 20261216, 800, 0, 0)",
             "INSERT INTO RCP (IDRCP, IDTASK, IDEMPLOYEE, DATESTART, TIMESTART, DATEEND, TIMEEND) "
             "VALUES (2, 120, 'E1', 20261216, 800, 0, 0)"}));
        m_page->tabs()->setCurrentWidget(d->taskTab());
        employee->setCurrentIndex(employee->findData("E1"));
        emit employee->activated(employee->currentIndex());
        m_page->saveButton()->click();
        QCOMPARE(db("SELECT IDEMPLOYEE FROM TASKS").toString(), QString("E1"));
        QCOMPARE(db("SELECT DATEEND FROM RCP WHERE IDRCP=1").toInt(), 20261216); // E2's work ended
        QCOMPARE(db("SELECT DATEEND FROM RCP WHERE IDRCP=2").toInt(), 0);        // E1's untouched
    }

    // Moving through the fields or copying is no change; typing is.
    void onlyRealEditsMarkTheTab()
    {
        open(2);
        select(100);
        TfProjectDetailPages* d = details();
        d->projNAME->setFocus();
        QTest::keyClick(d->projNAME, Qt::Key_Tab);
        QTest::keyClick(d->projNAME, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(d->projNAME, Qt::Key_End);
        QTest::keyClick(d->projDESCRIPTION, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d->projDESCRIPTION, Qt::Key_Tab);
        QCOMPARE(d->marker(), int(TfProjectDetailPages::NoChange));
        select(120);
        QVERIFY(m_msg->calls.isEmpty()); // no leave question
        QTest::keyClicks(d->taskNAME, "!");
        QCOMPARE(d->marker(), int(TfProjectDetailPages::TaskChanged));
    }

    // A description takes what its column holds (1,000 characters), so a save
    // never fails on its length.
    void descriptionsStopAtTheColumnLength()
    {
        open(2);
        select(100);
        QPlainTextEdit* description = details()->projDESCRIPTION;
        description->setPlainText(QString(995, u'ą'));
        description->moveCursor(QTextCursor::End);
        QTest::keyClicks(description, "0123456789");
        QCOMPARE(description->toPlainText().size(), 1000);
        QVERIFY(description->toPlainText().endsWith("01234"));
        description->setPlainText(QString(1200, u'x')); // pasted
        QCOMPARE(description->toPlainText().size(), 1000);
        m_page->saveButton()->click();
        QCOMPARE(db("SELECT CHAR_LENGTH(DESCRIPTION) FROM PROJECTS").toInt(), 1000);
        for (const auto& c : m_msg->calls)
            QVERIFY2(c.kind != "info", qPrintable(c.text));
    }
};

QTEST_MAIN(TestProjectDetailEdits)
#include "tst_projectdetailedits.moc"
