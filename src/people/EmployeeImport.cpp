#include "EmployeeImport.h"

#include "DataBase.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "LongOperation.h"
#include "Messenger.h"
#include "PersonnelFile.h"
#include "QBExportToCSV.h"
#include "TextCodec.h"

#include <QBitArray>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace
{
const QString kOk = QStringLiteral("Ok");
const QString kFailed = QStringLiteral("Błędy");
const QString kNotImported = QStringLiteral("Nie");
const QString kDbError = QStringLiteral("Błąd bazy danych ");
const QString kNoNumber = QStringLiteral("Brak numeru ewidencyjnego");
const QString kNoSurname = QStringLiteral("Brak nazwiska");
const QString kInfo = QStringLiteral("Informacja");

struct FieldInfo {
    const char* label;
    int limit; // characters; 0 for the dictionary references
};
// Indexed by the field constants, in the same order as kParams in Import(). The saved profile
// numbers its keys by this order too ("cb1" is the first field), so a reordering would give stored
// profiles another meaning.
const std::array<FieldInfo, kImportFieldCount> kFields = {{
    {"Numer ewidencyjny", EmployeeLimits::IDEMPLOYEE},
    {"Imię", EmployeeLimits::NAME},
    {"Nazwisko", EmployeeLimits::SURNAME},
    {"NIP", EmployeeLimits::NIP},
    {"Email", EmployeeLimits::EMAIL},
    {"Dział", 0},
    {"Stanowisko", 0},
    {"Lokalizacja", 0},
    {"Ulica", EmployeeLimits::ADDRESS},
    {"Numer domu", EmployeeLimits::NUMBER},
    {"Miasto", EmployeeLimits::CITY},
    {"Kod pocztowy", EmployeeLimits::POSTCODE},
    {"Kraj", EmployeeLimits::COUNTRY},
    {"Telefon (-y)", EmployeeLimits::PHONE},
    {"Adres korespondencyjny", EmployeeLimits::CONTACT},
    {"Inne", EmployeeLimits::OTHER},
}};

// The three dictionaries a row refers to, in the order verification looks them up.
struct DictionaryCheck {
    int list;
    const char* kind;
    const char* missing;
};
// The index here also picks the member of Verified that receives the key: 0 unit, 1 workPos, 2
// localization. The kinds must agree with the IN list of the query in Verify().
const std::array<DictionaryCheck, 3> kDictionaries = {{
    {kUnit, "UNITN", "Brak wskazanego działu w słownikach"},
    {kWorkPos, "POSIT", "Brak wskazanego stanowiska w słownikach"},
    {kLocalization, "LOCAL", "Brak wskazanej lokalizacji w słownikach"},
}};

// The bytes Windows-1250 gives no character, and NUL, which no text sheet holds.
bool isForeignByte(uchar c)
{
    return c == 0x00 || c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98;
}

// The length of the well-formed UTF-8 sequence at b[i] (RFC 3629: no overlong forms,
// no surrogates, nothing beyond U+10FFFF); 0 when there is none.
int utf8SequenceAt(const uchar* b, qsizetype i, qsizetype n)
{
    const uchar c = b[i];
    if (c < 0x80)
        return 1;
    int len = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else
        return 0;
    if (i + len > n || b[i + 1] < low || b[i + 1] > high)
        return 0;
    for (int k = 2; k < len; ++k)
        if ((b[i + k] & 0xC0) != 0x80)
            return 0;
    return len;
}

// Texts as the database compares them: trailing blanks do not count.
QString comparable(QString s)
{
    // Cuts only spaces at the end; leading blanks and tabs stay part of the text.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s;
}

QString tooLong(int list)
{
    return QStringLiteral("Za długa wartość: %1 (najwyżej %2 znaków)")
        .arg(TEmployeeImport::FieldLabel(list))
        .arg(TEmployeeImport::FieldLimit(list));
}
} // namespace

QStringList TImportSheet::titles() const
{
    QStringList t;
    // Without status columns there are no titles. A prepared sheet with 3 field columns gets 5.
    if (!prepared)
        return t;
    t.reserve(fieldColumns + 2);
    for (int c = 1; c <= fieldColumns; ++c)
        t << QStringLiteral("Kolumna #%1").arg(c);
    t << QStringLiteral("Zaimportowano?") << QStringLiteral("Uwagi");
    return t;
}

