#pragma once
// The rows of the tree query, read once and shared by every tree built from them: the
// projects, groups and tasks in the order of the query, each converted once from the
// fetched row. The trees keep their own nodes (visibility, filter, expansion) and take
// the texts from here without copying them (task nodes point into the text store).
#include <QDateTime>
#include <QString>

#include <vector>

class TmyDataBase;

struct TTreeRowProject {
    int key = 0;
    int status = 0;
    QString name;
};
struct TTreeRowGroup {
    int key = 0;
    int project = 0; // index into projects
    int status = 0;
    QString name;
};
struct TTreeRowTask {
    int key = 0;
    int group = 0; // index into groups
    int status = 0;
    // The node text (the name, with the employee when the rows carry names) as a
    // piece of the rows' text store: no string of its own for each of many tasks.
    int textLength = 0;
    qsizetype textStart = 0;
    QString employee; // the responsible employee's key, empty for none
};

class TProjectTreeRows
{
public:
    // Runs the tree query with the data module's current filter and sort lines; the
    // join of the employees' names only when the task texts show them. False (and no
    // rows) when the query failed; the failure is reported with 202053.
    bool Fetch(TmyDataBase& db, bool withEmployeeNames);
    void clear();

    const std::vector<TTreeRowProject>& projects() const { return m_projects; }
    const std::vector<TTreeRowGroup>& groups() const { return m_groups; }
    const std::vector<TTreeRowTask>& tasks() const { return m_tasks; }
    int rowCount() const { return m_rowCount; }
    // The task texts one after another; a tree that refers to them keeps a copy of it.
    const QString& textStore() const { return m_texts; }
    bool withEmployeeNames() const { return m_withNames; }

private:
    std::vector<TTreeRowProject> m_projects;
    std::vector<TTreeRowGroup> m_groups;
    std::vector<TTreeRowTask> m_tasks;
    QString m_texts;
    int m_rowCount = 0;
    bool m_withNames = false;
};

// The tree query as registered with the data module: lines 23 to 25 are the filter
// slots, line 30 the ORDER BY; lines 11, 18 and 19 hold the employees' names and
// their join while the task texts show them.
QString TreeQueryText();

// Writes the tree query's text for the next run: its filter and sort lines from the
// data module, and the employees' join when the task texts show their names.
// Returns the text as it will run.
QString PrepareTreeQuery(TmyDataBase& db, bool withEmployeeNames);

// One fetch of the tree rows for all the trees of the main window. Opening the tree
// module right after a fetch (within kFreshSeconds by the clock, the same query, no
// write of this workstation in between) takes that fetch instead of reading again.
class TProjectTreeRowSource
{
public:
    static constexpr int kFreshSeconds = 5;

    explicit TProjectTreeRowSource(TmyDataBase& db) : m_db(db) {}

    // Reads the rows anew. False when the query failed (the rows are then empty).
    bool Fetch(bool withEmployeeNames);
    // Keeps the last fetch when it is still fresh, otherwise reads anew.
    bool FetchUnlessFresh(bool withEmployeeNames);
    // Reads only when no rows of that kind are held (none yet, or dropped).
    bool Ensure(bool withEmployeeNames);
    bool IsFresh(bool withEmployeeNames);
    // Forgets the rows: the next Ensure reads anew.
    void Drop();

    const TProjectTreeRows& rows() const { return m_rows; }
    bool ok() const { return m_ok; }
    // A fetch ran since the last drop: some tree shows (or showed) its rows.
    bool held() const { return m_held; }
    // Grows with every fetch: a tree built from an older one is out of date.
    int generation() const { return m_generation; }

private:
    TmyDataBase& m_db;
    TProjectTreeRows m_rows;
    bool m_ok = false;
    bool m_valid = false; // rows of a fetch that succeeded are held
    bool m_held = false;  // a fetch ran since the last drop (its failure stands until the next)
    int m_generation = 0;
    QString m_query;
    QDateTime m_fetchedAt;
    quint64 m_writesAtFetch = 0;
};
