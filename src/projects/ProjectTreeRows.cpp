/*
 * Composes the tree query, runs it and splits each joined row into a project, a group and a task.
 * PrepareTreeQuery sets the variable lines of the registered text before each run, and
 * TProjectTreeRows::Fetch then reads the result in one pass, linking groups and tasks to their
 * parents by index. Task texts go into one long string, addressed by start and length.
 * TProjectTreeRowSource wraps this with a record of when and with which query the rows were read,
 * so that callers can reuse them, and with a generation number that tells trees when their rows
 * are out of date.
 */
#include "ProjectTreeRows.h"
#include "Clock.h"
#include "DataBase.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <climits>

namespace
{
const QString kTreeList = QStringLiteral("DBFProjectsTree");
// These positions are shared by TreeQueryText and PrepareTreeQuery; moving a line of the query
// means changing them too.
constexpr int kNameLine = 11;
constexpr int kJoinLine = 18;

// Projects or groups met so far in the rows: their index by key, the last one at hand.
struct Seen {
    // Makes the first find go to the hash, even for key 0.
    int lastKey = INT_MIN;
    int lastIndex = -1;
    QHash<int, int> byKey;
    // The index of the element with the key; add(key) appends a new one and gives its index.
    template <class Add> int find(int key, Add add)
    {
        // Neighbouring rows mostly repeat the same element, and a repeat costs one comparison and
        // no hash look-up.
        if (key != lastKey) {
            auto it = byKey.constFind(key);
            lastIndex = it != byKey.constEnd() ? *it : add(key);
            if (it == byKey.constEnd())
                byKey.insert(key, lastIndex);
            lastKey = key;
        }
        return lastIndex;
    }
};

QString employeeNameColumn()
{
    // In SQL a null operand makes the whole concatenation null, so each part is replaced by an
    // empty string first.
    return QStringLiteral("(COALESCE(E.SURNAME, '') || ' ' || COALESCE(E.NAME, '')) AS ENAME,");
}
} // namespace

QString TreeQueryText()
{
    // Indexes 0 to 30; those not set below stay empty lines, which SQL ignores until something is
    // written there.
    QStringList l(31);
    l[0] = QStringLiteral("SELECT");
    l[1] = QStringLiteral("P.IDPROJECT AS PROJID,");
    l[2] = QStringLiteral("P.DEATHLINE,");
    l[3] = QStringLiteral("P.NAME AS PROJNAME,");
    l[4] = QStringLiteral("P.STATUS AS PSTATUS,");
    l[5] = QStringLiteral("M.IDMASTERTASK AS MTASKID,");
    l[6] = QStringLiteral("COALESCE(M.NAME, '') AS MTASKNAME,");
    l[7] = QStringLiteral("M.STATUS AS MSTATUS,");
    l[8] = QStringLiteral("T.IDTASK AS TASKID,");
    l[9] = QStringLiteral("COALESCE(T.NAME, '') AS TASKNAME,");
    l[10] = QStringLiteral("T.STATUS AS TSTATUS,");
    l[kNameLine] = employeeNameColumn();
    l[12] = QStringLiteral("COALESCE(T.IDEMPLOYEE, '') AS TIDEMPLOYEE");
    l[13] = QStringLiteral("FROM PROJECTS AS P");
    // The left joins keep a project without groups, and a group without tasks, as a row of its
    // own.
    l[14] = QStringLiteral("LEFT JOIN MASTERTASKS AS M");
    l[15] = QStringLiteral("ON P.IDPROJECT=M.IDPROJECT");
    l[16] = QStringLiteral("LEFT JOIN TASKS AS T");
    l[17] = QStringLiteral("ON M.IDMASTERTASK=T.IDMASTERTASK");
    l[kJoinLine] = QStringLiteral("LEFT JOIN EMPLOYEES AS E");
    l[kJoinLine + 1] = QStringLiteral("ON T.IDEMPLOYEE=E.IDEMPLOYEE");
    // A null ISARCHIVED counts as not archived; a plain comparison would drop such projects.
    l[20] = QStringLiteral("WHERE COALESCE(ISARCHIVED, '')<>'T'");
    return l.join(u'\n');
}

