/*
 * Holds a fixed number of note slots in the data module's GlobalNotes and keeps m_base, a copy of
 * what was last loaded or saved. Load fills both and must succeed before Save will run. Save
 * compares the slots with m_base to find local changes, merges them with a fresh read and rewrites
 * the table.
 */
#include "Notepad.h"

bool SameNote(const TGlobalNote& a, const TGlobalNote& b)
{
    return a.date == b.date && a.note == b.note && a.reserved == b.reserved;
}

// Takes day, month and year from positions 0, 3 and 6, so "05.11.2024" is read as 5, 11 and 2024.
bool IsNoteDateText(const QString& t)
{
    if (t.size() != 10)
        return false;
    bool okD = false, okM = false, okY = false;
    const int d = t.left(2).toInt(&okD);
    const int m = t.mid(3, 2).toInt(&okM);
    const int y = t.mid(6, 4).toInt(&okY);
    return okD && okM && okY && y >= 1000 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// Blank text empties the slot's date and note but keeps reserved. With text present, an unusable
// date is dropped and the note is kept.
TGlobalNote StoredNote(const TGlobalNote& before, const QString& dateText, const QString& noteText)
{
    TGlobalNote n = before;
    if (noteText.trimmed().isEmpty()) {
        n.date.clear();
        n.note.clear();
        return n;
    }
    n.date = IsNoteDateText(dateText) ? dateText.left(10) : QString();
    n.note = noteText.left(255);
    return n;
}

TNotepad::Slots TNotepad::read(TUnit& u)
{
    // Slots without a row stay empty, and rows beyond kCount are not read. Rows with IDNOTE 3 and
    // 7 alone would fill slots 0 and 1.
    Slots s;
    TDbStatement& q = u.execute(QStringLiteral("SELECT * FROM GLOBALNOTES ORDER BY IDNOTE"));
    const int cData = q.columnIndex(QStringLiteral("DATA"));
    const int cDesc = q.columnIndex(QStringLiteral("DESCRIPTION"));
    const int cRes = q.columnIndex(QStringLiteral("RESERVED"));
    int n = 0;
    // slot numbers come from the row order
    while (n < kCount && q.fetch()) {
        s[size_t(n)].date = q.value(cData).toString().left(10);
        s[size_t(n)].note = q.value(cDesc).toString().left(255);
        s[size_t(n)].reserved = q.value(cRes).toString().left(10);
        ++n;
    }
    q.close();
    return s;
}

bool TNotepad::Load()
{
    Slots s;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, kLoadCode, [&](TUnit& u) { s = read(u); });
    if (!r.ok())
        return false;
    // Replaced only after a successful read; edits in GlobalNotes that were not saved are
    // overwritten.
    m_base = s;
    for (int i = 0; i < kCount; ++i)
        m_db.GlobalNotes[size_t(i)] = s[size_t(i)];
    m_loaded = true;
    return true;
}

bool TNotepad::Save()
{
    if (!m_loaded)
        return false;
    Slots merged;
    const TWorkResult r = RunUnitOfWork(m_db, TUnitRole::AdHoc, kSaveCode, [&](TUnit& u) {
        const Slots now = read(u);
        for (int i = 0; i < kCount; ++i) {
            const TGlobalNote& mine = m_db.GlobalNotes[size_t(i)];
            // A slot unchanged since m_base takes the stored value, so another user's edit
            // survives. A slot changed here wins, even if the stored one changed too.
            merged[size_t(i)] = SameNote(mine, m_base[size_t(i)]) ? now[size_t(i)] : mine;
        }
        // Has to follow the read, which still needs the old rows. The inserts then number the
        // slots from 1 to kCount.
        u.execute(QStringLiteral("DELETE FROM GLOBALNOTES"));
        TDbStatement& ins =
            u.statement(QStringLiteral("INSERT INTO GLOBALNOTES (IDNOTE, DATA, DESCRIPTION, RESERVED) "
                                       "VALUES (:IDNOTE, :DATA, :DESCRIPTION, :RESERVED)"));
        for (int i = 0; i < kCount; ++i) {
            const TGlobalNote& n = merged[size_t(i)];
            ins.setInteger(QStringLiteral("IDNOTE"), i + 1);
            ins.setString(QStringLiteral("DATA"), n.date.left(10));
            ins.setString(QStringLiteral("DESCRIPTION"), n.note.left(255));
            ins.setString(QStringLiteral("RESERVED"), n.reserved.left(10));
            ins.execute();
        }
    });
    if (!r.ok())
        return false;
    // Adopted only on success, so after a failure the local changes still differ from m_base and a
    // new Save picks them up.
    m_base = merged;
    for (int i = 0; i < kCount; ++i)
        m_db.GlobalNotes[size_t(i)] = merged[size_t(i)];
    return true;
}
