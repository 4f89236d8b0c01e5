// The record kinds of the tree's elements on a real embedded database: writes per
// kind, the editors' checks, sorting, the rights on the buttons and the members.
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "InstallationSettings.h"
#include "MemberList.h"
#include "RecordClipboard.h"
#include "RecordFilters.h"
#include "RecordList.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QtTest>

#include <functional>

// Drives the record lists, the member list, the row clipboard and the filters on a real database
// and compares what they show with what is stored. initTestCase seeds elements, dictionary
// entries, people and rights once; init then opens a fresh data module for each test function and
// data row, and cleanup drops it and deletes the rows the tests wrote. Scripted dialogs play the
// user and keep what they were given, while ScriptedMessenger collects the messages. Stored values
// are read back through m_tdb, so a list's cached rows can't hide a failed write. The expected
// values lean on the seeded keys, so a change to the seed reaches many tests.
Q_DECLARE_METATYPE(TRecordKind)
Q_DECLARE_METATYPE(TRecordField)

namespace
{
// The elements of levels 0, 1 and 2, in that order. The record tables keep the key of any of them
// in IDPROJECT and tell the levels apart by ASSIGNEDTO. The same numbers stand as literals in
// initTestCase's inserts, so both places have to change together.
constexpr int kProject = 100, kGroup = 1000100, kTask = 2000100;

// Plays the user of a record editor: each step edits the record and says whether
// "&Zapisz" was pressed; the real editors' checks decide whether it closes.
class ScriptedRecord : public TRecordDialog
{
public:
    // The kind selects the checks that CheckRecord runs on the edited record, so it has to be the
    // kind of the list the dialog is handed to.
    explicit ScriptedRecord(TRecordKind kind) : m_kind(kind) {}
    // Taken from the front, one for each opening that is not a View. A step returning false is a
    // cancel, and so is an empty queue: a test that forgets a step sees Add or Edit return false.
    QList<std::function<bool(TRecord*)>> steps;
    // The record as it was at each opening, before the step changed it. Entry n here and entry n
    // of modes belong to the same opening, View openings included.
    QList<TRecord> shown;
    QList<TDialogMode> modes;
    // Returns true only when the step accepts and the real check passes. A step that returns true
    // with a blank name therefore still ends in false, as with an editor that refuses to close.
    bool Execute(TRecord* rec, TDialogMode mode) override
    {
        // Copied before the step runs, because the step edits the same object; afterwards the
        // defaults or copied values the editor opened with would be lost.
        shown << *rec;
        modes << mode;
        // View leaves the queue untouched, so a step prepared for an edit is still there if the
        // list opened the record only to look at it.
        if (mode == TDialogMode::View || steps.isEmpty())
            return false;
        if (!steps.takeFirst()(rec))
            return false;
        return CheckRecord(m_kind, *rec).ok;
    }

private:
    TRecordKind m_kind;
};

// Plays the user of the dialog that adds members. It asks the list for the teams and the
// candidates, keeps both for the test, and then hands over a choice fixed beforehand.
class ScriptedMembers : public TMembersDialog
{
public:
    // The default offers everyone who can be added; a test sets a team's dictionary key, such as
    // 701, to narrow the candidates to that team.
    int team = TMemberList::kAllEmployees;
    QStringList pick; // numbers to select
    // -1 stands for no group chosen, which CheckMembers refuses, so a test that wants the members
    // written has to set a group.
    int group = -1;
    QList<TMemberCandidate> offered;
    QList<QPair<int, QString>> teams;
    bool Execute(TMemberList& list, TMemberChoice* choice) override
    {
        teams = list.Teams();
        offered = list.Candidates(team);
        // The picked numbers are passed on as they are, without looking whether they were among
        // the offered candidates. A test can thus pick people regardless of the team it asked for.
        choice->employees = pick;
        choice->rightsGroup = group;
        return CheckMembers(pick.size(), group).ok;
    }
};

// Plays the user who changes one member's rights group, and notes which group the dialog was
// opened with.
class ScriptedRight : public TMemberRightDialog
{
public:
    // -2 means the dialog was never opened. It has to differ from -1, which is the value for no
    // group and could be a real argument.
    int shown = -2;
    int group = -1;
    bool Execute(TMemberList&, int* rightsGroup) override
    {
        // The pointer carries the old group in and the new one out, so the old one is saved before
        // the next line overwrites it.
        shown = *rightsGroup;
        *rightsGroup = group;
        return CheckMemberRight(group).ok;
    }
};
} // namespace

// Two database handles are in use: m_db is the data module under test, m_tdb prepares rows and
// reads results. Qt Test calls init and cleanup around each data row as well as each function, so
// rows of one table can reuse the same keys, such as note 1.
class TestRecords : public QObject
{
    Q_OBJECT

    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    // Replaced for each test. Sorting, filters and the broken statements some tests register are
    // set on this object, and a longer life would carry them into the next test.
    TmyDataBase* m_db = nullptr;

