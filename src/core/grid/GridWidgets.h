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

// Everything above for one list grid of the main window.
void SetupListGrid(QTableView* grid);
