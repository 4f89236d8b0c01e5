// N workstation processes on one database of the private test server repeat
// conflicting operations for a bounded time; afterwards the database is checked.
//
//   stress_workstations N SECONDS                      the coordinator
//   stress_workstations --worker LOCATION SECONDS ID   one workstation (credentials
//                                                      in PLENMARK_DB_USER/_PASSWORD)
//
// Operations, taken in turn by every workstation:
//   key      a key of the notes' family, then a note with it
//   member   project 1's member list: an employee added when absent, removed when there
//   cascade  one status for project 1, all its task groups and all its tasks, in one unit
//   person   an employee's name and city set to one new text, in one unit
// Invariants: no key handed out twice (and every note's key is one that was handed
// out), no employee twice among the members, project 1 and all its elements in one
// status, every employee's name equal to its city.
#include "DataBase.h"
#include "Domain.h"
#include "SqlScript.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UnitOfWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace
{
// With the project itself these make 1 + 5 + 5 * 4 = 26 rows that a cascade must leave in one
// status.
constexpr int kGroups = 5;
constexpr int kTasksPerGroup = 4;
// Few employees for many workstations, so that they keep meeting on the same rows.
constexpr int kEmployees = 12;

// One workstation's counters, or their sum in the coordinator. `conflicts` counts retries, so one
// unit can add several; the last three sort units that failed for good, and `errors` also takes
// keys that could not be drawn.
struct TStats {
    qint64 ops = 0, conflicts = 0, errors = 0, duplicatesRefused = 0, gaveUp = 0;
};

// Used both for the seeded rows and by the workstations, so the identifiers S1 to S12 agree.
QString employee(int n)
{
    return QStringLiteral("S%1").arg(n);
}

// Runs one workstation until its time is up. Failed operations are only counted and still end in
// 0; 3 means the database did not open and 4 that the key file did not, and the coordinator takes
// either as a failed process.
int worker(const QString& location, int seconds, int id, const QString& keyFile)
{
    TmyDataBase db;
    if (!db.OpenDatabase(location, qEnvironmentVariable("PLENMARK_DB_USER"),
                         qEnvironmentVariable("PLENMARK_DB_PASSWORD")))
        return 3;
    TStats st;
    db.UnitRetry.attempts = 6;
    db.UnitRetry.firstPauseMs = 5;
    // Only counts. A unit that runs out of retries is counted again in `gaveUp`.
    db.UnitRetry.beforeRetry = [&st](int, const TDbError&) { ++st.conflicts; };
    QFile keys(keyFile);
    if (!keys.open(QIODevice::WriteOnly))
        return 4;
    auto* rng = QRandomGenerator::global();
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    // Runs one unit and sorts its outcome. A retry runs `work` again, so the lambdas passed in
    // must change nothing outside the database.
    auto run = [&](const std::function<void(TUnit&)>& work) {
        TUnitOptions o;
        o.siteCode = 990000 + id;
        o.report = false;
        const TWorkResult r = RunUnitOfWork(db, o, work);
        // One operation per unit, however often it was retried.
        ++st.ops;
        if (r.ok())
            return;
        if (r.error.isUniqueViolation())
            ++st.duplicatesRefused; // two workstations adding the same member: one wins
        else if (r.error.isLockConflict())
            ++st.gaveUp; // rolled back whole after its retries
        else {
            ++st.errors;
            std::fprintf(stderr, "workstation %d: %s\n", id, r.error.what());
        }
    };
    // The time is checked between steps only, so a step in progress is finished first.
    for (int step = 0; !deadline.hasExpired(); ++step) {
        switch (step % 4) {
        case 0: {
            // The key is drawn outside the unit and counts as an operation of its own, so a full
            // turn here adds two.
            const int key = db.GetKey(TKeyFamily::Notes);
            ++st.ops;
            if (key < 0) {
                ++st.errors;
                break;
            }
            // Recorded before the insert, so that no note can have an unrecorded key. If the
            // insert fails, the key stays in the file without a note, which the later check
            // allows.
            keys.write(QByteArray::number(key) + '\n');
            run([&](TUnit& u) {
                u.execute(QStringLiteral("INSERT INTO NOTES (IDNOTE, IDPROJECT, ASSIGNEDTO, NAME, DONE) "
                                         "VALUES (:IDNOTE, 1, 0, :NAME, 'N')"),
                          {{QStringLiteral("IDNOTE"), key},
                           {QStringLiteral("NAME"), QStringLiteral("w%1").arg(id)}});
            });
            break;
        }
        case 1: {
            const QString who = employee(1 + int(rng->bounded(kEmployees)));
            run([&](TUnit& u) {
                // Reading and writing share a unit, yet two workstations can both count 0 and both
                // insert. The refused one is counted in `duplicatesRefused`.
                const QVariantMap p{{QStringLiteral("E"), who}};
                TDbStatement& q = u.execute(
                    QStringLiteral("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=1 AND IDEMPLOYEE=:E"),
                    p);
                const bool present = q.fetch() && q.value(0).toInt() > 0;
                q.close();
                if (present)
                    u.execute(QStringLiteral("DELETE FROM PROJMEMBERS WHERE IDPROJECT=1 AND IDEMPLOYEE=:E"),
                              p);
                else
                    u.execute(
                        QStringLiteral("INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) "
                                       "VALUES (1, :E, -1)"),
                        p);
            });
            break;
        }
        case 2: {
            const int status = 1 + int(rng->bounded(4));
            run([&](TUnit& u) {
                const QVariantMap p{{QStringLiteral("S"), status}};
                // The project row comes first for everyone, so two cascades collide there before
                // either reaches the groups. Split over several units, these updates could
                // interleave and leave mixed statuses.
                u.execute(QStringLiteral("UPDATE PROJECTS SET STATUS=:S WHERE IDPROJECT=1"), p);
                u.execute(QStringLiteral("UPDATE MASTERTASKS SET STATUS=:S WHERE IDPROJECT=1"), p);
                u.execute(QStringLiteral("UPDATE TASKS SET STATUS=:S WHERE IDPROJECT=1"), p);
            });
            break;
        }
        case 3: {
            const QString who = employee(1 + int(rng->bounded(kEmployees)));
            // Workstation 3 at step 7 writes "w3-7". No other edit uses that text, so name and
            // city match only if both come from the same unit.
            const QString text = QStringLiteral("w%1-%2").arg(id).arg(step);
            run([&](TUnit& u) {
                // Two statements on purpose of the check: a unit applied by half would leave the
                // name and the city different.
                u.execute(QStringLiteral("UPDATE EMPLOYEES SET NAME=:T WHERE IDEMPLOYEE=:E"),
                          {{QStringLiteral("T"), text}, {QStringLiteral("E"), who}});
                u.execute(QStringLiteral("UPDATE EMPLOYEES SET CITY=:T WHERE IDEMPLOYEE=:E"),
                          {{QStringLiteral("T"), text}, {QStringLiteral("E"), who}});
            });
            break;
        }
        }
    }
    // Flushes the keys to disk before the process ends, as the coordinator reads the file
    // afterwards.
    keys.close();
    // The coordinator splits the whole standard output at blanks and wants exactly these six
    // fields in this order. Nothing else may be printed there; messages go to stderr.
    std::printf("STATS %lld %lld %lld %lld %lld\n", st.ops, st.conflicts, st.errors, st.duplicatesRefused,
                st.gaveUp);
    return 0;
}

// One number from a query, -1 when it fails.
qint64 number(const TestDatabase& tdb, const QString& sql)
{
    // The checks compare with 0 or 1, so -1 makes a query that failed count as a violation.
    const QVariant v = tdb.scalar(sql);
    return v.isValid() ? v.toLongLong() : -1;
}

// Seeds a database, starts this program n times as workstations, adds up their counters and then
// checks the invariants. Returns 0 when all hold without errors, 1 when not, and 2 when the run
// could not be set up.
int coordinator(int n, int seconds)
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
    QStringList seed{
        QStringLiteral("INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (1, 'Obciążenie', 1)")};
    int key = 100;
    for (int g = 0; g < kGroups; ++g) {
        // Groups and tasks draw on one counter, so no key repeats: group 100 has tasks 101 to 104,
        // and the next group is 105.
        const int group = key++;
        seed << QStringLiteral(
                    "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (%1, 1, 'G', 1)")
                    .arg(group);
        for (int t = 0; t < kTasksPerGroup; ++t)
            seed << QStringLiteral("INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) "
                                   "VALUES (%1, %2, 1, 'T', 1)")
                        .arg(key++)
                        .arg(group);
    }
    // Name and city start out equal, so the invariant already holds for employees nobody edits.
    for (int e = 1; e <= kEmployees; ++e)
        seed << QStringLiteral(
                    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, CITY) VALUES ('%1', 'x', 'y', 'x')")
                    .arg(employee(e));
    if (!tdb->exec(seed, &why)) {
        std::fprintf(stderr, "cannot seed the database: %s\n", qPrintable(why));
        return 2;
    }

    // Holds the key files, so it has to live until they are read below; the folder goes away on
    // return.
    QTemporaryDir work;
    QList<QProcess*> procs;
    // All are started before the first is waited for, otherwise they would not overlap.
    for (int i = 0; i < n; ++i) {
        auto* p = new QProcess;
        // Taken after TestEnv has set its variables, so the workstations share its machine store
        // and runtime folder but get a data folder each.
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("PLENMARK_DB_USER"), tdb->user());
        pe.insert(QStringLiteral("PLENMARK_DB_PASSWORD"), tdb->password());
        pe.insert(QStringLiteral("PLENMARK_DATA_ROOT"), work.path() + QStringLiteral("/data%1").arg(i));
        p->setProcessEnvironment(pe);
        // Errors show at once on this process's stderr, while standard output is kept for the
        // STATS line.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), tdb->location(), QString::number(seconds), QString::number(i),
                  work.path() + QStringLiteral("/keys%1").arg(i)});
        procs << p;
    }
    TStats total;
    int failedProcesses = 0;
    for (int i = 0; i < n; ++i) {
        QProcess* p = procs[i];
        // At least a minute, else four times the run: 240 s for a run of 60. A workstation still
        // running after that has printed no STATS line, so it counts as failed, and deleting its
        // QProcess kills it.
        p->waitForFinished(qMax(60, seconds * 4) * 1000);
        const QByteArray out = p->readAllStandardOutput();
        const QList<QByteArray> f = out.trimmed().split(' ');
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 || f.size() != 6 ||
            f[0] != "STATS") {
            ++failedProcesses;
            std::fprintf(stderr, "workstation %d ended with %d\n", i, p->exitCode());
        } else {
            total.ops += f[1].toLongLong();
            total.conflicts += f[2].toLongLong();
            total.errors += f[3].toLongLong();
            total.duplicatesRefused += f[4].toLongLong();
            total.gaveUp += f[5].toLongLong();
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
    // One set for all workstations, so a key given to two of them shows as well as one given twice
    // to the same.
    QSet<qint64> handedOut;
    bool keyTwice = false;
    for (int i = 0; i < n; ++i) {
        QFile f(work.path() + QStringLiteral("/keys%1").arg(i));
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
        // Makes the check below fail, since notes that could not be read prove nothing.
        strayNotes = -1;
    }
    check(!keyTwice, "no key handed out twice");
    // Fewer notes than keys is fine: an insert may have been given up after its key was drawn.
    check(strayNotes == 0 && notes <= handedOut.size(), "every note has a key that was handed out");
    check(number(*tdb,
                 QStringLiteral("SELECT COUNT(*) FROM (SELECT IDEMPLOYEE FROM PROJMEMBERS WHERE IDPROJECT=1 "
                                "GROUP BY IDEMPLOYEE HAVING COUNT(*) > 1)")) == 0,
          "no employee twice among the members");
    // A cascade applied by half, say the project in 3 and its tasks in 2, would give 2 here.
    check(
        number(*tdb, QStringLiteral(
                         "SELECT COUNT(DISTINCT STATUS) FROM (SELECT STATUS FROM PROJECTS WHERE IDPROJECT=1 "
                         "UNION ALL SELECT STATUS FROM MASTERTASKS WHERE IDPROJECT=1 "
                         "UNION ALL SELECT STATUS FROM TASKS WHERE IDPROJECT=1)")) == 1,
        "the project and all its elements in one status (cascades whole)");
    // IS DISTINCT FROM also counts a row where only one of the two is NULL, which a plain <> would
    // pass over.
    check(number(*tdb, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEES WHERE NAME IS DISTINCT FROM CITY")) ==
              0,
          "every personnel edit whole (name equal to city)");
    check(failedProcesses == 0, "every workstation ended normally");

    std::printf("workstations %d, seconds %d\n", n, seconds);
    std::printf("operations %lld, conflicts retried %lld, conflicts given up (rolled back) %lld, "
                "duplicate members refused %lld, errors %lld, invariant violations %d\n",
                total.ops, total.conflicts, total.gaveUp, total.duplicatesRefused, total.errors, violations);
    // Retried conflicts, units given up and refused duplicates are expected under this load and do
    // not fail the run.
    return violations == 0 && total.errors == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    SetProgramFolder(TestEnv::binDir());
    // Six with the program name. The list has to match the arguments the coordinator passes to
    // `start`.
    if (a.size() == 6 && a[1] == QLatin1String("--worker"))
        return worker(a[2], a[3].toInt(), a[4].toInt(), a[5]);
    // Text that is no number becomes 0 and so ends in the usage message.
    const int n = a.value(1, QStringLiteral("8")).toInt();
    const int seconds = a.value(2, QStringLiteral("60")).toInt();
    if (n < 1 || seconds < 1) {
        std::fprintf(stderr, "usage: stress_workstations [WORKSTATIONS] [SECONDS]\n");
        return 2;
    }
    return coordinator(n, seconds);
}
