#include "SubtreeCopy.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "Options.h"

#include <QHash>

#include <algorithm>

namespace
{
const QString kCopyPrefix = QStringLiteral("KOPIA_");
const QString kTargetGone =
    QStringLiteral("Element docelowy został w międzyczasie usunięty lub przeniesiony do archiwum.");
const QString kSourceGone = QStringLiteral("Kopiowany element już nie istnieje.");

// The record kinds copied with each element, in this order. The first column gets a
// new key of the family (members have none and keep their employee), IDPROJECT the
// new element, the rest is copied as it is.
struct TRecordTable {
    const char* table;
    const char* firstColumn;
    int family; // 0: the first column is copied
    const char* columns;
};
const TRecordTable kRecordTables[] = {
    {"NOTES", "IDNOTE", int(TKeyFamily::Notes),
     "IDDICNOTETYPE,IDDICUSERGROUP,NOTEDATE,NAME,BODY,ASSIGNEDTO,DONE"},
    {"SCHEDULER", "IDTERM", int(TKeyFamily::ScheduleTerms),
     "NAME,TERMDATE,IDDICTERMTYPE,BODY,ASSIGNEDTO,DONE"},
    {"MEETINGS", "IDMEETING", int(TKeyFamily::Meetings),
     "NAME,MEETINGDATE,MEETINGTIME,PLANNEDDURATION,IDDICMEETTYPE,BODY,ASSIGNEDTO,DONE"},
    {"PROBLEMREPORTS", "IDPROBLEM", int(TKeyFamily::Problems),
     "NAME,REPORTDATE,IDDICPROBLEMKIND,BODY,IDDICPRIORITY,SOLVED,ASSIGNEDTO"},
    {"PROGRESSREPORTS", "IDPROGRESS", int(TKeyFamily::ProgressMilestones),
     "MILESTONEDATE,MILESTONETERM,LP,MILESTONE,BODY,REACHED,ASSIGNEDTO"},
    {"PROJMEMBERS", "IDEMPLOYEE", 0, "IDDICRIGHTSGROUPS"},
};
constexpr int kRecordTableCount = int(std::size(kRecordTables));

// A user's message that ends the paste without a database error.
struct TPasteRefused {
    QString text;
};

int statusOr1(int s)
{
    return IsKnownStatus(s) ? s : ToInt(TStatus::InPreparation);
}
} // namespace

TPasteSettings TPasteSettings::FromOptions(const ProgramOptions& o)
{
    TPasteSettings s;
    s.projStatus = statusOr1(o.projStatus);
    s.mtaskStatus = statusOr1(o.mtaskStatus);
    s.taskStatus = statusOr1(o.taskStatus);
    s.project = {TDateShift{o.projCbStartDate, o.projSpinStartDate},
                 TDateShift{o.projCbEndDate, o.projSpinEndDate},
                 TDateShift{o.projCbDeathline, o.projSpinDeathline}};
    s.task = {TDateShift{o.taskCbStartNotify, o.taskSpinStartNotify},
              TDateShift{o.taskCbFinishNotify, o.taskSpinFinishNotify},
              TDateShift{o.taskCbDeathline, o.taskSpinDeathline}};
    return s;
}

int ShiftDateCode(int dateCode, int days, int todayCode)
{
    if (dateCode == 0)
        return AddDays(todayCode, days);
    return AddDays(dateCode, days); // keeps a code that is no real date
}

// One run of the paste inside its unit of work. The source's rows are read before
// anything is written, each record table once for the whole subtree: the paste's
// transaction sees one snapshot, so they are what reading element by element would
// find. Every insert is prepared once and executed for each row; the failing step's
// site code is kept for the report.
struct TSubtreeCopy::Run {
    using Rows = QList<QVariantList>;
    // One record table of the run: its names, the source's rows by the element's level
    // (project, group, task) and key, and its insert once it is needed.
    struct Records {
        const TRecordTable* layout = nullptr;
        QString table, first;
        QStringList columns;
        QString keyError;
        std::array<QHash<int, Rows>, 3> byElement;
        TDbStatement* insert = nullptr;
    };
    // The keys of one family still to be taken and those taken ahead.
    struct KeyPool {
        int needed = 0; // keys the rest of the paste inserts
        QList<int> keys;
        qsizetype next = 0;
    };
    static constexpr int kKeyBlock = 64;

