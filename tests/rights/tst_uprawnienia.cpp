// The window "Uprawnienia" on a real embedded database, driven as a user drives it.
#include "DataBase.h"
#include "Options.h"
#include "RightsAdmin.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfBiblioteka.h"
#include "TfUprawnienia.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{
// Seeds a small office, works the window through its widgets, and reads the tables back over a
// second connection, so what is compared is what was really committed. openWindow() loads the
// window from the database, so a test that needs other rows runs its SQL first. The expected lists
// below follow from these rows: E2 is the one manager and holds the one account, an inactive one;
// E4 is seeded without the ISADMIN flag; rights group 20 holds actions 1, 33 and 44, and group 21
// holds none.
const QStringList kOffice{
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', 'Kowalski', 'N')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', 'Nowak', 'T')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3', 'Piotr', 'Zieliński', 'N')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME) VALUES ('E4', 'Ewa', 'Adamska')",
    "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('anna', 'E2', 'x', 'N')",
    "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (10, 'USRGR', 'Serwis')",
    "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (20, 'RIGGR', 'Kierownicy')",
    "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES (21, 'RIGGR', 'Goście')",
    "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (20, 1)",
    "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (20, 33)",
    "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (20, 44)",
};
} // namespace

// QtTest runs init() before and cleanup() after every test slot, and once per row where a slot has
// a _data() twin, so no test sees rows written by another.
class TestUprawnienia : public QObject
{
    Q_OBJECT
private:
    // init() and openWindow() create these objects from the top down and cleanup() releases them
    // from the bottom up, because later ones are built on earlier ones: m_db opens the database of
    // m_tdb, and the window takes m_db and m_biblioteka.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ScriptedMessenger> m_msg;
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<TmyDataBase> m_db;
    // Handed to TfBiblioteka by address and not rebuilt by init(): a value changed in one test
    // would still be there in the next.
    ProgramOptions m_options;
    std::unique_ptr<TfBiblioteka> m_biblioteka;
    std::unique_ptr<TfUprawnienia> m_w;

