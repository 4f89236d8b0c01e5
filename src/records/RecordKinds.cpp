/*
 * Holds the fixed description of the record kinds and turns records between three forms: rows of a
 * list's data set, the texts an editor shows, and the named parameters of an insert or update. A
 * row becomes a TRecord through FromRow, the editor changes its texts, CheckRecord judges them,
 * and Params converts them to column values. That order matters, because the conversion to codes
 * turns unreadable dates and times into 0 without complaint. The list queries registered here
 * supply the columns FromRow reads, so table, query and conversion have to change together.
 */
#include "RecordKinds.h"

#include "Collation.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "UnitOfWork.h"

namespace
{
using K = TRecordKind;
// KindInfo indexes this array by the enum's value, so the entries must stand in the order of
// TRecordKind: Terms has value 1 and must be the second entry. The initializers are positional
// too, so a new field in TRecordKindInfo needs a value at the same place in each entry. A null
// column name means the kind has no such column, and code that uses it has to test for that or
// leave the kind out.
const TRecordKindInfo kKinds[] = {
    {K::Notes,
     "NOTES",
     "DBFNotes",
     "DBFUNotes",
     "NOTES",
     "IDNOTE",
     TKeyFamily::Notes,
     "NAME",
     "NOTEDATE",
     "DONE",
     false,
     "IDDICNOTETYPE",
     "NOTET",
     nullptr,
     nullptr,
     "Nie udało się pobrać nowego klucza dla notatki",
     "NOTEDATE",
     311121,
     311223,
     311239,
     311253},
    {K::Terms,
     "TERM",
     "DBFScheduler",
     "DBFUScheduler",
     "SCHEDULER",
     "IDTERM",
     TKeyFamily::ScheduleTerms,
     "NAME",
     "TERMDATE",
     "DONE",
     true,
     "IDDICTERMTYPE",
     "TERMT",
     nullptr,
     nullptr,
     "Nie udało się pobrać nowego klucza dla terminu",
     "TERMDATE",
     311806,
     311815,
     311818,
     311819},
    {K::Meetings,
     "MEET",
     "DBFMeet",
     "DBFUMeet",
     "MEETINGS",
     "IDMEETING",
     TKeyFamily::Meetings,
     "NAME",
     "MEETINGDATE",
     "DONE",
     false,
     "IDDICMEETTYPE",
     "MEETT",
     nullptr,
     nullptr,
     "Nie udało się pobrać nowego klucza dla spotkania",
     "MEETINGDATE",
     311121,
     311351,
     311358,
     311359},
    {K::Problems,
     "PROBL",
     "DBFProblems",
     "DBFUProblems",
     "PROBLEMREPORTS",
     "IDPROBLEM",
     TKeyFamily::Problems,
     "NAME",
     "REPORTDATE",
     "SOLVED",
     false,
     "IDDICPROBLEMKIND",
     "PROBK",
     "IDDICPRIORITY",
     "PRIOR",
     "Nie udało się pobrać nowego klucza dla problemu",
     "REPORTDATE",
     312053,
     312114,
     312116,
     312116},
    {K::Progress,
     "MILES",
     "DBFProgress",
     "DBFUProgress",
     "PROGRESSREPORTS",
     "IDPROGRESS",
     TKeyFamily::ProgressMilestones,
     "MILESTONE",
     "MILESTONETERM",
     "REACHED",
     false,
     nullptr,
     "MILES",
     nullptr,
     nullptr,
     "Nie udało się pobrać nowego klucza dla etapu postępu",
     "MILESTONEDATE",
     311847,
     311915,
     311917,
     311918},
    {K::Members,
     "MEMBS",
     "DBFMembers",
     "DBFUMembers",
     "PROJMEMBERS",
     nullptr,
     TKeyFamily::ProjectElements,
     nullptr,
     nullptr,
     nullptr,
     false,
     "IDDICRIGHTSGROUPS",
     "RIGGR",
     nullptr,
     nullptr,
     nullptr,
     "NAME_O",
     791727,
     361808,
     371859,
     371810},
};

// The list texts have 39 lines: the select from line 0, the filter slot on line 31,
// "ORDER BY" on line 36, the sort column on 37 and the direction on 38.
QString slotted(const QStringList& head)
{
    QStringList lines(39);
    for (int i = 0; i < head.size(); ++i)
        lines[i] = head[i];
    lines[36] = QStringLiteral("ORDER BY");
    return lines.join(u'\n');
}

// Concatenation with NULL gives NULL in SQL, so without COALESCE one missing name part would blank
// the whole caption. With surname X, no name and number 12 the result is "X  (12)", the two blanks
// being the separators around the empty name.
const QString kMemberName = QStringLiteral(
    "COALESCE(E.SURNAME, '') || ' ' || COALESCE(E.NAME, '') || ' (' || E.IDEMPLOYEE || ')' AS NAME_O");

// A null column reads as an empty string.
QString text(const TDataSet& ds, int row, const QString& column)
{
    return ds.value(row, column).toString();
}
// The caller chooses what null means: 0 for keys, dates and times, -1 for dictionary keys, where
// the record uses a negative number for no entry.
int number(const TDataSet& ds, int row, const QString& column, int none)
{
    const QVariant v = ds.value(row, column);
    return v.isNull() ? none : v.toInt();
}
} // namespace

