/*
 * Runs a query through a statement, copies the fetched cells into one flat row-major array, and
 * serves them by row and column with a cursor on top. Open fills the columns, cells and row count,
 * then matches the display rules to the new columns and moves to the first row. Close empties all
 * that but keeps the parameters, rules and captions. The table model stores no cells and asks the
 * dataset on each call, so Open and Close must wrap their changes in its begin and end reset.
 */
#include "DataSet.h"
#include "DateUtils.h"

#include <cmath>

QString ElementLevelText(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("Projekt");
    case 1:
        return QStringLiteral("Grupa zadań");
    case 2:
        return QStringLiteral("Zadanie");
    default:
        return QString();
    }
}

// Null gives an empty text, and a value that does not convert to a number is shown as it stands:
// 12.5 becomes "12.50", "abc" stays "abc".
QString MoneyText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    return QString::number(x, 'f', 2);
}

TDataSet::TDataSet(TDbConnection* db, TDbTransaction* tr, QString name)
    : m_db(db), m_tr(tr), m_name(std::move(name))
{
}

TDataSet::~TDataSet()
{
    // The model is created without a parent, so the dataset owns it and no view may use it
    // afterwards.
    delete m_model;
}

void TDataSet::setLine(int line, const QString& text)
{
    while (SQL.size() <= line)
        SQL.append(QString());
    SQL[line] = text;
}

int TDataSet::FieldIndex(const QString& name) const
{
    // When two result columns share a name, the first one wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDataSet::Open()
{
    Close();
    // Close has ended its own reset by now, so this begins another, which both the normal path and
    // the catch block must end.
    if (m_model)
        m_model->aboutToChange();
    try {
        TDbStatement st(m_db, m_tr);
        prepareRun(st);
        st.prepare();
        const int n = st.columnCount();
        QStringList cols;
        for (int i = 0; i < n; ++i)
            cols << st.columnName(i);
        st.execute();
        // The previous run's cell array is reused: a refresh of a large list then
        // fills memory it already owns instead of growing a new array page by page.
        QVector<QVariant> data;
        data.swap(m_spare);
        data.clear();
        int rows = 0;
        while (st.fetch()) {
            for (int i = 0; i < n; ++i)
                data.append(st.value(i));
            ++rows;
        }
        // The members are filled only after the last fetch, so a failure midway leaves no partial
        // rows. The order matters: resolveDisplays reads m_columns, and First clamps against
        // m_rowCount.
        m_columns = cols;
        m_data = std::move(data);
        m_rowCount = rows;
        m_active = true;
        resolveDisplays();
        First();
    } catch (...) {
        // The model's reset is still open here, so the dataset is emptied before changed() makes
        // the views read it again; the caller then gets the original error.
        m_columns.clear();
        m_data.clear();
        m_spare = QVector<QVariant>();
        m_rowCount = 0;
        m_active = false;
        m_current = -1;
        if (m_model)
            m_model->changed();
        throw;
    }
    if (m_model)
        m_model->changed();
}

void TDataSet::ForEachRow(const std::function<void(const TDbStatement&)>& fn)
{
    // Close also empties the column list, so fn has to read its fields from the statement it is
    // given.
    Close();
    TDbStatement st(m_db, m_tr);
    prepareRun(st);
    st.execute();
    while (st.fetch())
        fn(st);
}

QStringList TDataSet::TextColumns()
{
    TDbStatement st(m_db, m_tr);
    // Parameters are not bound and the run is not counted, because the statement is only prepared.
    // A transaction started here is left active.
    if (!m_tr->isActive())
        m_tr->start();
    st.setSQL(SQLText());
    st.prepare();
    QStringList names;
    for (int i = 0; i < st.columnCount(); ++i)
        if (st.columnKind(i) == TColumnKind::Text)
            names << st.columnName(i).toUpper();
    return names;
}

void TDataSet::prepareRun(TDbStatement& st)
{
    // Counted before anything that can throw, which is how failed runs are included.
    ++m_executions;
    if (!m_tr->isActive())
        m_tr->start();
    st.setSQL(SQLText());
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        st.setParam(it.key(), it.value());
}

void TDataSet::Close()
{
    // Closing a dataset that is already closed does nothing, which spares the model a reset.
    if (!m_active && m_data.isEmpty())
        return;
    if (m_model)
        m_model->aboutToChange();
    m_active = false;
    // the cells go now; the array, emptied, is kept for the next Open
    m_data.clear();
    m_spare.swap(m_data);
    // The swap brought the older spare array back into m_data; dropping it leaves just one array
    // in reserve.
    m_data = QVector<QVariant>();
    m_columns.clear();
    m_rowCount = 0;
    m_current = -1;
    m_eof = m_bof = true;
    if (m_model)
        m_model->changed();
}

void TDataSet::SetRecNo(int row)
{
    if (m_rowCount == 0) {
        m_current = -1;
        m_eof = m_bof = true;
        return;
    }
    // Rows out of range are clamped: with 10 rows, 99 becomes 9 and -3 becomes 0. Both edge flags
    // are cleared even on the first or last row.
    m_current = qBound(0, row, m_rowCount - 1);
    m_eof = m_bof = false;
}

void TDataSet::First()
{
    SetRecNo(0);
}

void TDataSet::Last()
{
    SetRecNo(m_rowCount - 1);
}

void TDataSet::Next()
{
    // The cursor stays on the last row when the end is reached: with 3 rows, two calls after First
    // reach row 2 with Eof still false, and the third sets it. A loop on Eof therefore sees each
    // row once.
    if (m_rowCount == 0 || m_current >= m_rowCount - 1) {
        m_eof = true;
        return;
    }
    ++m_current;
    m_bof = false;
}

void TDataSet::Prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    --m_current;
    m_eof = false;
}

