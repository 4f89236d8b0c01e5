/*
 * Prepares the rows and the variable texts of one report and has them laid out. Build clears the
 * previous run, loads the template to learn which sources it names, lets prepare choose the
 * preparation for the report object and passes sources and value functions to BuildReport. A
 * preparation reads whole queries into tables, or takes a grid already shown, and exposes the rows
 * as bands; a child band picks its rows by the parent band's current row. The value functions read
 * the current row of those bands through plain pointers, so tables, sources and functions must
 * live until the layout ends.
 */
#include "ReportsData.h"
#include "LongOperation.h"
#include "ReadAside.h"

#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "GridColumnsModel.h"
#include "Options.h"
#include "QuickReports.h"
#include "RCPCalculator.h"
#include "ReportEngine.h"
#include "ReportValues.h"
#include "UserRightsFactory.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QHash>
#include <QStringDecoder>
#include <QVector>

#include <cmath>
#include <map>

namespace reports
{

namespace
{

// ------------------------------------------------------------------ queries

// The employee as the lists show him: surname, first name, number in parentheses.
#define PLK_EMPLOYEE_NAME(a)                                                                                 \
    "COALESCE(" a ".SURNAME, '') || ' ' || COALESCE(" a ".NAME, '') || ' (' || " a ".IDEMPLOYEE || ')'"

// The element a record belongs to, by its kind, with the names of its ancestors.
const char* const kElementColumns = "P.NAME AS PNAME, M.NAME AS MNAME, T.NAME AS TNAME, "
                                    "COALESCE(MP.NAME, TP.NAME) AS ANCPNAME, TM.NAME AS ANCMNAME";
// R.IDPROJECT holds the key of a project, group or task, as ASSIGNEDTO says, so the kind is part
// of each join. With ASSIGNEDTO=2 and key 57 only task 57 is joined, even if a project 57 exists;
// its project name then comes through TP and its group name through TM. The aliases must agree
// with kElementColumns.
const char* const kElementJoins =
    "LEFT OUTER JOIN PROJECTS P ON R.ASSIGNEDTO=0 AND P.IDPROJECT=R.IDPROJECT\n"
    "LEFT OUTER JOIN MASTERTASKS M ON R.ASSIGNEDTO=1 AND M.IDMASTERTASK=R.IDPROJECT\n"
    "LEFT OUTER JOIN TASKS T ON R.ASSIGNEDTO=2 AND T.IDTASK=R.IDPROJECT\n"
    "LEFT OUTER JOIN PROJECTS MP ON MP.IDPROJECT=M.IDPROJECT\n"
    "LEFT OUTER JOIN MASTERTASKS TM ON TM.IDMASTERTASK=T.IDMASTERTASK\n"
    "LEFT OUTER JOIN PROJECTS TP ON TP.IDPROJECT=T.IDPROJECT\n";

// One record kind of the terms and details reports: its table, the date column the
// range and the order use, the type dictionary column, the flag and the state kept
// by the terms report.
struct RecordKind {
    const char* table;
    const char* date;
    const char* columns; // the kind's own columns, aliased to the names the callback reads
    // Null for a kind without types: recordQuery then leaves out both the dictionary join and the
    // TYPENAME column.
    const char* typeKey; // dictionary key column of the type
    const char* flag;    // done / reached / solved
    const char* pending; // the flag the terms report takes
    // Names the query in an error report, and also tells recordQuery which kind needs the priority
    // join.
    qint64 site;
};

const RecordKind kNotes{"NOTES",          "NOTEDATE", "R.NOTEDATE AS RDATE, R.NAME AS RNAME, R.BODY AS BODY",
                        "IDDICNOTETYPE",  "DONE",     "N",
                        ReportSite::Notes};
const RecordKind kTerms{"SCHEDULER",      "TERMDATE", "R.TERMDATE AS RDATE, R.NAME AS RNAME, R.BODY AS BODY",
                        "IDDICTERMTYPE",  "DONE",     "T",
                        ReportSite::Terms};
const RecordKind kMeetings{"MEETINGS",
                           "MEETINGDATE",
                           "R.MEETINGDATE AS RDATE, R.MEETINGTIME AS RTIME, R.PLANNEDDURATION AS DURATION, "
                           "R.NAME AS RNAME, R.BODY AS BODY",
                           "IDDICMEETTYPE",
                           "DONE",
                           "N",
                           ReportSite::Meetings};
// Two dates are read: the term, which orders the rows and is compared with the range, and the
// milestone's own date as RDATE2.
const RecordKind kMilestones{"PROGRESSREPORTS",
                             "MILESTONETERM",
                             "R.MILESTONETERM AS RDATE, R.MILESTONEDATE AS RDATE2, R.MILESTONE AS RNAME, "
                             "R.BODY AS BODY",
                             nullptr,
                             "REACHED",
                             "N",
                             ReportSite::Milestones};
// PRIORITY comes from the alias PR, which recordQuery joins for this kind alone.
const RecordKind kProblems{
    "PROBLEMREPORTS",
    "REPORTDATE",
    "R.REPORTDATE AS RDATE, R.NAME AS RNAME, R.BODY AS BODY, PR.DESCRIPTION AS PRIORITY",
    "IDDICPROBLEMKIND",
    "SOLVED",
    "N",
    ReportSite::Problems};

// inRange: the terms report's rows (pending flag, date in the range); otherwise every row.
QString recordQuery(const RecordKind& k, bool inRange)
{
    // The placeholder is filled before the column list is appended, so the text of that list is
    // not searched for place markers.
    QString sql = QStringLiteral("SELECT R.IDPROJECT AS ID, R.ASSIGNEDTO AS ASSIGNEDTO, R.%1 AS FLAG, ")
                      .arg(QLatin1String(k.flag)) +
                  QLatin1String(k.columns) + QStringLiteral(", ") + QLatin1String(kElementColumns);
    // Without this column a lookup of TYPENAME gives -1, which the table answers with an empty
    // text.
    sql += k.typeKey ? QStringLiteral(", D.DESCRIPTION AS TYPENAME\n") : QStringLiteral("\n");
    sql += QStringLiteral("FROM %1 R\n").arg(QLatin1String(k.table)) + QLatin1String(kElementJoins);
    if (k.typeKey)
        sql += QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY=R.%1\n")
                   .arg(QLatin1String(k.typeKey));
    if (k.site == ReportSite::Problems)
        sql += QStringLiteral("LEFT OUTER JOIN DICTIONARY PR ON PR.IDDICTIONARY=R.IDDICPRIORITY\n");
    // Both ends of the range belong to it. The second argument fills both %2 markers; the FLAG,
    // DATEFROM and DATETO parameters must be bound by the caller in this form and must be absent
    // in the other.
    if (inRange)
        sql += QStringLiteral("WHERE R.%1=:FLAG AND R.%2>=:DATEFROM AND R.%2<=:DATETO\n")
                   .arg(QLatin1String(k.flag), QLatin1String(k.date));
    sql += QStringLiteral("ORDER BY R.%1").arg(QLatin1String(k.date));
    return sql;
}

// Takes projects whose STATUS is 2 and whose deadline lies in the range, both ends included; those
// with equal deadlines follow each other by name in Polish order.
const QString kSchedulerProjects = QStringLiteral(
    "SELECT IDPROJECT AS ID, NAME, DEATHLINE FROM PROJECTS\n"
    "WHERE STATUS=2 AND DEATHLINE>=:DATEFROM AND DEATHLINE<=:DATETO\nORDER BY DEATHLINE, NAME COLLATE PL_PL");
// The outer joins keep a task that has no group, project or employee; the missing names come back
// null and print as empty.
const QString kSchedulerTasks =
    QStringLiteral("SELECT T.IDTASK AS ID, T.NAME AS TNAME, T.DEATHLINE, M.NAME AS MNAME, P.NAME AS PNAME, "
                   "T.IDEMPLOYEE, " PLK_EMPLOYEE_NAME(
                       "E") " AS ENAME\n"
                            "FROM TASKS T\nLEFT OUTER JOIN MASTERTASKS M ON M.IDMASTERTASK=T.IDMASTERTASK\n"
                            "LEFT OUTER JOIN PROJECTS P ON P.IDPROJECT=T.IDPROJECT\n"
                            "LEFT OUTER JOIN EMPLOYEES E ON E.IDEMPLOYEE=T.IDEMPLOYEE\n"
                            "WHERE T.STATUS=2 AND T.DEATHLINE>=:DATEFROM AND T.DEATHLINE<=:DATETO\nORDER BY "
                            "T.DEATHLINE, T.NAME COLLATE PL_PL");

// The descriptions are aliased with the ending "_O" because prepareEmployees forms the column name
// from the variable: UNIT asks for UNIT_O. The outer joins keep a person whose unit, position or
// location is not set.
const QString kPersonnel = QStringLiteral(
    "SELECT E.IDEMPLOYEE, E.NIP, E.SURNAME, E.NAME, E.ADDRESS, E.NUMBER, E.POSTCODE, E.CITY, E.COUNTRY, "
    "E.PHONE, E.CONTACT, E.OTHER, E.EMAIL, U.DESCRIPTION AS UNIT_O, W.DESCRIPTION AS WORKPOS_O, "
    "L.DESCRIPTION AS LOCALIZATION_O\nFROM EMPLOYEES E\n"
    "LEFT OUTER JOIN DICTIONARY U ON U.IDDICTIONARY=E.UNIT\n"
    "LEFT OUTER JOIN DICTIONARY W ON W.IDDICTIONARY=E.WORKPOS\n"
    "LEFT OUTER JOIN DICTIONARY L ON L.IDDICTIONARY=E.LOCALIZATION\n");
const QString kPersonnelAll =
    kPersonnel + QStringLiteral("ORDER BY E.SURNAME COLLATE PL_PL, E.NAME COLLATE PL_PL, E.IDEMPLOYEE");
const QString kPersonnelOne = kPersonnel + QStringLiteral("WHERE E.IDEMPLOYEE=:IDEMPLOYEE");

// The inner join drops a membership whose employee no longer exists.
const QString kTeamMembers = QStringLiteral(
    "SELECT E.IDEMPLOYEE, E.NIP, E.SURNAME, E.NAME, E.PHONE, E.EMAIL, U.DESCRIPTION AS UNIT_O\n"
    "FROM USERSGROUPS G\nJOIN EMPLOYEES E ON E.IDEMPLOYEE=G.IDEMPLOYEE\n"
    "LEFT OUTER JOIN DICTIONARY U ON U.IDDICTIONARY=E.UNIT\n"
    "WHERE G.IDDICUSERGROUP=:TEAM\nORDER BY E.SURNAME COLLATE PL_PL, E.NAME COLLATE PL_PL, E.IDEMPLOYEE");

// An employee is free when no task with STATUS below 3 in a project not archived names him.
// COALESCE is needed because a null ISARCHIVED compared with 'T' would be neither true nor false,
// and the project's tasks would not count. The dates of the run take no part here.
const QString kFreeEmployees = QStringLiteral("SELECT E.IDEMPLOYEE, " PLK_EMPLOYEE_NAME(
    "E") " AS ENAME, U.DESCRIPTION AS UNIT_O\n"
         "FROM EMPLOYEES E\nLEFT OUTER JOIN DICTIONARY U ON U.IDDICTIONARY=E.UNIT\n"
         "WHERE NOT EXISTS (SELECT 1 FROM TASKS T JOIN PROJECTS P ON P.IDPROJECT=T.IDPROJECT\n"
         "  WHERE T.IDEMPLOYEE=E.IDEMPLOYEE AND T.STATUS<3 AND COALESCE(P.ISARCHIVED, '')<>'T')\n"
         "ORDER BY E.SURNAME COLLATE PL_PL, E.NAME COLLATE PL_PL, E.IDEMPLOYEE");

// Unfinished tasks of projects not archived; the two reports add their condition.
const QString kOpenTasks = QStringLiteral(
    "SELECT P.NAME AS PNAME, M.NAME AS MNAME, T.NAME AS NAME, T.DESCRIPTION, T.STARTNOTIFY, T.DEATHLINE, "
    "T.IDEMPLOYEE, " PLK_EMPLOYEE_NAME("E") " AS ENAME\n"
                                            "FROM TASKS T\nJOIN PROJECTS P ON P.IDPROJECT=T.IDPROJECT\n"
                                            "LEFT OUTER JOIN MASTERTASKS M ON M.IDMASTERTASK=T.IDMASTERTASK\n"
                                            "LEFT OUTER JOIN EMPLOYEES E ON E.IDEMPLOYEE=T.IDEMPLOYEE\n"
                                            "WHERE T.STATUS<3 AND COALESCE(P.ISARCHIVED, '')<>'T'\n");
// A task without a deadline (code 0 or null) is left out, while one whose deadline is today is
// already listed.
const QString kOldTasks =
    kOpenTasks +
    QStringLiteral("AND T.DEATHLINE>0 AND T.DEATHLINE<=:TODAY\n"
                   "ORDER BY T.DEATHLINE, P.NAME COLLATE PL_PL, M.NAME COLLATE PL_PL, T.NAME COLLATE PL_PL");
// A null and an empty employee number both match nobody.
const QString kNotAssigned =
    kOpenTasks + QStringLiteral("AND NOT EXISTS (SELECT 1 FROM EMPLOYEES X WHERE X.IDEMPLOYEE=T.IDEMPLOYEE)\n"
                                "ORDER BY P.NAME COLLATE PL_PL, M.NAME COLLATE PL_PL, T.NAME COLLATE PL_PL");

// The projects summary, each level read once; the "One" forms for a chosen project.
const QString kProjects = QStringLiteral("SELECT P.IDPROJECT, P.NAME, S.NAME AS STATUS_O, P.DESCRIPTION, "
                                         "P.STARTDATE, P.ENDDATE, P.DEATHLINE\nFROM PROJECTS P\n"
                                         "LEFT OUTER JOIN STATUSES S ON S.ID=P.STATUS\n");
const QString kProjectsAll = kProjects + QStringLiteral("ORDER BY P.NAME COLLATE PL_PL, P.IDPROJECT");
// The IDPROJECT parameter exists in the "One" texts only, so the caller passes an empty map with
// the "All" texts.
const QString kProjectsOne = kProjects + QStringLiteral("WHERE P.IDPROJECT=:IDPROJECT");
const QString kMembers = QStringLiteral("SELECT PM.IDPROJECT, PM.IDEMPLOYEE, " PLK_EMPLOYEE_NAME(
    "E") " AS NAME_O, D.DESCRIPTION AS RIGHTSGROUPS_O\n"
         "FROM PROJMEMBERS PM\nJOIN EMPLOYEES E ON E.IDEMPLOYEE=PM.IDEMPLOYEE\n"
         "LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY=PM.IDDICRIGHTSGROUPS\n");
// Sorted over the whole office, not by project: grouping the rows later keeps the order read, so
// the members of each project still come out by name.
const QString kMembersAll =
    kMembers + QStringLiteral("ORDER BY E.SURNAME COLLATE PL_PL, E.NAME COLLATE PL_PL, E.IDEMPLOYEE");
const QString kMembersOne = kMembers + QStringLiteral("WHERE PM.IDPROJECT=:IDPROJECT\nORDER BY E.SURNAME "
                                                      "COLLATE PL_PL, E.NAME COLLATE PL_PL, E.IDEMPLOYEE");
const QString kGroups = QStringLiteral("SELECT M.IDMASTERTASK, M.IDPROJECT, M.NAME, S.NAME AS STATUS_O, "
                                       "M.DESCRIPTION\nFROM MASTERTASKS M\n"
                                       "LEFT OUTER JOIN STATUSES S ON S.ID=M.STATUS\n");
const QString kGroupsAll = kGroups + QStringLiteral("ORDER BY M.NAME COLLATE PL_PL, M.IDMASTERTASK");
const QString kGroupsOne =
    kGroups + QStringLiteral("WHERE M.IDPROJECT=:IDPROJECT\nORDER BY M.NAME COLLATE PL_PL, M.IDMASTERTASK");
const QString kTasks = QStringLiteral(
    "SELECT T.IDTASK, T.IDMASTERTASK, T.NAME, S.NAME AS STATUS_O, T.DESCRIPTION, T.IDEMPLOYEE, "
    "T.STARTNOTIFY, T.FINISHNOTIFY, T.DEATHLINE, " PLK_EMPLOYEE_NAME(
        "E") " AS ENAME\n"
             "FROM TASKS T\nLEFT OUTER JOIN STATUSES S ON S.ID=T.STATUS\n"
             "LEFT OUTER JOIN EMPLOYEES E ON E.IDEMPLOYEE=T.IDEMPLOYEE\n");
const QString kTasksAll = kTasks + QStringLiteral("ORDER BY T.NAME COLLATE PL_PL, T.IDTASK");
const QString kTasksOne =
    kTasks + QStringLiteral("WHERE T.IDPROJECT=:IDPROJECT\nORDER BY T.NAME COLLATE PL_PL, T.IDTASK");
const QString kTaskWork = QStringLiteral("SELECT R.IDTASK, R.IDEMPLOYEE, " PLK_EMPLOYEE_NAME(
    "E") " AS ENAME\nFROM RCP R\nJOIN EMPLOYEES E ON E.IDEMPLOYEE=R.IDEMPLOYEE\n");
// Kept apart from the head so that a WHERE can stand between the two. The grouping leaves one row
// for a task and an employee, however many work records they have; the minutes themselves come
// from the calculator.
const QString kTaskWorkTail =
    QStringLiteral("GROUP BY R.IDTASK, R.IDEMPLOYEE, E.IDEMPLOYEE, E.SURNAME, "
                   "E.NAME\nORDER BY E.SURNAME COLLATE PL_PL, E.NAME COLLATE PL_PL, R.IDEMPLOYEE");
const QString kTaskWorkAll = kTaskWork + kTaskWorkTail;
// TASKS is joined here just to reach the project, since a work record holds the task's key alone.
const QString kTaskWorkOne =
    kTaskWork + QStringLiteral("JOIN TASKS T ON T.IDTASK=R.IDTASK\nWHERE T.IDPROJECT=:IDPROJECT\n") +
    kTaskWorkTail;

// Work records of the date range (an unfinished one ends at 0, so it is always in).
const QString kWorkRecords =
    QStringLiteral("SELECT R.IDRCP, R.IDEMPLOYEE, R.IDTASK, R.DATESTART, R.TIMESTART, R.DATEEND, R.TIMEEND, "
                   "T.IDMASTERTASK, T.IDPROJECT, T.NAME AS TNAME, M.NAME AS MNAME, P.NAME AS PNAME\n"
                   "FROM RCP R\nJOIN TASKS T ON T.IDTASK=R.IDTASK\n"
                   "LEFT OUTER JOIN MASTERTASKS M ON M.IDMASTERTASK=T.IDMASTERTASK\n"
                   "LEFT OUTER JOIN PROJECTS P ON P.IDPROJECT=T.IDPROJECT\n"
                   "WHERE R.DATESTART>=:DATEFROM AND R.DATEEND<=:DATETO\n");
// The record key comes last in the order so that records starting at the same minute keep a fixed
// sequence from print to print.
const QString kWorkRecordsAll = kWorkRecords + QStringLiteral("ORDER BY R.DATESTART, R.TIMESTART, R.IDRCP");
const QString kWorkRecordsOne =
    kWorkRecords + QStringLiteral("AND R.IDEMPLOYEE=:IDEMPLOYEE\nORDER BY R.DATESTART, R.TIMESTART, R.IDRCP");

#undef PLK_EMPLOYEE_NAME

// ------------------------------------------------------------------ rows in memory

// The rows of one query, read at once. Texts (and memos) of a column are kept in
// one buffer, so that reading and letting go of a large report's rows costs a few
// allocations a column rather than one a cell.
class Table
{
public:
    // Replaces whatever the table held. The statement must already be executed; its rows are
    // fetched to the end, and the caller closes it.
    void read(TDbStatement& q)
    {
        m_columns.clear();
        m_slots.clear();
        m_texts.clear();
        m_cells.clear();
        m_count = 0;
        const int n = q.columnCount();
        m_cellWidth = 0;
        QList<TColumnKind> kinds;
        for (int i = 0; i < n; ++i) {
            // Names are stored in upper case, so lookups must be written in upper case too. If two
            // columns share a name, the later one is found.
            m_columns.insert(q.columnName(i).toUpper(), i);
            const TColumnKind kind = q.columnKind(i);
            kinds << kind;
            // Texts and memos get a buffer of their own for each column; the other values go to
            // one shared array.
            if (kind == TColumnKind::Text || kind == TColumnKind::Blob) {
                m_slots.append({true, int(m_texts.size())});
                m_texts.append(TextColumn());
            } else {
                // For columns ID (number), NAME (text), DEATHLINE (number) the slots are cell 0,
                // text 0 and cell 1, and the width is 2. DEATHLINE of row 3 is then cell 3 * 2 + 1
                // = 7.
                m_slots.append({false, m_cellWidth++});
            }
        }
        // Stateless, so that a text ending in the middle of a character cannot spoil the beginning
        // of the next one.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        while (q.fetch()) {
            for (int i = 0; i < n; ++i) {
                const Slot slot = m_slots[i];
                // Cells must be appended row by row and in column order, because valueAt finds
                // them by arithmetic alone.
                if (!slot.text)
                    m_cells.append(q.value(i));
                else if (kinds[i] == TColumnKind::Text)
                    m_texts[slot.index].append(q.textBytes(i), utf8);
                else
                    m_texts[slot.index].append(q.value(i));
            }
            ++m_count;
        }
    }
    int count() const { return m_count; }
    // The column's place, -1 when the query has none of that name.
    int column(const QString& name) const { return m_columns.value(name, -1); }
    // A row outside the table or a column of -1 gives an invalid value instead of an error. The
    // bands rely on this: outside their rows they report row -1, and a column the query lacks has
    // place -1.
    QVariant valueAt(int row, int c) const
    {
        if (row < 0 || row >= m_count || c < 0)
            return {};
        const Slot slot = m_slots[c];
        if (!slot.text)
            return m_cells.at(qsizetype(row) * m_cellWidth + slot.index);
        const TextColumn& t = m_texts[slot.index];
        return t.isNull(row) ? QVariant() : QVariant(t.at(row));
    }
    // Same rules as valueAt, but a text is taken from its buffer directly, without passing through
    // a QVariant.
    QString textAt(int row, int c) const
    {
        if (row < 0 || row >= m_count || c < 0)
            return {};
        const Slot slot = m_slots[c];
        if (slot.text)
            return m_texts[slot.index].at(row);
        return m_cells.at(qsizetype(row) * m_cellWidth + slot.index).toString();
    }
    // A null, a missing column and a row outside the table all give 0, so a caller for whom 0 has
    // a meaning must test the row first.
    int numberAt(int row, int c) const { return valueAt(row, c).toInt(); }
    QVariant value(int row, const QString& name) const { return valueAt(row, column(name)); }
    QString text(int row, const QString& name) const { return textAt(row, column(name)); }
    int number(int row, const QString& name) const { return numberAt(row, column(name)); }
    // Row numbers by the text of a column, in the order read.
    QHash<QString, QVector<int>> groupBy(const QString& name) const
    {
        // Keys are compared as texts. Rows 0, 1 and 2 with IDPROJECT 5, 7 and 5 give "5" -> {0, 2}
        // and "7" -> {1}. A table that was not read has no rows and gives an empty result, so
        // unused levels need no special case.
        QHash<QString, QVector<int>> groups;
        const int c = column(name);
        for (int r = 0; r < m_count; ++r) {
            if (r % 256 == 0)
                JobCheckpoint(); // a level of the whole office is a few hundred thousand rows
            groups[textAt(r, c)].append(r);
        }
        return groups;
    }

private:
    // Every text of a column one after the other; a row's text ends at ends[row].
    class TextColumn
    {
    public:
        void append(QByteArrayView utf8, QStringDecoder& decoder)
        {
            // A null pointer marks a database null; an empty text has a pointer and a length of 0,
            // and is kept as a text.
            if (utf8.data() == nullptr) {
                appendNull();
                return;
            }
            const qsizetype old = m_chars.size();
            // The room asked for is an upper bound, because the number of characters is not known
            // before decoding: the 7 bytes of "Łódź" become 4 characters. The unused rest is cut
            // off below, or the next text would begin after a gap.
            m_chars.resize(old + decoder.requiredSpace(utf8.size()));
            QChar* end = decoder.appendToBuffer(m_chars.data() + old, utf8);
            m_chars.truncate(end - m_chars.constData());
            m_ends.append(m_chars.size());
            m_nulls.append(false);
        }
        // For memos, which arrive as values and not as raw bytes.
        void append(const QVariant& value)
        {
            if (value.isNull()) {
                appendNull();
                return;
            }
            m_chars += value.toString();
            m_ends.append(m_chars.size());
            m_nulls.append(false);
        }
        bool isNull(int row) const { return m_nulls.at(row); }
        QString at(int row) const
        {
            if (m_nulls.at(row))
                return {};
            // With the texts "ab", null and "cde" the ends are 2, 2 and 5, so row 2 begins at 2
            // and is 3 characters long.
            const qsizetype begin = row > 0 ? m_ends.at(row - 1) : 0;
            // The characters are copied, so the returned text stays valid after the table is gone.
            return QString(m_chars.constData() + begin, m_ends.at(row) - begin);
        }

