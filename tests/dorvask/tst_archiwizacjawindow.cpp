/*
 * Drives the archive window through its real widgets and checks what the user would see and what
 * the scripts would receive. A test sets up its environment and stored settings first, then builds
 * the window, fills fields and clicks a button. Refusals and errors end up in the messenger's
 * recorded calls, whereas the message after a successful start is a real modal box that a timer
 * has to close, because the click does not return before that. Small shell scripts stand in for
 * the backup and restore scripts and leave a record file, which is compared with the expected
 * arguments.
 */
#include "CaptionFit.h"
#include "uArchiwizacja.h"
#include "uSelectSoft.h"

#include "Crypt.h"
#include "ErrorLog.h"
#include "ScriptedMessenger.h"
#include "TestEnv.h"
#include "platform/MachineStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace
{
// Prepares the machine-wide entry from which the window fills its fields. Each value is stored as
// enciphered bytes plus an integer under the same name with an added "s". Call it before the
// window reads its settings, as the tests here do.
void writeOrganizerKey(const QString& location, const QString& user)
{
    MachineStore s(QStringLiteral("SOFTWARE\\Quillbyte\\Plenmark\\DataBase"));
    const QByteArray l = EncipherIt(location.toUtf8(), DefaultEncryptItKey());
    const QByteArray u = EncipherIt(user.toUtf8(), DefaultEncryptItKey());
    // The length is that of the enciphered bytes actually stored, not of the text; the two may
    // differ, and a path with Polish letters is already longer in UTF-8 than in characters.
    s.writeInteger(QStringLiteral("param1s"), int(l.size()));
    s.writeBinary(QStringLiteral("param1"), l);
    s.writeInteger(QStringLiteral("param2s"), int(u.size()));
    s.writeBinary(QStringLiteral("param2"), u);
}

// Acts on the next modal window as soon as it is up.
void onNextModal(std::function<void(QWidget*)> act)
{
    // A modal window blocks the code that opens it, but its own event loop still serves timers. So
    // this must be armed before the click or call that opens the window. The timer polls every 10
    // ms until a modal window turns up, so use it only where one is expected.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before acting, because the action may itself run the event loop, as the file
            // dialog handler does while it waits; another tick would then act twice. Deletion is
            // deferred since the timer is still inside its own signal.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Looks the button up by object name at any depth below the window, so renaming a button in the
// form breaks the tests here. The result is null when no button has that name.
QPushButton* button(QWidget* w, const char* name)
{
    return w->findChild<QPushButton*>(QLatin1String(name));
}

// A stand-in script: writes "arguments|working folder|whether $3 is a file there"
// to `out`, renamed into place so the file appears whole.
void writeStub(const QString& script, const QString& out)
{
    // The path goes into the script as raw bytes between single quotes, so it is encoded the way
    // file names are on disk and must not itself contain a single quote.
    const QByteArray o = QFile::encodeName(out);
    // printf reuses its format for each argument, so an empty one still leaves its bar: the
    // arguments SYSDBA, empty, a.fbk and b.fdb started in /s give "SYSDBA||a.fbk|b.fdb|/s|yes|" if
    // /s/a.fbk exists. The -f test runs in the script's own working folder, which is how a
    // relative $3 gets checked.
    QVERIFY(WriteAll(script, "#!/bin/sh\nf=no; [ -f \"$3\" ] && f=yes\n"
                             "printf '%s|' \"$@\" \"$(pwd)\" \"$f\" > '" +
                                 o + ".part' && mv '" + o + ".part' '" + o + "'\n"));
    // Execute permission lets the file be started directly; read permission is needed too, because
    // the shell opens the script itself.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
}

// Waits for a stub's record: the file appears once, whole.
QByteArray waitForFile(const QString& path)
{
    // Sleeping without serving Qt events is enough here, as the record is written by another
    // process. After a minute the read is tried anyway and the caller's comparison decides the
    // test.
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    return ReadAll(path);
}
} // namespace

// Qt Test runs the private slots in turn; a slot ending in _data only supplies the rows for the
// test whose name it extends. The tests share no members: each one keeps its state in locals, with
// the environment declared before the window so that it is destroyed after it.
class TestArchiwizacjaWindow : public QObject
{
    Q_OBJECT
private slots:
    void startWithOrganizerCode();
    void unknownCodeLeavesFieldsEmpty();
    void startWithTheUsersOwnSettings();
    void selectionChoosesProduct();
    void nothingSelectedEndsProgram();
    void refusalFocusesField_data();
    void refusalFocusesField();
    void backupStartsScript();
    void restoreStartsScriptAfterProposal();
    void scriptThatCannotStartIsAnError_data();
    void scriptThatCannotStartIsAnError();
    void unwritableTargetFolderIsAnError_data();
    void unwritableTargetFolderIsAnError();
    void relativeBackupNameLiesInTheScriptFolder();
    void browseButtonsProposeNames();
    void labelsAreBuddies();
    void checkReportsDamagedBackup();
};

// A known code takes location and user from the machine-wide entry. The user goes into both
// groups, backup and restore, while the password and the restore target stay blank for the user to
// fill in.
void TestArchiwizacjaWindow::startWithOrganizerCode()
{
    TestEnv env;
    ScriptedMessenger msg;
    writeOrganizerKey(QStringLiteral("/srv/firma/plenmark.fdb"), QStringLiteral("SYSDBA"));
    TfArchiwizacja w(QStringLiteral("PK"));
    w.show();
    // Called directly so that the fields are filled when the next line reads them, without waiting
    // for the event loop to deliver the deferred call.
    w.FormShow();
    QCOMPARE(w.field(TField::DBUrl1)->text(), QStringLiteral("/srv/firma/plenmark.fdb"));
    QCOMPARE(w.field(TField::DBUser1)->text(), QStringLiteral("SYSDBA"));
    QCOMPARE(w.field(TField::DBUser2)->text(), QStringLiteral("SYSDBA"));
    QVERIFY(w.field(TField::DBPwd1)->text().isEmpty());
    QVERIFY(w.field(TField::DBUrl2)->text().isEmpty());
    QCOMPARE(w.field(TField::DBPwd1)->echoMode(), QLineEdit::Password);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("labTitle"))->text(),
             QStringLiteral("Archiwizacja bazy danych: Plenmark"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Archiwizacja bazy danych Firebird"));
    // the designed size at least, and every caption whole
    QVERIFY(w.width() >= 873 && w.height() >= 469);
    const QStringList clipped = CaptionFit::Clipped(&w);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    // the deferred first-show handler does not run a second time
    QTest::qWait(20);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("labTitle"))->text(),
             QStringLiteral("Archiwizacja bazy danych: Plenmark"));
    QVERIFY(msg.calls.isEmpty());
}

