#pragma once
// The table pages of the main window: full-page lists of database rows that share
// one command bar (TbottomEditPanel) and one dispatcher (TTablePageDispatcher).
//
// A page implements TTablePage; the main window tells the dispatcher which page is
// current (nullptr for pages that are no table page) and connects the bar, the
// grid's context menu and shortcuts to the dispatcher's slots. The dispatcher does
// what all pages share (empty-list checks, the delete questions, copy mode, search,
// CSV export, the filter mark) and calls the page for the rest.
#include <QString>

#include <array>

class QAbstractItemModel;
class TRowCursor;

// The commands of the bar, in its left-to-right order.
enum class TCommand { Filter, View, Add, Edit, Delete, Copy, Search, Csv };
constexpr int kCommandCount = 8;

// What the bar shows of each button.
struct TBarLayout {
    std::array<bool, kCommandCount> visible{};
    std::array<bool, kCommandCount> enabled{};
    bool filterActive = false; // "Filtr *" in white

    bool isVisible(TCommand c) const { return visible[size_t(c)]; }
    bool isEnabled(TCommand c) const { return visible[size_t(c)] && enabled[size_t(c)]; }
    void set(TCommand c, bool shown, bool on)
    {
        visible[size_t(c)] = shown;
        enabled[size_t(c)] = on;
    }

    // The layout a page shows when it is opened, by its page key ("osobowa",
    // "reservations", "orders", "archiwum", "todo", "terminarz"). allowScheduler is
    // the global option that lets the global schedule be edited.
    static TBarLayout ForPage(const QString& pageKey, bool allowScheduler = true);
    // The commands a page has at all (a command a page lacks does nothing).
    static bool Supports(const QString& pageKey, TCommand c);
};

// Which workstation option governs the delete question.
enum class TDeleteOption { AskBeforeDelete, AskBeforeDeleteInTree };

struct TDeleteQuestion {
    QString title = QStringLiteral("Pytanie");
    QString text = QStringLiteral("Czy na pewno usunąć zaznaczoną pozycję?");
    TDeleteOption option = TDeleteOption::AskBeforeDelete;
};

class TTablePage
{
public:
    virtual ~TTablePage() = default;

    virtual QString pageKey() const = 0;     // "osobowa", "orders", ...
    virtual QString pageCaption() const = 0; // the tab caption: the CSV file name
    virtual TBarLayout barLayout() const { return TBarLayout::ForPage(pageKey()); }

    // The rows of the list (current row, first, next, end) and the grid's columns
    // as displayed, in the grid's order.
    virtual TRowCursor* cursor() = 0;
    virtual QAbstractItemModel* gridModel() = 0;
    // Called after the dispatcher moved the list, so the grid shows the current row.
    virtual void showCurrentRow() {}

    // Re-runs the list query with the page's filter and sort.
    virtual void Refresh() = 0;

    // The page's own parts of the commands. The dispatcher calls View, Edit and
    // DeleteCurrent only on a list that is not empty, and DeleteCurrent only after
    // the questions were answered "yes".
    virtual void View() = 0;
    // copy: fill the editor from the current row (copy mode), else with empty values.
    virtual void Add(bool copy) = 0;
    virtual void Edit() = 0;
    virtual void DeleteCurrent() = 0;
    virtual TDeleteQuestion deleteQuestion() const { return {}; }
    // Row rule applied before copy (reservations); false stops the copy.
    virtual bool CopyAllowed() { return true; }
    // Row rule applied before the delete question (reservations); false stops the delete.
    virtual bool DeleteAllowed() { return true; }
    virtual void Filter() {}
    virtual bool filterActive() const { return false; }
};