    TUnit& u;
    const ProgramOptions& options;
    TPasteMode mode;
    TPasteSettings settings;
    int today;
    qint64 code = SubtreeCopyCodes::Paste;
    QHash<QString, TDbStatement*> statements;
    std::array<KeyPool, kKeyFamilyCount + 1> pools{};
    TDbStatement* keyBlock = nullptr;
    std::array<Records, kRecordTableCount> records{};
    TDbStatement* projectInsert = nullptr;
    TDbStatement* groupInsert = nullptr;
    TDbStatement* taskInsert = nullptr;

    Run(TUnit& unit, const ProgramOptions& o, TPasteMode m, const TPasteSettings& s, int t)
        : u(unit), options(o), mode(m), settings(s), today(t)
    {
    }

    TDbStatement& q(const QString& sql)
    {
        TDbStatement*& s = statements[sql];
        if (!s)
            s = &u.statement(sql);
        s->close();
        return *s;
    }

    TDbStatement& prepared(TDbStatement*& s, const QString& sql)
    {
        if (!s)
            s = &u.statement(sql);
        return *s;
    }

    // GET_KEY called up to kKeyBlock times for one family in one statement, the keys in
    // its one row (K1..): a key costs a call inside the engine instead of a statement of its
    // own. Runs on the paste's own transaction: generators ignore it, so keys stay unique
    // and a rolled-back paste only leaves unused numbers behind.
    static QString keyBlockSql()
    {
        QString returns, body;
        for (int i = 1; i <= kKeyBlock; ++i) {
            const QString k = QStringLiteral("K") + QString::number(i);
            returns += (i > 1 ? QStringLiteral(", ") : QString()) + k + QStringLiteral(" INTEGER");
            body += QStringLiteral("IF (N >= ") + QString::number(i) +
                    QStringLiteral(") THEN EXECUTE PROCEDURE GET_KEY(F) RETURNING_VALUES ") + k +
                    QStringLiteral("; ");
        }
        return QStringLiteral("EXECUTE BLOCK (F INTEGER = :FAMILY, N INTEGER = :COUNT) RETURNS (") + returns +
               QStringLiteral(") AS BEGIN ") + body + QStringLiteral("SUSPEND; END");
    }

    // The next key of the family; a block never takes more keys than the paste still
    // inserts, so the generators end where one call per key would leave them.
    int newKey(int family, const QString& error)
    {
        KeyPool& p = pools[family];
        if (p.next == p.keys.size()) {
            const int n = std::clamp(p.needed, 1, kKeyBlock);
            p.keys.clear();
            p.next = 0;
            TDbStatement& s = prepared(keyBlock, keyBlockSql());
            s.setInteger(QStringLiteral("FAMILY"), family);
            s.setInteger(QStringLiteral("COUNT"), n);
            try {
                s.execute();
                if (s.fetch())
                    for (int i = 0; i < n; ++i)
                        p.keys << s.integer(i);
                s.close();
            } catch (const TDbError& e) {
                throw TDbError(error, e.sqlCode(), e.gdsCode());
            }
            p.needed = std::max(0, p.needed - n);
            if (p.keys.isEmpty())
                throw TDbError(error, 0, 0);
        }
        const int key = p.keys.at(p.next++);
        if (key <= 0)
            throw TDbError(error, 0, 0);
        return key;
    }

    // Counts the keys the copy of one source element takes: its own and its records'.
    void countKeys(int level, int key)
    {
        ++pools[int(TKeyFamily::ProjectElements)].needed;
        for (const Records& r : records) {
            if (!r.layout->family)
                continue;
            const auto it = r.byElement[level].constFind(key);
            if (it != r.byElement[level].constEnd())
                pools[r.layout->family].needed += int(it->size());
        }
    }

    QVariant name(const QVariant& source, bool top) const
    {
        if (!top || !options.dodajSlowoKopiuj)
            return source;
        // the column holds 200 characters: a long name loses its end, not the paste
        return (kCopyPrefix + source.toString()).left(kNameLength);
    }

