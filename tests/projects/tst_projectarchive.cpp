/*
 * Checks the archive logic without windows: moving, restoring, deleting, editing and filtering,
 * with the ISARCHIVED flag and the ARCHIVE entry compared together. Apart from the last function,
 * a test prepares a Fixture with its own database and one Workstation, the set of objects that
 * work on a connection. Questions get answers queued in ScriptedMessenger, and the edit dialog is
 * replaced by ScriptedArchiveDialog. Restore, delete and edit act on the list's current entry, so
 * select() has to come before them. The last function puts two Workstations on one server database
 * and is skipped when there is no server.
 */
#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "ErrorLog.h"
#include "Options.h"
#include "ProjectArchive.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace
{
// 100 project "P" (ISARCHIVED NULL, as the program inserts it): group 110, task 111, a note
// and a term on the project; 200 "Q" with ISARCHIVED blank. Archive names 11 and 12.
QStringList baseRows()
{
    // The note carries the project's key 100 in IDPROJECT, while the SCHEDULER row carries 111,
    // the key of the task. Both must outlive the delete of the project. Project 100 starts with a
    // NULL flag and 200 with a blank.
    return {
        "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (100, 'P', 3)",
        "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (200, 'Q', 3, ' ')",
        "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'G', 3)",
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (111, 110, 100, 'T', 3)",
        "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, ASSIGNEDTO, DONE) VALUES (1, 100, 'n', 0, 'N')",
        "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, ASSIGNEDTO, DONE) VALUES (1, 111, 's', 2, 'N')",
        "INSERT INTO DICTIONARY VALUES (11, 'NARCH', 'Segregator A', '', '')",
        "INSERT INTO DICTIONARY VALUES (12, 'NARCH', 'Segregator B', '', '')"};
}

// One running program reduced to its connection and logic. The members are optional because they
// can be built only on an open database, and they are declared in the order of their dependence,
// so destruction runs from the archive back to the connection.
struct Workstation {
    TmyDataBase db;
    std::optional<TUserRightsFactory> rights;
    // Tests change these after open() and expect the next move to heed the change, so the logic
    // must not work from a copy taken at construction.
    ProgramOptions options;
    std::optional<TProjectCommands> commands;
    std::optional<TProjectArchive> archive;
    // On false the optional members stay empty, so the result has to be checked before archive is
    // used.
    bool open(const TestDatabase& tdb)
    {
        TProjectArchive::RegisterLists(db);
        if (!db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()))
            return false;
        // The order is fixed by the arguments: the commands need the rights, and the archive needs
        // the commands.
        rights.emplace(db);
        commands.emplace(db, *rights, options);
        archive.emplace(db, *commands, options);
        return true;
    }
    // makes the project's entry current
    bool select(int project)
    {
        // The list is read again first, because entries may have come from plain SQL or from the
        // other workstation since the last read. The result is false when the project has no
        // entry.
        archive->Refresh();
        return archive->list()->Locate(QStringLiteral("IDPROJECT"), project);
    }
};

// The database is declared before the workstation, so the connection is destroyed before the
// database it uses.
struct Fixture {
    TestDatabase tdb;
    Workstation w;
    bool prepare(const QStringList& extra = {})
    {
        QString err;
        // The extra statements run after the base rows and may refer to them. An empty list is not
        // executed, and the first failure stops the chain.
        if (!tdb.ok() || !tdb.exec(baseRows(), &err) || (!extra.isEmpty() && !tdb.exec(extra, &err))) {
            qWarning() << tdb.error() << err;
            return false;
        }
        return w.open(tdb);
    }
    // Condenses both tables into one text, the flag and the number of entries: "NULL 0" for a
    // newly inserted project, "'T' 1" when archived, "' ' 0" after a restore, "gone 0" after a
    // delete.
    QString state(int project) const
    {
        // The four quotes are SQL for one quote character, which makes a blank flag visible.
        // Joining a NULL flag gives NULL, which COALESCE turns into the word; with no such project
        // there is no value at all, and that becomes "gone".
        const QVariant flag =
            tdb.scalar(QString("SELECT COALESCE('''' || ISARCHIVED || '''', 'NULL') FROM PROJECTS WHERE "
                               "IDPROJECT=%1")
                           .arg(project));
        return QString("%1 %2")
            .arg(flag.isValid() ? flag.toString() : QString("gone"))
            .arg(tdb.scalar(QString("SELECT COUNT(*) FROM ARCHIVE WHERE IDPROJECT=%1").arg(project)).toInt());
    }
    QString log() const { return QString::fromUtf8(ReadAll(ErrorLogPath())); }
};

