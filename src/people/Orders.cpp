/*
 * Keeps the register of orders: it builds the list query, narrows and sorts it, checks what was
 * typed for an order, and inserts, updates or deletes rows. The list lives in the data module
 * under one name, and the filter and sort are kept there too, so the register object holds only a
 * database reference. Changing the filter or sort sets lines and parameters of the registered
 * query, and the rows follow once Refresh reopens it. Edits travel as a TOrderRecord, read from
 * the current row, handed to the dialog and turned into parameters for a statement run in a unit
 * of work. After a successful write the list is reopened, and Add and Edit then walk back to their
 * row by key.
 */
#include "Orders.h"

#include "Amounts.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "SortState.h"
#include "StandardWrite.h"

namespace
{
const QString kList = QStringLiteral("DBFOrders");
const QString kTemplate = QStringLiteral("DBFUOrders");

// The filter's conditions in the slots 22 to 25; the values are parameters.
struct FilterSlot {
    const char* condition;
    const char* param;
};
const FilterSlot kFilterSlots[4] = {
    {"AND ORDERDATE >= :FORDERDATEFROM", "FORDERDATEFROM"},
    {"AND ORDERDATE <= :FORDERDATETO", "FORDERDATETO"},
    {"AND IDDICORDER = :FIDDICORDER", "FIDDICORDER"},
    {"AND IDDICFIRM = :FIDDICFIRM", "FIDDICFIRM"},
};

// Line numbers matter: filter slots 22 to 26, the sort line 45, the direction line 46.
// The outer select gives every column one name, so a title's field sorts unambiguously.
QString ordersQuery()
{
    // Indexes 0 to 46 need 47 entries. Those not assigned below stay empty and join as blank
    // lines, which holds the numbered places open for the filter and the sort.
    QStringList lines(47);
    lines[0] = QStringLiteral("SELECT * FROM (");
    lines[1] = QStringLiteral("SELECT O.IDORDER, O.NUMBER, O.ORDERDATE, O.NAME, O.IDDICORDER, O.IDDICFIRM, "
                              "O.DATESINCE, O.DATETO, O.DEADLINE,");
    lines[2] = QStringLiteral("  O.NETTO, O.VAT, O.BRUTTO, O.DESCRIPTION,");
    // The outer joins keep an order whose kind or firm has no dictionary row, for example one
    // stored with -1; COALESCE then gives an empty text instead of null.
    lines[3] =
        QStringLiteral("  COALESCE(K.DESCRIPTION, '') AS ORDER_O, COALESCE(F.DESCRIPTION, '') AS FIRM_O");
    lines[4] = QStringLiteral("FROM ORDERS O");
    lines[5] = QStringLiteral("LEFT OUTER JOIN DICTIONARY K ON K.IDDICTIONARY = O.IDDICORDER");
    lines[6] = QStringLiteral("LEFT OUTER JOIN DICTIONARY F ON F.IDDICTIONARY = O.IDDICFIRM");
    lines[7] = QStringLiteral(") O");
    // Each filter condition starts with AND, so this condition that always holds must stand before
    // them; it also keeps the query valid with no filter set.
    lines[8] = QStringLiteral("WHERE 1=1");
    lines[44] = QStringLiteral("ORDER BY");
    return lines.join(u'\n');
}

// The caller picks the value that stands for null: -1 for keys, 0 for date codes.
int intValue(const TDataSet& ds, int row, const char* column, int none)
{
    const QVariant v = ds.value(row, QLatin1String(column));
    return v.isNull() ? none : v.toInt();
}

// Gives the amount as whole hundredths, with null read as 0.
qint64 amountValue(const TDataSet& ds, int row, const char* column)
{
    const QVariant v = ds.value(row, QLatin1String(column));
    if (v.isNull())
        return 0;
    // A decimal goes through its text, so no binary rounding touches it; other types are converted
    // from double. A text that cannot be parsed gives 0.
    if (v.canConvert<TDecimal>() && v.metaType().id() == qMetaTypeId<TDecimal>()) {
        const TDecimal d = v.value<TDecimal>();
        qint64 h = 0;
        return ParseAmount(d.toString(), &h) ? h : 0;
    }
    return AmountFromStored(v.toDouble());
}

// The inverse of amountValue: hundredths become a decimal with two places, so 12345 is bound as
// 123.45.
QVariant amountParam(qint64 hundredths)
{
    return QVariant::fromValue(TDecimal{hundredths, 2});
}

// Thrown inside Edit's unit of work when the update matched no row, and caught in Edit, so this
// case stays apart from an ordinary failed write.
struct TRowGone {
};
} // namespace

