/*
 * Turns a TSchedule into a saved configuration plus something that runs the backup script at the
 * chosen time, and takes both away again. InstallSchedule validates first, writes the password and
 * configuration files, then either writes and enables a systemd user timer or, without a reachable
 * manager, returns a crontab line. Both ways start the same script with the configuration file's
 * path as its one argument. The product code links everything: it names the two private files and
 * the unit pair, so ReadSchedule and RemoveSchedule find them from the code alone.
 */
#include "Harmonogram.h"

#include "ArchiwizacjaLogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
// Both lists start at Monday and are indexed with weekday - 1, so their order must stay in step.
// These English short names go into OnCalendar; the Polish ones below are for notices.
const QStringList kWeekdays = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                               QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                               QStringLiteral("Sun")};
const QStringList kWeekdayNames = {QStringLiteral("poniedziałek"), QStringLiteral("wtorek"),
                                   QStringLiteral("środa"),        QStringLiteral("czwartek"),
                                   QStringLiteral("piątek"),       QStringLiteral("sobota"),
                                   QStringLiteral("niedziela")};

// Base of the configuration, password and unit paths; it falls back to ~/.config when Qt reports
// no location.
QString configHome()
{
    QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.config");
    return home;
}

QString scheduledScript(const QString& scriptFolder)
{
    // Absolute, because neither systemd nor cron starts the script from the folder this program
    // runs in.
    return QDir(scriptFolder).absoluteFilePath(QStringLiteral("doScheduledBackup.sh"));
}

// Created anew with mode 0600: the content is never readable by others, not even
// for a moment.
bool writePrivate(const QString& path, const QByteArray& content, QString* error)
{
    // The old file has to go first: NewOnly refuses an existing file, and the permissions given to
    // open() apply to a file it creates.
    QFile::remove(path);
    QFile f(path);
    // write() may only fill a buffer, so flush() is part of the test; a full disk can show up
    // there.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(content) != content.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool writeUnit(const QString& path, const QString& text, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the earlier unit intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// The configuration holds one key=value pair per line; a line break inside a value would start a
// new line that ReadSchedule could take for another key.
bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// A local file given relative would mean a different file for the timer.
bool isFullLocation(const QString& location)
{
    return location.startsWith(u'/') || location.contains(u':');
}

QString hhmm(const TSchedule& s)
{
    // Both numbers are padded to two digits: hour 2 and minute 5 give "02:05".
    return QStringLiteral("%1:%2")
        .arg(s.hour, 2, 10, QLatin1Char('0'))
        .arg(s.minute, 2, 10, QLatin1Char('0'));
}
} // namespace

QString ScheduleConfigFolder()
{
    return configHome() + QStringLiteral("/Quillbyte/Archiwizacja");
}

QString ScheduleConfigFile(const QString& code)
{
    return ScheduleConfigFolder() + u'/' + code + QStringLiteral(".conf");
}

QString SchedulePasswordFile(const QString& code)
{
    return ScheduleConfigFolder() + u'/' + code + QStringLiteral(".password");
}

QString UserUnitFolder()
{
    return configHome() + QStringLiteral("/systemd/user");
}

QString ScheduleUnitName(const QString& code)
{
    // The service and the timer share this name and differ in their suffix; install and removal
    // must build it the same way.
    return QStringLiteral("dorvask-backup-") + code;
}

