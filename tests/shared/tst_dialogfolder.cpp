#include "DialogFolder.h"
#include "TestEnv.h"

#include <QDir>
#include <QtTest>

// Where the file dialogs start: the home folder, then the folder used last while
// it exists; never the program's folder (the working folder of a start from there).
class TestDialogFolder : public QObject
{
    Q_OBJECT
private slots:
    void startFolder()
    {
        TestEnv env;
        const QString home = env.root() + "/dom";
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", home.toUtf8());
        QVERIFY(QDir::setCurrent(QCoreApplication::applicationDirPath()));
        // nothing chosen yet: the home folder
        QCOMPARE(DialogStartPath("kurs_walut"), home + "/kurs_walut");
        QCOMPARE(DialogStartPath(), home);
        // an absolute proposal stays as it is
        QCOMPARE(DialogStartPath("/srv/kopie/baza.fbk"), QString("/srv/kopie/baza.fbk"));
        // the folder of the last choice
        const QString used = env.root() + "/eksport";
        QVERIFY(QDir().mkpath(used));
        RememberDialogFolder(used + "/lista.csv");
        QCOMPARE(DialogStartPath("kurs_walut"), used + "/kurs_walut");
        // a folder removed since: home again
        QVERIFY(QDir(used).removeRecursively());
        QCOMPARE(DialogStartPath("kurs_walut"), home + "/kurs_walut");
    }
};

QTEST_GUILESS_MAIN(TestDialogFolder)
#include "tst_dialogfolder.moc"