// Started from the desktop on a workstation with no machine-wide entry: the fields
// come from the organizer's settings of the user.
void TestArchiwizacjaWindow::startWithTheUsersOwnSettings()
{
    TestEnv env;
    ScriptedMessenger msg;
    // The test stores no machine-wide entry, so this file is the only source of values it
    // provides. It has to exist before the window loads its settings.
    QVERIFY(WriteAll(env.dataFolder() + QStringLiteral("/plenmark.ini"),
                     "[DATABASE]\nlokalizacja=/home/ja/Plenmark/baza.fdb\nuzytkownik=ANNA\n"));
    TfArchiwizacja w(QStringLiteral("PK"));
    w.show();
    w.FormShow();
    QCOMPARE(w.field(TField::DBUrl1)->text(), QStringLiteral("/home/ja/Plenmark/baza.fdb"));
    QCOMPARE(w.field(TField::DBUser1)->text(), QStringLiteral("ANNA"));
    QCOMPARE(w.field(TField::DBUser2)->text(), QStringLiteral("ANNA"));
    QVERIFY(w.field(TField::DBPwd1)->text().isEmpty());
    QVERIFY(msg.calls.isEmpty());
}

// Codes are matched with regard to case: "pk" is not "PK". The machine-wide entry is written on
// purpose, so empty fields mean that the code was not recognised and not that there was nothing to
// read. The window stays open, unlike when no program is chosen at all.
void TestArchiwizacjaWindow::unknownCodeLeavesFieldsEmpty()
{
    TestEnv env;
    ScriptedMessenger msg;
    writeOrganizerKey(QStringLiteral("/srv/firma/plenmark.fdb"), QStringLiteral("SYSDBA"));
    TfArchiwizacja w(QStringLiteral("pk"));
    w.FormShow();
    QVERIFY(w.field(TField::DBUrl1)->text().isEmpty());
    QVERIFY(w.field(TField::DBUser1)->text().isEmpty());
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("labTitle"))->text(),
             QStringLiteral("Archiwizacja bazy danych: "));
    QVERIFY(!w.ending());
}

