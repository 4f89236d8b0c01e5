/*
 * Runs the list of one record kind for one element of the tree and carries out the view, add, edit
 * and delete sequences on it. SetNode stores the element, Refresh binds it and opens the query,
 * and the other operations work on the data set's current row. Add and Edit pass a record through
 * the dialog, turn it into parameters, write it in a unit of work, then refresh and return to the
 * row. The data set, filter and sort belong to the data module and are looked up by list name at
 * each use.
 */
#include "RecordList.h"

#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "UserRightsFactory.h"

bool KindButtonsEnabled(const TRecordButtons& b, TRecordKind kind)
{
    switch (kind) {
    case TRecordKind::Notes:
        return b.notes;
    case TRecordKind::Terms:
        return b.terms;
    case TRecordKind::Meetings:
        return b.meetings;
    case TRecordKind::Problems:
        return b.problems;
    case TRecordKind::Progress:
        return b.progress;
    case TRecordKind::Members:
        return b.members;
    }
    // Reached only for a value outside the enum, which then enables nothing.
    return false;
}

TRecordList::TRecordList(TmyDataBase& db, TRecordKind kind) : m_db(db), m_kind(kind) {}

// Can be null, so callers test the result before using it.
TDataSet* TRecordList::list() const
{
    return m_db.dataSet(QLatin1String(info().list));
}

// Only remembers the element; the rows stay those of the previous one until Refresh. Deleting a
// member combines this key with the current row, so refresh before acting on the list.
void TRecordList::SetNode(int key, int level)
{
    m_nodeKey = key;
    m_nodeLevel = level;
}

bool TRecordList::Refresh()
{
    TDataSet* ds = list();
    if (!ds)
        return false;
    // The name must match the one in the kind's registered query, and the value has to be set
    // before the list is opened.
    ds->setParam(m_kind == TRecordKind::Members ? QStringLiteral("IDPROJECT")
                                                : QStringLiteral("KEYIDPROJECT"),
                 m_nodeKey);
    if (m_kind == TRecordKind::Meetings)
        // an unknown hour stays blank in the grid instead of "00:00"
        ds->setDisplayFunction(QStringLiteral("MEETINGTIME"), [](const TDataSet& d, int row) {
            const int code = d.value(row, QStringLiteral("MEETINGTIME")).toInt();
            return code == 0 ? QString() : TimeFieldText(code);
        });
    return m_db.OpenSlottedList(QLatin1String(info().list), info().listCode);
}

QString TRecordList::sortColumn() const
{
    const TSlottedList* s = m_db.slottedList(QLatin1String(info().list));
    return s ? s->sortColumns : QString();
}

bool TRecordList::sortAscending() const
{
    const TSlottedList* s = m_db.slottedList(QLatin1String(info().list));
    return !s || s->ascending;
}

// A second click on the same column reverses the direction, while another column keeps the current
// one. From NAME ascending, clicking NAME gives descending, and then NOTEDATE is descending as
// well.
bool TRecordList::SortByTitle(const QString& field)
{
    if (field.isEmpty())
        return false;
    const bool ascending = field == sortColumn() ? !sortAscending() : sortAscending();
    m_db.SetSort(QLatin1String(info().list), field, ascending);
    return Refresh();
}

// Without a data set or a valid row this is an empty record with key 0, and for members it is
// always empty.
TRecord TRecordList::CurrentRecord() const
{
    const TDataSet* ds = list();
    return ds ? TRecord::FromRow(m_kind, *ds, ds->RecNo()) : TRecord::Empty(m_kind);
}

// Falls back to the last row when the key is not in the list, as happens when the filter hides a
// record just marked done.
void TRecordList::relocate(int key)
{
    TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return;
    if (!m_db.LocateByNumber(ds, QLatin1String(info().keyColumn), key))
        ds->Last();
}

bool TRecordList::LockElement(TUnit& u) const
{
    return LockElementRow(u, m_nodeKey, m_nodeLevel);
}

