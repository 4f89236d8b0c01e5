/*
 * Connects QTableView grids to the width store and gives them a fixed column order and row-wise
 * wheel handling. The adapter returned by GridColumnsOf is the store's only way to the view.
 * SetupListGrid adds the two behaviours and does not register the grid for width storage.
 */
#include "GridWidgets.h"

#include "ui/MessageForms.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QWheelEvent>

namespace
{

class TableViewColumns : public TGridColumns
{
public:
    explicit TableViewColumns(QTableView* grid) : m_grid(grid) {}
    int columnCount() const override
    {
        // A view without a model counts as having no columns, so no widths are read or set for it.
        return m_grid && m_grid->model() ? m_grid->model()->columnCount() : 0;
    }
    int columnWidth(int column) const override { return m_grid ? m_grid->columnWidth(column) : 0; }
    void setColumnWidth(int column, int width) override
    {
        if (m_grid)
            m_grid->setColumnWidth(column, width);
    }

private:
    // QPointer turns null when the view is destroyed; the methods above then report 0 or do
    // nothing.
    QPointer<QTableView> m_grid;
};

class WheelFilter : public QObject
{
public:
    // The grid is the filter's parent and deletes it, so the bare m_grid pointer does not outlive
    // the view.
    WheelFilter(QTableView* grid) : QObject(grid), m_grid(grid) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        GridMouseWheel(m_grid, static_cast<QWheelEvent*>(event));
        return true; // outside the grid the message is dropped, inside it is handled
    }

private:
    QTableView* m_grid;
};

} // namespace

std::unique_ptr<TGridColumns> GridColumnsOf(QTableView* grid)
{
    return std::make_unique<TableViewColumns>(grid);
}

void KeepColumnOrder(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsMovable(true);
    QObject::connect(header, &QHeaderView::sectionMoved, header, [header](int, int oldVisual, int newVisual) {
        // moveSection emits sectionMoved itself; unblocked, this handler would call itself without
        // end. A drag from 1 to 3 is undone by moving 3 to 1.
        const QSignalBlocker block(header);
        header->moveSection(newVisual, oldVisual);
    });
}

void InstallGridWheel(QTableView* grid)
{
    // Wheel events of a scroll area arrive at its viewport, not at the view itself.
    grid->viewport()->installEventFilter(new WheelFilter(grid));
}

void SetupListGrid(QTableView* grid)
{
    KeepColumnOrder(grid);
    InstallGridWheel(grid);
}