// An empty code makes FormShow open the selection dialog and wait for it. The choice made there
// then works like a code given at the start, including the filling of the fields from the stored
// entry.
void TestArchiwizacjaWindow::selectionChoosesProduct()
{
    TestEnv env;
    ScriptedMessenger msg;
    writeOrganizerKey(QStringLiteral("/srv/firma/plenmark.fdb"), QStringLiteral("ADAM"));
    TfArchiwizacja w{QString()};
    QStringList offered;
    // Capturing the list by reference works because FormShow does not return until the dialog has
    // closed, so the list outlives the handler.
    onNextModal([&offered](QWidget* d) {
        auto* select = qobject_cast<TfSelectSoft*>(d);
        QVERIFY(select);
        QCOMPARE(select->windowTitle(), QStringLiteral("Wybierz program"));
        // Nothing is preselected; the user has to make a choice rather than confirm a default.
        QCOMPARE(select->cbSoft()->currentIndex(), -1);
        for (int i = 0; i < select->cbSoft()->count(); ++i)
            offered << select->cbSoft()->itemText(i);
        select->cbSoft()->setCurrentIndex(1);
        // Return pressed in the combo box must be enough to confirm the dialog; otherwise FormShow
        // below would keep waiting.
        QTest::keyClick(select->cbSoft(), Qt::Key_Return);
    });
    w.FormShow();
    // The order matters as well as the names: index 1 chosen above is the second entry and has to
    // yield the code PK.
    QCOMPARE(offered, QStringList({"Tarnvale", "Plenmark", "Quorsy", "Elbrin", "Mossgar"}));
    QCOMPARE(w.productCode(), QStringLiteral("PK"));
    QCOMPARE(w.field(TField::DBUser2)->text(), QStringLiteral("ADAM"));
    QVERIFY(msg.calls.isEmpty());
}

void TestArchiwizacjaWindow::nothingSelectedEndsProgram()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfArchiwizacja w{QString()};
    // Shown first, so that the final visibility check proves the window was hidden and not merely
    // never shown.
    w.show();
    // Closing the dialog without a choice leaves the code empty, which FormShow answers with one
    // error notice before it ends the program.
    onNextModal([](QWidget* d) { d->close(); });
    w.FormShow();
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Błąd"));
    QCOMPARE(
        msg.calls[0].text,
        QStringLiteral("Na wskazano programu dla którego wykonać archiwizację. Program zostanie zamknięty."));
    QVERIFY(w.ending());
    QVERIFY(!w.isVisible());
}

void TestArchiwizacjaWindow::refusalFocusesField_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QStringList>("values"); // the four fields of the command, in check order
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");
    // With all four fields empty only the first one in check order is reported, so a click gives
    // one message at a time. Each later row fills the fields checked before the one it is about.
    QTest::newRow("backup: database") << false << QStringList{"", "", "", ""} << "editDBUrl1"
                                      << "Nie wprowadzono ścieżki do bazy danych. Popraw pole.";
    QTest::newRow("backup: password")
        << false << QStringList{"/d/b.fdb", "SYSDBA", "", "/k/a.fbk"} << "editDBPwd1"
        << "Nie podano hasła do bazy danych. Popraw pole.";
    // The made-up database path passes and only the archive's extension is refused, which shows
    // that a backup does not require the database file to be found first.
    QTest::newRow("backup: archive name")
        << false << QStringList{"/d/b.fdb", "SYSDBA", "x", "/k/a.fdb"} << "editDBBakDir1"
        << "Niepoprawna nazwa pliku archiwum. Plik musi posiadać rozszerzenie .fbk";
    // The restore order starts with the archive. Its extension is right here, so the refusal comes
    // from the file not being there.
    QTest::newRow("restore: archive missing")
        << true << QStringList{"/nie/ma.fbk", "SYSDBA", "x", "/d/n.fdb"} << "editDBBakDir2"
        << "Wskazane archiwum nie istnieje. Wprowadź poprawną nazwę archiwum.";
}

void TestArchiwizacjaWindow::refusalFocusesField()
{
    QFETCH(bool, restore);
    QFETCH(QStringList, values);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    TestEnv env;
    ScriptedMessenger msg;
    TfArchiwizacja w(QStringLiteral("XX"));
    w.setScriptFolder(env.root());
    w.show();
    // QApplication::focusWidget() answers only for an active window. Without waiting and
    // activating, it could be null when the focus is checked below.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    // The same four positions serve both commands: for a backup database, user, password, archive;
    // for a restore archive, user, password, new database. The index into the row's values depends
    // on this order.
    const QList<TField> fields =
        restore ? QList<TField>{TField::DBBakDir2, TField::DBUser2, TField::DBPwd2, TField::DBUrl2}
                : QList<TField>{TField::DBUrl1, TField::DBUser1, TField::DBPwd1, TField::DBBakDir1};
    // Done once the window is up, so the row's values replace whatever the first show put into the
    // fields.
    for (int i = 0; i < 4; ++i)
        w.field(fields[i])->setText(values[i]);
    QSignalSpy started(&w, &TfArchiwizacja::scriptStarted);
    QTest::mouseClick(button(&w, restore ? "SpeedButton2" : "SBArchiwizacja"), Qt::LeftButton);
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Błąd"));
    QCOMPARE(msg.calls[0].text, message);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(started.count(), 0);
    // A refusal must leave the input as typed, so the user corrects one field instead of entering
    // everything again.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.field(fields[i])->text(), values[i]);
}