void TRecordList::ElementDeleted() const
{
    ShowInfo(QStringLiteral("Uwaga"), ElementDeletedText());
    if (m_elementDeleted)
        m_elementDeleted();
}

bool TRecordList::View(TRecordDialog& dialog)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    TRecord rec = CurrentRecord();
    dialog.Execute(&rec, TDialogMode::View);
    return true;
}

bool TRecordList::Add(TRecordDialog& dialog, const TRecord* prefilled)
{
    if (!m_editAllowed)
        return false;
    TRecord rec = prefilled ? *prefilled : TRecord::Empty(m_kind);
    // A pasted record may carry the key of its source. The new key is fetched only after the
    // dialog is confirmed, so a cancelled Add uses none.
    rec.key = 0;
    if (!dialog.Execute(&rec, TDialogMode::Add))
        return false;
    const TRecordKindInfo& k = info();
    const int key = m_db.GetKey(k.family);
    if (key < 0) {
        ReportError(QString::fromUtf8(k.keyFailure), k.addCode);
        return false;
    }
    QVariantMap params = rec.Params(m_kind);
    params.insert(QLatin1String(k.keyColumn), key);
    params.insert(QStringLiteral("IDPROJECT"), m_nodeKey);
    params.insert(QStringLiteral("ASSIGNEDTO"), m_nodeLevel);
    const QString sql = m_db.statementTemplate(QLatin1String(k.statements))->InsertSQL;
    bool gone = false;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, k.addCode, [&](TUnit& u) {
            // The lock and the insert share one unit, so the element cannot vanish between them. A
            // missing element is no database error: the unit succeeds without writing, and gone
            // tells the two outcomes apart.
            gone = !LockElement(u);
            if (!gone)
                u.execute(sql, params);
        }))
        return false;
    if (gone) {
        ElementDeleted();
        return false;
    }
    Refresh();
    relocate(key);
    return true;
}

bool TRecordList::Edit(TRecordDialog& dialog)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    if (!m_editAllowed)
        return View(dialog) && false;
    TRecord rec = CurrentRecord();
    // Taken before the dialog runs, since the dialog may write to rec.
    const int key = rec.key;
    if (!dialog.Execute(&rec, TDialogMode::Edit))
        return false;
    const TRecordKindInfo& k = info();
    QVariantMap params = rec.Params(m_kind);
    // The prefix marks the value that finds the row, for example KEYIDNOTE, as distinct from the
    // columns being set.
    params.insert(QStringLiteral("KEY") + QLatin1String(k.keyColumn), key);
    const QString sql = m_db.statementTemplate(QLatin1String(k.statements))->UpdateSQL;
    int changed = 0;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, k.editCode,
                       [&](TUnit& u) { changed = u.execute(sql, params).rowsAffected(); }))
        return false;
    // Refreshing comes before the test, so a row that has vanished is already off the list when
    // the user reads the message.
    Refresh();
    if (changed == 0) {
        // another workstation deleted the row: nothing was saved
        ShowInfo(QStringLiteral("Uwaga"), DeletedMeanwhileText());
        return false;
    }
    relocate(key);
    return true;
}

bool TRecordList::DeleteCurrent()
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    if (m_askBeforeDelete &&
        !Ask(QStringLiteral("Czy na pewno usunąć zaznaczoną pozycję?"), QStringLiteral("Pytanie")))
        return false;
    const TRecordKindInfo& k = info();
    QVariantMap params;
    // A membership has no key of its own and is identified by project and employee together.
    if (m_kind == TRecordKind::Members) {
        params.insert(QStringLiteral("KEYIDPROJECT"), m_nodeKey);
        params.insert(QStringLiteral("KEYIDEMPLOYEE"), ds->FieldByName(QStringLiteral("ID")));
    } else {
        params.insert(QStringLiteral("KEY") + QLatin1String(k.keyColumn),
                      ds->FieldByName(QLatin1String(k.keyColumn)));
    }
    const QString sql = m_db.statementTemplate(QLatin1String(k.statements))->DeleteSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, k.deleteCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Refresh();
    return true;
}
