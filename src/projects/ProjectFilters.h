#pragma once
// The tree filter of "Ustawienia filtrów i sortowania": twelve hide flags and the
// project order, kept in [FILTERS] of the workstation INI file.
#include "ProjectTree.h"

class IniFile;

struct TProjectFilterState {
    TTreeStatusFilter filter;
    int sort = 0; // 0 "brak" .. 4 "terminu wykonania"
    bool operator==(const TProjectFilterState&) const = default;
};

// The [FILTERS] key of a level (0..2) and status (1..4): pPrzygot ... tAnulowane.
QString FilterKey(int level, int status);
TProjectFilterState ReadProjectFilters(const IniFile& ini);
void WriteProjectFilters(IniFile& ini, const TProjectFilterState& s);
// Gives a tree the flags and the order; true when any flag is set (the
// "Filtr aktywny " label shows then).
bool ApplyTreeFilters(TProjectTree& tree, const TProjectFilterState& s);
