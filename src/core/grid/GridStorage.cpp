/*
 * Saves and restores grid column widths as comma-separated text in an INI section. Register pairs
 * a name with a grid adapter and notes the widths of that moment; Load, Save and RestoreDefaults
 * then walk the same list of layouts. Load covers only grids registered before it, and Register
 * must see the design widths, so it has to come before Load.
 */
#include "GridStorage.h"

#include "IniFile.h"

TQBGridStorage::TQBGridStorage(const QString& iniPath) : m_iniPath(iniPath) {}

void TQBGridStorage::Register(const QString& name, std::unique_ptr<TGridColumns> grid)
{
    auto* layout = new TGridLayout;
    layout->name = name;
    // Only the first 40 widths are noted: in a grid of 50 columns, the last 10 have no default to
    // return to.
    const int n = std::min(grid->columnCount(), int(TGridLayout::kDefaultSlots));
    for (int i = 0; i < n; ++i)
        layout->defaults[i] = grid->columnWidth(i);
    // Moved only after the loop, which still reads the widths through grid.
    layout->grid = std::move(grid);
    Add(layout);
}

QString TQBGridStorage::WidthsText(const TGridColumns& grid)
{
    QStringList parts;
    for (int i = 0; i < grid.columnCount(); ++i)
        parts << QString::number(grid.columnWidth(i));
    return parts.join(u',');
}

bool TQBGridStorage::ParseWidths(const QString& value, int columnCount, QList<int>* widths)
{
    const QStringList parts = value.split(u',');
    // The count must match exactly, so "120,80" is refused for three columns and no width lands on
    // the wrong column.
    if (parts.size() != columnCount)
        return false;
    QList<int> result;
    for (const QString& p : parts) {
        bool ok = false;
        const int w = p.trimmed().toInt(&ok);
        // An empty part fails too, as in "120,,200", while spaces around a number are accepted.
        // The caller's list is filled only after all parts have passed.
        if (!ok)
            return false;
        result << w;
    }
    *widths = result;
    return true;
}

void TQBGridStorage::Load()
{
    // A fresh read of the file: other parts of the program write it too.
    const IniFile ini(m_iniPath);
    for (TGridLayout* layout : std::as_const(m_items)) {
        const QString value = ini.readString(QLatin1String(kSection), layout->name);
        // A grid without a stored value keeps the widths it has.
        if (value.isEmpty())
            continue;
        QList<int> widths;
        if (!ParseWidths(value, layout->grid->columnCount(), &widths))
            continue;
        for (int i = 0; i < widths.size(); ++i)
            layout->grid->setColumnWidth(i, widths[i]);
    }
}

bool TQBGridStorage::Save()
{
    IniFile ini(m_iniPath);
    // The writes up to endUpdate are gathered into one, whose success is the result of Save.
    ini.beginUpdate();
    for (const TGridLayout* layout : std::as_const(m_items))
        ini.writeString(QLatin1String(kSection), layout->name, WidthsText(*layout->grid));
    return ini.endUpdate();
}

void TQBGridStorage::RestoreDefaults()
{
    for (TGridLayout* layout : std::as_const(m_items)) {
        const int n = std::min(layout->grid->columnCount(), int(TGridLayout::kDefaultSlots));
        for (int i = 0; i < n; ++i)
            if (layout->defaults[i] != 0)
                layout->grid->setColumnWidth(i, layout->defaults[i]);
    }
}

QStringList TQBGridStorage::RegistrationOrder()
{
    // Each name is also the grid's key in the INI file: after a renaming, widths saved under the
    // old name are no longer found.
    return {QStringLiteral("reservationGridfFindReservation"),
            QStringLiteral("osobowaGrid"),
            QStringLiteral("globalSchedulerGrid"),
            QStringLiteral("notesGrid"),
            QStringLiteral("meetGrid"),
            QStringLiteral("schedulerGrid"),
            QStringLiteral("progressGrid"),
            QStringLiteral("problemsGrid"),
            QStringLiteral("membersGrid"),
            QStringLiteral("rcpGrid"),
            QStringLiteral("reservationGrid"),
            QStringLiteral("ordersGrid"),
            QStringLiteral("archiwumGrid"),
            QStringLiteral("todoGrid")};
}
