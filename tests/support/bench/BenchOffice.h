#pragma once
// The "large office": one generated database that every benchmark measures on, so
// figures of different programs and of later changes compare on the same data.
//
//   const int scale = BenchOffice::ParseScale(QStringLiteral("full")); // 100
//   QString error;
//   const QString file = BenchOffice::Prepare(scale, &error); // generated once, then cached
//   // a benchmark that only reads attaches `file` (user SYSDBA, any password);
//   // one that writes works on a copy:
//   const QString copy = BenchOffice::WorkingCopy(file, tempDir.path(), &error);
//
// Scale is a percentage of the full office: "full" = 100, "tiny" = 1 (what the test
// command runs), any whole number 1..1000. Counts at scale s, full scale in brackets:
//
//   employees     1,000·s (100,000)  IDEMPLOYEE "E0000001".. in order; the first
//                                    min(employees, 500) are the "workers" who carry
//                                    tasks, work intervals, reservations and to-do items
//   projects         20·s   (2,000)  keys 1..P
//   task groups   10 per project     keys 1,000,001..; group g (0-based) in project g/10 + 1
//   tasks         10 per group       keys 2,000,001..; task t (0-based) in group t/10;
//                                    every tenth task (t % 10 == 9) has no employee
//   notes         1,000·s (100,000)  keys 1..; element levels 0, 1, 2 in turn
//   terms           500·s  (50,000)  SCHEDULER, keys 1..; levels in turn
//   meetings        200·s  (20,000)  keys 1..; levels in turn
//   problems        200·s  (20,000)  PROBLEMREPORTS, keys 1..; levels in turn
//   milestones      200·s  (20,000)  PROGRESSREPORTS, keys 1..; projects and groups
//                                    in turn, LP counting per element from 1
//   members        5 per project     PROJMEMBERS, five different workers each
//   work intervals 2,000·s (200,000) RCP, keys 1..; per worker two a day (08:00-12:00,
//                                    12:30-16:00) on that worker's own tasks; all closed
//   reservations    100·s  (10,000)  keys 1..; 20 resources, four two-hour slots a day,
//                                    never overlapping
//   orders          100·s  (10,000)  keys 1..; numbers "ZL/<year>/<n>", VAT 23 %
//   to-do items     100·s  (10,000)  keys 1..; LP counting per worker from 1
//   teams          one per worker    USERSGROUPS: each worker in one of ten USRGR teams
//   rights groups  3                 RIGGR entries granting actions 1..44, 1..20, 1..5
//
// Statuses: element i (project p, group g, task t, 0-based for groups and tasks, p from 1)
// has status i % 4 + 1, so each of 1 in preparation, 2 active, 3 finished, 4 cancelled
// holds a quarter. No project is archived. Dates are date codes between 2021-01-04 and
// about four years later. Dictionary entries have keys of their kind's thousand (UNITN
// 1001.., POSIT 2001.., ...; see DictionaryKinds()); the creation script's VAT rates keep
// 1..4. Every GLOBALPARAM row is 0 and every GLOBALSTRINGPARAM row empty, as after the
// first login. Each key generator stands at its family's highest key, so the program
// allocates new keys above the generated ones.
#include <QList>
#include <QString>

namespace BenchOffice
{

// Raised whenever the rows or their values change: the cache key includes it.
constexpr int kGeneratorVersion = 1;
constexpr int kFullScale = 100;
constexpr int kTinyScale = 1;
constexpr int kMaxScale = 1000;
constexpr int kMaxWorkers = 500;
constexpr int kGroupKeyBase = 1000000;
constexpr int kTaskKeyBase = 2000000;

struct Shape {
    int employees = 0;
    int workers = 0;
    int projects = 0;
    int groups = 0;
    int tasks = 0;
    int notes = 0;
    int terms = 0;
    int meetings = 0;
    int problems = 0;
    int milestones = 0;
    int members = 0;
    int intervals = 0;
    int reservations = 0;
    int orders = 0;
    int todos = 0;
    static Shape at(int scale);
};

struct DictionaryKind {
    const char* kind; // IDTYPE
    int firstKey;     // keys firstKey .. firstKey + count - 1
    int count;
};
const QList<DictionaryKind>& DictionaryKinds();
int DictionaryKey(const char* kind, int index); // index taken modulo the kind's count

inline int ProjectKey(int p)
{
    return p;
} // p = 1..projects
inline int GroupKey(int g)
{
    return kGroupKeyBase + g + 1;
} // g = 0..groups-1
inline int TaskKey(int t)
{
    return kTaskKeyBase + t + 1;
} // t = 0..tasks-1
QString EmployeeId(int e); // e = 1..employees

// "tiny", "full" or a whole number 1..kMaxScale; -1 for anything else.
int ParseScale(const QString& text);

// $PLENMARK_BENCH_CACHE, else $XDG_CACHE_HOME/plenmark/bench, else ~/.cache/plenmark/bench.
QString CacheFolder();
// <cache>/<scale>-<key>.fdb; the key hashes the creation script, the initial
// administrator password and kGeneratorVersion, so a change of any makes a new file.
QString CachedPath(int scale);

// Returns the cached database of the scale, generating it first when missing (several
// processes may ask at once: one generates, the others wait for it). Empty on failure.
QString Prepare(int scale, QString* error);
// Copies the cached file to <dir>/office.fdb for a benchmark that writes.
QString WorkingCopy(const QString& cached, const QString& dir, QString* error);

// Creates a database at path from the creation script and fills it; exposed for the
// generator's own test. Forced writes are off while filling and on afterwards.
bool Generate(const QString& path, int scale, QString* error);

} // namespace BenchOffice