TEmployeeImport::TEmployeeImport(TmyDataBase& db, const QString& programFolder)
    : m_db(db), m_programFolder(programFolder)
{
}

QString TEmployeeImport::FieldLabel(int list)
{
    return QString::fromUtf8(kFields.at(list).label);
}

int TEmployeeImport::FieldLimit(int list)
{
    return kFields.at(list).limit;
}

bool TEmployeeImport::SplitLine(const QString& line, QChar separator, QStringList* fields)
{
    fields->clear();
    const qsizetype n = line.size();
    const QChar* s = line.constData();
    qsizetype i = 0;
    for (;;) {
        // Tested before a field is added, so a line with exactly kMaxFields fields still passes.
        if (fields->size() == kMaxFields)
            return false;
        // A quote opens a quoted field only as its first character; in ab"c it is plain text.
        if (i < n && s[i] == u'"') {
            // A quoted field: a doubled quote is one quote, a quote before the
            // separator or at the line's end closes it, any other quote is text.
            QString field;
            // start marks the first character not yet copied, so a stretch of text is appended in
            // one piece.
            qsizetype start = ++i;
            for (;;) {
                // The sheet is cut into lines before this point, so a quoted field cannot continue
                // on the next line.
                if (i >= n) { // not closed: the rest of the line
                    field.append(s + start, i - start);
                    fields->append(field);
                    return true;
                }
                if (s[i] != u'"') {
                    ++i;
                    continue;
                }
                if (i + 1 < n && s[i + 1] == u'"') {
                    // The length takes in the first quote of the pair, and i += 2 skips the
                    // second. In "a""b" this appends a" and then goes on at b.
                    field.append(s + start, i + 1 - start);
                    i += 2;
                    start = i;
                    continue;
                }
                if (i + 1 == n) {
                    field.append(s + start, i - start);
                    fields->append(field);
                    return true;
                }
                if (s[i + 1] == separator) {
                    field.append(s + start, i - start);
                    fields->append(field);
                    // Steps over the closing quote and the separator. If the line ends there, the
                    // next turn adds an empty last field.
                    i += 2;
                    break;
                }
                // A lone quote inside stays in the field, and separators after it are still text
                // until a closing quote is found.
                ++i;
            }
            continue;
        }
        // After a trailing separator i equals the line's length and nothing is found, so "a;"
        // gives two fields, the second empty.
        const qsizetype next = line.indexOf(separator, i);
        if (next < 0) {
            fields->append(line.mid(i));
            return true;
        }
        fields->append(line.mid(i, next - i));
        i = next + 1;
    }
}

bool TEmployeeImport::IsUtf8Text(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    bool beyondAscii = false;
    for (qsizetype i = 0; i < n;) {
        if ((i & 0xFFFF) < 4)
            JobCheckpoint(); // a large sheet: the window answers every 64 KB or so
        const int len = utf8SequenceAt(b, i, n);
        if (len == 0)
            return false; // most Windows-1250 sheets stop here, at their first Polish letter
        beyondAscii = beyondAscii || len > 1;
        i += len;
    }
    return beyondAscii;
}

bool TEmployeeImport::ReadSheet(const QByteArray& bytes, QChar separator, QList<QStringList>* rows, bool utf8)
{
    rows->clear();
    qsizetype bad = -1;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype start = utf8 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; // the byte order mark
    for (qsizetype i = start; i < bytes.size();) {
        if ((i & 0xFFFF) < 4)
            JobCheckpoint();
        const int len = utf8 ? utf8SequenceAt(b, i, bytes.size()) : 1;
        if (b[i] == 0x00 || len == 0 || (!utf8 && isForeignByte(b[i]))) {
            bad = i;
            break;
        }
        i += len;
    }
    // the lines before the faulty one are read
    const qsizetype goodEnd = bad < 0 ? bytes.size() : std::max(start, bytes.lastIndexOf('\n', bad) + 1);
    // Decoded in pieces that end with a line (no character spans a line's end), so the
    // window answers between them.
    QString text;
    text.reserve(goodEnd - start);
    constexpr qsizetype kPiece = 256 * 1024;
    for (qsizetype from = start; from < goodEnd;) {
        JobCheckpoint();
        JobProgress(from, 2 * bytes.size());
        qsizetype to = from + kPiece >= goodEnd ? goodEnd : bytes.indexOf('\n', from + kPiece) + 1;
        if (to <= 0 || to > goodEnd)
            to = goodEnd;
        const QByteArray piece = QByteArray::fromRawData(bytes.constData() + from, to - from);
        text += utf8 ? QString::fromUtf8(piece) : DecodeText(piece, "WINDOWS-1250");
        from = to;
    }
    const qsizetype n = text.size();
    qsizetype pos = 0;
    QStringList fields;
    QString line;
    while (pos < n) {
        JobCheckpoint(); // a large sheet: the window answers between lines
        if ((rows->size() & 1023) == 0)
            JobProgress(n + pos, 2 * n); // decoding was the first half
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = n;
        line = text.mid(pos, end - pos);
        pos = end + 1;
        if (line.contains(u'\r'))
            line.remove(u'\r');
        if (!SplitLine(line, separator, &fields))
            return false;
        rows->append(fields);
    }
    return bad < 0;
}