    private:
        void appendNull()
        {
            // A null repeats the previous end. Without an entry of its own the rows after it would
            // be read one place off.
            m_ends.append(m_chars.size());
            m_nulls.append(true);
        }
        QString m_chars;
        QVector<qsizetype> m_ends;
        QVector<bool> m_nulls;
    };
    struct Slot {
        bool text = false;
        int index = 0; // into the texts, or the cell's place in a row of cells
    };

    QHash<QString, int> m_columns;
    QList<Slot> m_slots;
    QList<TextColumn> m_texts;
    // Holds m_count * m_cellWidth values.
    QVector<QVariant> m_cells; // the other columns, row by row
    int m_cellWidth = 0;
    int m_count = 0;
};

// A band's rows held in memory: first takes the rows of the current parent and skips
// those that are not accepted (tree-checked), next moves on likewise.
class RowSource : public ReportDataSource
{
public:
    std::function<QVector<int>()> rows; // asked at every first
    // When unset, no row is skipped.
    std::function<bool(int row)> accept;
    // Called before the rows are asked for; used to set a band's sum back to 0 when it starts
    // again under another parent.
    std::function<void()> onFirst;
    bool asked = false; // the end test was asked since the last first

    // The row numbers are fetched anew each time, so the parent band must already stand on its row
    // when the child band starts. Rows refused at the beginning are passed over at once, so eof is
    // right immediately after this call.
    void first() override
    {
        asked = false;
        if (onFirst)
            onFirst();
        m_rows = rows ? rows() : QVector<int>();
        m_pos = 0;
        skip();
    }
    void next() override
    {
        ++m_pos;
        skip();
    }
    bool eof() override
    {
        // Left as a mark for HolderSource, which ends its single row when its sections have been
        // tested.
        asked = true;
        return m_pos >= m_rows.size();
    }
    // Gives -1 before the first call of first and after the last row; the tables answer that row
    // with empty values.
    int current() const { return m_pos < m_rows.size() ? m_rows.at(m_pos) : -1; }

private:
    void skip()
    {
        // The position is tested before accept is called, so accept sees existing rows only. The
        // loop may run off the end, which means that no accepted row is left.
        while (accept && m_pos < m_rows.size() && !accept(m_rows.at(m_pos)))
            ++m_pos;
    }
    QVector<int> m_rows;
    int m_pos = 0;
};

// One empty row for the sections below it: it ends once every section the template
// uses has been asked its end test since its own first.
class HolderSource : public ReportDataSource
{
public:
    QList<RowSource*> sections;
    // Parallel to sections by index: whether the template names that section.
    QList<bool> used;
    void first() override
    {
        // A section the template does not use will not be asked its end test, so it counts as
        // asked from the start; otherwise the holder's row would not end. If sections 1 and 3 of
        // six are used, those two start unasked and the other four asked.
        for (int i = 0; i < sections.size(); ++i)
            sections[i]->asked = !used.value(i);
    }
    // Nothing to move: the holder has one row, and its end depends on the sections alone.
    void next() override {}
    bool eof() override
    {
        for (const RowSource* s : std::as_const(sections))
            if (!s->asked)
                return false;
        return true;
    }
};

// One empty row: first sets the counter to 0, next raises it, it ends when it is not 0.
class OnlyOneSource : public ReportDataSource
{
public:
    void first() override { m_count = 0; }
    void next() override { ++m_count; }
    bool eof() override { return m_count != 0; }

private:
    int m_count = 0;
};

// A grid as the user sees it: the text each column shows, found by the dataset field a
// grid of the table pages names, by the field a header gives in Qt::UserRole, or by
// the column's place.
class GridRows
{
public:
    explicit GridRows(const QAbstractItemModel* model) : m_model(model)
    {
        // Null for a model of another class; the row is then read through the model's own columns.
        m_columns = qobject_cast<const TGridColumnsModel*>(model);
        m_ds = m_columns ? m_columns->dataSet() : nullptr;
    }
    int count() const { return m_model ? m_model->rowCount() : 0; }
    // fields: the names the value may have in the grid's dataset; place: the column's
    // place in a grid of other kind.
    QString text(int row, const QStringList& fields, int place) const
    {
        if (!m_model || row < 0 || row >= count())
            return {};
        // In a dataset grid the names are tried in the order given and the first field that exists
        // wins: for the order kind ORDER_O comes before IDDICORDER. The place is not used here,
        // and no matching field gives an empty text.
        if (m_ds) {
            for (const QString& f : fields) {
                const int c = m_ds->FieldIndex(f);
                if (c >= 0)
                    return m_ds->displayText(row, c);
            }
            return {};
        }
        // Other models: matched by header name first, by place after that.
        const int c = column(fields, place);
        return c < 0 ? QString() : m_model->index(row, c).data(Qt::DisplayRole).toString();
    }
    // The stored amount of the row (cents).
    qint64 cents(int row, const QStringList& fields, int place) const
    {
        QVariant v;
        if (m_ds) {
            for (const QString& f : fields) {
                if (m_ds->FieldIndex(f) >= 0) {
                    v = m_ds->value(row, f);
                    break;
                }
            }
        } else {
            v = text(row, fields, place);
        }
        double amount = 0;
        // Three forms are understood: a decimal from the database, a text as shown in a grid, and
        // a plain number.
        if (v.metaType().id() == qMetaTypeId<TDecimal>())
            amount = v.value<TDecimal>().toDouble();
        else if (v.metaType().id() == QMetaType::QString)
            amount = v.toString().trimmed().replace(u',', u'.').remove(u' ').toDouble();
        else
            amount = v.toDouble();
        // Rounded, not cut: 0.29 * 100 is 28.999999999999996 in a double and would lose a cent.
        return qint64(std::llround(amount * 100));
    }

private:
    int column(const QStringList& fields, int place) const
    {
        const int n = m_model->columnCount();
        for (int c = 0; c < n; ++c) {
            // A header that gives no field name is passed over, so a model without such names
            // falls through to the place.
            const QString f = m_model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
            if (!f.isEmpty() && fields.contains(f, Qt::CaseInsensitive))
                return c;
        }
        // A grid with fewer columns than expected gives -1, and the text is then empty.
        return place < n ? place : -1;
    }
    // Not owned: the page's model must outlive the report run.
    const QAbstractItemModel* m_model;
    const TGridColumnsModel* m_columns = nullptr;
    TDataSet* m_ds = nullptr;
};

QString DateText(const QVariant& v)
{
    return DateCodeToText(v.toInt());
}

QString CentsText(qint64 cents)
{
    // The sums stay whole cents and are divided only here, so adding many rows brings in no
    // rounding error.
    return AmountText(double(cents) / 100.0);
}

using ValueGetter = Report::ValueGetter;

ValueGetter constant(const QString& text)
{
    return [text] { return text; };
}

// The column's text in the source's current row (empty before the first and after the last).
ValueGetter textOf(const RowSource* s, const Table* t, const char* column)
{
    // The column is looked up once, when the name is bound, and not for each row. The table must
    // therefore be read before the binding.
    const int c = t->column(QLatin1String(column));
    // The plain pointers stay valid because the run's state owns both the source and the table
    // until the layout is done.
    return [s, t, c] { return t->textAt(s->current(), c); };
}

// The column's date code as a date.
ValueGetter dateOf(const RowSource* s, const Table* t, const char* column)
{
    const int c = t->column(QLatin1String(column));
    return [s, t, c] {
        // The row is tested first because numberAt gives 0 outside the rows, and that 0 would be
        // formatted as a date code.
        const int r = s->current();
        return r < 0 ? QString() : DateCodeToText(t->numberAt(r, c));
    };
}

// The work time of the employee in the current row of s on the element in the current
// row of owner, added to sum (once for a row asked again).
ValueGetter workTime(const RowSource* s, const Table* t, const RowSource* owner, const Table* ownerTable,
                     const char* ownerKey, MarkedSum* sum,
                     std::function<int(int key, const QString& employee)> minutesOf)
{
    // Both column places are found at binding time: the employee in the child table and the
    // element's key in the parent table.
    const int ec = t->column(QStringLiteral("IDEMPLOYEE"));
    const int kc = ownerTable->column(QLatin1String(ownerKey));
    return [s, t, owner, ownerTable, ec, kc, sum, minutesOf] {
        const int r = s->current(), o = owner->current();
        // Without a current row on both levels there is nothing to compute and nothing is added to
        // the sum.
        if (r < 0 || o < 0)
            return QString();
        const QString employee = t->textAt(r, ec);
        const int minutes = minutesOf(ownerTable->numberAt(o, kc), employee);
        // The employee is the mark: if "12" with 90 minutes is asked twice in a row, both answers
        // show the same time but the total grows by 90 once.
        sum->add(employee, minutes);
        return MinutesToText(minutes);
    };
}

// The query failed: what to report and under which site.
struct QueryFailure {
    QString message;
    qint64 site = 0;
};

} // namespace