void TestArchiwizacjaWindow::backupStartsScript()
{
    TestEnv env;
    ScriptedMessenger msg;
    const QString out = env.root() + QStringLiteral("/args.txt");
    // Unlike writeStub, this script also records ISC_PASSWORD, the environment variable from which
    // Firebird's tools take the password. That makes it visible which way the password travels.
    QVERIFY(WriteAll(env.root() + QStringLiteral("/doBackup.sh"),
                     "#!/bin/sh\nprintf '%s|' \"$@\" \"$ISC_PASSWORD\" > '" + QFile::encodeName(out) +
                         ".part' && mv '" + QFile::encodeName(out) + ".part' '" + QFile::encodeName(out) +
                         "'\n"));
    QFile::setPermissions(env.root() + QStringLiteral("/doBackup.sh"), QFile::ReadOwner | QFile::ExeOwner);

    TfArchiwizacja w(QStringLiteral("PK"));
    w.setScriptFolder(env.root());
    w.show();
    w.FormShow();
    // keyClicks adds to the text already in a field. The result is right only because no settings
    // were stored in this test and the fields start empty.
    QTest::keyClicks(w.field(TField::DBUrl1), QStringLiteral("/srv/dane/baza.fdb"));
    QTest::keyClicks(w.field(TField::DBUser1), QStringLiteral("SYSDBA"));
    QTest::keyClicks(w.field(TField::DBPwd1), QStringLiteral("quernpike"));
    const QString backup = env.root() + QStringLiteral("/archiwum_baza.fbk");
    QTest::keyClicks(w.field(TField::DBBakDir1), backup);
    QString shown;
    // Armed before the click, since the information box holds the click until it is accepted.
    onNextModal([&shown](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QVERIFY(box);
        shown = box->windowTitle() + u'|' + box->text();
        QCOMPARE(box->icon(), QMessageBox::Information);
        box->accept();
    });
    QTest::mouseClick(button(&w, "SBArchiwizacja"), Qt::LeftButton);
    QCOMPARE(shown,
             QStringLiteral("Informacja|Po zakończeniu kopia bazy zostanie zapisana w pliku: ") + backup);
    QVERIFY(msg.calls.isEmpty());
    // the stub renames its output into place, so the file appears whole
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(out) && !deadline.hasExpired())
        QThread::msleep(20);
    // The bar pair after the user is an empty second argument; the password arrives only through
    // the environment, as the last value. Database and archive are the third and fourth arguments.
    QCOMPARE(ReadAll(out), "SYSDBA||/srv/dane/baza.fdb|" + backup.toUtf8() + "|quernpike|");
}

void TestArchiwizacjaWindow::restoreStartsScriptAfterProposal()
{
    TestEnv env;
    ScriptedMessenger msg;
    const QString backup = env.root() + QStringLiteral("/kopie/archiwum_plenmark.fbk");
    QVERIFY(WriteAll(backup, "kopia"));
    const QString out = env.root() + QStringLiteral("/args.txt");
    writeStub(env.root() + QStringLiteral("/doRestore.sh"), out);
    TfArchiwizacja w(QStringLiteral("PK"));
    w.setScriptFolder(env.root());
    w.show();
    w.FormShow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    // The proposal takes server and folder from this field of the backup group, so it must be set
    // before the archive field is left.
    w.field(TField::DBUrl1)->setText(QStringLiteral("serwer:/srv/dane/plenmark.fdb"));
    // Real focus and a real Tab are needed, because it is leaving the field that triggers the
    // proposal; setText alone would not move the focus.
    w.field(TField::DBBakDir2)->setFocus();
    QTest::keyClicks(w.field(TField::DBBakDir2), backup);
    QTest::keyClick(w.field(TField::DBBakDir2), Qt::Key_Tab); // leaving the field proposes the target
    QCOMPARE(w.field(TField::DBUrl2)->text(), QStringLiteral("serwer:/srv/dane/odtworzone_plenmark.fdb"));
    w.field(TField::DBUser2)->setText(QStringLiteral("SYSDBA"));
    w.field(TField::DBPwd2)->setText(QStringLiteral("x"));
    QSignalSpy started(&w, &TfArchiwizacja::scriptStarted);
    QString shown;
    onNextModal([&shown](QWidget* d) {
        shown = qobject_cast<QMessageBox*>(d)->text();
        qobject_cast<QDialog*>(d)->accept();
    });
    QTest::mouseClick(button(&w, "SpeedButton2"), Qt::LeftButton);
    QCOMPARE(started.count(), 1);
    QCOMPARE(shown, QStringLiteral("Po zakończeniu wskaż w programie nową bazę danych: "
                                   "serwer:/srv/dane/odtworzone_plenmark.fdb"));
    // No refusal is expected although the target lies on a host called serwer. Compare the local
    // targets in unwritableTargetFolderIsAnError, whose folders are checked before the start.
    QVERIFY(msg.calls.isEmpty());
    // The last two values show that the script was started in its own folder and that the archive
    // could be found from there.
    QCOMPARE(
        waitForFile(out),
        ("SYSDBA||" + backup + "|serwer:/srv/dane/odtworzone_plenmark.fdb|" + env.root() + "|yes|").toUtf8());
}