void TEmployeeImport::Reset()
{
    m_sheet = TImportSheet();
    m_mapping.fill(0);
    m_listColumns = 0;
    m_skipFirst = false;
    m_errorFlag = false;
    m_passed.clear();
    m_verified.clear();
    m_buttons = {};
}

TEmployeeImport::LoadResult TEmployeeImport::Load(const QString& fileName, const QString& separatorText,
                                                  bool keepMapping)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        m_buttons = {};
        ReportError(QStringLiteral("Błąd podczas otwierania pliku. Jeśli plik otwarty jest w innym programie "
                                   "(Np. MS Excel), zamknij go i spróbuj załadować go ponownie. ") +
                        f.errorString(),
                    kOpenSite);
        return LoadResult::CannotOpen;
    }
    // The previous sheet goes once the new one is read whole (or cannot be): a load the
    // user stops leaves the grid, the mapping and the verification as they were.
    const auto forgetSheet = [this] {
        m_buttons = {};
        m_sheet = TImportSheet();
        m_passed.clear();
        m_verified.clear();
    };
    if (separatorText.isEmpty()) {
        forgetSheet();
        ShowInfo(QStringLiteral("Błąd"), QStringLiteral("Niepoprawny separator kolumn!"));
        return LoadResult::BadSeparator;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty() && f.error() == QFileDevice::NoError) {
        forgetSheet();
        // the previous sheet is gone from the grid already: nothing of it may be verified
        ShowInfo(kInfo, QStringLiteral("Arkusz .CSV jest pusty: plik nie zawiera żadnego wiersza."));
        return LoadResult::Empty;
    }
    // A UTF-8 sheet read as Windows-1250 would store garbled letters without a word.
    bool utf8 = false;
    if (IsUtf8Text(bytes)) {
        if (!Ask(QStringLiteral("Arkusz jest zapisany w UTF-8, a import odczytuje arkusze zapisane w "
                                "Windows-1250; odczytany w ten sposób miałby zniekształcone polskie "
                                "litery. Czy odczytać go jako UTF-8?"),
                 QStringLiteral("Pytanie"))) {
            forgetSheet();
            return LoadResult::Declined;
        }
        utf8 = true;
    }
    QList<QStringList> rows;
    const bool ok = ReadSheet(bytes, separatorText.at(0), &rows, utf8) && f.error() == QFileDevice::NoError;
    forgetSheet();
    m_sheet.rows = std::move(rows);
    for (const QStringList& r : std::as_const(m_sheet.rows))
        m_sheet.fieldColumns = std::max(m_sheet.fieldColumns, int(r.size()));
    if (!ok) {
        ReportError(QStringLiteral("Niepoprawny format arkusza .CSV"), kFormatSite);
        return LoadResult::BadFormat;
    }
    prepareStatusColumns();
    if (!(m_loaded && keepMapping && m_listColumns == m_sheet.fieldColumns)) {
        m_listColumns = m_sheet.fieldColumns;
        m_mapping.fill(0);
    }
    m_buttons.verify = true;
    m_loaded = true;
    if (Ask(QStringLiteral("Arkusz załadowany poprawnie. Czy przywrócić poprzednią konfigurację imporu?"),
            QStringLiteral("Pytanie")))
        RestoreProfile();
    return LoadResult::Loaded;
}

void TEmployeeImport::prepareStatusColumns()
{
    const int rows = int(m_sheet.rows.size());
    // Both lists must be exactly as long as rows, because Verify(), Import() and SaveLog() index
    // them by row. The prepared flag tells that they are.
    m_sheet.status = QStringList(rows, QString());
    m_sheet.remarks = QStringList(rows, QString());
    m_sheet.prepared = true;
}

