#pragma once
// The global schedule: every schedule term of projects, task groups and tasks in one
// list (DBFGlobalScheduler) with its filter, its title-click sort and the view, edit
// and delete of a term through the node-level term list of the term's own element.
//
//   TGlobalSchedule schedule(db);
//   schedule.setFilter(filter);              // each value a parameter
//   schedule.Refresh();
//   schedule.RunOnCurrent(TTermAction::Edit, editor, rights, pageRight);
#include <QString>

#include <functional>

class TDataSet;
class TmyDataBase;
class TRecordDialog;
class TUserRightsFactory;

// The filter of the page; the data module's slots hold it, so a log-in clears it.
struct TGlobalTermsFilter {
    bool hideInactive = false;
    int dateFrom = 0; // date codes, 0: not set
    int dateTo = 0;
    int level = 0;     // 0 all, 1 projects, 2 task groups, 3 tasks
    int termType = -1; // dictionary key, -1: not set
    bool active() const { return hideInactive || dateFrom != 0 || dateTo != 0 || level > 0 || termType >= 0; }
    bool operator==(const TGlobalTermsFilter&) const = default;
};

// What the filter page holds when it closes.
struct TGlobalTermsFilterInput {
    bool hideInactive = false;
    QString dateFrom, dateTo; // date texts; an empty mask or a text that is no date clears the bound
    int level = 0;            // combo index
    int termType = -1;        // -1 when none is chosen (cleared lookup)
};
TGlobalTermsFilter GlobalTermsFilterFrom(const TGlobalTermsFilterInput& input);

// The element of a term as the rights see it.
struct TTermNode {
    int termKey = 0;
    int nodeKey = 0;
    int level = 0;      // ASSIGNEDTO: 0 project, 1 task group, 2 task
    int projectKey = 0; // the project the element belongs to
    int status = 0;     // the element's status
};

enum class TTermAction { View, Edit, Delete };

class TGlobalSchedule
{
public:
    static constexpr qint64 kListCode = 512045;

    explicit TGlobalSchedule(TmyDataBase& db);
    static void RegisterLists(TmyDataBase& db);

    TDataSet* list() const;
    bool Refresh();

    TGlobalTermsFilter filter() const;
    void setFilter(const TGlobalTermsFilter& f);

    // The element column sorts by the three names, each in the chosen direction.
    bool SortByTitle(const QString& field);
    QString sortField() const; // "PNAME" for the element column
    bool sortAscending() const;

    // The element names: the own name, or with fullNames the ancestors " -> " in front.
    void setFullNames(bool on) { m_fullNames = on; }
    bool fullNames() const { return m_fullNames; }
    static QString ElementName(const TDataSet& ds, int row, bool fullNames);

    TTermNode CurrentNode() const;
    // Whether the user may change the term: the page's right and the rights of the
    // term's own element.
    static bool MayEdit(TUserRightsFactory& rights, const TTermNode& node, bool pageRight);

    // View, edit or delete of the current term by the term list of its element; the
    // node-level list is left to its tab, which re-reads it for its own element
    // (reloadNodeList), and its filter clause comes back whatever happens.
    bool RunOnCurrent(TTermAction action, TRecordDialog& dialog, bool editAllowed,
                      const std::function<void()>& reloadNodeList = {});

private:
    TmyDataBase& m_db;
    bool m_fullNames = true;
};