// A script that cannot be started is an error notice, never the message that the
// copy is on its way.
void TestArchiwizacjaWindow::scriptThatCannotStartIsAnError_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("present"); // there, but not executable
    QTest::addColumn<QString>("reason");
    // The reason is only the end of the expected text; the test puts the fixed beginning and the
    // script's full path in front of it.
    QTest::newRow("backup, missing") << false << false << ": plik nie istnieje.";
    QTest::newRow("backup, not executable") << false << true << ": plik nie jest wykonywalny.";
    QTest::newRow("restore, missing") << true << false << ": plik nie istnieje.";
    QTest::newRow("restore, not executable") << true << true << ": plik nie jest wykonywalny.";
}

void TestArchiwizacjaWindow::scriptThatCannotStartIsAnError()
{
    QFETCH(bool, restore);
    QFETCH(bool, present);
    QFETCH(QString, reason);
    TestEnv env;
    ScriptedMessenger msg;
    const QString script =
        env.root() + (restore ? QStringLiteral("/doRestore.sh") : QStringLiteral("/doBackup.sh"));
    // No execute permission is set here, which is the case to be tested. If the script ran all the
    // same, it would leave a file called "started" in its working folder, and the test looks for
    // that at the end.
    if (present)
        QVERIFY(WriteAll(script, "#!/bin/sh\ntouch started\n"));
    const QString backup = env.root() + QStringLiteral("/archiwum_baza.fbk");
    // A missing archive would be refused before the script is even considered, so the restore rows
    // need a real file.
    if (restore)
        QVERIFY(WriteAll(backup, "kopia"));
    TfArchiwizacja w(QStringLiteral("XX"));
    w.setScriptFolder(env.root());
    w.show();
    w.FormShow();
    const QList<TField> fields =
        restore ? QList<TField>{TField::DBBakDir2, TField::DBUser2, TField::DBPwd2, TField::DBUrl2}
                : QList<TField>{TField::DBUrl1, TField::DBUser1, TField::DBPwd1, TField::DBBakDir1};
    // The new file is placed in the test's own root, a folder that can be written to, so that the
    // script is the only obstacle left.
    const QStringList values = restore ? QStringList{backup, "SYSDBA", "x", env.root() + "/nowa.fdb"}
                                       : QStringList{"/d/baza.fdb", "SYSDBA", "x", env.root() + "/nowe.fbk"};
    for (int i = 0; i < 4; ++i)
        w.field(fields[i])->setText(values[i]);
    QSignalSpy started(&w, &TfArchiwizacja::scriptStarted);
    // any other window that comes up is noted and closed
    QStringList boxes;
    // onNextModal does not fit here, as no window is expected and it would go on polling after the
    // test. This timer is stopped after the click; until then it keeps an unexpected box from
    // blocking the click for good and records its text for the failure message.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
    });
    watch.start(10);
    QTest::mouseClick(button(&w, restore ? "SpeedButton2" : "SBArchiwizacja"), Qt::LeftButton);
    watch.stop();
    // Exactly one notice, naming the full path of the script, and no box that announces a copy.
    // The scriptStarted signal must stay silent too.
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].kind, QStringLiteral("info"));
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Błąd"));
    QCOMPARE(msg.calls[0].text, QStringLiteral("Nie można uruchomić skryptu ") + script + reason);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
    QCOMPARE(started.count(), 0);
    QVERIFY(!QFileInfo::exists(env.root() + QStringLiteral("/started")));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.field(fields[i])->text(), values[i]);
}

