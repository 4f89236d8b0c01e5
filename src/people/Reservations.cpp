/*
 * Keeps the bookings of resources: builds the texts of the booking list and of the overlap search,
 * checks what the editor typed, and saves, deletes and finds bookings. An add or edit runs from
 * the current row or an empty record through runEditor, which shows the dialog and calls Save
 * until the row is written, the user gives up or the save cannot be repeated. Save locks the
 * resource, counts overlaps and writes inside one transaction. The overlap rule stands twice, as
 * SQL in kOverlapCondition and as ReservationsOverlap, and the two have to agree. RegisterLists
 * must have run before the lists are opened.
 */
#include "Reservations.h"

#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "StandardWrite.h"

namespace
{
const QString kList = QStringLiteral("DBFReservations");
const QString kFindList = QStringLiteral("DBFFindReservation");
const QString kTemplate = QStringLiteral("DBFUReservations");
const QString kOverlapMessage = QStringLiteral("Podany zasób jest już zarezerwowany w danym czasie.");
const QString kResourceGoneMessage = QStringLiteral("Wskazany zasób nie istnieje już w rejestrze zasobów.");
const QString kRowGoneMessage =
    QStringLiteral("Pozycja została w międzyczasie usunięta przez innego użytkownika.");

// "Kto rezerwuje": surname, first name and the number in parentheses; empty when
// the reservation names nobody who is in the personnel file.
const char* const kWhoColumn =
    "CASE WHEN E.IDEMPLOYEE IS NULL THEN '' ELSE COALESCE(E.SURNAME, '') || ' ' || "
    "COALESCE(E.NAME, '') || ' (' || E.IDEMPLOYEE || ')' END AS WHO_O";

// Starts before the interval's end and ends after its start, both compared as
// (date, time) pairs: dialect 1 has no 64-bit integer for date × 10000 + time.
// The stored end follows the end-of-day rule; :TIMETO arrives with it applied.
// The search walks the resource's bookings from the new start on (index on the
// resource and end date), never its whole history: "DATETO >= :DATESINCE" follows
// from the end test below and is there for the index, "+ 0" keeps the optimizer off
// the start-date index, whose range would be everything booked before the new end.
const char* const kOverlapCondition =
    "R.IDDICSTUFF = :IDDICSTUFF\n"
    "  AND R.DATETO >= :DATESINCE\n"
    "  AND R.DATESINCE + 0 <= :DATETO\n"
    "  AND (R.DATESINCE < :DATETO OR R.TIMESINCE < :TIMETO)\n"
    "  AND (R.DATETO > :DATESINCE OR (R.DATETO = :DATESINCE AND\n"
    "       (CASE WHEN R.TIMETO = 0 AND R.DATETO = R.DATESINCE THEN 2400 ELSE R.TIMETO END) > :TIMESINCE))";

// Line numbers matter: filter slots 30 to 32, the sort line 40, the direction line 41.
QString reservationsQuery()
{
    // Entries that are not set stay empty but still give a line each in the join, so a slot's
    // index is its line number in the finished text. A new column or join has to fit into the
    // existing lines without shifting the later ones.
    QStringList lines(42);
    // The outer select turns STUFF_O and WHO_O into ordinary columns of X, which the sort line can
    // name like stored ones.
    lines[0] = QStringLiteral("SELECT * FROM (");
    lines[1] = QStringLiteral("SELECT R.IDRESERVATION, R.IDDICSTUFF, R.DATESINCE, R.TIMESINCE, R.DATETO, "
                              "R.TIMETO, R.WHO, R.DESCRIPTION, R.OTHER,");
    lines[2] = QStringLiteral("  COALESCE(D.DESCRIPTION, '') AS STUFF_O,");
    lines[3] = QStringLiteral("  ") + QLatin1String(kWhoColumn);
    lines[4] = QStringLiteral("FROM RESERVATIONS R");
    lines[5] = QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = R.IDDICSTUFF");
    lines[6] = QStringLiteral("LEFT OUTER JOIN EMPLOYEES E ON E.IDEMPLOYEE = R.WHO");
    // Always true, so that a filter line can start with AND whether or not other filters are set.
    lines[7] = QStringLiteral("WHERE 1=1");
    lines[33] = QStringLiteral(") X");
    lines[39] = QStringLiteral("ORDER BY");
    return lines.join(u'\n');
}

QString findQuery()
{
    // Uses the same condition as the count in Save, so the checker and the save judge a stored
    // booking by one rule. They can differ only in the interval handed in, see FindOverlapping.
    return QStringLiteral(
               "SELECT R.IDRESERVATION, R.DATESINCE, R.TIMESINCE, R.DATETO, R.TIMETO, R.WHO,\n  ") +
           QLatin1String(kWhoColumn) +
           QStringLiteral("\nFROM RESERVATIONS R\n"
                          "LEFT OUTER JOIN EMPLOYEES E ON E.IDEMPLOYEE = R.WHO\nWHERE ") +
           QLatin1String(kOverlapCondition) +
           QStringLiteral("\nORDER BY R.DATESINCE, R.TIMESINCE, R.DATETO, R.TIMETO");
}

QString overlapCountSql(bool excludeKey)
{
    QString sql =
        QStringLiteral("SELECT COUNT(*) FROM RESERVATIONS R WHERE ") + QLatin1String(kOverlapCondition);
    // An edited booking would otherwise overlap its own stored row and could not be saved with its
    // old times. The parameter must be in the map exactly when this line is in the text.
    if (excludeKey)
        sql += QStringLiteral("\n  AND R.IDRESERVATION <> :KEYIDRESERVATION");
    return sql;
}

// The resource's dictionary row, locked until the unit ends: two stations booking
// one resource take turns, and the second one counts the first one's booking.
const char* const kLockResource =
    "SELECT IDDICTIONARY FROM DICTIONARY WHERE IDDICTIONARY = :IDDICSTUFF AND IDTYPE = 'ZASOB' WITH LOCK";

// The names here are those of kOverlapCondition. The end time goes in with the end-of-day rule
// applied, as the condition expects: a whole-day booking arrives with TIMETO 2400, not 0.
QVariantMap intervalParams(int resource, int startDate, int startTime, int endDate, int endTime)
{
    return {{QStringLiteral("IDDICSTUFF"), resource},
            {QStringLiteral("DATESINCE"), startDate},
            {QStringLiteral("TIMESINCE"), startTime},
            {QStringLiteral("DATETO"), endDate},
            {QStringLiteral("TIMETO"), EffectiveEndTime(startDate, endDate, endTime)}};
}

QString emptyTimeText(const TDataSet& ds, int row, const char* column)
{
    const QVariant v = ds.value(row, QLatin1String(column));
    // Zero and NULL both show as nothing, so a booking that starts at midnight has an empty time
    // in the grid.
    return v.isNull() || v.toInt() == 0 ? QString() : TimeCodeToText(v.toInt());
}

void showTimesEmptyWhenZero(TDataSet* ds)
{
    // The lambda outlives the loop. It may keep the bare pointer c because c points to a string
    // literal, which lives as long as the program.
    for (const char* c : {"TIMESINCE", "TIMETO"})
        ds->setDisplayFunction(QLatin1String(c),
                               [c](const TDataSet& d, int row) { return emptyTimeText(d, row, c); });
}

// True when the text holds nothing but spaces and the given separators, and also for an empty
// text. A masked time field in which nothing was typed, such as "  :  ", counts as blank this way.
bool blankText(const QString& text, const QString& separators)
{
    for (QChar c : text)
        if (c != u' ' && !separators.contains(c))
            return false;
    return true;
}

int intValue(const TDataSet& ds, int row, const char* column, int none)
{
    const QVariant v = ds.value(row, QLatin1String(column));
    // Only NULL gives none; a value that is no number comes out as 0 from toInt.
    return v.isNull() ? none : v.toInt();
}

// Ends a unit whose update found no row: it rolls back, nothing is reported.
struct TRowGone {
};
} // namespace