// Returns at the first failing test, so the order decides which notice the user sees.
// InstallSchedule calls it before touching the disk.
QString CheckSchedule(const TSchedule& s, const QString& password)
{
    // The code becomes part of file and unit names, hence the narrow character set; an empty code
    // fails as well, since "+" needs one character.
    static const QRegularExpression codeChars(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!codeChars.match(s.code).hasMatch())
        return QStringLiteral("Harmonogram wymaga kodu programu (np. PK) w wierszu poleceń.");
    if (s.location.isEmpty())
        return QStringLiteral("Nie wprowadzono ścieżki do bazy danych. Popraw pole.");
    // FileExtension keeps the dot and the comparison ignores case, so "/dane/baza.Fdb" passes as
    // ".FDB".
    if (FileExtension(s.location).toUpper() != QLatin1String(".FDB"))
        return QStringLiteral("Niepoprawna nazwa bazy danych. Plik bazy musi posiadać rozszerzenie .fdb");
    if (!isFullLocation(s.location))
        return QStringLiteral(
            "W harmonogramie podaj pełną ścieżkę do bazy danych (od \"/\" lub serwer:ścieżka).");
    if (s.user.isEmpty())
        return QStringLiteral("Nie podano nazwy użytkownika bazy danych. Popraw pole.");
    if (password.isEmpty())
        return QStringLiteral("Nie podano hasła do bazy danych. Popraw pole.");
    if (s.folder.isEmpty())
        return QStringLiteral("Nie wskazano folderu kopii. Popraw pole.");
    if (!QDir::isAbsolutePath(s.folder) || !QFileInfo(s.folder).isDir())
        return QStringLiteral("Wskazany folder kopii nie istnieje: ") + s.folder;
    // The base is a file name prefix inside the backup folder; a "/" would lead to another folder.
    if (s.base.isEmpty() || s.base.contains(u'/'))
        return QStringLiteral("Niepoprawna nazwa kopii: podaj nazwę pliku bez folderu.");
    if (hasLineBreak(s.location) || hasLineBreak(s.user) || hasLineBreak(s.folder) || hasLineBreak(s.base) ||
        hasLineBreak(password))
        return QStringLiteral("Pola harmonogramu nie mogą zawierać znaków końca wiersza.");
    // The weekday is checked for daily schedules too, so it needs a value from 1 to 7 even when it
    // is not used. keep must be at least 1.
    if (s.hour < 0 || s.hour > 23 || s.minute < 0 || s.minute > 59 || s.weekday < 1 || s.weekday > 7 ||
        s.keep < 1)
        return QStringLiteral("Niepoprawny termin lub liczba kopii.");
    return {};
}

QString OnCalendarText(const TSchedule& s)
{
    // Weekly on weekday 3 at 2:30 gives "Wed *-*-* 02:30:00"; a daily schedule leaves the day out.
    // value() gives an empty string for an index outside the list.
    const QString day = s.weekly ? kWeekdays.value(s.weekday - 1) + u' ' : QString();
    return day + QStringLiteral("*-*-* ") + hhmm(s) + QStringLiteral(":00");
}

QString ScheduleDescription(const TSchedule& s)
{
    if (s.weekly)
        return QStringLiteral("co tydzień (%1) o %2").arg(kWeekdayNames.value(s.weekday - 1), hhmm(s));
    return QStringLiteral("codziennie o ") + hhmm(s);
}

// The keys must match those ReadSchedule compares. The password is left out; it has a file of its
// own.
QString ConfigText(const TSchedule& s)
{
    // weekly/weekday/hour/minute are for the window; the script reads the rest
    return QStringLiteral("location=%1\nuser=%2\nfolder=%3\nbase=%4\nkeep=%5\nweekly=%6\nweekday=%7\n"
                          "hour=%8\nminute=%9\n")
        .arg(s.location, s.user, s.folder, s.base)
        .arg(s.keep)
        .arg(s.weekly ? 1 : 0)
        .arg(s.weekday)
        .arg(s.hour)
        .arg(s.minute);
}

QString SystemdQuoted(const QString& arg)
{
    // Backslash and quote get a backslash, while "%" and "$" are doubled, because systemd expands
    // both in ExecStart. For example, /kopie/50% "a" becomes "/kopie/50%% \"a\"".
    QString r;
    for (const QChar c : arg) {
        if (c == u'\\' || c == u'"')
            r += u'\\';
        else if (c == u'%' || c == u'$')
            r += c; // "%%" and "$$" are the literal characters
        r += c;
    }
    return u'"' + r + u'"';
}

QString CronQuoted(const QString& arg)
{
    // Inside single quotes the shell takes everything literally except the quote itself, which is
    // closed, escaped and reopened. So it's 5% becomes 'it'\''s 5\%', and cron turns "\%" back
    // into "%" before the shell sees it.
    QString r = arg;
    r.replace(u'\'', QStringLiteral("'\\''"));
    r.replace(u'%', QStringLiteral("\\%")); // cron ends the command at a bare "%"
    return u'\'' + r + u'\'';
}

