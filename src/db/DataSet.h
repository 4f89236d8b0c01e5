#pragma once
// List datasets: a query whose text is a fixed list of lines (some of them slots for
// filters and the sort), read at once into a cached row set with a current row, and
// a table model for the grids.
#include "FbClient.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class TDataSetModel;

// How a column is shown in a grid.
enum class TDisplayKind {
    Plain,
    DateCode,     // yyyymmdd -> day, separator, month, separator, year; not eight digits -> empty
    TimeCode,     // hhnn -> "hh:nn", zero-padded to four digits
    DateTimeCode, // this column a date code, the paired column its time code; date 0 -> empty
    Money,        // "0.00"
    ElementLevel, // 0 "Projekt", 1 "Grupa zadań", 2 "Zadanie"
    Custom,       // a function of the row
};

class TDataSet
{
public:
    TDataSet(TDbConnection* db, TDbTransaction* tr, QString name);
    ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    QString Name() const { return m_name; }
    TDbTransaction* transaction() const { return m_tr; }
    void setTransaction(TDbTransaction* tr) { m_tr = tr; }

    // The query as lines; slots are replaced by line number (counted from 0).
    QStringList SQL;
    void setSQLText(const QString& text) { SQL = text.split(u'\n'); }
    QString SQLText() const { return SQL.join(u'\n'); }
    void setLine(int line, const QString& text); // grows the list with empty lines when needed

    // Parameters kept by name and applied at every Open.
    void setParam(const QString& name, const QVariant& value) { m_params.insert(name.toUpper(), value); }
    void clearParams() { m_params.clear(); }
    QVariant param(const QString& name) const { return m_params.value(name.toUpper()); }

    // Reads every row. Starts the transaction when it is not active.
    void Open();
    void Close();
    bool Active() const { return m_active; }
    // Runs the query and hands every row to fn as it is fetched, keeping none (the
    // dataset stays closed): for a caller that converts the rows into its own
    // structures. Starts the transaction when it is not active.
    void ForEachRow(const std::function<void(const TDbStatement&)>& fn);
    // The names (upper case) of the result columns that hold text, from preparing the
    // query as it stands, without running it. Raises TDbError.
    QStringList TextColumns();
    // How many times the query ran (Open and ForEachRow), failed runs included.
    int Executions() const { return m_executions; }

    int RecordCount() const { return m_rowCount; }
    bool IsEmpty() const { return m_rowCount == 0; }
    int FieldCount() const { return int(m_columns.size()); }
    QStringList FieldNames() const { return m_columns; }
    int FieldIndex(const QString& name) const; // -1 when unknown

    // Current row (-1 when empty or closed).
    int RecNo() const { return m_current; }
    void SetRecNo(int row);
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    QVariant FieldByName(const QString& name) const; // of the current row; raises on an unknown name
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const;

    // Moves to the first row whose column equals the value (texts compared exactly,
    // numbers by value). False and the current row unchanged when none matches.
    bool Locate(const QString& column, const QVariant& value);

    // Display conversions (kept across Open/Close).
    void setDisplayKind(const QString& column, TDisplayKind kind, const QString& pairedColumn = QString());
    void setDisplayFunction(const QString& column, std::function<QString(const TDataSet&, int row)> fn);
    void clearDisplayKinds();
    bool hasDisplayKind(const QString& column) const { return m_display.contains(column.toUpper()); }
    QString displayText(int row, int column) const;
    void setCaption(const QString& column, const QString& caption)
    {
        m_captions.insert(column.toUpper(), caption);
    }
    QString caption(int column) const;

    TDataSetModel* model();

private:
    friend class TDataSetModel;
    struct Display {
        TDisplayKind kind = TDisplayKind::Plain;
        QString paired;
        std::function<QString(const TDataSet&, int)> fn;
    };
    TDbConnection* m_db;
    TDbTransaction* m_tr;
    QString m_name;
    QHash<QString, QVariant> m_params;
    QStringList m_columns;
    QVector<QVariant> m_data;  // row-major
    QVector<QVariant> m_spare; // the cells of the last closed run, emptied, capacity kept
    int m_rowCount = 0;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_active = false;
    int m_executions = 0;
    QHash<QString, Display> m_display;
    QHash<QString, QString> m_captions;
    QVector<Display> m_columnDisplay; // resolved at Open
    QVector<int> m_pairedIndex;
    TDataSetModel* m_model = nullptr;
    void resolveDisplays();
    // Counts the run, starts the transaction when needed, gives st the text and the parameters.
    void prepareRun(TDbStatement& st);
};

// The grid's view of a dataset: DisplayRole gives the converted text, EditRole and
// Qt::UserRole the stored value. Reset whenever the dataset opens or closes.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet* ds, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    friend class TDataSet;
    void aboutToChange() { beginResetModel(); }
    void changed() { endResetModel(); }
    TDataSet* m_ds;
};

// "Projekt", "Grupa zadań", "Zadanie" for the element levels 0, 1, 2.
QString ElementLevelText(int level);
// The money format "0.00".
QString MoneyText(const QVariant& value);