TReservationRecord TReservationRecord::FromRow(const TDataSet& ds, int row)
{
    TReservationRecord r;
    // A row outside the list gives the default record with key -1, which Save takes for a new
    // booking. Editing and deleting therefore refuse an empty list before they read the row.
    if (row < 0 || row >= ds.RecordCount())
        return r;
    r.IDRESERVATION = intValue(ds, row, "IDRESERVATION", -1);
    r.IDDICSTUFF = intValue(ds, row, "IDDICSTUFF", -1);
    r.DATESINCE = intValue(ds, row, "DATESINCE", 0);
    r.TIMESINCE = intValue(ds, row, "TIMESINCE", 0);
    r.DATETO = intValue(ds, row, "DATETO", 0);
    r.TIMETO = intValue(ds, row, "TIMETO", 0);
    r.WHO = ds.value(row, QStringLiteral("WHO")).toString();
    r.DESCRIPTION = ds.value(row, QStringLiteral("DESCRIPTION")).toString();
    r.OTHER = ds.value(row, QStringLiteral("OTHER")).toString();
    return r;
}

QVariantMap TReservationRecord::Params() const
{
    // The key is left out because its parameter is called IDRESERVATION in the insert and
    // KEYIDRESERVATION in the update; Save adds the right one. TIMETO goes out as typed, 0 for an
    // empty time, since the end-of-day rule is applied when bookings are compared and not when
    // they are stored.
    return {{QStringLiteral("IDDICSTUFF"), IDDICSTUFF},
            {QStringLiteral("DATESINCE"), DATESINCE},
            {QStringLiteral("TIMESINCE"), TIMESINCE},
            {QStringLiteral("DATETO"), DATETO},
            {QStringLiteral("TIMETO"), TIMETO},
            {QStringLiteral("WHO"), WHO},
            {QStringLiteral("DESCRIPTION"), DESCRIPTION.trimmed()},
            {QStringLiteral("OTHER"), OTHER}};
}

