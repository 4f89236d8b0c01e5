// Backups on a schedule: the files and units dorvask writes, and installing them with
// and without a reachable user service manager.
#include "Harmonogram.h"
#include "uHarmonogram.h"

#include "ScriptedMessenger.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace
{
// The mask drops the file type and keeps the permission bits: a regular file's 0100600 becomes
// 0600. A failed stat gives -1, which equals no expected mode.
int mode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// systemctl with no user manager to reach: a runtime folder without a bus.
TSystemctl unreachableSystemctl(const QString& emptyRuntimeDir)
{
    // This changes the environment of the test process itself, which child processes inherit, so
    // the caller saves both variables first and puts them back afterwards.
    qputenv("XDG_RUNTIME_DIR", emptyRuntimeDir.toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    return TSystemctl();
}
} // namespace

// Checks schedules from text to disk: the unit, cron and config texts, the field checks, then
// saving and removing through InstallSchedule, RemoveSchedule and the dialog. The tests start from
// the valid schedule() or from the dialog's own fields, and write under m_home, which init()
// empties before each run.
class TestHarmonogram : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void unitTexts_data();
    void unitTexts();
    void quoting();
    void checks_data();
    void checks();
    void withoutServiceManagerCronLineIsOffered_data();
    void withoutServiceManagerCronLineIsOffered();
    void withServiceManagerUnitsAreInstalledAndRemoved();
    void dialogSavesAndShowsTheCronLine();

private:
    TSchedule schedule() const;
    // Lives as long as the test object; init() clears only its config subfolder.
    QTemporaryDir m_home;
    // A folder that really exists, because CheckSchedule refuses a backup folder that is missing.
    QTemporaryDir m_folder;
    // The expected ExecStart and cron line in unitTexts() spell this path out, so they have to
    // change together with it.
    QString m_scripts = QStringLiteral("/opt/plenmark/archiwizacja");
};

void TestHarmonogram::init()
{
    // every test writes into its own configuration home
    QVERIFY(m_home.isValid());
    // Qt Test calls init() before each test function and each data row. Without this redirection
    // the tests would write to, and delete from, the developer's real configuration folder.
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
    // Several tests assert that a file or folder does not exist, which holds only if nothing is
    // left from the previous run.
    QDir(m_home.path() + QStringLiteral("/config")).removeRecursively();
}

// The baseline that passes CheckSchedule; tests change single fields of it. weekly and weekday are
// not set here, so a test that depends on them sets them itself.
TSchedule TestHarmonogram::schedule() const
{
    TSchedule s;
    s.code = QStringLiteral("PK");
    s.location = QStringLiteral("/srv/dane/plenmark.fdb");
    s.user = QStringLiteral("SYSDBA");
    s.folder = m_folder.path();
    s.base = QStringLiteral("plenmark");
    s.hour = 2;
    s.minute = 30;
    s.keep = 3;
    return s;
}

// Weekdays run from 1 for Monday to 7 for Sunday. Each row gives the same 02:30 in three
// notations: systemd calendar, cron fields and the Polish description.
void TestHarmonogram::unitTexts_data()
{
    QTest::addColumn<bool>("weekly");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("onCalendar");
    QTest::addColumn<QString>("cronTime");
    QTest::addColumn<QString>("description");
    // Weekday 1 is passed here too, yet no expected text names Monday: a daily schedule ignores
    // the weekday.
    QTest::newRow("daily") << false << 1 << "*-*-* 02:30:00"
                           << "30 2 * * *"
                           << "codziennie o 02:30";
    QTest::newRow("weekly on Monday") << true << 1 << "Mon *-*-* 02:30:00"
                                      << "30 2 * * 1"
                                      << "co tydzień (poniedziałek) o 02:30";
    // Sunday is the edge of the range: 7 in the schedule has to become 0 in the cron line, while
    // Monday's 1 stays 1.
    QTest::newRow("weekly on Sunday") << true << 7 << "Sun *-*-* 02:30:00"
                                      << "30 2 * * 0"
                                      << "co tydzień (niedziela) o 02:30";
}