// ------------------------------------------------------------------ the module

struct TDMRaporty::Impl {
    // The calculator is created once and kept between runs; prepareProjects has it calculate again
    // for a run that needs it. The database, options and rights are held by reference, so they
    // must outlive this object.
    Impl(TmyDataBase& db, const ProgramOptions& options, const TUserRightsFactory& rights)
        : db(db), options(options), rights(rights), calculator(std::make_unique<TRCPCalculator>(db))
    {
    }
    TmyDataBase& db;
    const ProgramOptions& options;
    const TUserRightsFactory& rights;
    // Statements of the last run, counted also when one of them failed.
    int statements = 0;
    QList<TDMRaporty::TQuery> queries;

    // --- state of one run
    TReportRun run;
    // The sources the template names. Queries and sections outside this list are skipped, which
    // spares reading levels that are not printed.
    QStringList usedSources;
    QHash<QString, std::shared_ptr<ReportDataSource>> sources;
    std::map<QString, Table> tables; // node based: the sources keep pointers to the tables
    // Asked by name for each value; a null text means the name is not known here and the common
    // texts are tried.
    std::function<QString(const QString&)> values;
    Report::ValueResolver resolve; // the reports of many rows bind their names once instead
    std::unique_ptr<TRCPCalculator> calculator;
    // In cents; raised while the rows are printed, so a total is complete only after its band.
    qint64 sumNetto = 0, sumVat = 0, sumBrutto = 0;
    MarkedSum projectSum, taskSum, employeeSum;
    bool projectsTime = false; // the work-time form of the projects summary (its own site code)

