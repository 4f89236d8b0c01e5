#pragma once
#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TRateTable;

// What the grid `waluty` shows: data row k (model row k-1) is rate position k,
// columns name, code, multiplier, buying rate, selling rate. The header row is
// the view's header.
class TRateGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 5;
    explicit TRateGridModel(QObject* parent = nullptr);

    static const QStringList& HeaderTexts();
    // The grid before any table: one empty row.
    void ShowEmpty();
    // Exactly the rows of the table (none for a table without positions).
    void Fill(const TRateTable& table);

    QString cell(int row, int column) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows first..last (model rows), cells joined by tabs, lines by "\n".
    QString CopyText(int first, int last) const;
    // The same rows as an HTML table, for programs that paste rich text.
    QString CopyHtml(int first, int last) const;
    // Every row: five quoted cells separated by commas, CR LF after each line,
    // no header line; Windows-1250 like the other CSV files of the system.
    QByteArray CsvBytes() const;

private:
    QList<QStringList> m_rows;
};

// false with the system's message when the file cannot be created or written;
// an existing file is replaced only when the new one is complete.
bool WriteCsvFile(const QString& path, const QByteArray& bytes, QString* error);