// The value is not range-checked, so kind must be one of the enumerators. The reference points
// into the static table and stays valid for the whole run.
const TRecordKindInfo& KindInfo(TRecordKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

// The comparison is exact and case-sensitive. An empty or unknown code gives nullopt, so the
// caller must test the result before using it.
std::optional<TRecordKind> KindFromCode(const QString& code)
{
    for (const TRecordKindInfo& k : kKinds)
        if (code == QLatin1String(k.code))
            return k.kind;
    return std::nullopt;
}

QString KindCode(TRecordKind kind)
{
    return QLatin1String(KindInfo(kind).code);
}

QString EmptyDateText()
{
    return BlankDateMask();
}

QString EmptyTimeText()
{
    return BlankTimeMask();
}

// An untouched mask and a field of blanks both count as no date and pass; other text has to be a
// readable date.
bool DateFieldValid(const QString& text)
{
    return text == EmptyDateText() || text.trimmed().isEmpty() || IsValidDateText(text);
}

// The mask "  :  " trims down to ":", so the second test also accepts an empty time whose
// surrounding blanks were lost or differ in number.
bool TimeFieldValid(const QString& text)
{
    return text == EmptyTimeText() || text.trimmed() == QLatin1String(":") || text.trimmed().isEmpty() ||
           IsValidTimeText(text);
}

// Unreadable text gives 0 just as the empty mask does. Check the field with DateFieldValid first,
// or a mistyped date is stored as no date.
int DateFieldCode(const QString& text)
{
    return IsValidDateText(text) ? TextToDateCode(text) : 0;
}

// As with dates, 0 stands for both an empty and an unreadable time, so TimeFieldValid has to come
// first.
int TimeFieldCode(const QString& text)
{
    return IsValidTimeText(text) ? TextToTimeCode(text) : 0;
}

// A code that DateCodeToText renders as empty text is shown as the blank mask, so the masked edit
// receives its separators.
QString DateFieldText(int code)
{
    const QString t = DateCodeToText(code, true);
    return t.isEmpty() ? EmptyDateText() : t;
}

// Code 0 is caught before the conversion, so a missing time appears as the blank mask and not as
// an hour.
QString TimeFieldText(int code)
{
    return code == 0 ? EmptyTimeText() : TimeCodeToText(code, false);
}

// The dates and the time start as blank masks rather than empty strings, matching what the masked
// edits hold. The starting flag comes from the kind table, where it is true for terms and false
// for the other kinds.
TRecord TRecord::Empty(TRecordKind kind)
{
    TRecord r;
    r.dateText = r.date2Text = EmptyDateText();
    r.timeText = EmptyTimeText();
    r.flag = KindInfo(kind).newFlag;
    return r;
}

// Starts from the empty record, so fields the kind does not use keep their defaults. A row outside
// the data set, such as one asked of an empty list, gives that empty record with key 0.
TRecord TRecord::FromRow(TRecordKind kind, const TDataSet& ds, int row)
{
    const TRecordKindInfo& k = KindInfo(kind);
    TRecord r = Empty(kind);
    // Members have to leave here because their key, name, date and flag columns are null in the
    // kind table.
    if (row < 0 || row >= ds.RecordCount() || kind == TRecordKind::Members)
        return r;
    r.key = number(ds, row, QLatin1String(k.keyColumn), 0);
    r.name = text(ds, row, QLatin1String(k.nameColumn));
    r.body = text(ds, row, QStringLiteral("BODY"));
    r.dateText = DateFieldText(number(ds, row, QLatin1String(k.dateColumn), 0));
    // Only "T" sets the flag; "N", null and other text clear it.
    r.flag = text(ds, row, QLatin1String(k.flagColumn)) == QLatin1String("T");
    if (k.dictColumn1)
        r.dict1 = number(ds, row, QLatin1String(k.dictColumn1), -1);
    if (k.dictColumn2)
        r.dict2 = number(ds, row, QLatin1String(k.dictColumn2), -1);
    if (kind == TRecordKind::Meetings) {
        r.timeText = TimeFieldText(number(ds, row, QStringLiteral("MEETINGTIME"), 0));
        r.duration = text(ds, row, QStringLiteral("PLANNEDDURATION"));
    }
    // Progress carries two dates: dateText comes from MILESTONETERM through the table's date
    // column, and date2Text from MILESTONEDATE.
    if (kind == TRecordKind::Progress) {
        r.date2Text = DateFieldText(number(ds, row, QStringLiteral("MILESTONEDATE"), 0));
        r.lp = number(ds, row, QStringLiteral("LP"), 0);
    }
    return r;
}

// The inverse of FromRow, with each parameter named after its column. It must not be called for
// members, whose name, date and flag columns are null. The caller adds the key, whose parameter
// name differs between insert and update.
QVariantMap TRecord::Params(TRecordKind kind) const
{
    const TRecordKindInfo& k = KindInfo(kind);
    QVariantMap p;
    p.insert(QLatin1String(k.nameColumn), name);
    p.insert(QStringLiteral("BODY"), body);
    p.insert(QLatin1String(k.dateColumn), DateFieldCode(dateText));
    p.insert(QLatin1String(k.flagColumn), flag ? QStringLiteral("T") : QStringLiteral("N"));
    // No entry is written as -1, not as NULL. FromRow reads both back as -1, and the outer joins
    // of the list queries keep such a row with an empty description.
    if (k.dictColumn1)
        p.insert(QLatin1String(k.dictColumn1), dict1 < 0 ? -1 : dict1);
    if (k.dictColumn2)
        p.insert(QLatin1String(k.dictColumn2), dict2 < 0 ? -1 : dict2);
    if (kind == TRecordKind::Meetings) {
        p.insert(QStringLiteral("MEETINGTIME"), TimeFieldCode(timeText));
        p.insert(QStringLiteral("PLANNEDDURATION"), duration);
    }
    if (kind == TRecordKind::Progress) {
        p.insert(QStringLiteral("MILESTONEDATE"), DateFieldCode(date2Text));
        p.insert(QStringLiteral("LP"), lp);
    }
    return p;
}

// Stops at the first failure, so a record with neither a name nor a readable date reports the name
// only. The field in the result tells which input to correct. A name of blanks counts as missing,
// while the body, the duration, the dictionary keys and the text lengths are not examined.
TRecordCheck CheckRecord(TRecordKind kind, const TRecord& rec)
{
    const auto fail = [](const char* message, TRecordField field) {
        return TRecordCheck{false, QString::fromUtf8(message), field};
    };
    const bool noName = rec.name.trimmed().isEmpty();
    const bool badDate = !DateFieldValid(rec.dateText);
    const char* const kBadDate = "Niepoprawny format daty. Popraw pole";
    switch (kind) {
    case TRecordKind::Notes:
        if (noName)
            return fail("Nie wprowadzono nazwy notatki. Popraw pole", TRecordField::Name);
        if (badDate)
            return fail(kBadDate, TRecordField::Date);
        break;
    case TRecordKind::Terms:
        if (noName)
            return fail("Nie wprowadzono tytułu. Popraw pole", TRecordField::Name);
        if (badDate)
            return fail(kBadDate, TRecordField::Date);
        break;
    case TRecordKind::Meetings:
        if (noName)
            return fail("Nie wprowadzono tytułu spotkania. Popraw pole", TRecordField::Name);
        if (badDate)
            return fail(kBadDate, TRecordField::Date);
        if (!TimeFieldValid(rec.timeText))
            return fail("Niepoprawny format godziny. Popraw pole", TRecordField::Time);
        break;
    case TRecordKind::Problems:
        if (noName)
            return fail("Nie wprowadzono nazwy problemu. Popraw pole", TRecordField::Name);
        if (badDate)
            return fail(kBadDate, TRecordField::Date);
        break;
    case TRecordKind::Progress:
        if (noName)
            return fail("Nie wprowadzono nazwy etapu. Popraw pole", TRecordField::Name);
        if (badDate)
            return fail("Niepoprawny format terminu etapu. Popraw pole", TRecordField::Date);
        if (!DateFieldValid(rec.date2Text))
            return fail("Niepoprawny format daty osiągnięcia etapu. Popraw pole", TRecordField::Date2);
        break;
    // Members have no TRecord fields to judge and pass; their input goes through CheckMembers and
    // CheckMemberRight.
    case TRecordKind::Members:
        break;
    }
    return {};
}

// The employees are checked before the right, so a count of 0 with group -1 reports the missing
// employee. The second check is shared with the change of an existing member's right.
TRecordCheck CheckMembers(int selectedCount, int rightsGroup)
{
    if (selectedCount <= 0)
        return {false, QStringLiteral("Nie wskazano pracownika. Popraw pole"), TRecordField::Employees};
    return CheckMemberRight(rightsGroup);
}

// Only a negative key means no group was chosen; 0 passes.
TRecordCheck CheckMemberRight(int rightsGroup)
{
    if (rightsGroup < 0)
        return {false, QStringLiteral("Nie wskazano grupy uprawnień. Popraw pole"),
                TRecordField::RightsGroup};
    return {};
}

// The names in these queries are a contract with other methods: the list names match the kind
// table, FromRow reads the selected columns, and TRecordList::Refresh sets the parameter. That
// parameter is KEYIDPROJECT for the five record lists but IDPROJECT for the members. Each slotted
// head ends in its WHERE condition, so a filter placed in the slot must continue it, for instance
// with AND.
void RegisterRecordLists(TmyDataBase& db)
{
    // The outer join keeps notes without a type, or with a type key that matches no entry; an
    // inner join would drop them from the list.
    db.RegisterListQuery(
        QStringLiteral("DBFNotes"),
        slotted({QStringLiteral("SELECT N.IDNOTE, N.IDDICNOTETYPE, D.DESCRIPTION AS NOTETYPE_O, N.NOTEDATE,"),
                 QStringLiteral("  N.NAME, N.BODY, N.DONE"), QStringLiteral("FROM NOTES N"),
                 QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = N.IDDICNOTETYPE"),
                 QStringLiteral("WHERE N.IDPROJECT=:KEYIDPROJECT")}));
    db.RegisterListQuery(
        QStringLiteral("DBFScheduler"),
        slotted({QStringLiteral(
                     "SELECT S.IDTERM, S.NAME, S.TERMDATE, S.IDDICTERMTYPE, D.DESCRIPTION AS TERMTYPE_O,"),
                 QStringLiteral("  S.BODY, S.DONE"), QStringLiteral("FROM SCHEDULER S"),
                 QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = S.IDDICTERMTYPE"),
                 QStringLiteral("WHERE S.IDPROJECT=:KEYIDPROJECT")}));
    db.RegisterListQuery(
        QStringLiteral("DBFMeet"),
        slotted({QStringLiteral(
                     "SELECT M.IDMEETING, M.MEETINGDATE, M.MEETINGTIME, M.PLANNEDDURATION, M.IDDICMEETTYPE,"),
                 QStringLiteral("  D.DESCRIPTION AS MEETTYPE_O, M.NAME, M.BODY, M.DONE"),
                 QStringLiteral("FROM MEETINGS M"),
                 QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = M.IDDICMEETTYPE"),
                 QStringLiteral("WHERE M.IDPROJECT=:KEYIDPROJECT")}));
    // A problem looks up two dictionary entries, its kind and its priority, so DICTIONARY is
    // joined twice under separate aliases.
    db.RegisterListQuery(
        QStringLiteral("DBFProblems"),
        slotted({QStringLiteral("SELECT P.IDPROBLEM, P.NAME, P.REPORTDATE, P.IDDICPROBLEMKIND,"),
                 QStringLiteral("  K.DESCRIPTION AS PROBLEMKIND_O, P.BODY, P.IDDICPRIORITY,"),
                 QStringLiteral("  R.DESCRIPTION AS PRIORITY_O, P.SOLVED"),
                 QStringLiteral("FROM PROBLEMREPORTS P"),
                 QStringLiteral("LEFT OUTER JOIN DICTIONARY K ON K.IDDICTIONARY = P.IDDICPROBLEMKIND"),
                 QStringLiteral("LEFT OUTER JOIN DICTIONARY R ON R.IDDICTIONARY = P.IDDICPRIORITY"),
                 QStringLiteral("WHERE P.IDPROJECT=:KEYIDPROJECT")}));
    // No dictionary join is needed, as progress has no lookup column.
    db.RegisterListQuery(
        QStringLiteral("DBFProgress"),
        slotted({QStringLiteral("SELECT G.IDPROGRESS, G.IDPROJECT, G.MILESTONEDATE, G.MILESTONETERM, G.LP,"),
                 QStringLiteral("  G.MILESTONE, G.BODY, G.REACHED"), QStringLiteral("FROM PROGRESSREPORTS G"),
                 QStringLiteral("WHERE G.IDPROJECT=:KEYIDPROJECT")}));
    // The employee's number is returned as ID, the name TRecordList::DeleteCurrent reads it by.
    // The join to EMPLOYEES is an inner one, so a membership without its employee row is not
    // listed.
    db.RegisterListQuery(
        QStringLiteral("DBFMembers"),
        slotted({QStringLiteral("SELECT M.IDPROJECT, E.IDEMPLOYEE AS ID,"),
                 QStringLiteral("  ") + kMemberName + u',',
                 QStringLiteral("  M.IDDICRIGHTSGROUPS, D.DESCRIPTION AS RIGHTSGROUPS_O"),
                 QStringLiteral("FROM PROJMEMBERS M"),
                 QStringLiteral("JOIN EMPLOYEES E ON E.IDEMPLOYEE = M.IDEMPLOYEE"),
                 QStringLiteral("LEFT OUTER JOIN DICTIONARY D ON D.IDDICTIONARY = M.IDDICRIGHTSGROUPS"),
                 QStringLiteral("WHERE M.IDPROJECT=:IDPROJECT")}));
    // The candidates: employees who are not members of the project, by surname,
    // name and number (a missing surname or name counts as empty).
    const QString candidates = QStringLiteral("SELECT E.IDEMPLOYEE, E.SURNAME, E.NAME,\n  ") + kMemberName +
                               QStringLiteral("\nFROM EMPLOYEES E\n");
    // This part starts with WHERE, so a further join has to be inserted before it, as the group
    // query does. The order is fixed in the text: neither candidate query goes through slotted, so
    // they have no filter or sort slots.
    const QString notMember =
        QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM PROJMEMBERS M\n"
                       "  WHERE M.IDPROJECT=:IDPROJECT AND M.IDEMPLOYEE = E.IDEMPLOYEE)\n"
                       "ORDER BY COALESCE(E.SURNAME, '') COLLATE PL_PL, COALESCE(E.NAME, '') COLLATE PL_PL, "
                       "E.IDEMPLOYEE");
    db.RegisterListQuery(QStringLiteral("DBFNoMembersAll"), candidates + notMember);
    // Narrows the candidates to one user group; it needs IDDICUSERGROUP set in addition to
    // IDPROJECT.
    db.RegisterListQuery(QStringLiteral("DBFNoMembersGroups"),
                         candidates +
                             QStringLiteral("JOIN USERSGROUPS G ON G.IDEMPLOYEE = E.IDEMPLOYEE\n"
                                            "  AND G.IDDICUSERGROUP=:IDDICUSERGROUP\n") +
                             notMember);
}

QList<QPair<int, QString>> DictionaryEntries(TmyDataBase& db, const QString& kind, qint64 errorCode)
{
    QList<QPair<int, QString>> entries;
    RunUnitOfWork(db, TUnitRole::AdHoc, errorCode, [&](TUnit& u) {
        // Clearing inside the unit makes the work repeatable: if it ran again, the entries would
        // not be doubled.
        entries.clear();
        // The kind is bound as a parameter, but the sort expression has to be joined into the
        // text, since SQL cannot take an ORDER BY expression as a bound value.
        TDbStatement& q = u.execute(QStringLiteral("SELECT IDDICTIONARY, DESCRIPTION FROM DICTIONARY "
                                                   "WHERE IDTYPE=:IDTYPE ORDER BY ") +
                                        DictionaryOrder(),
                                    {{QStringLiteral("IDTYPE"), kind}});
        while (q.fetch())
            entries.append({q.value(0).toInt(), q.value(1).toString()});
    });
    return entries;
}