void TEmployeeImport::mappingChanged()
{
    // verification needs a sheet whose status columns are in place
    m_buttons.verify = m_sheet.prepared;
    // Earlier results belong to the old settings. They are not erased, but Import() tests this
    // flag before it uses them.
    m_buttons.import = false;
    m_buttons.saveLog = false;
}

void TEmployeeImport::setMapping(int list, int index)
{
    // An index outside the sheet becomes 0: with 5 columns, 6 means no column.
    m_mapping.at(list) = index >= 0 && index <= m_listColumns ? index : 0;
    mappingChanged();
}

void TEmployeeImport::setSkipFirst(bool on)
{
    if (on == m_skipFirst)
        return; // the same rows as verified
    m_skipFirst = on;
    mappingChanged();
}

QString TEmployeeImport::cellOf(int row, int list) const
{
    const int column = m_mapping.at(list);
    return column > 0 ? m_sheet.cell(row, column) : QString();
}

// Returns the trimmed cell as a view into the sheet's own text, so it must not outlive a change of
// the rows. An unmapped field and a row too short for the column both give an empty view.
QStringView TEmployeeImport::viewOf(int row, int list) const
{
    const int column = m_mapping.at(list);
    if (column <= 0)
        return {};
    const QStringList& r = m_sheet.rows.at(row - 1);
    return column <= r.size() ? QStringView(r.at(column - 1)).trimmed() : QStringView();
}