int EffectiveEndTime(int startDate, int endDate, int endTime)
{
    // With start date code 100, an end of (100, 0) becomes (100, 2400), while (101, 0) stays as it
    // is. As instants these are 1002400 and 1010000, so both lie after every real time of day 100
    // and the order is kept.
    return endTime == 0 && endDate == startDate ? kEndOfDayTime : endTime;
}

bool ReservationsOverlap(const TReservationRecord& a, const TReservationRecord& b)
{
    const qint64 aStart = Instant(a.DATESINCE, a.TIMESINCE);
    const qint64 aEnd = Instant(a.DATETO, EffectiveEndTime(a.DATESINCE, a.DATETO, a.TIMETO));
    const qint64 bStart = Instant(b.DATESINCE, b.TIMESINCE);
    const qint64 bEnd = Instant(b.DATETO, EffectiveEndTime(b.DATESINCE, b.DATETO, b.TIMETO));
    // Both comparisons are strict, so bookings may touch: one that ends at (100, 1200) and one
    // that starts at (100, 1200) give 1001200 > 1001200, which is false, and do not overlap. A
    // change here has to be made in kOverlapCondition too.
    return a.IDDICSTUFF == b.IDDICSTUFF && aStart < bEnd && aEnd > bStart;
}

// Stops at the first failed check and names the field that should get the focus. rec is written
// only after the last check, and only its resource, dates and times; the person, the texts and the
// key keep their values.
TReservationCheck CheckReservation(const TReservationTexts& t, TReservationRecord* rec)
{
    const QString dateMessage = QStringLiteral("Niepoprawny format daty od. Popraw pole");
    const QString timeMessage = QStringLiteral("Niepoprawny format godziny od. Popraw pole");
    // An empty time is allowed and becomes code 0. For the start this is midnight, for the end on
    // the same date it is the end of that day.
    auto timeOk = [](const QString& s) { return blankText(s, QStringLiteral(":")) || IsValidTimeText(s); };
    auto timeCode = [](const QString& s) {
        return blankText(s, QStringLiteral(":")) ? 0 : TextToTimeCode(s);
    };
    if (!IsValidDateText(t.startDate))
        return {false, dateMessage, TReservationField::StartDate};
    if (!timeOk(t.startTime))
        return {false, timeMessage, TReservationField::StartTime};
    if (!IsValidDateText(t.endDate))
        return {false, dateMessage, TReservationField::EndDate};
    if (!timeOk(t.endTime))
        return {false, timeMessage, TReservationField::EndTime};
    if (t.resource < 0)
        return {false, QStringLiteral("Nie wybrano rezerwowanego zasobu"), TReservationField::Resource};
    // The texts are converted only now, when their formats have passed the checks above.
    const int startDate = TextToDateCode(t.startDate);
    const int startTime = timeCode(t.startTime);
    const int endDate = TextToDateCode(t.endDate);
    const int endTime = timeCode(t.endTime);
    // a reversed interval would overlap nothing and block nothing
    if (Instant(endDate, EffectiveEndTime(startDate, endDate, endTime)) <= Instant(startDate, startTime))
        return {false, QStringLiteral("Koniec rezerwacji musi być późniejszy niż jej początek. Popraw pole"),
                TReservationField::EndDate};
    // The raw end time is stored, not the effective one used in the comparison. On one date, 0 to
    // 0 passes as a whole day (2400 is later than 0), while 930 to 930 is refused.
    if (rec) {
        rec->IDDICSTUFF = t.resource;
        rec->DATESINCE = startDate;
        rec->TIMESINCE = startTime;
        rec->DATETO = endDate;
        rec->TIMETO = endTime;
    }
    return {};
}