    // Without a tree test nothing is filtered out.
    bool inTree(int key) const { return !run.inTree || run.inTree(key); }

    // The map owns the source and the returned pointer is only borrowed. Registering a second
    // source under the same name would free the first and leave pointers to it dangling.
    RowSource* rowSource(const QString& name)
    {
        auto s = std::make_shared<RowSource>();
        sources.insert(name, s);
        return s.get();
    }

    QString common(const QString& name) const
    {
        if (name == u"COMPANY")
            return CompanyText(options.cbRapFirma, rights.GetGlobalStringParam(TGlobalText::CompanyName),
                               rights.GetGlobalStringParam(TGlobalText::Nip),
                               rights.GetGlobalStringParam(TGlobalText::Address));
        if (name == u"REPORTDATE")
            return ReportDateText(options.cbRapData);
        // A null text for a name that is not common.
        return {};
    }

    // Runs the queries of a run in one read, each statement counted.
    bool readAll(
        const std::function<void(const std::function<Table&(const QString& name, const QString& sql,
                                                            const QVariantMap& params, qint64 site)>&)>& work)
    {
        // Set just before a statement runs, so after a failure it names the query that failed.
        qint64 site = 0;
        int counted = 0;
        // Read aside first, on an attachment of its own in a worker thread: the server
        // sorts a whole level of the office before the first row, and the window's thread
        // answers meanwhile.
        try {
            if (ReadAside(db, [&](TDbConnection& c, TDbTransaction& tr) {
                    // Cleared inside the callback, so that a callback run again begins empty and
                    // rows or counts are not doubled.
                    tables.clear();
                    counted = 0;
                    queries.clear();
                    work([&](const QString& name, const QString& sql, const QVariantMap& params,
                             qint64 s) -> Table& {
                        site = s;
                        ++counted;
                        queries.append({sql, params});
                        TDbStatement q(&c, &tr);
                        q.setSQL(sql);
                        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                            q.setParam(it.key(), it.value());
                        q.execute();
                        // The table is created by name on first use; an entry keeps its address
                        // while others are added, so the reference returned stays good.
                        Table& t = tables[name];
                        t.read(q);
                        q.close();
                        return t;
                    });
                })) {
                // A false result from ReadAside is not an error: the code goes on to read through
                // the program's own connection below.
                statements += counted;
                return true;
            }
        } catch (const TDbError& e) {
            // A database error ends the read here; the same queries are not tried a second time on
            // the other connection.
            statements += counted;
            ReportError(e.message(), site);
            return false;
        }
        TUnitOptions o;
        o.role = TUnitRole::AdHoc;
        // Failures are reported at the end of this function, where the site of the failing query
        // is known.
        o.report = false;
        const TWorkResult r = RunUnitOfWork(db, o, [&](TUnit& u) {
            tables.clear();
            counted = 0;
            queries.clear();
            work([&](const QString& name, const QString& sql, const QVariantMap& params, qint64 s) -> Table& {
                site = s;
                ++counted;
                queries.append({sql, params});
                TDbStatement& q = u.execute(sql, params);
                Table& t = tables[name];
                t.read(q);
                q.close();
                return t;
            });
        });
        statements += counted;
        if (!r.ok()) {
            // The site is still 0 when the unit failed before its first query; the unit's own code
            // is used then.
            ReportUnitFailure(r, site ? site : o.siteCode);
            return false;
        }
        return true;
    }

    bool prepare(const QString& object);
    bool prepareScheduler(bool details);
    bool prepareProjects();
    bool prepareRepRcp();
    bool prepareEmployees();
    bool prepareTeamMembers();
    bool prepareTaskList(const QString& object);
    bool prepareEmployeeTasks();
    void prepareOrders();
    void prepareReservations();
    void prepareTodo();
};

namespace
{
struct ObjectInfo {
    const char* object;
    const char* title;
    // The source of the report's outer band.
    const char* master;
};
// A new report object needs a row here as well as a branch in prepare: Build skips the preparation
// of an object missing from this table. Two objects may share a master source, as rEmployees and
// fRepRcp do.
const ObjectInfo kObjects[] = {
    {"rEmployees", "Kartoteka osobowa", "dsEmployees"},
    {"rTeamMembers", "Członkowie zespołu", "dsTeamMembers"},
    {"rScheduler", "Sprawdzanie terminów", "dsScheduler"},
    {"fEmployeeTasks", "Moje zadania", "dsEmployeeTasks"},
    {"rProjects", "Podsumowanie informacji o projekcie (-ach)", "dsProjects"},
    {"fOldTasks", "Zadania przeterminowane", "dsOldTasks"},
    {"fNotAssigned", "Zadania nieprzypisane", "dsNotAssigned"},
    {"fFreeEmployees", "Wolni pracownicy", "dsFreeEmployees"},
    {"fItemsDetails", "Zestawienie szczegółów", "dsItemsDetails"},
    {"fRepRcp", "Czas pracy pracowników", "dsEmployees"},
    {"fOrders", "Zestawienie zleceń", "dsOrders"},
    {"fReservations", "Zestawienie rezerwacji", "dsReservations"},
    {"fTodo", "Sprawy do załatwienia", "dsTodo"},
};

// Null for an unknown object; Title and MasterSource turn that into an empty text.
const ObjectInfo* objectInfo(const QString& object)
{
    for (const ObjectInfo& o : kObjects)
        if (object == QLatin1String(o.object))
            return &o;
    return nullptr;
}
} // namespace

TDMRaporty::TDMRaporty(TmyDataBase& db, const ProgramOptions& options, const TUserRightsFactory& rights)
    : d(std::make_unique<Impl>(db, options, rights))
{
}

TDMRaporty::~TDMRaporty() = default;

QString TDMRaporty::Title(const QString& reportObject)
{
    const ObjectInfo* o = objectInfo(reportObject);
    return o ? QString::fromUtf8(o->title) : QString();
}

QString TDMRaporty::MasterSource(const QString& reportObject)
{
    const ObjectInfo* o = objectInfo(reportObject);
    return o ? QString::fromUtf8(o->master) : QString();
}

QStringList TDMRaporty::ReportObjects()
{
    QStringList names;
    for (const ObjectInfo& o : kObjects)
        names << QString::fromUtf8(o.object);
    return names;
}

int TDMRaporty::lastStatementCount() const
{
    return d->statements;
}

const QList<TDMRaporty::TQuery>& TDMRaporty::lastQueries() const
{
    return d->queries;
}