    QVariant shifted(const QVariant& source, const TDateShift& shift) const
    {
        if (mode != TPasteMode::Special || !shift.on || source.isNull())
            return source;
        return ShiftDateCode(source.toInt(), shift.days, today);
    }

    int status(int special) const
    {
        return mode == TPasteMode::Special ? special : ToInt(TStatus::InPreparation);
    }

    // Every row of a query on one key, its columns in order.
    Rows rows(const QString& sql, int key)
    {
        TDbStatement& s = q(sql);
        s.setInteger(QStringLiteral("K"), key);
        s.execute();
        Rows r;
        const int n = s.columnCount();
        while (s.fetch()) {
            QVariantList v;
            v.reserve(n);
            for (int i = 0; i < n; ++i)
                v << s.value(i);
            r << v;
        }
        s.close();
        return r;
    }

    // Reads one row into values by column; false when there is none.
    bool row(const QString& sql, int key, QVariantList* values)
    {
        TDbStatement& s = q(sql);
        s.setInteger(QStringLiteral("K"), key);
        s.execute();
        const bool found = s.fetch();
        if (found)
            for (int i = 0; i < s.columnCount(); ++i)
                *values << s.value(i);
        s.close();
        return found;
    }

    // The records of the source element (level `level`, key `key`) and of every element
    // under it, one query per table. Each row is kept under its element's level, so an
    // element's records are the rows a select of its own key would give, in that order.
    void readRecords(int level, int key)
    {
        const qint64 outer = code;
        code = SubtreeCopyCodes::Records;
        for (int t = 0; t < kRecordTableCount; ++t) {
            Records& r = records[t];
            const TRecordTable& rt = kRecordTables[t];
            r.layout = &rt;
            r.table = QLatin1String(rt.table);
            r.first = QLatin1String(rt.firstColumn);
            r.columns = QString::fromLatin1(rt.columns).split(u',');
            r.keyError = QStringLiteral("Nie udało się pobrać nowego klucza dla ") + r.table;
            // a keyed record is copied inside the database from its key; the rest come whole
            const QString selected =
                QStringLiteral(", R.IDPROJECT, R.") + r.first +
                (rt.family ? QString() : QStringLiteral(", R.") + r.columns.join(QStringLiteral(", R."))) +
                QStringLiteral(" FROM ");
            const QString table = r.table + QStringLiteral(" R");
            const QString levels[] = {QStringLiteral("SELECT 0"), QStringLiteral("SELECT 1"),
                                      QStringLiteral("SELECT 2")};
            QStringList parts{levels[level] + selected + table + QStringLiteral(" WHERE R.IDPROJECT=:K")};
            if (level == kLevelProject)
                parts << levels[kLevelGroup] + selected + QStringLiteral("MASTERTASKS G JOIN ") + table +
                             QStringLiteral(" ON R.IDPROJECT=G.IDMASTERTASK WHERE G.IDPROJECT=:K")
                      << levels[kLevelTask] + selected +
                             QStringLiteral("MASTERTASKS G JOIN TASKS E ON E.IDMASTERTASK=G.IDMASTERTASK "
                                            "JOIN ") +
                             table + QStringLiteral(" ON R.IDPROJECT=E.IDTASK WHERE G.IDPROJECT=:K");
            else if (level == kLevelGroup)
                parts << levels[kLevelTask] + selected + QStringLiteral("TASKS E JOIN ") + table +
                             QStringLiteral(" ON R.IDPROJECT=E.IDTASK WHERE E.IDMASTERTASK=:K");
            TDbStatement& sel = q(parts.join(QStringLiteral(" UNION ALL ")));
            sel.setInteger(QStringLiteral("K"), key);
            sel.execute();
            const int n = sel.columnCount();
            while (sel.fetch()) {
                QVariantList v;
                v.reserve(n - 2);
                for (int i = 2; i < n; ++i)
                    v << sel.value(i);
                r.byElement[std::clamp(sel.integer(0), 0, 2)][sel.integer(1)] << v;
            }
            sel.close();
        }
        code = outer;
    }