void TestHarmonogram::unitTexts()
{
    QFETCH(bool, weekly);
    QFETCH(int, weekday);
    QFETCH(QString, onCalendar);
    QFETCH(QString, cronTime);
    QFETCH(QString, description);
    TSchedule s = schedule();
    s.weekly = weekly;
    s.weekday = weekday;
    // The program code names the file. This path is checked first because the service unit and the
    // cron line below both embed it.
    const QString config = m_home.path() + QStringLiteral("/config/Quillbyte/Archiwizacja/PK.conf");
    QCOMPARE(ScheduleConfigFile(QStringLiteral("PK")), config);
    QCOMPARE(ScheduleDescription(s), description);
    // The service holds only the script and the config path. The time appears in the timer alone,
    // and location, user and folder are left to the config file.
    QCOMPARE(ServiceUnitText(s, m_scripts),
             QStringLiteral("[Unit]\n"
                            "Description=Kopia bazy danych według harmonogramu (PK)\n"
                            "\n"
                            "[Service]\n"
                            "Type=oneshot\n"
                            "ExecStart=\"/opt/plenmark/archiwizacja/doScheduledBackup.sh\" \"%1\"\n")
                 .arg(config));
    // Unit= must match the file name under which the service is installed,
    // dorvask-backup-PK.service. Persistent=true makes systemd catch up on a run missed while the
    // machine was off.
    QCOMPARE(TimerUnitText(s), QStringLiteral("[Unit]\n"
                                              "Description=Harmonogram kopii bazy danych (PK): %1\n"
                                              "\n"
                                              "[Timer]\n"
                                              "OnCalendar=%2\n"
                                              "Persistent=true\n"
                                              "Unit=dorvask-backup-PK.service\n"
                                              "\n"
                                              "[Install]\n"
                                              "WantedBy=timers.target\n")
                                   .arg(description, onCalendar));
    // Cron puts the minute before the hour, so 02:30 reads "30 2". The script and its config file
    // follow, each in single quotes.
    QCOMPARE(CronLine(s, m_scripts),
             cronTime + QStringLiteral(" '/opt/plenmark/archiwizacja/doScheduledBackup.sh' '") + config +
                 u'\'');
    // the password is in no unit and no line
    QVERIFY(!ServiceUnitText(s, m_scripts).contains(QStringLiteral("password=")));
    // The password is not part of TSchedule as used here: CheckSchedule and InstallSchedule take
    // it as a separate argument, and it is stored in a file of its own.
    QVERIFY(!ConfigText(s).contains(QStringLiteral("password")));
}

// The two formats need different escapes for the same path. In a unit "%" starts a specifier and
// "$" a variable, so both are doubled: 100% becomes 100%%. In a crontab a bare "%" ends the
// command, so 50% becomes 50\%, and o'neil becomes o'\''neil.
void TestHarmonogram::quoting()
{
    // systemd: quotes and backslashes escaped, "%" and "$" literal
    QCOMPARE(SystemdQuoted(QStringLiteral("/home/a b/100% \"x\"\\$HOME")),
             QStringLiteral("\"/home/a b/100%% \\\"x\\\"\\\\$$HOME\""));
    // cron: single quotes, a quote inside closed and reopened, "%" escaped
    QCOMPARE(CronQuoted(QStringLiteral("/home/o'neil/50%")), QStringLiteral("'/home/o'\\''neil/50\\%'"));
}