bool TEmployeeImport::Verify()
{
    if (!m_sheet.prepared)
        return false; // no sheet was loaded whole
    // Stopped by the user, the verification leaves the marks of the previous one (or
    // none) and the buttons as they were: no half-verified sheet may be imported.
    struct Restore {
        TEmployeeImport& imp;
        const TImportSheet sheet;
        const QList<bool> passed;
        const QList<Verified> verified;
        const TImportButtons buttons;
        const bool errorFlag;
        bool keep = false;
        ~Restore()
        {
            if (keep)
                return;
            imp.m_sheet.status = sheet.status;
            imp.m_sheet.remarks = sheet.remarks;
            imp.m_passed = passed;
            imp.m_verified = verified;
            imp.m_buttons = buttons;
            imp.m_errorFlag = errorFlag;
        }
    } restore{*this, m_sheet, m_passed, m_verified, m_buttons, m_errorFlag};
    const int rows = int(m_sheet.rows.size());
    m_passed = QList<bool>(rows, false);
    m_verified = QList<Verified>(rows);
    m_buttons.verify = false;
    m_buttons.import = true;
    m_buttons.saveLog = true;
    m_errorFlag = false;
    if (rows >= 1) {
        m_sheet.status[0].clear();
        m_sheet.remarks[0].clear();
    }

    // The sheet's numbers, each with the first row that holds it: the database's numbers
    // are matched against these while they are read, so they need not be kept. Entries
    // are found by a hash of their text, kept as an integer: texts (the cells' own,
    // uncopied; the sheet outlives this function) are compared only when hashes agree.
    auto key = [](QStringView v) { return QString::fromRawData(v.data(), v.size()); };
    struct Number {
        QStringView text;
        int firstRow = 0;
        int sameHash = -1;  // the next entry whose text has the same hash
        bool taken = false; // an employee has it
    };
    QHash<size_t, int> numbers; // hash of the number -> 1 + the last entry in `found` with it
    QList<Number> found;
    QList<int> numberOfRow(rows, -1);
    const size_t seed = QHashSeed::globalSeed();
    // the entry of the text among those from `last` (an index or -1) on; -1 when none
    const auto entryOf = [&found](QStringView text, int last) {
        while (last >= 0 && found.at(last).text != text)
            last = found.at(last).sameHash;
        return last;
    };
    // Most numbers of the database are not in the sheet: a clear bit of their hash tells
    // so from a small table, without a look-up in the large one.
    qsizetype bits = 1024;
    while (bits < 8 * qsizetype(rows))
        bits *= 2;
    const size_t mask = size_t(bits - 1);
    QBitArray sheetHashes(bits);
    if (m_mapping[kIdEmployee] != 0) {
        numbers.reserve(rows);
        found.reserve(rows);
        for (int row = firstDataRow(); row <= rows; ++row) {
            JobCheckpoint();
            const QStringView number = viewOf(row, kIdEmployee);
            const size_t hash = qHash(number, seed);
            int& head = numbers[hash]; // 0 for a new hash
            int entry = entryOf(number, head - 1);
            if (entry < 0) {
                entry = int(found.size());
                found.append({number, row, head - 1, false});
                head = entry + 1;
                sheetHashes.setBit(qsizetype(hash & mask));
            }
            numberOfRow[row - 1] = entry;
        }
    }
    // The numbers and the three dictionaries are read once, in one transaction.
    std::array<QHash<QString, int>, 3> dictionaries;
    const TWorkResult read = RunUnitOfWork(
        m_db, {.role = TUnitRole::AdHoc, .siteCode = kFormatSite, .report = false}, [&](TUnit& u) {
            for (Number& n : found)
                n.taken = false;
            for (auto& d : dictionaries)
                d.clear();
            TDbStatement& q = u.execute(QStringLiteral("SELECT IDEMPLOYEE FROM EMPLOYEES"));
            // each number decoded into one reused string, trailing blanks left out
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString number;
            while (q.fetch()) {
                QByteArrayView bytes = q.textBytes(0);
                while (!bytes.isEmpty() && bytes.back() == ' ')
                    bytes = bytes.chopped(1);
                number.resize(bytes.size());
                number.truncate(utf8.appendToBuffer(number.data(), bytes) - number.constData());
                const size_t hash = qHash(number, seed);
                if (!sheetHashes.testBit(qsizetype(hash & mask)))
                    continue;
                const auto it = numbers.constFind(hash);
                if (it == numbers.constEnd())
                    continue;
                if (const int entry = entryOf(number, *it - 1); entry >= 0)
                    found[entry].taken = true;
            }
            TDbStatement& d = u.execute(
                QStringLiteral("SELECT IDTYPE, DESCRIPTION, IDDICTIONARY FROM DICTIONARY "
                               "WHERE IDTYPE IN ('UNITN', 'POSIT', 'LOCAL') AND DESCRIPTION IS NOT NULL"));
            while (d.fetch()) {
                const QString kind = d.value(0).toString();
                for (int k = 0; k < 3; ++k)
                    if (kind == QLatin1String(kDictionaries[k].kind)) {
                        const QString text = comparable(d.value(1).toString());
                        const int key = d.value(2).toInt();
                        auto it = dictionaries[k].find(text);
                        // several entries of one text: the lowest key, as a search by key order finds
                        if (it == dictionaries[k].end())
                            dictionaries[k].insert(text, key);
                        else if (key < *it)
                            *it = key;
                    }
            }
        });
    QString readFailure;
    if (!read) {
        readFailure = kDbError + read.error.message();
        ReportUnitFailure(read, kFormatSite);
    }

    auto check = [&](int row, Verified& v) -> QString {
        if (!readFailure.isEmpty())
            return readFailure;
        if (m_mapping[kIdEmployee] == 0)
            return kNoNumber;
        const Number& n = found.at(numberOfRow.at(row - 1));
        const QStringView number = n.text; // the row's own, or the same text of an earlier row
        if (n.taken)
            return QStringLiteral("Pracownik o podanym numerze ewidencyjnym już istnieje");
        if (number.contains(u'"'))
            return QStringLiteral("Numer ewidencyjny nie może zawierać znaku cudzysłowia: \"");
        if (number.isEmpty())
            return kNoNumber;
        // the first row with the number may pass, the later ones repeat it
        if (n.firstRow != row)
            return QStringLiteral("Numer ewidencyjny powtarza się w arkuszu (wiersz %1)").arg(n.firstRow);
        if (number.size() > FieldLimit(kIdEmployee))
            return tooLong(kIdEmployee);

        // The cells are only measured, uncopied; one no longer than its column fits
        // whatever its blanks, so its text need not even be read.
        const QStringList& cells = m_sheet.rows.at(row - 1);
        auto fits = [&](int list) {
            const int column = m_mapping[list];
            return column <= 0 || column > cells.size() || cells.at(column - 1).size() <= FieldLimit(list) ||
                   viewOf(row, list).size() <= FieldLimit(list);
        };
        if (!fits(kName))
            return tooLong(kName);
        if (m_mapping[kSurname] == 0 || viewOf(row, kSurname).isEmpty())
            return kNoSurname;
        if (!fits(kSurname))
            return tooLong(kSurname);
        for (int list : {kNip, kEmail})
            if (!fits(list))
                return tooLong(list);
        for (int k = 0; k < 3; ++k) {
            int entry = -1;
            const QStringView text = viewOf(row, kDictionaries[k].list);
            if (!text.isEmpty()) {
                const auto it = dictionaries[k].constFind(key(text));
                if (it == dictionaries[k].constEnd())
                    return QString::fromUtf8(kDictionaries[k].missing);
                entry = *it;
            }
            (k == 0 ? v.unit : k == 1 ? v.workPos : v.localization) = entry;
        }
        for (int list = kAddress; list < kImportFieldCount; ++list)
            if (!fits(list))
                return tooLong(list);
        return QString();
    };

    JobStep(QStringLiteral("Weryfikuję arkusz .CSV…"));
    for (int row = firstDataRow(); row <= rows; ++row) {
        JobCheckpoint();
        if ((row & 1023) == 0)
            JobProgress(row, rows);
        const QString fault = check(row, m_verified[row - 1]);
        if (fault.isEmpty()) {
            m_sheet.status[row - 1] = kOk;
            m_sheet.remarks[row - 1].clear();
            m_passed[row - 1] = true;
        } else {
            m_sheet.status[row - 1] = kFailed;
            m_sheet.remarks[row - 1] = fault;
            m_errorFlag = true;
        }
    }
    restore.keep = true;
    if (m_errorFlag)
        ShowInfo(QStringLiteral("Uwaga"),
                 QStringLiteral("Wykryto błędy weryfikacji danych. Sprawdź komentarz w "
                                "kolumnie po prawo w tabeli .CSV"));
    else
        ShowInfo(kInfo, QStringLiteral("Nie wykryto problemów. Arkusz .CSV wydaje się być poprawny."));
    return !m_errorFlag;
}