void TestArchiwizacjaWindow::unwritableTargetFolderIsAnError_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("target"); // below the test's root
    // The folder "brak" is never created, while "plik" is an ordinary file, so nothing can be
    // placed below it. Both cases lead to the same wording.
    QTest::newRow("backup, folder missing") << false << "/brak/nowe.fbk";
    QTest::newRow("backup, below a file") << false << "/plik/nowe.fbk";
    QTest::newRow("restore, folder missing") << true << "/brak/nowa.fdb";
    QTest::newRow("restore, below a file") << true << "/plik/nowa.fdb";
}

// A target folder that cannot take the new file is an error before anything starts:
// the notice and a line in the error log, never the message that the work is on its
// way, the focus in the field.
void TestArchiwizacjaWindow::unwritableTargetFolderIsAnError()
{
    QFETCH(bool, restore);
    QFETCH(QString, target);
    TestEnv env;
    ScriptedMessenger msg;
    const QString out = env.root() + QStringLiteral("/args.txt");
    // Both scripts are present and executable, so the target folder alone can stop the command.
    // Had one run, it would have left its record in args.txt.
    writeStub(env.root() + QStringLiteral("/doBackup.sh"), out);
    writeStub(env.root() + QStringLiteral("/doRestore.sh"), out);
    QVERIFY(WriteAll(env.root() + QStringLiteral("/plik"), "zwykły plik"));
    const QString backup = env.root() + QStringLiteral("/archiwum_baza.fbk");
    QVERIFY(WriteAll(backup, "kopia"));
    TfArchiwizacja w(QStringLiteral("XX"));
    w.setScriptFolder(env.root());
    w.show();
    w.FormShow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    const QString path = env.root() + target;
    const QList<TField> fields =
        restore ? QList<TField>{TField::DBBakDir2, TField::DBUser2, TField::DBPwd2, TField::DBUrl2}
                : QList<TField>{TField::DBUrl1, TField::DBUser1, TField::DBPwd1, TField::DBBakDir1};
    const QStringList values =
        restore ? QStringList{backup, "SYSDBA", "x", path} : QStringList{"/d/baza.fdb", "SYSDBA", "x", path};
    for (int i = 0; i < 4; ++i)
        w.field(fields[i])->setText(values[i]);
    QSignalSpy started(&w, &TfArchiwizacja::scriptStarted);
    QStringList boxes;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
    });
    watch.start(10);
    QTest::mouseClick(button(&w, restore ? "SpeedButton2" : "SBArchiwizacja"), Qt::LeftButton);
    watch.stop();
    // Worked out from the path text alone: for a target of /plik/nowe.fbk below the root it gives
    // the path of "plik", even though that is a file and no folder.
    const QString folder = QFileInfo(path).absolutePath();
    const QString text =
        restore
            ? QStringLiteral("Nie można odtworzyć bazy danych: folder %1 nie istnieje lub nie można w nim "
                             "zapisywać. Nowa baza danych nie została utworzona.")
                  .arg(folder)
            : QStringLiteral("Nie można utworzyć archiwum: folder %1 nie istnieje lub nie można w nim "
                             "zapisywać. Kopia bazy danych nie została utworzona.")
                  .arg(folder);
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Błąd"));
    QCOMPARE(msg.calls[0].text, text);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
    QCOMPARE(started.count(), 0);
    QVERIFY(ReadAll(ErrorLogPath()).contains(text.toUtf8()));
    // Position 3 is the file to be created in both orders: the archive for a backup, the new
    // database for a restore.
    QCOMPARE(QApplication::focusWidget(), w.field(fields[3]));
    QVERIFY(!QFileInfo::exists(out));
}

