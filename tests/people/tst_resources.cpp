// Resource reservations and the orders register on a real embedded database, and
// two workstations booking one resource on the test server.
#include "Amounts.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "Orders.h"
#include "Reservations.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Exercises the booking and order code through rows it really stores, with scripted dialogs and a
// scripted messenger standing in for the user. One database serves the whole run; before every
// test its tables are emptied and refilled with the same few rows, and a new connection is opened,
// so tests do not depend on each other's data. Rule tables live in the slots ending in _data and
// feed the slot of the same name row by row. Results are checked twice where it matters: by what
// the book or register returns and by reading the tables directly. The last two tests use a
// database of their own on a server and start separate writer processes to compete for one
// resource.
Q_DECLARE_METATYPE(TReservationRecord)
Q_DECLARE_METATYPE(TReservationSave)
Q_DECLARE_METATYPE(TReservationField)
Q_DECLARE_METATYPE(TReservationAction)
Q_DECLARE_METATYPE(TOrderField)

namespace
{
// Dates are coded as year, month, day in one number (20240315) and times as hour times 100 plus
// minutes (930 is 09:30). The record's own key is left at its default, which Save takes for a new
// booking: the overlap test expects a second row after it.
TReservationRecord booking(int resource, int ds, int ts, int de, int te, const QString& who = QString())
{
    TReservationRecord r;
    r.IDDICSTUFF = resource;
    r.DATESINCE = ds;
    r.TIMESINCE = ts;
    r.DATETO = de;
    r.TIMETO = te;
    r.WHO = who;
    return r;
}

// Plays the user of the reservation editor: each step edits the record and says
// whether "&Zapisz" closed it.
class ScriptedReservation : public TReservationDialog
{
public:
    // Each showing of the editor takes one step off the front, so the list must hold as many steps
    // as the test expects showings.
    QList<std::function<bool(TReservationRecord*)>> steps;
    QList<TReservationShowing> showings;
    // Holds the record as it was handed to the editor. The copy is taken before the step runs, so
    // a step's changes appear here only if the editor is shown again with them.
    QList<TReservationRecord> shown;
    bool Execute(TReservationRecord* rec, const TReservationShowing& showing) override
    {
        showings << showing;
        shown << *rec;
        // Running out of steps counts as closing the editor without saving. A caller that shows
        // the editor again after a warning therefore ends, and a test can pass a dialog with no
        // steps just to see what it would have been filled with.
        return steps.isEmpty() ? false : steps.takeFirst()(rec);
    }
};

// The same queue for the order editor: the record is noted first, then the next step edits it, and
// no step left means the editor was cancelled.
class ScriptedOrder : public TOrderDialog
{
public:
    QList<std::function<bool(TOrderRecord*)>> steps;
    QList<TOrderRecord> shown;
    bool Execute(TOrderRecord* rec) override
    {
        shown << *rec;
        return steps.isEmpty() ? false : steps.takeFirst()(rec);
    }
};
} // namespace

class TestResources : public QObject
{
    Q_OBJECT
    TestDatabase* m_tdb = nullptr;
    // This and the connection below are made in init and deleted in cleanup, so they last for one
    // test, while the test database lives from initTestCase to cleanupTestCase.
    TestEnv* m_env = nullptr;
    TmyDataBase* m_db = nullptr;

    // Reads through the test's own handle and not through the book or register, so a stored result
    // is confirmed without relying on the code being tested.
    int count(const QString& sql) { return m_tdb->scalar(sql).toInt(); }
    // Writes the row directly, past the overlap check in Save, and with a key chosen by the
    // caller. Tests use it to set up a known state and to look for that key afterwards.
    void insertBooking(int key, const TReservationRecord& r)
    {
        QVERIFY(m_tdb->exec({QStringLiteral("INSERT INTO RESERVATIONS (IDRESERVATION, IDDICSTUFF, DATESINCE, "
                                            "TIMESINCE, DATETO, TIMETO, WHO, DESCRIPTION, OTHER) VALUES "
                                            "(%1, %2, %3, %4, %5, %6, '%7', '', '')")
                                 .arg(key)
                                 .arg(r.IDDICSTUFF)
                                 .arg(r.DATESINCE)
                                 .arg(r.TIMESINCE)
                                 .arg(r.DATETO)
                                 .arg(r.TIMETO)
                                 .arg(r.WHO)}));
    }

private slots:
    void initTestCase()
    {
        // Made once for the whole run. Anything a test adds to it and init does not delete, such
        // as a trigger or a VAT rate, stays for the tests that follow, so such a test has to
        // remove it itself.
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    }
    void cleanupTestCase()
    {
        delete m_tdb;
        m_tdb = nullptr;
    }
    void init()
    {
        m_env = new TestEnv;
        // The date texts typed in the tests (15-03-2024) and the ones expected back from the lists
        // are all written with this separator.
        SetDateSeparator(u'-');
        QString error;
        // Rows of the type VATST are spared because vatRatesByValue expects the creation script's
        // rates to be there. The other rows are put back with fixed keys, so the tests can name
        // 101 to 104, E1 and E2 directly.
        QVERIFY2(m_tdb->exec({"DELETE FROM RESERVATIONS", "DELETE FROM ORDERS", "DELETE FROM EMPLOYEES",
                              "DELETE FROM DICTIONARY WHERE IDTYPE<>'VATST'",
                              // resources 102 and 101 (keys apart from their names' order), a kind, a firm;
                              // the VAT rates of the creation script hold keys 1 to 4
                              "INSERT INTO DICTIONARY VALUES (101, 'ZASOB', 'Sala B', '', '')",
                              "INSERT INTO DICTIONARY VALUES (102, 'ZASOB', 'Sala A', '', '')",
                              "INSERT INTO DICTIONARY VALUES (103, 'ORDER', 'Projekt', '', '')",
                              "INSERT INTO DICTIONARY VALUES (104, 'FIRMS', 'Firma \"Łoś\"; s.c.', '', '')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, ISADMIN) VALUES "
                              "('E1', 'Nowak', 'Jan', 'N')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, ISADMIN) VALUES "
                              "('E2', 'Zięba', 'Łucja', 'N')"},
                             &error),
                 qPrintable(error));
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // Both registrations need the open connection they are given. The reset after them starts
        // the test from the default sorting and without an order filter, which filterBounds
        // confirms at its end.
        TReservationBook::RegisterLists(*m_db);
        TOrdersRegister::RegisterLists(*m_db);
        m_db->ResetSortDefaults();
    }
    void cleanup()
    {
        // The connection goes before the environment, the reverse of the order in init, so it is
        // never left open without the surroundings it was opened in.
        delete m_db;
        m_db = nullptr;
        delete m_env;
        m_env = nullptr;
    }

    // ---------------------------------------------------------------- reservations