bool ReservationRowAllowed(bool freeEditing, const QString& user, const QString& who)
{
    // The test for an empty user matters: without it, someone with no employee number would count
    // as the author of bookings whose WHO is empty.
    return freeEditing || (!user.isEmpty() && who == user);
}

QString ReservationRowMessage(TReservationAction action)
{
    switch (action) {
    case TReservationAction::Edit:
        return QStringLiteral("Nie posiadasz uprawnień do edycji rezerwacji, których nie jesteś autorem.");
    case TReservationAction::Delete:
        return QStringLiteral("Nie posiadasz uprawnień do usuwania rezerwacji, których nie jesteś autorem.");
    // Copy has no text of its own and takes the general one after the switch.
    case TReservationAction::Copy:
        break;
    }
    return QStringLiteral("Nie posiadasz uprawnień do modyfikowania rezerwacji, których nie jesteś autorem.");
}

TReservationBook::TReservationBook(TmyDataBase& db) : m_db(db) {}

void TReservationBook::RegisterLists(TmyDataBase& db)
{
    showTimesEmptyWhenZero(db.RegisterListQuery(kList, reservationsQuery()));
    showTimesEmptyWhenZero(db.RegisterListQuery(kFindList, findQuery()));
    // The picker's list is shared with other parts of the program, so a query text already given
    // to it is kept. Only a missing list or an empty text is filled here.
    TDataSet* all = db.dataSet(QStringLiteral("DBFAllEmployees"));
    if (!all || all->SQLText().trimmed().isEmpty())
        db.RegisterListQuery(
            QStringLiteral("DBFAllEmployees"),
            QStringLiteral("SELECT IDEMPLOYEE, COALESCE(SURNAME, '') || ' ' || COALESCE(NAME, '') "
                           "AS NAME_O\nFROM EMPLOYEES\nORDER BY NAME_O COLLATE PL_PL"));
}

TDataSet* TReservationBook::list() const
{
    return m_db.dataSet(kList);
}

TDataSet* TReservationBook::findList() const
{
    return m_db.dataSet(kFindList);
}

bool TReservationBook::Refresh()
{
    return m_db.OpenSlottedList(kList, kListCode);
}

bool TReservationBook::ReloadLookups()
{
    // Both lists are opened before the results are combined, so a failure of the first does not
    // keep the second from being read.
    const bool stuff = m_db.OpenList(m_db.dictionaryList(QStringLiteral("ZASOB")), 36);
    const bool people = m_db.OpenList(m_db.dataSet(QStringLiteral("DBFAllEmployees")), 9001);
    return stuff && people;
}

TReservationRecord TReservationBook::CurrentRecord() const
{
    const TDataSet* ds = list();
    return ds ? TReservationRecord::FromRow(*ds, ds->RecNo()) : TReservationRecord();
}

bool TReservationBook::RowAllowed(TReservationAction action, const TReservationUser& user) const
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return true; // nothing to protect: copy opens an empty editor
    if (ReservationRowAllowed(user.freeEditing, user.employee, CurrentRecord().WHO))
        return true;
    ShowInfo(QStringLiteral("Informacja"), ReservationRowMessage(action));
    return false;
}

