/*
 * Drives the login dialog with simulated keys against a real test database. One rights object and
 * one open database serve the whole run, while each test builds its own dialog, whose login
 * function forwards to the shared rights object. The tests follow what a user sees: hints and
 * labels, recovery after a wrong password, closing after three failures, the Escape key and the
 * reset on showing again.
 */
#include "DataBase.h"
#include "InstallationSettings.h"
#include "LoginDialog.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestLogin : public QObject
{
    Q_OBJECT
private:
    // Created in initTestCase and deleted in reverse order, because m_rights works on *m_db and
    // m_db is attached to the database of m_tdb.
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    TUserRightsFactory* m_rights = nullptr;

    // The caller owns the dialog. Its login function captures this and reads m_rights at the time
    // of the call, so the fixture has to outlive the dialog.
    TfLogin* makeDialog()
    {
        auto* d = new TfLogin;
        d->setLoginFunction(
            [this](const QString& u, const QString& p, bool* e) { return m_rights->LogIn(u, p, e); });
        d->setPasswordHint(InitialAdminPassword());
        return d;
    }
    // Types user and password and presses Enter in the password field.
    static void attempt(TfLogin* d, const QString& user, const QString& password)
    {
        // A failed attempt leaves the user name in place, so it is cleared first. The password
        // field needs no clearing, since the dialog empties it after a failure.
        d->userEdit()->clear();
        QTest::keyClicks(d->userEdit(), user);
        QTest::keyClicks(d->passwordEdit(), password);
        QTest::keyClick(d->passwordEdit(), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        m_env = new TestEnv;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        m_rights = new TUserRightsFactory(*m_db);
    }
    void cleanupTestCase()
    {
        delete m_rights;
        delete m_db;
        delete m_tdb;
        delete m_env;
    }

    void looksAsDesigned()
    {
        std::unique_ptr<TfLogin> d(makeDialog());
        d->setHintsVisible(true);
        d->show();
        QCOMPARE(d->windowTitle(), QString("Plenmark"));
        QCOMPARE(d->userEdit()->maxLength(), 20);
        QCOMPARE(d->passwordEdit()->echoMode(), QLineEdit::Password);
        // The error text is already set while its label is hidden; a failed login just has to show
        // it.
        QVERIFY(d->errorLabel()->isHidden());
        QCOMPARE(d->errorLabel()->text(), QString("Nie poprawny login lub hasło"));
        QCOMPARE(d->findChild<QLabel*>("lHintUser")->text(), QString("domyślnie: admin"));
        QVERIFY(d->findChild<QLabel*>("lHintPassword")->text().endsWith(InitialAdminPassword()));
        // isVisible is true only when the parents are shown too, so these checks need the show()
        // above.
        QVERIFY(d->findChild<QLabel*>("lHintUser")->isVisible());
        d->setHintsVisible(false);
        QVERIFY(!d->findChild<QLabel*>("lHintUser")->isVisible());
        QCOMPARE(d->findChild<QPushButton*>("BitBtn1")->text(), QString("    &OK       "));
        QCOMPARE(d->findChild<QCheckBox*>("cbPomin")->text(), QString("Pomiń sprawdzanie terminarza"));
    }

    void successAfterAFailure()
    {
        std::unique_ptr<TfLogin> d(makeDialog());
        d->show();
        attempt(d.get(), "admin", "zle");
        QVERIFY(d->isVisible());
        QVERIFY(d->errorLabel()->isVisible());
        QVERIFY(d->passwordEdit()->text().isEmpty());
        // The refused name stays but is selected, so typing replaces it.
        QCOMPARE(d->userEdit()->selectedText(), QString("admin"));
        QTest::keyClick(d->passwordEdit(), Qt::Key_A); // any key hides the error
        QVERIFY(d->errorLabel()->isHidden());
        // The key that hid the error also typed an "a", which would otherwise stand in front of
        // the right password.
        d->passwordEdit()->clear();
        QTest::keyClicks(d->passwordEdit(), InitialAdminPassword());
        QTest::keyClick(d->passwordEdit(), Qt::Key_Return);
        QVERIFY(d->Successful());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(m_rights->DisplayName(), QString("Administrator"));
    }

    // The count doesn't depend on the name: "admin", an empty field and "jan" add up to three. The
    // dialog is still open at 2 and closes as rejected at 3.
    void threeFailuresClose()
    {
        std::unique_ptr<TfLogin> d(makeDialog());
        d->show();
        attempt(d.get(), "admin", "a");
        attempt(d.get(), "", "b"); // an empty field counts as a failure too
        QVERIFY(d->isVisible());
        QCOMPARE(d->Failures(), 2);
        attempt(d.get(), "jan", "c");
        QVERIFY(!d->isVisible());
        QVERIFY(!d->Successful());
        QCOMPARE(d->result(), int(QDialog::Rejected));
    }

    // Escape in the password field leaves the dialog open; the same key in the user field closes
    // it without a login.
    void escapeOnlyInUserField()
    {
        std::unique_ptr<TfLogin> d(makeDialog());
        d->show();
        QTest::keyClick(d->passwordEdit(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QTest::keyClick(d->userEdit(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QVERIFY(!d->Successful());
    }

    // Hiding and showing the same dialog starts afresh: the one failure goes back to 0, and the
    // name and the error disappear.
    void showingAgainResets()
    {
        std::unique_ptr<TfLogin> d(makeDialog());
        d->show();
        attempt(d.get(), "admin", "zle");
        d->hide();
        d->show();
        QCOMPARE(d->Failures(), 0);
        QVERIFY(d->userEdit()->text().isEmpty());
        QVERIFY(d->errorLabel()->isHidden());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
