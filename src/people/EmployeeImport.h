#pragma once
// The employee import: a Windows-1250 sheet (.CSV; a UTF-8 one when the user says
// so) read into a table, its columns
// mapped onto personnel fields, every row verified against the database and the rows
// that passed added to EMPLOYEES in one transaction, the outcome written beside each
// row and saved as a log. Messages and questions go through the messenger.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class TmyDataBase;

// The loaded sheet: line k of the file is rows[k - 1].
struct TImportSheet {
    QList<QStringList> rows; // the fields of each line, as split (a shorter line has fewer)
    int fieldColumns = 0;    // the largest number of fields in a line
    bool prepared = false;   // titles and the two status columns are in place
    QStringList status;      // "Zaimportowano?" per row: "", "Ok", "Błędy", "Nie"
    QStringList remarks;     // "Uwagi" per row

    QString cell(int row, int column) const // row and column from 1; empty beyond a line
    {
        const QStringList& r = rows.at(row - 1);
        return column >= 1 && column <= r.size() ? r.at(column - 1) : QString();
    }
    // The title row as the grid shows it ("Kolumna #1" ..., then the status titles).
    QStringList titles() const;
};

// The sixteen mapping lists in their order, with the fields they feed.
enum TImportField {
    kIdEmployee,
    kName,
    kSurname,
    kNip,
    kEmail,
    kUnit,
    kWorkPos,
    kLocalization,
    kAddress,
    kNumber,
    kCity,
    kPostCode,
    kCountry,
    kPhone,
    kContact,
    kOther,
    kImportFieldCount
};

// Which of the window's three buttons may be used now.
struct TImportButtons {
    bool verify = false;
    bool import = false;
    bool saveLog = false;
    bool operator==(const TImportButtons&) const = default;
};

class TEmployeeImport
{
public:
    static constexpr int kMaxFields = 1000; // more fields in one line is not a sheet
    static constexpr int kProfile = 1;      // the employee import's profile number
    static constexpr qint64 kFormatSite = 802;
    static constexpr qint64 kOpenSite = 809;

    // Empty: a file without a byte; Declined: a UTF-8 sheet the user chose not to read.
    enum class LoadResult { Loaded, CannotOpen, BadSeparator, BadFormat, Empty, Declined };

    // programFolder: where the import profile's plenmark.ini lies.
    TEmployeeImport(TmyDataBase& db, const QString& programFolder);

    // --- the sheet
    // Splits one line; false (and *fields holding the first kMaxFields) when the line has more.
    // A field that starts with a double quote runs to the next double quote followed by the
    // separator (or to the line's end); inside it each doubled quote stands for one quote.
    // Any other field is taken as it stands.
    static bool SplitLine(const QString& line, QChar separator, QStringList* fields);
    // Decodes Windows-1250 bytes (UTF-8 ones when utf8, a leading byte order mark left
    // out) into lines and splits them; false at the first line that holds a NUL byte, a
    // byte Windows-1250 does not define (an invalid UTF-8 sequence), or too many fields.
    // The lines before it are in *rows.
    static bool ReadSheet(const QByteArray& bytes, QChar separator, QList<QStringList>* rows,
                          bool utf8 = false);
    // True for well-formed UTF-8 that holds at least one character beyond ASCII: read as
    // Windows-1250 such a sheet would give "Ĺ»Ăł" for "Żó", or stop at a byte
    // Windows-1250 lacks.
    static bool IsUtf8Text(const QByteArray& bytes);

    // Loading a sheet (the file dialog is the window's): separatorText is the separator
    // field, keepMapping the box "Nie czyść ustawień po wczytaniu .CSV".
    LoadResult Load(const QString& fileName, const QString& separatorText, bool keepMapping);
    // Clears the sheet and the mapping as the window shows itself before the first load.
    void Reset();
    bool loaded() const { return m_loaded; }
    const TImportSheet& sheet() const { return m_sheet; }

    // --- the mapping (index 0 = "Brak danych", k = field column k) and the skip box
    int listColumns() const { return m_listColumns; } // "Kolumna #" items in each list
    int mapping(int list) const { return m_mapping.at(list); }
    void setMapping(int list, int index); // a user's change
    bool skipFirst() const { return m_skipFirst; }
    void setSkipFirst(bool on); // a user's change

    // --- verification and import
    // Verifies every data row; true when no row failed. Shows the closing message.
    bool Verify();
    bool errorFlag() const { return m_errorFlag; }
    bool rowPassed(int row) const { return row >= 1 && row <= m_passed.size() && m_passed.at(row - 1); }
    // Asks, then adds the rows that passed in one transaction. Returns the rows added
    // (0 after a refusal); -1 when the user declined or the mapping has changed since
    // the verification.
    int Import();

    // --- the log and the profile
    // Writes the grid with its titles and status columns; shows the outcome.
    bool SaveLog(const QString& fileName);
    QString profilePath() const;
    // Reads the profile into the mapping and the skip box (an index beyond the sheet gives 0).
    void RestoreProfile();
    // Writes the mapping and the skip box; says so when the file cannot be written.
    bool SaveProfile();

    TImportButtons buttons() const { return m_buttons; }

    static QString FieldLabel(int list); // "Numer ewidencyjny", "Imię", ...
    static int FieldLimit(int list);     // the EMPLOYEES column's length in characters

private:
    // The dictionary keys verification found; the texts are the trimmed cells.
    struct Verified {
        int unit = -1, workPos = -1, localization = -1;
    };
    int firstDataRow() const { return m_skipFirst ? 2 : 1; }
    void prepareStatusColumns();
    void mappingChanged();
    QString cellOf(int row, int list) const;
    // The trimmed cell of a list's column, as verified and imported; the view is the
    // same without a copy, for the checks that only measure it.
    QString valueOf(int row, int list) const { return cellOf(row, list).trimmed(); }
    QStringView viewOf(int row, int list) const;

    TmyDataBase& m_db;
    QString m_programFolder;
    TImportSheet m_sheet;
    std::array<int, kImportFieldCount> m_mapping{};
    int m_listColumns = 0;
    bool m_skipFirst = false;
    bool m_loaded = false;
    bool m_errorFlag = false;
    QList<bool> m_passed;       // per row: the verification's mark is not "ERR"
    QList<Verified> m_verified; // per row
    TImportButtons m_buttons;
};