// Returns how the save ended. Database failures are reported here, while the other refusals are
// left to the caller to tell the user. rec changes only on a successful insert, when it receives
// its key.
TReservationSave TReservationBook::Save(TReservationRecord* rec)
{
    const bool insert = rec->IDRESERVATION < 0;
    const qint64 checkCode = insert ? kAddCheckCode : kEditCheckCode;
    const qint64 writeCode = insert ? kInsertCode : kUpdateCode;
    int key = rec->IDRESERVATION;
    if (insert) {
        // Taken before the unit, so a unit that runs again after a lock conflict uses the same
        // key. A save that is then refused leaves the key unused, and the next try takes a new
        // one.
        key = m_db.GetKey(TKeyFamily::Reservations);
        if (key < 0) {
            ReportError(QStringLiteral("Nie udało się pobrać nowego klucza dla tabeli Reservations"),
                        writeCode);
            return TReservationSave::WriteFailed;
        }
    }
    const TStatementTemplate* t = m_db.statementTemplate(kTemplate);
    TReservationSave outcome = TReservationSave::Saved;
    bool writing = false;
    TWorkResult r;
    try {
        // The unit does not report by itself, because the code to report depends on how far it
        // got; this is decided below from writing.
        r = RunUnitOfWork(
            m_db, {.role = TUnitRole::Write, .siteCode = checkCode, .report = false}, [&](TUnit& u) {
                // The body can run more than once, so what an earlier run left in these two
                // variables has to be cleared first.
                outcome = TReservationSave::Saved;
                writing = false;
                TDbStatement& lock = u.execute(QLatin1String(kLockResource),
                                               {{QStringLiteral("IDDICSTUFF"), rec->IDDICSTUFF}});
                // No row means that the resource was removed from the dictionary or is not of type
                // ZASOB. When there is one, its lock is held until the transaction ends, which
                // keeps another station's count from slipping in between this count and the write.
                const bool exists = lock.fetch();
                lock.close();
                if (!exists) {
                    outcome = TReservationSave::ResourceGone;
                    // A plain return ends the unit without a write and without an error, so r is
                    // good and outcome carries the reason to the caller.
                    return;
                }
                QVariantMap p =
                    intervalParams(rec->IDDICSTUFF, rec->DATESINCE, rec->TIMESINCE, rec->DATETO, rec->TIMETO);
                if (!insert)
                    p.insert(QStringLiteral("KEYIDRESERVATION"), key);
                TDbStatement& count = u.execute(overlapCountSql(!insert), p);
                const int overlapping = count.fetch() ? count.value(0).toInt() : 0;
                count.close();
                if (overlapping > 0) {
                    outcome = TReservationSave::Overlap;
                    return;
                }
                if (m_beforeWrite)
                    m_beforeWrite();
                // From here on a failure belongs to the write and is reported with its code;
                // before this point it belongs to the check.
                writing = true;
                QVariantMap w = rec->Params();
                w.insert(insert ? QStringLiteral("IDRESERVATION") : QStringLiteral("KEYIDRESERVATION"), key);
                TDbStatement& q = u.execute(insert ? t->InsertSQL : t->UpdateSQL, w);
                // An update that touches no row means the booking was deleted meanwhile. The
                // exception, unlike a return, makes the unit roll back and skips the failure
                // report below.
                if (!insert && q.rowsAffected() == 0)
                    throw TRowGone();
            });
    } catch (const TRowGone&) {
        return TReservationSave::RowGone;
    }
    if (!r) {
        ReportUnitFailure(r, writing ? writeCode : checkCode);
        return writing ? TReservationSave::WriteFailed : TReservationSave::CheckFailed;
    }
    // Only now is the write certain. After an overlap or a failed check a new booking keeps its
    // negative key, so the next Save still inserts.
    if (outcome == TReservationSave::Saved)
        rec->IDRESERVATION = key;
    return outcome;
}

