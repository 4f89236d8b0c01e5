#pragma once
// TQBGridStorage keeps the column widths of the main window's list grids in
// plenmark.ini, section [DBGRID]: one key per registered grid (its registration
// name), the widths of all its columns joined by "," ("120,80,200").
//
//   TQBGridStorage store(PlenmarkIniPath());
//   store.Register("osobowaGrid", GridColumnsOf(osobowaGrid)); // in the stated order
//   store.Load();            // once, after every grid is registered
//   ...
//   store.RestoreDefaults(); // "Przywróć domyślne szerokości tabel"
//   store.Save();            // when the main window closes
//
// The store itself needs no widgets: a grid is reached through TGridColumns
// (GridWidgets.h adapts a QTableView).
#include "Containers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The column widths of one grid.
class TGridColumns
{
public:
    virtual ~TGridColumns() = default;
    virtual int columnCount() const = 0;
    virtual int columnWidth(int column) const = 0;
    virtual void setColumnWidth(int column, int width) = 0;
};

// One registered grid with the widths it had at registration.
struct TGridLayout {
    static constexpr int kDefaultSlots = 40;
    QString name;
    std::unique_ptr<TGridColumns> grid;
    int defaults[kDefaultSlots] = {}; // 0 beyond the grid's columns
};

class TQBGridStorage : public TQBObjectList<TGridLayout>
{
public:
    static constexpr const char* kSection = "DBGRID";

    explicit TQBGridStorage(const QString& iniPath);

    const QString& iniPath() const { return m_iniPath; }

    // Records the grid's current widths as its defaults; takes the adapter over.
    void Register(const QString& name, std::unique_ptr<TGridColumns> grid);
    // Applies the stored widths; a value whose count differs from the grid's
    // columns, or that holds a part that is not a whole number, is ignored.
    void Load();
    // Writes the current widths of every grid (one write of the INI file).
    bool Save();
    // Gives every grid its widths of registration (not saved until Save).
    void RestoreDefaults();

    // The stored text of a grid's widths ("120,80,200").
    static QString WidthsText(const TGridColumns& grid);
    // Parses a stored value for a grid of columnCount columns; false when it does not fit.
    static bool ParseWidths(const QString& value, int columnCount, QList<int>* widths);

    // The registration names the main window uses, in their order of registration.
    static QStringList RegistrationOrder();

private:
    QString m_iniPath;
};
