#pragma once
// The deadline check: everything whose date falls in the window around today, as the
// lines of "Sprawdzenie terminów", and the notepad notes due in the same window.
//
//   TDeadlineCheck check(db);
//   check.setOptions(settings);
//   check.setTree([&] { page->RebuildAndSelect(page->currentKey()); },
//                 [&](int key) { return panel->ContainsKey(key); });
//   const QStringList lines = check.Run(employeeKey);
#include <QList>
#include <QString>
#include <QStringList>

#include "ProjectTree.h"

#include <array>
#include <functional>
#include <optional>

class TmyDataBase;
struct TGlobalNote;

// The window of due dates: L < D <= U, a date code 0 never due.
struct TDueWindow {
    int upper = 0; // U
    int lower = 0; // L, 0 without a limit into the past
    bool contains(int dateCode) const { return dateCode != 0 && dateCode > lower && dateCode <= upper; }
};
// daysAhead: dataWsteczna; daysAfter: dataWstecznaMin (0: without limit). Calendar
// arithmetic on the dates.
TDueWindow DueWindow(int todayCode, int daysAhead, int daysAfter);

enum class TDueCategory { Projects, Tasks, Notes, Terms, Todo, Meetings, Progress };
constexpr int kDueCategoryCount = 7;

struct TDeadlineSettings {
    int daysAhead = 7;
    int daysAfter = 0;
    std::array<bool, kDueCategoryCount> categories{true, true, true, true, true, true, true};
    bool fullNames = true;
};

class TDeadlineCheck
{
public:
    explicit TDeadlineCheck(TmyDataBase& db);

    static qint64 SiteCode(TDueCategory c);
    // The query of a category: the window in :IDATAOD (U) and :IDATADO (L), the to-do
    // items' owner in :IDEMPLOYEE.
    static QString CategorySql(TDueCategory c);
    static QString Separator() { return QString(51, u'-'); }

    void setSettings(const TDeadlineSettings& s) { m_settings = s; }
    // The tree reload and its membership test; without them every element counts.
    void setTree(std::function<void()> rebuild, std::function<bool(int key)> contains)
    {
        m_rebuild = std::move(rebuild);
        m_contains = std::move(contains);
        m_membership.reset();
    }
    // Instead of a tree: each row is tested by the rule a tree built now would apply,
    // from the element columns of the check's own queries (no tree is read).
    void setMembership(const TTreeMembership& rule)
    {
        m_rebuild = nullptr;
        m_contains = nullptr;
        m_membership = rule;
    }

    // The output lines for today; employeeKey: the user's personnel number, empty
    // for the built-in administrator (no to-do items then). A failing category is
    // reported under its site code and left out.
    QStringList Run(const QString& employeeKey);
    // The indexes (0-based) of the notepad notes due today, in their order.
    static QList<int> DueNotes(const TGlobalNote* notes, int count, const TDueWindow& window);

    TDueWindow window() const;
    int queriesRun() const { return m_queries; }

private:
    bool category(TDueCategory c, const QString& employeeKey, QStringList* out);
    TmyDataBase& m_db;
    TDeadlineSettings m_settings;
    std::function<void()> m_rebuild;
    std::function<bool(int)> m_contains;
    std::optional<TTreeMembership> m_membership;
    int m_queries = 0;
};
