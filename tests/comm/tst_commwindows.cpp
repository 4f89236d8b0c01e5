// The send window, the message definitions page, the news and update windows and the
// tip window, driven on a real embedded database, a real HTTP server and xdg-email.
#include "DataBase.h"
#include "EmailMessages.h"
#include "IniFile.h"
#include "LocalHttpServer.h"
#include "MailClientStub.h"
#include "MessageDefsPage.h"
#include "Options.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfNews.h"
#include "TfPoradaDnia.h"
#include "TfSendEmail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Qt Test calls init and cleanup around every data row, so each row gets a new environment and a
// new connection. The database behind m_tdb is made once and keeps what earlier rows and functions
// wrote. Code that adds a test has to allow for that, for instance for the EMAILDEFINITIONS row
// 602 that definitionsPage leaves behind.
class TestCommWindows : public QObject
{
    Q_OBJECT
    TestDatabase* m_tdb = nullptr;
    // Created before m_db and deleted after it, so the connection lives wholly inside one
    // environment.
    TestEnv* m_env = nullptr;
    TmyDataBase* m_db = nullptr;

    // Walks the items by row, so the result is in display order and not in the order of selection.
    // The comparisons below therefore check sorting as well as content.
    static QStringList captions(QListWidget* l, bool selectedOnly)
    {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            if (!selectedOnly || l->item(i)->isSelected())
                r << l->item(i)->text();
        return r;
    }

private slots:
    void initTestCase()
    {
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QString error;
        // E1 is inserted first but must be listed last, because the expected order is surname and
        // then name: Adamska, Nowak Adam, Nowak Jan. Project 77 has E2 and E4 as members and not
        // E1, who is the employee of task 900, while task 901 has no employee. Of the two EMAIL
        // entries, 601 has a stored text and 602 has none, which definitionsPage depends on.
        QVERIFY2(m_tdb->exec({"DELETE FROM EMPLOYEES", "DELETE FROM DICTIONARY WHERE IDTYPE<>'VATST'",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, EMAIL, ISADMIN) VALUES "
                              "('E1', 'Nowak', 'Jan', 'jan@firma.pl', 'N')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, EMAIL, ISADMIN) VALUES "
                              "('E2', 'Adamska', 'Ewa', 'ewa@firma.pl', 'N')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, EMAIL, ISADMIN) VALUES "
                              "('E4', 'Nowak', 'Adam', 'adam@firma.pl', 'N')",
                              "INSERT INTO DICTIONARY VALUES (601, 'EMAIL', 'Zaproszenie', '', '')",
                              "INSERT INTO DICTIONARY VALUES (602, 'EMAIL', 'Awaria', '', '')",
                              "INSERT INTO EMAILDEFINITIONS VALUES (601, 'Zapraszam na spotkanie')",
                              "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (77, 'E2')",
                              "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (77, 'E4')",
                              "INSERT INTO TASKS (IDTASK, IDPROJECT, IDEMPLOYEE) VALUES (900, 77, 'E1')",
                              "INSERT INTO TASKS (IDTASK, IDPROJECT) VALUES (901, 77)"},
                             &error),
                 qPrintable(error));
    }
    void cleanupTestCase() { delete m_tdb; }
    void init()
    {
        m_env = new TestEnv;
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
    }
    // Runs even when a QCOMPARE has ended the test early, so nothing is left over for the next
    // row. The windows are local variables of the test functions and are gone by now, so none of
    // them outlives the m_db it was built on.
    void cleanup()
    {
        delete m_db;
        delete m_env;
    }

    // The level is the kind of tree node the window is opened from: 0 project, 1 task group, 2
    // task, -1 no node. The task column counts at level 2 alone and is 0 elsewhere.
    void sendWindowOpenings_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("selected");
        const QStringList all{"Ewa Adamska (ewa@firma.pl)", "Adam Nowak (adam@firma.pl)",
                              "Jan Nowak (jan@firma.pl)"};
        const QStringList members{"Ewa Adamska (ewa@firma.pl)", "Adam Nowak (adam@firma.pl)"};
        QTest::newRow("project node")
            << 0 << 0 << false << "(Wszyscy członkowie projekty)" << members << members;
        QTest::newRow("task group node")
            << 1 << 0 << false << "(Wszyscy członkowie projekty)" << members << members;
        // E1 belongs to the task but not to project 77. Finding Jan Nowak selected thus shows that
        // the list holds all employees and that the selection came from the task.
        QTest::newRow("task with employee")
            << 2 << 900 << false << "(Wszyscy pracownicy)" << all << QStringList{"Jan Nowak (jan@firma.pl)"};
        QTest::newRow("task without employee")
            << 2 << 901 << false << "(Wszyscy pracownicy)" << all << QStringList();
        // the list shows what it showed last time (the project's members)
        QTest::newRow("no node") << -1 << 0 << false << "(Wszyscy pracownicy)" << members << members;
        // Switching to the project's members after a task opening is expected to give an empty
        // list, although 77 was passed to Prepare and has two members.
        QTest::newRow("group by hand after a task")
            << 2 << 900 << true << "(Wszyscy członkowie projekty)" << QStringList() << QStringList();
    }
    // Prepares the same window twice, since what an opening shows can depend on the one before.
    // The first opening fills the list with Ewa and Adam, which is what the "no node" row expects
    // to find still listed and selected under a different group caption.
    void sendWindowOpenings()
    {
        QFETCH(int, level);
        QFETCH(int, task);
        QFETCH(bool, byHand);
        QFETCH(QString, group);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, selected);
        ProgramOptions options;
        TfSendEmail w(*m_db, options, nullptr);
        w.Prepare(SendOpening(0, 77, QString())); // an earlier opening on the project
        // The employee is looked up for a task node and is an empty string for the other levels,
        // so a row cannot pass with an employee it should not have.
        w.Prepare(SendOpening(level, 77, level == 2 ? TaskEmployee(*m_db, task) : QString()));
        // Index 1 is the group of project members. The change handler is called by name after the
        // index is set, in place of a user's choice in the combo box.
        if (byHand) {
            w.fTYPEOFMEMBERSLIST()->setCurrentIndex(1);
            w.fTYPEOFMEMBERSLISTChange();
        }
        QCOMPARE(w.fTYPEOFMEMBERSLIST()->currentText(), group);
        QCOMPARE(captions(w.membersList(), false), listed);
        QCOMPARE(captions(w.membersList(), true), selected);
        QCOMPARE(w.subject()->text(), QString("(wpisz tutaj temat wiadomości)"));
        QCOMPARE(w.body()->toPlainText(), QString("(wpisz tutaj treść wiadomości)"));
        // No kind is chosen after an opening, and the two entries are the EMAIL rows 601 and 602
        // from initTestCase.
        QCOMPARE(w.cbEmailType()->currentIndex(), -1);
        QCOMPARE(w.cbEmailType()->count(), 2);
    }

    // Goes through the three refusals in the order the window checks them: recipients, subject,
    // body. Each step repairs just the fault reported before it, so the next click must reach the
    // next check. Then one message is sent and the window is closed, which is when the SMTP choice
    // is stored.
    void sendWindowNoticesAndSend()
    {
        ScriptedMessenger msg;
        MailClientStub client;
        ProgramOptions options;
        IniFile ini(PlenmarkIniPath());
        QDir().mkpath(m_env->dataFolder());
        TfSendEmail w(*m_db, options, &ini);
        // A task without an employee lists everybody and selects nobody, which the first click on
        // the send button needs.
        w.Prepare(SendOpening(2, 77, QString()));
        w.show();
        // The clicks and the focus checks below need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.sendButton(), Qt::LeftButton);
        QCOMPARE(msg.texts(), QStringList{"Nie wskazano odbiorców."});
        QCOMPARE(msg.calls[0].caption, QString("Uwaga"));
        // After a refusal the focus moves to the control that the notice is about. The same is
        // checked for the subject and the body.
        QCOMPARE(QApplication::focusWidget(), w.membersList());
        // Rows 0 and 2 are Ewa and Jan. Leaving out Adam in the middle shows that the addresses
        // follow the selection and not a range of rows.
        w.membersList()->item(0)->setSelected(true);
        w.membersList()->item(2)->setSelected(true);
        // A space and a tab are not an empty string, yet they must count as a missing subject.
        w.subject()->setText(" \t");
        QTest::mouseClick(w.sendButton(), Qt::LeftButton);
        QCOMPARE(msg.texts().last(), QString("Nie podano tytułu wiadomości."));
        QCOMPARE(QApplication::focusWidget(), w.subject());
        // choosing a kind fills subject and body
        w.cbEmailType()->setCurrentIndex(w.cbEmailType()->findText("Zaproszenie"));
        QCOMPARE(w.subject()->text(), QString("Zaproszenie"));
        QCOMPARE(w.body()->toPlainText(), QString("Zapraszam na spotkanie"));
        w.body()->setPlainText("  ");
        QTest::mouseClick(w.sendButton(), Qt::LeftButton);
        QCOMPARE(msg.texts().last(), QString("Nie podano treści wiadomości."));
        QCOMPARE(QApplication::focusWidget(), w.body());
        // None of the three refused clicks may have started the mail client.
        QVERIFY(!client.called());

        w.body()->setPlainText("Linia 1\nLinia 2");
        QTest::mouseClick(w.cbSendAsSMTP(), Qt::LeftButton);
        // Drops the three earlier notices, so that the check after the click sees just what this
        // send produced.
        msg.clear();
        QTest::mouseClick(w.sendButton(), Qt::LeftButton);
        QVERIFY(msg.calls.isEmpty());
        QCOMPARE(client.field("to"), (QStringList{"ewa@firma.pl", "jan@firma.pl"}));
        // The line feed in the editor's text reaches the client as CR LF.
        QCOMPARE(client.field("body"), QStringList{"Linia 1\r\nLinia 2"});
        QCOMPARE(w.mail().Too, (QStringList{"SMTP:ewa@firma.pl", "SMTP:jan@firma.pl"}));
        QVERIFY(w.isVisible()); // the window stays open
        // Ticking the box and sending do not write the setting yet. It reaches the options and the
        // ini file when Escape closes the window, as the last two checks show.
        QVERIFY(!ini.valueExists("OPTIONS", "cbSendAsSMTP"));
        QTest::keyClick(w.body(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(options.cbSendAsSMTP);
        QCOMPARE(ini.readString("OPTIONS", "cbSendAsSMTP"), QString("1"));
    }

    // Follows one page through choosing, editing, saving, cancelling and leaving. The steps build
    // on each other: each one starts from the text that the step before left in the editor or in
    // row 602, so they cannot be reordered.
    void definitionsPage()
    {
        ScriptedMessenger msg;
        TMessageDefsPage page(*m_db);
        page.show();
        page.Enter();
        // Until a kind is chosen there is no row to save to, so the text is read-only and both
        // buttons are off.
        QVERIFY(page.messageBody()->isReadOnly());
        QVERIFY(!page.saveButton()->isEnabled());
        QVERIFY(!page.cancelButton()->isEnabled());
        QCOMPARE(page.dictionaryButton()->text(), QString("[...]"));
        page.cbEmailType()->setCurrentIndex(page.cbEmailType()->findText("Awaria"));
        QVERIFY(!page.messageBody()->isReadOnly());
        QVERIFY(page.saveButton()->isEnabled());
        QCOMPARE(page.messageBody()->toPlainText(), QString()); // never saved: an empty row from now on
        // The count is read through m_tdb and not through the connection given to the page, so it
        // shows what is in the database itself.
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM EMAILDEFINITIONS WHERE IDEMAIL=602").toInt(), 1);
        // Loading a text into the editor must not count as an edit, or leaving an untouched page
        // would ask about saving.
        QVERIFY(!page.changed());
        // a paste (as with the mouse) counts as an edit
        page.messageBody()->insertPlainText("Serwer nie działa");
        QVERIFY(page.changed());
        QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        QVERIFY(!page.changed());
        QCOMPARE(m_tdb->scalar("SELECT BODY FROM EMAILDEFINITIONS WHERE IDEMAIL=602").toString(),
                 QString("Serwer nie działa"));
        // cancel reloads the stored text
        page.messageBody()->setPlainText("zmiana");
        QTest::mouseClick(page.cancelButton(), Qt::LeftButton);
        QCOMPARE(page.messageBody()->toPlainText(), QString("Serwer nie działa"));
        // leaving with a change asks; "no" keeps the stored text, "yes" saves
        page.messageBody()->setPlainText("druga zmiana");
        // Called directly in place of moving the focus away. No answer has been scripted yet, and
        // the unchanged row below shows that this works as a "no".
        page.messageBodyExit();
        QCOMPARE(msg.texts(),
                 QStringList{"Nie zapisałeś zmian w definicji wiadomości. Czy chcesz ją teraz zapisać?"});
        QCOMPARE(msg.calls[0].caption, QString("Pytanie"));
        QCOMPARE(m_tdb->scalar("SELECT BODY FROM EMAILDEFINITIONS WHERE IDEMAIL=602").toString(),
                 QString("Serwer nie działa"));
        // The refused change is still in the editor and still counts as unsaved. The second exit
        // therefore asks again and now stores "druga zmiana".
        msg.answerAsk(true);
        page.messageBodyExit();
        QCOMPARE(m_tdb->scalar("SELECT BODY FROM EMAILDEFINITIONS WHERE IDEMAIL=602").toString(),
                 QString("druga zmiana"));
        msg.clear();
        page.messageBodyExit();
        QVERIFY(msg.calls.isEmpty()); // nothing changed since
        // at most 1000 characters
        page.messageBody()->setPlainText(QString(1100, u'x'));
        // The text is set by the program and not typed, so the limit has to hold for that way in
        // too: 1100 characters go in and 1000 remain.
        QCOMPARE(page.messageBody()->toPlainText().size(), kMaxDefinitionLength);
    }

    void newsWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        // The server sends CR LF and a line end after the last line. The window must show plain
        // line feeds and no empty line at the end.
        QTest::newRow("news") << "news.txt"
                              << "Nowa wersja\nwkrótce" << QString();
        // An empty name is reported as a disk error and not as a download error, unlike a name
        // that the server does not have.
        QTest::newRow("no file name") << ""
                                      << "" << TNewsClient::DiskError();
        QTest::newRow("not on the server") << "brak.txt"
                                           << "" << TNewsClient::DownloadError();
    }
    void newsWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, status);
        LocalHttpServer server;
        server.route("/news.txt", "Nowa wersja\r\nwkrótce\r\n");
        ProgramOptions options;
        options.newsURL = server.base();
        options.newsFileName = file;
        TfNews w(TfNews::News, options, nullptr, m_env->dataFolder(), QString());
        QCOMPARE(w.windowTitle(), QString("Wiadomości"));
        // The spy must exist before the window is shown, since the download starts by itself after
        // the first paint and the signal could otherwise be missed.
        QSignalSpy done(&w, &TfNews::finished);
        w.show(); // the download starts after the first paint
        // Runs the event loop, which lets the paint and the download happen, and returns as soon
        // as the signal arrives. The 20 seconds are only an upper limit.
        QVERIFY(done.wait(20000));
        QCOMPARE(w.news()->toPlainText(), text);
        QCOMPARE(w.uwagi()->text(), status);
        // The button must come back after a failed download as well as after a good one.
        QVERIFY(w.ok1()->isEnabled());
    }

    // Uses one window twice, first for a full update check and then for a download cut off by the
    // user. The spy and the server are shared by both halves, so what the first half recorded has
    // to be cleared before the second.
    void updateWindowAndClosingDuringDownload()
    {
        LocalHttpServer server;
        server.route("/upgradeinfo.ini", "[VERSION]\nmain=9.0\n[INFORMATION]\ncomment=Zobacz\n");
        ProgramOptions options;
        options.newsURL = server.base();
        QDir().mkpath(m_env->dataFolder());
        IniFile ini(PlenmarkIniPath());
        // The local 2.1 against the published 9.0 gives the headline. Two empty lines and the
        // server's comment follow it, hence the three line feeds in the expected text.
        ini.writeString("VERSION", "main", "2.1");
        TfNews w(TfNews::Update, options, &ini, m_env->dataFolder(), QString());
        QCOMPARE(w.windowTitle(), QString("Sprawdzenie aktualizacji"));
        QSignalSpy done(&w, &TfNews::finished);
        w.show();
        QVERIFY(done.wait(20000));
        QCOMPARE(w.news()->toPlainText(),
                 QString("Jest już nowsza wersja programu o numerze 9.0\n\n\nZobacz"));
        // Hidden so that the next show opens the window again and starts a second download.
        w.hide();

        // a server that never answers: closing the window ends the wait
        LocalHttpServer::Route silent;
        silent.mode = LocalHttpServer::Silent;
        server.route("/upgradeinfo.ini", silent);
        // Filled in by the timer, because the waiting state exists only while done.wait is running
        // and cannot be looked at from the lines after it.
        bool disabledWhileWaiting = false;
        // runs inside the download's own event loop: once the request is out, the user closes
        QTimer watch;
        connect(&watch, &QTimer::timeout, &w, [&] {
            // The timer fires every 10 ms. It does nothing until the request has reached the
            // server, and nothing once the window is closed, so reject runs once and the flag is
            // not overwritten with a later state.
            if (server.requests.isEmpty() || !w.isVisible())
                return;
            disabledWhileWaiting = !w.ok1()->isEnabled() && w.uwagi()->text() == "proszę czekać...";
            w.reject();
        });
        watch.start(10);
        // The request from the first half would otherwise make the timer close the window at once.
        // The timer is already started, but it cannot fire before done.wait runs the event loop.
        server.requests.clear();
        w.show();
        QVERIFY(done.wait(20000));
        QVERIFY(disabledWhileWaiting);
        QVERIFY(!w.isVisible());
        // Closing the window ends the download as a failure, so the signal still comes and the
        // status shows the download error.
        QCOMPARE(w.uwagi()->text(), TNewsClient::DownloadError());
    }

    // Another tip can be shown only if there are at least two. With no file or a single tip the
    // initial text stays, and the button changes nothing.
    void tipWindow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("changes");
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("one tip") << QByteArray("Jedyna porada\n") << false;
        QTest::newRow("three tips") << QByteArray("Pierwsza\nDruga\nTrzecia\n") << true;
    }
    void tipWindow()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, changes);
        QDir().mkpath(m_env->dataFolder());
        // An empty array stands for a missing file, so nothing is written in that row.
        if (!file.isEmpty())
            QVERIFY(WriteAll(m_env->dataFolder() + "/porady.dat", file));
        TfPoradaDnia w(m_env->dataFolder());
        // A fixed seed makes the random choice of tips the same in every run.
        w.setSeed(3);
        QCOMPARE(w.windowTitle(), QString("Porada dnia"));
        w.show();
        const QString first = w.porada()->text();
        QCOMPARE(first != TfPoradaDnia::InitialText(), changes);
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);
        // With three tips the button must give a different one than before, since a repeat would
        // look as if the click had done nothing.
        QCOMPARE(w.porada()->text() != first, changes);
        if (changes)
            QVERIFY(QString(file).split('\n').contains(w.porada()->text()));
    }
};

// The windows need a full QApplication, unlike the two other test programs here, which use the
// guiless macro.
QTEST_MAIN(TestCommWindows)
#include "tst_commwindows.moc"