QString PrepareTreeQuery(TmyDataBase& db, bool withEmployeeNames)
{
    TSlottedList* s = db.slottedList(kTreeList);
    if (!s || !s->dataSet)
        return QString();
    TDataSet* ds = s->dataSet;
    // Lines are blanked and not removed, so the later ones keep their numbers. The name column
    // carries its own comma and is not the last column, so the list stays valid without it.
    ds->setLine(kNameLine, withEmployeeNames ? employeeNameColumn() : QString());
    ds->setLine(kJoinLine, withEmployeeNames ? QStringLiteral("LEFT JOIN EMPLOYEES AS E") : QString());
    ds->setLine(kJoinLine + 1,
                withEmployeeNames ? QStringLiteral("ON T.IDEMPLOYEE=E.IDEMPLOYEE") : QString());
    db.WriteSlots(*s);
    return ds->SQLText();
}

void TProjectTreeRows::clear()
{
    m_projects.clear();
    m_groups.clear();
    m_tasks.clear();
    m_texts.clear(); // the trees built from it keep theirs
    m_rowCount = 0;
}

bool TProjectTreeRows::Fetch(TmyDataBase& db, bool withEmployeeNames)
{
    clear();
    // Set even if the query then fails, so that Ensure can tell which kind of rows was tried.
    m_withNames = withEmployeeNames;
    PrepareTreeQuery(db, withEmployeeNames);

    struct {
        int project, projectName, projectStatus, group, groupName, groupStatus, task, taskName, taskStatus,
            employee, employeeName;
    } c{};
    bool resolved = false;
    // The order of the query keeps a project's rows together, not always a group's: an
    // element seen before is found again by its key instead of being added twice.
    Seen projects, groups;
    // Few employees carry many tasks: one copy of each key.
    QHash<QByteArray, QString> employees;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decodes straight into the text store, which grows by doubling.
    auto appendUtf8 = [this, &utf8](QByteArrayView bytes) {
        const qsizetype start = m_texts.size();
        // With a capacity of 10000, 9990 units used and 50 bytes to add, this reserves 20000, the
        // larger of 20000 and 14136. The extra 4096 matters while the store is small.
        if (m_texts.capacity() < start + bytes.size())
            m_texts.reserve(qMax(2 * m_texts.capacity(), start + bytes.size() + 4096));
        m_texts.resize(start + bytes.size()); // UTF-16 takes at most as many units as UTF-8 bytes
        const QChar* end = utf8.appendToBuffer(m_texts.data() + start, bytes);
        // Cuts off what the decoder did not fill: a letter of two UTF-8 bytes takes one unit, so
        // one unit is given back.
        m_texts.resize(end - m_texts.constData());
    };
    const bool ok = db.ReadSlottedList(kTreeList, 202053, [&](const TDbStatement& st) {
        // Column positions are looked up by name on the first row only, as they are the same for
        // the whole result.
        if (!resolved) {
            c = {st.columnIndex(QStringLiteral("PROJID")),    st.columnIndex(QStringLiteral("PROJNAME")),
                 st.columnIndex(QStringLiteral("PSTATUS")),   st.columnIndex(QStringLiteral("MTASKID")),
                 st.columnIndex(QStringLiteral("MTASKNAME")), st.columnIndex(QStringLiteral("MSTATUS")),
                 st.columnIndex(QStringLiteral("TASKID")),    st.columnIndex(QStringLiteral("TASKNAME")),
                 st.columnIndex(QStringLiteral("TSTATUS")),   st.columnIndex(QStringLiteral("TIDEMPLOYEE")),
                 st.columnIndex(QStringLiteral("ENAME"))};
            resolved = true;
        }
        ++m_rowCount;
        const int project = projects.find(st.integer(c.project), [&](int key) {
            m_projects.push_back({key, st.integer(c.projectStatus), st.text(c.projectName)});
            return int(m_projects.size()) - 1;
        });
        // Key 0 stands for no group: the project is already recorded, and the row has nothing more
        // to give. The task key below works the same way.
        const int groupKey = st.integer(c.group);
        if (groupKey == 0)
            return;
        const int group = groups.find(groupKey, [&](int key) {
            m_groups.push_back({key, project, st.integer(c.groupStatus), st.text(c.groupName)});
            return int(m_groups.size()) - 1;
        });

        const int taskKey = st.integer(c.task);
        if (taskKey == 0)
            return;
        // texts straight from the fetched bytes: one string per task for its text, one
        // per employee for the keys
        QString employee;
        if (const QByteArrayView bytes = st.textBytes(c.employee); !bytes.isEmpty()) {
            // The look-up wraps the fetched bytes without copying them; only a new employee's key
            // is copied, for the hash to own.
            auto it = employees.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
            if (it == employees.constEnd())
                it = employees.insert(bytes.toByteArray(), QString::fromUtf8(bytes));
            employee = *it;
        }
        // A position and not a pointer, because the store can move as it grows. If it holds 120
        // units, "Abc (surname name)" gets start 120 and length 18, and the next task starts at
        // 138.
        const qsizetype start = m_texts.size();
        appendUtf8(st.textBytes(c.taskName));
        if (withEmployeeNames) { // what TaskNodeText makes of them
            m_texts.append(QLatin1String(" ("));
            appendUtf8(st.textBytes(c.employeeName));
            m_texts.append(u')');
        }
        m_tasks.push_back({taskKey, group, st.integer(c.taskStatus), int(m_texts.size() - start), start,
                           std::move(employee)});
    });
    // Rows read before the failure are dropped, so a partial tree is never built from them.
    if (!ok)
        clear();
    return ok;
}