TOrderRecord TOrderRecord::FromRow(const TDataSet& ds, int row)
{
    TOrderRecord r;
    // Rows count from 0; a position outside the data gives a default record rather than a read
    // past the end.
    if (row < 0 || row >= ds.RecordCount())
        return r;
    r.IDORDER = intValue(ds, row, "IDORDER", -1);
    r.NUMBER = ds.value(row, QStringLiteral("NUMBER")).toString();
    r.NAME = ds.value(row, QStringLiteral("NAME")).toString();
    r.DESCRIPTION = ds.value(row, QStringLiteral("DESCRIPTION")).toString();
    r.ORDERDATE = intValue(ds, row, "ORDERDATE", 0);
    r.DATESINCE = intValue(ds, row, "DATESINCE", 0);
    r.DATETO = intValue(ds, row, "DATETO", 0);
    r.DEADLINE = intValue(ds, row, "DEADLINE", 0);
    r.IDDICORDER = intValue(ds, row, "IDDICORDER", -1);
    r.IDDICFIRM = intValue(ds, row, "IDDICFIRM", -1);
    r.NETTO = amountValue(ds, row, "NETTO");
    r.VAT = amountValue(ds, row, "VAT");
    r.BRUTTO = amountValue(ds, row, "BRUTTO");
    return r;
}

// The key is left out on purpose: Add binds it as IDORDER and Edit as KEYIDORDER, so each adds its
// own.
QVariantMap TOrderRecord::Params() const
{
    return {{QStringLiteral("NUMBER"), NUMBER},
            {QStringLiteral("ORDERDATE"), ORDERDATE},
            {QStringLiteral("NAME"), NAME},
            {QStringLiteral("IDDICORDER"), IDDICORDER},
            {QStringLiteral("IDDICFIRM"), IDDICFIRM},
            {QStringLiteral("DATESINCE"), DATESINCE},
            {QStringLiteral("DATETO"), DATETO},
            {QStringLiteral("DEADLINE"), DEADLINE},
            {QStringLiteral("NETTO"), amountParam(NETTO)},
            {QStringLiteral("VAT"), amountParam(VAT)},
            {QStringLiteral("BRUTTO"), amountParam(BRUTTO)},
            {QStringLiteral("DESCRIPTION"), DESCRIPTION.trimmed()}};
}

// A field holding only blanks and separators, such as "  -  -    ", counts as not filled in; so
// does an empty text. Callers test this before validating, as such a text means "no date", not a
// wrong one.
bool IsEmptyDateText(const QString& text)
{
    for (QChar c : text)
        if (c != u' ' && c != DateSeparator() && c != u'-' && c != u'.' && c != u'/')
            return false;
    return true;
}

// Stops at the first problem and returns its message with the field to correct. Results gather in
// a local record and reach rec only when everything has passed, so a refusal leaves rec untouched;
// rec may be null when only the check is wanted. The amount texts in t are rewritten as they pass,
// even if a later check fails.
TOrderCheck CheckOrder(TOrderTexts* t, QChar sep, TOrderRecord* rec)
{
    struct DateCheck {
        const QString* text;
        const char* message;
        TOrderField field;
        int* target;
    };
    TOrderRecord out;
    const DateCheck dates[] = {
        {&t->dateSince, "Niepoprawny format daty rozpoczęcia prac. Popraw pole", TOrderField::DateSince,
         &out.DATESINCE},
        {&t->dateTo, "Niepoprawny format daty zakończenia prac. Popraw pole", TOrderField::DateTo,
         &out.DATETO},
        {&t->orderDate, "Niepoprawny format daty zlecenia. Popraw pole", TOrderField::OrderDate,
         &out.ORDERDATE},
        {&t->deadline, "Niepoprawny format terminu zakończenia prac. Popraw pole", TOrderField::Deadline,
         &out.DEADLINE},
    };
    // The table's order decides which bad date is reported first. An empty date is accepted and
    // stored as code 0.
    for (const DateCheck& d : dates) {
        if (IsEmptyDateText(*d.text)) {
            *d.target = 0;
            continue;
        }
        if (!IsValidDateText(*d.text))
            return {false, QString::fromUtf8(d.message), d.field};
        *d.target = TextToDateCode(*d.text);
    }
    struct AmountCheck {
        QString* text;
        const char* message;
        TOrderField field;
        qint64* target;
    };
    const AmountCheck amounts[] = {
        {&t->netto, "Niepoprawna wartość netto. Popraw pole", TOrderField::Netto, &out.NETTO},
        {&t->vat, "Niepoprawna kwota VAT. Popraw pole", TOrderField::Vat, &out.VAT},
        {&t->brutto, "Niepoprawna wartość brutto. Popraw pole", TOrderField::Brutto, &out.BRUTTO},
    };
    for (const AmountCheck& a : amounts) {
        // A blank amount is taken as zero, and the text itself is changed so that the formatted
        // zero goes back to the caller.
        if (a.text->trimmed().isEmpty())
            *a.text = QStringLiteral("0");
        if (!ParseAmount(*a.text, a.target))
            return {false, QString::fromUtf8(a.message), a.field};
        *a.text = FormatAmount(*a.target, sep);
    }
    // Whole hundredths make this comparison exact: 100.00 + 23.00 is 10000 + 2300 = 12300, so a
    // gross of 122.99 (12299) is refused.
    if (out.NETTO + out.VAT != out.BRUTTO)
        return {false, QStringLiteral("Wprowadzone kwoty nie zgadzają się. Popraw pola"), TOrderField::Netto};
    if (rec) {
        rec->DATESINCE = out.DATESINCE;
        rec->DATETO = out.DATETO;
        rec->ORDERDATE = out.ORDERDATE;
        rec->DEADLINE = out.DEADLINE;
        rec->NETTO = out.NETTO;
        rec->VAT = out.VAT;
        rec->BRUTTO = out.BRUTTO;
    }
    return {};
}