// Each row replaces one field of the valid schedule and gives the exact message expected; an empty
// message means the schedule is accepted.
void TestHarmonogram::checks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The empty field name matches no branch in checks(), so the baseline is tested unchanged.
    QTest::newRow("good") << ""
                          << ""
                          << "";
    QTest::newRow("no code") << "code"
                             << ""
                             << "Harmonogram wymaga kodu programu (np. PK) w wierszu poleceń.";
    // The code becomes part of file names such as PK.conf and dorvask-backup-PK.timer, where a
    // slash would point into another folder.
    QTest::newRow("code with a slash") << "code"
                                       << "P/K"
                                       << "Harmonogram wymaga kodu programu (np. PK) w wierszu poleceń.";
    QTest::newRow("no location") << "location"
                                 << ""
                                 << "Nie wprowadzono ścieżki do bazy danych. Popraw pole.";
    QTest::newRow("not .fdb") << "location"
                              << "/srv/baza.gdb"
                              << "Niepoprawna nazwa bazy danych. Plik bazy musi posiadać rozszerzenie .fdb";
    // A scheduled job does not start in the folder the user was working in, so a relative path
    // would have no fixed meaning.
    QTest::newRow("relative location")
        << "location"
        << "baza.fdb"
        << "W harmonogramie podaj pełną ścieżkę do bazy danych (od \"/\" lub serwer:ścieżka).";
    // The host prefix makes this a full location although it does not begin with "/".
    QTest::newRow("server location") << "location"
                                     << "serwer:/dane/baza.fdb"
                                     << "";
    QTest::newRow("no user") << "user"
                             << ""
                             << "Nie podano nazwy użytkownika bazy danych. Popraw pole.";
    QTest::newRow("no password") << "password"
                                 << ""
                                 << "Nie podano hasła do bazy danych. Popraw pole.";
    QTest::newRow("no folder") << "folder"
                               << ""
                               << "Nie wskazano folderu kopii. Popraw pole.";
    // The message ends with the folder as entered, so the expected text repeats the value.
    QTest::newRow("missing folder") << "folder"
                                    << "/nie/ma/takiego"
                                    << "Wskazany folder kopii nie istnieje: /nie/ma/takiego";
    QTest::newRow("base with a folder") << "base"
                                        << "a/b"
                                        << "Niepoprawna nazwa kopii: podaj nazwę pliku bez folderu.";
    // The break is put in the user field, but the message speaks of the schedule's fields in
    // general.
    QTest::newRow("line break") << "user"
                                << "SYS\nDBA"
                                << "Pola harmonogramu nie mogą zawierać znaków końca wiersza.";
}

void TestHarmonogram::checks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // Starting from a valid schedule means that any message must come from the one field changed
    // below. A new row has to use one of the field names handled here, since another name would
    // change nothing.
    TSchedule s = schedule();
    QString password = QStringLiteral("tajne");
    if (field == QLatin1String("code"))
        s.code = value;
    else if (field == QLatin1String("location"))
        s.location = value;
    else if (field == QLatin1String("user"))
        s.user = value;
    else if (field == QLatin1String("password"))
        password = value;
    else if (field == QLatin1String("folder"))
        s.folder = value;
    else if (field == QLatin1String("base"))
        s.base = value;
    QCOMPARE(CheckSchedule(s, password), message);
}

void TestHarmonogram::withoutServiceManagerCronLineIsOffered_data()
{
    // Both rows must end in the same fallback: the first through the real systemctl cut off from
    // its bus, the second through a command that exits with 1 whatever its arguments.
    QTest::addColumn<bool>("realSystemctl");
    QTest::newRow("systemctl --user without a user bus") << true;
    QTest::newRow("a command that always fails") << false;
}