QString ServiceUnitText(const TSchedule& s, const QString& scriptFolder)
{
    // The three values go in through one arg() call, so a "%1" inside a path is not replaced a
    // second time. The unit has no [Install] section because the timer starts it.
    return QStringLiteral("[Unit]\n"
                          "Description=Kopia bazy danych według harmonogramu (%1)\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%2 %3\n")
        .arg(s.code, SystemdQuoted(scheduledScript(scriptFolder)), SystemdQuoted(ScheduleConfigFile(s.code)));
}

QString TimerUnitText(const TSchedule& s)
{
    // Persistent=true makes systemd run a backup missed while the timer was inactive, for instance
    // with the computer off. The [Install] section is what "enable" acts on.
    return QStringLiteral("[Unit]\n"
                          "Description=Harmonogram kopii bazy danych (%1): %2\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%3\n"
                          "Persistent=true\n"
                          "Unit=%4.service\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(s.code, ScheduleDescription(s), OnCalendarText(s), ScheduleUnitName(s.code));
}

QString CronLine(const TSchedule& s, const QString& scriptFolder)
{
    // The remainder changes only Sunday, from 7 to 0; Monday to Saturday stay 1 to 6. Sunday at
    // 2:30 gives "30 2 * * 0" followed by the script and the configuration file.
    const QString dow = s.weekly ? QString::number(s.weekday % 7) : QStringLiteral("*"); // cron: 0 = Sunday
    return QStringLiteral("%1 %2 * * %3 %4 %5")
        .arg(s.minute)
        .arg(s.hour)
        .arg(dow, CronQuoted(scheduledScript(scriptFolder)), CronQuoted(ScheduleConfigFile(s.code)));
}

bool ReadSchedule(const QString& code, TSchedule* s)
{
    QFile f(ScheduleConfigFile(code));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Values are collected in a fresh TSchedule, so missing keys keep their defaults and *s stays
    // untouched when the file cannot be opened. The password is not read back.
    TSchedule r;
    r.code = code;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Only the first "=" separates, so "folder=/kopie/a=b" gives the value "/kopie/a=b". Lines
        // without one, such as the empty piece after the last line break, are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("location"))
            r.location = value;
        else if (key == QLatin1String("user"))
            r.user = value;
        else if (key == QLatin1String("folder"))
            r.folder = value;
        else if (key == QLatin1String("base"))
            r.base = value;
        else if (key == QLatin1String("keep"))
            r.keep = value.toInt();
        else if (key == QLatin1String("weekly"))
            r.weekly = value == QLatin1String("1");
        else if (key == QLatin1String("weekday"))
            r.weekday = value.toInt();
        else if (key == QLatin1String("hour"))
            r.hour = value.toInt();
        else if (key == QLatin1String("minute"))
            r.minute = value.toInt();
    }
    *s = r;
    return true;
}

bool TSystemctl::available() const
{
    // answers only with a user manager to talk to
    return run({QStringLiteral("show-environment")});
}