// Returns -1 when the import is not open or the user declines, 0 when it was rolled back or no row
// had passed, otherwise the number of employees added.
int TEmployeeImport::Import()
{
    const QString question =
        QStringLiteral("Zalecamy wykonanie archiwizacji bazy danych przed dokonaniem importu. ") +
        (m_errorFlag
             ? QStringLiteral("W zweryfikowanym arkuszu wykryto błędy. Czy kontynuować import danych z "
                              "pominięciem usterek?")
             : QStringLiteral("Czy kontynuować import danych?"));
    // the rows are taken as verified: with the same sheet, mapping and skip box
    if (!m_buttons.import || !Ask(question, QStringLiteral("Uwaga")))
        return -1;
    QList<int> rows;
    for (int row = firstDataRow(); row <= m_passed.size(); ++row)
        if (m_passed.at(row - 1))
            rows << row;

    const QString sql = m_db.statementTemplate(QStringLiteral("DBFUEmployees"))->InsertSQL;
    // In the order of the field constants. The three dictionary names are passed over in the loop
    // and bound below as integer keys.
    static const std::array<const char*, kImportFieldCount> kParams = {
        "IDEMPLOYEE", "NAME",   "SURNAME", "NIP",      "EMAIL",   "UNIT",  "WORKPOS", "LOCALIZATION",
        "ADDRESS",    "NUMBER", "CITY",    "POSTCODE", "COUNTRY", "PHONE", "CONTACT", "OTHER"};
    int added = 0;
    int failedRow = 0;
    const TWorkResult r = RunUnitOfWork(m_db, {.role = TUnitRole::Write, .report = false}, [&](TUnit& u) {
        // Reset inside the body, so that the count and the failed row describe its latest run.
        added = 0;
        failedRow = 0;
        TDbStatement& q = u.statement(sql);
        q.prepare();
        // Set once before the loop and not again, so the loop relies on these values staying bound
        // from one execution to the next.
        for (const char* name : {"ISFOREIGN", "USERID", "PWD"})
            q.setNull(QLatin1String(name));
        for (int row : std::as_const(rows)) {
            const Verified& v = m_verified.at(row - 1);
            for (int list = 0; list < kImportFieldCount; ++list)
                if (list != kUnit && list != kWorkPos && list != kLocalization)
                    q.setString(QLatin1String(kParams[list]), valueOf(row, list));
            // The keys come from Verify(), not from the cells; -1 stands for a row without this
            // reference.
            q.setInteger(QStringLiteral("UNIT"), v.unit);
            q.setInteger(QStringLiteral("WORKPOS"), v.workPos);
            q.setInteger(QStringLiteral("LOCALIZATION"), v.localization);
            // Set just before the insert and cleared just after it, so an error thrown by
            // execute() leaves the row's number here. A failure elsewhere, such as in prepare(),
            // leaves 0.
            failedRow = row;
            q.execute();
            failedRow = 0;
            ++added;
        }
    });

    QString message = QStringLiteral("Operacja zakończona");
    if (!r) {
        // Nothing of this import is kept: no row may read as imported.
        QString rolledBack;
        // A repeated number is still possible after a good verification, because an employee may
        // have been added to the database in between.
        if (failedRow > 0) {
            m_sheet.status[failedRow - 1] = kFailed;
            m_sheet.remarks[failedRow - 1] =
                r.error.isUniqueViolation()
                    ? QStringLiteral("Istnieje już osoba o podanym numerze ewidencyjnym")
                    : kDbError + r.error.message();
            rolledBack = QStringLiteral("Import wycofany (błąd w wierszu %1)").arg(failedRow);
        } else {
            rolledBack = QStringLiteral("Import wycofany (") + kDbError + r.error.message() + u')';
        }
        // Walks only the rows that were to be imported, so those refused by Verify() keep their
        // own remarks.
        for (int row : std::as_const(rows))
            if (row != failedRow) {
                m_sheet.status[row - 1] = kNotImported;
                m_sheet.remarks[row - 1] = rolledBack;
            }
        // The counter still holds the inserts made before the failure, and these were undone.
        added = 0;
        message +=
            QStringLiteral(" Podczas importu pojawiły się błędy. Prosze sprawdzić ich opis w tabeli .CSV");
    }
    ShowInfo(kInfo, message + QStringLiteral(". Dodano wierszy: %1.").arg(added));
    return added;
}

