/*
 * Remembers one copied record and one source project for members, and pastes them through the
 * target list's own methods, so its checks apply.
 */
#include "RecordClipboard.h"

#include "DataSet.h"
#include "MemberList.h"

bool TRowClipboard::Copy(const TRecordList& list)
{
    const TDataSet* ds = list.list();
    if (list.kind() == TRecordKind::Members || !ds || ds->IsEmpty())
        return false;
    m_values = list.CurrentRecord();
    // The values are to become a new record, so the source row's key is dropped.
    m_values.key = 0;
    m_kindCode = KindCode(list.kind());
    return true;
}

bool TRowClipboard::Paste(TRecordList& list, TRecordDialog& dialog) const
{
    if (!CanPaste(list.kind()))
        return false;
    return list.Add(dialog, &m_values);
}

bool TRowClipboard::PasteMembers(TMemberList& members) const
{
    return m_memberSource > 0 && members.PasteMembers(m_memberSource) > 0;
}

void TRowClipboard::Clear()
{
    m_kindCode.clear();
    m_values = TRecord();
    m_memberSource = 0;
}
