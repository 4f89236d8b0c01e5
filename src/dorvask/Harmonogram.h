#pragma once
#include <QString>
#include <QStringList>

// Backups on a schedule: what dorvask writes for them (a 0600 configuration and
// password file, user-level systemd units, or a cron line where the user's service
// manager is not reachable) and how it installs and removes them.

struct TSchedule {
    QString code;     // product code: names the files and units
    QString location; // the database
    QString user;
    QString folder; // where the dated backups go
    QString base;   // backups are <base>-YYYYMMDD-HHMM.fbk
    bool weekly = false;
    int weekday = 1; // 1 = Monday ... 7 = Sunday; weekly only
    int hour = 2;
    int minute = 0;
    int keep = 7; // dated backups kept in the folder
};

// ~/.config/Quillbyte/Archiwizacja (XDG_CONFIG_HOME honoured).
QString ScheduleConfigFolder();
QString ScheduleConfigFile(const QString& code);   // <folder>/<code>.conf
QString SchedulePasswordFile(const QString& code); // <folder>/<code>.password
// ~/.config/systemd/user, where the user's service manager looks for units.
QString UserUnitFolder();
QString ScheduleUnitName(const QString& code); // "dorvask-backup-<code>" without suffix

// The first thing wrong with a schedule, as the notice says it; empty when none.
QString CheckSchedule(const TSchedule& s, const QString& password);

// "*-*-* 02:30:00", or "Mon *-*-* 02:30:00" for a weekly schedule.
QString OnCalendarText(const TSchedule& s);
// "codziennie o 02:30" / "co tydzień (poniedziałek) o 02:30"
QString ScheduleDescription(const TSchedule& s);
QString ConfigText(const TSchedule& s);
QString ServiceUnitText(const TSchedule& s, const QString& scriptFolder);
QString TimerUnitText(const TSchedule& s);
// A crontab line running the same script at the same time.
QString CronLine(const TSchedule& s, const QString& scriptFolder);

// One argument of ExecStart= (quoted; "%" and "$" kept literal).
QString SystemdQuoted(const QString& arg);
// One argument of a crontab command (shell-quoted; "%" escaped for cron).
QString CronQuoted(const QString& arg);

// The schedule saved for a product, false when there is none.
bool ReadSchedule(const QString& code, TSchedule* s);

// Runs the user's service manager. The command is chosen by the caller
// ("systemctl --user" normally); nothing is assumed about its answers.
class TSystemctl
{
public:
    explicit TSystemctl(QStringList command = {QStringLiteral("systemctl"), QStringLiteral("--user")})
        : m_command(std::move(command))
    {
    }
    // The user's manager answers (a user bus exists).
    bool available() const;
    bool run(const QStringList& arguments, QString* output = nullptr) const;
    QString commandText() const { return m_command.join(u' '); }

private:
    QStringList m_command;
};

struct TScheduleOutcome {
    bool ok = false;
    bool systemd = false; // installed as a timer; otherwise cronLine is for the user
    QString cronLine;
    QString message; // the notice for the user
};

// Writes the configuration and password files, then the units and enables the timer
// when the service manager is available; otherwise gives the cron line.
TScheduleOutcome InstallSchedule(const TSchedule& s, const QString& password, const QString& scriptFolder,
                                 const TSystemctl& systemctl);
// Stops and removes the units and the schedule's files.
TScheduleOutcome RemoveSchedule(const QString& code, const TSystemctl& systemctl);