// Stands in for the editor: it records the entry it is given, lets the test change it and answers
// as told. With accept false the changes are already made in the entry, so the caller has to
// discard them.
class ScriptedArchiveDialog : public TArchiveDialog
{
public:
    std::function<void(TArchiveEntry*)> edit;
    bool accept = true;
    TArchiveEntry shown;
    bool Execute(TArchiveEntry* e) override
    {
        // Copied before edit runs, so shown holds the values the archive passed in and not the
        // test's changes.
        shown = *e;
        if (edit)
            edit(e);
        return accept;
    }
};
} // namespace

class TestProjectArchive : public QObject
{
    Q_OBJECT
private:
    TestEnv* m_env = nullptr;

private slots:
    void initTestCase() { m_env = new TestEnv; }
    void cleanupTestCase()
    {
        Clock::reset();
        delete m_env;
    }
    // Runs before each data row too. Preset takes its date from this clock, hence the 20261216
    // expected in states().
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0))); }

    // The archive's states: in the tree (flag not "T", no entry) or archived ("T" and
    // one entry); deleting an archived project removes both and keeps its records.
    void states_data()
    {
        QTest::addColumn<int>("project");
        // The steps run in order on one database; only the result of the last one is compared.
        QTest::addColumn<QStringList>("steps"); // move, restore, delete
        QTest::addColumn<QString>("last");      // result of the last step
        QTest::addColumn<QString>("state");     // flag and entry count
        // This row and the next cover both forms of a flag that is not archived, NULL for 100 and
        // blank for 200; the move has to accept either.
        QTest::newRow("move a new project") << 100 << QStringList{"move"} << "done"
                                            << "'T' 1";
        QTest::newRow("move a restored project") << 200 << QStringList{"move"} << "done"
                                                 << "'T' 1";
        QTest::newRow("restore") << 100 << QStringList{"move", "restore"} << "done"
                                 << "' ' 0";
        QTest::newRow("archive again") << 100 << QStringList{"move", "restore", "move"} << "done"
                                       << "'T' 1";
        // The refused second move must leave the first one's entry alone: still one, not two and
        // not none.
        QTest::newRow("move twice: the second finds it archived")
            << 100 << QStringList{"move", "move"} << "failed"
            << "'T' 1";
        QTest::newRow("delete for good") << 100 << QStringList{"move", "delete"} << "done"
                                         << "gone 0";
    }
    void states()
    {
        QFETCH(int, project);
        QFETCH(QStringList, steps);
        QFETCH(QString, last);
        QFETCH(QString, state);
        // Environment, messenger and fixture are declared in this order so that the fixture, which
        // uses the other two, is destroyed first.
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare());
        // A starting value other than Done, so a row in which no step ran could not pass as
        // "done".
        TCommandResult r = TCommandResult::Cancelled;
        for (const QString& step : steps) {
            // Cleared for each step, so the checks after the loop see only the last step's
            // messages.
            msg.clear();
            msg.answerAsk(true);
            if (step == "move") {
                // The date is left as Preset set it, while the archive name and comment are chosen
                // here as a user would choose them.
                TArchiveEntry e = TProjectArchive::Preset(project, project == 100 ? "P" : "Q");
                e.archiveKey = 11;
                e.comments = "półka 3";
                r = f.w.archive->MoveToArchive(e);
            } else {
                // The entry was made by an earlier step, so the list must be read again and placed
                // on it before it can be restored or deleted.
                QVERIFY(f.w.select(project));
                r = step == "restore" ? f.w.archive->Restore() : f.w.archive->DeleteCurrent();
            }
        }
        QCOMPARE(r == TCommandResult::Done ? QString("done") : QString("failed"), last);
        QCOMPARE(f.state(project), state);
        if (steps.last() == "move" && last == "done") {
            QCOMPARE(msg.calls.size(), 1);
            QCOMPARE(msg.calls[0].text, QString("Czy przenieść projekt do archiwum?"));
            // A NULL in one of these columns would make the whole text NULL, so the comparison
            // also proves that the four are filled.
            QCOMPARE(f.tdb
                         .scalar(QString("SELECT NAME || '|' || IDDICARCHIVE || '|' || ARCHIVEDATE || '|' || "
                                         "COMMENTS FROM ARCHIVE WHERE IDPROJECT=%1")
                                     .arg(project))
                         .toString(),
                     QString("%1|11|20261216|półka 3").arg(project == 100 ? "P" : "Q"));
        }
        if (last == "failed") {
            // Looks at the last message, so the check holds whether or not the question was asked
            // before the refusal.
            QCOMPARE(msg.calls.last().kind, QString("info"));
            QCOMPARE(msg.calls.last().text,
                     QString("Projekt został już przeniesiony do archiwum lub usunięty."));
        }
        if (steps.last() == "restore") {
            QCOMPARE(msg.calls[0].caption, QString("Potwierdź"));
            QCOMPARE(msg.calls[0].text, QString("Czy na pewno przywrócić wskazany projekt?"));
        }
        if (steps.last() == "delete") {
            QVERIFY(msg.calls.isEmpty()); // the page asked its own question before
            // The project's group and task go with it, while the note and the term stay.
            QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM MASTERTASKS WHERE IDPROJECT=100").toInt(), 0);
            QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM TASKS WHERE IDPROJECT=100").toInt(), 0);
            QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM NOTES").toInt(), 1);
            QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM SCHEDULER").toInt(), 1);
            QCOMPARE(f.w.archive->list()->RecordCount(), 0); // the list was re-read
        }
    }

    // The question follows potwierdzZmianeStatusu; "Nie" and an unchosen name change nothing.
    void moveQuestion()
    {
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare());
        msg.answerAsk(false);
        QCOMPARE(f.w.archive->MoveToArchive(TProjectArchive::Preset(100, "P")), TCommandResult::Cancelled);
        // The flag is still NULL, not even turned into a blank, so the refused question wrote
        // nothing.
        QCOMPARE(f.state(100), QString("NULL 0"));
        // With the option off the move must go through unasked; no answer is queued and no message
        // may be recorded.
        f.w.options.potwierdzZmianeStatusu = false;
        msg.clear();
        TArchiveEntry e = TProjectArchive::Preset(100, "P");
        e.date = 0; // an empty date is stored as no date
        QCOMPARE(f.w.archive->MoveToArchive(e), TCommandResult::Done);
        QVERIFY(msg.calls.isEmpty());
        // The unchosen name and the empty date are both stored as 0. With a NULL in either, the
        // joined text would be NULL and not "0|0".
        QCOMPARE(f.tdb.scalar("SELECT IDDICARCHIVE || '|' || ARCHIVEDATE FROM ARCHIVE").toString(),
                 QString("0|0"));
    }

    // A refused statement leaves both tables as they were, in every change.
    void failuresKeepBothTables_data()
    {
        // The table and event are pasted into CREATE TRIGGER, so each row makes the database
        // refuse one particular statement. The code is the number expected in the error log for
        // it.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("step");
        QTest::addColumn<qint64>("code");
        QTest::newRow("entry insert refused") << "ARCHIVE BEFORE INSERT"
                                              << "move" << qint64(252057);
        QTest::newRow("restore: entry delete refused") << "ARCHIVE BEFORE DELETE"
                                                       << "restore" << qint64(251958);
        QTest::newRow("delete: a task's delete refused") << "TASKS BEFORE DELETE"
                                                         << "delete" << qint64(291555);
        // The entry's delete is refused as in the restore row, with the same code, but here the
        // project's other rows are at stake too: what was deleted before the refusal has to come
        // back.
        QTest::newRow("delete: entry delete refused") << "ARCHIVE BEFORE DELETE"
                                                      << "delete" << qint64(251958);
    }
    void failuresKeepBothTables()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, step);
        QFETCH(qint64, code);
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        // The archived state written by hand, for the steps that need an entry to start from. The
        // move starts from the base rows instead.
        const QStringList archived{
            "UPDATE PROJECTS SET ISARCHIVED='T' WHERE IDPROJECT=100",
            "INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME, ARCHIVEDATE) VALUES (100, 11, "
            "'P', 20261201)"};
        // Order matters: the entry goes in before the trigger exists, and the exception has to be
        // there before the trigger can name it.
        QVERIFY(f.prepare(
            (step == "move" ? QStringList{} : archived) +
            QStringList{"CREATE EXCEPTION E_TEST 'odmowa testowa'",
                        "CREATE TRIGGER TR_TEST FOR " + trigger + " AS BEGIN EXCEPTION E_TEST; END"}));
        // Read and not written as a constant, because the start differs: "NULL 0" for the move,
        // "'T' 1" for the others.
        const QString before = f.state(100);
        msg.answerAsk(true);
        TCommandResult r;
        if (step == "move") {
            r = f.w.archive->MoveToArchive(TProjectArchive::Preset(100, "P"));
        } else {
            QVERIFY(f.w.select(100));
            r = step == "restore" ? f.w.archive->Restore() : f.w.archive->DeleteCurrent();
        }
        QCOMPARE(r, TCommandResult::Failed);
        QCOMPARE(f.state(100), before);
        // The one task of the base rows must still be there, also when the delete had got as far
        // as removing tasks.
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM TASKS").toInt(), 1);
        QCOMPARE(msg.calls.last().caption, QString("Błąd bazy danych"));
        // The log shows the code in brackets, padded with zeros to ten digits: 252057 is looked
        // for as [0000252057].
        QVERIFY2(f.log().contains(QString("[%1]").arg(code, 10, 10, QChar('0'))), qPrintable(f.log()));
    }

    // Edit shows the stored values and writes the name, date and comment, never the project name.
    void editKeepsTheName()
    {
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        // The entry's name differs from the project's "P", so the checks below can tell which of
        // the two was shown and kept.
        QVERIFY(f.prepare(
            {"UPDATE PROJECTS SET ISARCHIVED='T' WHERE IDPROJECT=100",
             "INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME, ARCHIVEDATE, COMMENTS) VALUES (100, 11, "
             "'P w archiwum', 20261201, 'k')"}));
        QVERIFY(f.w.select(100));
        ScriptedArchiveDialog d;
        // Changes the project name along with the rest, to prove that Edit drops this one and
        // writes the other three.
        d.edit = [](TArchiveEntry* e) {
            e->name = "inna nazwa";
            e->archiveKey = 12;
            e->date = 20261231;
            e->comments = "nowy";
        };
        QCOMPARE(f.w.archive->Edit(d), TCommandResult::Done);
        QCOMPARE(d.shown.name, QString("P w archiwum"));
        QCOMPARE(d.shown.archiveKey, 11);
        QCOMPARE(
            f.tdb
                .scalar("SELECT NAME || '|' || IDDICARCHIVE || '|' || ARCHIVEDATE || '|' || COMMENTS FROM "
                        "ARCHIVE")
                .toString(),
            QString("P w archiwum|12|20261231|nowy"));
        // Edit must leave the same entry current, since the second Edit below does not select it
        // again.
        QCOMPARE(f.w.archive->CurrentEntry().projectKey, 100);
        // The comment is changed again but the dialog is refused, so "nowy" from the first edit
        // has to remain.
        d.accept = false;
        d.edit = [](TArchiveEntry* e) { e->comments = "x"; };
        QCOMPARE(f.w.archive->Edit(d), TCommandResult::Cancelled);
        QCOMPARE(f.tdb.scalar("SELECT COMMENTS FROM ARCHIVE").toString(), QString("nowy"));
    }

    // The archive-name filter: a bound key, never text in the query; empty or -1 shows all.
    void filterByArchiveName_data()
    {
        // The filter value as text, the form FromItem takes; the expected keys are listed in
        // ascending order.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("projects");
        QTest::newRow("empty: all") << "" << QStringList{"300", "301", "302"};
        QTest::newRow("-1: all") << "-1" << QStringList{"300", "301", "302"};
        QTest::newRow("one name") << "11" << QStringList{"300", "302"};
        QTest::newRow("a name without entries") << "12" << QStringList{};
    }
    void filterByArchiveName()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, projects);
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        // Entry 301 really holds -1, so a filter that took "-1" for a key would show 301 alone and
        // not all three. The names run against the keys, C, B, A for 300, 301, 302, which keeps
        // the two sort orders apart.
        QVERIFY(f.prepare({"INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME) VALUES (300, 11, 'C')",
                           "INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME) VALUES (301, -1, 'B')",
                           "INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME) VALUES (302, 11, 'A')"}));
        const TArchiveFilter filter = TArchiveFilter::FromItem(item);
        f.w.archive->setFilter(filter);
        // Only a real key makes the filter active, even 12, which matches no entry.
        QCOMPARE(f.w.archive->filter().active(), item == "11" || item == "12");
        // Sorted by key, so the rows come in the order in which the data table lists them.
        QVERIFY(f.w.archive->SortByTitle("IDPROJECT"));
        QStringList got;
        TDataSet* ds = f.w.archive->list();
        for (int i = 0; i < ds->RecordCount(); ++i)
            got << ds->value(i, "IDPROJECT").toString();
        QCOMPARE(got, projects);
        // The key must reach the query as a parameter, so its digits may not follow an equals sign
        // in the text.
        QVERIFY(!ds->SQLText().contains("=11") && !ds->SQLText().contains("=12"));
        // Two rows come only from the filter on 11; their name column must show the dictionary
        // text for that key.
        if (got.size() == 2)
            QCOMPARE(ds->value(0, "DARCHIVE").toString(), QString("Segregator A"));
        // the default order is by project name
        f.w.archive->setFilter({});
        // The sort by key chosen above would otherwise stay in force. With the defaults back,
        // entry 302, named "A", comes first.
        f.w.db.ResetSortDefaults();
        QVERIFY(f.w.archive->Refresh());
        QCOMPARE(ds->value(0, "NAME").toString(), QString("A"));
    }

    // Two workstations on one server archive the same project from their trees: one entry.
    void twoWorkstationsArchiveOnce()
    {
        TestEnv env;
        ScriptedMessenger msg;
        QString why;
        // This test needs one database reached over two connections at once, so it is skipped when
        // no server can be used.
        if (!TestServer::available(&why))
            QSKIP(qPrintable(why));
        std::unique_ptr<TestDatabase> tdb(TestDatabase::onServer());
        QVERIFY2(tdb && tdb->ok(), tdb ? qPrintable(tdb->error()) : "no database");
        QVERIFY(tdb->exec(baseRows()));
        Workstation a, b;
        QVERIFY(a.open(*tdb));
        QVERIFY(b.open(*tdb));
        // Neither move asks a question, so the single message counted below is the refusal given
        // to b.
        a.options.potwierdzZmianeStatusu = b.options.potwierdzZmianeStatusu = false;
        QCOMPARE(a.archive->MoveToArchive(TProjectArchive::Preset(100, "P")), TCommandResult::Done);
        // Nothing tells b about a's move; it has to find the project archived in the database at
        // the moment of its own attempt.
        QCOMPARE(b.archive->MoveToArchive(TProjectArchive::Preset(100, "P")), TCommandResult::Failed);
        QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM ARCHIVE WHERE IDPROJECT=100").toInt(), 1);
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].text, QString("Projekt został już przeniesiony do archiwum lub usunięty."));
        // restored by one, archived again by the other
        QVERIFY(a.select(100));
        // The restore gets an answer although the option is off, as that setting was changed here
        // for the moves.
        msg.answerAsk(true);
        QCOMPARE(a.archive->Restore(), TCommandResult::Done);
        QCOMPARE(b.archive->MoveToArchive(TProjectArchive::Preset(100, "P")), TCommandResult::Done);
        // One entry again: the restore removed the first one and b's move added its own.
        QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM ARCHIVE WHERE IDPROJECT=100").toInt(), 1);
    }
};

// No widgets are used here, so the tests run on a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestProjectArchive)
#include "tst_projectarchive.moc"
