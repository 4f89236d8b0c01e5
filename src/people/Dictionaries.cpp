/*
 * Adds, copies, edits and deletes the entries of one chosen dictionary at a time. Choose() sets a
 * position in a fixed table of definitions, and the other methods take the kind, captions and
 * warning from there. A write first asks the dialog or the user, then runs one statement in a unit
 * of work and re-reads the list, so that the shared data set DBFDictionary shows the change. Edit,
 * Delete and a copying Add work on the current row of that data set, so it must be open and not
 * empty for them.
 */
#include "Dictionaries.h"

#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "Options.h"
#include "StandardWrite.h"

namespace
{
// Delete() appends its own question to this text, so it has to end as a complete sentence.
const QString kRightsWarning = QStringLiteral(
    "Uwaga! Jeśli usuwana grupa uprawnień jest obecnie używana konieczne będzie ponowne przypisanie członków "
    "projektu do innej grupy uprawnień. Upewnij się, że wskazana grupa jest niewykorzystywana.");
}

const QList<TDictionaryDef>& DictionaryDefs()
{
    // The index in this list is the position that the DictionaryPos constants name, so the two
    // must change together. An entry inserted in the middle would make Priorities (9) open another
    // dictionary.
    static const QList<TDictionaryDef> defs{
        {"UNITN", "Wydziały", "Nazwa wydziału", "Wydziały", ""},
        {"POSIT", "Stanowiska", "Nazwa stanowiska", "Stanowiska", ""},
        {"USRGR", "Nazwy zespołów", "Nazwa zespołu", "Nazwy zespołów", ""},
        {"LOCAL", "Lokalizacje", "Nazwa lokalizacji", "Lokalizacje", ""},
        {"NOTET", "Rodzaje notatek", "Rodzaj notatek", "Rodzaje notatek", ""},
        {"TERMT", "Rodzaj terminów", "Rodzaj terminów", "Rodzaje terminów", ""},
        {"MEETT", "Rodzaje spotkań", "Rodzaj spotkań", "Rodzaje spotkań", ""},
        {"PROBK", "Rodzaje problemów", "Rodzaj problemów", "Rodzaje problemów", ""},
        {"MILES", "Nazwy etapów", "Nazwa etapu", "Nazwy etapów", ""},
        {"PRIOR", "Rodzaje priorytetów", "Nazwa priorytetu", "Rodzaje priorytetów", ""},
        {"RIGGR", "Grupy uprawnień", "Nazwa grupy uprawnień", "Nazwy grup uprawnień", kRightsWarning},
        {"EMAIL", "Rodzaj wiadomości email", "Rodzaj wiadomości email", "Rodzaj wiadomości email", ""},
        {"ZASOB", "Rejestr zasobów", "Nazwa lub identyfikator", "Lista zasobów", ""},
        {"ORDER", "Rodzaje zleceń", "Rodzaj zlecenia", "Rodzaje zleceń", ""},
        {"FIRMS", "Katalog kontrahentów", "Nazwa kontrahenta", "Katalog kontrahentów", ""},
        {"VATST", "Stawki VAT", "Stawka VAT", "Stawki VAT", ""},
        {"NARCH", "Nazwy archiwów", "Nazwa archiwum", "Nazwy archiwów", ""},
        {"TODOT", "Typy spraw do realizacji", "Typ sprawy", "Typy spraw do realizacji", ""},
    };
    return defs;
}

int DictionaryPosition(const QString& kind)
{
    const auto& defs = DictionaryDefs();
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].kind == kind)
            return i;
    return -1;
}

bool DictionaryTextValid(const QString& text)
{
    return !text.trimmed().isEmpty();
}

TDictionaryBook::TDictionaryBook(TmyDataBase& db) : m_db(db) {}

const TDictionaryDef& TDictionaryBook::current() const
{
    // m_position fits the table, since it starts at 0 and Choose() checks the range before
    // changing it.
    return DictionaryDefs().at(m_position);
}

TDataSet* TDictionaryBook::list() const
{
    return m_db.dataSet(QStringLiteral("DBFDictionary"));
}

bool TDictionaryBook::Choose(int position)
{
    // A refused position leaves the earlier choice and its open list as they were.
    if (position < 0 || position >= DictionaryDefs().size())
        return false;
    // Set before the list is read, because Reload() takes the kind from current(). If the reading
    // fails, the new position stays chosen.
    m_position = position;
    return Reload();
}