    // Gives one value straight from the database. Tests use it next to the list's own values to
    // tell a stored change from one that only reached the cached rows.
    QVariant scalar(const QString& sql) { return m_tdb->scalar(sql); }

private slots:
    // A failed check in here makes Qt Test skip the test functions altogether, so a seed statement
    // that no longer fits the schema shows up as one failure with the database's text and not as a
    // row of misleading ones.
    void initTestCase()
    {
        // The date texts in the tests, such as "05-03-2024", are written with this separator and
        // would not match with another one.
        SetDateSeparator(u'-');
        m_env = new TestEnv;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QString err;
        // Details that tests depend on: projects 300 and 400 get no members here, since the member
        // tests fill them and cleanup empties them; E3 has a NULL first name; team 701 is
        // described as B and 702 as A, so sorting by description differs from sorting by key; only
        // E1 and E2 can log in.
        QVERIFY2(m_tdb->exec(
                     {// the elements the records hang on
                      "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (100, 'P100', 2)",
                      "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (200, 'P200', 2)",
                      "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (300, 'P300', 2)",
                      "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (400, 'P400', 2)",
                      "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (1000100, 100, "
                      "'G', 2)",
                      "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (2000100, "
                      "1000100, 100, 'T', 2)",
                      "INSERT INTO DICTIONARY VALUES (501, 'NOTET', 'Telefon', '', '')",
                      "INSERT INTO DICTIONARY VALUES (502, 'TERMT', 'Odbiór', '', '')",
                      "INSERT INTO DICTIONARY VALUES (503, 'MEETT', 'Narada', '', '')",
                      "INSERT INTO DICTIONARY VALUES (504, 'PROBK', 'Awaria', '', '')",
                      "INSERT INTO DICTIONARY VALUES (505, 'PRIOR', 'Pilne', '', '')",
                      "INSERT INTO DICTIONARY VALUES (506, 'MILES', 'Projekt', '', '')",
                      "INSERT INTO DICTIONARY VALUES (601, 'RIGGR', 'Pełne', '', '')",
                      "INSERT INTO DICTIONARY VALUES (602, 'RIGGR', 'Notatki', '', '')",
                      "INSERT INTO DICTIONARY VALUES (603, 'RIGGR', 'Bez grupy', '', '')",
                      "INSERT INTO DICTIONARY VALUES (701, 'USRGR', 'Zespół B', '', '')",
                      "INSERT INTO DICTIONARY VALUES (702, 'USRGR', 'Zespół A', '', '')",
                      "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', "
                      "'Kowalski', 'N')",
                      "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', "
                      "'Nowak', 'T')",
                      "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3', NULL, "
                      "'Adamski', 'N')",
                      "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E4', 'Ewa', "
                      "'Kowalska', 'N')",
                      "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan', 'E1', 'tajne1', "
                      "'T')",
                      "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('anna', 'E2', "
                      "'tajne2', 'T')",
                      "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (701, 'E3')",
                      "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (701, 'E4')",
                      // jan: group 601 on project 100 (edit gates and every record action but
                      // 33, the task notes), group 602 on project 200 (notes actions only)
                      "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, "
                      "'E1', 601)",
                      "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (200, "
                      "'E1', 602)"},
                     &err),
                 qPrintable(err));
        // Group 601 holds the gates 16 and 40 but not action 33. That one gap is what the row
        // "member, task notes without action 33" of rightsToButtons checks, so 33 must not be
        // added here.
        QStringList grants;
        for (int a : {6,  7,  8,  9,  15, 16, 17, 18, 20, 21, 22, 23, 24, 25,
                      27, 28, 29, 30, 31, 34, 35, 36, 37, 39, 40, 41, 42})
            grants << QStringLiteral(
                          "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (601, %1)")
                          .arg(a);
        // Group 602 is the reverse case: it has the actions for notes but neither gate 16 nor gate
        // 40. Adding either gate would turn around an expected result in rightsToButtons.
        for (int a : {20, 27, 33})
            grants << QStringLiteral(
                          "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (602, %1)")
                          .arg(a);
        QVERIFY2(m_tdb->exec(grants, &err), qPrintable(err));
    }
    void init()
    {
        // A new module starts with neither the record lists nor their statements, so
        // RegisterRecordLists has to be repeated after each open, before a test builds its first
        // list.
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        RegisterRecordLists(*m_db);
    }
    // Runs after a failed test too, so one failure does not leave rows that would upset the counts
    // of the next test.
    void cleanup()
    {
        // The module goes before the deletes, so that they don't run beside a transaction a failed
        // test may have left open in it.
        delete m_db;
        m_db = nullptr;
        // The whole record tables are emptied, but only projects 300 and 400 lose their members.
        // The memberships of 100 and 200 are part of the seed and are needed by the rights tests;
        // a test that adds members to those two would have to remove them itself.
        QVERIFY(m_tdb->exec({"DELETE FROM NOTES", "DELETE FROM SCHEDULER", "DELETE FROM MEETINGS",
                             "DELETE FROM PROBLEMREPORTS", "DELETE FROM PROGRESSREPORTS",
                             "DELETE FROM PROJMEMBERS WHERE IDPROJECT IN (300, 400)"}));
    }
    // Takes down the database before the environment it was created in, the reverse of the order
    // in initTestCase.
    void cleanupTestCase()
    {
        delete m_tdb;
        delete m_env;
    }

    // One table over the five kinds: key family, the new record's flag, ASSIGNEDTO by
    // the element's level, an empty date stored as 0, a cleared lookup as -1, an edit
    // that keeps ASSIGNEDTO, and the delete.
    void kinds_data()
    {
        QTest::addColumn<TRecordKind>("kind");
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("newFlag");
        // The argument GET_KEY takes for this kind of record. Each kind draws its keys from its
        // own family, 3 for notes up to 7 for progress.
        QTest::addColumn<int>("family");
        // Node and level have to fit together, as kProject with 0 or kTask with 2, because an add
        // onto an element that does not exist at the given level is refused. A new flag of true is
        // expected for terms alone.
        QTest::newRow("notes on a project") << TRecordKind::Notes << kProject << 0 << false << 3;
        QTest::newRow("notes on a task") << TRecordKind::Notes << kTask << 2 << false << 3;
        QTest::newRow("terms on a group") << TRecordKind::Terms << kGroup << 1 << true << 4;
        QTest::newRow("terms on a task") << TRecordKind::Terms << kTask << 2 << true << 4;
        QTest::newRow("meetings on a task") << TRecordKind::Meetings << kTask << 2 << false << 5;
        QTest::newRow("problems on a project") << TRecordKind::Problems << kProject << 0 << false << 6;
        QTest::newRow("progress on a group") << TRecordKind::Progress << kGroup << 1 << false << 7;
    }
    // Takes one record through add, edit and delete on a single list. After each step the row is
    // read back by SQL; since the tables start empty, the record is row 0 of the list throughout.
    void kinds()
    {
        QFETCH(TRecordKind, kind);
        QFETCH(int, node);
        QFETCH(int, level);
        QFETCH(bool, newFlag);
        QFETCH(int, family);
        ScriptedMessenger messenger;
        const TRecordKindInfo& k = KindInfo(kind);
        const QString table = QLatin1String(k.table), keyCol = QLatin1String(k.keyColumn);
        TRecordList list(*m_db, kind);
        list.SetNode(node, level);
        list.setEditAllowed(true);
        // Without this DeleteCurrent would ask first, and the closing check that no message was
        // shown would fail.
        list.setAskBeforeDelete(false);
        QVERIFY(list.Refresh());

        ScriptedRecord dlg(kind);
        // Fills fields whether or not the kind has a column for them; the checks further down look
        // only at the columns it has. Entry 501 is of the note type but serves as first lookup for
        // each kind here, since only the stored number is compared.
        dlg.steps << [&](TRecord* r) {
            r->name = QStringLiteral("Pierwszy");
            r->body = QStringLiteral("Treść ąę");
            r->dict1 = k.dictColumn1 ? 501 : -1;
            r->dict2 = k.dictColumn2 ? 505 : -1;
            r->lp = 3;
            r->timeText = QStringLiteral("09:30");
            return true; // the date stays empty
        };
        QVERIFY(list.Add(dlg));
        QCOMPARE(dlg.modes.value(0), TDialogMode::Add);
        // Read from the copy made before the step ran, so this is the default of a new record. The
        // step leaves the flag alone, which is why the stored letter below shows the same default.
        QCOMPARE(dlg.shown.value(0).flag, newFlag);
        QCOMPARE(dlg.shown.value(0).dateText, EmptyDateText());
        // Relies on Add leaving the cursor on the record it has just written. If the cursor stood
        // elsewhere, the key and the checks built on it would belong to another row or to none.
        const int key = list.list()->FieldByName(keyCol).toInt();
        // the next key of the same family follows
        QCOMPARE(scalar(QStringLiteral("SELECT NEWKEY FROM GET_KEY(%1)").arg(family)).toInt(), key + 1);
        // The tail shared by the queries below, which put "SELECT column" in front of it. The key
        // is fixed here, so the same text also shows that the edit kept the row and that the
        // delete removed it.
        const QString row = QStringLiteral(" FROM %1 WHERE %2=%3").arg(table, keyCol).arg(key);
        QCOMPARE(scalar("SELECT IDPROJECT" + row).toInt(), node);
        QCOMPARE(scalar("SELECT ASSIGNEDTO" + row).toInt(), level);
        // The step left the date empty, and an empty date is written as the number 0, not as NULL.
        QCOMPARE(scalar("SELECT " + QLatin1String(k.dateColumn) + row).toInt(), 0);
        QCOMPARE(scalar("SELECT " + QLatin1String(k.flagColumn) + row).toString(),
                 newFlag ? QStringLiteral("T") : QStringLiteral("N"));
        QCOMPARE(scalar("SELECT " + QLatin1String(k.nameColumn) + row).toString(),
                 QStringLiteral("Pierwszy"));
        // The time is stored as hours times 100 plus minutes: "09:30" becomes 9 * 100 + 30 = 930.
        if (kind == TRecordKind::Meetings)
            QCOMPARE(scalar("SELECT MEETINGTIME" + row).toInt(), 930);
        if (kind == TRecordKind::Progress)
            QCOMPARE(scalar("SELECT LP" + row).toInt(), 3);
        if (k.dictColumn1)
            QCOMPARE(scalar("SELECT " + QLatin1String(k.dictColumn1) + row).toInt(), 501);

        // edit: the lookup cleared, a date given; ASSIGNEDTO stays
        dlg.steps << [&](TRecord* r) {
            r->name = QStringLiteral("Drugi");
            r->dict1 = -1;
            r->dateText = QStringLiteral("05-03-2024");
            // Turns the flag to the opposite of the default, so the check after the edit can't
            // pass on a value left over from the add.
            r->flag = !newFlag;
            return true;
        };
        QVERIFY(list.Edit(dlg));
        QCOMPARE(dlg.modes.value(1), TDialogMode::Edit);
        QCOMPARE(dlg.shown.value(1).name, QStringLiteral("Pierwszy"));
        QCOMPARE(list.list()->FieldByName(keyCol).toInt(), key);
        // Dates are stored as year * 10000 + month * 100 + day: 5 March 2024 gives 20240000 + 300
        // + 5 = 20240305. Day and month differ, so a swap of the two would be noticed.
        QCOMPARE(scalar("SELECT " + QLatin1String(k.dateColumn) + row).toInt(), 20240305);
        QCOMPARE(scalar("SELECT ASSIGNEDTO" + row).toInt(), level);
        QCOMPARE(scalar("SELECT IDPROJECT" + row).toInt(), node);
        QCOMPARE(scalar("SELECT " + QLatin1String(k.flagColumn) + row).toString(),
                 newFlag ? QStringLiteral("N") : QStringLiteral("T"));
        // The last branch of the choice below serves meetings and whatever is not named before it.
        // A further kind with a first lookup needs its own branch, or its description is looked
        // for under MEETTYPE_O.
        if (k.dictColumn1) {
            QCOMPARE(scalar("SELECT " + QLatin1String(k.dictColumn1) + row).toInt(), -1);
            // the description of a missing entry is empty
            const QString o = k.kind == TRecordKind::Problems ? QStringLiteral("PROBLEMKIND_O")
                              : k.kind == TRecordKind::Notes  ? QStringLiteral("NOTETYPE_O")
                              : k.kind == TRecordKind::Terms  ? QStringLiteral("TERMTYPE_O")
                                                              : QStringLiteral("MEETTYPE_O");
            QCOMPARE(list.list()->displayText(0, list.list()->FieldIndex(o)), QString());
        }
        // The way back from the stored number to the text: 20240305 is shown as day, month, year
        // with the separator set in initTestCase.
        QCOMPARE(list.list()->displayText(0, list.list()->FieldIndex(QLatin1String(k.dateColumn))),
                 QStringLiteral("05-03-2024"));

        // The cursor still stands on the edited record, as checked by its key above, so this
        // removes that row.
        QVERIFY(list.DeleteCurrent());
        QCOMPARE(scalar("SELECT COUNT(*)" + row).toInt(), 0);
        QVERIFY(list.list()->IsEmpty());
        QVERIFY(messenger.calls.isEmpty());
    }