// Blocks the caller until the command ends, at most 10 seconds for the start and 60 for the run.
// True means a normal exit with code 0; an empty command gives false, which available() passes on
// as "no manager".
bool TSystemctl::run(const QStringList& arguments, QString* output) const
{
    if (m_command.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    // The first word of the command is the program; its remaining words come before the given
    // arguments, as in "systemctl" with "--user", "daemon-reload".
    p.start(m_command.constFirst(), m_command.mid(1) + arguments);
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(60000);
    if (!finished)
        p.kill();
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TScheduleOutcome InstallSchedule(const TSchedule& s, const QString& password, const QString& scriptFolder,
                                 const TSystemctl& systemctl)
{
    TScheduleOutcome out;
    out.message = CheckSchedule(s, password);
    if (!out.message.isEmpty())
        return out;
    if (!QDir().mkpath(ScheduleConfigFolder())) {
        out.message = QStringLiteral("Nie można utworzyć folderu ") + ScheduleConfigFolder();
        return out;
    }
    // Set on every install, so a folder that already existed is narrowed to its owner as well.
    QFile::setPermissions(ScheduleConfigFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writePrivate(SchedulePasswordFile(s.code), password.toUtf8(), &out.message) ||
        !writePrivate(ScheduleConfigFile(s.code), ConfigText(s).toUtf8(), &out.message))
        return out;

    const QString unit = ScheduleUnitName(s.code);
    // Without a manager no units are written. This still counts as success: the files are ready,
    // and the notice carries the line the user has to add to crontab.
    if (!systemctl.available()) {
        out.ok = true;
        out.cronLine = CronLine(s, scriptFolder);
        out.message = QStringLiteral("Menedżer usług użytkownika (systemctl --user) jest niedostępny. "
                                     "Harmonogram zapisano; aby kopie wykonywały się %1, dodaj poleceniem "
                                     "„crontab -e” wiersz:\n%2")
                          .arg(ScheduleDescription(s), out.cronLine);
        return out;
    }
    const QString units = UserUnitFolder();
    if (!QDir().mkpath(units)) {
        out.message = QStringLiteral("Nie można utworzyć folderu ") + units;
        return out;
    }
    if (!writeUnit(units + u'/' + unit + QStringLiteral(".service"), ServiceUnitText(s, scriptFolder),
                   &out.message) ||
        !writeUnit(units + u'/' + unit + QStringLiteral(".timer"), TimerUnitText(s), &out.message))
        return out;
    QString said;
    // The reload comes first so that the manager knows the new unit files. If it fails, the enable
    // is not tried, so `said` holds the output of the command that failed.
    if (!systemctl.run({QStringLiteral("daemon-reload")}, &said) ||
        !systemctl.run({QStringLiteral("enable"), QStringLiteral("--now"), unit + QStringLiteral(".timer")},
                       &said)) {
        out.message = QStringLiteral("Nie udało się włączyć harmonogramu kopii: ") + said;
        return out;
    }
    out.ok = true;
    out.systemd = true;
    out.message = QStringLiteral("Harmonogram kopii został zapisany: %1 (usługa %2.timer).")
                      .arg(ScheduleDescription(s), unit);
    return out;
}

TScheduleOutcome RemoveSchedule(const QString& code, const TSystemctl& systemctl)
{
    TScheduleOutcome out;
    const QString unit = ScheduleUnitName(code);
    const QString service = UserUnitFolder() + u'/' + unit + QStringLiteral(".service");
    const QString timer = UserUnitFolder() + u'/' + unit + QStringLiteral(".timer");
    // Noted before the files go: it decides whether the manager is called at all and which notice
    // is given.
    const bool hadUnits = QFileInfo::exists(timer) || QFileInfo::exists(service);
    const bool manager = systemctl.available();
    // The timer is disabled while its unit file still exists; the reload after the deletion makes
    // the manager forget it.
    if (hadUnits && manager)
        systemctl.run({QStringLiteral("disable"), QStringLiteral("--now"), unit + QStringLiteral(".timer")});
    QFile::remove(timer);
    QFile::remove(service);
    if (hadUnits && manager)
        systemctl.run({QStringLiteral("daemon-reload")});
    QFile::remove(ScheduleConfigFile(code));
    QFile::remove(SchedulePasswordFile(code));
    // Success is judged by what is left on disk, not by the answers of systemctl or remove(), so
    // removing a schedule that was never saved also succeeds.
    out.ok = !QFileInfo::exists(timer) && !QFileInfo::exists(ScheduleConfigFile(code)) &&
             !QFileInfo::exists(SchedulePasswordFile(code));
    out.systemd = hadUnits;
    // Without units the schedule may have been run by cron, and that line can only be removed by
    // the user.
    if (!out.ok)
        out.message = QStringLiteral("Nie udało się usunąć harmonogramu kopii.");
    else if (hadUnits)
        out.message = QStringLiteral("Harmonogram kopii został usunięty.");
    else
        out.message = QStringLiteral("Harmonogram kopii został usunięty. Jeśli dodano go do crontab, usuń "
                                     "tam wiersz z plikiem %1 (crontab -e).")
                          .arg(ScheduleConfigFile(code));
    return out;
}