// A relative backup name is checked where the script runs, and the script finds
// the same file under the same name.
void TestArchiwizacjaWindow::relativeBackupNameLiesInTheScriptFolder()
{
    TestEnv env;
    ScriptedMessenger msg;
    const QString folder = env.root() + QStringLiteral("/archiwizacja");
    // The archive lies below the script folder and not in the root, so the relative name used
    // further down leads to it only when resolved against the script folder.
    QVERIFY(WriteAll(folder + QStringLiteral("/kopie/archiwum_baza.fbk"), "kopia"));
    const QString out = env.root() + QStringLiteral("/args.txt");
    writeStub(folder + QStringLiteral("/doRestore.sh"), out);
    TfArchiwizacja w(QStringLiteral("XX"));
    w.setScriptFolder(folder);
    w.show();
    w.FormShow();
    w.field(TField::DBBakDir2)->setText(QStringLiteral("kopie/archiwum_baza.fbk"));
    w.field(TField::DBUser2)->setText(QStringLiteral("SYSDBA"));
    w.field(TField::DBPwd2)->setText(QStringLiteral("x"));
    const QString target = env.root() + QStringLiteral("/nowa.fdb");
    w.field(TField::DBUrl2)->setText(target);
    QString shown;
    onNextModal([&shown](QWidget* d) {
        shown = qobject_cast<QMessageBox*>(d)->text();
        qobject_cast<QDialog*>(d)->accept();
    });
    QTest::mouseClick(button(&w, "SpeedButton2"), Qt::LeftButton);
    QVERIFY(msg.calls.isEmpty());
    QCOMPARE(shown, QStringLiteral("Po zakończeniu wskaż w programie nową bazę danych: ") + target);
    // The name reaches the script unchanged and still relative; "yes" confirms that it leads to
    // the file from the working folder recorded just before it.
    QCOMPARE(waitForFile(out),
             ("SYSDBA||kopie/archiwum_baza.fbk|" + target + "|" + folder + "|yes|").toUtf8());
}

