/*
 * Ties each node-level record kind to one fixed SQL condition and switches it by filling or
 * emptying slot 0 of the kind's list, which is also the only place the state is kept.
 */
#include "RecordFilters.h"

#include "DataBase.h"

namespace
{
using K = TRecordKind;
const TRecordFilterDef kFilters[] = {
    {K::Notes, "notesFilter", "Ukryj notatki przeczytane", "AND DONE=\"N\""},
    // a term's flag means "active": hiding the inactive ones keeps "T"
    {K::Terms, "termsFilter", "Ukryj terminy nieaktywne", "AND DONE=\"T\""},
    {K::Meetings, "meetFilter", "Ukryj spotkania, które już się odbyły", "AND DONE=\"N\""},
    {K::Problems, "problemsFilter", "Ukryj rozwiązane problemy", "AND SOLVED=\"N\""},
    {K::Progress, "progressFilter", "Ukryj etapy osiągnięte", "AND REACHED=\"N\""},
};
} // namespace

const TRecordFilterDef* RecordFilterDef(TRecordKind kind)
{
    for (const TRecordFilterDef& f : kFilters)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

bool RecordFilterOn(TmyDataBase& db, TRecordKind kind)
{
    const TSlottedList* s = db.slottedList(QLatin1String(KindInfo(kind).list));
    // Any text in the slot counts as on; it is not compared with the clause. Members have no
    // definition and so always answer false.
    return RecordFilterDef(kind) && s && !s->filters.value(0).isEmpty();
}

void SetRecordFilter(TmyDataBase& db, TRecordKind kind, bool on)
{
    if (const TRecordFilterDef* f = RecordFilterDef(kind))
        db.SetFilterLine(QLatin1String(KindInfo(kind).list), 0, on ? QLatin1String(f->clause) : QString());
}