// The state of a run lives in members, so a second Build must not begin before the first has
// returned: it would clear the tables the first still reads. An empty result means the failure has
// already been reported.
std::optional<ReportDocument> TDMRaporty::Build(const QString& reportObject, const QString& templateFile,
                                                const TReportRun& run)
{
    Impl& m = *d;
    // The counters, sums and sources of the last run are cleared at the start, while the statement
    // count and the query list stay readable after Build returns.
    m.statements = 0;
    m.queries.clear();
    m.run = run;
    m.sources.clear();
    m.tables.clear();
    m.values = nullptr;
    m.resolve = nullptr;
    m.usedSources.clear();
    m.sumNetto = m.sumVat = m.sumBrutto = 0;
    m.projectSum.reset();
    m.taskSum.reset();
    m.employeeSum.reset();
    // The summary and the work time report share one object and differ by template, so the file
    // name decides the site code used in error reports.
    m.projectsTime = templateFile.endsWith(QLatin1String("projectstime.frf"));

    const QString path = QDir::isAbsolutePath(templateFile) ? templateFile : ReportTemplatePath(templateFile);
    QString error;
    // Loaded here for its source names, before any query. If it cannot be loaded the preparation
    // is skipped and BuildReport, which loads it again, shows the message.
    const std::unique_ptr<ReportTemplate> t = loadReportTemplate(path, &error);
    if (t && objectInfo(reportObject)) {
        m.usedSources = t->sourceNames();
        // The preparation has reported its own failure, so no template message is shown on top of
        // it.
        if (!m.prepare(reportObject))
            return std::nullopt;
    }
    QHash<QString, ReportDataSource*> bound;
    // BuildReport gets borrowed pointers; the shared pointers in the map keep the sources alive
    // meanwhile.
    for (auto it = m.sources.begin(); it != m.sources.end(); ++it)
        bound.insert(it.key(), it.value().get());
    auto values = m.values;
    Report::ValueResolver resolver;
    // Set by the reports of many rows: a name is resolved once to a function that already knows
    // its column, instead of being compared with the known names for each printed cell.
    if (auto resolve = m.resolve) {
        resolver = [&m, resolve](const QString& name) -> Report::ValueGetter {
            if (Report::ValueGetter getter = resolve(name))
                return getter;
            return constant(m.common(name)); // the firm and the date stay the same for a run
        };
    }
    std::optional<ReportDocument> doc = BuildReport(
        path, Title(reportObject), bound,
        [&m, values](const QString& name) {
            const QString v = values ? values(name) : QString();
            // Tested for null and not for empty: an empty text from the preparation is an answer
            // and is printed as such, while a null one may still be COMPANY or REPORTDATE.
            return v.isNull() ? m.common(name) : v;
        },
        resolver);
    // the document holds its own texts: the rows and the caller's tree test go now
    m.values = nullptr;
    m.resolve = nullptr;
    m.sources.clear();
    m.tables.clear();
    m.run = TReportRun();
    return doc;
}

bool TDMRaporty::Impl::prepare(const QString& object)
{
    if (object == u"rScheduler")
        return prepareScheduler(false);
    if (object == u"fItemsDetails")
        return prepareScheduler(true);
    if (object == u"rProjects")
        return prepareProjects();
    if (object == u"fRepRcp")
        return prepareRepRcp();
    if (object == u"rEmployees")
        return prepareEmployees();
    if (object == u"rTeamMembers")
        return prepareTeamMembers();
    if (object == u"fOldTasks" || object == u"fNotAssigned" || object == u"fFreeEmployees")
        return prepareTaskList(object);
    if (object == u"fEmployeeTasks")
        return prepareEmployeeTasks();
    // These three print a grid already in memory, so they run no query and cannot fail. An object
    // that is not listed here also gives true.
    if (object == u"fOrders")
        prepareOrders();
    else if (object == u"fReservations")
        prepareReservations();
    else if (object == u"fTodo")
        prepareTodo();
    return true;
}

// ------------------------------------------------------------------ grids

void TDMRaporty::Impl::prepareOrders()
{
    // Shared, because the row function and the value function both keep it after this method has
    // returned.
    auto grid = std::make_shared<GridRows>(run.grid);
    RowSource* s = rowSource(QStringLiteral("dsOrders"));
    s->rows = [grid] {
        QVector<int> rows(grid->count());
        for (int r = 0; r < rows.size(); ++r)
            rows[r] = r;
        return rows;
    };
    // A band that is started again counts from 0, so the totals cover one pass over the rows.
    s->onFirst = [this] { sumNetto = sumVat = sumBrutto = 0; };
    struct Column {
        const char* name;
        QStringList fields;
    };
    // The grid's columns in the order of the orders page.
    static const QList<Column> columns = {
        {"NUMBER", {QStringLiteral("NUMBER")}},
        {"ORDERDATE", {QStringLiteral("ORDERDATE")}},
        {"NAME", {QStringLiteral("NAME")}},
        {"IDDICORDER", {QStringLiteral("ORDER_O"), QStringLiteral("IDDICORDER")}},
        {"IDDICFIRM", {QStringLiteral("FIRM_O"), QStringLiteral("IDDICFIRM")}},
        {"DATESINCE", {QStringLiteral("DATESINCE")}},
        {"DATETO", {QStringLiteral("DATETO")}},
        {"DEADLINE", {QStringLiteral("DEADLINE")}},
        {"NETTO", {QStringLiteral("NETTO")}},
        {"VAT", {QStringLiteral("VAT")}},
        {"BRUTTO", {QStringLiteral("BRUTTO")}},
        {"DESCRIPTION", {QStringLiteral("DESCRIPTION")}},
    };
    values = [this, grid, s](const QString& name) -> QString {
        // The totals are what the rows printed so far have added, so a template must place them
        // after the row band.
        if (name == u"SNETTO")
            return CentsText(sumNetto);
        if (name == u"SVAT")
            return CentsText(sumVat);
        if (name == u"SBRUTTO")
            return CentsText(sumBrutto);
        // The index does double duty: it finds the variable and is also the column's place in a
        // grid without field names. Inserting an entry therefore shifts the places of those after
        // it.
        for (int i = 0; i < columns.size(); ++i) {
            if (name != QLatin1String(columns[i].name))
                continue;
            const int row = s->current();
            // Each request of an amount adds it to its sum: a template asks it once a row.
            if (name == u"NETTO")
                sumNetto += grid->cents(row, columns[i].fields, i);
            else if (name == u"VAT")
                sumVat += grid->cents(row, columns[i].fields, i);
            else if (name == u"BRUTTO")
                sumBrutto += grid->cents(row, columns[i].fields, i);
            // The amount is shown as the grid formats it, while the sum uses the stored value.
            return grid->text(row, columns[i].fields, i);
        }
        return QString();
    };
}

namespace
{
struct GridVariable {
    const char* name;
    QStringList fields;
};

std::function<QString(const QString&)> gridValues(const std::shared_ptr<GridRows>& grid, const RowSource* s,
                                                  const QList<GridVariable>& columns)
{
    // The list is captured by value, since the callers pass a temporary one. As in the orders
    // report, an entry's index is also its column place.
    return [grid, s, columns](const QString& name) -> QString {
        for (int i = 0; i < columns.size(); ++i)
            if (name == QLatin1String(columns[i].name))
                return grid->text(s->current(), columns[i].fields, i);
        // Unknown names give a null text, which lets Build try the firm and the date.
        return QString();
    };
}

// Row numbers 0 to count - 1, for a band that shows its table in the order read; a count of 0
// gives an empty band.
QVector<int> allRows(int count)
{
    QVector<int> rows(count);
    for (int r = 0; r < count; ++r)
        rows[r] = r;
    return rows;
}
} // namespace

void TDMRaporty::Impl::prepareReservations()
{
    auto grid = std::make_shared<GridRows>(run.grid);
    RowSource* s = rowSource(QStringLiteral("dsReservations"));
    s->rows = [grid] { return allRows(grid->count()); };
    // Where two fields are given, the first holds the text to show and the second is the fallback.
    // The entries follow the column order assumed for a grid without field names.
    values = gridValues(grid, s,
                        {{"STUFF", {QStringLiteral("STUFF_O"), QStringLiteral("STUFF")}},
                         {"DATESINCE", {QStringLiteral("DATESINCE")}},
                         {"TIMESINCE", {QStringLiteral("TIMESINCE")}},
                         {"DATETO", {QStringLiteral("DATETO")}},
                         {"TIMETO", {QStringLiteral("TIMETO")}},
                         {"EMPLOYEE", {QStringLiteral("WHO_O"), QStringLiteral("IDEMPLOYEE")}},
                         {"RDESCRIPTION", {QStringLiteral("DESCRIPTION")}},
                         {"ROTHER", {QStringLiteral("OTHER")}}});
}

void TDMRaporty::Impl::prepareTodo()
{
    auto grid = std::make_shared<GridRows>(run.grid);
    RowSource* s = rowSource(QStringLiteral("dsTodo"));
    s->rows = [grid] { return allRows(grid->count()); };
    // The left name is the variable in the template, the right ones are dataset fields. They
    // differ in most rows here, so renaming one side must leave the other as it is.
    values = gridValues(grid, s,
                        {{"LP", {QStringLiteral("LP")}},
                         {"GOTOWE", {QStringLiteral("DONE")}},
                         {"RODZAJ", {QStringLiteral("DTODOTYPE"), QStringLiteral("TODOTYPE_O")}},
                         {"SPRAWA", {QStringLiteral("TODONAME")}},
                         {"TERMIN", {QStringLiteral("DEADLINE")}},
                         {"PRIORYTET", {QStringLiteral("DPRIORITY"), QStringLiteral("PRIORITY_O")}},
                         {"EFFORT", {QStringLiteral("EFFORT")}}});
}

// ------------------------------------------------------------------ the quick reports

bool TDMRaporty::Impl::prepareEmployeeTasks()
{
    bool ok = false;
    // Shared by the row function and the value function, so the list lives as long as either of
    // them.
    auto rows =
        std::make_shared<QList<TEmployeeTask>>(LoadEmployeeTasks(db, run.employee, run.overdueOnly, &ok));
    // This query does not go through readAll, so it is counted by hand, before the result is
    // tested; it does not appear in the query list.
    ++statements;
    if (!ok)
        return false;
    RowSource* s = rowSource(QStringLiteral("dsEmployeeTasks"));
    s->rows = [rows] { return allRows(int(rows->size())); };
    const bool overdue = run.overdueOnly;
    const QString employee = run.employeeDisplayName;
    values = [rows, s, overdue, employee](const QString& name) -> QString {
        // The heading and the employee are answered before the row is looked at, so they can be
        // printed outside the row band too.
        if (name == u"REPORTNAME")
            return overdue ? QStringLiteral("Z jakimi zadaniami zalegam")
                           : QStringLiteral("Nad jakimi zadaniami teraz pracuję");
        if (name == u"EMPLOYEE")
            return employee;
        const int r = s->current();
        // Outside the rows there is no task to read, and the index would be out of range.
        if (r < 0 || r >= rows->size())
            return QString();
        const TEmployeeTask& t = rows->at(r);
        if (name == u"PNAME")
            return t.PNAME;
        if (name == u"MNAME")
            return t.MNAME;
        if (name == u"NAME")
            return t.NAME;
        if (name == u"DESCRIPTION")
            return t.DESCRIPTION;
        if (name == u"STARTNOTIFY")
            return DateCodeToText(t.STARTNOTIFY);
        if (name == u"DEATHLINE")
            return DateCodeToText(t.DEATHLINE);
        return QString();
    };
    return true;
}