bool TReservationBook::runEditor(TReservationDialog& dialog, const TReservationUser& user,
                                 TReservationRecord rec)
{
    // The pick lists are read once before the first showing; a later round repeats this only when
    // the chosen resource has gone.
    ReloadLookups();
    for (;;) {
        TReservationShowing showing;
        // Without free editing the booking is always put in the user's own name, in each round.
        // This also turns a copy of somebody else's booking into the user's own.
        if (!user.freeEditing) {
            showing.onlyEmployee = user.employee;
            rec.WHO = user.employee;
        }
        if (!dialog.Execute(&rec, showing))
            return false;
        switch (Save(&rec)) {
        case TReservationSave::Saved:
            // The list is re-read before the search, since a new row is not in it yet and a
            // changed one may have moved in the sort order.
            Refresh();
            WalkToKey(*list(), QStringLiteral("IDRESERVATION"), rec.IDRESERVATION);
            return true;
        case TReservationSave::Overlap:
            // Leaving the switch starts the loop again: the editor opens with the values just
            // typed, because rec lives outside the loop.
            ShowInfo(QStringLiteral("Uwaga"), kOverlapMessage);
            break;
        case TReservationSave::ResourceGone:
            ShowInfo(QStringLiteral("Uwaga"), kResourceGoneMessage);
            // Takes the vanished resource out of the pick list before the editor is shown again.
            ReloadLookups();
            break;
        case TReservationSave::CheckFailed:
            break; // reported; the editor shows the values again
        case TReservationSave::RowGone:
            // Another try could not succeed, as there is no row left to update. The list is
            // re-read so that the deleted row disappears from it.
            ShowInfo(QStringLiteral("Uwaga"), kRowGoneMessage);
            Refresh();
            return false;
        case TReservationSave::WriteFailed:
            return false;
        }
    }
}

bool TReservationBook::Add(TReservationDialog& dialog, const TReservationUser& user, bool copy,
                           const TReservationRecord* prefill)
{
    TReservationRecord rec = copy ? CurrentRecord() : TReservationRecord();
    // The negative key makes Save insert, also for a copy, which would otherwise overwrite its
    // original.
    rec.IDRESERVATION = -1;
    // Comes after the copy, so the given resource and interval win over the copied ones, while the
    // person and the texts stay.
    if (prefill) {
        rec.IDDICSTUFF = prefill->IDDICSTUFF;
        rec.DATESINCE = prefill->DATESINCE;
        rec.TIMESINCE = prefill->TIMESINCE;
        rec.DATETO = prefill->DATETO;
        rec.TIMETO = prefill->TIMETO;
    }
    return runEditor(dialog, user, rec);
}

bool TReservationBook::Edit(TReservationDialog& dialog, const TReservationUser& user)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty() || !RowAllowed(TReservationAction::Edit, user))
        return false;
    return runEditor(dialog, user, CurrentRecord());
}

bool TReservationBook::DeleteCurrent(const TReservationUser& user)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty() || !RowAllowed(TReservationAction::Delete, user))
        return false;
    // The key and the statement are fixed before the unit starts, so a repeated run deletes the
    // same row.
    const QVariantMap params{{QStringLiteral("KEYIDRESERVATION"), CurrentRecord().IDRESERVATION}};
    const QString sql = m_db.statementTemplate(kTemplate)->DeleteSQL;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, kDeleteCode, [&](TUnit& u) { u.execute(sql, params); }))
        return false;
    Refresh();
    return true;
}

// Here an end time of 0 is 2400 on any end date, unlike in Save. For a search from date 100 to
// (101, 0), Save would stop at the midnight that begins day 101, while this one covers the whole
// of day 101.
bool TReservationBook::FindOverlapping(int resource, int startDate, int startTime, int endDate, int endTime)
{
    TDataSet* ds = findList();
    // the checker's empty end time is the end of that day, whatever the date
    const QVariantMap p =
        intervalParams(resource, startDate, startTime, endDate, endTime == 0 ? kEndOfDayTime : endTime);
    // The search text names its parameters like the keys of the map, so they are set by name and
    // must be in place before the list is opened.
    for (auto it = p.constBegin(); it != p.constEnd(); ++it)
        ds->setParam(it.key(), it.value());
    return m_db.OpenList(ds, kFindCode);
}
