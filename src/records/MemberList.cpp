/*
 * Reads and changes the people assigned to one project, with a TRecordList of kind Members holding
 * the current project key, the loaded rows and the edit permission. Writes go through
 * RunUnitOfWork. Add and both paste paths first call LockElement inside the unit and write nothing
 * when it fails; the user is told only after the unit has ended. Pasting tries a single
 * server-side block and falls back to reading and inserting from here when the insert statement
 * has unexpected parameters. The project must be set before candidates are read or anything is
 * written, because projectKey() goes into those statements.
 */
#include "MemberList.h"

#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"

#include <QSet>

namespace
{
// The paste as one EXECUTE BLOCK around the members' insert statement: the insert's
// :IDPROJECT, :IDEMPLOYEE and :IDDICRIGHTSGROUPS become the block's variables (written
// ": NAME", which the engine reads as the variable and the statement layer leaves
// alone). Empty when the insert names anything else: the paste then goes row by row.
QString MemberPasteBlock(const QString& insert)
{
    // translate is used here only for the parameter names it collects; its translated text is
    // dropped, since the block is built from the original insert.
    QStringList names;
    TDbStatement::translate(insert, &names);
    const QStringList known{QStringLiteral("IDPROJECT"), QStringLiteral("IDEMPLOYEE"),
                            QStringLiteral("IDDICRIGHTSGROUPS")};
    for (const QString& n : std::as_const(names))
        if (!known.contains(n))
            return QString();
    // Copies the insert and puts a blank after each colon that starts a name: "VALUES (:IDPROJECT"
    // becomes "VALUES (: IDPROJECT". Text inside single or double quotes is copied unchanged, so a
    // literal such as 'a:b' keeps its value. A doubled quote closes and reopens the literal at
    // once, which leaves the tracking correct.
    QString body;
    QChar quote;
    for (qsizetype i = 0; i < insert.size(); ++i) {
        const QChar c = insert.at(i);
        body += c;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u':' && i + 1 < insert.size() &&
                   (insert.at(i + 1).isLetter() || insert.at(i + 1) == u'_')) {
            body += u' ';
        }
    }
    // SOURCEID and DESTINATIONID are written without the blank, so they remain the block's two
    // bound parameters. The NOT EXISTS test skips people the destination already has, and a paste
    // of a project onto itself therefore adds nobody. SUSPEND stands after the loop, so exactly
    // one row with the count comes back, even when it is 0.
    return QStringLiteral("EXECUTE BLOCK (SRC INTEGER = :SOURCEID, DST INTEGER = :DESTINATIONID) RETURNS "
                          "(ADDED INTEGER) AS\n"
                          "DECLARE IDPROJECT TYPE OF COLUMN PROJMEMBERS.IDPROJECT;\n"
                          "DECLARE IDEMPLOYEE TYPE OF COLUMN PROJMEMBERS.IDEMPLOYEE;\n"
                          "DECLARE IDDICRIGHTSGROUPS TYPE OF COLUMN PROJMEMBERS.IDDICRIGHTSGROUPS;\n"
                          "BEGIN\n"
                          "  ADDED = 0;\n"
                          "  IDPROJECT = DST;\n"
                          "  FOR SELECT S.IDEMPLOYEE, S.IDDICRIGHTSGROUPS FROM PROJMEMBERS AS S WHERE "
                          "S.IDPROJECT = : SRC AND\n"
                          "    NOT EXISTS (SELECT * FROM PROJMEMBERS AS D WHERE D.IDPROJECT = : DST AND "
                          "D.IDEMPLOYEE = S.IDEMPLOYEE)\n"
                          "    INTO : IDEMPLOYEE, : IDDICRIGHTSGROUPS DO\n"
                          "  BEGIN\n    ") +
           body + QStringLiteral(";\n    ADDED = ADDED + 1;\n  END\n  SUSPEND;\nEND");
}
} // namespace

TMemberList::TMemberList(TmyDataBase& db) : m_db(db), m_list(db, TRecordKind::Members) {}

QList<QPair<int, QString>> TMemberList::Teams()
{
    // This entry is not in the dictionary; Candidates compares the team with its key to choose the
    // query without a team parameter.
    QList<QPair<int, QString>> teams{{kAllEmployees, QStringLiteral("(Wszyscy pracownicy)")}};
    teams += DictionaryEntries(m_db, QStringLiteral("USRGR"), kMemberCandidatesCode);
    return teams;
}

QList<QPair<int, QString>> TMemberList::RightsGroups()
{
    return DictionaryEntries(m_db, QStringLiteral("RIGGR"), kMemberCandidatesCode);
}