    // The records read for the source element `from` (of `level`) under the copy `to`.
    void copyRecords(int level, int from, int to)
    {
        const qint64 outer = code;
        code = SubtreeCopyCodes::Records;
        for (Records& r : records) {
            const auto it = r.byElement[level].constFind(from);
            if (it == r.byElement[level].constEnd())
                continue;
            const int family = r.layout->family;
            if (family) {
                // the row as it is but its key and element: no column leaves the database
                TDbStatement& ins = prepared(
                    r.insert, QStringLiteral("INSERT INTO ") + r.table + QStringLiteral(" (") + r.first +
                                  QStringLiteral(", IDPROJECT, ") + r.columns.join(QStringLiteral(", ")) +
                                  QStringLiteral(") SELECT CAST(:NEWKEY AS INTEGER), CAST(:IDPROJECT AS "
                                                 "INTEGER), ") +
                                  r.columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + r.table +
                                  QStringLiteral(" WHERE ") + r.first + QStringLiteral("=:SOURCEKEY"));
                for (const QVariantList& v : *it) {
                    ins.setInteger(QStringLiteral("NEWKEY"), newKey(family, r.keyError));
                    ins.setInteger(QStringLiteral("IDPROJECT"), to);
                    ins.setParam(QStringLiteral("SOURCEKEY"), v[0]);
                    ins.execute();
                }
                continue;
            }
            TDbStatement& ins = prepared(
                r.insert, QStringLiteral(" INSERT INTO ") + r.table + QStringLiteral("( ") + r.first +
                              QStringLiteral(",IDPROJECT,") + r.columns.join(u',') +
                              QStringLiteral(" ) VALUES( :") + r.first + QStringLiteral(",:IDPROJECT,:") +
                              r.columns.join(QStringLiteral(",:")) + QStringLiteral(" ) "));
            for (const QVariantList& v : *it) {
                ins.setParam(r.first, v[0]);
                ins.setInteger(QStringLiteral("IDPROJECT"), to);
                for (int i = 0; i < r.columns.size(); ++i)
                    ins.setParam(r.columns[i], v[i + 1]);
                ins.execute();
            }
        }
        code = outer;
    }

    // A task row: IDTASK, IDMASTERTASK, NAME, STATUS, STARTNOTIFY, FINISHNOTIFY, DEATHLINE,
    // DESCRIPTION.
    void task(const QVariantList& v, int group, int project, bool top)
    {
        code = SubtreeCopyCodes::Task;
        const int key = newKey(int(TKeyFamily::ProjectElements),
                               QStringLiteral("Nie udało się pobrać nowego klucza dla zadania"));
        TDbStatement& ins = prepared(
            taskInsert,
            QStringLiteral(
                "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, "
                "FINISHNOTIFY, "
                "DEATHLINE, DESCRIPTION) VALUES (:IDTASK, :IDMASTERTASK, :IDPROJECT, :NAME, :STATUS, "
                ":STARTNOTIFY, :FINISHNOTIFY, :DEATHLINE, :DESCRIPTION)"));
        ins.setInteger(QStringLiteral("IDTASK"), key);
        ins.setInteger(QStringLiteral("IDMASTERTASK"), group);
        ins.setInteger(QStringLiteral("IDPROJECT"), project);
        ins.setParam(QStringLiteral("NAME"), name(v[2], top));
        ins.setInteger(QStringLiteral("STATUS"), status(settings.taskStatus));
        ins.setParam(QStringLiteral("STARTNOTIFY"), shifted(v[4], settings.task[0]));
        ins.setParam(QStringLiteral("FINISHNOTIFY"), shifted(v[5], settings.task[1]));
        ins.setParam(QStringLiteral("DEATHLINE"), shifted(v[6], settings.task[2]));
        ins.setParam(QStringLiteral("DESCRIPTION"), v[7]);
        ins.execute();
        copyRecords(kLevelTask, v[0].toInt(), key);
    }

