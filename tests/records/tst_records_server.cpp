// Two workstations on one database of the Firebird server on 127.0.0.1
// (scripts/start-test-server.sh): the data module under test, and a second
// attachment that adds a member or deletes a record meanwhile.
#include "DataBase.h"
#include "ErrorLog.h"
#include "MemberList.h"
#include "RecordClipboard.h"
#include "RecordList.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace
{
class PickMembers : public TMembersDialog
{
public:
    QStringList pick;
    bool Execute(TMemberList&, TMemberChoice* choice) override
    {
        choice->employees = pick;
        choice->rightsGroup = 601;
        return true;
    }
};

class RenameRecord : public TRecordDialog
{
public:
    bool Execute(TRecord* rec, TDialogMode mode) override
    {
        if (mode == TDialogMode::View)
            return false;
        rec->name = QStringLiteral("zmieniona");
        return true;
    }
};
class ChangeGroup : public TMemberRightDialog
{
public:
    bool Execute(TMemberList&, int* group) override
    {
        *group = 602;
        return true;
    }
};
// The other workstation's transaction, which holds a row we are about to insert,
// commits from a helper thread once a third attachment sees our insert waiting on it
// in the monitoring tables.
class CommitWhenInsertWaits
{
public:
    // waitingOn: a part of the waiting statement's text
    CommitWhenInsertWaits(const TestDatabase& tdb, TDbTransaction& held,
                          const QString& waitingOn = QStringLiteral("INSERT INTO PROJMEMBERS"))
        : m_thread([this, &tdb, &held, waitingOn] {
              TDbConnection watch;
              watch.attach(tdb.location(), tdb.user(), tdb.password());
              while (!m_stop) {
                  TDbTransaction t(&watch, Tpb::readCommittedRead());
                  t.start();
                  TDbStatement q(&watch, &t);
                  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$STATE = 1 AND "
                                          "S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                          "S.MON$SQL_TEXT CONTAINING :PART"));
                  q.setString(QStringLiteral("PART"), waitingOn);
                  q.execute();
                  const bool waiting = q.fetch() && q.value(0).toInt() > 0;
                  q.close();
                  t.commit();
                  if (waiting)
                      break;
              }
              if (!m_stop) {
                  held.commit();
                  m_committed = true;
              }
          })
    {
    }
    ~CommitWhenInsertWaits() { finish(); }
    // Stops watching; true when the held transaction was committed.
    bool finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_committed;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_committed{false};
    std::thread m_thread;
};
} // namespace

class TestRecordsServer : public QObject
{
    Q_OBJECT

    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    TDbConnection* m_other = nullptr;

private slots:
    void initTestCase()
    {
        QString why;
        if (!TestServer::available(&why))
            QSKIP(qPrintable(why));
    }
    void init()
    {
        m_env = new TestEnv;
        m_tdb = TestDatabase::onServer();
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QStringList rows;
        for (int i = 1; i <= 4; ++i)
            rows << QStringLiteral(
                        "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E%1', "
                        "'Imię', 'Nazwisko%1', 'N')")
                        .arg(i);
        rows << "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (100, 'Budowa', 2)"
             << "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS) VALUES (200, 'Wzór', 2)"
             << "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'Etap', 2)"
             << "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (120, 110, 100, "
                "'Wykop', 2)"
             << "INSERT INTO DICTIONARY VALUES (601, 'RIGGR', 'Pełne', '', '')"
             << "INSERT INTO DICTIONARY VALUES (602, 'RIGGR', 'Notatki', '', '')"
             << "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E4', 601)"
             << "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, NOTEDATE, DONE, ASSIGNEDTO, IDDICNOTETYPE) "
                "VALUES (1, 100, 'notatka', 0, 'N', 0, -1)";
        QString err;
        QVERIFY2(m_tdb->exec(rows, &err), qPrintable(err));
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        RegisterRecordLists(*m_db);
        m_other = new TDbConnection;
        m_other->attach(m_tdb->location(), m_tdb->user(), m_tdb->password());
    }
    void cleanup()
    {
        delete m_db;
        delete m_other;
        delete m_tdb;
        delete m_env;
        m_db = nullptr;
        m_other = nullptr;
        m_tdb = nullptr;
        m_env = nullptr;
    }

