/*
 * Builds a Firebird database filled with a made-up office of a chosen scale and keeps it in a
 * cache. `Prepare` returns the cached file or, under a lock, has `Generate` create it: tables from
 * the creation script, rows from `fill`, then generators, indexes and statistics. `WorkingCopy`
 * gives a run its own copy, so the cached one stays as generated. Values are computed from row
 * numbers, without chance, so a scale gives the same rows each time; several tables rely on the
 * same arithmetic and must change together.
 */
#include "BenchOffice.h"
#include "FbClient.h"
#include "InstallationSettings.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <ibase.h>

#include <cstdio>
#include <initializer_list>

namespace BenchOffice
{

namespace
{

const QDate kFirstDay(2021, 1, 4);
// Offsets wrap at this length: 1499 is the last day, 2025-02-11, and 1500 is the first day again.
constexpr int kDaySpan = 1500; // about four years

const char* const kSurnames[] = {
    "Nowak",       "Kowalski",  "Wiśniewski", "Wójcik",    "Kowalczyk",  "Kamiński",  "Lewandowski",
    "Zieliński",   "Szymański", "Woźniak",    "Dąbrowski", "Kozłowski",  "Jankowski", "Mazur",
    "Kwiatkowski", "Krawczyk",  "Piotrowski", "Grabowski", "Nowakowski", "Pawłowski", "Michalski",
    "Król",        "Wieczorek", "Jabłoński",  "Wróbel",    "Majewski",   "Olszewski", "Stępień",
    "Malinowski",  "Jaworski",  "Adamczyk",   "Dudek",     "Nowicki",    "Pawlak",    "Górski",
    "Witkowski",   "Walczak",   "Sikora",     "Baran",     "Rutkowski"};
const char* const kFirstNames[] = {
    "Anna",      "Piotr",  "Maria",      "Krzysztof", "Katarzyna", "Andrzej", "Małgorzata", "Tomasz",
    "Agnieszka", "Paweł",  "Barbara",    "Michał",    "Ewa",       "Marcin",  "Joanna",     "Jan",
    "Magdalena", "Łukasz", "Zofia",      "Grzegorz",  "Monika",    "Jakub",   "Dorota",     "Adam",
    "Elżbieta",  "Marek",  "Aleksandra", "Wojciech",  "Beata",     "Rafał"};
const char* const kCities[] = {"Warszawa", "Kraków",   "Łódź",      "Wrocław", "Poznań",
                               "Gdańsk",   "Szczecin", "Bydgoszcz", "Lublin",  "Białystok"};
const char* const kTopics[] = {
    "wdrożenie systemu", "modernizacja sieci", "audyt bezpieczeństwa", "szkolenie zespołu", "przegląd umów",
    "migracja danych",   "nowa strona www",    "kampania reklamowa",   "inwentaryzacja",    "rekrutacja"};

// The length comes from the array's type, so a list can grow without a number to keep in step.
template <typename T, int N> constexpr int count(const T (&)[N])
{
    return N;
}

QString pick(const char* const* list, int n, int i)
{
    // Wraps around the list, so an index of any size will do as long as it is not negative.
    return QString::fromUtf8(list[i % n]);
}

// Dates are stored as whole numbers, year, month, day: offset 37 is 2021-02-10 and gives 20210210.
// The offset must not be negative.
int dateCode(int dayOffset)
{
    const QDate d = kFirstDay.addDays(dayOffset % kDaySpan);
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// One prepared insert, executed once per row in the fill's transaction.
class Insert
{
public:
    // Each column is also the name of its parameter, as in `INSERT INTO T (A,B) VALUES (:A,:B)`.
    // Table and column names go into the text as they are.
    Insert(TDbConnection& db, TDbTransaction& tr, const char* table,
           std::initializer_list<const char*> columns)
        : m_st(&db, &tr)
    {
        QStringList names, params;
        for (const char* c : columns) {
            m_columns << QString::fromLatin1(c);
            names << m_columns.last();
            params << u':' + m_columns.last();
        }
        m_st.setSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(QLatin1String(table), names.join(u','), params.join(u',')));
        m_st.prepare();
    }
    // Values go to the columns by position, so a row needs exactly as many as the constructor got
    // names: one more would read past the list, one fewer would leave a parameter not set for this
    // row.
    void row(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant& v : values)
            m_st.setParam(m_columns[i++], v);
        m_st.execute();
    }

private:
    TDbStatement m_st;
    QStringList m_columns;
};

// 0 for an unknown kind. The reservations divide by this result, so their kind must stay in the
// list.
int kindCount(const char* kind)
{
    for (const DictionaryKind& k : DictionaryKinds())
        if (qstrcmp(k.kind, kind) == 0)
            return k.count;
    return 0;
}

// The element a record of index i belongs to, levels 0, 1, 2 in turn: {key, level}.
QPair<int, int> elementOf(const Shape& s, int i)
{
    // Records 0, 1 and 2 go to the first project, group and task, 3, 4 and 5 to the second ones.
    // Record 7 has level 1 and n = 2, so it belongs to GroupKey(2). Projects count from 1, groups
    // and tasks from 0.
    const int level = i % 3;
    const int n = i / 3;
    if (level == 0)
        return {ProjectKey(n % s.projects + 1), 0};
    if (level == 1)
        return {GroupKey(n % s.groups), 1};
    return {TaskKey(n % s.tasks), 2};
}

// Tasks with an employee, counted in key order, go to the workers in turn.
int assignedIndex(int t)
{
    // Numbers the assigned tasks without gaps: task 23 has two full tens before it, each with nine
    // assigned, so it is 2 * 9 + 3 = 21. Meaningful only where `taskAssigned` holds.
    return (t / 10) * 9 + t % 10;
}
bool taskAssigned(int t)
{
    // The last task of each ten has no employee.
    return t % 10 != 9;
}
int taskOfAssignedIndex(int a)
{
    // The inverse of `assignedIndex`: 21 gives 2 * 10 + 3 = 23. The work intervals use it to find
    // a worker's own tasks, so the two must change together.
    return (a / 9) * 10 + a % 9;
}

// Inserts all rows in the caller's transaction and leaves the commit to it. Rows whose keys others
// use come first: dictionaries, employees, projects, groups, then tasks and the records that point
// to them.
void fill(TDbConnection& db, TDbTransaction& tr, const Shape& s)
{
    // dictionaries
    {
        Insert ins(db, tr, "DICTIONARY",
                   {"IDDICTIONARY", "IDTYPE", "DESCRIPTION", "ADDITIONAL1", "ADDITIONAL2"});
        for (const DictionaryKind& k : DictionaryKinds())
            for (int j = 0; j < k.count; ++j)
                ins.row({k.firstKey + j, QString::fromLatin1(k.kind),
                         QStringLiteral("%1 %2").arg(QString::fromLatin1(k.kind)).arg(j + 1), QString(),
                         QString()});
    }
    // program-wide switches and texts as the first login leaves them
    {
        Insert sw(db, tr, "SYSTEMPARAMS", {"ID", "IVALUE"});
        for (int n = 1; n <= 19; ++n)
            sw.row({QStringLiteral("GLOBALPARAM%1").arg(n), 0});
        Insert tx(db, tr, "SYSTEMPARAMS", {"ID", "SVALUE"});
        for (int n = 1; n <= 9; ++n)
            tx.row({QStringLiteral("GLOBALSTRINGPARAM%1").arg(n), QString()});
    }
    // rights groups: everything, the first twenty actions, the first five
    {
        Insert ins(db, tr, "RIGHTSGROUPS", {"IDDICRIGHTSGROUPS", "ACTIONID"});
        // One entry for each RIGGR key. A fourth group would wrap onto the first key unless the
        // dictionary grows too.
        const int upTo[] = {44, 20, 5};
        for (int g = 0; g < 3; ++g)
            for (int a = 1; a <= upTo[g]; ++a)
                ins.row({DictionaryKey("RIGGR", g), a});
    }
    // employees
    {
        Insert ins(db, tr, "EMPLOYEES",
                   {"IDEMPLOYEE", "ISFOREIGN", "NIP", "SURNAME", "NAME", "UNIT", "WORKPOS", "LOCALIZATION",
                    "CITY", "PHONE", "EMAIL", "ISADMIN"});
        for (int e = 1; e <= s.employees; ++e) {
            // The remainder is taken before the addition, so the number always has the ten digits
            // the slicing below needs: employee 1 gets 1000007919, written 100-000-79-19.
            const qint64 nip = 1000000000LL + qint64(e) * 7919 % 8999999999LL;
            const QString digits = QString::number(nip);
            const QString surname = pick(kSurnames, count(kSurnames), e);
            // The first name moves on once all 40 surnames have been used, so a full name repeats
            // only after 40 * 30 = 1200 employees.
            const QString name = pick(kFirstNames, count(kFirstNames), e / count(kSurnames));
            ins.row(
                {EmployeeId(e), e % 20 == 0 ? QStringLiteral("O") : QStringLiteral(" "),
                 digits.left(3) + u'-' + digits.mid(3, 3) + u'-' + digits.mid(6, 2) + u'-' + digits.mid(8, 2),
                 surname, name, DictionaryKey("UNITN", e), DictionaryKey("POSIT", e / 3),
                 e % 2 == 0 ? DictionaryKey("LOCAL", e / 2) : -1, pick(kCities, count(kCities), e / 7),
                 QStringLiteral("+48 22 %1").arg(1000000 + e % 9000000),
                 QStringLiteral("e%1@biuro.example").arg(e), QStringLiteral("N")});
        }
    }
    // teams: every worker in one of the ten
    {
        Insert ins(db, tr, "USERSGROUPS", {"IDDICUSERGROUP", "IDEMPLOYEE"});
        for (int w = 1; w <= s.workers; ++w)
            ins.row({DictionaryKey("USRGR", w), EmployeeId(w)});
    }
    // projects, groups, tasks
    {
        Insert pr(db, tr, "PROJECTS",
                  {"IDPROJECT", "NAME", "STATUS", "STARTDATE", "ENDDATE", "DEATHLINE", "DESCRIPTION",
                   "ISARCHIVED"});
        for (int p = 1; p <= s.projects; ++p) {
            const int start = p * 37;
            // Statuses 1 to 4 in turn. Only status 3 gets an end date, and 0 stands for no date.
            const int status = p % 4 + 1;
            pr.row({ProjectKey(p),
                    QStringLiteral("Projekt %1: %2").arg(p).arg(pick(kTopics, count(kTopics), p)), status,
                    dateCode(start), status == 3 ? dateCode(start + 150) : 0, dateCode(start + 180 + p % 180),
                    QStringLiteral("Opis projektu %1").arg(p), QStringLiteral("N")});
        }
        Insert gr(db, tr, "MASTERTASKS", {"IDMASTERTASK", "IDPROJECT", "NAME", "STATUS", "DESCRIPTION"});
        // Ten groups in a row belong to one project: group 25 is "Etap 6" of project 3. This rests
        // on `Shape::at` making ten groups per project.
        for (int g = 0; g < s.groups; ++g)
            gr.row({GroupKey(g), ProjectKey(g / 10 + 1), QStringLiteral("Etap %1").arg(g % 10 + 1), g % 4 + 1,
                    QString()});
        Insert ts(db, tr, "TASKS",
                  {"IDTASK", "IDMASTERTASK", "IDPROJECT", "NAME", "STATUS", "STARTNOTIFY", "FINISHNOTIFY",
                   "DEATHLINE", "DESCRIPTION", "IDEMPLOYEE"});
        for (int t = 0; t < s.tasks; ++t) {
            // The start day of the task's project, by the same formula as in the project rows
            // above. Task 250 is in group 25 and project 3, which starts at day 111.
            const int projectStart = (t / 100 + 1) * 37;
            const int status = t % 4 + 1;
            ts.row({TaskKey(t), GroupKey(t / 10), ProjectKey(t / 100 + 1),
                    QStringLiteral("Zadanie %1 do wykonania").arg(t % 10 + 1), status,
                    status == 2 || status == 3 ? dateCode(projectStart + t % 30) : 0,
                    status == 3 ? dateCode(projectStart + 30 + t % 60) : 0,
                    t % 3 == 0 ? 0 : dateCode(projectStart + t % 300), QString(),
                    taskAssigned(t) ? QVariant(EmployeeId(assignedIndex(t) % s.workers + 1)) : QVariant()});
        }
    }
    // project members
    {
        Insert ins(db, tr, "PROJMEMBERS", {"IDPROJECT", "IDEMPLOYEE", "IDDICRIGHTSGROUPS"});
        // Five in a row per project: project 1 gets workers 6 to 10. They differ as long as there
        // are five workers or more, and their rights groups run 1, 2, 3, 1, 2.
        for (int p = 1; p <= s.projects; ++p)
            for (int k = 0; k < s.members / s.projects; ++k)
                ins.row({ProjectKey(p), EmployeeId((p * 5 + k) % s.workers + 1), DictionaryKey("RIGGR", k)});
    }
    // records of the elements
    {
        Insert ins(
            db, tr, "NOTES",
            {"IDNOTE", "IDPROJECT", "ASSIGNEDTO", "IDDICNOTETYPE", "NOTEDATE", "NAME", "BODY", "DONE"});
        for (int i = 0; i < s.notes; ++i) {
            // The level also follows from i % 3, so the notes marked done below are exactly those
            // of projects.
            const auto el = elementOf(s, i);
            ins.row({i + 1, el.first, el.second, DictionaryKey("NOTET", i), dateCode(i),
                     QStringLiteral("Notatka %1 – %2").arg(i + 1).arg(pick(kTopics, count(kTopics), i / 3)),
                     QStringLiteral("Ustalenia ze spotkania zespołu."),
                     i % 3 == 0 ? QStringLiteral("T") : QStringLiteral("N")});
        }
    }
    {
        Insert ins(
            db, tr, "SCHEDULER",
            {"IDTERM", "IDPROJECT", "ASSIGNEDTO", "NAME", "TERMDATE", "IDDICTERMTYPE", "BODY", "DONE"});
        for (int i = 0; i < s.terms; ++i) {
            const auto el = elementOf(s, i);
            ins.row({i + 1, el.first, el.second, QStringLiteral("Termin %1").arg(i + 1), dateCode(i * 3),
                     DictionaryKey("TERMT", i), QString(),
                     i % 2 == 0 ? QStringLiteral("T") : QStringLiteral("N")});
        }
    }
    {
        Insert ins(db, tr, "MEETINGS",
                   {"IDMEETING", "IDPROJECT", "ASSIGNEDTO", "NAME", "MEETINGDATE", "MEETINGTIME",
                    "PLANNEDDURATION", "IDDICMEETTYPE", "BODY", "DONE"});
        for (int i = 0; i < s.meetings; ++i) {
            const auto el = elementOf(s, i);
            // Times are hours times 100 plus minutes, here full hours from 900 to 1600.
            ins.row({i + 1, el.first, el.second, QStringLiteral("Spotkanie %1").arg(i + 1), dateCode(i * 5),
                     900 + (i % 8) * 100, QStringLiteral("1 h"), DictionaryKey("MEETT", i), QString(),
                     i % 4 == 0 ? QStringLiteral("N") : QStringLiteral("T")});
        }
    }
    {
        Insert ins(db, tr, "PROBLEMREPORTS",
                   {"IDPROBLEM", "IDPROJECT", "ASSIGNEDTO", "NAME", "REPORTDATE", "IDDICPROBLEMKIND", "BODY",
                    "IDDICPRIORITY", "SOLVED"});
        for (int i = 0; i < s.problems; ++i) {
            const auto el = elementOf(s, i);
            ins.row({i + 1, el.first, el.second, QStringLiteral("Problem %1").arg(i + 1), dateCode(i * 7),
                     DictionaryKey("PROBK", i), QString(), DictionaryKey("PRIOR", i / 5),
                     i % 3 == 0 ? QStringLiteral("N") : QStringLiteral("T")});
        }
    }
    {
        Insert ins(db, tr, "PROGRESSREPORTS",
                   {"IDPROGRESS", "IDPROJECT", "ASSIGNEDTO", "MILESTONEDATE", "MILESTONETERM", "LP",
                    "MILESTONE", "BODY", "REACHED"});
        for (int i = 0; i < s.milestones; ++i) {
            // Even records go to projects and odd ones to groups, and n counts within each sort.
            const int n = i / 2;
            const bool onProject = i % 2 == 0;
            const int key = onProject ? ProjectKey(n % s.projects + 1) : GroupKey(n % s.groups);
            // Goes up by one each time all projects or groups have had their turn. With 20
            // projects, record 50 has n = 25 and is milestone 2 of project 6.
            const int lp = n / (onProject ? s.projects : s.groups) + 1;
            const bool reached = i % 3 == 0;
            ins.row({i + 1, key, onProject ? 0 : 1, reached ? dateCode(i * 11 + 5) : 0, dateCode(i * 11), lp,
                     QStringLiteral("Etap %1").arg(lp), QString(),
                     reached ? QStringLiteral("T") : QStringLiteral("N")});
        }
    }
    // work intervals: worker w's k-th interval is on one of w's own tasks
    {
        Insert ins(db, tr, "RCP",
                   {"IDRCP", "IDTASK", "IDEMPLOYEE", "DATESTART", "TIMESTART", "DATEEND", "TIMEEND"});
        // Whole tens of tasks, nine assigned in each. `Shape::at` gives more assigned tasks than
        // workers, so `perWorker` is at least 1 and can serve as a divisor below.
        const int assigned = s.tasks / 10 * 9;
        const int perWorker = assigned / s.workers;
        for (int i = 0; i < s.intervals; ++i) {
            const int w = i % s.workers;
            const int k = i / s.workers;
            // Adding multiples of the worker count keeps the remainder w, which is how the task
            // rows chose the employee. With 100 workers and 1800 assigned tasks, w = 3 and k = 1
            // give 3 + 100 * 13 = 1303, so task 1447, whose employee is number 4, the same as w +
            // 1.
            const int t = taskOfAssignedIndex(w + s.workers * ((k * 31) % perWorker));
            // Two intervals a day, 8:00 to 12:00 and 12:30 to 16:00, so a worker's times do not
            // overlap within the day span.
            const int day = dateCode(k / 2);
            const bool morning = k % 2 == 0;
            ins.row({i + 1, TaskKey(t), EmployeeId(w + 1), day, morning ? 800 : 1230, day,
                     morning ? 1200 : 1600});
        }
    }
    {
        Insert ins(db, tr, "RESERVATIONS",
                   {"IDRESERVATION", "IDDICSTUFF", "DATESINCE", "TIMESINCE", "DATETO", "TIMETO", "WHO",
                    "DESCRIPTION", "OTHER"});
        const int resources = kindCount("ZASOB");
        for (int i = 0; i < s.reservations; ++i) {
            // How many times this resource has had its turn before. Each gets four slots of two
            // hours a day, one after the other from 8:00: reservation 50 has k = 2 and runs from
            // 1200 to 1400 on the first day.
            const int k = i / resources;
            const int day = dateCode(k / 4);
            const int from = 800 + (k % 4) * 200;
            ins.row({i + 1, DictionaryKey("ZASOB", i), day, from, day, from + 200,
                     EmployeeId(i * 3 % s.workers + 1), QStringLiteral("Rezerwacja %1").arg(i + 1),
                     QString()});
        }
    }
    {
        Insert ins(db, tr, "ORDERS",
                   {"IDORDER", "NUMBER", "ORDERDATE", "NAME", "IDDICORDER", "IDDICFIRM", "DATESINCE",
                    "DATETO", "DEADLINE", "NETTO", "VAT", "BRUTTO", "DESCRIPTION"});
        for (int i = 0; i < s.orders; ++i) {
            // Spreads the orders evenly over the span, in date order. The product is taken in 64
            // bits so that it cannot overflow before the division.
            const int day = int(qint64(i) * kDaySpan / s.orders);
            const int date = dateCode(day);
            // Amounts are whole hundredths, from 100.00 to at most 99999.99.
            const qint64 net = 10000 + qint64(i) * 7919 % 9990000;
            // 23 percent, with 50 added to round halves up. Order 1 has net 179.19 and tax 41.21.
            // The gross is stored as the sum of the rounded parts, 220.40, so the three always add
            // up.
            const qint64 vat = (net * 23 + 50) / 100;
            ins.row({i + 1, QStringLiteral("ZL/%1/%2").arg(date / 10000).arg(i + 1), date,
                     QStringLiteral("Zlecenie %1: %2").arg(i + 1).arg(pick(kTopics, count(kTopics), i)),
                     DictionaryKey("ORDER", i), DictionaryKey("FIRMS", i * 7), date, dateCode(day + 30),
                     dateCode(day + 45), QVariant::fromValue(TDecimal{net, 2}),
                     QVariant::fromValue(TDecimal{vat, 2}), QVariant::fromValue(TDecimal{net + vat, 2}),
                     QString()});
        }
    }
    {
        Insert ins(db, tr, "TODO",
                   {"IDTODO", "IDDICTODOTYPE", "LP", "IDEMPLOYEE", "IDDICPRIORITY", "TODONAME", "DEADLINE",
                    "EFFORT", "DONE"});
        // LP numbers each worker's own list: it rises by one when all workers have had an entry.
        for (int i = 0; i < s.todos; ++i)
            ins.row({i + 1, DictionaryKey("TODOT", i), i / s.workers + 1, EmployeeId(i % s.workers + 1),
                     DictionaryKey("PRIOR", i), QStringLiteral("Sprawa do załatwienia %1").arg(i + 1),
                     dateCode(i), QStringLiteral("%1 h").arg(i % 8 + 1),
                     i % 4 == 0 ? QStringLiteral("T") : QStringLiteral("N")});
    }
}

// One transaction for the whole fill; it keeps no undo log, since on failure the file
// is thrown away anyway.
QByteArray bulkTpb()
{
    // The version byte has to come first. With nowait a lock conflict fails at once instead of
    // holding up the generation.
    return QByteArray() + char(isc_tpb_version3) + char(isc_tpb_concurrency) + char(isc_tpb_write) +
           char(isc_tpb_nowait) + char(isc_tpb_no_auto_undo);
}

// The first column of each row. The queries trim it themselves, since system tables pad names with
// blanks.
QStringList strings(TDbConnection& db, TDbTransaction& tr, const char* sql)
{
    TDbStatement st(&db, &tr);
    st.setSQL(QString::fromLatin1(sql));
    st.execute();
    QStringList out;
    while (st.fetch())
        out << st.value(0).toString();
    st.close();
    return out;
}

// The highest key of each family, for the generators.
QList<QPair<int, qint64>> highestKeys(const Shape& s)
{
    // All dictionary kinds share family 1, so only the highest of their last keys counts: 15001 +
    // 3 - 1 = 15003.
    int dictionary = 0;
    for (const DictionaryKind& k : DictionaryKinds())
        dictionary = qMax(dictionary, k.firstKey + k.count - 1);
    // Pairs of family number and highest key. The records from notes on are numbered from 1
    // without gaps, so their count is their highest key.
    return {
        {1, dictionary}, {2, TaskKey(s.tasks - 1)}, {3, s.notes},     {4, s.terms},        {5, s.meetings},
        {6, s.problems}, {7, s.milestones},         {8, s.intervals}, {9, s.reservations}, {10, s.orders},
        {11, s.todos}};
}

// The creation script as generated rows depend on it: the administrator's hash is
// salted anew by every build, so it is replaced by the password it stands for.
QByteArray contentKey()
{
    // Any change to the script changes the name of the cached file and so leads to a new
    // generation. A change to `fill` alone does not show here; it takes a new `kGeneratorVersion`.
    QString script = TestDatabase::scriptLines().join(u'\n');
    script.replace(QRegularExpression(QStringLiteral("\\$argon2[^']*")),
                   QStringLiteral("@ADMIN_PASSWORD_HASH@"));
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(script.toUtf8());
    h.addData(QByteArray("\nadmin ") + InitialAdminPassword().toUtf8());
    h.addData(QByteArray("\ngenerator ") + QByteArray::number(kGeneratorVersion));
    // Twelve hex digits, short enough for a file name.
    return h.result().toHex().left(12);
}

} // namespace

