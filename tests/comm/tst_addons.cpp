// Installing add-on packages into a program folder (with a blank in its name) and
// starting the installed entry.
#include "AddOnInstaller.h"
#include "IniFile.h"
#include "Options.h"
#include "TestEnv.h"

#include <QtTest>

namespace
{
// A small package: a script program, a data file in a subfolder, a settings file
// copied only at the first installation.
const QMap<QString, QString> kManifest{
    {"CONFIG/menuid", "2"},
    {"CONFIG/ver", "2"},
    {"CONFIG/name", "Kalkulator"},
    {"CONFIG/dir", "kalkulator"},
    {"CONFIG/mainfile", "kalk.sh"},
    {"CONFIG/comment", "Gotowe"},
    {"CONFIG/rez", "r"},
    {"MAKEDIR/count", "1"},
    {"MAKEDIR/dir1", "download"},
    {"FILE/count", "2"},
    {"FILE/file1", "kalk.sh"},
    {"FILE/file2", "dane\\tabela.txt"},
    {"SPECFILE/count", "1"},
    {"SPECFILE/file1", "kalk.ini"},
};
// A detached program has ended when its process is gone or only waits to be reaped.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means that the process is gone.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray s = stat.readAll();
    // The process name stands in parentheses and may itself hold blanks or a closing parenthesis,
    // so the search runs from the end. In "12 (a) b) Z 1" the last parenthesis is followed by a
    // blank and then the state, two characters on; Z marks a process that has ended but is not yet
    // reaped.
    const qsizetype paren = s.lastIndexOf(')');
    return paren < 0 || s.mid(paren + 2, 1) == "Z";
}
} // namespace

// The tests build a package and a program folder under a fresh root, run the installer and compare
// files, settings file and options with what was there before. A test must set m_program before
// preinstall, which writes into it; makePackage sets m_package.
class TestAddOns : public QObject
{
    Q_OBJECT
    QString m_program;
    // Set by makePackage; the manifest is always instaluj.ppi directly inside it.
    QString m_package;