void TestArchiwizacjaWindow::browseButtonsProposeNames()
{
    TestEnv env;
    ScriptedMessenger msg;
    const QString folder = env.root() + QStringLiteral("/kopie");
    QVERIFY(WriteAll(folder + QStringLiteral("/archiwum_firma.fbk"), "kopia"));
    TfArchiwizacja w(QStringLiteral("PK"));
    w.show();
    w.FormShow();
    // All proposals below are derived from this path: firma.fdb becomes archiwum_firma.fbk for the
    // backup and odtworzone_firma.fdb for the restored database.
    w.field(TField::DBUrl1)->setText(QStringLiteral("serwer:/srv/dane/firma.fdb"));

    // the backup dialog proposes a name until one has been chosen
    QString title, proposed;
    // Arms the handler for the next file dialog and returns at once. The file name is therefore
    // captured by copy, while title and proposal are written into variables of the test. An empty
    // name accepts whatever the dialog proposes.
    auto choose = [&](const QString& file) {
        onNextModal([&, file](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            // Some other window is closed so that the click can return; the comparisons after it
            // then fail because title and proposal were not updated.
            if (!dialog) {
                d->close();
                return;
            }
            title = dialog->windowTitle();
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            if (!file.isEmpty()) {
                // typed into the dialog's name field, as a user does
                // (the checks after the click tell when this did not take)
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(file);
                (void)QTest::qWaitFor([&] { return dialog->selectedFiles().value(0) == file; }, 5000);
            }
            // the name as typed, without the dialog's own file checks
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
    };
    choose(folder + QStringLiteral("/wtorek.fbk"));
    QTest::mouseClick(button(&w, "SpeedButton1"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Wskaż lokalizację pliku archiwum"));
    QCOMPARE(proposed, QStringLiteral("archiwum_firma.fbk"));
    QCOMPARE(w.field(TField::DBBakDir1)->text(), folder + QStringLiteral("/wtorek.fbk"));
    // The second time the dialog is accepted unchanged, which shows that the name chosen before
    // takes the place of the derived one.
    choose(QString());
    QTest::mouseClick(button(&w, "SpeedButton1"), Qt::LeftButton);
    QCOMPARE(proposed, QStringLiteral("wtorek.fbk"));

    // choosing a backup to restore proposes the new database beside the old one
    choose(folder + QStringLiteral("/archiwum_firma.fbk"));
    // Here choosing the file is enough to fill in the restore target; no Tab out of the field is
    // needed as it is when the name is typed.
    QTest::mouseClick(button(&w, "SpeedButton4"), Qt::LeftButton);
    QCOMPARE(w.field(TField::DBBakDir2)->text(), folder + QStringLiteral("/archiwum_firma.fbk"));
    QCOMPARE(w.field(TField::DBUrl2)->text(), QStringLiteral("serwer:/srv/dane/odtworzone_firma.fdb"));
    QVERIFY(msg.calls.isEmpty());
}

void TestArchiwizacjaWindow::labelsAreBuddies()
{
    TestEnv env;
    TfArchiwizacja w(QStringLiteral("PK"));
    // The total of 8 and the search below work together: eight labels with a buddy, and at least
    // one for each of the eight fields, leave exactly one label per field.
    int buddies = 0;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->buddy())
            ++buddies;
    // four fields a group; the "domyślnie:" notes describe, they do not name
    QCOMPARE(buddies, 8);
    for (TField f : {TField::DBUrl1, TField::DBUser1, TField::DBPwd1, TField::DBBakDir1, TField::DBBakDir2,
                     TField::DBUser2, TField::DBPwd2, TField::DBUrl2}) {
        bool found = false;
        for (QLabel* l : w.findChildren<QLabel*>())
            found = found || l->buddy() == w.field(f);
        QVERIFY2(found, qPrintable(w.field(f)->objectName()));
    }
    // each field's accessible name is its caption, the note its description
    const QList<std::tuple<TField, QString, QString>> names = {
        {TField::DBUrl1, QStringLiteral("Ścieżka do bazy danych"), QString()},
        {TField::DBUser1, QStringLiteral("Użytkownik"), QStringLiteral("domyślnie: SYSDBA")},
        {TField::DBPwd1, QStringLiteral("Hasło"), QStringLiteral("domyślnie: quernpike")},
        {TField::DBBakDir1, QStringLiteral("Położenie i nazwa archiwum"), QString()},
        {TField::DBBakDir2, QStringLiteral("Położenie i nazwa archiwum"), QString()},
        {TField::DBUser2, QStringLiteral("Użytkownik"), QStringLiteral("domyślnie: SYSDBA")},
        {TField::DBPwd2, QStringLiteral("Hasło"), QStringLiteral("domyślnie: quernpike")},
        {TField::DBUrl2, QStringLiteral("Ścieżka do bazy danych"), QString()},
    };
    for (const auto& [f, name, description] : names) {
        QCOMPARE(w.field(f)->accessibleName(), name);
        QCOMPARE(w.field(f)->accessibleDescription(), description);
    }
}

// "Sprawdź kopię" with the shipped script on a file that is no backup: refused like a
// restore while a field is missing, then reported damaged without blocking the window.
void TestArchiwizacjaWindow::checkReportsDamagedBackup()
{
    TestEnv env;
    ScriptedMessenger msg;
    const QString backup = env.root() + QStringLiteral("/zepsuta.fbk");
    // The file exists, is not empty and has the right extension, so it passes the field checks and
    // is only found to be damaged when its content is read.
    QVERIFY(WriteAll(backup, QByteArray(4096, 'x')));
    TfArchiwizacja w(QStringLiteral("PK"));
    w.setScriptFolder(TestEnv::binDir() + QStringLiteral("/archiwizacja"));
    w.show();
    w.FormShow();
    QPushButton* check = button(&w, "SBSprawdzKopie");
    QVERIFY(check);
    // The first click comes with all restore fields empty; the archive is first in the check order
    // and is the one reported.
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Błąd"));
    QCOMPARE(msg.calls[0].text, QStringLiteral("Nie wprowadzono ścieżki i nazwy archiwum. Popraw pole."));
    // Retried for a while instead of checked once, as the focus may arrive only after further
    // events have been handled.
    QTRY_VERIFY(w.field(TField::DBBakDir2)->hasFocus());

    w.field(TField::DBBakDir2)->setText(backup);
    w.field(TField::DBUser2)->setText(QStringLiteral("SYSDBA"));
    w.field(TField::DBPwd2)->setText(QStringLiteral("quernpike"));
    // Set up before the click so that the signal cannot be missed. Waiting on it runs the event
    // loop, which the check needs in order to report back.
    QSignalSpy finished(&w, &TfArchiwizacja::checkFinished);
    QTest::mouseClick(check, Qt::LeftButton);
    // The button stays disabled while the check runs, so a second check cannot be started on top
    // of the first; it is enabled again after the result.
    QVERIFY(!check->isEnabled());
    QVERIFY(finished.wait(120000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    const QString message = finished.at(0).at(1).toString();
    // Only the beginning and the end of the message are fixed. The part between them describes the
    // damage and is left open; the end names the log, which is the archive's path with
    // ".check.log" added.
    QVERIFY2(message.startsWith(QStringLiteral("Kopia bazy danych jest uszkodzona: ")), qPrintable(message));
    QVERIFY2(
        message.endsWith(QStringLiteral(". Szczegóły w pliku: ") + backup + QStringLiteral(".check.log")),
        qPrintable(message));
    // Two in all: the refusal from the first click and this result. The notice carries the same
    // text as the signal.
    QCOMPARE(msg.calls.size(), 2);
    QCOMPARE(msg.calls[1].caption, QStringLiteral("Błąd"));
    QCOMPARE(msg.calls[1].text, message);
    QVERIFY(check->isEnabled());
    // only the file itself and the check's log: nothing restored beside it
    QCOMPARE(QDir(env.root()).entryList({QStringLiteral("*.fdb")}, QDir::Files), QStringList());
}

// Supplies a main function with a QApplication, which the widgets need. The generated moc code is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestArchiwizacjaWindow)
#include "tst_archiwizacjawindow.moc"
