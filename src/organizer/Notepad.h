#pragma once
// The shared notepad of 30 slots (GLOBALNOTES) as this workstation edits it: loaded
// with a copy of what was read, saved by writing only the slots changed here since
// then over what the database holds now, so another workstation's changes to other
// slots stay. A load that failed leaves the slots alone and allows no save.
//
//   TNotepad pad(db);
//   if (pad.Load()) { ...edit db.GlobalNotes...; pad.Save(); }
#include "DataBase.h"

#include <array>

bool SameNote(const TGlobalNote& a, const TGlobalNote& b);

// The date text a slot keeps: 10 characters, year from 1000, month 1-12, day 1-31
// (no calendar check); anything else is no date.
bool IsNoteDateText(const QString& text);

// What a slot keeps when the window leaves it: a blank text empties the slot, a
// date that is no date becomes empty; texts cut to 10 and 255 characters.
TGlobalNote StoredNote(const TGlobalNote& before, const QString& dateText, const QString& noteText);

class TNotepad
{
public:
    static constexpr qint64 kLoadCode = 23;
    static constexpr qint64 kSaveCode = 22;
    static constexpr int kCount = TmyDataBase::kGlobalNoteCount;
    using Slots = std::array<TGlobalNote, kCount>;

    explicit TNotepad(TmyDataBase& db) : m_db(db) {}

    // Reads the slots into the data module's notepad; on failure (reported) they
    // stay as they were and Save refuses until a load succeeds.
    bool Load();
    bool loaded() const { return m_loaded; }
    // Writes the slots changed since the load over the current table (all 30 rows
    // rewritten in one transaction, retried on a lock conflict).
    bool Save();

private:
    static Slots read(TUnit& u);
    TmyDataBase& m_db;
    Slots m_base; // as last read or written
    bool m_loaded = false;
};
