// The embedded engine's lock folder follows from where the database file lives, the
// same for the programs (checked in a fresh process each, as the engine reads the
// folder once) and for the backup scripts' rule (firebirdLock.sh).
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace
{
// Resolves links so that two spellings of one folder compare equal. canonicalFilePath() is empty
// for a path that does not exist; the path is then returned as given, so a failed comparison still
// shows which one was meant.
QString Canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}
} // namespace

// The same question is put to two implementations: probe() asks the program's code and
// scriptRule() the shell function. Both get the same two roots through the environment, so a
// difference in the answers comes from the rules and not from the setup.
class TestLockFolder : public QObject
{
    Q_OBJECT

    QStringList probe(const TestEnv& env, const QStringList& files, const QString& given = QString())
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // A lock folder inherited from the shell that started the tests would take the place of
        // the rule under test, so it is removed first and set only when a test gives one.
        e.remove("FIREBIRD_LOCK");
        if (!given.isEmpty())
            e.insert("FIREBIRD_LOCK", given);
        e.insert("PLENMARK_DATA_ROOT", env.root() + "/data");
        e.insert("PLENMARK_MACHINE_ROOT", env.machineRoot());
        p.setProcessEnvironment(e);
        p.start(QCoreApplication::applicationDirPath() + "/lock_probe", files);
        // A crash, a timeout or a bad exit code comes back as one line that starts with neither
        // "ok " nor "refused ", so the callers' checks fail and print the cause.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {QStringLiteral("probe failed: ") + QString::fromUtf8(p.readAllStandardError())};
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString scriptRule(const TestEnv& env, const QString& file)
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove("FIREBIRD_LOCK");
        e.insert("PLENMARK_DATA_ROOT", env.root() + "/data");
        e.insert("PLENMARK_MACHINE_ROOT", env.machineRoot());
        p.setProcessEnvironment(e);
        // With sh -c the first argument after the command text becomes $0 and the next one $1. The
        // script is thus sourced through $0, and the database path arrives as $1 without the shell
        // splitting or expanding it.
        p.start("sh", {"-c", ". \"$0\"; fb_lock_folder_for \"$1\"",
                       TestEnv::sourceDir() + "/src/dorvask/firebirdLock.sh", file});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    void writeSharedSetting(const TestEnv& env, const QString& folder)
    {
        QVERIFY(QDir().mkpath(env.machineRoot() + "/Quillbyte/Plenmark"));
        // The comment line at the top is part of the test: whoever reads the setting has to pass
        // over it. A second call replaces the folder named by the first.
        QVERIFY(WriteAll(env.machineRoot() + "/Quillbyte/Plenmark/firebird-lock.conf",
                         "# the office's shared lock folder\nSharedLockFolder=" + folder.toUtf8() + "\n"));
    }

private slots:
    // Where the file lies decides; the shell rule agrees with the program's.
    void folderFollowsTheFile_data()
    {
        QTest::addColumn<QString>("file"); // under the test's root
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the data home") << "data/Quillbyte/Plenmark/database/a.fdb"
                                          << "data/Quillbyte/firebird-lock";
        QTest::newRow("through a link into it") << "link/c.fdb"
                                                << "data/Quillbyte/firebird-lock";
        QTest::newRow("elsewhere") << "biuro/d.fdb"
                                   << "shared";
        // data-kopia starts with the same letters as data, so comparing the paths as bare text
        // prefixes would wrongly count it as inside the data home.
        QTest::newRow("beside the data home") << "data-kopia/e.fdb"
                                              << "shared";
    }
    void folderFollowsTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        TestEnv env;
        const QString root = env.root();
        QVERIFY(QDir().mkpath(root + "/data/Quillbyte/Plenmark/database") && QDir().mkpath(root + "/biuro") &&
                QDir().mkpath(root + "/data-kopia") && QDir().mkpath(root + "/shared"));
        // The link leads to the database folder itself, so link/c.fdb looks as if it were outside
        // the data home but really lies in it. The real place has to decide.
        QVERIFY(QFile::link(root + "/data/Quillbyte/Plenmark/database", root + "/link"));
        writeSharedSetting(env, root + "/shared");

