/*
 * Carries the tree's hide flags and project order between the INI file and a tree; reading and
 * writing share FilterKey, so their keys stay the same.
 */
#include "ProjectFilters.h"
#include "IniFile.h"

namespace
{
const QString kSection = QStringLiteral("FILTERS");
}

QString FilterKey(int level, int status)
{
    static const char* const prefixes[] = {"p", "m", "t"};
    static const char* const states[] = {"Przygot", "Aktywne", "Zamkniete", "Anulowane"};
    // Status counts from 1 and level from 0, so level 1 with status 3 gives mZamkniete; callers
    // must stay within 0..2 and 1..4.
    return QLatin1String(prefixes[level]) + QLatin1String(states[status - 1]);
}

TProjectFilterState ReadProjectFilters(const IniFile& ini)
{
    TProjectFilterState s;
    for (int level = 0; level < 3; ++level)
        for (int status = 1; status <= 4; ++status)
            s.filter.set(level, status, ini.readBool(kSection, FilterKey(level, status), false));
    s.sort = ini.readInteger(kSection, QStringLiteral("pSort"), 0);
    if (s.sort < 0 || s.sort > 4)
        s.sort = 0;
    return s;
}

void WriteProjectFilters(IniFile& ini, const TProjectFilterState& s)
{
    ini.beginUpdate();
    for (int level = 0; level < 3; ++level)
        for (int status = 1; status <= 4; ++status)
            ini.writeBool(kSection, FilterKey(level, status), s.filter.hidden(level, status));
    ini.writeInteger(kSection, QStringLiteral("pSort"), s.sort);
    ini.endUpdate();
}

bool ApplyTreeFilters(TProjectTree& tree, const TProjectFilterState& s)
{
    // Nodes already built stay as they are; the flags take effect at the next build.
    tree.setStatusFilter(s.filter);
    tree.setSortChoice(s.sort);
    return s.filter.any();
}
