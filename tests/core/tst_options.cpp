/*
 * Checks how options travel between plenmark.ini and ProgramOptions, and how the add-on entries in
 * them become command lines and running programs. LoadOptions fills memory from the file and the
 * given program folder, and SaveOptions writes back a part that depends on its scope. Tests create
 * a TestEnv before opening PlenmarkIniPath(), because that path follows the environment. What was
 * really stored is checked through a second IniFile, so that values held by the first object
 * cannot hide a missing write.
 */
#include "ErrorLog.h"
#include "IniFile.h"
#include "Options.h"
#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

class TestOptions : public QObject
{
    Q_OBJECT
private slots:
    void defaultsOnEmptyFile()
    {
        TestEnv env;
        IniFile ini(PlenmarkIniPath());
        ProgramOptions o;
        // A leftover value that must be replaced by the default 7; it shows that loading resets a
        // field even when the file has no entry for it.
        o.dataWsteczna = 99;
        LoadOptions(ini, o, "/opt/plenmark");
        QCOMPARE(o.dataWsteczna, 7);
        QCOMPARE(o.dataWstecznaMin, 0);
        QCOMPARE(o.zapamietajFilty, false);
        QCOMPARE(o.cbSendAsSMTP, false);
        QCOMPARE(o.pytajPrzedKasowaniem, true);
        QCOMPARE(o.mainWinWidth, -1);
        QCOMPARE(o.projStatus, 1);
        QCOMPARE(o.URLMain, QString(OptionDefaults::URLMain));
        QCOMPARE(o.version, QString("2.1"));
        QCOMPARE(o.tools[15].name, QString("Archiwizacja bazy danych"));
        // The command is built from the folder passed to LoadOptions. The path is quoted and the
        // argument PK stays outside the quotes.
        QCOMPARE(o.tools[15].dir, QString("\"/opt/plenmark/archiwizacja/dorvask\" PK"));
        QVERIFY(o.tools[0].name.isEmpty());
    }

