// N workstation processes on one database of the private test server repeat
// conflicting operations for a bounded time; afterwards the database is checked.
//
//   stress_workstations N SECONDS [KILL]      the coordinator; KILL workstations are
//                                             ended with SIGKILL halfway through
//   stress_workstations --worker LOCATION SECONDS ID DIR PROJECT
//                                             one workstation (credentials in
//                                             PLENMARK_DB_USER/_PASSWORD)
//
// The workstations run the organizer's own logic with its own retry policy: the
// database is made by the tree's commands and the personnel file, and a unit that
// gives up is counted by the message its user would read.
// Operations, taken in turn by every workstation:
//   key      a key of the notes' family, then a note with it
//   member   the project's member list: an employee added when absent, removed when there
//   cascade  "Zmień status dla potomnych" on the project: one status for all of it
//   person   the personnel file's edit of an employee: name and city set to one new text
// Invariants: no key handed out twice (and every note's key is one that was handed
// out), no employee twice among the members, the project and all its elements in one
// status, every employee's name equal to its city. What a workstation must leave for
// these checks (its keys, its counts) is on disk before it goes on, so a workstation
// killed at any moment leaves nothing the database holds unaccounted for.
#include "DataBase.h"
#include "Domain.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "Options.h"
#include "PersonnelFile.h"
#include "ProjectCommands.h"
#include "ProjectTree.h"
#include "SqlScript.h"
#include "StandardWrite.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UnitOfWork.h"
#include "UserRightsFactory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQueue>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// With the project itself these make 1 + 5 + 5 * 4 = 26 rows that a cascade must leave in one
// status.
constexpr int kGroups = 5;
constexpr int kTasksPerGroup = 4;
// Few employees for many workstations, so that they keep meeting on the same rows.
constexpr int kEmployees = 12;

struct TStats {
    qint64 ops = 0, conflicts = 0, errors = 0, duplicatesRefused = 0, gaveUp = 0;

    QByteArray line() const
    {
        return QByteArray("STATS ") + QByteArray::number(ops) + ' ' + QByteArray::number(conflicts) + ' ' +
               QByteArray::number(errors) + ' ' + QByteArray::number(duplicatesRefused) + ' ' +
               QByteArray::number(gaveUp) + '\n';
    }
    bool read(const QByteArray& text)
    {
        const QList<QByteArray> f = text.trimmed().split(' ');
        if (f.size() != 6 || f[0] != "STATS")
            return false;
        ops = f[1].toLongLong();
        conflicts = f[2].toLongLong();
        errors = f[3].toLongLong();
        duplicatesRefused = f[4].toLongLong();
        gaveUp = f[5].toLongLong();
        return true;
    }
    void add(const TStats& o)
    {
        ops += o.ops;
        conflicts += o.conflicts;
        errors += o.errors;
        duplicatesRefused += o.duplicatesRefused;
        gaveUp += o.gaveUp;
    }
};

// Used both for the seeded rows and by the workstations, so the identifiers S1 to S12 agree.
QString employee(int n)
{
    return QStringLiteral("S%1").arg(n);
}

// The workstation's user: names asked for are answered from a queue, questions with
// yes, and every message is counted as he would read it: the one of a change lost
// to another workstation as a unit given up, anything else as an error.
class TStressMessenger : public Messenger
{
public:
    TStressMessenger(TStats* stats, int id) : m_stats(stats), m_id(id) { SetMessenger(this); }
    ~TStressMessenger() override { SetMessenger(nullptr); }
    QQueue<QString> names;

    void showInfo(const QString& caption, const QString& text) override
    {
        if (text == ConflictMessage()) {
            ++m_stats->gaveUp;
            return;
        }
        ++m_stats->errors;
        std::fprintf(stderr, "workstation %d: %s: %s\n", m_id, caption.toUtf8().constData(),
                     text.toUtf8().constData());
    }
    bool ask(const QString&, const QString&) override { return true; }
    bool prompt(const QString&, const QString&, const QString&, QString* value, int, bool) override
    {
        if (names.isEmpty())
            return false;
        *value = names.dequeue();
        return true;
    }

private:
    TStats* m_stats;
    int m_id;
};

// The personnel editor: fills in a record once (the seed) or types one text into the
// name and the city of the record shown (the edits).
class TEmployeeTyping : public TEmployeeDialog
{
public:
    std::optional<TEmployeeRecord> fresh;
    QString text;
    bool Execute(TEmployeeRecord* rec) override
    {
        if (fresh) {
            *rec = *fresh;
            fresh.reset();
            return true;
        }
        if (text.isEmpty())
            return false;
        rec->NAME = rec->CITY = std::exchange(text, QString());
        return true;
    }
};