// Works out the new filter without touching the list; the caller passes the result to setFilter.
// An unreadable date is an error when strict, and otherwise leaves that bound as it was while the
// other inputs still apply.
TOrderFilterResult ApplyOrderFilter(const TOrderFilter& current, const TOrderFilterInput& in, bool strict)
{
    TOrderFilterResult r;
    r.filter = current;
    struct Bound {
        const QString* text;
        int* target;
        int previous;
        TOrderFilterField field;
    };
    const Bound bounds[] = {{&in.dateFrom, &r.filter.dateFrom, current.dateFrom, TOrderFilterField::DateFrom},
                            {&in.dateTo, &r.filter.dateTo, current.dateTo, TOrderFilterField::DateTo}};
    for (const Bound& b : bounds) {
        if (IsEmptyDateText(*b.text)) {
            *b.target = 0;
        } else if (IsValidDateText(*b.text)) {
            *b.target = TextToDateCode(*b.text);
        } else if (strict) {
            r.ok = false;
            r.message = QStringLiteral("Niepoprawny format daty zlecenia. Popraw pole");
            r.field = b.field;
            // The first bound may already have been replaced when the second one fails, so the
            // whole earlier filter is put back.
            r.filter = current;
            return r;
        } else {
            *b.target = b.previous; // a date that is no date never becomes code 0
        }
    }
    // Any negative choice is brought to -1, meaning no condition; 0 is kept and does filter.
    r.filter.kind = in.kind < 0 ? -1 : in.kind;
    r.filter.firm = in.firm < 0 ? -1 : in.firm;
    return r;
}

TOrdersRegister::TOrdersRegister(TmyDataBase& db) : m_db(db) {}

void TOrdersRegister::RegisterLists(TmyDataBase& db)
{
    db.RegisterListQuery(kList, ordersQuery());
}

TDataSet* TOrdersRegister::list() const
{
    return m_db.dataSet(kList);
}

TOrderFilter TOrdersRegister::filter() const
{
    // the data module's slots are the state: clearing them (at every log-in) clears the filter
    TOrderFilter f;
    const TSlottedList* s = m_db.slottedList(kList);
    const TDataSet* ds = list();
    if (!s || !ds)
        return f;
    int* targets[4] = {&f.dateFrom, &f.dateTo, &f.kind, &f.firm};
    // A parameter counts only while its slot holds a condition, because setFilter also stores
    // values for slots it switches off.
    for (int i = 0; i < 4; ++i)
        if (!s->filters.value(i).isEmpty())
            *targets[i] = ds->param(QLatin1String(kFilterSlots[i].param)).toInt();
    return f;
}