    // A group row (IDMASTERTASK, NAME, STATUS, DESCRIPTION) with its task rows.
    void group(const QVariantList& v, const Rows& tasks, int project, bool top)
    {
        code = SubtreeCopyCodes::ProjectOrGroup;
        const int key = newKey(int(TKeyFamily::ProjectElements),
                               QStringLiteral("Nie udało się pobrać nowego klucza dla grupy zadań"));
        TDbStatement& ins = prepared(
            groupInsert, QStringLiteral("INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS, "
                                        "DESCRIPTION) VALUES (:IDMASTERTASK, :IDPROJECT, :NAME, :STATUS, "
                                        ":DESCRIPTION)"));
        ins.setInteger(QStringLiteral("IDMASTERTASK"), key);
        ins.setInteger(QStringLiteral("IDPROJECT"), project);
        ins.setParam(QStringLiteral("NAME"), name(v[1], top));
        ins.setInteger(QStringLiteral("STATUS"), status(settings.mtaskStatus));
        ins.setParam(QStringLiteral("DESCRIPTION"), v[3]);
        ins.execute();
        copyRecords(kLevelGroup, v[0].toInt(), key);
        for (const QVariantList& t : tasks)
            task(t, key, project, false);
        code = SubtreeCopyCodes::ProjectOrGroup;
    }

    static QString taskColumns()
    {
        return QStringLiteral(
            "SELECT T.IDTASK, T.IDMASTERTASK, T.NAME, T.STATUS, T.STARTNOTIFY, T.FINISHNOTIFY, "
            "T.DEATHLINE, T.DESCRIPTION FROM ");
    }
    static QString groupColumns()
    {
        return QStringLiteral("SELECT IDMASTERTASK, NAME, STATUS, DESCRIPTION FROM MASTERTASKS WHERE ");
    }

    int project(int source)
    {
        code = SubtreeCopyCodes::ProjectOrGroup;
        QVariantList v;
        if (!row(QStringLiteral("SELECT NAME, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION FROM PROJECTS "
                                "WHERE IDPROJECT=:K"),
                 source, &v))
            throw TPasteRefused{kSourceGone};
        const Rows groups =
            rows(groupColumns() + QStringLiteral("IDPROJECT=:K ORDER BY IDMASTERTASK"), source);
        code = SubtreeCopyCodes::Task;
        QHash<int, Rows> tasks; // by group, each in key order
        for (const QVariantList& t : rows(
                 taskColumns() + QStringLiteral("MASTERTASKS G JOIN TASKS T ON T.IDMASTERTASK=G.IDMASTERTASK "
                                                "WHERE G.IDPROJECT=:K ORDER BY T.IDTASK"),
                 source))
            tasks[t[1].toInt()] << t;
        readRecords(kLevelProject, source);
        countKeys(kLevelProject, source);
        for (const QVariantList& g : groups) {
            countKeys(kLevelGroup, g[0].toInt());
            for (const QVariantList& t : tasks.value(g[0].toInt()))
                countKeys(kLevelTask, t[0].toInt());
        }
        code = SubtreeCopyCodes::ProjectOrGroup;
        const int key = newKey(int(TKeyFamily::ProjectElements),
                               QStringLiteral("Nie udało się pobrać nowego klucza dla projektu"));
        TDbStatement& ins = prepared(
            projectInsert,
            QStringLiteral("INSERT INTO PROJECTS (IDPROJECT, NAME, STARTDATE, ENDDATE, DEATHLINE, STATUS, "
                           "DESCRIPTION) VALUES (:IDPROJECT, :NAME, :STARTDATE, :ENDDATE, :DEATHLINE, "
                           ":STATUS, :DESCRIPTION)"));
        ins.setInteger(QStringLiteral("IDPROJECT"), key);
        ins.setParam(QStringLiteral("NAME"), name(v[0], true));
        ins.setParam(QStringLiteral("STARTDATE"), shifted(v[1], settings.project[0]));
        ins.setParam(QStringLiteral("ENDDATE"), shifted(v[2], settings.project[1]));
        ins.setParam(QStringLiteral("DEATHLINE"), shifted(v[3], settings.project[2]));
        ins.setInteger(QStringLiteral("STATUS"), status(settings.projStatus));
        ins.setParam(QStringLiteral("DESCRIPTION"), v[4]);
        ins.execute();
        copyRecords(kLevelProject, source, key);
        for (const QVariantList& g : groups)
            group(g, tasks.value(g[0].toInt()), key, false);
        return key;
    }