QVariant TDataSet::value(int row, int column) const
{
    // This check lets callers pass the -1 of an unknown field or an empty cursor and get an
    // invalid value back.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns.size())
        return QVariant();
    // With 5 columns, row 2 and column 3 give cell 2 * 5 + 3 = 13.
    return m_data[row * m_columns.size() + column];
}

QVariant TDataSet::value(int row, const QString& name) const
{
    return value(row, FieldIndex(name));
}

QVariant TDataSet::FieldByName(const QString& name) const
{
    // A closed dataset has no columns, so any name raises there; an open but empty one returns an
    // invalid value.
    const int c = FieldIndex(name);
    if (c < 0)
        throw TDbError(QStringLiteral("%1: nie znaleziono pola %2").arg(m_name, name), 0, 0);
    return value(m_current, c);
}

static bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null matches only null, not zero or an empty text.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const int ta = a.metaType().id(), tb = b.metaType().id();
    auto numeric = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
               t == QMetaType::UInt || t == QMetaType::Short;
    };
    // The tolerance absorbs binary rounding, so 0.1 + 0.2 equals 0.3.
    if (numeric(ta) && numeric(tb))
        return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
    if (numeric(ta) || numeric(tb)) {
        bool ok = false;
        // One side is a number and the other is not, so the other is parsed: " 12 " matches 12,
        // while "abc" matches no number.
        const double x = (numeric(ta) ? b : a).toString().trimmed().toDouble(&ok);
        return ok && std::fabs(x - (numeric(ta) ? a : b).toDouble()) < 1e-9;
    }
    return a.toString() == b.toString();
}

bool TDataSet::Locate(const QString& column, const QVariant& value)
{
    const int c = FieldIndex(column);
    if (c < 0)
        throw TDbError(QStringLiteral("%1: nie znaleziono pola %2").arg(m_name, column), 0, 0);
    // The scan starts at row 0 whatever the current row is, so repeating the call finds the same
    // row again.
    for (int r = 0; r < m_rowCount; ++r) {
        if (sameValue(m_data[r * m_columns.size() + c], value)) {
            SetRecNo(r);
            return true;
        }
    }
    return false;
}

void TDataSet::setDisplayKind(const QString& column, TDisplayKind kind, const QString& pairedColumn)
{
    Display d;
    d.kind = kind;
    d.paired = pairedColumn;
    m_display.insert(column.toUpper(), d);
    resolveDisplays();
}

void TDataSet::setDisplayFunction(const QString& column, std::function<QString(const TDataSet&, int)> fn)
{
    Display d;
    d.kind = TDisplayKind::Custom;
    d.fn = std::move(fn);
    m_display.insert(column.toUpper(), d);
    resolveDisplays();
}

void TDataSet::clearDisplayKinds()
{
    m_display.clear();
    resolveDisplays();
}

void TDataSet::resolveDisplays()
{
    // Rules keyed by upper-case name become arrays by column index, so displayText needs no name
    // lookup per cell. They are rebuilt when either the columns or the rules change; a paired
    // column that is not in the result stays -1.
    m_columnDisplay = QVector<Display>(m_columns.size());
    m_pairedIndex = QVector<int>(m_columns.size(), -1);
    for (int i = 0; i < m_columns.size(); ++i) {
        auto it = m_display.constFind(m_columns[i].toUpper());
        if (it != m_display.constEnd()) {
            m_columnDisplay[i] = *it;
            if (!it->paired.isEmpty())
                m_pairedIndex[i] = FieldIndex(it->paired);
        }
    }
}

QString TDataSet::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    if (column < 0 || column >= m_columnDisplay.size())
        return v.toString();
    const Display& d = m_columnDisplay[column];
    switch (d.kind) {
    case TDisplayKind::Plain:
        return v.toString();
    case TDisplayKind::DateCode: {
        const QString digits = v.isNull() ? QString() : QString::number(v.toLongLong());
        return digits.size() == 8 ? DateCodeToText(v.toInt(), true) : QString();
    }
    case TDisplayKind::TimeCode: {
        if (v.isNull())
            return QString();
        // 905 is padded to "0905" and shown as "09:05"; 5 gives "00:05".
        const QString t = QString::number(v.toInt()).rightJustified(4, u'0');
        return t.left(2) + u':' + t.mid(2, 2);
    }
    case TDisplayKind::DateTimeCode: {
        const int date = v.toInt();
        if (date == 0 || v.isNull())
            return QString();
        // Without a resolved paired column the index is -1, the value is invalid and the time
        // reads as 00:00.
        const int time = value(row, m_pairedIndex[column]).toInt();
        const QString t = QString::number(time).rightJustified(4, u'0');
        return DateCodeToText(date, true) + u' ' + t.left(2) + u':' + t.mid(2, 2);
    }
    case TDisplayKind::Money:
        return MoneyText(v);
    case TDisplayKind::ElementLevel:
        return v.isNull() ? QString() : ElementLevelText(v.toInt());
    case TDisplayKind::Custom:
        return d.fn ? d.fn(*this, row) : v.toString();
    }
    return v.toString();
}

QString TDataSet::caption(int column) const
{
    const QString name = m_columns.value(column);
    return m_captions.value(name.toUpper(), name);
}

TDataSetModel* TDataSet::model()
{
    if (!m_model)
        m_model = new TDataSetModel(this);
    return m_model;
}

TDataSetModel::TDataSetModel(TDataSet* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds) {}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_ds->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_ds->FieldCount();
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_ds->displayText(index.row(), index.column());
    if (role == Qt::EditRole || role == Qt::UserRole)
        return m_ds->value(index.row(), index.column());
    return QVariant();
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_ds->caption(section);
    return section + 1;
}
