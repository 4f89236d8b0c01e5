#pragma once
// The dictionaries edited in the window "Biblioteka": the eighteen kinds of the
// DICTIONARY table in the order of its pick list, and the add, copy, edit and
// delete of their entries.
#include <QList>
#include <QString>
#include <QVariant>

class TmyDataBase;
class TDataSet;
struct ProgramOptions;

struct TDictionaryDef {
    QString kind;      // IDTYPE
    QString caption;   // pick list and entry dialog caption
    QString label;     // the entry dialog's field label
    QString gridTitle; // the grid's column title
    QString warning;   // asked before a delete; empty: none
};

// Position 0 ("Wydziały") first.
const QList<TDictionaryDef>& DictionaryDefs();
// The position of a kind in the pick list, -1 when it is not edited here.
int DictionaryPosition(const QString& kind);

// Positions the editors' "[...]" buttons open.
namespace DictionaryPos
{
constexpr int Units = 0, Positions = 1, Teams = 2, Locations = 3, NoteKinds = 4, TermKinds = 5,
              MeetingKinds = 6, ProblemKinds = 7, Milestones = 8, Priorities = 9, RightsGroups = 10,
              EmailKinds = 11, Resources = 12, OrderKinds = 13, Firms = 14, VatRates = 15, ArchiveNames = 16,
              TodoTypes = 17;
}

// The one-field entry dialog as the logic sees it. description holds the prefill
// and receives what was typed; true when closed by a successful "&Zapisz".
class TDictionaryEntryDialog
{
public:
    virtual ~TDictionaryEntryDialog() = default;
    virtual bool Execute(const QString& caption, const QString& label, QString* description) = 0;
};

// "Nie wypełniono pola" unless the text holds more than blanks.
bool DictionaryTextValid(const QString& text);

class TDictionaryBook
{
public:
    static constexpr qint64 kWriteCode = 50;
    static constexpr qint64 kDeleteCode = 51;

    explicit TDictionaryBook(TmyDataBase& db);

    // Chooses a dictionary and re-reads its entries (ordered by DESCRIPTION).
    bool Choose(int position);
    int position() const { return m_position; }
    const TDictionaryDef& current() const;
    TDataSet* list() const; // DBFDictionary
    bool Reload();
    void Close();

    // Each returns true when something was written.
    bool Add(TDictionaryEntryDialog& dialog, bool copy);
    bool Edit(TDictionaryEntryDialog& dialog);
    // The warning of the dictionary (if any), then the usual question when the
    // option asks for it (options null: ask).
    bool Delete(const ProgramOptions* options);

private:
    TmyDataBase& m_db;
    int m_position = 0;
};
