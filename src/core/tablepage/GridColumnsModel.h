#pragma once
// The columns a list grid shows of its dataset: which fields, in which order, under
// which titles. The title of the sort column is drawn white, the others black.
#include <QAbstractTableModel>
#include <QList>
#include <QString>

class TDataSet;

struct TGridColumn {
    QString field;
    QString title;
};

class TGridColumnsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TGridColumnsModel(TDataSet* ds, QList<TGridColumn> columns, QObject* parent = nullptr);

    TDataSet* dataSet() const { return m_ds; }
    const QList<TGridColumn>& columns() const { return m_columns; }
    void setColumns(QList<TGridColumn> columns);
    QString fieldOf(int column) const;
    void setSortColumn(const QString& field);
    QString sortColumn() const { return m_sortColumn; }
    // The title colours (QColor values, given by the window layer): black for the
    // titles, white for the sort column's, which gets a dark background to stay legible.
    void setTitleForegrounds(const QVariant& normal, const QVariant& sorted,
                             const QVariant& sortedBackground = {})
    {
        m_normalTitle = normal;
        m_sortedTitle = sorted;
        m_sortedBackground = sortedBackground;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resolve();
    TDataSet* m_ds;
    QList<TGridColumn> m_columns;
    QList<int> m_sourceColumns; // field index in the dataset, -1 when missing
    QString m_sortColumn;
    QVariant m_normalTitle;
    QVariant m_sortedTitle;
    QVariant m_sortedBackground;
};
