/*
 * Presents chosen fields of a data set as table columns with their own titles and order. The
 * columns name fields; resolve turns the names into the data set's column numbers, which data then
 * uses for each cell. Those numbers go stale when the data set or the column list changes, so
 * resolve runs again inside each model reset.
 */
#include "GridColumnsModel.h"

#include "DataSet.h"

TGridColumnsModel::TGridColumnsModel(TDataSet* ds, QList<TGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(std::move(columns))
{
    TDataSetModel* source = ds->model();
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The numbers are renewed before endResetModel, because views read the model again as soon as
    // the reset ends. The matching beginResetModel was called when the data set announced its own
    // reset.
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        resolve();
        endResetModel();
    });
    // The data set may be open already, in which case no reset comes to trigger this.
    resolve();
}

void TGridColumnsModel::resolve()
{
    m_sourceColumns.clear();
    // A closed data set gives -1 for each column, and data returns nothing for negative numbers.
    // The list always keeps one entry per column, in the same order as m_columns.
    for (const TGridColumn& c : std::as_const(m_columns))
        m_sourceColumns << (m_ds->Active() ? m_ds->FieldIndex(c.field) : -1);
}

void TGridColumnsModel::setColumns(QList<TGridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    resolve();
    endResetModel();
}

QString TGridColumnsModel::fieldOf(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
}

void TGridColumnsModel::setSortColumn(const QString& field)
{
    m_sortColumn = field;
    // Without columns the range would run from 0 to -1, which is not valid for the signal. Only
    // the headers are refreshed; the rows are not sorted here.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int TGridColumnsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells in a table have no child rows.
    return parent.isValid() || !m_ds->Active() ? 0 : m_ds->RecordCount();
}

int TGridColumnsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TGridColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_sourceColumns.size())
        return QVariant();
    const int source = m_sourceColumns.at(index.column());
    if (source < 0)
        return QVariant();
    // Display gets the data set's formatted text, while the edit and user roles get the value
    // itself.
    if (role == Qt::DisplayRole)
        return m_ds->displayText(index.row(), source);
    if (role == Qt::EditRole || role == Qt::UserRole)
        return m_ds->value(index.row(), source);
    return QVariant();
}

QVariant TGridColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers show numbers from 1: section 0 reads "1".
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    // An empty sort field means no sorted column; without that test a column with an empty field
    // name would be marked as sorted.
    const bool sorted = !m_sortColumn.isEmpty() && m_columns.at(section).field == m_sortColumn;
    if (role == Qt::ForegroundRole)
        return sorted ? m_sortedTitle : m_normalTitle;
    if (role == Qt::BackgroundRole)
        return sorted ? m_sortedBackground : QVariant();
    return QVariant();
}