    // The five filters: page, box, clause, which of a done ("T") and an open ("N")
    // record stays; terms keep their active ("T") ones. The clause holds on every
    // element until switched off, and a log-in (the slots reset) starts without it.
    void filters_data()
    {
        // The clause texts are compared letter by letter, quotes and the leading AND included. The
        // last column is the flag of the rows that remain while the filter is on.
        QTest::addColumn<TRecordKind>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QString>("kept");
        using K = TRecordKind;
        QTest::newRow("notes") << K::Notes << "notesFilter"
                               << "Ukryj notatki przeczytane"
                               << "AND DONE=\"N\""
                               << "N";
        QTest::newRow("terms") << K::Terms << "termsFilter"
                               << "Ukryj terminy nieaktywne"
                               << "AND DONE=\"T\""
                               << "T";
        QTest::newRow("meetings") << K::Meetings << "meetFilter"
                                  << "Ukryj spotkania, które już się odbyły"
                                  << "AND DONE=\"N\""
                                  << "N";
        QTest::newRow("problems") << K::Problems << "problemsFilter"
                                  << "Ukryj rozwiązane problemy"
                                  << "AND SOLVED=\"N\""
                                  << "N";
        QTest::newRow("progress") << K::Progress << "progressFilter"
                                  << "Ukryj etapy osiągnięte"
                                  << "AND REACHED=\"N\""
                                  << "N";
    }
    // Each element gets one row with "T" and one with "N", so an unfiltered list reads "N,T" and a
    // filtered one just the kept letter. The filter is set on the data module, and the list shows
    // the effect at its next Refresh.
    void filters()
    {
        QFETCH(TRecordKind, kind);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QFETCH(QString, clause);
        QFETCH(QString, kept);
        const TRecordFilterDef* f = RecordFilterDef(kind);
        QVERIFY(f);
        QCOMPARE(QLatin1String(f->page), page);
        QCOMPARE(QString::fromUtf8(f->caption), caption);
        QCOMPARE(QLatin1String(f->clause), clause);
        const TRecordKindInfo& k = KindInfo(kind);
        QStringList rows;
        int key = 1;
        // Writes four rows with keys 1 to 4. The flag letter goes into the name as well, and
        // ASSIGNEDTO is 0 on the project and 2 on the task, matching the levels given to SetNode
        // below.
        for (int node : {kProject, kTask})
            for (const char* flag : {"T", "N"})
                rows << QStringLiteral("INSERT INTO %1 (%2, IDPROJECT, %3, %4, ASSIGNEDTO) VALUES (%5, %6, "
                                       "'%7', '%7', %8)")
                            .arg(QLatin1String(k.table), QLatin1String(k.keyColumn),
                                 QLatin1String(k.nameColumn), QLatin1String(k.flagColumn))
                            .arg(key++)
                            .arg(node)
                            .arg(QLatin1String(flag))
                            .arg(node == kProject ? 0 : 2);
        QVERIFY(m_tdb->exec(rows));
        TRecordList list(*m_db, kind);
        // The flags of the listed rows, sorted and joined, so that the comparison does not depend
        // on the order in which the list sorts its rows.
        const auto shown = [&] {
            QStringList flags;
            for (int r = 0; r < list.list()->RecordCount(); ++r)
                flags << list.list()->value(r, QLatin1String(k.flagColumn)).toString();
            flags.sort();
            return flags.join(u',');
        };
        list.SetNode(kProject, 0);
        QVERIFY(!RecordFilterOn(*m_db, kind));
        QVERIFY(list.Refresh());
        QCOMPARE(shown(), QStringLiteral("N,T"));
        SetRecordFilter(*m_db, kind, true);
        QVERIFY(RecordFilterOn(*m_db, kind));
        QVERIFY(list.Refresh());
        QCOMPARE(shown(), kept);
        // another element: still filtered
        list.SetNode(kTask, 2);
        QVERIFY(list.Refresh());
        QCOMPARE(shown(), kept);
        // the other kinds are not touched
        for (int i = 0; i < kNodeRecordKindCount; ++i)
            QCOMPARE(RecordFilterOn(*m_db, TRecordKind(i)), TRecordKind(i) == kind);
        // a log-in starts unfiltered
        m_db->ResetSortDefaults();
        QVERIFY(!RecordFilterOn(*m_db, kind));
        QVERIFY(list.Refresh());
        QCOMPARE(shown(), QStringLiteral("N,T"));
        // switched off by the box
        SetRecordFilter(*m_db, kind, true);
        // No Refresh lies between switching on and off, so the list must follow the last state and
        // keep no trace of the clause.
        SetRecordFilter(*m_db, kind, false);
        QVERIFY(list.Refresh());
        QCOMPARE(shown(), QStringLiteral("N,T"));
        // The member list has no filter: the lookup gives null, and a caller must test for that
        // before it uses the definition.
        QVERIFY(!RecordFilterDef(TRecordKind::Members));
    }