Shape Shape::at(int scale)
{
    Shape s;
    s.employees = 1000 * scale;
    s.workers = qMin(s.employees, kMaxWorkers);
    s.projects = 20 * scale;
    // Ten groups per project and ten tasks per group are fixed ratios: `fill` finds parents by
    // dividing by 10 and 100. Scale 1 has 20 projects, 200 groups and 2000 tasks.
    s.groups = 10 * s.projects;
    s.tasks = 10 * s.groups;
    s.notes = 1000 * scale;
    s.terms = 500 * scale;
    s.meetings = 200 * scale;
    s.problems = 200 * scale;
    s.milestones = 200 * scale;
    s.members = 5 * s.projects;
    s.intervals = 2000 * scale;
    s.reservations = 100 * scale;
    s.orders = 100 * scale;
    s.todos = 100 * scale;
    return s;
}

const QList<DictionaryKind>& DictionaryKinds()
{
    // Kind, first key and number of entries. First keys lie 1000 apart, so a kind with more than
    // 1000 entries would run into the keys of the next.
    static const QList<DictionaryKind> kinds = {
        {"UNITN", 1001, 20}, {"POSIT", 2001, 30},   {"USRGR", 3001, 10}, {"LOCAL", 4001, 10},
        {"NOTET", 5001, 8},  {"TERMT", 6001, 6},    {"MEETT", 7001, 5},  {"PROBK", 8001, 6},
        {"MILES", 9001, 10}, {"PRIOR", 10001, 4},   {"RIGGR", 11001, 3}, {"ZASOB", 12001, 20},
        {"ORDER", 13001, 5}, {"FIRMS", 14001, 200}, {"TODOT", 15001, 3}};
    return kinds;
}