// Where the user's manager cannot be reached, the schedule is kept and the cron line
// given; no unit is written.
void TestHarmonogram::withoutServiceManagerCronLineIsOffered()
{
    QFETCH(bool, realSystemctl);
    // Stays empty and must exist until InstallSchedule has returned, as XDG_RUNTIME_DIR points to
    // it in the first row.
    QTemporaryDir runtime;
    // Both values have to be read before unreachableSystemctl() overwrites them in the next
    // statement.
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const TSystemctl systemctl =
        realSystemctl ? unreachableSystemctl(runtime.path()) : TSystemctl({QStringLiteral("false")});
    if (realSystemctl && QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty())
        QSKIP("systemctl is not installed");
    QVERIFY(!systemctl.available());
    const TSchedule s = schedule();
    // Spaces, quotes, "$", "%" and non-ASCII letters would each show up as a difference if the
    // password were quoted or expanded on its way to the file.
    const QString password = QStringLiteral("Tajne \"hasło\" $x %y");
    const TScheduleOutcome out = InstallSchedule(s, password, m_scripts, systemctl);
    // Put back before the checks on the outcome, because a failing QVERIFY leaves the function at
    // once.
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    // An unset variable reads as empty; it then stays unset and is not created with an empty
    // value.
    if (!busBefore.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore);
    // Falling back to cron counts as success: ok is true while systemd is false, and the cron line
    // tells the user what to add.
    QVERIFY2(out.ok, qPrintable(out.message));
    QVERIFY(!out.systemd);
    QCOMPARE(out.cronLine, CronLine(s, m_scripts));
    QVERIFY(out.message.startsWith(
        QStringLiteral("Menedżer usług użytkownika (systemctl --user) jest niedostępny.")));
    QVERIFY(out.message.endsWith(out.cronLine));
    QVERIFY(!out.message.contains(password));
    // the password in its own file, both files for the owner only
    QCOMPARE(ReadAll(SchedulePasswordFile(QStringLiteral("PK"))), password.toUtf8());
    // The comparison above is byte for byte, so the password file holds no trailing newline. Both
    // files must be closed to group and others, and their folder too, with 0700.
    QCOMPARE(mode(SchedulePasswordFile(QStringLiteral("PK"))), 0600);
    QCOMPARE(mode(ScheduleConfigFile(QStringLiteral("PK"))), 0600);
    QCOMPARE(mode(ScheduleConfigFolder()), 0700);
    QVERIFY(!ReadAll(ScheduleConfigFile(QStringLiteral("PK"))).contains("Tajne"));
    // Not even the unit folder may be created; this relies on init() having removed the whole
    // config folder.
    QVERIFY(!QFileInfo::exists(UserUnitFolder()));
    TSchedule read;
    // Reads the saved config back into an empty TSchedule, so the values compared below can only
    // come from the file.
    QVERIFY(ReadSchedule(QStringLiteral("PK"), &read));
    QCOMPARE(read.location, s.location);
    QCOMPARE(read.folder, s.folder);
    QCOMPARE(read.keep, 3);
    QCOMPARE(read.minute, 30);

    // Removal also succeeds without a manager. The cron line was only offered as text, so the
    // message has to mention crontab, while the password and config files are deleted here.
    const TScheduleOutcome removed =
        RemoveSchedule(QStringLiteral("PK"), TSystemctl({QStringLiteral("false")}));
    QVERIFY(removed.ok);
    QVERIFY(removed.message.contains(QStringLiteral("crontab")));
    QVERIFY(!QFileInfo::exists(SchedulePasswordFile(QStringLiteral("PK"))));
    QVERIFY(!QFileInfo::exists(ScheduleConfigFile(QStringLiteral("PK"))));
}

// A manager that answers: the units are written and the timer enabled. "true" stands
// for a manager that accepts every command (nothing is started on this machine).
void TestHarmonogram::withServiceManagerUnitsAreInstalledAndRemoved()
{
    const TSystemctl systemctl({QStringLiteral("true")});
    TSchedule s = schedule();
    s.weekly = true;
    // Day 3 is Wednesday, which the message below gives as "środa".
    s.weekday = 3;
    const TScheduleOutcome out = InstallSchedule(s, QStringLiteral("tajne"), m_scripts, systemctl);
    QVERIFY2(out.ok, qPrintable(out.message));
    QVERIFY(out.systemd);
    // Only one way of running the backup is given, so with the timer enabled there must be no cron
    // line that would start it a second time.
    QVERIFY(out.cronLine.isEmpty());
    QCOMPARE(out.message, QStringLiteral("Harmonogram kopii został zapisany: co tydzień (środa) o 02:30 "
                                         "(usługa dorvask-backup-PK.timer)."));
    // Ends with a slash so that file names can be appended; UserUnitFolder() returns the same path
    // without it.
    const QString units = m_home.path() + QStringLiteral("/config/systemd/user/");
    QCOMPARE(UserUnitFolder() + u'/', units);
    // unitTexts() already pins the wording, so here it is enough that the files hold exactly what
    // the text functions return.
    QCOMPARE(QString::fromUtf8(ReadAll(units + QStringLiteral("dorvask-backup-PK.service"))),
             ServiceUnitText(s, m_scripts));
    QCOMPARE(QString::fromUtf8(ReadAll(units + QStringLiteral("dorvask-backup-PK.timer"))), TimerUnitText(s));
    QVERIFY(!ReadAll(units + QStringLiteral("dorvask-backup-PK.service")).contains("tajne"));
    QCOMPARE(ReadAll(SchedulePasswordFile(QStringLiteral("PK"))), QByteArray("tajne"));

    const TScheduleOutcome removed = RemoveSchedule(QStringLiteral("PK"), systemctl);
    QVERIFY(removed.ok);
    QCOMPARE(removed.message, QStringLiteral("Harmonogram kopii został usunięty."));
    // The list is empty whether the folder is empty or gone, so this checks only that no unit file
    // remains.
    QCOMPARE(QDir(units).entryList(QDir::Files), QStringList());
    QVERIFY(!QFileInfo::exists(SchedulePasswordFile(QStringLiteral("PK"))));
}