    void makePackage(const QString& root, const QStringList& changes)
    {
        m_package = root + "/pakiet";
        QDir().mkpath(m_package + "/dane");
        // The script writes the path it was started with into a file beside itself, which
        // installedEntryStarts waits for and reads.
        QVERIFY(
            WriteAll(m_package + "/kalk.sh", "#!/bin/sh\necho \"$0\" > \"$(dirname \"$0\")/uruchomiono\"\n"));
        QFile::setPermissions(m_package + "/kalk.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(WriteAll(m_package + "/dane/tabela.txt", "nowa tabela"));
        QVERIFY(WriteAll(m_package + "/kalk.ini", "[A]\nb=pakiet\n"));
        // A file outside the package and a link to it from inside: the row "file through a link"
        // names the link, and install() checks at the end that the target is untouched.
        QVERIFY(WriteAll(root + "/sekret.txt", "poza pakietem"));
        QVERIFY(QFile::link(root + "/sekret.txt", m_package + "/link.txt"));
        QMap<QString, QString> m = kManifest;
        for (const QString& c : changes) {
            // A change has the form SECTION/key=value and is split at the first equals sign.
            // "CONFIG/ver=1" replaces the default version, "CONFIG/ver=" leaves the key with an
            // empty value, and a key not in the defaults, such as FILE/file3, is added.
            const qsizetype eq = c.indexOf('=');
            m.insert(c.left(eq), c.mid(eq + 1));
        }
        IniFile ppi(m_package + "/instaluj.ppi");
        ppi.beginUpdate();
        // The map key is split at its slash: "FILE/file2" becomes section FILE, key file2.
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            ppi.writeString(it.key().section('/', 0, 0), it.key().section('/', 1), it.value());
        QVERIFY(ppi.endUpdate());
    }

    // Version 1 installed: its files and its entry.
    void preinstall(IniFile& ini)
    {
        // Each text differs from the package's, so a later comparison shows whether a file was
        // replaced or kept. The entry number 2 matches the manifest's menuid.
        const QString a = m_program + "/kalkulator";
        QDir().mkpath(a + "/dane");
        QVERIFY(WriteAll(a + "/kalk.sh", "stary program"));
        QVERIFY(WriteAll(a + "/dane/tabela.txt", "stara tabela"));
        QVERIFY(WriteAll(a + "/kalk.ini", "[A]\nb=moje\n"));
        ini.writeString("TOOLS", "name2", "Kalkulator");
        ini.writeString("TOOLS", "dir2", "stare");
        ini.writeString("TOOLS", "ver2", "1");
    }

private slots:
    void install_data()
    {
        QTest::addColumn<bool>("preinstalled");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int ok = TInstallResult::Installed, refused = TInstallResult::Refused,
                  failed = TInstallResult::CopyFailed;
        // The refusal text carries the path just as the manifest wrote it, backslashes included.
        auto bad = [](const QString& n) { return TAddOnInstaller::BadPathText(n); };
        QTest::newRow("empty entry") << false << QStringList() << ok << "Gotowe";
        // Entry 2 holds version 1 and the manifest brings 2, so this is an update over existing
        // files.
        QTest::newRow("1 to 2") << true << QStringList() << ok << "Gotowe";
        QTest::newRow("same version")
            << true << QStringList{"CONFIG/ver=1"} << refused << TAddOnInstaller::SameVersionText();
        // The empty entry has no version either, so an empty manifest version counts as the same
        // one.
        QTest::newRow("no version, empty entry")
            << false << QStringList{"CONFIG/ver="} << refused << TAddOnInstaller::SameVersionText();
        // A menuid outside the entries is not an error: the result is NothingToDo with no text.
        QTest::newRow("no menu entry")
            << false << QStringList{"CONFIG/menuid=16"} << int(TInstallResult::NothingToDo) << QString();
        QTest::newRow("dir up") << false << QStringList{"CONFIG/dir=../poza"} << refused << bad("../poza");
        QTest::newRow("dir absolute")
            << false << QStringList{"CONFIG/dir=/tmp/poza"} << refused << bad("/tmp/poza");
        QTest::newRow("dir empty") << false << QStringList{"CONFIG/dir="} << refused << bad("");
        // Manifest paths use backslashes, so going up must be recognised in that form too. The
        // older installation is there to show that a refusal leaves its files alone.
        QTest::newRow("file up") << true << QStringList{"FILE/file2=..\\sekret.txt"} << refused
                                 << bad("..\\sekret.txt");
        // The name itself contains nothing suspicious; only following the link shows that it leads
        // out of the package.
        QTest::newRow("file through a link")
            << true << QStringList{"FILE/file2=link.txt"} << refused << bad("link.txt");
        // There is no path to quote here, so the text names the manifest key instead.
        QTest::newRow("file empty") << true << QStringList{"FILE/file2="} << refused << bad("FILE/file2");
        QTest::newRow("makedir up") << false << QStringList{"MAKEDIR/dir1=../../poza"} << refused
                                    << bad("../../poza");
        QTest::newRow("mainfile up") << false << QStringList{"CONFIG/mainfile=../x"} << refused
                                     << bad("../x");
        QTest::newRow("run up") << false << QStringList{"CONFIG/run=../../x.sh"} << refused
                                << bad("../../x.sh");
        // The first and third files exist and only the second is missing. The old kalk.sh and
        // tabela.txt must both survive, so a failure halfway may not leave a mix of versions.
        QTest::newRow("source missing mid-list")
            << true << QStringList{"FILE/count=3", "FILE/file2=brak.txt", "FILE/file3=dane\\tabela.txt"}
            << failed << TAddOnInstaller::CopyFailedText();
        // The count is taken modulo 256: 258 gives 2, so only file1 and file2 are read. The
        // missing file3 is not looked for and the installation succeeds.
        QTest::newRow("count modulo 256")
            << false << QStringList{"FILE/count=258", "FILE/file3=brak.txt"} << ok << "Gotowe";
    }
    void install()
    {
        QFETCH(bool, preinstalled);
        QFETCH(QStringList, changes);
        QFETCH(int, kind);
        QFETCH(QString, text);
        TestEnv env;
        m_program = env.root() + "/Program Plenmark";
        QDir().mkpath(m_program);
        makePackage(env.root(), changes);
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        QDir().mkpath(env.dataFolder());
        if (preinstalled)
            preinstall(ini);
        // Read after preinstall and before the installer runs, so a difference later can only come
        // from the installation.
        const QByteArray iniBefore = ReadAll(ini.path());
        // Hidden entries are listed as well, so that a leftover folder whose name starts with a
        // dot would show.
        const auto rootEntries = [&] {
            return QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        // Taken once the package, program and data folders exist, so they do not count as changes.
        const QStringList before = rootEntries();
        ProgramOptions options;
        TAddOnInstaller installer(m_program, ini, options);
        const TInstallResult r = installer.Install(m_package + "/instaluj.ppi");
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.text, text);
        const QString a = m_program + "/kalkulator";
        if (kind == TInstallResult::Installed) {
            QCOMPARE(r.caption, QString("Instalacja powiodła się"));
            QCOMPARE(ReadAll(a + "/kalk.sh"), ReadAll(m_package + "/kalk.sh"));
            QCOMPARE(ReadAll(a + "/dane/tabela.txt"), QByteArray("nowa tabela"));
            // A file listed under SPECFILE is copied only when it is absent: an update keeps the
            // user's "moje", a first installation brings "pakiet".
            QCOMPARE(ReadAll(a + "/kalk.ini"),
                     QByteArray(preinstalled ? "[A]\nb=moje\n" : "[A]\nb=pakiet\n"));
            // MAKEDIR folders are created even though no package file goes into them.
            QVERIFY(QFileInfo(a + "/download").isDir());
            QCOMPARE(ini.readString("TOOLS", "ver2"), QString("2"));
            QCOMPARE(ini.readString("TOOLS", "name2"), QString("Kalkulator"));
            QCOMPARE(ini.readString("TOOLS", "rez2"), QString("r"));
            // The entry holds a command line, not a bare path, because the program folder has a
            // blank in its name. The file and the options in memory must both receive it, so that
            // the entry works without a restart.
            QCOMPARE(ini.readString("TOOLS", "dir2"), ToolCommandLine(a + "/kalk.sh"));
            QCOMPARE(options.tools[2].dir, ToolCommandLine(a + "/kalk.sh"));
            QCOMPARE(options.tools[2].name, QString("Kalkulator"));
        } else {
            // Whatever the reason for not installing, the settings file must stay the same byte
            // for byte.
            QCOMPARE(ReadAll(ini.path()), iniBefore);
            // The options were not loaded from the settings file here, so the name is empty even
            // with version 1 installed; any text would have been put there by the installer.
            QCOMPARE(options.tools[2].name, QString());
            if (preinstalled) {
                QCOMPARE(ReadAll(a + "/kalk.sh"), QByteArray("stary program"));
                QCOMPARE(ReadAll(a + "/dane/tabela.txt"), QByteArray("stara tabela"));
            } else if (kind == TInstallResult::Refused) {
                QVERIFY(!QFileInfo::exists(a)); // refused before anything was created
            }
        }
        // nothing outside the program folder, no staging folder left behind
        QCOMPARE(rootEntries(), before);
        // A staging folder beside the add-on's own folder would show up here, and a run that
        // created nothing must leave the program folder empty.
        QCOMPARE(QDir(m_program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QDir(a).exists() ? QStringList{"kalkulator"} : QStringList());
        QCOMPARE(ReadAll(env.root() + "/sekret.txt"), QByteArray("poza pakietem"));
    }

    void unreadableManifest()
    {
        TestEnv env;
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        ProgramOptions options;
        // The manifest does not exist; the answer is a refusal whose text includes the full path.
        const TInstallResult r = TAddOnInstaller(env.root(), ini, options).Install(env.root() + "/brak.ppi");
        QCOMPARE(int(r.kind), int(TInstallResult::Refused));
        QCOMPARE(r.text, "Nie można odczytać pliku instalacyjnego: " + env.root() + "/brak.ppi");
    }

    void installedEntryStarts()
    {
        TestEnv env;
        m_program = env.root() + "/Program Plenmark";
        QDir().mkpath(m_program);
        QDir().mkpath(env.dataFolder());
        makePackage(env.root(), {});
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        ProgramOptions options;
        QCOMPARE(int(TAddOnInstaller(m_program, ini, options).Install(m_package + "/instaluj.ppi").kind),
                 int(TInstallResult::Installed));
        // as the next start reads it
        ProgramOptions loaded;
        // Loading into fresh options proves that the settings file alone is enough to start the
        // tool; the options filled by the installer are not used.
        LoadOptions(ini, loaded, m_program);
        QVERIFY(StartTool(ToolEntryCommand(loaded, 2, m_program)));
        const QString marker = m_program + "/kalkulator/uruchomiono";
        // The program runs on its own after StartTool returns, so the test polls for up to 20
        // seconds. It waits for a size above zero because the shell creates the file before echo
        // writes to it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 20000);
        // The script saw its full path as one argument, so the blank in "Program Plenmark" did not
        // split the command.
        QCOMPARE(ReadAll(marker).trimmed(), QFile::encodeName(m_program + "/kalkulator/kalk.sh"));
    }

    // The manifest's `run` names a program of the package: it starts from there, in the
    // package folder, once the files are in place; one that cannot start fails the
    // installation and leaves the entry as it was.
    void runProgram_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QByteArray>("script"); // written as the package's file `run`; empty: none
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("kind");
        const int ok = TInstallResult::Installed, failed = TInstallResult::RunFailed;
        // The script records its own path and its working folder. It writes to a temporary name
        // and renames it, so the marker appears only when complete.
        const QByteArray marks =
            "#!/bin/sh\necho \"$0|$(pwd)\" > \"$MARKER.tmp\" && mv \"$MARKER.tmp\" \"$MARKER\"\n";
        QTest::newRow("beside the manifest") << "setup.sh" << marks << true << ok;
        // The program lies in bin, but its working folder must still be the package folder, as the
        // marker check below expects.
        QTest::newRow("in a subfolder") << "bin\\setup.sh" << marks << true << ok;
        QTest::newRow("missing") << "setup.sh" << QByteArray() << false << failed;
        QTest::newRow("not executable") << "setup.sh" << marks << false << failed;
        // The file exists and may be executed, but its interpreter does not exist, so the fault
        // appears only at the start itself, after the files were copied.
        QTest::newRow("cannot start") << "setup.sh" << QByteArray("#!/brak/powloki\n") << true << failed;
    }
    void runProgram()
    {
        QFETCH(QString, run);
        QFETCH(QByteArray, script);
        QFETCH(bool, executable);
        QFETCH(int, kind);
        TestEnv env;
        m_program = env.root() + "/Program Plenmark";
        QDir().mkpath(m_program);
        QDir().mkpath(env.dataFolder());
        makePackage(env.root(), {"CONFIG/run=" + run});
        // The same conversion of backslashes that the installer must make: "bin\setup.sh" is the
        // file bin/setup.sh in the package.
        const QString runFile = m_package + "/" + QString(run).replace('\\', '/');
        if (!script.isEmpty()) {
            QDir().mkpath(QFileInfo(runFile).absolutePath());
            QVERIFY(WriteAll(runFile, script));
            // An empty Permissions value adds nothing, which leaves the script readable but not
            // executable.
            QVERIFY(
                QFile::setPermissions(runFile, QFile::ReadOwner | QFile::WriteOwner |
                                                   (executable ? QFile::ExeOwner : QFile::Permissions())));
        }
        const QString marker = env.root() + "/uruchomiono";
        // The started program inherits this variable and learns from it where to write the marker.
        qputenv("MARKER", QFile::encodeName(marker));
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        // With version 1 in place, the content of kalk.sh shows later whether files had been
        // copied before the failure.
        preinstall(ini);
        const QByteArray iniBefore = ReadAll(ini.path());
        ProgramOptions options;
        const TInstallResult r =
            TAddOnInstaller(m_program, ini, options).Install(m_package + "/instaluj.ppi");
        QCOMPARE(int(r.kind), kind);
        if (kind == TInstallResult::Installed) {
            QCOMPARE(r.caption, QString("Instalacja powiodła się"));
            QVERIFY(r.runPid > 0);
            // The program is detached, so the test follows it by its process number; the marker is
            // read only after it has ended.
            QTRY_VERIFY_WITH_TIMEOUT(processEnded(r.runPid), 20000);
            QCOMPARE(ReadAll(marker).trimmed(), QFile::encodeName(runFile + "|" + m_package));
            QCOMPARE(ini.readString("TOOLS", "ver2"), QString("2"));
            return;
        }
        QCOMPARE(r.caption, QString("Błąd"));
        // The text names the path in its converted form, with forward slashes.
        QCOMPARE(r.text, TAddOnInstaller::RunFailedText(runFile));
        QCOMPARE(ReadAll(ini.path()), iniBefore); // the entry as it was: the installation may be tried again
        QCOMPARE(options.tools[2].name, QString());
        // None of the failing rows may get as far as running the script.
        QVERIFY(!QFileInfo::exists(marker));
        // a program missing or not executable is found before anything changes
        const bool checkedFirst = script.isEmpty() || !executable;
        // For "missing" and "not executable" checkedFirst is true and the old kalk.sh must still
        // be there. For "cannot start" it is false: the script is there and executable, so the new
        // kalk.sh must already be in place although the entry was not changed.
        QCOMPARE(ReadAll(m_program + "/kalkulator/kalk.sh") == "stary program", checkedFirst);
    }

    void buildPackages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("files");
        // The file lists are in name order, as entryList returns them; "download" is a folder
        // beside the program.
        QTest::newRow("waluty") << "waluty" << 0 << QStringList{"download", "waluty"};
        QTest::newRow("tarsilo") << "tarsilo" << 1 << QStringList{"banki.ini", "download", "tarsilo"};
    }
    void buildPackages()
    {
        QFETCH(QString, name);
        QFETCH(int, entry);
        QFETCH(QStringList, files);
        TestEnv env;
        const QString program = env.root() + "/Program Plenmark";
        QDir().mkpath(program);
        QDir().mkpath(env.dataFolder());
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        ProgramOptions options;
        // These are the real packages from the build tree, found relative to the test's binary
        // folder, so they must be built before this test runs.
        const QString ppi = TestEnv::binDir() + "/../pakiety/" + name + "/instaluj.ppi";
        const TInstallResult r = TAddOnInstaller(program, ini, options).Install(ppi);
        QCOMPARE(int(r.kind), int(TInstallResult::Installed));
        QCOMPARE(QDir(program + "/" + name).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
        QVERIFY(QFileInfo(program + "/" + name + "/" + name).isExecutable());
        // The program has the same name as its package and folder, hence the name twice in the
        // path.
        QCOMPARE(options.tools[entry].dir, ToolCommandLine(program + "/" + name + "/" + name));
        QVERIFY(!options.tools[entry].name.isEmpty());
        // once more: the same version
        QCOMPARE(TAddOnInstaller(program, ini, options).Install(ppi).text,
                 TAddOnInstaller::SameVersionText());
    }

    void standardFolders()
    {
        ProgramOptions o;
        // "#" stands for the add-on's standard place under the program folder. Entries 0 and 1
        // have one, waluty and tarsilo; entry 2 has none, so its "#" comes back unchanged.
        o.tools[0].dir = "#";
        o.tools[1].dir = "#";
        o.tools[2].dir = "#";
        QCOMPARE(ToolEntryCommand(o, 0, "/opt/a b"), ToolCommandLine("/opt/a b/waluty/waluty"));
        QCOMPARE(ToolEntryCommand(o, 1, "/opt/a b"), ToolCommandLine("/opt/a b/tarsilo/tarsilo"));
        QCOMPARE(ToolEntryCommand(o, 2, "/opt/a b"), QString("#"));
    }
};

// Only a core application is created, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAddOns)
#include "tst_addons.moc"
