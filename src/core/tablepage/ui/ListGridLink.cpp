/*
 * Two signal connections and a guard flag tie the grid's selection to the cursor's record number,
 * in both directions.
 */
#include "ListGridLink.h"

#include "TableSearch.h"

#include <QTableView>

TListGridLink::TListGridLink(QTableView* grid, TRowCursor* list) : QObject(grid), m_grid(grid), m_list(list)
{
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_moving && current.isValid())
                    m_list->SetRecNo(current.row());
            });
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &TListGridLink::showCurrentRow);
}

void TListGridLink::showCurrentRow()
{
    QAbstractItemModel* model = m_grid->model();
    const int row = m_list->RecNo();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    const QModelIndex cur = m_grid->currentIndex();
    // While this is true the currentRowChanged handler ignores the change made here, so the list
    // is not told to move to the row it already holds.
    m_moving = true;
    const QModelIndex target = model->index(row, cur.isValid() ? cur.column() : 0);
    m_grid->setCurrentIndex(target);
    m_grid->scrollTo(target);
    m_moving = false;
}