    void versionStepsEndAtCurrent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("1.0.5") << "1.0.5";
        QTest::newRow("1.0.9") << "1.0.9";
        QTest::newRow("2.1") << "2.1";
        // A null string stands for "no entry": the test then writes nothing, and the version must
        // still end at 2.1.
        QTest::newRow("missing") << QString();
    }
    void versionStepsEndAtCurrent()
    {
        QFETCH(QString, stored);
        TestEnv env;
        IniFile ini(PlenmarkIniPath());
        if (!stored.isNull())
            ini.writeString("VERSION", "main", stored);
        ProgramOptions o;
        LoadOptions(ini, o, "/p");
        QCOMPARE(o.version, QString("2.1"));
        // The raised version must be in the file as well as in memory, so loading may write to the
        // INI file.
        QCOMPARE(IniFile(PlenmarkIniPath()).readString("VERSION", "main"), QString("2.1"));
    }

    void toolEntriesAndEntry15Replaced()
    {
        TestEnv env;
        // Entry 0 must come through unchanged, while entry 15 is filled in all four fields so that
        // leftovers in rez or ver would be noticed.
        QVERIFY(WriteAll(env.dataFolder() + "/plenmark.ini",
                         "[TOOLS]\nname0=Kursy walut\ndir0=/opt/p/waluty/waluty\nver0=1.2\n"
                         "name15=Stare\ndir15=C:\\old.exe\nrez15=x\nver15=9\n"));
        IniFile ini(PlenmarkIniPath());
        ProgramOptions o;
        LoadOptions(ini, o, "/opt/p");
        QCOMPARE(o.tools[0].name, QString("Kursy walut"));
        QCOMPARE(o.tools[0].dir, QString("/opt/p/waluty/waluty"));
        QCOMPARE(o.tools[0].ver, QString("1.2"));
        QCOMPARE(o.tools[15].name, QString("Archiwizacja bazy danych"));
        QCOMPARE(o.tools[15].dir, QString("\"/opt/p/archiwizacja/dorvask\" PK"));
        QVERIFY(o.tools[15].rez.isEmpty() && o.tools[15].ver.isEmpty());
        // only memory is replaced
        QCOMPARE(IniFile(PlenmarkIniPath()).readString("TOOLS", "name15"), QString("Stare"));
    }

    // The tools shipped beside the organizer are listed without an installation; an
    // entry of the user's own comes first, and a tool that is not there stays out.
    void shippedToolsListedFromTheStart_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("walutyThere");
        QTest::addColumn<QString>("name0");
        QTest::addColumn<QString>("dir0");
        QTest::addColumn<QString>("name1");
        // The two shipped tools have fixed places, 0 and 1. The "#" is stored as the command and
        // is turned into the real path only by ToolEntryCommand.
        QTest::newRow("fresh, both there") << QByteArray() << true << "Kursy walut NBP"
                                           << "#"
                                           << "Lista banków";
        // The missing tool leaves place 0 empty; the other one does not move up from place 1.
        QTest::newRow("fresh, waluty missing") << QByteArray() << false << ""
                                               << ""
                                               << "Lista banków";
        QTest::newRow("own entry kept")
            << QByteArray("[TOOLS]\nname0=Moje\ndir0=/opt/moje\nver0=3\n") << true << "Moje"
            << "/opt/moje"
            << "Lista banków";
    }
    void shippedToolsListedFromTheStart()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, walutyThere);
        TestEnv env;
        const QString program = env.root() + "/program";
        QVERIFY(QDir().mkpath(program + "/waluty") && QDir().mkpath(program + "/tarsilo"));
        QVERIFY(WriteAll(program + "/tarsilo/tarsilo", "#!/bin/sh\n"));
        QFile(program + "/tarsilo/tarsilo").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (walutyThere) {
            QVERIFY(WriteAll(program + "/waluty/waluty", "#!/bin/sh\n"));
            QFile(program + "/waluty/waluty").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QVERIFY(WriteAll(env.dataFolder() + "/plenmark.ini", ini));
        IniFile file(PlenmarkIniPath());
        ProgramOptions o;
        LoadOptions(file, o, program);
        QTEST(o.tools[0].name, "name0");
        QTEST(o.tools[0].dir, "dir0");
        QTEST(o.tools[1].name, "name1");
        // The entry holds no path of its own, so the command has to come from the program folder.
        QCOMPARE(ToolEntryCommand(o, 1, program), ToolCommandLine(program + "/tarsilo/tarsilo"));
        // memory only: a later "Zainstaluj dodatek" still is the first installation
        QVERIFY(!IniFile(PlenmarkIniPath()).valueExists("TOOLS", "dir1"));
    }

    // The backup tool's entry in a folder with blanks (or a quote) starts that program
    // with "PK", as the add-ons menu starts it.
    void backupEntryStartsFromAnyFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "plenmark";
        QTest::newRow("blank") << "Mój program";
        // The hardest folder for a command line: both blanks must survive and the quotes must not
        // end the quoted path.
        QTest::newRow("two blanks and a quote") << "Firma \"A\"  program";
    }
    void backupEntryStartsFromAnyFolder()
    {
        QFETCH(QString, folder);
        TestEnv env;
        const QString programFolder = env.root() + "/" + folder;
        const QString tool = programFolder + "/archiwizacja/dorvask";
        QVERIFY(QDir().mkpath(programFolder + "/archiwizacja"));
        const QString out = env.root() + "/started.txt";
        // records its arguments, then moves the record into place whole
        QVERIFY(WriteAll(tool, "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.part\" && mv \"$0.part\" '" +
                                   QFile::encodeName(out) + "'\n"));
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        IniFile ini(PlenmarkIniPath());
        ProgramOptions o;
        LoadOptions(ini, o, programFolder);
        // Splitting the stored text the way Qt does must give back exactly two parts, the full
        // path and PK.
        QCOMPARE(QProcess::splitCommand(o.tools[15].dir), (QStringList{tool, "PK"}));
        QVERIFY(StartTool(o.tools[15].dir));
        // The return of StartTool does not mean that the script has finished, so the test waits
        // for its record to appear.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 60000);
        // The script prints one pair of brackets for each argument, so a path broken at a blank
        // would show up as additional pairs.
        QCOMPARE(ReadAll(out), QByteArray("[PK]"));
    }

    void toolCommandLines_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("no arguments")
            << "/opt/p/waluty/waluty" << QStringList{} << "\"/opt/p/waluty/waluty\"";
        QTest::newRow("argument with a blank")
            << "/opt/m p/x" << QStringList{"PK", "a b"} << "\"/opt/m p/x\" PK \"a b\"";
        // QProcess::splitCommand reads three quotes in a row as one literal quote, so each quote
        // in the path is tripled inside the outer pair.
        QTest::newRow("quote in the path") << "/opt/\"q\"/x" << QStringList{} << "\"/opt/\"\"\"q\"\"\"/x\"";
    }
    void toolCommandLines()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        QCOMPARE(ToolCommandLine(program, arguments), line);
        // Checks the other direction: the line must split into the same program and arguments it
        // was built from.
        QStringList parts = QProcess::splitCommand(line);
        QCOMPARE(parts.takeFirst(), program);
        QCOMPARE(parts, arguments);
    }

    void hashStandsForTheFirstTwoAddOns_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("command");
        QTest::newRow("waluty") << 0 << "#"
                                << "\"/opt/p/waluty/waluty\"";
        QTest::newRow("tarsilo") << 1 << "#"
                                 << "\"/opt/p/tarsilo/tarsilo\"";
        // Only places 0 and 1 have a meaning for "#"; at place 2 it is passed on as it stands.
        QTest::newRow("other entry keeps #") << 2 << "#"
                                             << "#";
        QTest::newRow("own command") << 0 << "\"/usr/bin/waluty\""
                                     << "\"/usr/bin/waluty\"";
    }
    void hashStandsForTheFirstTwoAddOns()
    {
        QFETCH(int, index);
        QFETCH(QString, dir);
        QFETCH(QString, command);
        ProgramOptions o;
        o.tools[index].dir = dir;
        QCOMPARE(ToolEntryCommand(o, index, "/opt/p"), command);
    }

    // An empty command and a program that does not exist both return false, and the failed start
    // is written to the log.
    void startToolFailures()
    {
        TestEnv env;
        QVERIFY(!StartTool(QString()));
        QVERIFY(!StartTool(ToolCommandLine(env.root() + "/nie ma/dorvask", {"PK"})));
        QVERIFY(ReadAll(ErrorLogPath()).contains("Nie udało się uruchomić: "));
    }

    void saveAllRoundTripsAndLeavesTextsAlone()
    {
        TestEnv env;
        IniFile ini(PlenmarkIniPath());
        ini.writeString("OPTIONS", "URLMain", "http://firma.example/");
        ProgramOptions o;
        LoadOptions(ini, o, "/p");
        o.pytajPrzedKasowaniem = false;
        o.dataWsteczna = 3;
        o.zapamietajFilty = true;
        o.taskSpinDeathline = -2;
        o.mainWinWidth = 1024;
        // The address is changed in memory only. Even a full save must leave the text in the file
        // alone, and must not add newsURL, which the file never had.
        o.URLMain = "http://changed/";
        SaveOptions(ini, o, SaveScope::All);
        IniFile again(PlenmarkIniPath());
        QCOMPARE(again.readString("OPTIONS", "pytajPrzedKasowaniem"), QString("0"));
        QCOMPARE(again.readString("OPTIONS", "zapamietajFilty"), QString("1"));
        QCOMPARE(again.readString("CHOICE", "taskSpinDeathline"), QString("-2"));
        QCOMPARE(again.readString("OPTIONS", "URLMain"), QString("http://firma.example/"));
        QVERIFY(!again.valueExists("OPTIONS", "newsURL"));
        ProgramOptions back;
        LoadOptions(again, back, "/p");
        QCOMPARE(back.dataWsteczna, 3);
        QCOMPARE(back.mainWinWidth, 1024);
        QCOMPARE(back.pytajPrzedKasowaniem, false);
    }

    void geometryOnlyAndNoMoreWrites()
    {
        TestEnv env;
        IniFile ini(PlenmarkIniPath());
        ProgramOptions o;
        o.pytajPrzedKasowaniem = false;
        o.splitPosition = 300;
        // The narrow scope stores the splitter position but not the changed flag, which must stay
        // absent from the file.
        SaveOptions(ini, o, SaveScope::GeometryOnly);
        QCOMPARE(IniFile(PlenmarkIniPath()).readInteger("OPTIONS", "splitPosition", 0), 300);
        QVERIFY(!IniFile(PlenmarkIniPath()).valueExists("OPTIONS", "pytajPrzedKasowaniem"));

        // While the switch is on, SaveOptions writes nothing, so 300 stays in the file instead of
        // 111. It is not tied to the IniFile or the options object, so it has to be turned off
        // again before other code saves.
        SetNoMoreSettingsWrites(true);
        o.splitPosition = 111;
        SaveOptions(ini, o, SaveScope::All);
        SetNoMoreSettingsWrites(false);
        QCOMPARE(IniFile(PlenmarkIniPath()).readInteger("OPTIONS", "splitPosition", 0), 300);
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