QList<TMemberCandidate> TMemberList::Candidates(int team)
{
    QList<TMemberCandidate> result;
    const QString name =
        team == kAllEmployees ? QStringLiteral("DBFNoMembersAll") : QStringLiteral("DBFNoMembersGroups");
    // An unknown data set gives an empty list without a report, unlike a failed query below.
    TDataSet* ds = m_db.dataSet(name);
    if (!ds)
        return result;
    try {
        // Closed first so that Open runs the query again with the new project and team instead of
        // keeping the rows of the previous choice.
        ds->Close();
        ds->setParam(QStringLiteral("IDPROJECT"), projectKey());
        if (team != kAllEmployees)
            ds->setParam(QStringLiteral("IDDICUSERGROUP"), team);
        ds->Open();
    } catch (const TDbError& e) {
        ds->Close();
        ReportError(e.message() + u' ' + name, kMemberCandidatesCode);
        return result;
    }
    const int cKey = ds->FieldIndex(QStringLiteral("IDEMPLOYEE"));
    const int cText = ds->FieldIndex(QStringLiteral("NAME_O"));
    result.reserve(ds->RecordCount());
    for (int r = 0; r < ds->RecordCount(); ++r)
        result.append({ds->value(r, cKey).toString(), ds->value(r, cText).toString()});
    return result;
}

QString TMemberList::currentEmployee() const
{
    const TDataSet* ds = list();
    // ID holds the employee's key: EditRight passes it as KEYIDEMPLOYEE and uses it to find the
    // row again.
    return ds && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("ID")).toString() : QString();
}

int TMemberList::currentRightsGroup() const
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return -1;
    const QVariant v = ds->FieldByName(QStringLiteral("IDDICRIGHTSGROUPS"));
    // A member without a group gives -1, the same result as an empty list.
    return v.isNull() ? -1 : v.toInt();
}

bool TMemberList::Add(TMembersDialog& dialog)
{
    if (!editAllowed())
        return false;
    TMemberChoice choice;
    if (!dialog.Execute(*this, &choice) || choice.employees.isEmpty())
        return false;
    const TRecordKindInfo& k = KindInfo(TRecordKind::Members);
    const QString sql = m_db.statementTemplate(QLatin1String(k.statements))->InsertSQL;
    // all selected people or none of them
    bool gone = false;
    // Reporting is switched off because the failure is sorted below: a unique violation means
    // somebody else added one of these people first and gets its own message, while other errors
    // go to ReportUnitFailure.
    const TWorkResult r = RunUnitOfWork(
        m_db, {.role = TUnitRole::Write, .siteCode = k.addCode, .report = false}, [&](TUnit& u) {
            gone = !m_list.LockElement(u);
            if (gone)
                return;
            // One statement serves all the people; the three parameters are set again before each
            // execute.
            TDbStatement& q = u.statement(sql);
            for (const QString& employee : std::as_const(choice.employees)) {
                q.setInteger(QStringLiteral("IDPROJECT"), projectKey());
                q.setString(QStringLiteral("IDEMPLOYEE"), employee);
                q.setInteger(QStringLiteral("IDDICRIGHTSGROUPS"), choice.rightsGroup);
                q.execute();
            }
        });
    if (!r) {
        if (r.error.isUniqueViolation())
            ShowInfo(QStringLiteral("Uwaga"), ConcurrentAddText());
        else
            ReportUnitFailure(r, k.addCode);
        return false;
    }
    if (gone) {
        m_list.ElementDeleted();
        return false;
    }
    Refresh();
    return true;
}

bool TMemberList::EditRight(TMemberRightDialog& dialog)
{
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty() || !editAllowed())
        return false;
    // Key and group are taken before the dialog opens, and the key is needed again after Refresh,
    // when the current row may be a different one.
    const QString employee = currentEmployee();
    int group = currentRightsGroup();
    if (!dialog.Execute(*this, &group))
        return false;
    const TRecordKindInfo& k = KindInfo(TRecordKind::Members);
    const QString sql = m_db.statementTemplate(QLatin1String(k.statements))->UpdateSQL;
    const QVariantMap params{{QStringLiteral("IDDICRIGHTSGROUPS"), group},
                             {QStringLiteral("KEYIDPROJECT"), projectKey()},
                             {QStringLiteral("KEYIDEMPLOYEE"), employee}};
    // The number of updated rows shows whether the member still existed: 0 means that no row had
    // this project and employee any more.
    int changed = 0;
    if (!RunUnitOfWork(m_db, TUnitRole::Write, k.editCode,
                       [&](TUnit& u) { changed = u.execute(sql, params).rowsAffected(); }))
        return false;
    Refresh();
    if (changed == 0) {
        ShowInfo(QStringLiteral("Uwaga"), TRecordList::DeletedMeanwhileText());
        return false;
    }
    // The new group is already stored here, so a failure to find the row again is reported but the
    // method still returns true.
    try {
        list()->Locate(QStringLiteral("ID"), employee);
    } catch (const TDbError& e) {
        ReportError(e.message(), kMemberRelocateCode);
    }
    return true;
}