// The index wraps within the kind, so callers can pass any row number: "PRIOR" with 5 gives 10001
// + 5 % 4 = 10002. An unknown kind gives -1.
int DictionaryKey(const char* kind, int index)
{
    for (const DictionaryKind& k : DictionaryKinds())
        if (qstrcmp(k.kind, kind) == 0)
            return k.firstKey + index % k.count;
    return -1;
}

QString EmployeeId(int e)
{
    // Padded to seven digits, as in E0000042, so that sorting as text keeps the order of the
    // numbers.
    return QStringLiteral("E%1").arg(e, 7, 10, QLatin1Char('0'));
}

// Takes the two names or a whole number from 1 to `kMaxScale`; anything else gives -1.
int ParseScale(const QString& text)
{
    if (text == QLatin1String("tiny"))
        return kTinyScale;
    if (text == QLatin1String("full"))
        return kFullScale;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 1 && n <= kMaxScale ? n : -1;
}

QString CacheFolder()
{
    // The program's own variable wins, then the user's cache folder, then `.cache` in the home
    // folder.
    const QString own = qEnvironmentVariable("PLENMARK_BENCH_CACHE");
    if (!own.isEmpty())
        return own;
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/plenmark/bench");
}

QString CachedPath(int scale)
{
    return CacheFolder() + QStringLiteral("/%1-%2.fdb").arg(scale).arg(QString::fromLatin1(contentKey()));
}

