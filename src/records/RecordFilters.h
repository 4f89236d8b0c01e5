#pragma once
// The filters of the five node-level record lists: one check box each that hides
// the done records by a fixed clause in the list's filter slot. The clauses live in
// the data module's slot only, so a log-in (which resets the slots) starts unfiltered
// and a change of element keeps them.
#include "RecordKinds.h"

class TmyDataBase;

struct TRecordFilterDef {
    TRecordKind kind;
    const char* page;    // the page of "Ustawienia filtra"
    const char* caption; // its check box
    const char* clause;  // dialect 1: double quotes delimit the text
};

// The filter of a kind; null for the members, which have none.
const TRecordFilterDef* RecordFilterDef(TRecordKind kind);

// Whether the kind's clause is in force.
bool RecordFilterOn(TmyDataBase& db, TRecordKind kind);
// Sets or clears the clause; the list shows it at its next refresh.
void SetRecordFilter(TmyDataBase& db, TRecordKind kind, bool on);
