#pragma once
// The row clipboard of the record tabs: one copied record of a node-level kind,
// pasted as a new record of the same kind on whatever element is selected, through
// the kind's Add with the editor prefilled. Beside it the member-list source: the
// project whose members a paste adds to the selected project. Both live in memory
// only (nothing goes to the system clipboard) and are cleared at log-out, so the
// next user cannot paste what they may not see.
//
//   TRowClipboard clip;
//   clip.Copy(notesOfProject);                 // false on an empty list
//   clip.Paste(notesOfTask, editor);           // same kind only; the clipboard stays
#include "RecordList.h"

#include <QString>

class TMemberList;

class TRowClipboard
{
public:
    // The kind code of the copied row ("NOTES", "MEET", ...), empty when none.
    QString kindCode() const { return m_kindCode; }
    // The copied values as the editor shows them (keys -1 when none).
    const TRecord& values() const { return m_values; }
    bool CanPaste(TRecordKind kind) const { return !m_kindCode.isEmpty() && m_kindCode == KindCode(kind); }

    // Takes the current row of the list; on an empty list nothing changes.
    bool Copy(const TRecordList& list);
    // Opens the list's Add with the copied values; only for the same kind. True when
    // a new record was written.
    bool Paste(TRecordList& list, TRecordDialog& dialog) const;

    void CopyMembers(int projectKey) { m_memberSource = projectKey; }
    int memberSource() const { return m_memberSource; } // 0 before the first copy
    // Adds the remembered project's members to the list's project (see
    // TMemberList::PasteMembers); nothing before a copy.
    bool PasteMembers(TMemberList& members) const;

    void Clear();

private:
    QString m_kindCode;
    TRecord m_values;
    int m_memberSource = 0;
};
