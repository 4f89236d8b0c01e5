#include "SubtreeCopy.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "Options.h"

#include <QHash>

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

// One run of the paste inside its unit of work. Every statement is prepared once and
// executed for each row; the failing step's site code is kept for the report.
struct TSubtreeCopy::Run {
    TUnit& u;
    const ProgramOptions& options;
    TPasteMode mode;
    TPasteSettings settings;
    int today;
    qint64 code = SubtreeCopyCodes::Paste;
    QHash<QString, TDbStatement*> statements;
    QHash<int, TDbStatement*> keyStatements;

    TDbStatement& q(const QString& sql)
    {
        TDbStatement*& s = statements[sql];
        if (!s)
            s = &u.statement(sql);
        s->close();
        return *s;
    }

    int newKey(int family, const QString& error)
    {
        TDbStatement*& s = keyStatements[family];
        if (!s) {
            // on the paste's own transaction: generators ignore it, so keys stay unique and
            // a rolled-back paste only leaves unused numbers behind
            s = &u.statement(QStringLiteral("SELECT NEWKEY FROM GET_KEY(:GENTYPE)"));
            s->setInteger(QStringLiteral("GENTYPE"), family);
        }
        s->close();
        try {
            s->execute();
            if (s->fetch()) {
                const int key = s->value(0).toInt();
                s->close();
                if (key > 0)
                    return key;
            }
        } catch (const TDbError& e) {
            throw TDbError(error, e.sqlCode(), e.gdsCode());
        }
        throw TDbError(error, 0, 0);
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

    QList<int> keys(const QString& sql, int key)
    {
        TDbStatement& s = q(sql);
        s.setInteger(QStringLiteral("K"), key);
        s.execute();
        QList<int> r;
        while (s.fetch())
            r << s.value(0).toInt();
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

    void records(int from, int to)
    {
        const qint64 outer = code;
        code = SubtreeCopyCodes::Records;
        for (int t = 0; t < kRecordTableCount; ++t) {
            const TRecordTable& rt = kRecordTables[t];
            const QString table = QLatin1String(rt.table);
            const QStringList columns = QString::fromLatin1(rt.columns).split(u',');
            const QString first = QLatin1String(rt.firstColumn);
            TDbStatement& sel = q(QStringLiteral("SELECT ") + first + u',' + columns.join(u',') +
                                  QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE IDPROJECT=:K"));
            sel.setInteger(QStringLiteral("K"), from);
            sel.execute();
            // read first: the inserts go to the same table
            QList<QVariantList> rows;
            while (sel.fetch()) {
                QVariantList v;
                for (int i = 0; i < sel.columnCount(); ++i)
                    v << sel.value(i);
                rows << v;
            }
            sel.close();
            if (rows.isEmpty())
                continue;
            TDbStatement& ins = q(QStringLiteral(" INSERT INTO ") + table + QStringLiteral("( ") + first +
                                  QStringLiteral(",IDPROJECT,") + columns.join(u',') +
                                  QStringLiteral(" ) VALUES( :") + first + QStringLiteral(",:IDPROJECT,:") +
                                  columns.join(QStringLiteral(",:")) + QStringLiteral(" ) "));
            for (const QVariantList& v : rows) {
                ins.setParam(first, rt.family ? QVariant(newKey(rt.family,
                                                                QStringLiteral("Nie udało się pobrać nowego "
                                                                               "klucza dla ") +
                                                                    table))
                                              : v[0]);
                ins.setInteger(QStringLiteral("IDPROJECT"), to);
                for (int i = 0; i < columns.size(); ++i)
                    ins.setParam(columns[i], v[i + 1]);
                ins.execute();
            }
        }
        code = outer;
    }

    void task(int source, int group, int project, bool top)
    {
        code = SubtreeCopyCodes::Task;
        QVariantList v;
        if (!row(QStringLiteral("SELECT NAME, STATUS, STARTNOTIFY, FINISHNOTIFY, DEATHLINE, DESCRIPTION "
                                "FROM TASKS WHERE IDTASK=:K"),
                 source, &v))
            throw TPasteRefused{kSourceGone};
        const int key = newKey(int(TKeyFamily::ProjectElements),
                               QStringLiteral("Nie udało się pobrać nowego klucza dla zadania"));
        TDbStatement& ins = q(QStringLiteral(
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, FINISHNOTIFY, "
            "DEATHLINE, DESCRIPTION) VALUES (:IDTASK, :IDMASTERTASK, :IDPROJECT, :NAME, :STATUS, "
            ":STARTNOTIFY, :FINISHNOTIFY, :DEATHLINE, :DESCRIPTION)"));
        ins.setInteger(QStringLiteral("IDTASK"), key);
        ins.setInteger(QStringLiteral("IDMASTERTASK"), group);
        ins.setInteger(QStringLiteral("IDPROJECT"), project);
        ins.setParam(QStringLiteral("NAME"), name(v[0], top));
        ins.setInteger(QStringLiteral("STATUS"), status(settings.taskStatus));
        ins.setParam(QStringLiteral("STARTNOTIFY"), shifted(v[2], settings.task[0]));
        ins.setParam(QStringLiteral("FINISHNOTIFY"), shifted(v[3], settings.task[1]));
        ins.setParam(QStringLiteral("DEATHLINE"), shifted(v[4], settings.task[2]));
        ins.setParam(QStringLiteral("DESCRIPTION"), v[5]);
        ins.execute();
        records(source, key);
    }

    void group(int source, int project, bool top)
    {
        code = SubtreeCopyCodes::ProjectOrGroup;
        QVariantList v;
        if (!row(QStringLiteral("SELECT NAME, STATUS, DESCRIPTION FROM MASTERTASKS WHERE IDMASTERTASK=:K"),
                 source, &v))
            throw TPasteRefused{kSourceGone};
        const int key = newKey(int(TKeyFamily::ProjectElements),
                               QStringLiteral("Nie udało się pobrać nowego klucza dla grupy zadań"));
        TDbStatement& ins =
            q(QStringLiteral("INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS, "
                             "DESCRIPTION) VALUES (:IDMASTERTASK, :IDPROJECT, :NAME, :STATUS, "
                             ":DESCRIPTION)"));
        ins.setInteger(QStringLiteral("IDMASTERTASK"), key);
        ins.setInteger(QStringLiteral("IDPROJECT"), project);
        ins.setParam(QStringLiteral("NAME"), name(v[0], top));
        ins.setInteger(QStringLiteral("STATUS"), status(settings.mtaskStatus));
        ins.setParam(QStringLiteral("DESCRIPTION"), v[2]);
        ins.execute();
        records(source, key);
        for (int t :
             keys(QStringLiteral("SELECT IDTASK FROM TASKS WHERE IDMASTERTASK=:K ORDER BY IDTASK"), source))
            task(t, key, project, false);
        code = SubtreeCopyCodes::ProjectOrGroup;
    }

    int project(int source)
    {
        code = SubtreeCopyCodes::ProjectOrGroup;
        QVariantList v;
        if (!row(QStringLiteral("SELECT NAME, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION FROM PROJECTS "
                                "WHERE IDPROJECT=:K"),
                 source, &v))
            throw TPasteRefused{kSourceGone};
        const int key = newKey(int(TKeyFamily::ProjectElements),
                               QStringLiteral("Nie udało się pobrać nowego klucza dla projektu"));
        TDbStatement& ins =
            q(QStringLiteral("INSERT INTO PROJECTS (IDPROJECT, NAME, STARTDATE, ENDDATE, DEATHLINE, STATUS, "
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
        records(source, key);
        for (int g : keys(QStringLiteral("SELECT IDMASTERTASK FROM MASTERTASKS WHERE IDPROJECT=:K ORDER BY "
                                         "IDMASTERTASK"),
                          source))
            group(g, key, false);
        return key;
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
        Run run{u, m_options, mode, settings, today, SubtreeCopyCodes::Paste, {}, {}};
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
                run.group(source.key, target, true);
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
                run.task(source.key, group, project, true);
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
        ReportError(r.error.message(), r.started ? failedCode : SubtreeCopyCodes::Paste);
    return result;
}