bool TProjectTreeRowSource::Fetch(bool withEmployeeNames)
{
    // Kept to compare with later: a changed filter, order or names option gives another text.
    m_query = PrepareTreeQuery(m_db, withEmployeeNames);
    m_ok = m_rows.Fetch(m_db, withEmployeeNames);
    m_valid = m_ok;
    m_held = true;
    // Raised after a failed fetch too, so trees built from earlier rows no longer match.
    ++m_generation;
    m_fetchedAt = Clock::now();
    m_writesAtFetch = m_db.DataBase.writeCount();
    return m_ok;
}

bool TProjectTreeRowSource::IsFresh(bool withEmployeeNames)
{
    if (!m_valid)
        return false;
    const qint64 age = m_fetchedAt.msecsTo(Clock::now());
    // A clock set back gives a negative age, which counts as stale; 5000 ms is still fresh, 5001
    // is not. Comparing the text also rewrites the variable lines of the registered query.
    return age >= 0 && age <= qint64(kFreshSeconds) * 1000 && m_db.DataBase.writeCount() == m_writesAtFetch &&
           PrepareTreeQuery(m_db, withEmployeeNames) == m_query;
}

bool TProjectTreeRowSource::FetchUnlessFresh(bool withEmployeeNames)
{
    return IsFresh(withEmployeeNames) || Fetch(withEmployeeNames);
}

bool TProjectTreeRowSource::Ensure(bool withEmployeeNames)
{
    // A failed fetch also counts as held, so this returns false again without a new query until
    // Drop, a direct Fetch or a request for the other kind.
    if (m_held && m_rows.withEmployeeNames() == withEmployeeNames)
        return m_ok;
    return Fetch(withEmployeeNames);
}

void TProjectTreeRowSource::Drop()
{
    m_rows.clear();
    m_ok = false;
    m_valid = false;
    m_held = false;
    m_query.clear();
    // Trees built from the dropped rows stop matching the current generation.
    ++m_generation;
}