// Replaces whatever is at `path`. After a failure a half-filled file can remain there, which the
// caller has to remove.
bool Generate(const QString& path, int scale, QString* error)
{
    const Shape s = Shape::at(scale);
    const QString user = QStringLiteral("SYSDBA"), password = QStringLiteral("x");
    QFile::remove(path);
    const QStringList lines = TestDatabase::scriptLines();
    // So few lines mean that the script could not be read, not that it is short.
    if (lines.size() < 10) {
        *error = QStringLiteral("creation script missing: ") + TestDatabase::scriptPath();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "generating the office at scale %d into %s\n", scale, qPrintable(path));
    // created with forced writes off: one sync at the end instead of one per commit
    if (!TestDatabase::createFrom(path, user, password, lines, error))
        return false;
    TDbConnection db;
    // Declared after the connection it refers to, so it is destroyed first.
    TDbTransaction tr(&db, bulkTpb());
    try {
        db.attach(path, user, password);
        // indexes not behind a constraint are built once after the fill, by sorting,
        // instead of growing row by row
        tr.start();
        // The user's own indexes apart from those that back a constraint, which Firebird does not
        // let anyone switch off.
        const QStringList secondary = strings(db, tr,
                                              "SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
                                              "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS "
                                              "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
                                              "WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)");
        const QStringList constraints = strings(db, tr,
                                                "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                                "WHERE RDB$INDEX_NAME IS NOT NULL");
        for (const QString& name : secondary)
            db.executeImmediate(tr, QStringLiteral("ALTER INDEX %1 INACTIVE").arg(name));
        // Firebird carries out such index changes at commit, so this has to come before the first
        // row.
        tr.commit();

        tr.start();
        fill(db, tr, s);
        tr.commit();
        const qint64 filled = clock.elapsed();

        // The rows brought their own keys, so the generators are moved up to the highest ones;
        // otherwise keys drawn later would collide with existing rows.
        tr.start();
        for (const auto& [family, key] : highestKeys(s))
            db.executeImmediate(tr, QStringLiteral("SET GENERATOR GEN_KEY_%1 TO %2").arg(family).arg(key));
        for (const QString& name : secondary)
            db.executeImmediate(tr, QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name));
        tr.commit();
        // the constraints' indexes grew with the rows: their selectivity as a maintained
        // database has it, so plans are those of an office in use
        tr.start();
        for (const QString& name : constraints)
            db.executeImmediate(tr, QStringLiteral("SET STATISTICS INDEX ") + name);
        tr.commit();
        db.detach();
        // Only now that everything is written and the connection closed do forced writes go back
        // on.
        TDbConnection::setForcedWrites(path, user, password, true);
        std::fprintf(stderr, "generated in %.1f s (rows %.1f s, indexes %.1f s)\n", clock.elapsed() / 1e3,
                     filled / 1e3, (clock.elapsed() - filled) / 1e3);
    } catch (const TDbError& e) {
        // The transaction has to end before its connection is closed.
        tr.rollbackQuietly();
        db.detach();
        *error = QStringLiteral("filling %1: %2").arg(path, e.message());
        return false;
    }
    return true;
}