    // One row of each kind copied from a project and pasted on a task: the editor
    // opens with the copied values and "&Zapisz" writes a new record with a new key on
    // the task (ASSIGNEDTO 2); "&Anuluj" writes nothing and the clipboard stays.
    void clipboard_data()
    {
        QTest::addColumn<TRecordKind>("kind");
        for (int i = 0; i < kNodeRecordKindCount; ++i)
            QTest::newRow(KindInfo(TRecordKind(i)).code) << TRecordKind(i);
    }
    // Writes a record on the project, copies it, cancels a first paste on the task and accepts a
    // second one. The source is created through the list's own Add, so the copied values have been
    // stored and read back before the clipboard sees them.
    void clipboard()
    {
        QFETCH(TRecordKind, kind);
        ScriptedMessenger messenger;
        const TRecordKindInfo& k = KindInfo(kind);
        TRecordList source(*m_db, kind);
        source.SetNode(kProject, 0);
        source.setEditAllowed(true);
        QVERIFY(source.Refresh());
        ScriptedRecord dlg(kind);
        TRecord original;
        dlg.steps << [&](TRecord* r) {
            // Sets each field the comparison below looks at, even those the kind does not store.
            // The body has a line break and the two dates differ, so a cut text or exchanged dates
            // would be seen.
            r->name = QStringLiteral("Wzór");
            r->body = QStringLiteral("Treść\nw dwóch wierszach");
            r->dateText = QStringLiteral("07-11-2023");
            r->date2Text = QStringLiteral("08-12-2023");
            r->timeText = QStringLiteral("14:05");
            r->duration = QStringLiteral("2 godziny");
            r->dict1 = kind == TRecordKind::Terms      ? 502
                       : kind == TRecordKind::Meetings ? 503
                       : kind == TRecordKind::Problems ? 504
                                                       : 501;
            r->dict2 = 505;
            r->lp = 7;
            // The opposite of the default for this kind. With the default, a paste that forgot the
            // flag would look the same as one that copied it.
            r->flag = !k.newFlag;
            return true;
        };
        QVERIFY(source.Add(dlg));
        // Taken from the list and not from the values set in the step: fields this kind does not
        // keep come back as it reads them, so the same comparison holds for all five kinds.
        original = source.CurrentRecord();
        const int sourceKey = original.key;

        TRowClipboard clip;
        QVERIFY(clip.kindCode().isEmpty());
        QVERIFY(clip.Copy(source));
        QCOMPARE(clip.kindCode(), QLatin1String(k.code));
        // Runs one value past the kinds of the elements' records, so something outside them is
        // refused as well.
        for (int i = 0; i <= kNodeRecordKindCount; ++i)
            QCOMPARE(clip.CanPaste(TRecordKind(i)), TRecordKind(i) == kind);

        TRecordList target(*m_db, kind);
        target.SetNode(kTask, 2);
        target.setEditAllowed(true);
        QVERIFY(target.Refresh());
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDPROJECT=%2")
                                  .arg(QLatin1String(k.table))
                                  .arg(kTask);
        // cancelled: nothing written, the clipboard kept
        ScriptedRecord cancel(kind);
        // The step cancels after the dialog has noted the record, which lets the test see the
        // copied name and still expect no row on the task.
        cancel.steps << [](TRecord*) { return false; };
        QVERIFY(!clip.Paste(target, cancel));
        QCOMPARE(cancel.modes.value(0), TDialogMode::Add);
        QCOMPARE(cancel.shown.value(0).name, QStringLiteral("Wzór"));
        QCOMPARE(scalar(count).toInt(), 0);
        QVERIFY(clip.CanPaste(kind));

        ScriptedRecord paste(kind);
        // Accepts the record unchanged, so whatever ends up in the table came from the clipboard
        // and not from the step.
        paste.steps << [](TRecord*) { return true; };
        QVERIFY(clip.Paste(target, paste));
        const TRecord shown = paste.shown.value(0);
        QCOMPARE(scalar(count).toInt(), 1);
        const TRecord copy = target.CurrentRecord();
        // The paste must be a new record. With the source's key it would collide with the original
        // or overwrite it.
        QVERIFY(copy.key != sourceKey);
        QVERIFY(copy.key > 0);
        const QString row = QStringLiteral(" FROM %1 WHERE %2=%3")
                                .arg(QLatin1String(k.table), QLatin1String(k.keyColumn))
                                .arg(copy.key);
        QCOMPARE(scalar("SELECT ASSIGNEDTO" + row).toInt(), 2);
        QCOMPARE(scalar("SELECT IDPROJECT" + row).toInt(), kTask);
        // Compares both the values the editor opened with and the stored copy. The first catches a
        // paste that fills the editor wrongly, the second one that loses a value when writing.
        for (const TRecord& r : {shown, copy}) {
            QCOMPARE(r.name, original.name);
            QCOMPARE(r.body, original.body);
            QCOMPARE(r.dateText, original.dateText);
            QCOMPARE(r.date2Text, original.date2Text);
            QCOMPARE(r.timeText, original.timeText);
            QCOMPARE(r.duration, original.duration);
            QCOMPARE(r.dict1, original.dict1);
            QCOMPARE(r.dict2, original.dict2);
            QCOMPARE(r.lp, original.lp);
            QCOMPARE(r.flag, original.flag);
        }
        // Guards the comparisons above: had the source lost its flag or date on the way in,
        // original and copy would agree on empty values and prove nothing.
        QCOMPARE(original.flag, !k.newFlag);
        QCOMPARE(original.dateText, QStringLiteral("07-11-2023"));
        // still there for another paste
        QVERIFY(clip.CanPaste(kind));
        QVERIFY(messenger.calls.isEmpty());
        clip.Clear();
        QVERIFY(!clip.CanPaste(kind));
    }

