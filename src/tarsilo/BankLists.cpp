/*
 * Turns the two XML bank lists into rows of eight text cells and serves those rows for showing,
 * searching, copying and export. BankListFormat() holds what differs between the two kinds;
 * parser, download and grid model all draw on it. A download goes to a temporary file, is parsed
 * as a trial and only then renamed over the stored list. The caller reads the stored list with
 * ParseBankList and hands its rows to TBankGridModel::setRows.
 */
#include "BankLists.h"

#include "ElementScanner.h"
#include "IniFile.h"
#include "PolishText.h"
#include "TextCodec.h"
#include "net/HttpFetch.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <cstdio>

// fields, headers and widths run in parallel: index c is the same grid column in all three, so
// each needs kBankColumns entries. Columns 2 to 7 mean the same in both kinds, which is why one
// search order in RowSearchText fits both.
const TBankListFormat& BankListFormat(TBankListKind kind)
{
    static const TBankListFormat banki{
        "plbanki.xml",
        "data_publikacji",
        "bank",
        {"NRBANKU", "NRCENTRALI", "ID_BANKU", "NAZWA_BANKU", "ADRES", "KOD", "MIASTO", "INNE"},
        {QStringLiteral("Nr Banku"), QStringLiteral("Nr Centrali"), QStringLiteral("ID"),
         QStringLiteral("Nazwa"), QStringLiteral("Adres"), QStringLiteral("Kod"), QStringLiteral("Miasto"),
         QStringLiteral("Inne")},
        {49, 82, 62, 234, 177, 62, 146, 256},
    };
    static const TBankListFormat oddzialy{
        "ploddzialy.xml",
        "data_publikacji",
        "oddzial",
        {"NRODDZIALU", "NRBANKU", "ID_BANKU", "NAZWA_ODDZIALU", "ADRES", "KOD", "MIASTO", "INNE"},
        {QStringLiteral("Nr Oddziału"), QStringLiteral("Nr Banku"), QStringLiteral("ID"),
         QStringLiteral("Nazwa"), QStringLiteral("Adres"), QStringLiteral("Kod"), QStringLiteral("Miasto"),
         QStringLiteral("Inne")},
        {85, 52, 51, 234, 177, 62, 146, 256},
    };
    return kind == TBankListKind::Banki ? banki : oddzialy;
}

bool ParseBankList(const QString& path, TBankListKind kind, TBankList* list)
{
    TLines lines;
    if (!lines.read(path))
        return false;
    return ParseBankListLines(lines, kind, list);
}

bool ParseBankListLines(const TLines& lines, TBankListKind kind, TBankList* list)
{
    const TBankListFormat& f = BankListFormat(kind);
    const QByteArray encoding = DeclaredEncoding(lines);
    // Filled apart from *list and assigned at the very end, so a refused file leaves the caller's
    // list as it was.
    TBankList out;
    int i = 0;
    const auto date = ScanElementIn(lines, f.dateTag, i);
    out.date = date.isEmpty() ? QString() : DecodeValue(date.first().toByteArray(), encoding);
    bool recordFound = false;

    for (i = 0; i < lines.size(); ++i) {
        const auto record = ScanElementIn(lines, f.recordTag, i);
        if (record.isEmpty())
            continue;
        // far beyond any real list: a file that claims more is not shown
        if (out.rows.size() >= kMaxBankRows)
            return false;
        recordFound = true;
        QStringList cells;
        for (const QByteArray& field : f.fields)
            cells << DecodeValue(FirstText(record, field), encoding);
        out.rows << cells;
    }
    // An empty answer, an error page or random bytes hold neither: no list at all.
    if (date.isEmpty() && !recordFound)
        return false;
    // A date without records becomes one row of eight empty cells, which gives
    // TfListaBankow::searchClick a row to select.
    if (out.rows.isEmpty())
        out.rows << QStringList(kBankColumns, QString());
    *list = out;
    return true;
}

QString ReadDownloadUrl(const QString& iniPath)
{
    return IniFile(iniPath).readString(QStringLiteral("DOWNLOAD"), QStringLiteral("DownloadUrl"));
}

// 5 and 9 share their words but tell which list failed, 5 the banks and 9 the branches.
QString BankStatusMessage(int number)
{
    switch (number) {
    case 3:
        return QStringLiteral("Nie znaleziono pliku XML zawierającego listę banków (3)");
    case 5:
        return QStringLiteral("Nastąpił błąd podczas pobierania listy banków z Internetu (5)");
    case 7:
        return QStringLiteral("Nastąpił błąd podczas zapisywania listy banków na dysku twardym (7)");
    case 9:
        return QStringLiteral("Nastąpił błąd podczas pobierania listy banków z Internetu (9)");
    }
    return {};
}

QString RowSearchText(const QStringList& cells)
{
    // value() gives an empty text for a missing cell. The bar keeps a match from running over into
    // the next cell.
    static const int order[] = {3, 4, 5, 6, 7, 2, 1, 0};
    QStringList parts;
    for (int c : order)
        parts << cells.value(c);
    return parts.join(u'|');
}

