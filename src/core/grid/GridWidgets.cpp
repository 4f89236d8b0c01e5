/*
 * Adapts table views for the width store and adds the behaviour that the list grids share. The
 * helpers are attached as child objects, event filters and signal connections, so they go when the
 * grid goes. The width adapter and the name-column filler work together: the store sees the
 * filler's base width, while the screen may show a wider column.
 */
#include "GridWidgets.h"

#include "ui/MessageForms.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>

namespace
{

// Widens the name column to the free width of the viewport whenever the grid or
// another column changes size; a width set by the user or the store is its base.
class NameColumnFiller : public QObject
{
public:
    // The present width becomes the base, so give the columns their design widths first.
    // Stretching of the last section is switched off because it would claim the same free space.
    NameColumnFiller(QTableView* grid, int column)
        : QObject(grid), m_grid(grid), m_column(column), m_base(grid->columnWidth(column))
    {
        setObjectName(QStringLiteral("nameColumnFiller"));
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->viewport()->installEventFilter(this);
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int logical, int, int size) {
                    // fill() resizes the column and lands here again; without this guard the
                    // widened size would become the new base and the column could not shrink with
                    // the window.
                    if (m_filling)
                        return;
                    if (logical == m_column)
                        m_base = size;
                    fill();
                });
    }
    int column() const { return m_column; }
    int base() const { return m_base; }
    void setBase(int width)
    {
        m_base = width;
        fill();
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fill();
        return false;
    }

private:
    void fill()
    {
        QHeaderView* header = m_grid->horizontalHeader();
        int others = 0;
        for (int c = 0; c < header->count(); ++c)
            if (c != m_column && !header->isSectionHidden(c))
                others += header->sectionSize(c);
        // With a viewport of 800 and other columns of 500, a base of 200 gives 300; with others of
        // 700 it stays 200.
        const int width = std::max(m_base, m_grid->viewport()->width() - others);
        if (header->sectionSize(m_column) == width)
            return;
        m_filling = true;
        m_grid->setColumnWidth(m_column, width);
        m_filling = false;
    }

    QTableView* m_grid;
    int m_column;
    int m_base;
    bool m_filling = false;
};

// Searches by the object name set in the constructor, so keep both texts equal. Returns null for a
// null grid or one without a filler.
NameColumnFiller* fillerOf(const QTableView* grid)
{
    return grid ? grid->findChild<NameColumnFiller*>(QStringLiteral("nameColumnFiller"),
                                                     Qt::FindDirectChildrenOnly)
                : nullptr;
}

class TableViewColumns : public TGridColumns
{
public:
    explicit TableViewColumns(QTableView* grid) : m_grid(grid) {}
    int columnCount() const override
    {
        return m_grid && m_grid->model() ? m_grid->model()->columnCount() : 0;
    }
    int columnWidth(int column) const override
    {
        // A column of base 200 drawn at 300 is reported as 200.
        if (NameColumnFiller* f = fillerOf(m_grid); f && f->column() == column)
            return f->base();
        return m_grid ? m_grid->columnWidth(column) : 0;
    }
    void setColumnWidth(int column, int width) override
    {
        if (NameColumnFiller* f = fillerOf(m_grid); f && f->column() == column)
            f->setBase(width);
        else if (m_grid)
            m_grid->setColumnWidth(column, width);
    }

private:
    // Turns null when the view is destroyed; the adapter then reports 0 columns and ignores new
    // widths.
    QPointer<QTableView> m_grid;
};

class WheelFilter : public QObject
{
public:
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
        // moveSection emits sectionMoved too, so without the block the handler would call itself.
        // A drag from 1 to 3 is answered by a move from 3 to 1.
        const QSignalBlocker block(header);
        header->moveSection(newVisual, oldVisual);
    });
}

void InstallGridWheel(QTableView* grid)
{
    grid->viewport()->installEventFilter(new WheelFilter(grid));
}

void GiveSpareWidthTo(QTableView* grid, int nameColumn)
{
    // A second filler would compete for the same column, so a repeated call does nothing. The grid
    // owns the new object as its parent.
    if (nameColumn >= 0 && !fillerOf(grid))
        new NameColumnFiller(grid, nameColumn);
}

void SetupListGrid(QTableView* grid, int nameColumn)
{
    KeepColumnOrder(grid);
    InstallGridWheel(grid);
    GiveSpareWidthTo(grid, nameColumn);
}