bool TEmployeeImport::SaveLog(const QString& fileName)
{
    TQBExportToCSV::Table table;
    table.reserve(m_sheet.rows.size() + 1);
    table << m_sheet.titles();
    const int width = m_sheet.fieldColumns;
    for (qsizetype r = 0; r < m_sheet.rows.size(); ++r) {
        QStringList cells = m_sheet.rows.at(r);
        // Short rows are padded so that the status and the remark fall under their titles: with 5
        // field columns, a row of 3 cells gets 2 empty ones and its status becomes the sixth.
        while (cells.size() < width)
            cells << QString();
        // The two lists are filled only for a prepared sheet; for one that failed to load there is
        // nothing to index.
        if (m_sheet.prepared)
            cells << m_sheet.status.at(r) << m_sheet.remarks.at(r);
        table << cells;
    }
    const bool ok = TQBExportToCSV::Write(table, fileName);
    ShowInfo(kInfo, ok ? QStringLiteral("Arkusz wynikowy zapisano.")
                       : QStringLiteral("Wystąpił błąd podczas zapisu arkusza wynikowego."));
    return ok;
}

QString TEmployeeImport::profilePath() const
{
    return m_programFolder + QStringLiteral("/plenmark.ini");
}

void TEmployeeImport::RestoreProfile()
{
    IniFile ini(profilePath());
    const QString section = QStringLiteral("IMPORTS%1").arg(kProfile);
    for (int list = 0; list < kImportFieldCount; ++list) {
        // A missing key reads as 0, so a field without a stored setting has no column.
        const int index = ini.readInteger(section, QStringLiteral("cb%1").arg(list + 1), 0);
        // an index beyond this sheet's columns means no column
        m_mapping.at(list) = index >= 0 && index <= m_listColumns ? index : 0;
    }
    // The mapping was written directly above, so this call also serves to open verification and
    // close the import for the restored settings.
    setSkipFirst(ini.readBool(section, QStringLiteral("pominPierwszy"), false));
}

bool TEmployeeImport::SaveProfile()
{
    IniFile ini(profilePath());
    const QString section = QStringLiteral("IMPORTS%1").arg(kProfile);
    // Groups the writes up to endUpdate(), so success can be judged once for the whole profile.
    ini.beginUpdate();
    for (int list = 0; list < kImportFieldCount; ++list)
        ini.writeInteger(section, QStringLiteral("cb%1").arg(list + 1), m_mapping.at(list));
    ini.writeBool(section, QStringLiteral("pominPierwszy"), m_skipFirst);
    const bool ok = ini.endUpdate() && !ini.lastWriteFailed();
    if (!ok)
        ShowInfo(QStringLiteral("Błąd"), QStringLiteral("Nie udało się zapisać konfiguracji importu."));
    return ok;
}