namespace
{
// The variables of one record kind, by what they show.
struct KindVariables {
    const RecordKind* kind;
    const char* date;
    const char* name;
    // Null where the kind has no type; the comparison in prepareScheduler tests for that.
    const char* type;
    const char* body;
    const char* done;
    const char* assigned;
};
// prepareScheduler refers to these rows by index 0 to 4, so the order must not change without
// changing its lists of kinds.
const KindVariables kKindVariables[] = {
    {&kNotes, "NOTEDATE", "NOTESNAME", "NOTETYPE", "NOTEBODY", "NOTEDONE", "NOTEASSIGNED"},
    {&kTerms, "TERMDATE", "TERMSNAME", "TERMTYPE", "TERMBODY", "TERMDONE", "TERMASSIGNED"},
    {&kMeetings, "MEETINGDATE", "MEETSNAME", "MEETTYPE", "MEETBODY", "MEETDONE", "MEETASSIGNED"},
    {&kMilestones, "MILESTONETERM", "MILESTONE", nullptr, "PROGRESSBODY", "PROGRESSDONE", "PROGRESSASSIGNED"},
    {&kProblems, "PROBLEMREPORT", "PROBLEMSNAME", "PROBLEMTYPE", "PROBLEMBODY", "PROBLEMDONE",
     "PROBLEMASSIGNED"},
};
} // namespace

bool TDMRaporty::Impl::prepareScheduler(bool details)
{
    // Section sources in template order: the terms report has projects, tasks, then four
    // record kinds; the details report five record kinds (ds3..ds7).
    const QString prefix = details ? QStringLiteral("dsItemsDetails") : QStringLiteral("dsScheduler");
    // The templates number the sections differently: the terms report uses dsScheduler1 to
    // dsScheduler6, the details report dsItemsDetails3 to dsItemsDetails7.
    const int firstNumber = details ? 3 : 1;
    const int sectionCount = details ? 5 : 6;
    auto holder = std::make_shared<HolderSource>();
    sources.insert(prefix, holder);
    QList<RowSource*> sections;
    QStringList tableNames;
    QList<bool> on;
    for (int i = 0; i < sectionCount; ++i) {
        const QString name = prefix + QString::number(firstNumber + i);
        sections << rowSource(name);
        tableNames << name;
        holder->sections << sections.last();
        // The holder waits for the sections the template names, whether or not the user left them
        // switched on.
        holder->used << usedSources.contains(name);
        // Data is read for a section only if the template names it and its box is ticked. The
        // order of the boxes is therefore the order of the sections.
        on << (usedSources.contains(name) && (details ? run.detailsSections[i] : run.schedulerSections[i]));
    }
    // record kinds by section
    QList<int> kinds; // index into kKindVariables, -1 for the projects and tasks sections
    // In the terms report section 2 shows kind 0 (notes) and section 5 shows kind 3 (milestones);
    // problems, kind 4, appear in the details report alone.
    if (details)
        kinds = {0, 1, 2, 3, 4};
    else
        kinds = {-1, -1, 0, 1, 2, 3};
    const QVariantMap range{{QStringLiteral("DATEFROM"), run.dateFrom},
                            {QStringLiteral("DATETO"), run.dateTo}};
    // A failed query reports itself; nothing has been given rows yet at this point.
    if (!readAll([&](const auto& query) {
            for (int i = 0; i < sectionCount; ++i) {
                if (!on[i])
                    continue;
                if (!details && i == 0) {
                    query(tableNames[i], kSchedulerProjects, range, ReportSite::SchedulerProjects);
                } else if (!details && i == 1) {
                    query(tableNames[i], kSchedulerTasks, range, ReportSite::SchedulerTasks);
                } else {
                    const RecordKind& k = *kKindVariables[kinds[i]].kind;
                    QVariantMap params;
                    // The details query has no range and no flag, so its parameters must stay
                    // empty. The terms query needs all three.
                    if (!details) {
                        params = range;
                        params.insert(QStringLiteral("FLAG"), QString::fromLatin1(k.pending));
                    }
                    query(tableNames[i], recordQuery(k, !details), params, k.site);
                }
            }
        }))
        return false;
    const int element = run.elementKey;
    for (int i = 0; i < sectionCount; ++i) {
        // The lookup creates an empty table for a section that was not read, so the pointer is
        // valid in each case.
        const Table* t = &tables[tableNames[i]];
        // A section that is switched off gets no row function and so has no rows. It still answers
        // its end test, which the holder needs in order to finish.
        if (on[i])
            sections[i]->rows = [t] { return allRows(t->count()); };
        // tree-checked by the element key; a chosen element keeps its own rows only
        const int idColumn = t->column(QStringLiteral("ID"));
        sections[i]->accept = [this, t, element, idColumn](int row) {
            // The key belongs to whatever the row is about: a project, a task, or the element a
            // record is attached to. With element 31 chosen, records of 31 itself stay and those
            // of its children do not.
            const int key = t->numberAt(row, idColumn);
            return inTree(key) && (element < 0 || key == element);
        };
    }
    const bool full = options.pelnaNazwaElementuTerminu;
    const int from = run.dateFrom, to = run.dateTo;
    QList<const Table*> tablesOf;
    // The tables are collected in section order, so one index fits sections, tables and kinds
    // below.
    for (const QString& n : tableNames)
        tablesOf << &tables[n];
    // The lists of pointers are captured by value because the locals are gone when the layout
    // binds its names.
    resolve = [sections, tablesOf, kinds, details, full, from, to](const QString& name) -> ValueGetter {
        if (name == u"DATAOD")
            return constant(DateCodeToText(from));
        if (name == u"DATADO")
            return constant(DateCodeToText(to));
        // The details report has no project and task sections; its index 0 is the notes section,
        // so these names must not be looked up there.
        if (!details) {
            const Table* p = tablesOf[0];
            const RowSource* ps = sections[0];
            if (name == u"PROJECT")
                return textOf(ps, p, "NAME");
            if (name == u"DEATHLINE")
                return dateOf(ps, p, "DEATHLINE");
            const Table* t = tablesOf[1];
            const RowSource* ts = sections[1];
            if (name == u"TNAME") {
                const int pc = t->column(QStringLiteral("PNAME")), mc = t->column(QStringLiteral("MNAME")),
                          tc = t->column(QStringLiteral("TNAME"));
                // The three places are found once, and the name is put together for each row: in
                // full as "project -> group -> task", otherwise the task alone.
                return [ts, t, pc, mc, tc, full] {
                    const int r = ts->current();
                    return r < 0 ? QString()
                                 : ElementDisplayName(2, t->textAt(r, pc), t->textAt(r, mc), t->textAt(r, tc),
                                                      full);
                };
            }
            if (name == u"TDEATHLINE")
                return dateOf(ts, t, "DEATHLINE");
            if (name == u"TENAME")
                return textOf(ts, t, "ENAME");
        }
        // Goes through the record kinds of this report; a name of a kind it does not have ends as
        // unknown.
        for (int i = 0; i < kinds.size(); ++i) {
            if (kinds[i] < 0)
                continue;
            const KindVariables& v = kKindVariables[kinds[i]];
            const Table* t = tablesOf[i];
            const RowSource* s = sections[i];
            // The null test comes first because the milestones have no type variable.
            auto is = [&name](const char* var) { return var && name == QLatin1String(var); };
            if (is(v.date))
                return dateOf(s, t, "RDATE");
            if (is(v.name))
                return textOf(s, t, "RNAME");
            if (is(v.type))
                return textOf(s, t, "TYPENAME");
            if (is(v.body))
                return textOf(s, t, "BODY");
            if (is(v.done))
                return textOf(s, t, "FLAG");
            if (v.kind == &kMeetings) {
                if (name == u"MEETINGTIME") {
                    const int c = t->column(QStringLiteral("RTIME"));
                    // The time is stored as a code, so it is formatted here, and a missing row is
                    // tested for, or code 0 would be printed as a time.
                    return [s, t, c] {
                        const int r = s->current();
                        return r < 0 ? QString() : TimeCodeToText(t->numberAt(r, c));
                    };
                }
                if (name == u"PLANNEDDURATION")
                    return textOf(s, t, "DURATION");
            }
            if (v.kind == &kMilestones && name == u"MILESTONEDATE")
                return dateOf(s, t, "RDATE2");
            if (v.kind == &kProblems && name == u"PROBLEMPRIORITY")
                return textOf(s, t, "PRIORITY");
            if (is(v.assigned)) {
                const int level = t->column(QStringLiteral("ASSIGNEDTO")),
                          pc = t->column(QStringLiteral("PNAME")),
                          apc = t->column(QStringLiteral("ANCPNAME")),
                          mc = t->column(QStringLiteral("MNAME")),
                          amc = t->column(QStringLiteral("ANCMNAME")),
                          tc = t->column(QStringLiteral("TNAME"));
                return [s, t, level, pc, apc, mc, amc, tc, full] {
                    const int r = s->current();
                    if (r < 0)
                        return QString();
                    const int kind = t->numberAt(r, level);
                    // A record attached to a project has its name in PNAME; for a group or a task
                    // the project is an ancestor and its name is in ANCPNAME.
                    const QString project = t->textAt(r, kind == 0 ? pc : apc);
                    // Likewise MNAME for a record of a group and ANCMNAME for one of a task. A
                    // task "C" in group "B" of project "A" prints as "Zadanie: A -> B -> C" in
                    // full and as "Zadanie: C" otherwise.
                    const QString group = t->textAt(r, kind == 1 ? mc : amc);
                    return AssignedText(kind,
                                        ElementDisplayName(kind, project, group, t->textAt(r, tc), full));
                };
            }
        }
        // An empty function sends the name on to the common texts in Build.
        return {};
    };
    return true;
}