void TestHarmonogram::dialogSavesAndShowsTheCronLine()
{
    // Declared before the dialogs so that it is in place for every click; the messages they show
    // are read back from its calls.
    ScriptedMessenger msg;
    TfHarmonogram dialog(QStringLiteral("PK"), QStringLiteral("/srv/dane/plenmark.fdb"),
                         QStringLiteral("SYSDBA"), QStringLiteral("tajne"), m_scripts,
                         TSystemctl({QStringLiteral("false")}));
    auto* folder = dialog.findChild<QLineEdit*>(QStringLiteral("editFolder"));
    QVERIFY(folder);
    // The dialog suggests the copy's name from the database file: /srv/dane/plenmark.fdb gives
    // "plenmark".
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("editBase"))->text(), QStringLiteral("plenmark"));
    QVERIFY(dialog.cronLineField()->text().isEmpty());
    // no folder: refused
    dialog.findChild<QPushButton*>(QStringLiteral("SBZapisz"))->click();
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Błąd"));
    QCOMPARE(msg.calls[0].text, QStringLiteral("Nie wskazano folderu kopii. Popraw pole."));
    // The checks run before anything is written, so a refused save leaves no config file behind.
    QVERIFY(!QFileInfo::exists(ScheduleConfigFile(QStringLiteral("PK"))));

    folder->setText(m_folder.path());
    dialog.findChild<QPushButton*>(QStringLiteral("SBZapisz"))->click();
    QCOMPARE(msg.calls.size(), 2);
    QCOMPARE(msg.calls[1].caption, QStringLiteral("Informacja"));
    TSchedule s = dialog.schedule();
    // The test never touches these fields: 7 copies and 02 hours are what the dialog itself
    // proposes.
    QCOMPARE(s.keep, 7);
    QCOMPARE(s.hour, 2);
    QCOMPARE(dialog.cronLineField()->text(), CronLine(s, m_scripts));

    // opened again, it shows the saved schedule
    TfHarmonogram again(QStringLiteral("PK"), QString(), QString(), QString(), m_scripts,
                        TSystemctl({QStringLiteral("false")}));
    QCOMPARE(again.schedule().folder, m_folder.path());
    QCOMPARE(again.schedule().location, QStringLiteral("/srv/dane/plenmark.fdb"));
    // The cron line is already filled on opening, without another save, unlike in the first
    // dialog, where it began empty.
    QCOMPARE(again.cronLineField()->text(), CronLine(s, m_scripts));
    again.findChild<QPushButton*>(QStringLiteral("SBUsun"))->click();
    QVERIFY(!QFileInfo::exists(ScheduleConfigFile(QStringLiteral("PK"))));
}

// The dialog test creates widgets, so this needs the full application object and not the guiless
// one.
QTEST_MAIN(TestHarmonogram)
#include "tst_harmonogram.moc"