void TOrdersRegister::setFilter(const TOrderFilter& f)
{
    TDataSet* ds = list();
    const int values[4] = {f.dateFrom, f.dateTo, f.kind, f.firm};
    // Dates are unset at 0 but keys at a negative value, so the two pairs need different tests. An
    // unset entry writes an empty line into its slot, which removes the condition.
    const bool set[4] = {f.dateFrom != 0, f.dateTo != 0, f.kind >= 0, f.firm >= 0};
    for (int i = 0; i < 4; ++i) {
        m_db.SetFilterLine(kList, i, set[i] ? QLatin1String(kFilterSlots[i].condition) : QString());
        ds->setParam(QLatin1String(kFilterSlots[i].param), values[i]);
    }
}

bool TOrdersRegister::Refresh()
{
    return m_db.OpenSlottedList(kList, kListCode);
}

QString TOrdersRegister::sortColumn() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return s ? s->sortColumns : QString();
}

bool TOrdersRegister::sortAscending() const
{
    const TSlottedList* s = m_db.slottedList(kList);
    return !s || s->ascending;
}

bool TOrdersRegister::SortByTitle(const QString& field)
{
    // The click is applied to the sort now in force, so the new column and direction depend on the
    // previous ones; the result is stored before the list is reopened.
    TSortState sort{sortColumn(), sortAscending()};
    sort.ClickTitle(field);
    m_db.SetSort(kList, sort.column, sort.ascending);
    return Refresh();
}

bool TOrdersRegister::ReloadLookups()
{
    bool ok = true;
    // The call stands left of && so that the second dictionary is still opened after the first one
    // fails.
    for (const char* kind : {"ORDER", "FIRMS"})
        ok = m_db.OpenList(m_db.dictionaryList(QLatin1String(kind)), 36) && ok;
    return ok;
}

QStringList TOrdersRegister::VatRates()
{
    QStringList items;
    m_db.FillVatRates(&items);
    return items;
}

TOrderRecord TOrdersRegister::CurrentRecord() const
{
    const TDataSet* ds = list();
    return ds ? TOrderRecord::FromRow(*ds, ds->RecNo()) : TOrderRecord();
}

bool TOrdersRegister::Add(TOrderDialog& dialog, bool copy)
{
    // a copy keeps the number: equal numbers are allowed
    TOrderRecord rec = copy ? CurrentRecord() : TOrderRecord();
    // A copied record must not carry the source's key; -1 marks it as not yet stored.
    rec.IDORDER = -1;
    ReloadLookups();
    if (!dialog.Execute(&rec))
        return false;
    // The key is taken only after the dialog is accepted, so cancelling uses none up.
    const int key = m_db.GetKey(TKeyFamily::Orders);
    if (key < 0) {
        ReportError(QStringLiteral("Nie udało się pobrać nowego klucza dla tabeli Orders"), kInsertCode);
        return false;
    }
    QVariantMap params = rec.Params();
    params.insert(QStringLiteral("IDORDER"), key);
    const QString sql = m_db.statementTemplate(kTemplate)->InsertSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kInsertCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Refresh();
    // The new row's place depends on the sort, so it is sought by key after the reopening.
    WalkToKey(*list(), QStringLiteral("IDORDER"), key);
    return true;
}

bool TOrdersRegister::Edit(TOrderDialog& dialog)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    TOrderRecord rec = CurrentRecord();
    // Held from before the dialog, so the update addresses the original row whatever the dialog
    // does to the record.
    const int key = rec.IDORDER;
    ReloadLookups();
    if (!dialog.Execute(&rec))
        return false;
    QVariantMap params = rec.Params();
    params.insert(QStringLiteral("KEYIDORDER"), key);
    const QString sql = m_db.statementTemplate(kTemplate)->UpdateSQL;
    try {
        if (!RunUnitOfWork(m_db, TUnitRole::Write, kUpdateCode, [&](TUnit& u) {
                // No affected row means the order no longer exists; throwing leaves the unit of
                // work instead of reporting a saved edit.
                if (u.execute(sql, params).rowsAffected() == 0)
                    throw TRowGone();
            }))
            return false;
    } catch (const TRowGone&) {
        ShowInfo(QStringLiteral("Uwaga"),
                 QStringLiteral("Pozycja została w międzyczasie usunięta przez innego użytkownika."));
        Refresh();
        return false;
    }
    Refresh();
    WalkToKey(*list(), QStringLiteral("IDORDER"), key);
    return true;
}

// Deletes at once, with no question asked here. Affected rows are not counted, so an order already
// gone still ends in a refreshed list and true.
bool TOrdersRegister::DeleteCurrent()
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    const QVariantMap params{{QStringLiteral("KEYIDORDER"), CurrentRecord().IDORDER}};
    const QString sql = m_db.statementTemplate(kTemplate)->DeleteSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kDeleteCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Refresh();
    return true;
}