    // Copy on an empty list keeps what was copied before; a paste refused for want of
    // the right leaves nothing behind for the next Add, of this kind or another.
    void clipboardEdges()
    {
        // Key, name, date and flag are given directly, so the copied note has known content
        // without going through an editor.
        QVERIFY(m_tdb->exec({"INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, "
                             "IDDICNOTETYPE) VALUES (1, 100, 'stara', 20240102, 'T', 0, 501)"}));
        TRowClipboard clip;
        TRecordList notes(*m_db, TRecordKind::Notes);
        notes.SetNode(kProject, 0);
        QVERIFY(notes.Refresh());
        QVERIFY(clip.Copy(notes));
        TRecordList emptyTerms(*m_db, TRecordKind::Terms);
        emptyTerms.SetNode(kProject, 0);
        QVERIFY(emptyTerms.Refresh());
        // The copy reports failure, and the two checks after it show that the note from before is
        // still held: neither the kind nor the values were cleared on the way.
        QVERIFY(!clip.Copy(emptyTerms));
        QCOMPARE(clip.kindCode(), QStringLiteral("NOTES"));
        QCOMPARE(clip.values().name, QStringLiteral("stara"));

        TRecordList denied(*m_db, TRecordKind::Notes);
        denied.SetNode(kTask, 2);
        denied.setEditAllowed(false);
        ScriptedRecord none(TRecordKind::Notes);
        // The refusal comes before the editor is opened, which the empty list of modes shows. A
        // user without the right never gets to fill in a record that can't be saved.
        QVERIFY(!clip.Paste(denied, none));
        QVERIFY(none.modes.isEmpty());
        // the next ordinary Add opens empty
        for (TRecordKind kind : {TRecordKind::Notes, TRecordKind::Terms}) {
            // Both the refused kind and a different one are tried, because values left waiting for
            // the next editor could surface in either. The step cancels, so nothing is written.
            TRecordList list(*m_db, kind);
            list.SetNode(kTask, 2);
            list.setEditAllowed(true);
            ScriptedRecord add(kind);
            add.steps << [](TRecord*) { return false; };
            list.Add(add);
            // Also protects the lines after it, which index the first entry and would be out of
            // range if the editor had not opened.
            QCOMPARE(add.shown.size(), 1);
            QCOMPARE(add.shown[0].name, QString());
            QCOMPARE(add.shown[0].dict1, -1);
            QCOMPARE(add.shown[0].dateText, EmptyDateText());
        }
        // the wrong kind does nothing
        ScriptedRecord other(TRecordKind::Terms);
        // The right is given here so that the refusal can only come from the kind: the clipboard
        // holds a note and the list takes terms.
        emptyTerms.setEditAllowed(true);
        QVERIFY(!clip.Paste(emptyTerms, other));
        QVERIFY(other.modes.isEmpty());
    }

    // With no current record the three commands return false before they open an editor or ask
    // anything. The delete question is left at its default here, and it still must not appear for
    // an empty list.
    void emptyListCommandsDoNothing()
    {
        ScriptedMessenger messenger;
        TRecordList list(*m_db, TRecordKind::Notes);
        list.SetNode(kProject, 0);
        list.setEditAllowed(true);
        QVERIFY(list.Refresh());
        ScriptedRecord dlg(TRecordKind::Notes);
        QVERIFY(!list.View(dlg));
        QVERIFY(!list.Edit(dlg));
        QVERIFY(!list.DeleteCurrent());
        QVERIFY(dlg.modes.isEmpty());
        QVERIFY(messenger.calls.isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("asked, yes") << true << true << true;
        QTest::newRow("asked, no") << true << false << false;
        // The answer is false but the row goes all the same, because with the option off nobody is
        // asked.
        QTest::newRow("option off") << false << false << true;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, ask);
        QFETCH(bool, answer);
        QFETCH(bool, deleted);
        QVERIFY(m_tdb->exec({"INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, "
                             "IDDICNOTETYPE) VALUES (1, 100, 'a', 0, 'N', 0, -1)"}));
        ScriptedMessenger messenger;
        messenger.answerAsk(answer);
        TRecordList list(*m_db, TRecordKind::Notes);
        list.SetNode(kProject, 0);
        list.setAskBeforeDelete(ask);
        QVERIFY(list.Refresh());
        QCOMPARE(list.DeleteCurrent(), deleted);
        QCOMPARE(scalar("SELECT COUNT(*) FROM NOTES").toInt(), deleted ? 0 : 1);
        // The number of questions is checked apart from the outcome, so a delete that went ahead
        // without asking does not pass just because the row is gone.
        QCOMPARE(messenger.calls.size(), ask ? 1 : 0);
        if (ask) {
            QCOMPARE(messenger.calls[0].caption, QStringLiteral("Pytanie"));
            QCOMPARE(messenger.calls[0].text, QStringLiteral("Czy na pewno usunąć zaznaczoną pozycję?"));
        }
    }