    // Returns the first column of each row as text, and an empty list when there are no rows. The
    // trim drops the padding that a fixed-width CHAR column would bring.
    QStringList column(const QString& sql) const
    {
        TDbConnection c;
        c.attach(m_tdb->location(), m_tdb->user(), m_tdb->password());
        // A new read-committed transaction for each call sees what the window has committed so
        // far, and nothing it still holds pending.
        TDbTransaction t(&c, Tpb::readCommittedRead());
        t.start();
        QStringList r;
        {
            // The inner scope destroys the statement before the commit, so no open cursor outlives
            // its transaction.
            TDbStatement q(&c, &t);
            q.setSQL(sql);
            q.execute();
            while (q.fetch())
                r << q.value(0).toString().trimmed();
        }
        t.commit();
        return r;
    }
    // Texts come in model order and from the view's own column, so a comparison checks the sorting
    // as well as the content.
    QStringList rows(QListView* v) const
    {
        QStringList r;
        for (int i = 0; i < v->model()->rowCount(); ++i)
            r << v->model()->index(i, v->modelColumn()).data().toString();
        return r;
    }
    // Adds to the selection instead of replacing it, so several rows can be picked in one call.
    // The current row does not move, and a text missing from the list is passed over without a
    // failure.
    void select(QListView* v, const QStringList& texts)
    {
        for (int i = 0; i < v->model()->rowCount(); ++i) {
            const QModelIndex idx = v->model()->index(i, v->modelColumn());
            if (texts.contains(idx.data().toString()))
                v->selectionModel()->select(idx, QItemSelectionModel::Select);
        }
    }
    // Unlike select(), this moves the current row, which selects it too, as an arrow key would.
    // The accounts page shows the employee reached this way.
    void setCurrent(QListView* v, const QString& text)
    {
        for (int i = 0; i < v->model()->rowCount(); ++i) {
            const QModelIndex idx = v->model()->index(i, v->modelColumn());
            if (idx.data().toString() == text)
                v->setCurrentIndex(idx);
        }
    }
    // The expected lists rely on numeric order from the database, with 2 before 10, not on text
    // order.
    QStringList actions(int group) const
    {
        return column(
            QString("SELECT ACTIONID FROM RIGHTSGROUPS WHERE IDDICRIGHTSGROUPS=%1 ORDER BY ACTIONID")
                .arg(group));
    }
    // The lists are registered on m_db before the window that uses the same m_db is built, and
    // Prepare() runs before show().
    void openWindow()
    {
        m_db = std::make_unique<TmyDataBase>();
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        TRightsAdmin::RegisterLists(*m_db);
        m_biblioteka = std::make_unique<TfBiblioteka>(m_db.get(), &m_options);
        m_w = std::make_unique<TfUprawnienia>(*m_db, m_biblioteka.get());
        m_w->Prepare();
        m_w->show();
    }
    // QTabWidget ignores an index that is out of range, so reading the index back catches a page
    // that was not reached.
    void showPage(int page)
    {
        m_w->pages()->setCurrentIndex(page);
        QCOMPARE(m_w->pages()->currentIndex(), page);
    }

private slots:
    // The environment and the messenger exist before any database or window is made. When a check
    // fails here, QtTest skips the test itself, and QVERIFY2 prints why the database could not be
    // created.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_msg = std::make_unique<ScriptedMessenger>();
        m_tdb = std::make_unique<TestDatabase>();
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QVERIFY(m_tdb->exec(kOffice));
    }
    // Runs after a failed check too, so a window left open halfway is destroyed before the
    // connection it was built on.
    void cleanup()
    {
        m_w.reset();
        m_biblioteka.reset();
        m_db.reset();
        m_tdb.reset();
        m_msg.reset();
        m_env.reset();
    }

    // Managers made, a box ticked, an account added: each written at once.
    void userSession()
    {
        openWindow();
        QCOMPARE(m_w->pages()->currentIndex(), int(TfUprawnienia::Managers));
        QCOMPARE(m_w->pages()->tabText(0), QString("  Menedżerowie  "));
        QCOMPARE(m_w->fTeams()->currentText(), QString("Serwis"));
        QCOMPARE(m_w->fRightGroups()->currentText(), QString("Goście")); // first by description
        QListView* left = m_w->leftList(TfUprawnienia::Managers);
        // Nowak (E2) is missing because she is already a manager, while Adamska, seeded without
        // the flag, counts as not being one. Sorting is by surname, not by key.
        QCOMPARE(rows(left), (QStringList{"Adamska Ewa (E4)", "Kowalski Jan (E1)", "Zieliński Piotr (E3)"}));
        QCOMPARE(left->selectionMode(), QAbstractItemView::ExtendedSelection);
        select(left, {"Adamska Ewa (E4)", "Zieliński Piotr (E3)"});
        m_w->addButton(TfUprawnienia::Managers)->click();
        // E2 was a manager from the start, so adding two people gives three keys.
        QCOMPARE(column("SELECT IDEMPLOYEE FROM EMPLOYEES WHERE ISADMIN='T' ORDER BY IDEMPLOYEE"),
                 (QStringList{"E2", "E3", "E4"}));
        QCOMPARE(rows(left), QStringList{"Kowalski Jan (E1)"}); // reloaded
        QCOMPARE(rows(m_w->rightList(TfUprawnienia::Managers)).size(), 3);

        showPage(TfUprawnienia::ProjectRights);
        // isVisibleTo() asks whether the panel is hidden within the window, not whether the window
        // itself is on screen.
        QVERIFY(m_w->actionsPanel()->isVisibleTo(m_w.get()));
        m_w->fRightGroups()->setCurrentIndex(m_w->fRightGroups()->findText("Kierownicy"));
        // Group 20 is seeded with action 33 but not 32, so these two boxes show that the ticks
        // come from the rows of the chosen group.
        QVERIFY(m_w->actionBox(33)->isChecked());
        QVERIFY(!m_w->actionBox(32)->isChecked());
        m_w->actionBox(32)->click();
        // One click is one row: 1, 33, 44 becomes 1, 32, 33, 44. The next click unticks action 1
        // and its row is gone, with no save step in between.
        QCOMPARE(actions(20), (QStringList{"1", "32", "33", "44"}));
        m_w->actionBox(1)->click();
        QCOMPARE(actions(20), (QStringList{"32", "33", "44"}));

        showPage(TfUprawnienia::Accounts);
        // No employee is chosen yet, so the login and all three buttons are closed.
        QVERIFY(!m_w->usrLogin()->isEnabled());
        QVERIFY(!m_w->usrAdd()->isEnabled() && !m_w->usrSave()->isEnabled() &&
                !m_w->usrDelete()->isEnabled());
        setCurrent(m_w->usersList(), "Kowalski Jan (E1)");
        QVERIFY(m_w->usrLogin()->isEnabled());
        QVERIFY(m_w->usrAdd()->isEnabled());
        // Kowalski has no account, so there is nothing to delete, and the active flag starts
        // ticked for the one about to be added.
        QVERIFY(!m_w->usrDelete()->isEnabled());
        QVERIFY(m_w->cbActive()->isChecked());
        QCOMPARE(m_w->usrPwd()->echoMode(), QLineEdit::Password);
        QCOMPARE(m_w->usrPwd()->maxLength(), 20);
        QCOMPARE(m_w->usrLogin()->maxLength(), 20);
        // Key events make the field emit textEdited as real typing does; setText() would not.
        QTest::keyClicks(m_w->usrLogin(), "jkowal");
        QTest::keyClicks(m_w->usrPwd(), "tajne1");
        QVERIFY(!m_w->usrSave()->isEnabled()); // "Dodaj" is the way for a new account
        m_w->usrAdd()->click();
        // Only the prefix can be compared, as the rest of an Argon2 hash depends on its salt.
        // value(0) gives an empty string when no row was written, so the check fails instead of
        // reading past the end.
        QVERIFY(column("SELECT PWD FROM USERS WHERE IDEMPLOYEE='E1'").value(0).startsWith("$argon2id$"));
        QCOMPARE(m_w->usrLogin()->text(), QString("jkowal"));
        QVERIFY(m_w->usrPwd()->text().isEmpty());
        // The account now exists, so the buttons turn over: adding closes, deleting opens, and
        // saving waits for a change.
        QVERIFY(!m_w->usrAdd()->isEnabled());
        QVERIFY(m_w->usrDelete()->isEnabled());
        QVERIFY(!m_w->usrSave()->isEnabled());
        // The box was ticked, so this click clears it. That change alone opens "save", and 'N' is
        // stored.
        m_w->cbActive()->click();
        QVERIFY(m_w->usrSave()->isEnabled());
        m_w->usrSave()->click();
        QCOMPARE(column("SELECT ISACTIVE FROM USERS WHERE IDEMPLOYEE='E1'"), QStringList{"N"});

        // an existing account: login and flag shown, never the password
        setCurrent(m_w->usersList(), "Nowak Anna (E2)");
        QCOMPARE(m_w->usrLogin()->text(), QString("anna"));
        QVERIFY(m_w->usrPwd()->text().isEmpty());
        QVERIFY(!m_w->cbActive()->isChecked());
        m_w->usrDelete()->click();
        // Two accounts existed, Anna's and the new one. With hers deleted she is an employee
        // without an account again, so adding opens for her.
        QCOMPARE(column("SELECT LOGIN FROM USERS"), QStringList{"jkowal"});
        QVERIFY(m_w->usrAdd()->isEnabled());
        QVERIFY2(m_msg->calls.isEmpty(), qPrintable(m_msg->texts().join('|')));
    }

    void escapeInAListOrFieldCloses_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("list") << "lbNoAdmins";
        QTest::newRow("login field") << "usrLogin";
    }
    void escapeInAListOrFieldCloses()
    {
        QFETCH(QString, control);
        openWindow();
        if (control == "usrLogin") {
            showPage(TfUprawnienia::Accounts);
            // The login field stays disabled until an employee is chosen, and the key press needs
            // an enabled control.
            setCurrent(m_w->usersList(), "Kowalski Jan (E1)");
        }
        QWidget* w = m_w->findChild<QWidget*>(control);
        QVERIFY(w && w->isEnabled());
        // The key goes to the inner control, not to the window: it has to travel up from the list
        // or field to the dialog, which then ends as Rejected.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_w->result(), int(QDialog::Rejected));
    }

    void switchAll_data()
    {
        QTest::addColumn<int>("box"); // group box 0..7, -1 the master box
        QTest::addColumn<QStringList>("granted");
        // Sorts as numbers first and converts to text afterwards, to match the order in which
        // actions() reads the rows.
        auto range = [](QList<int> ids) {
            std::sort(ids.begin(), ids.end());
            QStringList r;
            for (int i : ids)
                r << QString::number(i);
            return r;
        };
        // Action 43 here and 44 in the next row lie outside the run of their group, so a box
        // stands for a set of ids, not for a span from first to last.
        QTest::newRow("task groups work") << 0 << range({1, 2, 3, 4, 5, 43});
        QTest::newRow("tasks work") << 1 << range({10, 11, 12, 13, 14, 44});
        QTest::newRow("group status") << 2 << range({6, 7, 8, 9});
        QTest::newRow("task status") << 3 << range({15, 16, 17, 18});
        QTest::newRow("project tables") << 4 << range({19, 20, 21, 22, 23, 24, 25});
        QTest::newRow("group tables") << 5 << range({26, 27, 28, 29, 30, 31});
        QTest::newRow("task tables") << 6 << range({32, 33, 34, 35, 36, 37, 38});
        QTest::newRow("project status") << 7 << range({39, 40, 41, 42});
        QList<int> all;
        // The eight groups above share out 1 to 44 without overlap (6+6+4+4+7+6+7+4 = 44), so the
        // master box must grant exactly this range.
        for (int i = 1; i <= 44; ++i)
            all << i;
        QTest::newRow("all") << -1 << range(all);
    }
    void switchAll()
    {
        QFETCH(int, box);
        QFETCH(QStringList, granted);
        openWindow();
        showPage(TfUprawnienia::ProjectRights);
        QCOMPARE(m_w->fRightGroups()->currentText(), QString("Goście")); // group 21, nothing granted
        QCheckBox* all = box < 0 ? m_w->masterBox() : m_w->switchAllBox(box);
        // Ties the number to the right box: its parent must be the group box that carries the
        // title of the same entry in ProjectActionGroups().
        if (box >= 0)
            QCOMPARE(qobject_cast<QGroupBox*>(all->parentWidget())->title(),
                     ProjectActionGroups()[box].title);
        // Group 21 starts empty, so the first click must grant the whole set and the second must
        // take all of it away.
        all->click();
        QCOMPARE(actions(21), granted);
        all->click();
        QCOMPARE(actions(21), QStringList{});
        QCOMPARE(actions(20), (QStringList{"1", "33", "44"})); // the other group untouched
        QVERIFY(m_msg->calls.isEmpty());
    }

    // Choosing another group clears and re-ticks the boxes: nothing may be written then.
    void switchingGroupsWritesNothing()
    {
        // A delete followed by the same insert would leave the rows as they were and pass a plain
        // comparison. With these triggers the database raises an error on either one. The seed
        // rows are already in, so they are not affected.
        QVERIFY(m_tdb->exec({"CREATE EXCEPTION E_NO_WRITE 'nic nie wolno zapisać'",
                             "CREATE TRIGGER T_NO_INSERT FOR RIGHTSGROUPS BEFORE INSERT AS BEGIN "
                             "EXCEPTION E_NO_WRITE; END",
                             "CREATE TRIGGER T_NO_DELETE FOR RIGHTSGROUPS BEFORE DELETE AS BEGIN "
                             "EXCEPTION E_NO_WRITE; END"}));
        openWindow();
        showPage(TfUprawnienia::ProjectRights);
        QComboBox* groups = m_w->fRightGroups();
        // The list opens on "Goście", so each of the three steps is a real change, and the last
        // one ticks boxes that the second had cleared. Actions 1 and 44 belong to group 20 alone,
        // action 2 to neither group.
        for (const char* name : {"Kierownicy", "Goście", "Kierownicy"}) {
            groups->setCurrentIndex(groups->findText(name));
            const bool chief = QString(name) == "Kierownicy";
            QCOMPARE(m_w->actionBox(1)->isChecked(), chief);
            QCOMPARE(m_w->actionBox(44)->isChecked(), chief);
            QVERIFY(!m_w->actionBox(2)->isChecked());
        }
        QVERIFY2(m_msg->calls.isEmpty(), qPrintable(m_msg->texts().join('|')));
        QCOMPARE(actions(20), (QStringList{"1", "33", "44"}));
    }

    void emptyDictionariesSaySo()
    {
        QVERIFY(m_tdb->exec({"DELETE FROM DICTIONARY"}));
        openWindow();
        showPage(TfUprawnienia::Teams);
        QCOMPARE(
            m_msg->texts(),
            QStringList{"Lista grup użytkowników jest pusta. Dodaj grupę w słownikach - przycisk [...]"});
        QCOMPARE(m_msg->calls[0].caption, QString("Informacja"));
        QCOMPARE(m_w->leftList(TfUprawnienia::Teams)->model()->rowCount(), 0);
        QCOMPARE(m_w->rightList(TfUprawnienia::Teams)->model()->rowCount(), 0);
        select(m_w->leftList(TfUprawnienia::Teams), {"Kowalski Jan (E1)"});
        // Messages are cleared before and after the press, so whether the press itself says
        // something is left open; what counts is that no row is written.
        m_msg->clear();
        m_w->addButton(TfUprawnienia::Teams)->click();
        QCOMPARE(column("SELECT COUNT(*) FROM USERSGROUPS"), QStringList{"0"});
        m_msg->clear();
        showPage(TfUprawnienia::ProjectRights);
        QCOMPARE(m_msg->texts(),
                 QStringList{"Lista grup uprawnień jest pusta. Dodaj grupę w słownikach - przycisk [...]"});
        // Without a rights group there is nothing the boxes could be written to, so the panel is
        // hidden.
        QVERIFY(!m_w->actionsPanel()->isVisibleTo(m_w.get()));
    }

    void teamsAndProgramRights()
    {
        openWindow();
        showPage(TfUprawnienia::Teams);
        QListView* left = m_w->leftList(TfUprawnienia::Teams);
        m_w->addButton(TfUprawnienia::Teams)->click(); // nothing selected: nothing written
        QCOMPARE(column("SELECT COUNT(*) FROM USERSGROUPS"), QStringList{"0"});
        select(left, {"Kowalski Jan (E1)", "Nowak Anna (E2)"});
        m_w->addButton(TfUprawnienia::Teams)->click();
        QCOMPARE(column("SELECT IDEMPLOYEE FROM USERSGROUPS WHERE IDDICUSERGROUP=10 ORDER BY IDEMPLOYEE"),
                 (QStringList{"E1", "E2"}));
        QCOMPARE(rows(m_w->rightList(TfUprawnienia::Teams)),
                 (QStringList{"Kowalski Jan (E1)", "Nowak Anna (E2)"}));

        showPage(TfUprawnienia::ProgramRights);
        QComboBox* type = m_w->cbRightType();
        QCOMPARE(type->itemText(1), QString("Dostęp do rejestracji zleceń"));
        type->setCurrentIndex(1);
        select(m_w->leftList(TfUprawnienia::ProgramRights), {"Zieliński Piotr (E3)"});
        m_w->addButton(TfUprawnienia::ProgramRights)->click();
        // The second entry of the list (index 1) is stored as right 2, so right and employee
        // joined give "2E3".
        QCOMPARE(column("SELECT IDRIGHT || IDEMPLOYEE FROM USERRIGHTS"), QStringList{"2E3"});
        // The employee has moved to the right-hand list, and removing works on the selection made
        // there.
        select(m_w->rightList(TfUprawnienia::ProgramRights), {"Zieliński Piotr (E3)"});
        m_w->removeButton(TfUprawnienia::ProgramRights)->click();
        QCOMPARE(column("SELECT COUNT(*) FROM USERRIGHTS"), QStringList{"0"});
        QVERIFY(m_msg->calls.isEmpty());
    }

    // The accounts page opened after a click on a list of another page: no employee is
    // chosen there, so nothing can be filed under one until the user chooses.
    void accountsWaitForAChosenEmployee_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("program rights") << int(TfUprawnienia::ProgramRights);
        QTest::newRow("managers") << int(TfUprawnienia::Managers);
        QTest::newRow("teams") << int(TfUprawnienia::Teams);
    }
    void accountsWaitForAChosenEmployee()
    {
        QFETCH(int, before);
        openWindow();
        // A widget gets keyboard focus only in an active window, so the hasFocus() check below
        // depends on this wait.
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        showPage(before);
        QListView* other = m_w->leftList(TfUprawnienia::Page(before));
        QVERIFY(other->model()->rowCount() > 0);
        // A real mouse click leaves the other list with focus, a current row and a selection: the
        // state that must not be taken for a choice on the accounts page.
        QTest::mouseClick(other->viewport(), Qt::LeftButton, {},
                          other->visualRect(other->model()->index(0, other->modelColumn())).center());
        QVERIFY(other->hasFocus());
        showPage(TfUprawnienia::Accounts);
        QListView* users = m_w->usersList();
        QVERIFY(users->selectionModel()->selectedIndexes().isEmpty());
        for (QWidget* w : std::initializer_list<QWidget*>{m_w->usrLogin(), m_w->usrPwd(), m_w->cbActive(),
                                                          m_w->usrAdd(), m_w->usrSave(), m_w->usrDelete()})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(m_w->shownEmployee().isEmpty());
        // setText() works on disabled fields too, and calling the slot directly goes round the
        // disabled button, so the slot itself must refuse when no employee is shown. The one
        // account counted below is the seeded one.
        m_w->usrLogin()->setText("nikt1");
        m_w->usrPwd()->setText("haslo1");
        m_w->usrAddClick(); // even a press that reaches the slot files nothing
        QCOMPARE(column("SELECT COUNT(*) FROM USERS"), QStringList{"1"});

        // the keyboard chooses: the row under the cursor is the one shown
        users->setFocus();
        QTest::keyClick(users, Qt::Key_Down);
        // The row is read from the selection instead of being assumed, so the test does not depend
        // on where Down lands when no row was current.
        const QModelIndexList chosen = users->selectionModel()->selectedIndexes();
        QCOMPARE(chosen.size(), 1);
        // KeyAt() turns the row of the view into the key in the list behind it, so the employee
        // shown and the row highlighted are proved to be the same.
        QCOMPARE(m_w->shownEmployee(),
                 TRightsAdmin::KeyAt(m_w->admin().list("DBFUsers"), chosen.at(0).row()));
        QVERIFY(m_w->usrLogin()->isEnabled());
        QVERIFY2(m_msg->calls.isEmpty(), qPrintable(m_msg->texts().join('|')));
    }
};

// Widgets need a full QApplication, which this macro creates. The .moc is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestUprawnienia)
#include "tst_uprawnienia.moc"