    // Three people are added while the other workstation adds one of them: our insert
    // of that one waits for its transaction, which commits from a helper thread once
    // the wait is seen in the monitoring tables. Nobody is added, the user is told.
    void concurrentMemberAddAddsNone()
    {
        ScriptedMessenger messenger;
        TDbTransaction held(m_other, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds));
        held.start();
        m_other->executeImmediate(held, QStringLiteral("INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, "
                                                       "IDDICRIGHTSGROUPS) VALUES (100, 'E2', 602)"));
        CommitWhenInsertWaits helper(*m_tdb, held);
        TMemberList members(*m_db);
        members.SetProject(100);
        members.setEditAllowed(true);
        PickMembers dlg;
        dlg.pick = {"E1", "E2", "E3"};
        const bool added = members.Add(dlg);
        const bool committed = helper.finish();
        if (!committed)
            held.rollbackQuietly();
        QVERIFY(committed);
        QVERIFY(!added);
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDEMPLOYEE IN ('E1', 'E3')").toInt(),
                 0);
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDEMPLOYEE = 'E2'").toInt(), 1);
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Uwaga"));
        QCOMPARE(messenger.calls[0].text, TMemberList::ConcurrentAddText());
    }

    // A member list is pasted while the other workstation adds one of the same people
    // to the destination: our insert of that one waits for its transaction, which
    // commits once the wait is seen. The whole paste rolls back, is reported under
    // its code and the list shows what is there.
    void concurrentMemberPasteAddsNone()
    {
        QVERIFY(m_tdb->exec({"INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES "
                             "(200, 'E1', 601)",
                             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES "
                             "(200, 'E2', 602)",
                             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES "
                             "(200, 'E3', 601)"}));
        ScriptedMessenger messenger;
        TDbTransaction held(m_other, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds));
        held.start();
        m_other->executeImmediate(held, QStringLiteral("INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, "
                                                       "IDDICRIGHTSGROUPS) VALUES (100, 'E2', 601)"));
        CommitWhenInsertWaits helper(*m_tdb, held);
        TRowClipboard clip;
        clip.CopyMembers(200);
        TMemberList members(*m_db);
        members.SetProject(100);
        members.setEditAllowed(true);
        const bool pasted = clip.PasteMembers(members);
        const bool committed = helper.finish();
        if (!committed)
            held.rollbackQuietly();
        QVERIFY(committed);
        QVERIFY(!pasted);
        QCOMPARE(m_tdb
                     ->scalar("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=100 AND IDEMPLOYEE IN "
                              "('E1', 'E3')")
                     .toInt(),
                 0);
        QCOMPARE(m_tdb
                     ->scalar("SELECT IDDICRIGHTSGROUPS FROM PROJMEMBERS WHERE IDPROJECT=100 AND "
                              "IDEMPLOYEE='E2'")
                     .toInt(),
                 601);
        QCOMPARE(messenger.calls.size(), 1);
        QFile log(ErrorLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("[0000551731]"));
        // the list shows both members the database holds now
        QCOMPARE(members.list()->RecordCount(), 2);
    }

    // An edit of a record the other workstation deleted changes no row: the user is
    // told and the list no longer shows it.
    void editOfDeletedRecord()
    {
        ScriptedMessenger messenger;
        TRecordList notes(*m_db, TRecordKind::Notes);
        notes.SetNode(100, 0);
        notes.setEditAllowed(true);
        QVERIFY(notes.Refresh());
        QCOMPARE(notes.list()->RecordCount(), 1);
        {
            TDbTransaction t(m_other, Tpb::readCommittedWrite(5));
            t.start();
            m_other->executeImmediate(t, QStringLiteral("DELETE FROM NOTES WHERE IDNOTE = 1"));
            t.commit();
        }
        RenameRecord dlg;
        QVERIFY(!notes.Edit(dlg));
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Uwaga"));
        QCOMPARE(messenger.calls[0].text,
                 QStringLiteral("Pozycja została w międzyczasie usunięta przez innego użytkownika."));
        QVERIFY(notes.list()->IsEmpty());
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM NOTES").toInt(), 0);
    }

    // The other workstation deletes the element while a record is being added to it:
    // the add's lock on the element waits for that delete, which commits from a helper
    // thread once the wait is seen. The add then finds the element gone, writes
    // nothing and says so; the tree is to be read again.
    void addWaitsForTheDeleteOfItsElement_data()
    {
        QTest::addColumn<QString>("what"); // note, term, member, paste
        QTest::addColumn<QString>("deleteSql");
        QTest::addColumn<QString>("countSql"); // what the add would have stored
        QTest::newRow("note on a task") << "note"
                                        << "DELETE FROM TASKS WHERE IDTASK=120"
                                        << "SELECT COUNT(*) FROM NOTES WHERE IDPROJECT=120";
        QTest::newRow("term on a group") << "term"
                                         << "DELETE FROM MASTERTASKS WHERE IDMASTERTASK=110"
                                         << "SELECT COUNT(*) FROM SCHEDULER WHERE IDPROJECT=110";
        QTest::newRow("members on a project") << "member"
                                              << "DELETE FROM PROJECTS WHERE IDPROJECT=100"
                                              << "SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=100";
        QTest::newRow("member list pasted") << "paste"
                                            << "DELETE FROM PROJECTS WHERE IDPROJECT=100"
                                            << "SELECT COUNT(*) FROM PROJMEMBERS WHERE IDPROJECT=100";
    }
    void addWaitsForTheDeleteOfItsElement()
    {
        QFETCH(QString, what);
        QFETCH(QString, deleteSql);
        QFETCH(QString, countSql);
        ScriptedMessenger messenger;
        if (what == "paste")
            QVERIFY(m_tdb->exec({"INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES "
                                 "(200, 'E1', 601)"}));
        const int before = m_tdb->scalar(countSql).toInt();
        TDbTransaction held(m_other, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds));
        held.start();
        m_other->executeImmediate(held, deleteSql);
        CommitWhenInsertWaits helper(*m_tdb, held, QStringLiteral("WITH LOCK"));
        int refusals = 0;
        bool written = true;
        if (what == "note" || what == "term") {
            TRecordList list(*m_db, what == "note" ? TRecordKind::Notes : TRecordKind::Terms);
            list.SetNode(what == "note" ? 120 : 110, what == "note" ? 2 : 1);
            list.setEditAllowed(true);
            list.setElementDeletedHandler([&refusals] { ++refusals; });
            RenameRecord dlg;
            written = list.Add(dlg);
        } else {
            TMemberList members(*m_db);
            members.SetProject(100);
            members.setEditAllowed(true);
            members.records().setElementDeletedHandler([&refusals] { ++refusals; });
            if (what == "member") {
                PickMembers dlg;
                dlg.pick = {"E1", "E2"};
                written = members.Add(dlg);
            } else {
                written = members.PasteMembers(200) > 0;
            }
        }
        QVERIFY(helper.finish());
        QVERIFY(!written);
        QCOMPARE(refusals, 1);
        QCOMPARE(messenger.texts(), QStringList{ElementDeletedText()});
        QCOMPARE(m_tdb->scalar(countSql).toInt(), before);
    }

    void rightsChangeOfRemovedMember()
    {
        ScriptedMessenger messenger;
        TMemberList members(*m_db);
        members.SetProject(100);
        members.setEditAllowed(true);
        QVERIFY(members.Refresh());
        QCOMPARE(members.list()->RecordCount(), 1);
        {
            TDbTransaction t(m_other, Tpb::readCommittedWrite(5));
            t.start();
            m_other->executeImmediate(t, QStringLiteral("DELETE FROM PROJMEMBERS"));
            t.commit();
        }
        ChangeGroup dlg;
        QVERIFY(!members.EditRight(dlg));
        QCOMPARE(
            messenger.texts(),
            QStringList{QStringLiteral("Pozycja została w międzyczasie usunięta przez innego użytkownika.")});
        QVERIFY(members.list()->IsEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecordsServer)
#include "tst_records_server.moc"
