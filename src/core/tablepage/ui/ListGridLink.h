#pragma once
// Keeps a grid's current row and its list's current row together: a row the
// user picks becomes the list's row, and after the list is re-read or moved by
// code, showCurrentRow() puts the grid on the list's row.
#include <QObject>

class QTableView;
class TRowCursor;

class TListGridLink : public QObject
{
    Q_OBJECT
public:
    // Call after the grid has its model; the cursor is not owned.
    TListGridLink(QTableView* grid, TRowCursor* list);
    void showCurrentRow();

private:
    QTableView* m_grid;
    TRowCursor* m_list;
    bool m_moving = false;
};