    // The group `source` pasted into `project`.
    void topGroup(int source, int project)
    {
        code = SubtreeCopyCodes::ProjectOrGroup;
        QVariantList v;
        if (!row(groupColumns() + QStringLiteral("IDMASTERTASK=:K"), source, &v))
            throw TPasteRefused{kSourceGone};
        code = SubtreeCopyCodes::Task;
        const Rows tasks =
            rows(taskColumns() + QStringLiteral("TASKS T WHERE T.IDMASTERTASK=:K ORDER BY T.IDTASK"), source);
        readRecords(kLevelGroup, source);
        countKeys(kLevelGroup, source);
        for (const QVariantList& t : tasks)
            countKeys(kLevelTask, t[0].toInt());
        group(v, tasks, project, true);
    }

    // The task `source` pasted into `group` of `project`.
    void topTask(int source, int group, int project)
    {
        code = SubtreeCopyCodes::Task;
        QVariantList v;
        if (!row(taskColumns() + QStringLiteral("TASKS T WHERE T.IDTASK=:K"), source, &v))
            throw TPasteRefused{kSourceGone};
        readRecords(kLevelTask, source);
        countKeys(kLevelTask, source);
        task(v, group, project, true);
    }

    // The target must still be in the tree when the copy lands in it: locked, so no
    // other workstation deletes or archives it until the paste ends.
    void requireLiveProject(int key)
    {
        QVariantList v;
        if (!row(QStringLiteral("SELECT ISARCHIVED FROM PROJECTS WHERE IDPROJECT=:K WITH LOCK"), key, &v) ||
            v[0].toString() == QStringLiteral("T"))
            throw TPasteRefused{kTargetGone};
    }
    int liveGroupProject(int group)
    {
        QVariantList v;
        if (!row(QStringLiteral("SELECT IDPROJECT FROM MASTERTASKS WHERE IDMASTERTASK=:K WITH LOCK"), group,
                 &v))
            throw TPasteRefused{kTargetGone};
        requireLiveProject(v[0].toInt());
        return v[0].toInt();
    }
};

TSubtreeCopy::TSubtreeCopy(TmyDataBase& db, const ProgramOptions& options) : m_db(db), m_options(options) {}

TPasteResult TSubtreeCopy::Paste(const TCopySource& source, const TNodeData& selection, TPasteMode mode)
{
    TPasteResult result;
    if (!source.isSet())
        return result; // nothing was copied yet
    // a group lands in a project, a task in a group: other selections take no copy
    if ((source.level == kLevelGroup && selection.level == kLevelTask) ||
        (source.level == kLevelTask && selection.level == kLevelProject))
        return result;
    const TPasteSettings settings = TPasteSettings::FromOptions(m_options);
    const int today = Clock::todayCode();
    qint64 failedCode = SubtreeCopyCodes::Paste;
    QString refused;
    int select = 0;
    const TWorkResult r = RunUnitOfWork(m_db, {.role = TUnitRole::Write, .report = false}, [&](TUnit& u) {
        Run run(u, m_options, mode, settings, today);
        refused.clear();
        try {
            switch (source.level) {
            case kLevelProject:
                select = run.project(source.key);
                break;
            case kLevelGroup: {
                int target = selection.projectKey;
                if (selection.level == kLevelProject)
                    run.requireLiveProject(target);
                else
                    target = run.liveGroupProject(selection.groupKey);
                run.topGroup(source.key, target);
                select = target;
                break;
            }
            default: {
                int group = selection.groupKey;
                if (selection.level == kLevelTask) {
                    QVariantList v;
                    if (!run.row(QStringLiteral("SELECT IDMASTERTASK FROM TASKS WHERE IDTASK=:K"),
                                 selection.taskKey, &v))
                        throw TPasteRefused{kTargetGone};
                    group = v[0].toInt();
                }
                const int project = run.liveGroupProject(group);
                run.topTask(source.key, group, project);
                select = group;
                break;
            }
            }
        } catch (const TPasteRefused& e) {
            refused = e.text;
            throw TDbError(e.text, 0, 0); // rolls the unit back
        } catch (const TDbError&) {
            failedCode = run.code;
            throw;
        }
    });
    if (r) {
        result.result = TCommandResult::Done;
        result.selectKey = select;
        return result;
    }
    result.result = TCommandResult::Failed;
    if (!refused.isEmpty())
        ShowInfo(QStringLiteral("Informacja"), refused);
    else
        ReportUnitFailure(r, r.started ? failedCode : SubtreeCopyCodes::Paste);
    return result;
}
