/*
 * Holds a rate table as rows of ready text and serves them to a view, to the clipboard formats and
 * to CSV. Fill and ShowEmpty replace all rows inside a model reset, so attached views drop their
 * old indexes. The other methods only read those rows, and the CSV bytes they produce go to disk
 * through WriteCsvFile, which knows nothing of the model.
 */
#include "RateGrid.h"
#include "RateTable.h"
#include "TextCodec.h"

#include <QSaveFile>

TRateGridModel::TRateGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    ShowEmpty();
}

const QStringList& TRateGridModel::HeaderTexts()
{
    static const QStringList h{QStringLiteral("Nazwa waluty"), QStringLiteral("Symbol"),
                               QStringLiteral("Przelicznik"), QStringLiteral("Kupno"),
                               QStringLiteral("Sprzedaż")};
    return h;
}

void TRateGridModel::ShowEmpty()
{
    beginResetModel();
    // The placeholder row needs all five cells, because cell() checks the column against
    // ColumnCount and not against the row's own length.
    m_rows = {QStringList(ColumnCount, QString())};
    endResetModel();
}

void TRateGridModel::Fill(const TRateTable& table)
{
    beginResetModel();
    m_rows.clear();
    // The cell order here must match HeaderTexts and the alignment chosen by column in data().
    for (const TRatePosition& p : table.positions)
        m_rows.append({p.nazwa_waluty, p.kod_waluty, p.przelicznik, p.kurs_kupna, p.kurs_sprzedazy});
    endResetModel();
}

QString TRateGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return m_rows.at(row).at(column);
}

int TRateGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no children, so a valid parent gets zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TRateGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRateGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        const Qt::Alignment h = c == 0 ? Qt::AlignLeft : c == 1 ? Qt::AlignHCenter : Qt::AlignRight;
        return QVariant::fromValue(h | Qt::AlignTop);
    }
    return {};
}

QVariant TRateGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return HeaderTexts().at(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString TRateGridModel::CopyText(int first, int last) const
{
    QStringList lines;
    // The range is clamped to the existing rows: -2..1 copies rows 0 and 1, and a first beyond
    // last gives an empty text.
    for (int r = qMax(0, first); r <= last && r < m_rows.size(); ++r)
        lines << m_rows.at(r).join(u'\t');
    return lines.join(u'\n');
}

QString TRateGridModel::CopyHtml(int first, int last) const
{
    QString html = QStringLiteral("<table>");
    for (int r = qMax(0, first); r <= last && r < m_rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (const QString& c : m_rows.at(r))
            html += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QByteArray TRateGridModel::CsvBytes() const
{
    QByteArray out;
    for (const QStringList& row : m_rows) {
        QStringList quoted;
        // Each cell is taken by value so that doubling its quotes leaves the model alone: a"b is
        // written as "a""b". The quoting also keeps a rate such as 4,25 in one field despite its
        // comma.
        for (QString c : row)
            quoted << u'"' + c.replace(u'"', QStringLiteral("\"\"")) + u'"';
        out += EncodeText(quoted.join(u','), "WINDOWS-1250") + "\r\n";
    }
    return out;
}

bool WriteCsvFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    // A short write counts as failure too, and commit comes last because only it puts the new file
    // in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}