    void overlap_data()
    {
        // Intervals are half open: a booking that starts at the minute another ends does not meet
        // it, so 09:00-10:00 and 10:00-11:00 may stand together, while an end of 10:01 collides.
        // The rows below also fix what time 0 means at either end.
        QTest::addColumn<TReservationRecord>("existing");
        QTest::addColumn<TReservationRecord>("wanted");
        QTest::addColumn<bool>("overlaps");
        const int d = 20240315, n = 20240316;
        QTest::newRow("touching after")
            << booking(101, d, 900, d, 1000) << booking(101, d, 1000, d, 1100) << false;
        QTest::newRow("touching before")
            << booking(101, d, 900, d, 1000) << booking(101, d, 800, d, 900) << false;
        QTest::newRow("one minute over")
            << booking(101, d, 900, d, 1001) << booking(101, d, 1000, d, 1100) << true;
        QTest::newRow("inside") << booking(101, d, 900, d, 1000) << booking(101, d, 915, d, 945) << true;
        QTest::newRow("covering") << booking(101, d, 900, d, 1000) << booking(101, d, 800, d, 1200) << true;
        QTest::newRow("over midnight")
            << booking(101, d, 2200, n, 200) << booking(101, n, 100, n, 300) << true;
        QTest::newRow("another resource")
            << booking(102, d, 900, d, 1000) << booking(101, d, 900, d, 1000) << false;
        QTest::newRow("another day") << booking(101, d, 900, d, 1000) << booking(101, n, 900, n, 1000)
                                     << false;
        // An end time of 0 on the start's own date is read as the end of that day, so 0 to 0
        // covers all of it. Taken literally it would be an empty interval and 10:00-11:00 would
        // slip through.
        QTest::newRow("whole day booked, an hour wanted")
            << booking(101, d, 0, d, 0) << booking(101, d, 1000, d, 1100) << true;
        QTest::newRow("an hour booked, the whole day wanted")
            << booking(101, d, 1000, d, 1100) << booking(101, d, 0, d, 0) << true;
        QTest::newRow("whole day booked, the next day free")
            << booking(101, d, 0, d, 0) << booking(101, n, 0, n, 100) << false;
        QTest::newRow("same-day end at 00:00 is the day's end")
            << booking(101, d, 2000, d, 0) << booking(101, d, 2300, d, 2330) << true;
        // Here the end is 0 on the following date, which is plain midnight. The wanted booking
        // starts at exactly that point, so the two touch without meeting. Stretching this end to
        // the day's end would wrongly block the whole 16th.
        QTest::newRow("midnight end of a later date blocks nothing after it")
            << booking(101, d, 2200, n, 0) << booking(101, n, 0, n, 100) << false;
        QTest::newRow("empty start time is the day's start")
            << booking(101, d, 0, d, 900) << booking(101, d, 830, d, 930) << true;
        // No date with a four-digit year follows this one, so the comparison has to hold without
        // relying on a valid next day.
        QTest::newRow("the last day of the calendar") << booking(101, 99991231, 2300, 99991231, 2359)
                                                      << booking(101, 99991231, 2330, 99991231, 2350) << true;
    }
    void overlap()
    {
        QFETCH(TReservationRecord, existing);
        QFETCH(TReservationRecord, wanted);
        QFETCH(bool, overlaps);
        // Asked both ways round, since the answer must not depend on which booking was there
        // first.
        QCOMPARE(ReservationsOverlap(existing, wanted), overlaps);
        QCOMPARE(ReservationsOverlap(wanted, existing), overlaps);
        insertBooking(1000, existing);
        TReservationBook book(*m_db);
        ScriptedMessenger messenger;
        // Save receives a pointer, so it works on a copy and the fetched values stay as they were
        // for FindOverlapping below.
        TReservationRecord rec = wanted;
        // Save has to agree with the plain function. A clash leaves the one existing row alone,
        // otherwise the new booking makes two.
        QCOMPARE(book.Save(&rec), overlaps ? TReservationSave::Overlap : TReservationSave::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS"), overlaps ? 1 : 2);
        // Save reports a clash through its result and shows nothing. The warning comes from Add,
        // as addWarnsAndShowsTheEditorAgain checks.
        QVERIFY(messenger.calls.isEmpty());
        // the checker finds the same, with the same end-of-day rule
        QVERIFY(book.FindOverlapping(wanted.IDDICSTUFF, wanted.DATESINCE, wanted.TIMESINCE, wanted.DATETO,
                                     wanted.TIMETO));
        // The test looks for key 1000 and does not count rows, because a booking that was just
        // saved lies in the searched interval too and is found along with it.
        QCOMPARE(book.findList()->Locate("IDRESERVATION", 1000), overlaps);
    }

    void editAgainstItself()
    {
        // A booking that is saved again must be left out of its own overlap search. Otherwise
        // changing just the description of 09:00-10:00 would be refused as a clash with itself.
        insertBooking(1, booking(101, 20240315, 900, 20240315, 1000, "E1"));
        insertBooking(2, booking(101, 20240315, 1100, 20240315, 1200, "E2"));
        TReservationBook book(*m_db);
        QVERIFY(book.Refresh());
        TReservationRecord rec = book.CurrentRecord();
        QCOMPARE(rec.IDRESERVATION, 1);
        // The blanks at both ends are there to show that Save trims the description before storing
        // it.
        rec.DESCRIPTION = "  bez zmian terminu  ";
        QCOMPARE(book.Save(&rec), TReservationSave::Saved);
        QCOMPARE(m_tdb->scalar("SELECT DESCRIPTION FROM RESERVATIONS WHERE IDRESERVATION=1").toString(),
                 QStringLiteral("bez zmian terminu"));
        // 09:00-11:30 now runs into the booking that starts at 11:00. The refusal must leave the
        // stored row with its end of 10:00, even though the record in memory already says 11:30.
        rec.TIMETO = 1130; // onto the other one
        QCOMPARE(book.Save(&rec), TReservationSave::Overlap);
        QCOMPARE(m_tdb->scalar("SELECT TIMETO FROM RESERVATIONS WHERE IDRESERVATION=1").toInt(), 1000);
    }

    void resourceOrRowGoneMeanwhile()
    {
        insertBooking(5, booking(101, 20240315, 900, 20240315, 1000));
        TReservationBook book(*m_db);
        ScriptedMessenger messenger;
        // The booking in the table belongs to resource 101, so removing 102 affects just the
        // record about to be saved. Save must notice that the resource no longer exists and add no
        // row.
        QVERIFY(m_tdb->exec({"DELETE FROM DICTIONARY WHERE IDDICTIONARY=102"}));
        TReservationRecord gone = booking(102, 20240315, 900, 20240315, 1000);
        QCOMPARE(book.Save(&gone), TReservationSave::ResourceGone);
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS"), 1);
        QVERIFY(book.Refresh());
        // Read while the row still exists, so the record carries a real key when the row is
        // deleted on the next line. Save must then answer RowGone and must not bring the booking
        // back as a new one.
        TReservationRecord rec = book.CurrentRecord();
        QVERIFY(m_tdb->exec({"DELETE FROM RESERVATIONS"}));
        rec.DESCRIPTION = "zmiana";
        QCOMPARE(book.Save(&rec), TReservationSave::RowGone);
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS"), 0);
        QVERIFY(messenger.calls.isEmpty());
        // through the editor: the message, the list re-read
        QVERIFY(book.Refresh());
        insertBooking(6, booking(101, 20240315, 900, 20240315, 1000));
        QVERIFY(book.Refresh());
        // Deleted after the list was read, so the book still has a current row to open in the
        // editor. The step accepts the editor, yet Edit returns false because there is nothing
        // left to update.
        QVERIFY(m_tdb->exec({"DELETE FROM RESERVATIONS"}));
        ScriptedReservation dlg;
        dlg.steps << [](TReservationRecord*) { return true; };
        QVERIFY(!book.Edit(dlg, {"E1", true}));
        QCOMPARE(messenger.texts(),
                 QStringList{"Pozycja została w międzyczasie usunięta przez innego użytkownika."});
        QVERIFY(book.list()->IsEmpty());
    }

    void checks_data()
    {
        // An empty message marks input that is accepted. Blank date and time fields are written as
        // the input mask leaves them: separators with spaces between. A blank date is refused
        // here, while a blank time is allowed and becomes 0.
        QTest::addColumn<QStringList>("texts"); // start date, start time, end date, end time
        QTest::addColumn<int>("resource");
        QTest::addColumn<QString>("message");
        QTest::addColumn<TReservationField>("field");
        // The end fields are reported with these same texts, so the message alone does not tell
        // which field is wrong. The field column does, and the rows for the end date and end time
        // depend on it.
        const QString dateMsg = "Niepoprawny format daty od. Popraw pole";
        const QString timeMsg = "Niepoprawny format godziny od. Popraw pole";
        using F = TReservationField;
        QTest::newRow("all good") << QStringList{"15-03-2024", "09:00", "15-03-2024", "10:00"} << 1 << ""
                                  << F::None;
        QTest::newRow("empty times: the whole day")
            << QStringList{"15-03-2024", "  :  ", "15-03-2024", "  :  "} << 1 << "" << F::None;
        QTest::newRow("end typed 00:00 is the same day's end")
            << QStringList{"15-03-2024", "10:00", "15-03-2024", "00:00"} << 1 << "" << F::None;
        // The day is not measured against the length of its month. The date is kept as the code
        // 20260231, which still compares correctly with other codes.
        QTest::newRow("31-02 stays accepted")
            << QStringList{"31-02-2026", "09:00", "31-02-2026", "10:00"} << 1 << "" << F::None;
        QTest::newRow("empty start date")
            << QStringList{"  -  -    ", "09:00", "15-03-2024", "10:00"} << 1 << dateMsg << F::StartDate;
        QTest::newRow("month 13") << QStringList{"45-13-2026", "09:00", "15-03-2024", "10:00"} << 1 << dateMsg
                                  << F::StartDate;
        QTest::newRow("blank inside a date")
            << QStringList{"15-0 -2024", "09:00", "15-03-2024", "10:00"} << 1 << dateMsg << F::StartDate;
        QTest::newRow("year below 1000")
            << QStringList{"15-03-0999", "09:00", "15-03-2024", "10:00"} << 1 << dateMsg << F::StartDate;
        QTest::newRow("24:00") << QStringList{"15-03-2024", "24:00", "15-03-2024", "10:00"} << 1 << timeMsg
                               << F::StartTime;
        QTest::newRow("half a time") << QStringList{"15-03-2024", "12:6 ", "15-03-2024", "13:00"} << 1
                                     << timeMsg << F::StartTime;
        QTest::newRow("empty end date: the start's text")
            << QStringList{"15-03-2024", "09:00", "  -  -    ", "10:00"} << 1 << dateMsg << F::EndDate;
        QTest::newRow("bad end time: the start's text")
            << QStringList{"15-03-2024", "09:00", "15-03-2024", "10:61"} << 1 << timeMsg << F::EndTime;
        QTest::newRow("no resource") << QStringList{"15-03-2024", "09:00", "15-03-2024", "10:00"} << -1
                                     << "Nie wybrano rezerwowanego zasobu" << F::Resource;
        // Two things are wrong in this row, and the date must be the one reported. This fixes the
        // order of the checks.
        QTest::newRow("dates come before the resource")
            << QStringList{"  -  -    ", "09:00", "15-03-2024", "10:00"} << -1 << dateMsg << F::StartDate;
        // The end is a day earlier although its hour, 11:00, is later than 10:00. The date has to
        // decide before the time is looked at.
        QTest::newRow("reversed") << QStringList{"15-03-2024", "10:00", "14-03-2024", "11:00"} << 1
                                  << "Koniec rezerwacji musi być późniejszy niż jej początek. Popraw pole"
                                  << F::EndDate;
        // An interval without length is refused, unlike the blank times above, where an end of 0
        // stands for the end of the day.
        QTest::newRow("empty interval")
            << QStringList{"15-03-2024", "10:00", "15-03-2024", "10:00"} << 1
            << "Koniec rezerwacji musi być późniejszy niż jej początek. Popraw pole" << F::EndDate;
    }
    void checks()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, resource);
        QFETCH(QString, message);
        QFETCH(TReservationField, field);
        TReservationRecord rec;
        const TReservationCheck c =
            CheckReservation({texts[0], texts[1], texts[2], texts[3], resource}, &rec);
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.message, message);
        QCOMPARE(c.field, field);
        if (c.ok) {
            QCOMPARE(rec.DATESINCE, TextToDateCode(texts[0]));
            // A blank time trims down to the lone colon and is expected as 0 without being parsed.
            // Typed 00:00 gives the same 0 through the parser, which is why the two mean the same
            // at the end of a booking.
            QCOMPARE(rec.TIMETO, texts[3].trimmed() == ":" ? 0 : TextToTimeCode(texts[3]));
        }
    }

    void rowRule_data()
    {
        // Four combinations of right and ownership for three actions make twelve rows. One
        // combination is refused, somebody else's booking without the right, and its message
        // differs with the action.
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("own");
        QTest::addColumn<TReservationAction>("action");
        QTest::addColumn<QString>("message"); // empty: allowed
        using A = TReservationAction;
        const QString edit = "Nie posiadasz uprawnień do edycji rezerwacji, których nie jesteś autorem.";
        const QString del = "Nie posiadasz uprawnień do usuwania rezerwacji, których nie jesteś autorem.";
        const QString copy =
            "Nie posiadasz uprawnień do modyfikowania rezerwacji, których nie jesteś autorem.";
        for (A a : {A::Edit, A::Copy, A::Delete}) {
            const char* name = a == A::Edit ? "edit" : a == A::Copy ? "copy" : "delete";
            const QString msg = a == A::Edit ? edit : a == A::Copy ? copy : del;
            QTest::addRow("right, other's, %s", name) << true << false << a << QString();
            QTest::addRow("right, own, %s", name) << true << true << a << QString();
            QTest::addRow("no right, own, %s", name) << false << true << a << QString();
            QTest::addRow("no right, other's, %s", name) << false << false << a << msg;
        }
    }
    void rowRule()
    {
        QFETCH(bool, right);
        QFETCH(bool, own);
        QFETCH(TReservationAction, action);
        QFETCH(QString, message);
        // The booking is E2's in every row. Ownership is varied by changing who is asking: E2 is
        // the author, E1 is not.
        insertBooking(1, booking(101, 20240315, 900, 20240315, 1000, "E2"));
        TReservationBook book(*m_db);
        QVERIFY(book.Refresh());
        ScriptedMessenger messenger;
        const TReservationUser user{own ? "E2" : "E1", right};
        QCOMPARE(book.RowAllowed(action, user), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(messenger.calls.isEmpty());
        } else {
            QCOMPARE(messenger.calls.size(), 1);
            QCOMPARE(messenger.calls[0].caption, QStringLiteral("Informacja"));
            QCOMPARE(messenger.calls[0].text, message);
        }
        if (action == TReservationAction::Delete) {
            // DeleteCurrent is called with the same user and must apply the rule by itself. The
            // count shows that a refused deletion left the row in place.
            QCOMPARE(book.DeleteCurrent(user), message.isEmpty());
            QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS"), message.isEmpty() ? 0 : 1);
        }
    }

    void addWarnsAndShowsTheEditorAgain()
    {
        insertBooking(1, booking(101, 20240315, 900, 20240315, 1000, "E2"));
        TReservationBook book(*m_db);
        QVERIFY(book.Refresh());
        ScriptedMessenger messenger;
        ScriptedReservation dlg;
        dlg.steps << [](TReservationRecord* r) {
            *r = booking(101, 20240315, 930, 20240315, 1030, r->WHO);
            r->DESCRIPTION = "Spotkanie; \"zarząd\"";
            return true;
        };
        dlg.steps << [](TReservationRecord* r) {
            // Only the start is changed. The end of 10:30 and the description come from the first
            // try, where 09:30 clashed with 09:00-10:00; from 10:00 the booking merely touches it
            // and is saved.
            r->TIMESINCE = 1000;
            return true;
        };
        // a user without the right books for himself only
        QVERIFY(book.Add(dlg, {"E1", false}, false));
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls[0].caption, QStringLiteral("Uwaga"));
        QCOMPARE(messenger.calls[0].text,
                 QStringLiteral("Podany zasób jest już zarezerwowany w danym czasie."));
        QCOMPARE(dlg.showings.size(), 2);
        QCOMPARE(dlg.showings[0].onlyEmployee, QStringLiteral("E1"));
        QCOMPARE(dlg.shown[1].TIMESINCE, 930); // the entered values again
        QCOMPARE(dlg.shown[1].DESCRIPTION, QStringLiteral("Spotkanie; \"zarząd\""));
        // the written row is current
        const TReservationRecord cur = book.CurrentRecord();
        QCOMPARE(cur.TIMESINCE, 1000);
        QCOMPARE(cur.WHO, QStringLiteral("E1"));
        QCOMPARE(cur.DESCRIPTION, QStringLiteral("Spotkanie; \"zarząd\""));
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS"), 2);
        // with the right the list is not restricted
        ScriptedReservation free;
        // The dialog has no steps, so Add returns false and stores nothing, but the record it
        // offered can still be examined.
        QVERIFY(!book.Add(free, {"E1", true}, true));
        QVERIFY(free.showings[0].onlyEmployee.isEmpty());
        QCOMPARE(free.shown[0].IDDICSTUFF, 101); // copy: filled from the current row
        // The copy must not keep the key of the row it came from. With -1 it counts as a new
        // booking and cannot overwrite the original.
        QCOMPARE(free.shown[0].IDRESERVATION, -1);
        // the checker's values go into the editor
        ScriptedReservation pre;
        const TReservationRecord checked = booking(102, 20240401, 800, 20240401, 900);
        QVERIFY(!book.Add(pre, {"E1", true}, false, &checked));
        QCOMPARE(pre.shown[0].IDDICSTUFF, 102);
        QCOMPARE(pre.shown[0].TIMETO, 900);
    }

    void listAndChecker()
    {
        // The keys run against the expected order on purpose: resource 101 comes first with
        // bookings 3 (the 15th) and 2 (the 16th), then 102 with booking 1. Sorting by name would
        // put Sala A, which is 102, at the top.
        insertBooking(1, booking(102, 20240315, 900, 20240315, 1000, "E2"));
        // No employee has the key nikt, so the joined name stays empty while the booking itself
        // remains in the list.
        insertBooking(2, booking(101, 20240316, 0, 20240316, 0, "nikt"));
        insertBooking(3, booking(101, 20240315, 2230, 20240315, 2300, "E1"));
        TReservationBook book(*m_db);
        QVERIFY(book.Refresh());
        TDataSet* ds = book.list();
        QCOMPARE(ds->RecordCount(), 3);
        // by resource key (not its name), then by start
        QCOMPARE(ds->value(0, "IDRESERVATION").toInt(), 3);
        QCOMPARE(ds->value(1, "IDRESERVATION").toInt(), 2);
        QCOMPARE(ds->value(2, "IDRESERVATION").toInt(), 1);
        QCOMPARE(ds->value(2, "STUFF_O").toString(), QStringLiteral("Sala A"));
        QCOMPARE(ds->value(2, "WHO_O").toString(), QStringLiteral("Zięba Łucja (E2)"));
        QCOMPARE(ds->value(1, "WHO_O").toString(), QString()); // nobody valid
        const int ts = ds->FieldIndex("TIMESINCE");
        QCOMPARE(ds->displayText(1, ts), QString()); // time 0: an empty cell
        QCOMPARE(ds->displayText(0, ts), QStringLiteral("22:30"));
        QCOMPARE(ds->displayText(0, ds->FieldIndex("DATESINCE")), QStringLiteral("15-03-2024"));
        // the checker: an empty end time is the end of the day, an empty start its beginning
        QVERIFY(book.FindOverlapping(101, 20240315, 2200, 20240315, 0));
        QCOMPARE(book.findList()->RecordCount(), 1);
        QVERIFY(book.FindOverlapping(101, 20240314, 0, 20240316, 0));
        QCOMPARE(book.findList()->RecordCount(), 2);
        QCOMPARE(book.findList()->value(0, "IDRESERVATION").toInt(), 3); // by start
        QCOMPARE(book.findList()->displayText(1, 2), QString());
        // The same day, but ending at 22:00, half an hour before booking 3 begins, so nothing is
        // found.
        QVERIFY(book.FindOverlapping(101, 20240315, 0, 20240315, 2200));
        QVERIFY(book.findList()->IsEmpty());
    }

    // ---------------------------------------------------------------- amounts and orders

    void amounts_data()
    {
        // Amounts are whole numbers of hundredths, so 12,30 is 1230. Comma and point are both
        // accepted as the decimal separator, but just one of them and just once.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("hundredths");
        QTest::newRow("comma") << "12,30" << true << qint64(1230);
        QTest::newRow("point") << "12.3" << true << qint64(1230);
        QTest::newRow("whole") << "100" << true << qint64(10000);
        QTest::newRow("negative") << "-0,05" << true << qint64(-5);
        QTest::newRow("blanks around") << " 7 " << true << qint64(700);
        // 0.005 is half of a hundredth and goes to 1; the negative one below goes to -1. Rounding
        // is away from zero on both sides, so a sign change never alters the size of an amount.
        QTest::newRow("third decimal rounds half away") << "0.005" << true << qint64(1);
        QTest::newRow("negative rounds away") << "-0.005" << true << qint64(-1);
        // 3000000000 hundredths do not fit in 32 bits, which is why the amounts are held in
        // qint64.
        QTest::newRow("30 million") << "30000000,00" << true << qint64(3000000000);
        // Thirteen digits before the separator are the most that is accepted. A longer number is
        // refused outright instead of being stored with its last digits lost.
        QTest::newRow("13 digits") << "9999999999999.99" << true << qint64(999999999999999);
        QTest::newRow("14 digits") << "10000000000000" << false << qint64(0);
        QTest::newRow("18 characters lose no cents") << "123456789012345678" << false << qint64(0);
        QTest::newRow("nan") << "nan" << false << qint64(0);
        QTest::newRow("inf") << "inf" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("thousands blank") << "1 000,00" << false << qint64(0);
        QTest::newRow("two separators") << "1.000,00" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, hundredths);
        // No row expects -7, so a successful parse that forgot to write its result would be
        // noticed. After a refusal the value is not looked at.
        qint64 h = -7;
        QCOMPARE(ParseAmount(text, &h), ok);
        if (ok)
            QCOMPARE(h, hundredths);
    }

    void vatArithmetic_data()
    {
        // The tax is the net in hundredths times the rate, divided by 100 and rounded, and the
        // gross is the net plus that rounded tax. For 10,05 at 23 this gives 1005 * 23 / 100 =
        // 231.15, so 2,31 and 12,36.
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("vat"); // empty: nothing changes
        QTest::addColumn<QString>("gross");
        QTest::newRow("100 at 23") << "100,00"
                                   << "23"
                                   << "23,00"
                                   << "123,00";
        // The net is typed with a point, yet the results come back with a comma: the separator
        // passed to the call decides the output, not the input.
        QTest::newRow("100 at 22") << "100.00"
                                   << "22"
                                   << "22,00"
                                   << "122,00";
        // 30 * 5 / 100 is 1.5 hundredths, which goes up to 2. The next row is the same case with
        // 3.5 going to 4.
        QTest::newRow("0,30 at 5") << "0,30"
                                   << "5"
                                   << "0,02"
                                   << "0,32";
        QTest::newRow("0,70 at 5") << "0,70"
                                   << "5"
                                   << "0,04"
                                   << "0,74";
        QTest::newRow("10,05 at 23") << "10,05"
                                     << "23"
                                     << "2,31"
                                     << "12,36";
        QTest::newRow("negative net") << "-10,05"
                                      << "23"
                                      << "-2,31"
                                      << "-12,36";
        // The blank text is the first item of the rate list that VatRates returns, so choosing it
        // must count as no rate and not as 0 percent.
        QTest::newRow("blank item") << "100"
                                    << " "
                                    << ""
                                    << "";
        QTest::newRow("rate that is no whole number") << "100"
                                                      << "zw."
                                                      << ""
                                                      << "";
        QTest::newRow("net that is no amount") << "abc"
                                               << "23"
                                               << ""
                                               << "";
    }
    void vatArithmetic()
    {
        QFETCH(QString, net);
        QFETCH(QString, rate);
        QFETCH(QString, vat);
        QFETCH(QString, gross);
        QString v, g;
        QCOMPARE(AmountsForRate(net, rate, u',', &v, &g), !vat.isEmpty());
        if (vat.isEmpty())
            return;
        QCOMPARE(v, vat);
        QCOMPARE(g, gross);
        // what the editor computes its own check accepts
        TOrderTexts t{"  -  -    ", "  -  -    ", "  -  -    ", "  -  -    ", net, v, g};
        QVERIFY(CheckOrder(&t, u',').ok);
    }

    void editorRules()
    {
        QCOMPARE(GrossOf("100,00", "23,00", u','), QStringLiteral("123,00"));
        QCOMPARE(GrossOf("x", "23,00", u','), QStringLiteral("23,00")); // no amount counts as 0
        QString net;
        // Works back from the gross: 123.00 less 23 leaves 100.00. The refused call below, 50 less
        // 60, must leave the caller's text as it was.
        QVERIFY(NetOf("123.00", "23", u'.', &net));
        QCOMPARE(net, QStringLiteral("100.00"));
        net = "keep";
        QVERIFY(!NetOf("50", "60", u'.', &net)); // the difference would be negative
        QCOMPARE(net, QStringLiteral("keep"));
        QCOMPARE(NormalizedAmountText("7,5", u','), QStringLiteral("7,50"));
        QCOMPARE(NormalizedAmountText("abc", u','), QStringLiteral("0,00"));
        // This swaps the separator character and does not judge the text, so a wrong entry with
        // two separators stays wrong and is left for the amount check to refuse.
        QCOMPARE(WithDecimalSeparator("1.5,2", u','), QStringLiteral("1,5,2"));
        // The whole part is zero, so the minus sign cannot come from it and has to be written
        // separately.
        QCOMPARE(FormatAmount(-5, u'.'), QStringLiteral("-0.05"));
    }

    void orderChecks_data()
    {
        // Unlike a booking, an order may leave its dates and amounts blank. A date that is filled
        // in must still be complete and in range.
        QTest::addColumn<QStringList>("texts"); // date since, date to, order date, deadline, net, vat, gross
        QTest::addColumn<QString>("message");
        QTest::addColumn<TOrderField>("field");
        const QString e = "  -  -    ";
        using F = TOrderField;
        QTest::newRow("all empty") << QStringList{e, e, e, e, "", "", ""} << "" << F::None;
        QTest::newRow("0,10 + 0,02 = 0,12")
            << QStringList{e, e, e, e, "0,10", "0,02", "0,12"} << "" << F::None;
        QTest::newRow("0,10 + 0,02 != 0,13") << QStringList{e, e, e, e, "0,10", "0,02", "0,13"}
                                             << "Wprowadzone kwoty nie zgadzają się. Popraw pola" << F::Netto;
        // Both large amounts matter. If each fell back to 0, the sum would read 0 + 0 = 0 and the
        // entry would pass, although 30 million is not 40 million.
        QTest::newRow("30 million do not count as 0")
            << QStringList{e, e, e, e, "30000000,00", "0,00", "40000000,00"}
            << "Wprowadzone kwoty nie zgadzają się. Popraw pola" << F::Netto;
        // In hundredths this is -1000 - 230 = -1230. It also mixes the separators and leaves out
        // decimals, none of which may affect the comparison.
        QTest::newRow("negatives") << QStringList{e, e, e, e, "-10", "-2.3", "-12,30"} << "" << F::None;
        QTest::newRow("start month 13")
            << QStringList{"01-13-2024", e, e, e, "", "", ""}
            << "Niepoprawny format daty rozpoczęcia prac. Popraw pole" << F::DateSince;
        QTest::newRow("end") << QStringList{e, "1 -01-2024", e, e, "", "", ""}
                             << "Niepoprawny format daty zakończenia prac. Popraw pole" << F::DateTo;
        QTest::newRow("order date") << QStringList{e, e, "32-01-2024", e, "", "", ""}
                                    << "Niepoprawny format daty zlecenia. Popraw pole" << F::OrderDate;
        QTest::newRow("deadline") << QStringList{e, e, e, "01-01-0999", "", "", ""}
                                  << "Niepoprawny format terminu zakończenia prac. Popraw pole"
                                  << F::Deadline;
        // The date and the net are both wrong. The date is reported, so the user is led through
        // the fields in a fixed order.
        QTest::newRow("dates before amounts")
            << QStringList{e, e, "32-01-2024", e, "nan", "", ""}
            << "Niepoprawny format daty zlecenia. Popraw pole" << F::OrderDate;
        QTest::newRow("net nan") << QStringList{e, e, e, e, "nan", "", ""}
                                 << "Niepoprawna wartość netto. Popraw pole" << F::Netto;
        QTest::newRow("vat exponent")
            << QStringList{e, e, e, e, "1", "1e2", ""} << "Niepoprawna kwota VAT. Popraw pole" << F::Vat;
        QTest::newRow("gross thousands") << QStringList{e, e, e, e, "1000", "0", "1 000,00"}
                                         << "Niepoprawna wartość brutto. Popraw pole" << F::Brutto;
        QTest::newRow("gross 14 digits") << QStringList{e, e, e, e, "1", "0", "10000000000000"}
                                         << "Niepoprawna wartość brutto. Popraw pole" << F::Brutto;
    }
    void orderChecks()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        QFETCH(TOrderField, field);
        TOrderTexts t{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]};
        TOrderRecord rec;
        const TOrderCheck c = CheckOrder(&t, u',', &rec);
        QCOMPARE(c.message, message);
        QCOMPARE(c.field, field);
        QCOMPARE(c.ok, message.isEmpty());
        // CheckOrder gets the texts by pointer and rewrites the amounts in their normal form: -10
        // comes back as -10,00, the same text the stored number would give.
        if (c.ok)
            QCOMPARE(t.netto, FormatAmount(rec.NETTO, u','));
    }

    void ordersWriteReadExact()
    {
        TOrdersRegister reg(*m_db);
        QVERIFY(reg.Refresh());
        ScriptedMessenger messenger;
        ScriptedOrder dlg;
        dlg.steps << [](TOrderRecord* r) {
            r->NUMBER = "Z/1; \"pilne\"";
            r->NAME = "Łódź";
            r->ORDERDATE = 20240301;
            r->IDDICORDER = 103;
            r->IDDICFIRM = 104;
            // The largest amount the text check lets through. With the tax of 30 the gross becomes
            // 1000000000000029, one digit longer than could be typed; the step writes to the
            // record directly, so the test covers storage beyond the editor's limit.
            r->NETTO = 999999999999999; // 9 999 999 999 999,99
            r->VAT = 30;
            r->BRUTTO = 1000000000000029;
            r->DESCRIPTION = "  treść  ";
            return true;
        };
        QVERIFY(reg.Add(dlg, false));
        TOrderRecord cur = reg.CurrentRecord();
        QVERIFY(cur.IDORDER > 0);
        QCOMPARE(cur.NETTO, qint64(999999999999999));
        QCOMPARE(cur.VAT, qint64(30));
        QCOMPARE(cur.BRUTTO, qint64(1000000000000029));
        QCOMPARE(cur.NUMBER, QStringLiteral("Z/1; \"pilne\""));
        QCOMPARE(cur.DESCRIPTION, QStringLiteral("treść"));
        QCOMPARE(reg.list()->value(0, "FIRM_O").toString(), QStringLiteral("Firma \"Łoś\"; s.c."));
        // The list shows amounts with a point, whatever separator the order checks were given
        // elsewhere.
        QCOMPARE(reg.list()->displayText(0, reg.list()->FieldIndex("VAT")), QStringLiteral("0.30"));
        // copy keeps the number; both are stored
        ScriptedOrder copy;
        copy.steps << [](TOrderRecord* r) {
            r->NETTO = 30;
            r->VAT = 2;
            r->BRUTTO = 32;
            return true;
        };
        // The order just added is the current row, so it is the one copied. Afterwards the copy is
        // current, with a key of its own, and the two share their number without conflict.
        QVERIFY(reg.Add(copy, true));
        QCOMPARE(copy.shown[0].NUMBER, QStringLiteral("Z/1; \"pilne\""));
        QCOMPARE(count("SELECT COUNT(*) FROM ORDERS WHERE NUMBER='Z/1; \"pilne\"'"), 2);
        QCOMPARE(reg.CurrentRecord().NETTO, qint64(30));
        QVERIFY(reg.CurrentRecord().IDORDER != cur.IDORDER);
        // edit
        ScriptedOrder edit;
        edit.steps << [](TOrderRecord* r) {
            r->NAME = "zmieniona";
            return true;
        };
        QVERIFY(reg.Edit(edit));
        QCOMPARE(reg.CurrentRecord().NAME, QStringLiteral("zmieniona"));
        // The step changed just the name. The gross of 32 shows that Edit wrote the remaining
        // fields back as they were.
        QCOMPARE(reg.CurrentRecord().BRUTTO, qint64(32));
        // edit of an order deleted meanwhile writes nothing and says so
        const int key = reg.CurrentRecord().IDORDER;
        // Removed past the register, whose list still shows the order as current. Edit must find
        // nothing to update, and the list read again holds one row, the first order, which the
        // final DeleteCurrent removes.
        QVERIFY(m_tdb->exec({QStringLiteral("DELETE FROM ORDERS WHERE IDORDER=%1").arg(key)}));
        ScriptedOrder late;
        late.steps << [](TOrderRecord*) { return true; };
        QVERIFY(!reg.Edit(late));
        QCOMPARE(messenger.texts(),
                 QStringList{"Pozycja została w międzyczasie usunięta przez innego użytkownika."});
        QCOMPARE(reg.list()->RecordCount(), 1);
        QVERIFY(reg.DeleteCurrent());
        QCOMPARE(count("SELECT COUNT(*) FROM ORDERS"), 0);
    }

    void orderWriteFailureRollsBack()
    {
        // The trigger makes every insert into the table fail inside the database. The exception
        // has to exist before the trigger that names it, and for the same reason the trigger is
        // dropped first below.
        QVERIFY(m_tdb->exec({"CREATE EXCEPTION E_NO_ORDERS 'zamowienia zablokowane'"}));
        QVERIFY(m_tdb->exec({"CREATE TRIGGER T_NO_ORDERS FOR ORDERS BEFORE INSERT AS BEGIN "
                             "EXCEPTION E_NO_ORDERS; END"}));
        TOrdersRegister reg(*m_db);
        ScriptedMessenger messenger;
        ScriptedOrder dlg;
        dlg.steps << [](TOrderRecord*) { return true; };
        // The result is kept and not tested at once. A failed QVERIFY leaves the function, and the
        // trigger would then stay in the shared database and break the order tests after this one.
        const bool added = reg.Add(dlg, false);
        QVERIFY(m_tdb->exec({"DROP TRIGGER T_NO_ORDERS", "DROP EXCEPTION E_NO_ORDERS"}));
        QVERIFY(!added);
        QCOMPARE(count("SELECT COUNT(*) FROM ORDERS"), 0);
        // The failure must reach the error log under the insert code. The text is built without
        // details and searched for, so whatever the entry says besides the code does not matter.
        QVERIFY(
            ReadAll(ErrorLogPath()).contains(CodedLogText(TOrdersRegister::kInsertCode, QString()).toUtf8()));
    }

    void filterBounds_data()
    {
        // In the bounds, 0 means no date limit and -1 any kind or firm. The rows refer to three
        // orders: 1 without a date, 2 on 1 March and 3 on 15 March, the last of kind 103.
        QTest::addColumn<QStringList>("input"); // from, to
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("bounds"); // from, to, kind, firm
        QTest::addColumn<QList<int>>("rows");   // IDORDER of the listed orders
        const QString e = "  -  -    ";
        QTest::newRow("nothing") << QStringList{e, e} << -1 << true << true << QList<int>{0, 0, -1, -1}
                                 << QList<int>{1, 2, 3};
        // An order without a date is stored with 0, which is below any upper bound, so order 1 is
        // listed. A lower bound, as in the next row, leaves it out.
        QTest::newRow("only Do: undated orders too") << QStringList{e, "01-03-2024"} << -1 << true << true
                                                     << QList<int>{0, 20240301, -1, -1} << QList<int>{1, 2};
        QTest::newRow("Od and Do, bounds included")
            << QStringList{"01-03-2024", "15-03-2024"} << -1 << true << true
            << QList<int>{20240301, 20240315, -1, -1} << QList<int>{2, 3};
        QTest::newRow("kind") << QStringList{e, e} << 103 << true << true << QList<int>{0, 0, 103, -1}
                              << QList<int>{3};
        // Strict input is refused and the filter returned is the earlier one, with its bound of 10
        // March. That still lets through orders 1 and 2 but not 3.
        QTest::newRow("not a date: refused by Zastosuj")
            << QStringList{e, "45-13-2024"} << -1 << true << false << QList<int>{0, 20240310, -1, -1}
            << QList<int>{1, 2};
        // The same bad text when not strict: the call succeeds, and the earlier bound is silently
        // kept.
        QTest::newRow("not a date: closing keeps the bound")
            << QStringList{e, "45-13-2024"} << -1 << false << true << QList<int>{0, 20240310, -1, -1}
            << QList<int>{1, 2};
    }
    void filterBounds()
    {
        QFETCH(QStringList, input);
        QFETCH(int, kind);
        QFETCH(bool, strict);
        QFETCH(bool, ok);
        QFETCH(QList<int>, bounds);
        QFETCH(QList<int>, rows);
        QVERIFY(m_tdb->exec({"INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, IDDICORDER, IDDICFIRM) "
                             "VALUES (1, 'a', 0, -1, -1)",
                             "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, IDDICORDER, IDDICFIRM) "
                             "VALUES (2, 'b', 20240301, -1, 104)",
                             "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, IDDICORDER, IDDICFIRM) "
                             "VALUES (3, 'c', 20240315, 103, -1)"}));
        TOrdersRegister reg(*m_db);
        TOrderFilter before;
        before.dateTo = 20240310;
        reg.setFilter(before);
        const TOrderFilterResult r = ApplyOrderFilter(before, {input[0], input[1], kind, -1}, strict);
        QCOMPARE(r.ok, ok);
        if (!ok) {
            QCOMPARE(r.message, QStringLiteral("Niepoprawny format daty zlecenia. Popraw pole"));
            QCOMPARE(r.field, TOrderFilterField::DateTo);
        }
        const TOrderFilter f = r.filter;
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into further macro arguments.
        QCOMPARE((QList<int>{f.dateFrom, f.dateTo, f.kind, f.firm}), bounds);
        reg.setFilter(f);
        QCOMPARE(reg.filter(), f);
        QCOMPARE(reg.filter().active(), f != TOrderFilter());
        QVERIFY(reg.Refresh());
        QList<int> listed;
        for (int i = 0; i < reg.list()->RecordCount(); ++i)
            listed << reg.list()->value(i, "IDORDER").toInt();
        // The register sorts by date, but this test is about which orders are listed, so the keys
        // are put in order before comparing.
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, rows);
        // a new log-in clears the filter
        m_db->ResetSortDefaults();
        QVERIFY(!reg.filter().active());
    }

    void ordersSortByTitle()
    {
        QVERIFY(m_tdb->exec({"INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NETTO, DESCRIPTION) "
                             "VALUES (1, 'b', 2, 10, 'x')",
                             "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NETTO, DESCRIPTION) "
                             "VALUES (2, 'a', 1, 5, 'y')"}));
        TOrdersRegister reg(*m_db);
        QVERIFY(reg.Refresh());
        QCOMPARE(reg.list()->value(0, "IDORDER").toInt(), 2); // by ORDERDATE ascending
        // The first call for a title sorts by it in ascending order, so x (order 1) comes first.
        // Repeating the same title turns the direction round, which brings y (order 2) to the top.
        QVERIFY(reg.SortByTitle("DESCRIPTION"));
        QCOMPARE(reg.list()->value(0, "IDORDER").toInt(), 1);
        QVERIFY(reg.SortByTitle("DESCRIPTION"));
        QVERIFY(!reg.sortAscending());
        QCOMPARE(reg.list()->value(0, "IDORDER").toInt(), 2);
        // The direction is still descending here, so the larger net of 10 puts order 1 first.
        QVERIFY(reg.SortByTitle("NETTO")); // another title keeps the direction
        QVERIFY(!reg.sortAscending());
        QCOMPARE(reg.list()->value(0, "IDORDER").toInt(), 1);
    }

    void vatRatesByValue()
    {
        // A rate that is not a number, with a key below those of the test rows. It has to come
        // last although sorting goes by value, and as plain text 23 would stand before 5.
        QVERIFY(m_tdb->exec({"INSERT INTO DICTIONARY VALUES (90, 'VATST', 'zw', '', '')"}));
        TOrdersRegister reg(*m_db);
        const QStringList rates = reg.VatRates();
        // Removed before the comparison, because init keeps VATST rows and a failed check would
        // leave this one for later tests.
        QVERIFY(m_tdb->exec({"DELETE FROM DICTIONARY WHERE IDDICTIONARY=90"}));
        QCOMPARE(rates, (QStringList{" ", "0", "5", "8", "23", "zw"})); // by value, a text after the numbers
        int percent = 0;
        QVERIFY(!ParseVatRate(rates.last(), &percent));
    }

    // ---------------------------------------------------------------- two workstations

    void twoWorkstations_data()
    {
        // The other station's times are set against this one's 09:00-10:00. A start at 09:30
        // clashes, so one row remains; a start at 10:00 only touches, so both are stored.
        QTest::addColumn<int>("otherStart");
        QTest::addColumn<int>("otherEnd");
        QTest::addColumn<QString>("otherResult");
        QTest::addColumn<int>("rows");
        QTest::newRow("overlapping: one saved, one warned") << 930 << 1030 << "overlap" << 1;
        QTest::newRow("apart: both saved") << 1000 << 1100 << "saved" << 2;
    }
    void twoWorkstations()
    {
        QFETCH(int, otherStart);
        QFETCH(int, otherEnd);
        QFETCH(QString, otherResult);
        QFETCH(int, rows);
        QString why;
        if (!TestServer::available(&why))
            QSKIP(qPrintable(why));
        std::unique_ptr<TestDatabase> server(TestDatabase::onServer());
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->exec({"INSERT INTO DICTIONARY VALUES (101, 'ZASOB', 'Sala A', '', '')"}));
        TmyDataBase a;
        QVERIFY(a.OpenDatabase(server->location(), server->user(), server->password()));
        TReservationBook book(a);
        // The other workstation starts saving once this one has counted, and this one
        // writes only when the other waits for the resource's lock.
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The writer takes the user and password from its environment, while the location and the
        // booking come as arguments.
        env.insert("PLENMARK_DB_USER", server->user());
        env.insert("PLENMARK_DB_PASSWORD", server->password());
        other.setProcessEnvironment(env);
        bool waited = false;
        book.setBeforeWrite([&] {
            // Should Save run its work again and reach this point a second time, the other process
            // must not be started twice.
            if (other.state() != QProcess::NotRunning)
                return;
            other.start(QCoreApplication::applicationDirPath() + "/resv_writer",
                        {server->location(), "101", "20240315", QString::number(otherStart), "20240315",
                         QString::number(otherEnd)});
            // the other's lock statement is active (it waits) in another attachment
            auto waiting = [&] {
                // The query has to leave out its own connection: it is active while it runs, and
                // its own text contains the words it looks for, so it would otherwise always find
                // itself.
                return server
                           ->scalar("SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$STATE = 1 "
                                    "AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                    "AND S.MON$SQL_TEXT CONTAINING 'WITH LOCK'")
                           .toInt() > 0;
            };
            // what the other attachments run, should the wait never be seen
            auto running = [&] {
                return server
                    ->scalar(
                        "SELECT LIST(S.MON$STATE || ':' || SUBSTRING(S.MON$SQL_TEXT FROM 1 FOR 120), ' | ') "
                        "FROM MON$STATEMENTS S WHERE S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                        "AND S.MON$STATE <> 0")
                    .toString();
            };
            QTRY_VERIFY2_WITH_TIMEOUT(
                waiting(),
                qPrintable(running() + QStringLiteral(" / other: ") +
                           QString::fromUtf8(other.readAllStandardOutput() + other.readAllStandardError())),
                60000);
            // Reached only once the wait was seen. A failed check above leaves just this lambda
            // and Save goes on, so the flag is tested again afterwards to show that the two
            // stations really met at the lock.
            waited = true;
        });
        TReservationRecord mine = booking(101, 20240315, 900, 20240315, 1000);
        QCOMPARE(book.Save(&mine), TReservationSave::Saved);
        QVERIFY(waited);
        // By now Save has returned and the lock is free, so the other station can go on. It counts
        // with this booking already stored and must answer by that.
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(other.readAllStandardOutput()).trimmed(), otherResult);
        // Being turned away by an overlap is a normal answer for the writer, so the exit code is 0
        // in both rows.
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(server->scalar("SELECT COUNT(*) FROM RESERVATIONS").toInt(), rows);
        // no overlapping pair per resource
        QCOMPARE(server
                     ->scalar("SELECT COUNT(*) FROM RESERVATIONS X JOIN RESERVATIONS Y ON "
                              "X.IDDICSTUFF = Y.IDDICSTUFF AND X.IDRESERVATION < Y.IDRESERVATION "
                              "AND (X.DATESINCE < Y.DATETO OR (X.DATESINCE = Y.DATETO AND X.TIMESINCE < "
                              "Y.TIMETO)) AND (Y.DATESINCE < X.DATETO OR (Y.DATESINCE = X.DATETO AND "
                              "Y.TIMESINCE < X.TIMETO))")
                     .toInt(),
                 0);
    }

    // Eight workstations save bookings of one resource at the same moment: each waits
    // for the resource's lock in turn, and every one that loses to another's commit
    // runs again, so all eight are saved.
    void eightWorkstationsAtOnce_data()
    {
        QTest::addColumn<bool>("overlapping"); // all want the same hour, else each its own
        QTest::addColumn<int>("saved");
        QTest::newRow("apart: all saved") << false << 8;
        QTest::newRow("one hour: one saved, seven warned") << true << 1;
    }
    void eightWorkstationsAtOnce()
    {
        QFETCH(bool, overlapping);
        QFETCH(int, saved);
        constexpr int kStations = 8;
        QString why;
        if (!TestServer::available(&why))
            QSKIP(qPrintable(why));
        std::unique_ptr<TestDatabase> server(TestDatabase::onServer());
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->exec({"INSERT INTO DICTIONARY VALUES (101, 'ZASOB', 'Sala A', '', '')"}));
        QTemporaryDir dir;
        const QString go = dir.filePath("go");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PLENMARK_DB_USER", server->user());
        env.insert("PLENMARK_DB_PASSWORD", server->password());
        // A QProcess can be neither copied nor moved, so the vector holds pointers, which also end
        // the processes' lifetime with the test.
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < kStations; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment e = env;
            // Each writer gets a data directory of its own, so the eight share nothing but the
            // database and the go file.
            e.insert("PLENMARK_DATA_ROOT", dir.filePath(QString("data%1").arg(i)));
            p->setProcessEnvironment(e);
            // Adding 100 moves the start by one hour: the stations take 08:00-09:00, 09:00-10:00
            // and so on to 15:00-16:00. Neighbours touch without clashing, so eight can be saved.
            const int start = overlapping ? 800 : 800 + 100 * i;
            // The last argument, which twoWorkstations does not pass, names the file to wait for.
            // With it the writer prints ready and holds back its booking until the file appears.
            p->start(QCoreApplication::applicationDirPath() + "/resv_writer",
                     {server->location(), "101", "20240315", QString::number(start), "20240315",
                      QString::number(start + 100), go});
            writers.push_back(std::move(p));
        }
        // every writer has attached and waits for the go file
        for (auto& p : writers) {
            // Output may arrive in pieces, so the loop waits for a complete line. If the writer
            // ends or stays silent for a minute, its error output becomes the message.
            while (!p->canReadLine())
                QVERIFY2(p->waitForReadyRead(60000), qPrintable(p->readAllStandardError()));
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        // Creating the empty file is the signal. It must come after the last ready, or writers
        // still connecting would miss the rush and the bookings would not compete.
        QFile(go).open(QIODevice::WriteOnly);
        QStringList results;
        for (auto& p : writers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            // The ready line was already taken, so what is left is the result alone.
            results << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        }
        QCOMPARE(results.count("saved"), saved);
        // Together with the line above this accounts for all eight: with one hour wanted by
        // everyone, one is saved and seven are turned away, and none may end in any other way.
        QCOMPARE(results.count("overlap"), kStations - saved);
        QCOMPARE(server->scalar("SELECT COUNT(*) FROM RESERVATIONS").toInt(), saved);
    }
};

// No windows are needed because the dialogs and messages are scripted, but an application object
// must exist for applicationDirPath and the processes.
QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