int FindBankRow(const QList<QStringList>& rows, const QString& sought, int from)
{
    // case folded for every letter: "łódź" finds "Łódź"
    const QString s = SearchUpper(sought);
    // A start past the last row skips the loop and gives -1, so a caller may pass the last hit
    // plus one unchecked.
    for (int r = std::max(from, 0); r < rows.size(); ++r)
        if (SearchUpper(RowSearchText(rows.at(r))).contains(s))
            return r;
    return -1;
}

QString BankCopyText(const QList<QStringList>& rows, int first, int last,
                     const std::function<void(int, int)>& progress)
{
    first = std::max(first, 0);
    // For rows 2 to 4, n is 3 and progress gets 1, 2 and 3 of 3. An empty list makes last -1 and
    // the text stays empty.
    last = std::min<int>(last, rows.size() - 1);
    const int n = last - first + 1;
    QString text;
    for (int r = first; r <= last; ++r) {
        QStringList cells = rows.at(r);
        while (cells.size() < kBankColumns)
            cells << QString();
        text += cells.mid(0, kBankColumns).join(u'\t') + u'\n';
        if (progress)
            progress(r - first + 1, n);
    }
    return text;
}

QByteArray BankCsv(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        QStringList quoted;
        for (int c = 0; c < kBankColumns; ++c) {
            QString v = row.value(c);
            // Doubled before the outer pair goes on: a cell holding a"b is written as "a""b".
            v.replace(u'"', QStringLiteral("\"\""));
            quoted << u'"' + v + u'"';
        }
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return EncodeText(text, "WINDOWS-1250");
}

bool WriteBankCsv(const QString& path, const QList<QStringList>& rows, QString* error)
{
    // QSaveFile writes to a temporary file, and only commit() puts it in place; a short write
    // skips commit(). error must not be null.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    const QByteArray data = BankCsv(rows);
    if (f.write(data) != data.size() || !f.commit()) {
        *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

bool DownloadBankLists(HttpFetch& fetch, const QString& baseUrl, const QString& downloadFolder,
                       const std::function<void(const QString&)>& status, const bool* cancelled)
{
    bool ok = true;
    for (TBankListKind kind : {TBankListKind::Banki, TBankListKind::Oddzialy}) {
        // When the window closes during the first GET, that list ends with message 5 and this test
        // then stops the loop before the second.
        if (cancelled && *cancelled)
            return false;
        const QString name = QString::fromLatin1(BankListFormat(kind).fileName);
        const QString target = downloadFolder + u'/' + name;
        const QString tmp = target + QStringLiteral(".tmp");
        QFile file(tmp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            status(BankStatusMessage(7));
            return false;
        }
        // The name is appended as it is, so baseUrl must already end with its separator.
        bool got = fetch.get(QUrl(baseUrl + name), &file, HttpFetch::MaxBankListBytes);
        // Closing flushes the last buffered bytes, so the trial parse sees them and a failure of
        // that write shows in error().
        file.close();
        const bool written = file.error() == QFileDevice::NoError;
        // Only a list that the grids will take replaces the stored one: an empty
        // answer or a list over the record limit would leave empty grids behind.
        TBankList list;
        if (got && written)
            got = ParseBankList(tmp, kind, &list);
        // A failed GET or a refused list does not stop the other list, while a disk failure ends
        // the run. If only the writing failed, got is still true and the case goes on to message
        // 7.
        if (!got) {
            // a partial or refused download may be tens of megabytes: it is not kept
            QFile::remove(tmp);
            status(BankStatusMessage(kind == TBankListKind::Banki ? 5 : 9));
            ok = false;
            continue;
        }
        // rename(2) replaces the list in one step: a reader sees the old list or the
        // new one, and a failure leaves the old one in place
        if (!written ||
            std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(tmp);
            status(BankStatusMessage(7));
            return false;
        }
    }
    return ok;
}

bool DownloadBankLists(const QString& baseUrl, const QString& downloadFolder,
                       const std::function<void(const QString&)>& status, int timeoutMs)
{
    HttpFetch fetch;
    if (timeoutMs > 0)
        fetch.setTimeout(timeoutMs);
    return DownloadBankLists(fetch, baseUrl, downloadFolder, status);
}

TBankGridModel::TBankGridModel(TBankListKind kind, QObject* parent)
    : QAbstractTableModel(parent), m_kind(kind), m_rows({QStringList(kBankColumns, QString())})
{
}

// The reset makes the views drop their selection and current row along with the old indexes.
void TBankGridModel::setRows(const QList<QStringList>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int TBankGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TBankGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kBankColumns;
}

// The tooltip repeats the cell, so text cut off by a narrow column can still be read.
QVariant TBankGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return m_rows.value(index.row()).value(index.column());
}

QVariant TBankGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return BankListFormat(m_kind).headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