bool TDMRaporty::Impl::prepareProjects()
{
    // Each level is read once for the whole run (or for the one chosen project) and
    // kept by its parent's key; the bands walk these in memory.
    const bool one = run.elementKey >= 0;
    const QVariantMap project =
        one ? QVariantMap{{QStringLiteral("IDPROJECT"), run.elementKey}} : QVariantMap();
    // Tells whether the template names a source, so that levels it does not print are not read.
    auto used = [this](const char* source) { return usedSources.contains(QLatin1String(source)); };
    const qint64 projectSite = projectsTime ? ReportSite::ProjectsTime : ReportSite::ProjectSummary;
    if (!readAll([&](const auto& query) {
            // The outer level is read whatever the template names, since the other bands find
            // their rows through it.
            query(QStringLiteral("dsProjects"), one ? kProjectsOne : kProjectsAll, project, projectSite);
            if (used("dsMembers"))
                query(QStringLiteral("dsMembers"), one ? kMembersOne : kMembersAll, project,
                      ReportSite::ProjectMembers);
            if (used("dsMTasks"))
                query(QStringLiteral("dsMTasks"), one ? kGroupsOne : kGroupsAll, project,
                      ReportSite::ProjectGroups);
            if (used("dsTasks"))
                query(QStringLiteral("dsTasks"), one ? kTasksOne : kTasksAll, project,
                      ReportSite::GroupTasks);
            if (used("dsRcp"))
                query(QStringLiteral("dsRcp"), one ? kTaskWorkOne : kTaskWorkAll, project,
                      ReportSite::TaskWork);
        }))
        return false;
    // The times are worked out only when a band that can show them is in the template.
    if (used("dsMembers") || used("dsRcp")) {
        // The filter must be set before Calculate, so that the tasks the tree hides are left out
        // of the project times as well.
        calculator->setTaskFilter([this](int task) { return inTree(task); });
        calculator->Calculate();
        ++statements;
    }
    // A level that was not read gets an empty table here, and its grouping and band are then
    // simply empty.
    const Table* projects = &tables[QStringLiteral("dsProjects")];
    const Table* members = &tables[QStringLiteral("dsMembers")];
    const Table* groups = &tables[QStringLiteral("dsMTasks")];
    const Table* tasks = &tables[QStringLiteral("dsTasks")];
    const Table* work = &tables[QStringLiteral("dsRcp")];
    // The groupings are shared pointers, so copying a row function does not copy the whole index.
    auto membersBy =
        std::make_shared<QHash<QString, QVector<int>>>(members->groupBy(QStringLiteral("IDPROJECT")));
    auto groupsBy =
        std::make_shared<QHash<QString, QVector<int>>>(groups->groupBy(QStringLiteral("IDPROJECT")));
    auto tasksBy =
        std::make_shared<QHash<QString, QVector<int>>>(tasks->groupBy(QStringLiteral("IDMASTERTASK")));
    auto workBy = std::make_shared<QHash<QString, QVector<int>>>(work->groupBy(QStringLiteral("IDTASK")));

    RowSource* ps = rowSource(QStringLiteral("dsProjects"));
    RowSource* ms = rowSource(QStringLiteral("dsMembers"));
    RowSource* gs = rowSource(QStringLiteral("dsMTasks"));
    RowSource* ts = rowSource(QStringLiteral("dsTasks"));
    RowSource* ws = rowSource(QStringLiteral("dsRcp"));
    // One-row sources under names a template may use; they need no data.
    sources.insert(QStringLiteral("dsOnlyOne1"), std::make_shared<OnlyOneSource>());
    sources.insert(QStringLiteral("dsOnlyOne2"), std::make_shared<OnlyOneSource>());
    const int element = run.elementKey;
    ps->rows = [projects] { return allRows(projects->count()); };
    const int projectKey = projects->column(QStringLiteral("IDPROJECT"));
    ps->accept = [this, projects, element, projectKey](int row) {
        const int key = projects->numberAt(row, projectKey);
        // The key test repeats what the SQL of a single project already does; the tree test is
        // what can still drop the row.
        return inTree(key) && (element < 0 || key == element);
    };
    ms->rows = [ps, projects, membersBy] {
        // Looked up when the band starts, by the key of the project then current. A project
        // without members has no entry and gives an empty band.
        return membersBy->value(projects->text(ps->current(), QStringLiteral("IDPROJECT")));
    };
    // A new project starts its own sum; the total of the one before must have been printed by
    // then.
    ms->onFirst = [this] { projectSum.reset(); };
    gs->rows = [ps, projects, groupsBy] {
        return groupsBy->value(projects->text(ps->current(), QStringLiteral("IDPROJECT")));
    };
    const int groupKey = groups->column(QStringLiteral("IDMASTERTASK"));
    // A group hidden in the tree is skipped, and with it its tasks, which are reached through the
    // group's row.
    gs->accept = [this, groups, groupKey](int row) { return inTree(groups->numberAt(row, groupKey)); };
    ts->rows = [gs, groups, tasksBy] {
        // The same chain one level lower: the tasks of the group now current.
        return tasksBy->value(groups->text(gs->current(), QStringLiteral("IDMASTERTASK")));
    };
    const int taskKey = tasks->column(QStringLiteral("IDTASK"));
    ts->accept = [this, tasks, taskKey](int row) { return inTree(tasks->numberAt(row, taskKey)); };
    ws->rows = [ts, tasks, workBy] {
        // The employees who worked on the task now current, already reduced to one row each by the
        // query.
        return workBy->value(tasks->text(ts->current(), QStringLiteral("IDTASK")));
    };
    // The sum of a task begins again with each start of its work band.
    ws->onFirst = [this] { taskSum.reset(); };

    resolve = [this, ps, ms, gs, ts, ws, projects, members, groups, tasks,
               work](const QString& name) -> ValueGetter {
        // project
        if (name == u"NAME" || name == u"DESCRIPTION" || name == u"STATUS_O")
            return textOf(ps, projects, qPrintable(name));
        // The temporary from qPrintable lives to the end of the statement, which is enough: the
        // column is looked up at once and only its place is kept.
        if (name == u"STARTDATE" || name == u"ENDDATE" || name == u"DEATHLINE")
            return dateOf(ps, projects, qPrintable(name));
        // member
        if (name == u"NAME_O" || name == u"RIGHTSGROUPS_O")
            return textOf(ms, members, qPrintable(name));
        if (name == u"PRCPTIME")
            return workTime(ms, members, ps, projects, "IDPROJECT", &projectSum,
                            [this](int project, const QString& employee) {
                                return calculator->GetProjectTime(project, employee);
                            });
        // Adds nothing itself: it shows what the PRCPTIME requests since the start of the member
        // band have summed, so it belongs below that band.
        if (name == u"PRCPSUMMARY")
            return [this] { return MinutesToText(projectSum.total()); };
        // group
        if (name == u"MNAME")
            return textOf(gs, groups, "NAME");
        if (name == u"MSTATUS_O")
            return textOf(gs, groups, "STATUS_O");
        if (name == u"MDESCRIPTION")
            return textOf(gs, groups, "DESCRIPTION");
        // task
        if (name == u"TNAME")
            return textOf(ts, tasks, "NAME");
        if (name == u"TSTATUS_O")
            return textOf(ts, tasks, "STATUS_O");
        if (name == u"TDESCRIPTION")
            return textOf(ts, tasks, "DESCRIPTION");
        if (name == u"TIDEMPLOYEE") {
            const int nc = tasks->column(QStringLiteral("ENAME")),
                      ec = tasks->column(QStringLiteral("IDEMPLOYEE"));
            return [ts, tasks, nc, ec] {
                const int t = ts->current();
                const QString shown = tasks->textAt(t, nc);
                // Without a matching employee ENAME is null, and the stored number is shown in its
                // place.
                return shown.isEmpty() ? tasks->textAt(t, ec) : shown;
            };
        }
        if (name == u"STARTNOTIFY" || name == u"FINISHNOTIFY")
            return dateOf(ts, tasks, qPrintable(name));
        // A prefix tells the levels apart: DEATHLINE is the project's and TDEATHLINE the task's,
        // though both columns are called DEATHLINE in their own tables.
        if (name == u"TDEATHLINE")
            return dateOf(ts, tasks, "DEATHLINE");
        // work on the task
        if (name == u"RCPEMPLOYEE")
            return textOf(ws, work, "ENAME");
        if (name == u"RCPTIME")
            return workTime(ws, work, ts, tasks, "IDTASK", &taskSum,
                            [this](int task, const QString& employee) {
                                return calculator->GetTaskTime(task, employee);
                            });
        // The counterpart of PRCPSUMMARY for one task, filled by the RCPTIME requests.
        if (name == u"TRCPSUMMARY")
            return [this] { return MinutesToText(taskSum.total()); };
        return {};
    };
    return true;
}