        const QStringList out = probe(env, {root + "/" + file});
        QCOMPARE(out.size(), 1);
        QVERIFY2(out[0].startsWith("ok "), qPrintable(out[0]));
        // mid(3) cuts off the leading "ok " and leaves the folder the probe reported.
        QCOMPARE(Canonical(out[0].mid(3)), Canonical(root + "/" + expected));
        QVERIFY(QFileInfo::exists(root + "/" + file));
        // the engine keeps its files there
        QVERIFY(!QDir(root + "/" + expected).entryList(QDir::Files).isEmpty());
        // In Qt's permission bits 0x0070 stands for the group and 0x0007 for others, so the mask
        // must give nothing: the private lock folder is open to its owner alone. The shared folder
        // is not held to this.
        if (expected.endsWith("firebird-lock"))
            QCOMPARE(QFileInfo(root + "/" + expected).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(Canonical(scriptRule(env, root + "/" + file)), Canonical(root + "/" + expected));
    }

    // Without a setting the machine's usual folder is the shared one.
    void sharedFolderDefault()
    {
        TestEnv env;
        QCOMPARE(scriptRule(env, env.root() + "/biuro/x.fdb"), QString("/tmp/firebird"));
        // A location that names a server, with or without a port, gets an empty answer: the lock
        // folder there is the server's own matter, not this machine's.
        QCOMPARE(scriptRule(env, "serwer:/var/lib/firebird/3.0/data/plenmark.fdb"), QString());
        QCOMPARE(scriptRule(env, "127.0.0.1/3051:/x.fdb"), QString());
    }

    // A folder the engine cannot use is named as the cause; a process never opens files
    // of both kinds; a folder named in the environment is used as it stands.
    void refusalsAndTheEnvironment()
    {
        TestEnv env;
        const QString root = env.root();
        QVERIFY(QDir().mkpath(root + "/data/Quillbyte/Plenmark/database") && QDir().mkpath(root + "/biuro"));
        QVERIFY(WriteAll(root + "/plik", "x"));
        // The setting names an ordinary file, which cannot serve as a folder. The refusal must
        // name that path, and the database file must not have been created before the refusal.
        writeSharedSetting(env, root + "/plik");
        QStringList out = probe(env, {root + "/biuro/a.fdb"});
        QCOMPARE(out.size(), 1);
        QVERIFY2(out[0].startsWith("refused Folder blokad bazy danych ") && out[0].contains(root + "/plik"),
                 qPrintable(out[0]));
        QVERIFY(!QFileInfo::exists(root + "/biuro/a.fdb"));

        writeSharedSetting(env, root + "/shared");
        // Both files go to one process. The first settles the private folder for that process, so
        // the second, which needs the shared one, is refused with the advice to start the program
        // again.
        out = probe(env, {root + "/data/Quillbyte/Plenmark/database/b.fdb", root + "/biuro/c.fdb"});
        QCOMPARE(out.size(), 2);
        QVERIFY(out[0].startsWith("ok "));
        QVERIFY2(out[1].startsWith("refused ") && out[1].contains("Uruchom program ponownie"),
                 qPrintable(out[1]));
        QVERIFY(!QFileInfo::exists(root + "/biuro/c.fdb"));

        // The same pair of places as above now works, because the given folder applies to both
        // files. The answer is compared without Canonical(), as the path must come back exactly as
        // it was given.
        out = probe(env, {root + "/data/Quillbyte/Plenmark/database/d.fdb", root + "/biuro/e.fdb"},
                    root + "/given");
        QCOMPARE(out, QStringList({"ok " + root + "/given", "ok " + root + "/given"}));
    }
};

QTEST_GUILESS_MAIN(TestLockFolder)
#include "tst_lockfolder.moc"