bool TDictionaryBook::Reload()
{
    return m_db.OpenDictionary(current().kind);
}

void TDictionaryBook::Close()
{
    if (TDataSet* ds = list())
        ds->Close();
}

bool TDictionaryBook::Add(TDictionaryEntryDialog& dialog, bool copy)
{
    TDataSet* ds = list();
    // Copying needs a current row, while a plain add also works in an empty dictionary.
    if (copy && (!ds || ds->IsEmpty()))
        return false;
    QString description;
    QVariant additional1 = QString();
    if (copy) {
        description = ds->FieldByName(QStringLiteral("DESCRIPTION")).toString();
        // The entry dialog handles the description alone, so a copy takes this value over without
        // showing it.
        additional1 = ds->FieldByName(QStringLiteral("ADDITIONAL1"));
    }
    if (!dialog.Execute(current().caption, current().label, &description))
        return false;
    // The key is fetched after the dialog is confirmed, so a cancelled entry uses none.
    const int key = m_db.GetKey(TKeyFamily::DictionaryEntries);
    if (key == -1) {
        ReportError(QStringLiteral("Nie udało się pobrać nowego klucza dla słowników"), kWriteCode);
        return false;
    }
    // IDTYPE is what places the new entry in the chosen dictionary, as the kinds share one table.
    const QVariantMap params{{"IDDICTIONARY", key},
                             {"IDTYPE", current().kind},
                             {"DESCRIPTION", description},
                             {"ADDITIONAL1", additional1},
                             {"ADDITIONAL2", QVariant()}};
    const QString sql = m_db.statementTemplate(QStringLiteral("DBFUDictionary"))->InsertSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kWriteCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Reload();
    // Re-reading loses the place in the list, and the new entry may stand anywhere in the order of
    // descriptions, so it is searched for by its key.
    WalkToKey(*list(), QStringLiteral("IDDICTIONARY"), key);
    return true;
}

bool TDictionaryBook::Edit(TDictionaryEntryDialog& dialog)
{
    TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    // Key and values are read before the dialog opens, so the update goes to the row that was
    // current then, even if the cursor moves meanwhile.
    const QVariant key = ds->FieldByName(QStringLiteral("IDDICTIONARY"));
    const QVariant additional1 = ds->FieldByName(QStringLiteral("ADDITIONAL1"));
    QString description = ds->FieldByName(QStringLiteral("DESCRIPTION")).toString();
    if (!dialog.Execute(current().caption, current().label, &description))
        return false;
    // ADDITIONAL1 goes back as it was read. No IDTYPE is passed, so an edit supplies no new kind.
    const QVariantMap params{{"DESCRIPTION", description},
                             {"ADDITIONAL1", additional1},
                             {"ADDITIONAL2", QVariant()},
                             {"KEYIDDICTIONARY", key}};
    const QString sql = m_db.statementTemplate(QStringLiteral("DBFUDictionary"))->UpdateSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kWriteCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Reload();
    WalkToKey(*list(), QStringLiteral("IDDICTIONARY"), key);
    return true;
}

bool TDictionaryBook::Delete(const ProgramOptions* options)
{
    TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    // The warning does not depend on the option. With the option off, "RIGGR" still asks one
    // question and the other kinds ask none; with it on, "RIGGR" asks two. A refusal of either
    // stops the delete.
    const QString warning = current().warning;
    if (!warning.isEmpty() &&
        !CurrentMessenger().ask(QStringLiteral("Ostrzeżenie"),
                                warning + QStringLiteral(" Czy mimo to chcesz usunąć zaznaczoną pozycję?")))
        return false;
    if ((!options || options->pytajPrzedKasowaniem) &&
        !CurrentMessenger().ask(QStringLiteral("Pytanie"),
                                QStringLiteral("Czy na pewno usunąć zaznaczoną pozycję?")))
        return false;
    const QVariantMap params{{"KEYIDDICTIONARY", ds->FieldByName(QStringLiteral("IDDICTIONARY"))}};
    const QString sql = m_db.statementTemplate(QStringLiteral("DBFUDictionary"))->DeleteSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kDeleteCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    // There is no key left to walk to, so the cursor stays where the re-reading puts it.
    Reload();
    return true;
}
