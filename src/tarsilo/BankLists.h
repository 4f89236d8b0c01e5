#pragma once
#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class HttpFetch;
class TLines;

// The bank catalogue without a window: the two list files, their parsing, the
// search over the joined row text, the copy text and the CSV export.

enum class TBankListKind { Banki, Oddzialy };

struct TBankListFormat {
    QByteArray fileName;      // "plbanki.xml"
    QByteArray dateTag;       // "data_publikacji"
    QByteArray recordTag;     // "bank"
    QList<QByteArray> fields; // in grid-column order
    QStringList headers;      // grid headers, columns 0..7
    QList<int> widths;        // grid column widths
};

const TBankListFormat& BankListFormat(TBankListKind kind);
constexpr int kBankColumns = 8;

struct TBankList {
    QString date;            // data_publikacji, empty when absent
    QList<QStringList> rows; // at least one row; a list without records gives one empty row
};

// The most records a list may hold (the branch list has some thousands).
constexpr int kMaxBankRows = 200000;

// Reads `path` by the line rule, decodes values by the file's declared encoding
// (UTF-8 when none) and gathers the date and the records. false when the file
// cannot be opened or read, holds more than kMaxBankRows records, or is no list at
// all (neither the date element nor a single record).
bool ParseBankList(const QString& path, TBankListKind kind, TBankList* list);
// The same over lines already read.
bool ParseBankListLines(const TLines& lines, TBankListKind kind, TBankList* list);

// banki.ini beside the program: [DOWNLOAD] DownloadUrl, no default.
QString ReadDownloadUrl(const QString& iniPath);

// Numbered status messages.
QString BankStatusMessage(int number); // 3, 5, 7, 9

// The cells of columns 3, 4, 5, 6, 7, 2, 1, 0 joined by "|".
QString RowSearchText(const QStringList& cells);
// First row from `from` (0-based) whose search text holds `sought`, case folded for
// every letter, Polish ones included (SearchUpper); -1 when none does.
int FindBankRow(const QList<QStringList>& rows, const QString& sought, int from);

// Rows first..last (0-based, inclusive), each its cells joined by tabs, one line a
// row. progress(k, n) is called after each row.
QString BankCopyText(const QList<QStringList>& rows, int first, int last,
                     const std::function<void(int, int)>& progress = {});
// One line a row: every cell in double quotes (a quote inside doubled), separated
// by commas, CR LF at the end; no header line. Windows-1250, as spreadsheets here expect.
QByteArray BankCsv(const QList<QStringList>& rows);
// Writes the CSV in one piece: either the whole new file or the old one untouched.
bool WriteBankCsv(const QString& path, const QList<QStringList>& rows, QString* error);

// The two lists fetched from `baseUrl` + file name into `downloadFolder`, each
// first into file name + ".tmp", renamed over the list only after its GET
// succeeded and the file read as a list (ParseBankList); otherwise the ".tmp" is
// removed and the list keeps its old content. status(text) gets the numbered
// messages. true when both lists were replaced.
// Once *cancelled is set (the window closing aborts `fetch`), nothing more starts.
bool DownloadBankLists(HttpFetch& fetch, const QString& baseUrl, const QString& downloadFolder,
                       const std::function<void(const QString&)>& status, const bool* cancelled = nullptr);
bool DownloadBankLists(const QString& baseUrl, const QString& downloadFolder,
                       const std::function<void(const QString&)>& status, int timeoutMs = 0);

// The grid data: model row r is grid row r + 1 (grid row 0 is the header).
class TBankGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TBankGridModel(TBankListKind kind, QObject* parent = nullptr);
    TBankListKind kind() const { return m_kind; }
    void setRows(const QList<QStringList>& rows);
    const QList<QStringList>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TBankListKind m_kind;
    QList<QStringList> m_rows;
};