// Appends a line and returns once it is on disk: a key goes there before any row
// uses it.
bool appendDurably(int fd, const QByteArray& line)
{
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0)
            return false;
        done += n;
    }
    return ::fsync(fd) == 0;
}

// Replaces a file whole (written beside it, synced, renamed over it): a reader finds
// the last complete content, never a torn one.
bool saveDurably(const QString& path, const QByteArray& content)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() && f.commit();
}

QString keyFile(const QString& dir, int id)
{
    return dir + QStringLiteral("/keys%1").arg(id);
}

QString statsFile(const QString& dir, int id)
{
    return dir + QStringLiteral("/stats%1").arg(id);
}

int worker(const QString& location, int seconds, int id, const QString& dir, int project)
{
    TStats st;
    TStressMessenger user(&st, id);
    TmyDataBase db;
    if (!db.OpenDatabase(location, qEnvironmentVariable("PLENMARK_DB_USER"),
                         qEnvironmentVariable("PLENMARK_DB_PASSWORD")))
        return 3;
    // the organizer's own retry policy; only counted here
    db.UnitRetry.beforeRetry = [&st](int, const TDbError&) { ++st.conflicts; };
    TPersonnelFile::RegisterLists(db);
    TPersonnelFile personnel(db);
    TUserRightsFactory rights(db);
    ProgramOptions options;
    options.potwierdzZmianeStatusu = false; // "Zmień status dla potomnych" without its question
    TProjectCommands commands(db, rights, options);
    const TNodeData projectNode{project, project, 0, 0, ToInt(TStatus::InPreparation), kLevelProject};
    const QByteArray keyPath = keyFile(dir, id).toLocal8Bit();
    const int keys = ::open(keyPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (keys < 0)
        return 4;
    auto* rng = QRandomGenerator::global();
    const qint64 site = 990000 + id;
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    for (int step = 0; !deadline.hasExpired(); ++step) {
        ++st.ops;
        switch (step % 4) {
        case 0: {
            const int key = db.GetKey(TKeyFamily::Notes); // a failure is reported (and counted)
            if (key < 0)
                break;
            if (!appendDurably(keys, QByteArray::number(key) + '\n'))
                return 4;
            RunUnitOfWork(db, TUnitRole::Write, site, [&](TUnit& u) {
                u.execute(QStringLiteral("INSERT INTO NOTES (IDNOTE, IDPROJECT, ASSIGNEDTO, NAME, DONE) "
                                         "VALUES (:IDNOTE, :P, 0, :NAME, 'N')"),
                          {{QStringLiteral("IDNOTE"), key},
                           {QStringLiteral("P"), project},
                           {QStringLiteral("NAME"), QStringLiteral("w%1").arg(id)}});
            });
            break;
        }
        case 1: {
            const QVariantMap p{{QStringLiteral("E"), employee(1 + int(rng->bounded(kEmployees)))},
                                {QStringLiteral("P"), project}};
            TUnitOptions o;
            o.siteCode = site;
            o.report = false; // two workstations adding the same member: one wins, not an error
            const TWorkResult r = RunUnitOfWork(db, o, [&](TUnit& u) {
                TDbStatement& q = u.execute(
                    QStringLiteral("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=:P AND IDEMPLOYEE=:E"),
                    p);
                const bool present = q.fetch() && q.value(0).toInt() > 0;
                q.close();
                if (present)
                    u.execute(QStringLiteral("DELETE FROM PROJMEMBERS WHERE IDPROJECT=:P AND IDEMPLOYEE=:E"),
                              p);
                else
                    u.execute(
                        QStringLiteral("INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) "
                                       "VALUES (:P, :E, -1)"),
                        p);
            });
            if (r.error.isUniqueViolation())
                ++st.duplicatesRefused;
            else if (!r)
                ReportUnitFailure(r, site);
            break;
        }
        case 2:
            commands.ChangeSubtreeStatus(projectNode, 1 + int(rng->bounded(kStatusCount)), false);
            break;
        case 3: {
            const QString who = employee(1 + int(rng->bounded(kEmployees)));
            if (!personnel.Refresh())
                break;
            WalkToKey(*personnel.list(), QStringLiteral("IDEMPLOYEE"), who);
            if (personnel.CurrentRecord().IDEMPLOYEE != who) {
                ++st.errors;
                std::fprintf(stderr, "workstation %d: %s not in the personnel file\n", id, qPrintable(who));
                break;
            }
            TEmployeeTyping editor;
            editor.text = QStringLiteral("w%1-%2").arg(id).arg(step);
            personnel.Edit(editor);
            break;
        }
        }
        if (step % 16 == 15 && !saveDurably(statsFile(dir, id), st.line()))
            return 4;
    }
    ::close(keys);
    if (!saveDurably(statsFile(dir, id), st.line()))
        return 4;
    std::fputs(st.line().constData(), stdout);
    return 0;
}

// One number from a query, -1 when it fails.
qint64 number(const TestDatabase& tdb, const QString& sql)
{
    // The checks compare with 0 or 1, so -1 makes a query that failed count as a violation.
    const QVariant v = tdb.scalar(sql);
    return v.isValid() ? v.toLongLong() : -1;
}

// The office the workstations share, made as its users make it: the project, its
// groups and tasks by the tree's commands (keys from GET_KEY), the employees by the
// personnel file. Returns the project's key, 0 on failure.
int seedOffice(const TestDatabase& tdb)
{
    TStats st;
    TStressMessenger user(&st, -1);
    TmyDataBase db;
    if (!db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()))
        return 0;
    TUserRightsFactory rights(db);
    ProgramOptions options;
    TProjectCommands commands(db, rights, options);
    user.names.enqueue(QStringLiteral("Obciążenie"));
    const int project = commands.AddProject();
    if (project <= 0)
        return 0;
    const TNodeData projectNode{project, project, 0, 0, ToInt(TStatus::InPreparation), kLevelProject};
    for (int g = 0; g < kGroups; ++g) {
        user.names.enqueue(QStringLiteral("Grupa %1").arg(g + 1));
        const int group = commands.AddGroup(projectNode);
        if (group <= 0)
            return 0;
        const TNodeData groupNode{group, project, group, 0, ToInt(TStatus::InPreparation), kLevelGroup};
        for (int t = 0; t < kTasksPerGroup; ++t) {
            user.names.enqueue(QStringLiteral("Zadanie %1.%2").arg(g + 1).arg(t + 1));
            if (commands.AddTask(groupNode) <= 0)
                return 0;
        }
    }
    TPersonnelFile::RegisterLists(db);
    TPersonnelFile personnel(db);
    for (int e = 1; e <= kEmployees; ++e) {
        TEmployeeTyping editor;
        TEmployeeRecord rec;
        rec.IDEMPLOYEE = employee(e);
        rec.SURNAME = QStringLiteral("y");
        rec.NAME = rec.CITY = QStringLiteral("x");
        editor.fresh = rec;
        if (!personnel.Add(editor, false))
            return 0;
    }
    return st.errors == 0 ? project : 0;
}