bool TDMRaporty::Impl::prepareRepRcp()
{
    const bool one = !run.employee.isEmpty();
    const QString employee = run.employee;
    QVariantMap range{{QStringLiteral("DATEFROM"), run.dateFrom}, {QStringLiteral("DATETO"), run.dateTo}};
    // Added for one employee only, because the text for everybody has no such parameter.
    if (one)
        range.insert(QStringLiteral("IDEMPLOYEE"), employee);
    if (!readAll([&](const auto& query) {
            // The people get a map of their own: their query knows no dates. An employee without
            // work in the range is still listed, with an empty band under the name.
            query(QStringLiteral("dsEmployees"), one ? kPersonnelOne : kPersonnelAll,
                  one ? QVariantMap{{QStringLiteral("IDEMPLOYEE"), employee}} : QVariantMap(),
                  ReportSite::Personnel);
            if (usedSources.contains(QLatin1String("dsRepRcp")))
                query(QStringLiteral("dsRepRcp"), one ? kWorkRecordsOne : kWorkRecordsAll, range,
                      ReportSite::WorkRecords);
        }))
        return false;
    const Table* people = &tables[QStringLiteral("dsEmployees")];
    const Table* records = &tables[QStringLiteral("dsRepRcp")];
    auto recordsBy =
        std::make_shared<QHash<QString, QVector<int>>>(records->groupBy(QStringLiteral("IDEMPLOYEE")));
    RowSource* es = rowSource(QStringLiteral("dsEmployees"));
    RowSource* rs = rowSource(QStringLiteral("dsRepRcp"));
    es->rows = [people] { return allRows(people->count()); };
    rs->rows = [es, people, recordsBy] {
        // Rows keep the order of the query, so each employee's records come out by starting date
        // and time.
        return recordsBy->value(people->text(es->current(), QStringLiteral("IDEMPLOYEE")));
    };
    rs->onFirst = [this] { employeeSum.reset(); };
    // tree-checked by the record's task; a chosen element keeps its project, group or task
    const int element = run.elementKey;
    // The level of the chosen node decides which key of the record is compared: 0 the project, 1
    // the group, anything else the task. With no element chosen the column is not consulted.
    const int elementColumn = records->column(run.elementKind == 0   ? QStringLiteral("IDPROJECT")
                                              : run.elementKind == 1 ? QStringLiteral("IDMASTERTASK")
                                                                     : QStringLiteral("IDTASK"));
    const int recordTask = records->column(QStringLiteral("IDTASK"));
    rs->accept = [this, records, element, elementColumn, recordTask](int row) {
        // The task must be in the tree even when a whole project is chosen, so records of hidden
        // tasks are left out of the project's time.
        return inTree(records->numberAt(row, recordTask)) &&
               (element < 0 || records->numberAt(row, elementColumn) == element);
    };
    const QDateTime now = Clock::now(); // one "now" for every unfinished record of the run
    const int from = run.dateFrom, to = run.dateTo;
    resolve = [this, es, rs, people, records, now, from, to](const QString& name) -> ValueGetter {
        if (name == u"DTOD")
            return constant(DateCodeToText(from));
        if (name == u"DTDO")
            return constant(DateCodeToText(to));
        if (name == u"SURNAME") {
            const int sc = people->column(QStringLiteral("SURNAME")),
                      nc = people->column(QStringLiteral("NAME"));
            return [es, people, sc, nc] {
                const int e = es->current();
                // Tested so that a missing row gives an empty text and not the single space
                // between two empty names.
                return e < 0 ? QString() : people->textAt(e, sc) + u' ' + people->textAt(e, nc);
            };
        }
        if (name == u"UNIT")
            return textOf(es, people, "UNIT_O");
        if (name == u"EMAIL" || name == u"PHONE" || name == u"IDEMPLOYEE")
            return textOf(es, people, qPrintable(name));
        // The sum of the employee now printed, as far as the HHMM requests have gone.
        if (name == u"SUMMARY")
            return [this] { return MinutesToText(employeeSum.total()); };
        // the record's own values: nothing outside a record
        if (name == u"DATESTART" || name == u"DATEEND")
            return dateOf(rs, records, qPrintable(name));
        if (name == u"TIMESTART" || name == u"TIMEEND") {
            const int c = records->column(name);
            return [rs, records, c] {
                const int r = rs->current();
                return r < 0 ? QString() : TimeCodeToText(records->numberAt(r, c));
            };
        }
        if (name == u"PNAME" || name == u"MNAME" || name == u"TNAME")
            return textOf(rs, records, qPrintable(name));
        if (name == u"HHMM") {
            const int ds = records->column(QStringLiteral("DATESTART")),
                      ts = records->column(QStringLiteral("TIMESTART")),
                      de = records->column(QStringLiteral("DATEEND")),
                      te = records->column(QStringLiteral("TIMEEND")),
                      key = records->column(QStringLiteral("IDRCP"));
            return [this, rs, records, now, ds, ts, de, te, key] {
                const int r = rs->current();
                if (r < 0)
                    return QString();
                // Takes the start and end codes together with the run's single "now", so the same
                // unfinished record gives the same minutes however often it is asked.
                const int minutes = IntervalMinutes(records->numberAt(r, ds), records->numberAt(r, ts),
                                                    records->numberAt(r, de), records->numberAt(r, te), now);
                // The record's key is the mark, not its length: records 11 and 12 of 60 minutes
                // each give 120, while record 11 asked twice in a row gives 60.
                employeeSum.add(records->textAt(r, key), minutes);
                return MinutesToText(minutes);
            };
        }
        return {};
    };
    return true;
}

bool TDMRaporty::Impl::prepareEmployees()
{
    // The personnel page's list as filtered and sorted there, or, without it, the file read here.
    auto columns = qobject_cast<const TGridColumnsModel*>(run.grid);
    // Null when the grid is missing or of another class; the personnel are then read by a query.
    TDataSet* ds = columns ? columns->dataSet() : nullptr;
    std::function<QVariant(int, const QString&)> field;
    int count = 0;
    if (ds) {
        // A closed dataset gives an empty report instead of being read.
        count = ds->Active() ? ds->RecordCount() : 0;
        field = [ds](int row, const QString& name) {
            // Checked first, so a field the list does not carry gives an invalid value, which
            // prints as empty.
            return ds->FieldIndex(name) >= 0 ? ds->value(row, name) : QVariant();
        };
    } else {
        const bool one = !run.employee.isEmpty();
        const QString employee = run.employee;
        if (!readAll([&](const auto& query) {
                query(QStringLiteral("dsEmployees"), one ? kPersonnelOne : kPersonnelAll,
                      one ? QVariantMap{{QStringLiteral("IDEMPLOYEE"), employee}} : QVariantMap(),
                      ReportSite::Personnel);
            }))
            return false;
        const Table* t = &tables[QStringLiteral("dsEmployees")];
        count = t->count();
        // Gives both ways the same shape, so the value function below does not know where the rows
        // come from.
        field = [t](int row, const QString& name) { return t->value(row, name); };
    }
    RowSource* s = rowSource(QStringLiteral("dsEmployees"));
    // The count is taken once, so the dataset must not be read again while the report is laid out.
    s->rows = [count] { return allRows(count); };
    values = [s, field](const QString& name) -> QString {
        const int r = s->current();
        if (r < 0)
            return QString();
        // For use inside this call only: it refers to the local row number.
        auto text = [&](const char* column) { return field(r, QLatin1String(column)).toString(); };
        if (name == u"SURNAME")
            return text("SURNAME") + u' ' + text("NAME");
        if (name == u"ADDRESS") {
            QString address;
            // Each part is followed by a space, the last one included, and the order of the list
            // is the order on paper.
            for (const char* part : {"ADDRESS", "NUMBER", "POSTCODE", "CITY", "COUNTRY"})
                address += text(part) + u' ';
            return address;
        }
        // The plain columns of these names hold dictionary keys; the descriptions stand under the
        // name with "_O" added.
        if (name == u"UNIT" || name == u"WORKPOS" || name == u"LOCALIZATION")
            return field(r, name + QStringLiteral("_O")).toString();
        static const QStringList plain = {QStringLiteral("IDEMPLOYEE"), QStringLiteral("PHONE"),
                                          QStringLiteral("CONTACT"),    QStringLiteral("OTHER"),
                                          QStringLiteral("NIP"),        QStringLiteral("EMAIL")};
        // A list of permitted names, so that COMPANY and REPORTDATE fall through as null and are
        // answered by Build.
        if (plain.contains(name))
            return field(r, name).toString();
        return QString();
    };
    return true;
}

bool TDMRaporty::Impl::prepareTeamMembers()
{
    const QVariantMap team{{QStringLiteral("TEAM"), run.team}};
    if (!readAll([&](const auto& query) {
            query(QStringLiteral("dsTeamMembers"), kTeamMembers, team, ReportSite::TeamMembers);
        }))
        return false;
    const Table* t = &tables[QStringLiteral("dsTeamMembers")];
    RowSource* s = rowSource(QStringLiteral("dsTeamMembers"));
    s->rows = [t] { return allRows(t->count()); };
    const QString teamName = run.teamName;
    values = [s, t, teamName](const QString& name) -> QString {
        // Answered before the row test, so the team's name can stand in a heading and is printed
        // even for a team without members.
        if (name == u"TEAM")
            return teamName;
        const int r = s->current();
        if (r < 0)
            return QString();
        // The template's SURNAME is the whole name, put together from two columns.
        if (name == u"SURNAME")
            return t->text(r, QStringLiteral("SURNAME")) + u' ' + t->text(r, QStringLiteral("NAME"));
        if (name == u"UNIT")
            return t->text(r, QStringLiteral("UNIT_O"));
        if (name == u"IDEMPLOYEE" || name == u"PHONE" || name == u"NIP" || name == u"EMAIL")
            return t->text(r, name);
        return QString();
    };
    return true;
}

bool TDMRaporty::Impl::prepareTaskList(const QString& object)
{
    QString source, sql;
    QVariantMap params;
    qint64 site = 0;
    // prepare sends three objects here, so the last branch stands for the free employees.
    if (object == u"fOldTasks") {
        source = QStringLiteral("dsOldTasks");
        sql = kOldTasks;
        // Today is taken from the program's clock and bound as a parameter, not asked of the
        // server.
        params.insert(QStringLiteral("TODAY"), Clock::todayCode());
        site = ReportSite::OldTasks;
    } else if (object == u"fNotAssigned") {
        source = QStringLiteral("dsNotAssigned");
        sql = kNotAssigned;
        site = ReportSite::NotAssigned;
    } else {
        source = QStringLiteral("dsFreeEmployees");
        sql = kFreeEmployees;
        site = ReportSite::FreeEmployees;
    }
    // The source's name is also the table's name, which is how the rows are found again below.
    if (!readAll([&](const auto& query) { query(source, sql, params, site); }))
        return false;
    const Table* t = &tables[source];
    RowSource* s = rowSource(source);
    s->rows = [t] { return allRows(t->count()); };
    // The employees' list and the two task lists use different variable names, so the value
    // function is split by this flag.
    const bool tasks = object != u"fFreeEmployees";
    const bool withEmployee = object == u"fOldTasks";
    const int from = run.dateFrom, to = run.dateTo;
    values = [s, t, tasks, withEmployee, from, to](const QString& name) -> QString {
        // May be -1 outside the rows; Table then gives empty texts, and the date branch below
        // tests for it.
        const int r = s->current();
        if (!tasks) {
            // The dates are printed as the page had them; they did not restrict the rows.
            if (name == u"DATEFROM")
                return DateCodeToText(from);
            if (name == u"DATETO")
                return DateCodeToText(to);
            if (name == u"EMPLOYEE")
                return t->text(r, QStringLiteral("ENAME"));
            if (name == u"UNIT_O")
                return t->text(r, name);
            return QString();
        }
        if (name == u"EMPLOYEE") {
            // The report of unassigned tasks has nobody to name, so it does not show a number left
            // in the task that matches no employee.
            if (!withEmployee)
                return QString();
            const QString shown = t->text(r, QStringLiteral("ENAME"));
            // The number stands in when no employee row was joined to the task.
            return shown.isEmpty() ? t->text(r, QStringLiteral("IDEMPLOYEE")) : shown;
        }
        if (name == u"PNAME" || name == u"MNAME" || name == u"NAME" || name == u"DESCRIPTION")
            return t->text(r, name);
        if (name == u"STARTNOTIFY" || name == u"DEATHLINE")
            return r < 0 ? QString() : DateText(t->value(r, name));
        return QString();
    };
    return true;
}

} // namespace reports
