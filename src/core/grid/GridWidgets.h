#pragma once
// What every list grid of the main window shares: its widths in TQBGridStorage,
// a column order the user cannot change, and the mouse wheel moving the current
// row by whole rows.
#include "GridStorage.h"

#include <QObject>

#include <memory>

class QTableView;

// TGridColumns over a QTableView (the view must outlive the store's use of it).
std::unique_ptr<TGridColumns> GridColumnsOf(QTableView* grid);

// A dragged column title goes back at once: the grid keeps its design order.
void KeepColumnOrder(QTableView* grid);

// Takes over the grid's wheel events: one notch moves the current row by one,
// away from the user to earlier rows; outside the grid the wheel does nothing.
void InstallGridWheel(QTableView* grid);

// The name column takes the width the other columns leave free: never less than
// its own width (the design's, the stored or the user's), which is also the width
// the layout store reads and writes for it, so a stored layout does not depend on
// the window's size.
void GiveSpareWidthTo(QTableView* grid, int nameColumn);

// Everything above for one list grid of the main window; nameColumn < 0: none.
void SetupListGrid(QTableView* grid, int nameColumn = -1);