    // The editors' checks in their order: the first failing one gives its message
    // and the field that gets the focus.
    void validation_data()
    {
        QTest::addColumn<TRecordKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("date2");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<TRecordField>("field");
        const QString ok = QStringLiteral("01-02-2024"), none = EmptyDateText(), noTime = EmptyTimeText();
        const QString badDate = QStringLiteral("Niepoprawny format daty. Popraw pole");
        using K = TRecordKind;
        using F = TRecordField;
        // This row has two faults, a name of blanks only and an impossible date, and expects the
        // name to be reported. It fixes both the order of the checks and that blanks count as no
        // name.
        QTest::newRow("note: blank name before a bad date")
            << K::Notes << "   "
            << "32-13-2024" << none << noTime << "Nie wprowadzono nazwy notatki. Popraw pole" << F::Name;
        QTest::newRow("note: day 32") << K::Notes << "a"
                                      << "32-01-2024" << none << noTime << badDate << F::Date;
        QTest::newRow("note: month 13") << K::Notes << "a"
                                        << "01-13-2024" << none << noTime << badDate << F::Date;
        // Spaces stand for the positions of the date not typed yet. Only the fully empty text
        // counts as no date, so a partly filled one is an error.
        QTest::newRow("note: half filled") << K::Notes << "a"
                                           << "12-0 -    " << none << noTime << badDate << F::Date;
        // All digits are filled in and the day and month are possible; the year alone makes it
        // fail.
        QTest::newRow("note: year 999") << K::Notes << "a"
                                        << "01-01-0999" << none << noTime << badDate << F::Date;
        QTest::newRow("note: empty date is fine")
            << K::Notes << "a" << none << none << noTime << "" << F::None;
        QTest::newRow("term: no title")
            << K::Terms << "" << ok << none << noTime << "Nie wprowadzono tytułu. Popraw pole" << F::Name;
        QTest::newRow("term: bad date") << K::Terms << "t"
                                        << "00-01-2024" << none << noTime << badDate << F::Date;
        QTest::newRow("meeting: no title") << K::Meetings << " " << ok << none << noTime
                                           << "Nie wprowadzono tytułu spotkania. Popraw pole" << F::Name;
        QTest::newRow("meeting: bad date before time")
            << K::Meetings << "m"
            << "1-1-2024  " << none << "24:00" << badDate << F::Date;
        QTest::newRow("meeting: 24:00") << K::Meetings << "m" << ok << none << "24:00"
                                        << "Niepoprawny format godziny. Popraw pole" << F::Time;
        // Hours without minutes are refused, while the fully empty time two rows further down is
        // accepted: the same rule as for dates.
        QTest::newRow("meeting: half an hour") << K::Meetings << "m" << ok << none << "09:  "
                                               << "Niepoprawny format godziny. Popraw pole" << F::Time;
        QTest::newRow("meeting: 09:30") << K::Meetings << "m" << ok << none << "09:30"
                                        << "" << F::None;
        QTest::newRow("meeting: no time") << K::Meetings << "m" << ok << none << noTime << "" << F::None;
        QTest::newRow("problem: no name") << K::Problems << "" << ok << none << noTime
                                          << "Nie wprowadzono nazwy problemu. Popraw pole" << F::Name;
        QTest::newRow("problem: bad date") << K::Problems << "p"
                                           << "31-00-2024" << none << noTime << badDate << F::Date;
        QTest::newRow("progress: no name") << K::Progress << "" << ok << ok << noTime
                                           << "Nie wprowadzono nazwy etapu. Popraw pole" << F::Name;
        // Both dates are wrong and the planned one is reported; the next row has a right planned
        // date and so reaches the check of the second.
        QTest::newRow("progress: bad planned date")
            << K::Progress << "e"
            << "99-99-2024"
            << "99-99-2024" << noTime << "Niepoprawny format terminu etapu. Popraw pole" << F::Date;
        QTest::newRow("progress: bad reached date")
            << K::Progress << "e" << ok << "01-01-0100" << noTime
            << "Niepoprawny format daty osiągnięcia etapu. Popraw pole" << F::Date2;
    }
    void validation()
    {
        QFETCH(TRecordKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, date);
        QFETCH(QString, date2);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(TRecordField, field);
        // Starts from an empty record of the kind, so the four fields set below are what can make
        // the check fail.
        TRecord r = TRecord::Empty(kind);
        r.name = name;
        r.dateText = date;
        r.date2Text = date2;
        r.timeText = time;
        const TRecordCheck c = CheckRecord(kind, r);
        // An empty expected message marks the rows that must pass; the message and the field are
        // then expected to be empty and None.
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.message, message);
        QCOMPARE(c.field, field);
        // nothing is written while the check fails
        if (!c.ok) {
            // Runs the faulty record through a real Add as well. The step puts it into the editor
            // and returns true, as if saved, so the false result has to come from the check inside
            // the scripted dialog.
            ScriptedMessenger messenger;
            TRecordList list(*m_db, kind);
            list.SetNode(kProject, 0);
            list.setEditAllowed(true);
            ScriptedRecord dlg(kind);
            dlg.steps << [&](TRecord* rec) {
                *rec = r;
                return true;
            };
            QVERIFY(!list.Add(dlg));
            QCOMPARE(
                scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(KindInfo(kind).table)).toInt(),
                0);
        }
    }

    void memberChecks()
    {
        // The group is valid here and in the next line, so the missing employee is the only fault;
        // the third line has it the other way round, with two people and no group.
        QCOMPARE(CheckMembers(0, 601).message, QStringLiteral("Nie wskazano pracownika. Popraw pole"));
        QCOMPARE(CheckMembers(0, 601).field, TRecordField::Employees);
        QCOMPARE(CheckMembers(2, -1).message, QStringLiteral("Nie wskazano grupy uprawnień. Popraw pole"));
        QCOMPARE(CheckMemberRight(-1).field, TRecordField::RightsGroup);
        QVERIFY(CheckMembers(1, 601).ok);
    }

    // The same title toggles the direction, another keeps it; the state stays when
    // another element is shown.
    void sortByTitle()
    {
        // Names and dates run against each other, c on the 1st, b on the 2nd and a on the 3rd, so
        // each order of the list reads differently. The fourth note is on project 200 and must not
        // appear in the first list.
        QVERIFY(m_tdb->exec({"INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, "
                             "IDDICNOTETYPE) VALUES (1, 100, 'b', 20240102, 'N', 0, -1)",
                             "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, "
                             "IDDICNOTETYPE) VALUES (2, 100, 'c', 20240101, 'N', 0, -1)",
                             "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, "
                             "IDDICNOTETYPE) VALUES (3, 100, 'a', 20240103, 'N', 0, -1)",
                             "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, "
                             "IDDICNOTETYPE) VALUES (4, 200, 'z', 20240103, 'N', 0, -1)"}));
        TRecordList list(*m_db, TRecordKind::Notes);
        list.SetNode(kProject, 0);
        const auto names = [&] {
            QString s;
            for (int r = 0; r < list.list()->RecordCount(); ++r)
                s += list.list()->value(r, QStringLiteral("NAME")).toString();
            return s;
        };
        QVERIFY(list.Refresh());
        QCOMPARE(list.sortColumn(), QStringLiteral("NOTEDATE"));
        QCOMPARE(names(), QStringLiteral("cba"));
        // The list starts ascending by date, "cba". The same title turns it to "abc"; the title
        // NAME keeps the descending direction and gives "cba"; NAME once more turns it back to
        // ascending, "abc".
        QVERIFY(list.SortByTitle(QStringLiteral("NOTEDATE")));
        QCOMPARE(names(), QStringLiteral("abc"));
        QVERIFY(!list.sortAscending());
        QVERIFY(list.SortByTitle(QStringLiteral("NAME")));
        QCOMPARE(names(), QStringLiteral("cba"));
        QVERIFY(!list.sortAscending());
        QVERIFY(list.SortByTitle(QStringLiteral("NAME")));
        QCOMPARE(names(), QStringLiteral("abc"));
        // another element keeps the sort (list and data module both hold it)
        TRecordList other(*m_db, TRecordKind::Notes);
        // This list object is new and shares only the data module with the first one, so the
        // column and direction it reports must have come from there.
        other.SetNode(200, 0);
        QVERIFY(other.Refresh());
        QCOMPARE(other.sortColumn(), QStringLiteral("NAME"));
        QVERIFY(other.sortAscending());
        QCOMPARE(other.list()->RecordCount(), 1);
    }

    // The rights of the element decide the buttons of each kind; without them Add does
    // nothing and Edit shows the record.
    void rightsToButtons_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("project");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("status");
        QTest::addColumn<TRecordKind>("kind");
        QTest::addColumn<bool>("enabled");
        using K = TRecordKind;
        // The first two rows show people who need no membership: the administrator's account, and
        // anna, whose employee record has ISADMIN 'T'. Project 300 has no members at all.
        QTest::newRow("admin") << "admin" << 300 << 2 << 3 << K::Notes << true;
        QTest::newRow("manager, no membership") << "anna" << 300 << 0 << 1 << K::Members << true;
        QTest::newRow("member, task notes without action 33") << "jan" << 100 << 2 << 2 << K::Notes << false;
        QTest::newRow("member, task terms with 34") << "jan" << 100 << 2 << 2 << K::Terms << true;
        QTest::newRow("member, project members with 25") << "jan" << 100 << 0 << 4 << K::Members << true;
        QTest::newRow("member, group progress with 31") << "jan" << 100 << 1 << 1 << K::Progress << true;
        // In this row and the next the group has the action for notes but lacks the gate, and the
        // button stays off. The row without action 33 is the opposite, gate present and action
        // missing, so together they show that both are needed.
        QTest::newRow("member, project notes, gate 40 missing")
            << "jan" << 200 << 0 << 2 << K::Notes << false;
        QTest::newRow("member, task notes, gate 16 missing") << "jan" << 200 << 2 << 2 << K::Notes << false;
        QTest::newRow("non-member") << "jan" << 300 << 0 << 2 << K::Notes << false;
    }
    // First evaluates the buttons from the log-in and the element, then feeds the result to a real
    // list and checks what Edit and Add do with it.
    void rightsToButtons()
    {
        QFETCH(QString, login);
        QFETCH(int, project);
        QFETCH(int, level);
        QFETCH(int, status);
        QFETCH(TRecordKind, kind);
        QFETCH(bool, enabled);
        ScriptedMessenger messenger;
        TUserRightsFactory rights(*m_db);
        if (login == QLatin1String("admin"))
            QVERIFY(rights.LogIn(login, InitialAdminPassword()));
        else
            QVERIFY(rights.LogIn(login, login == QLatin1String("jan") ? "tajne1" : "tajne2"));
        // Loaded after the log-in and before the evaluation, because jan's rights hang on the
        // group he has in each project.
        rights.LoadMemberships();
        const TRecordButtons b = EvaluateNodeRights(rights, {true, level, status, project});
        QCOMPARE(KindButtonsEnabled(b, kind), enabled);
        // Members are kept in a TMemberList with dialogs of their own, so the part with the record
        // editor does not apply to them.
        if (kind == TRecordKind::Members)
            return;
        // the record of the element: Edit opens it for editing or only to look at it
        QVERIFY(m_tdb->exec(
            {QStringLiteral("INSERT INTO %1 (%2, IDPROJECT, %3, %4, ASSIGNEDTO) VALUES (9, %5, "
                            "'r', 'N', %6)")
                 .arg(QLatin1String(KindInfo(kind).table), QLatin1String(KindInfo(kind).keyColumn),
                      QLatin1String(KindInfo(kind).nameColumn), QLatin1String(KindInfo(kind).flagColumn))
                 .arg(project)
                 .arg(level)}));
        TRecordList list(*m_db, kind);
        // The project's key is used with levels 1 and 2 too, although no group or task has it.
        // That is enough here: the row above was written with the same pair, and since both
        // dialogs cancel, nothing is added to the element.
        list.SetNode(project, level);
        list.setEditAllowed(KindButtonsEnabled(b, kind));
        QVERIFY(list.Refresh());
        ScriptedRecord dlg(kind);
        dlg.steps << [](TRecord*) { return false; };
        list.Edit(dlg);
        // Without the right Edit still opens the record, but in View mode, where the scripted
        // dialog returns before its step.
        QCOMPARE(dlg.modes.value(0), enabled ? TDialogMode::Edit : TDialogMode::View);
        ScriptedRecord add(kind);
        // The dialog has no steps, so it cancels at once; the recorded modes alone tell whether
        // Add opened it.
        list.Add(add);
        QCOMPARE(add.modes.size(), enabled ? 1 : 0);
    }

    void members()
    {
        ScriptedMessenger messenger;
        TMemberList members(*m_db);
        members.SetProject(300);
        members.setEditAllowed(true);
        members.setAskBeforeDelete(false);
        QVERIFY(members.Refresh());
        QVERIFY(members.list()->IsEmpty());

        // teams: everyone first, then the teams by description
        ScriptedMembers none;
        // No one is picked, so the dialog's check fails and Add returns false. This opening only
        // serves to collect the teams and candidates compared below.
        none.pick = {};
        none.group = 601;
        QVERIFY(!members.Add(none));
        QCOMPARE(none.teams.size(), 3);
        QCOMPARE(none.teams[0], qMakePair(-1, QStringLiteral("(Wszyscy pracownicy)")));
        // Team A has the higher key, 702 against 701, so finding it first shows that the
        // descriptions set the order.
        QCOMPARE(none.teams[1].second, QStringLiteral("Zespół A"));
        // candidates by surname, name, number; a missing name is empty
        QStringList texts;
        for (const TMemberCandidate& c : std::as_const(none.offered))
            texts << c.text;
        // The text is surname, space, first name, space and the number in brackets. E3 has no
        // first name, which leaves the two spaces after "Adamski".
        QCOMPARE(texts,
                 QStringList({"Adamski  (E3)", "Kowalska Ewa (E4)", "Kowalski Jan (E1)", "Nowak Anna (E2)"}));

        ScriptedMembers add;
        // E3 and E4 are the people the seed puts into team 701, so two candidates are offered and
        // both are picked.
        add.team = 701;
        add.pick = {"E3", "E4"};
        add.group = 602;
        QVERIFY(members.Add(add));
        QCOMPARE(add.offered.size(), 2);
        QCOMPARE(members.list()->RecordCount(), 2);
        QCOMPARE(
            scalar("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=300 AND IDDICRIGHTSGROUPS=602").toInt(),
            2);
        QCOMPARE(members.list()->FieldByName("RIGHTSGROUPS_O").toString(), QStringLiteral("Notatki"));
        // members are no candidates any more
        QCOMPARE(members.Candidates(701).size(), 0);
        // Four employees less the two just added. The line before gives 0 for team 701, whose two
        // people are both members now.
        QCOMPARE(members.Candidates(TMemberList::kAllEmployees).size(), 2);

        // change the group of the second member; the cursor comes back to it
        members.list()->SetRecNo(1);
        // Record numbers count from 0, so 1 above is the second of the two rows. Its employee is
        // remembered by number, because the list is read again after the change and the position
        // alone would prove little.
        const QString second = members.currentEmployee();
        ScriptedRight right;
        right.group = 601;
        QVERIFY(members.EditRight(right));
        // The dialog must open with the group the member has, 602 from the add, and not with an
        // empty choice.
        QCOMPARE(right.shown, 602);
        QCOMPARE(members.currentEmployee(), second);
        QCOMPARE(scalar("SELECT IDDICRIGHTSGROUPS FROM PROJMEMBERS WHERE IDPROJECT=300 AND IDEMPLOYEE='" +
                        second + "'")
                     .toInt(),
                 601);
        // without the right the change does not start
        members.setEditAllowed(false);
        ScriptedRight blocked;
        QVERIFY(!members.EditRight(blocked));
        // Still the starting value, so the dialog was not even opened.
        QCOMPARE(blocked.shown, -2);
        members.setEditAllowed(true);

        QVERIFY(members.DeleteCurrent());
        QCOMPARE(scalar("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=300").toInt(), 1);
        QVERIFY(messenger.calls.isEmpty());
    }

    // A copied member list pasted onto a project: the source's people who are not
    // members yet, each with the source's rights group, in one transaction.
    void memberListPaste_data()
    {
        QTest::addColumn<int>("source"); // 0: nothing copied
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("members"); // the destination's afterwards
        // Expected members are written as number:group, sorted, with -1 for a NULL group. E3 has
        // no group in the source, so this also covers a paste that must carry NULL over.
        const QString all = QStringLiteral("E1:601,E2:602,E3:-1");
        QTest::newRow("onto the source itself") << 400 << 400 << true << 0 << all;
        // E2 is already a member with 603 and keeps it, although the source has 602. Only E1 and
        // E3 are new, hence 2.
        QTest::newRow("some already members") << 400 << 300 << true << 2 << "E1:601,E2:603,E3:-1";
        QTest::newRow("nothing copied") << 0 << 300 << true << 0 << "E2:603";
        QTest::newRow("without the right") << 400 << 300 << false << 0 << "E2:603";
    }
    void memberListPaste()
    {
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(bool, allowed);
        QFETCH(int, added);
        QFETCH(QString, members);
        QVERIFY(m_tdb->exec(
            {"INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (400, 'E1', 601)",
             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (400, 'E2', 602)",
             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (400, 'E3', NULL)",
             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (300, 'E2', 603)"}));
        ScriptedMessenger messenger;
        TRowClipboard clip;
        if (source)
            clip.CopyMembers(source);
        TMemberList list(*m_db);
        list.SetProject(destination);
        list.setEditAllowed(allowed);
        QVERIFY(list.Refresh());
        // The clipboard's paste answers whether anybody was added, so pasting onto the source
        // itself gives false just as a refusal does.
        QCOMPARE(clip.PasteMembers(list), added > 0);
        QStringList rows;
        for (int r = 0; r < list.list()->RecordCount(); ++r) {
            const QVariant g = list.list()->value(r, QStringLiteral("IDDICRIGHTSGROUPS"));
            rows << list.list()->value(r, QStringLiteral("ID")).toString() + u':' +
                        QString::number(g.isNull() ? -1 : g.toInt());
        }
        rows.sort();
        QCOMPARE(rows.join(u','), members);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=%1").arg(destination))
                .toInt(),
            int(rows.size()));
        // The source keeps its three members: a paste copies them and does not move them.
        QCOMPARE(scalar("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=400").toInt(), 3);
        QVERIFY(messenger.calls.isEmpty());
        // pasting again adds nobody
        if (added > 0)
            QCOMPARE(list.PasteMembers(source), 0);
    }

    // A failing paste rolls back what it inserted and reports under its own code.
    void memberListPasteError()
    {
        // The replaced statement computes the group as 602 / (group - 602). For E1 that is 602 /
        // -1 and works; for E2 it divides by zero and the database refuses the insert. The two
        // groups were chosen to fit this formula, so they can't be changed alone.
        QVERIFY(m_tdb->exec(
            {"INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (400, 'E1', 601)",
             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (400, 'E2', 602)"}));
        ScriptedMessenger messenger;
        // the second insert refused by the statement itself
        m_db->RegisterTemplate(QStringLiteral("DBFUMembers"),
                               {QStringLiteral("INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, "
                                               "IDDICRIGHTSGROUPS) VALUES (:IDPROJECT, :IDEMPLOYEE, "
                                               "602 / (:IDDICRIGHTSGROUPS - 602))"),
                                {},
                                {}});
        TMemberList list(*m_db);
        list.SetProject(300);
        list.setEditAllowed(true);
        // -1 marks a failure and is distinct from 0, which means there was nobody new to add.
        QCOMPARE(list.PasteMembers(400), -1);
        // E1's insert was valid by itself, so finding no row shows that the transaction was undone
        // as a whole.
        QCOMPARE(scalar("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=300").toInt(), 0);
        QCOMPARE(messenger.calls.size(), 1);
        // Gives an empty array when the log can't be opened, so a missing log ends as a failed
        // check below.
        const QByteArray log = [] {
            QFile f(ErrorLogPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY2(log.contains("[0000551731]"), log.constData());
    }

    // An element another workstation deleted takes no record of any kind: the add is
    // refused with the message, nothing is stored and the tree is told to refresh.
    void addOntoDeletedElement_data()
    {
        QTest::addColumn<int>("kind"); // a TRecordKind, or -1: the member list pasted
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("level");
        // The keys ending in 999 are never inserted, which to the program looks the same as an
        // element deleted meanwhile.
        QTest::newRow("note on a task") << int(TRecordKind::Notes) << 2000999 << 2;
        QTest::newRow("term on a group") << int(TRecordKind::Terms) << 1000999 << 1;
        QTest::newRow("meeting on a project") << int(TRecordKind::Meetings) << 999 << 0;
        QTest::newRow("problem on a task") << int(TRecordKind::Problems) << 2000999 << 2;
        QTest::newRow("milestone on a group") << int(TRecordKind::Progress) << 1000999 << 1;
        QTest::newRow("members on a project") << int(TRecordKind::Members) << 999 << 0;
        QTest::newRow("member list pasted") << -1 << 999 << 0;
        // the key of a task given as a group's: no such group
        QTest::newRow("note on the wrong level") << int(TRecordKind::Notes) << kTask << 1;
    }
    // Three ways lead to the same refusal: a record through its editor, members through their
    // dialog, and a pasted member list. Each sets written, and the checks at the end are shared.
    void addOntoDeletedElement()
    {
        QFETCH(int, kind);
        QFETCH(int, node);
        QFETCH(int, level);
        ScriptedMessenger messenger;
        int refusals = 0;
        bool written = true;
        // Holds for both member branches; the record branch replaces it with the table of its
        // kind, so the final count looks where the row would have gone.
        QString table = QStringLiteral("PROJMEMBERS");
        if (kind >= 0 && TRecordKind(kind) != TRecordKind::Members) {
            TRecordList list(*m_db, TRecordKind(kind));
            table = QLatin1String(list.info().table);
            list.SetNode(node, level);
            list.setEditAllowed(true);
            list.setElementDeletedHandler([&refusals] { ++refusals; });
            ScriptedRecord dlg{TRecordKind(kind)};
            dlg.steps << [](TRecord* r) {
                r->name = QStringLiteral("Do usuniętego");
                return true;
            };
            written = list.Add(dlg);
            QCOMPARE(dlg.modes.size(), 1); // the editor was shown before the refusal
        } else {
            // Gives the paste something to bring over. With an empty source it might end with
            // nobody to add and never reach the question whether the project exists.
            QVERIFY(m_tdb->exec({"INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) "
                                 "VALUES (400, 'E3', 601)"}));
            TMemberList members(*m_db);
            members.SetProject(node);
            members.setEditAllowed(true);
            // The member list has no handler of its own here; it is set on the records object it
            // works with.
            members.records().setElementDeletedHandler([&refusals] { ++refusals; });
            if (kind >= 0) {
                ScriptedMembers dlg;
                dlg.pick = {"E3", "E4"};
                dlg.group = 601;
                written = members.Add(dlg);
            } else {
                QCOMPARE(members.PasteMembers(400), -1);
                written = false;
            }
        }
        QVERIFY(!written);
        // Exactly one call: with none the tree would go on showing the deleted element, and the
        // message is likewise expected once.
        QCOMPARE(refusals, 1);
        QCOMPARE(messenger.texts(), QStringList{ElementDeletedText()});
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Uwaga"));
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDPROJECT=%2").arg(table).arg(node)).toInt(),
            0);
    }

    // Replaces the candidates' query by one that names a column that does not exist. Candidates
    // must then return an empty list instead of throwing, and the one message must end with the
    // query's name so that the failing query can be told from the others.
    void candidatesErrorNamesTheQuery()
    {
        ScriptedMessenger messenger;
        m_db->RegisterListQuery(QStringLiteral("DBFNoMembersAll"),
                                QStringLiteral("SELECT NOSUCH FROM EMPLOYEES"));
        TMemberList members(*m_db);
        members.SetProject(300);
        QVERIFY(members.Candidates(TMemberList::kAllEmployees).isEmpty());
        QCOMPARE(messenger.calls.size(), 1);
        QVERIFY2(messenger.calls[0].text.endsWith(QStringLiteral(" DBFNoMembersAll")),
                 qPrintable(messenger.calls[0].text));
    }
};

// Starts with a QCoreApplication and no GUI, so the tests can't create widgets. This is why the
// dialogs and messages are replaced by scripted classes.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