int coordinator(int n, int seconds, int kill)
{
    QString why;
    if (!TestServer::available(&why)) {
        std::fprintf(stderr, "no test server: %s\n", qPrintable(why));
        return 2;
    }
    TestEnv env; // own data folder and error log
    std::unique_ptr<TestDatabase> tdb(TestDatabase::onServer());
    if (!tdb->ok()) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(tdb->error()));
        return 2;
    }
    const int project = seedOffice(*tdb);
    if (project <= 0) {
        std::fprintf(stderr, "cannot seed the database (see %s)\n", qPrintable(ErrorLogPath()));
        return 2;
    }

    QTemporaryDir work;
    QList<QProcess*> procs;
    for (int i = 0; i < n; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("PLENMARK_DB_USER"), tdb->user());
        pe.insert(QStringLiteral("PLENMARK_DB_PASSWORD"), tdb->password());
        pe.insert(QStringLiteral("PLENMARK_DATA_ROOT"), work.path() + QStringLiteral("/data%1").arg(i));
        p->setProcessEnvironment(pe);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), tdb->location(), QString::number(seconds), QString::number(i),
                  work.path(), QString::number(project)});
        p->waitForStarted();
        procs << p;
    }
    // The first KILL workstations die by SIGKILL once each has handed out a few keys:
    // whatever they were doing, the database keeps only what they committed.
    QSet<int> killed;
    const QDeadlineTimer killBy(qint64(seconds) * 1000);
    for (int i = 0; i < qMin(kill, n); ++i) {
        while (QFileInfo(keyFile(work.path(), i)).size() < 12 && !killBy.hasExpired() &&
               procs[i]->state() == QProcess::Running)
            QThread::msleep(10); // a poll of the key file
        if (procs[i]->state() == QProcess::Running) {
            ::kill(pid_t(procs[i]->processId()), SIGKILL);
            killed << i;
        }
    }
    TStats total;
    int failedProcesses = 0;
    for (int i = 0; i < n; ++i) {
        QProcess* p = procs[i];
        p->waitForFinished(qMax(60, seconds * 4) * 1000);
        TStats st;
        QFile f(statsFile(work.path(), i));
        const bool counted = f.open(QIODevice::ReadOnly) && st.read(f.readAll());
        if (counted)
            total.add(st); // a killed one's counts as of its last save
        if (!killed.contains(i) &&
            (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 || !counted)) {
            ++failedProcesses;
            std::fprintf(stderr, "workstation %d ended with %d\n", i, p->exitCode());
        }
        delete p;
    }

    // invariants
    int violations = 0;
    auto check = [&violations](bool ok, const char* what) {
        std::printf("  %-58s %s\n", what, ok ? "ok" : "VIOLATED");
        if (!ok)
            ++violations;
    };
    QSet<qint64> handedOut;
    bool keyTwice = false;
    for (int i = 0; i < n; ++i) {
        QFile f(keyFile(work.path(), i));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty() &&
                    !std::exchange(keyTwice, keyTwice || handedOut.contains(line.toLongLong())))
                    handedOut.insert(line.toLongLong());
    }
    qint64 notes = 0;
    qint64 strayNotes = 0;
    try {
        TDbConnection c;
        TDbTransaction tr(&c, Tpb::readCommittedWrite(30));
        c.attach(tdb->location(), tdb->user(), tdb->password());
        tr.start();
        TDbStatement st(&c, &tr);
        st.setSQL(QStringLiteral("SELECT IDNOTE FROM NOTES"));
        st.execute();
        while (st.fetch()) {
            ++notes;
            if (!handedOut.contains(st.value(0).toLongLong()))
                ++strayNotes;
        }
        st.close();
        tr.commit();
    } catch (const TDbError& e) {
        std::fprintf(stderr, "cannot read the notes: %s\n", e.what());
        strayNotes = -1;
    }
    const QString p = QString::number(project);
    check(!keyTwice, "no key handed out twice");
    check(strayNotes == 0 && notes <= handedOut.size(), "every note has a key that was handed out");
    check(number(*tdb, QStringLiteral("SELECT COUNT(*) FROM (SELECT IDEMPLOYEE FROM PROJMEMBERS WHERE "
                                      "IDPROJECT=%1 GROUP BY IDEMPLOYEE HAVING COUNT(*) > 1)")
                           .arg(p)) == 0,
          "no employee twice among the members");
    check(number(*tdb, QStringLiteral("SELECT COUNT(DISTINCT STATUS) FROM (SELECT STATUS FROM PROJECTS "
                                      "WHERE IDPROJECT=%1 UNION ALL SELECT STATUS FROM MASTERTASKS WHERE "
                                      "IDPROJECT=%1 UNION ALL SELECT STATUS FROM TASKS WHERE IDPROJECT=%1)")
                           .arg(p)) == 1,
          "the project and all its elements in one status (cascades whole)");
    check(number(*tdb, QStringLiteral("SELECT COUNT(*) FROM TASKS WHERE IDPROJECT=%1").arg(p)) ==
              kGroups * kTasksPerGroup,
          "the project's tasks all there");
    check(number(*tdb, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEES WHERE NAME IS DISTINCT FROM CITY")) ==
              0,
          "every personnel edit whole (name equal to city)");
    check(failedProcesses == 0, "every workstation not killed ended normally");

    std::printf("workstations %d (killed %lld), seconds %d\n", n, static_cast<long long>(killed.size()),
                seconds);
    std::printf("operations %lld, conflicts retried %lld, duplicate members refused %lld, errors %lld, "
                "invariant violations %d\n",
                total.ops, total.conflicts, total.duplicatesRefused, total.errors, violations);
    std::printf("given up after the retries %lld, each shown to its user as:\n  \"%s\"\n", total.gaveUp,
                ConflictMessage().toUtf8().constData());
    return violations == 0 && total.errors == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    SetProgramFolder(TestEnv::binDir());
    if (a.size() == 7 && a[1] == QLatin1String("--worker"))
        return worker(a[2], a[3].toInt(), a[4].toInt(), a[5], a[6].toInt());
    const int n = a.value(1, QStringLiteral("8")).toInt();
    const int seconds = a.value(2, QStringLiteral("60")).toInt();
    const int kill = a.value(3, QStringLiteral("0")).toInt();
    if (n < 1 || seconds < 1 || kill < 0) {
        std::fprintf(stderr, "usage: stress_workstations [WORKSTATIONS] [SECONDS] [KILLED]\n");
        return 2;
    }
    return coordinator(n, seconds, kill);
}
