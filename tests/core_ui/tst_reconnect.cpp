// The main window's "Odnów połączenie z bazą danych" after the Firebird server on
// 127.0.0.1 restarted: the user stays logged in, the page shown is read again on the
// new attachment and the commands work. The test restarts the shared test server, so
// ctest runs it alone (RUN_SERIAL).
#include "ConnectionConfig.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "Organizer.h"
#include "PeopleModule.h"
#include "PersonnelPage.h"
#include "ScriptedMessenger.h"
#include "SqlScript.h"
#include "TablePageDispatcher.h"
#include "TablePages.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "platform/DataFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestReconnect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { SetNoMoreSettingsWrites(false); }
    void pageReadAgainAfterServerRestart();
};

void TestReconnect::initTestCase()
{
    SetProgramFolder(TestEnv::binDir());
    QString why;
    if (!TestServer::available(&why))
        QSKIP(qPrintable(why));
}

void TestReconnect::pageReadAgainAfterServerRestart()
{
    TestEnv env;
    ScriptedMessenger msg;
    std::unique_ptr<TestDatabase> tdb(TestDatabase::onServer());
    QVERIFY2(tdb->ok(), qPrintable(tdb->error()));
    QVERIFY(tdb->exec(
        {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowalski','N')"}));
    {
        IniFile ini(PlenmarkIniPath());
        SaveConnectionConfig(ini, {tdb->location(), tdb->user(), tdb->password()});
    }
    TOrganizer root{QStringLiteral("/opt/plenmark")};
    TfMain& main = root.main();
    // the login window: the built-in administrator
    QTimer login;
    connect(&login, &QTimer::timeout, this, [&login] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("fLogin") || !w->isVisible())
            return;
        login.stop();
        w->findChild<QLineEdit*>("eLogin")->setText("admin");
        auto* p = w->findChild<QLineEdit*>("eHaslo");
        p->setText(InitialAdminPassword());
        QTest::keyClick(p, Qt::Key_Return);
    });
    login.start(20);
    QVERIFY(main.FormShow());
    main.show();
    main.findChild<QPushButton*>("SBOsobowa")->click();
    TPersonnelPage* page = root.people()->personnelPage();
    QCOMPARE(root.tablePages().dispatcher().currentPage(), static_cast<TTablePage*>(page));
    TDataSet* employees = root.db().dataSet(QStringLiteral("DBFEmployees"));
    QVERIFY(employees->Active());
    const int rows = employees->RecordCount();
    QVERIFY(rows >= 1);
    QCOMPARE(page->gridModel()->rowCount(), rows);

    QString why;
    QVERIFY2(TestServer::restart(&why), qPrintable(why));
    msg.clear();
    main.reconnectDatabaseClick();
    QVERIFY2(msg.calls.isEmpty(), qPrintable(msg.texts().join(u'\n')));
    QVERIFY(root.db().Connected());
    QCOMPARE(main.statusPanel(2)->text(), QString("Administrator")); // still logged in
    // the page the user was on is read again, on the new attachment
    QVERIFY(employees->Active());
    QCOMPARE(employees->RecordCount(), rows);
    QCOMPARE(page->gridModel()->rowCount(), rows);
    // and the commands work: a key and a write
    QVERIFY(root.db().GetKey(TKeyFamily::Notes) > 0);
    const TWorkResult r = RunUnitOfWork(root.db(), TUnitRole::Write, 4715, [](TUnit& u) {
        u.execute(QStringLiteral("UPDATE EMPLOYEES SET NAME='Janusz' WHERE IDEMPLOYEE='E1'"));
    });
    QVERIFY2(r.ok(), qPrintable(r.error.message()));
    page->Refresh();
    QVERIFY(msg.calls.isEmpty());
    QVERIFY(employees->Locate(QStringLiteral("IDEMPLOYEE"), QStringLiteral("E1")));
    QCOMPARE(employees->FieldByName(QStringLiteral("NAME")).toString(), QString("Janusz"));
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