bool TMemberList::DeleteCurrent()
{
    // the shared sequence: question, delete by project and employee, refresh
    const TDataSet* ds = list();
    if (!ds || ds->IsEmpty())
        return false;
    return m_list.DeleteCurrent();
}

int TMemberList::PasteMembers(int sourceProject)
{
    if (!editAllowed() || sourceProject <= 0)
        return 0;
    const int added = InsertMembersOf(sourceProject);
    // Refreshes after a failed paste too, so the list shows what the database holds now.
    Refresh();
    return added;
}

int TMemberList::InsertMembersOf(int sourceProject)
{
    // Checked again because this method can be called without PasteMembers.
    if (!editAllowed() || sourceProject <= 0)
        return 0;
    const QString insert =
        m_db.statementTemplate(QLatin1String(KindInfo(TRecordKind::Members).statements))->InsertSQL;
    const QString block = MemberPasteBlock(insert);
    bool gone = false;
    int added = 0;
    if (block.isEmpty()) {
        added = InsertMembersRowByRow(sourceProject, insert, &gone);
    } else {
        // one statement: the engine walks the source's members and runs the members'
        // insert for each one the destination lacks; all of them or none
        const bool ok = RunUnitOfWork(m_db, TUnitRole::Write, kMemberPasteCode, [&](TUnit& u) {
                            added = 0;
                            gone = !m_list.LockElement(u);
                            if (gone)
                                return;
                            TDbStatement& q =
                                u.execute(block, {{QStringLiteral("SOURCEID"), sourceProject},
                                                  {QStringLiteral("DESTINATIONID"), projectKey()}});
                            // Reads ADDED from the block's single row.
                            added = q.fetch() ? q.integer(0) : 0;
                        }).ok();
        // Overrides a count that may already have been read when the unit failed afterwards.
        if (!ok)
            added = -1;
    }
    // Serves both paths: the row-by-row one returns 0 with gone set, which becomes -1 here.
    if (gone) {
        m_list.ElementDeleted();
        return -1;
    }
    return added;
}

int TMemberList::InsertMembersRowByRow(int sourceProject, const QString& insert, bool* gone)
{
    // Both memberships in one read, the people to add found here: no look-up per person
    // in the database. Numbers compare as the database compares them, byte for byte
    // without trailing blanks.
    const QString both = QStringLiteral(
        "SELECT IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS FROM PROJMEMBERS WHERE IDPROJECT=:SOURCEID OR "
        "IDPROJECT=:DESTINATIONID");
    const int destination = projectKey();
    int added = 0;
    // one select, then one prepared insert per person: all of them or none
    const bool ok = RunUnitOfWork(m_db, TUnitRole::Write, kMemberPasteCode, [&](TUnit& u) {
                        added = 0;
                        *gone = !m_list.LockElement(u);
                        if (*gone)
                            return;
                        // key is the trimmed number and serves only for comparing; employee and
                        // group are what gets inserted.
                        struct Person {
                            QByteArray key;
                            QString employee;
                            QVariant group;
                        };
                        QList<Person> source;
                        QSet<QByteArray> members; // of the destination
                        TDbStatement& q = u.execute(both, {{QStringLiteral("SOURCEID"), sourceProject},
                                                           {QStringLiteral("DESTINATIONID"), destination}});
                        while (q.fetch()) {
                            QByteArrayView bytes = q.textBytes(1);
                            // Without the trimming, "12" and "12  " would count as two people and
                            // the insert would be tried for an existing member.
                            while (!bytes.isEmpty() && bytes.back() == ' ')
                                bytes = bytes.chopped(1);
                            const int project = q.integer(0);
                            // Two separate tests, not an else: when source and destination are the
                            // same project, each row lands in both collections and nothing is
                            // inserted.
                            if (project == destination)
                                members.insert(bytes.toByteArray());
                            if (project == sourceProject)
                                source.append({bytes.toByteArray(), q.value(1).toString(), q.value(2)});
                        }
                        TDbStatement& ins = u.statement(insert);
                        // With source members A and B and destination member B, only A is inserted
                        // and added ends at 1.
                        for (const Person& p : std::as_const(source)) {
                            if (members.contains(p.key))
                                continue;
                            ins.setInteger(QStringLiteral("IDPROJECT"), destination);
                            ins.setString(QStringLiteral("IDEMPLOYEE"), p.employee);
                            // Passed on as a variant, so a missing group is not turned into a
                            // number on the way.
                            ins.setParam(QStringLiteral("IDDICRIGHTSGROUPS"), p.group);
                            ins.execute();
                            ++added;
                        }
                    }).ok();
    // A failed unit leaves no rows behind, so the count reached so far is dropped.
    return ok ? added : -1;
}
