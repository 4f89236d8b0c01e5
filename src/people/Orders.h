#pragma once
// The orders register: the list DBFOrders with its filter and title-click sort, the
// editor's checks and the add, copy, edit and delete of orders. Amounts are whole
// hundredths (Amounts.h).
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TmyDataBase;
class TDataSet;

// One ORDERS row. Dates are date codes (0 when empty), dictionary keys -1 when none.
struct TOrderRecord {
    int IDORDER = -1;
    QString NUMBER, NAME, DESCRIPTION;
    int ORDERDATE = 0, DATESINCE = 0, DATETO = 0, DEADLINE = 0;
    int IDDICORDER = -1, IDDICFIRM = -1;
    qint64 NETTO = 0, VAT = 0, BRUTTO = 0; // hundredths

    static TOrderRecord FromRow(const TDataSet& ds, int row);
    // The parameters of the insert or update of DBFUOrders (description trimmed).
    QVariantMap Params() const;
};

namespace OrderLimits
{
constexpr int NUMBER = 50, NAME = 200, AMOUNT = 18, DESCRIPTION = 1000;
}

// --- the editor's checks
enum class TOrderField { None, DateSince, DateTo, OrderDate, Deadline, Netto, Vat, Brutto };

// The fields as the editor shows them.
struct TOrderTexts {
    QString dateSince, dateTo, orderDate, deadline;
    QString netto, vat, brutto;
};

struct TOrderCheck {
    bool ok = true;
    QString message; // shown with the title "Uwaga"
    TOrderField field = TOrderField::None;
};

// A date field that holds only the blanks and separators of its mask.
bool IsEmptyDateText(const QString& text);

// The checks of "&Zapisz" in their order. On success the dates and amounts go into
// rec (when given) and the amount texts are rewritten in the "0.00" form.
TOrderCheck CheckOrder(TOrderTexts* texts, QChar decimalSeparator, TOrderRecord* rec = nullptr);

// --- the filter of the page
struct TOrderFilter {
    int dateFrom = 0; // date codes, 0: that bound is not set
    int dateTo = 0;
    int kind = -1; // dictionary keys, -1: not set
    int firm = -1;
    bool active() const { return dateFrom != 0 || dateTo != 0 || kind >= 0 || firm >= 0; }
    bool operator==(const TOrderFilter&) const = default;
};

// What the filter dialog holds when it closes.
struct TOrderFilterInput {
    QString dateFrom, dateTo; // date texts; the empty mask clears the bound
    int kind = -1, firm = -1;
};

enum class TOrderFilterField { None, DateFrom, DateTo };

struct TOrderFilterResult {
    TOrderFilter filter;
    bool ok = true;
    QString message; // strict only: "Niepoprawny format daty zlecenia. Popraw pole"
    TOrderFilterField field = TOrderFilterField::None;
};

// The filter the dialog's values give. A date that is no date never becomes a
// bound: strict ("&Zastosuj") refuses it with the message; otherwise the bound
// keeps its current value.
TOrderFilterResult ApplyOrderFilter(const TOrderFilter& current, const TOrderFilterInput& input, bool strict);

// The editor as the logic sees it.
class TOrderDialog
{
public:
    virtual ~TOrderDialog() = default;
    virtual bool Execute(TOrderRecord* rec) = 0;
};

class TOrdersRegister
{
public:
    static constexpr qint64 kListCode = 71728;
    static constexpr qint64 kInsertCode = 71759;
    static constexpr qint64 kUpdateCode = 71802;
    static constexpr qint64 kDeleteCode = 71807;

    explicit TOrdersRegister(TmyDataBase& db);

    static void RegisterLists(TmyDataBase& db);

    TDataSet* list() const; // DBFOrders
    // Re-runs the list with the filter (each bound a parameter) and the sort.
    bool Refresh();
    bool SortByTitle(const QString& field);
    QString sortColumn() const;
    bool sortAscending() const;

    // The filter lives in the data module's filter slots (cleared at every log-in).
    TOrderFilter filter() const;
    void setFilter(const TOrderFilter& f);

    // Re-reads the kind and firm lists (by key).
    bool ReloadLookups();
    // The rate items: a blank, then the VATST entries in the order of their text.
    QStringList VatRates();

    TOrderRecord CurrentRecord() const;
    bool Add(TOrderDialog& dialog, bool copy);
    bool Edit(TOrderDialog& dialog);
    bool DeleteCurrent();

private:
    TmyDataBase& m_db;
};