// Returns the path of the finished file for a scale, or an empty string with `*error` set. Callers
// must not write to that file, since later runs share it.
QString Prepare(int scale, QString* error)
{
    const QString path = CachedPath(scale);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot make the cache folder ") + QFileInfo(path).absolutePath();
        return QString();
    }
    // a generation takes longer than any age a lock would be thought stale at: only a
    // dead owner frees it
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        *error = QStringLiteral("cannot lock ") + path;
        return QString();
    }
    // Looked up only under the lock: a process that waited here while another generated finds the
    // finished file and uses it.
    if (QFileInfo::exists(path))
        return path;
    // Filled under another name and renamed when complete, so a file with the final name is always
    // whole. A part left by a killed process is removed when `Generate` starts.
    const QString part = path + QStringLiteral(".part");
    if (!Generate(part, scale, error)) {
        QFile::remove(part);
        return QString();
    }
    if (!QFile::rename(part, path)) {
        *error = QStringLiteral("cannot move %1 into place").arg(part);
        return QString();
    }
    return path;
}

QString WorkingCopy(const QString& cached, const QString& dir, QString* error)
{
    const QString target = dir + QStringLiteral("/office.fdb");
    // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
    QFile::remove(target);
    if (!QFile::copy(cached, target)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(cached, target);
        return QString();
    }
    // The copy takes over the permissions of the cached file, and the run must be able to write to
    // it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

} // namespace BenchOffice
