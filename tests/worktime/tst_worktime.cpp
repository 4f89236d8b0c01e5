// Work intervals on the embedded database: start and stop, corrections, the editor's
// checks, the go-to-task question, the close-of-program rule and the calculator.
#include "AppLogic.h"
#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "InstallationSettings.h"
#include "LongOperation.h"
#include "RCPCalculator.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"
#include "WorkTime.h"

#include <QThread>
#include <QtTest>

#include <ctime>
#include <memory>

namespace
{
// Dates are stored as integers, year*10000 + month*100 + day, so 16 December 2026 is 20261216 and
// a later day is always the larger number.
const int kToday = 20261216;

// Projects 1 (active) and 10 (archived); tasks 3 and 5 in project 1, 13 in project 10.
// Employees E1 "jan" (ordinary), E2 "ewa" (manager), E3 without a login.
const QStringList kOffice{
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowal','N')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2','Ewa','Nowak','T')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3','Adam','Zych','N')",
    "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','h1','T')",
    "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('ewa','E2','h2','T')",
    "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (1, 'P', 2, 'N')",
    "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (10, 'Stary', 3, 'T')",
    "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (2, 1, 'G', 2)",
    "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (12, 10, 'G', 3)",
    "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) VALUES (3, 2, 1, 'A', 2, "
    "'E1')",
    "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) VALUES (5, 2, 1, 'B', 2, "
    "'E1')",
    "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) VALUES (13, 12, 10, 'C', "
    "3, "
    "'E1')",
};

// Builds the insert for one interval. Times are hour*100 + minute, so 800 is 08:00 and 0 is
// midnight; an open interval has 0 for both end date and end time. The insert names no columns, so
// the values must stay in the table's order: key, task, employee, start date and time, end date
// and time. The employee is pasted between quotes and must not contain an apostrophe.
QString rcp(int id, int task, const QString& employee, int ds, int ts, int de, int te)
{
    return QStringLiteral("INSERT INTO RCP VALUES (%1, %2, '%3', %4, %5, %6, %7)")
        .arg(id)
        .arg(task)
        .arg(employee)
        .arg(ds)
        .arg(ts)
        .arg(de)
        .arg(te);
}

// Stops the program's clock at a moment given in the same codes as the database: at(1745) splits
// into 1745 / 100 = 17 and 1745 % 100 = 45. The clock stays there until the next call or until
// cleanup resets it.
void at(int hhmm, int seconds = 0, int date = kToday)
{
    Clock::setFixed(QDateTime(DateCodeToDate(date), QTime(hhmm / 100, hhmm % 100, seconds)));
}

// A small office with a logged-in user, built anew for each test row. The members depend on those
// above them, and C++ destroys them in reverse order: the work time and the rights go before the
// data module they were built on, and the database and the environment go last. Keep this order
// when adding a member.
struct Office {
    TestEnv env;
    TestDatabase tdb;
    std::unique_ptr<TmyDataBase> db;
    std::unique_ptr<TUserRightsFactory> rights;
    std::unique_ptr<TWorkTime> work;

    // Builds the office step by step and returns false at the first step that fails; the pointers
    // that were not reached stay null, so callers must check the result before using work or
    // rights. The default login is the ordinary user jan, who is employee E1.
    bool open(const QStringList& extra = {}, const QString& login = QStringLiteral("jan"),
              const QString& password = QStringLiteral("h1"))
    {
        // The extra rows go in after the office rows, so they may refer to its tasks and
        // employees, and before the data module connects, so they are there at login and when the
        // global parameters are read.
        if (!tdb.ok() || !tdb.exec(kOffice + extra))
            return false;
        db = std::make_unique<TmyDataBase>();
        if (!db->OpenDatabase(tdb.location(), tdb.user(), tdb.password()))
            return false;
        TWorkTime::RegisterLists(*db);
        rights = std::make_unique<TUserRightsFactory>(*db);
        if (!rights->LogIn(login, password))
            return false;
        // The exit tests put GLOBALPARAM1 among the extra rows, so the parameters have to be
        // loaded after the insert.
        rights->LoadGlobalParams();
        work = std::make_unique<TWorkTime>(*db, *rights);
        return true;
    }
    // "task employee start end" per row in key order; "open" for an open end
    QStringList rows() const
    {
        QStringList out;
        // The rows are read through a separate connection with a read-committed transaction, so
        // only work that was really committed shows up. A start or stop left in an unfinished
        // transaction would be missing here.
        TDbConnection c;
        c.attach(tdb.location(), tdb.user(), tdb.password());
        TDbTransaction tr(&c, Tpb::readCommittedRead());
        tr.start();
        TDbStatement q(&c, &tr);
        // The order is by start, then task, then employee, whatever the keys are. Expected lists
        // must follow it: two rows starting at 700 on tasks 3 and 5 come in task order even if
        // task 5 has the smaller key.
        q.setSQL("SELECT IDTASK, IDEMPLOYEE, DATESTART, TIMESTART, DATEEND, TIMEEND FROM RCP "
                 "ORDER BY DATESTART, TIMESTART, IDTASK, IDEMPLOYEE");
        q.execute();
        while (q.fetch()) {
            // Only the end date decides whether an interval is open. An end time of 0 is also a
            // valid midnight, so it cannot be used for that.
            const QString end = q.value(4).toInt() == 0 ? QStringLiteral("open")
                                                        : QString::number(q.value(4).toInt()) + u' ' +
                                                              QString::number(q.value(5).toInt());
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString().trimmed())
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toInt())
                       .arg(end);
        }
        q.close();
        tr.commit();
        return out;
    }
};
} // namespace

class TestWorkTime : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, also when a check has failed
    // and returned early, so a fixed clock never reaches the next test.
    void cleanup() { Clock::reset(); }

    void startStop_data();
    void startStop();
    void editorChecks_data();
    void editorChecks();
    void corrections();
    void overlapping_data();
    void overlapping();
    void overlapQuestion_data();
    void overlapQuestion();
    void maySaveOverlapping();
    void selectorSeesOnlyOneself_data();
    void selectorSeesOnlyOneself();
    void taskBeingWorkedOn_data();
    void taskBeingWorkedOn();
    void closeOnExit_data();
    void closeOnExit();
    void closeOnExitUnattended_data();
    void closeOnExitUnattended();
    void intervalMinutes_data();
    void intervalMinutes();
    void springNightUnderWarsawTime();
    void calculatorGroupsAndFilters();
    void calculatorCountsOverlapsInFull();
    void calculatorDatabaseError();
    void calculatorReadsAsideWhileTheWindowAnswers();
    void durationText_data();
    void durationText();
};

// Each step: "start T [E] hhmm[:ss]", "stop T [E] hhmm" or "toggle T [E] hhmm" (a press of the
// toggle on the freshly refreshed list; E1 when no employee is named).
void TestWorkTime::startStop_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("caption"); // of task 3 for E1 at the end

    // The end of the first interval and the start of the second are the same 11:15, leaving
    // neither gap nor overlap. The caption is that of task 3, whose work has ended, so it offers a
    // start again.
    QTest::newRow("A then B closes A at B's start")
        << QStringList{} << QStringList{"start 3 1000", "start 5 1115"}
        << QStringList{"3 E1 20261216 1000 20261216 1115", "5 E1 20261216 1115 open"}
        << "Rozpocznij pracę ...";
    // The starts at 10:00:05 and 10:00:40 fall in the same stored minute, as seconds are not kept,
    // and must leave one open row rather than an empty interval beside it.
    QTest::newRow("two starts in one minute leave one")
        << QStringList{} << QStringList{"start 3 1000:05", "start 3 1000:40"}
        << QStringList{"3 E1 20261216 1000 open"} << "Zakończ pracę ...";
    // Of three open rows only the one matching both task 3 and E1 gets an end; sharing just the
    // task or just the employee is not enough.
    QTest::newRow("stop touches only its task and employee")
        << QStringList{rcp(90, 5, "E1", kToday, 700, 0, 0), rcp(91, 3, "E2", kToday, 700, 0, 0),
                       rcp(92, 3, "E1", kToday, 715, 0, 0)}
        << QStringList{"stop 3 900"}
        << QStringList{"3 E2 20261216 700 open", "5 E1 20261216 700 open", "3 E1 20261216 715 20261216 900"}
        << "Rozpocznij pracę ...";
    QTest::newRow("start after stop opens a new interval")
        << QStringList{} << QStringList{"start 3 800", "stop 3 900", "start 3 900"}
        << QStringList{"3 E1 20261216 800 20261216 900", "3 E1 20261216 900 open"} << "Zakończ pracę ...";
    // The open row is from the day before and on another task, yet it is closed at the new start
    // and gets today's date as its end. E2 has open work on the same task and keeps it.
    QTest::newRow("start closes open work on every task, other employees keep theirs")
        << QStringList{rcp(90, 5, "E1", 20261215, 1600, 0, 0), rcp(91, 5, "E2", kToday, 700, 0, 0)}
        << QStringList{"start 3 800"}
        << QStringList{"5 E1 20261215 1600 20261216 800", "5 E2 20261216 700 open", "3 E1 20261216 800 open"}
        << "Zakończ pracę ...";
    QTest::newRow("start without an employee writes nothing")
        << QStringList{} << QStringList{"start 3 - 800"} << QStringList{} << "Rozpocznij pracę ...";
    // a corrected interval dated after today must not hide the open one
    const QString later = rcp(80, 3, "E1", 20261220, 800, 20261220, 900);
    // The interval of 20 December comes last in the list but is closed. The first press must
    // therefore start work at 10:00, and the second must find that open row and stop it, not start
    // another.
    QTest::newRow("interval later than today: the toggle stops the work it started")
        << QStringList{later} << QStringList{"toggle 3 1000", "toggle 3 1100"}
        << QStringList{"3 E1 20261216 1000 20261216 1100", "3 E1 20261220 800 20261220 900"}
        << "Rozpocznij pracę ...";
    QTest::newRow("interval later than today: the caption reads stop while working")
        << QStringList{later} << QStringList{"toggle 3 1000"}
        << QStringList{"3 E1 20261216 1000 open", "3 E1 20261220 800 20261220 900"} << "Zakończ pracę ...";
    // Being at work on task 5 does not make the toggle of task 3 a stop: it starts here, and the
    // start closes the other row at 10:00.
    QTest::newRow("open work on another task: the toggle starts here")
        << QStringList{later, rcp(90, 5, "E1", kToday, 800, 0, 0)} << QStringList{"toggle 3 1000"}
        << QStringList{"5 E1 20261216 800 20261216 1000", "3 E1 20261216 1000 open",
                       "3 E1 20261220 800 20261220 900"}
        << "Zakończ pracę ...";
    // E2 is working on the very same task, so the toggle must go by employee as well as by task;
    // E1 has nothing open and gets a start.
    QTest::newRow("another employee's open interval does not stop this one's toggle")
        << QStringList{later, rcp(90, 3, "E2", kToday, 800, 0, 0)} << QStringList{"toggle 3 1000"}
        << QStringList{"3 E2 20261216 800 open", "3 E1 20261216 1000 open", "3 E1 20261220 800 20261220 900"}
        << "Zakończ pracę ...";
    // The clock stands one second before midnight. The stored time is 2359 under today's date, so
    // the minute is cut and not rounded up into the next day.
    QTest::newRow("start at 23:59:59.9 keeps today's date")
        << QStringList{} << QStringList{"start 3 2359:59"} << QStringList{"3 E1 20261216 2359 open"}
        << "Zakończ pracę ...";
}

void TestWorkTime::startStop()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, after);
    QFETCH(QString, caption);
    ScriptedMessenger msg;
    Office o;
    QVERIFY2(o.open(before), qPrintable(o.tdb.error()));
    // Each step is split at blanks into the action, the task, an optional employee and the time.
    // The clock is set before the action, because the action takes its time from it.
    for (const QString& step : steps) {
        QStringList w = step.split(u' ');
        // Four words mean that an employee is named, and "-" stands for an empty one; with three
        // words it is E1.
        const QString employee = w.size() == 4 ? (w[2] == "-" ? QString() : w[2]) : QStringLiteral("E1");
        const QStringList time = w.last().split(u':');
        // value(1) gives an empty string when no seconds are written, and its toInt() is 0, so
        // 1115 means 11:15:00.
        at(time[0].toInt(), time.value(1).toInt());
        if (w[0] == "toggle") {
            // The toggle depends on the list loaded last, so it is refreshed for this task and
            // employee before each press, with the clock already at the new time.
            QVERIFY(o.work->Refresh(w[1].toInt(), employee));
            QVERIFY(o.work->Toggle(w[1].toInt(), employee));
        } else if (w[0] == "start") {
            const TStartResult r = o.work->Start(w[1].toInt(), employee);
            QCOMPARE(r, employee.isEmpty() ? TStartResult::NoEmployee : TStartResult::Started);
        } else {
            QVERIFY(o.work->Stop(w[1].toInt(), employee));
        }
    }
    QCOMPARE(o.rows(), after);
    QVERIFY(o.work->Refresh(3, QStringLiteral("E1")));
    QCOMPARE(o.work->ToggleCaption(), caption);
    // Neither a question nor an error report may appear in any of these rows; the messenger
    // records both.
    QVERIFY(msg.calls.isEmpty());
}

void TestWorkTime::editorChecks_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    QTest::addColumn<QList<int>>("codes");
    const QString noDate = BlankDateMask();
    const QString noTime = BlankTimeMask();
    // The dates are written with hyphens here and changed to the separator in use, since the check
    // expects that separator.
    auto d = [](const char* t) { return ReplaceChar(QString::fromLatin1(t), u'-', DateSeparator()); };
    const int none = int(TRcpField::None);
    QTest::newRow("closed") << QStringList{d("16-12-2026"), "08:00", d("16-12-2026"), "16:30"} << "" << none
                            << QList<int>{20261216, 800, 20261216, 1630};
    // An open interval is recognised by both end fields still showing their blank masks, and it
    // gives 0 and 0 as end codes. The start time 00:00 is a real midnight and must not be mistaken
    // for an empty field.
    QTest::newRow("open, both end fields empty") << QStringList{d("16-12-2026"), "00:00", noDate, noTime}
                                                 << "" << none << QList<int>{20261216, 0, 0, 0};
    // Equal start and end are allowed; only an end earlier than its start is refused.
    QTest::newRow("end equal to start") << QStringList{d("16-12-2026"), "08:00", d("16-12-2026"), "08:00"}
                                        << "" << none << QList<int>{20261216, 800, 20261216, 800};
    QTest::newRow("start date empty")
        << QStringList{noDate, "08:00", noDate, noTime} << "Niepoprawny format daty od. Popraw pole"
        << int(TRcpField::DateStart) << QList<int>{};
    // The date has the right form but names a day that does not exist, and it gets the same
    // message as an empty field.
    QTest::newRow("start date 31-02")
        << QStringList{d("31-02-2024"), "08:00", noDate, noTime} << "Niepoprawny format daty od. Popraw pole"
        << int(TRcpField::DateStart) << QList<int>{};
    QTest::newRow("start time 12:75")
        << QStringList{d("16-12-2026"), "12:75", noDate, noTime}
        << "Niepoprawny format godziny od. Popraw pole" << int(TRcpField::TimeStart) << QList<int>{};
    QTest::newRow("start time empty")
        << QStringList{d("16-12-2026"), noTime, noDate, noTime}
        << "Niepoprawny format godziny od. Popraw pole" << int(TRcpField::TimeStart) << QList<int>{};
    // A half-typed date differs from the blank mask, so it must be reported as wrong and not be
    // taken for an open end.
    QTest::newRow("end date half typed")
        << QStringList{d("16-12-2026"), "08:00", d("16-1 -2026"), "09:00"}
        << "Niepoprawny format daty do. Popraw pole" << int(TRcpField::DateEnd) << QList<int>{};
    QTest::newRow("end date 31-02") << QStringList{d("16-12-2026"), "08:00", d("31-02-2027"), "09:00"}
                                    << "Niepoprawny format daty do. Popraw pole" << int(TRcpField::DateEnd)
                                    << QList<int>{};
    // With only one end field filled in, the end time is the field reported, whichever of the two
    // is missing; this row and the next cover both cases.
    QTest::newRow("end time without end date")
        << QStringList{d("16-12-2026"), "08:00", noDate, "09:00"}
        << "Niepoprawny format godziny do. Popraw pole" << int(TRcpField::TimeEnd) << QList<int>{};
    QTest::newRow("end date without end time")
        << QStringList{d("16-12-2026"), "08:00", d("16-12-2026"), noTime}
        << "Niepoprawny format godziny do. Popraw pole" << int(TRcpField::TimeEnd) << QList<int>{};
    // Although only the time is one minute too early, the field reported is the end date.
    QTest::newRow("end before start, same day")
        << QStringList{d("16-12-2026"), "08:00", d("16-12-2026"), "07:59"}
        << "Koniec pracy nie może być wcześniejszy niż jej początek. Popraw pole" << int(TRcpField::DateEnd)
        << QList<int>{};
    // The end time 23:00 is later than 08:00, but its date is a day earlier, so the date has to be
    // compared before the time.
    QTest::newRow("end before start, day before")
        << QStringList{d("16-12-2026"), "08:00", d("15-12-2026"), "23:00"}
        << "Koniec pracy nie może być wcześniejszy niż jej początek. Popraw pole" << int(TRcpField::DateEnd)
        << QList<int>{};
}

void TestWorkTime::editorChecks()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QFETCH(int, field);
    QFETCH(QList<int>, codes);
    const TRcpCheck c = CheckRcpFields({fields[0], fields[1], fields[2], fields[3]});
    // A row without a message is one that must pass, so ok and the text cannot contradict each
    // other.
    QCOMPARE(c.ok, message.isEmpty());
    QCOMPARE(c.message, message);
    QCOMPARE(int(c.field), field);
    // The codes are compared only for accepted input; refused rows leave the list empty.
    if (c.ok)
        QCOMPARE((QList<int>{c.value.dateStart, c.value.timeStart, c.value.dateEnd, c.value.timeEnd}), codes);
}

void TestWorkTime::corrections()
{
    ScriptedMessenger msg;
    Office o;
    // Interval 91 is open and lies on another task than 90 and 92. That makes it the obstacle to
    // reopening 90, while it stays out of the list of task 3 read at the end.
    QVERIFY(o.open({rcp(90, 3, "E1", kToday, 800, kToday, 900), rcp(91, 5, "E1", kToday, 900, 0, 0),
                    rcp(92, 3, "E1", kToday, 1000, kToday, 1100)}));
    // the form shows midnight as 00:00 and an open end as empty texts
    const TRcpFields f = RcpFieldsOf({kToday, 0, 0, 0});
    QCOMPARE(f.timeStart, QString("00:00"));
    QCOMPARE(f.dateEnd, BlankDateMask());
    QCOMPARE(f.timeEnd, BlankTimeMask());
    // reopening while 91 runs is refused and writes nothing
    QCOMPARE(o.work->HasOtherOpen("E1", 90), std::optional<bool>(true));
    bool otherOpen = false;
    // An end of 0 and 0 asks to reopen the interval. One employee may have only one open interval,
    // so the update returns false and sets the flag, which tells this refusal from other failures.
    QVERIFY(!o.work->Update(90, "E1", {kToday, 800, 0, 0}, &otherOpen));
    QVERIFY(otherOpen);
    // The stored end date is still today's, so the refused update has changed nothing.
    QCOMPARE(o.tdb.scalar("SELECT DATEEND FROM RCP WHERE IDRCP=90").toInt(), kToday);
    // a corrected end is written
    QVERIFY(o.work->Update(90, "E1", {kToday, 730, kToday, 845}, &otherOpen));
    QVERIFY(!otherOpen);
    // One number checks both times: 730 * 10000 + 845 = 7300845.
    QCOMPARE(o.tdb.scalar("SELECT TIMESTART*10000+TIMEEND FROM RCP WHERE IDRCP=90").toInt(), 7300845);
    // once 91 is gone, 90 may be reopened
    QVERIFY(o.work->Delete(91));
    QCOMPARE(o.tdb.scalar("SELECT COUNT(*) FROM RCP WHERE IDRCP=91").toInt(), 0);
    // The answer is optional, so comparing it with a filled value also fails when there is no
    // answer at all. The key given is left out of the search: it asks about open intervals other
    // than 90.
    QCOMPARE(o.work->HasOtherOpen("E1", 90), std::optional<bool>(false));
    QVERIFY(o.work->Update(90, "E1", {kToday, 730, 0, 0}));
    // Neither code can be negative here, so a sum of 0 means that both end date and end time are
    // 0.
    QCOMPARE(o.tdb.scalar("SELECT DATEEND+TIMEEND FROM RCP WHERE IDRCP=90").toInt(), 0);
    // the list of task 3 in start order, on its last row; the reopened 90 decides the
    // caption, though the closed 92 comes after it
    QVERIFY(o.work->Refresh(3, "E1"));
    TDataSet* ds = o.work->list();
    QCOMPARE(ds->RecordCount(), 2);
    // Rows are counted from 0, so 1 is the second and last row: 90 starts at 07:30 and 92 at
    // 10:00.
    QCOMPARE(ds->RecNo(), 1);
    QCOMPARE(ds->FieldByName("IDRCP").toInt(), 92);
    QCOMPARE(o.work->ToggleCaption(), QString("Zakończ pracę ..."));
    // Row 0 is the reopened interval, and its end is shown as an empty text rather than as a zero
    // date.
    QCOMPARE(ds->displayText(0, ds->FieldIndex("RCPEND")), QString());
    QVERIFY(msg.calls.isEmpty());
}

// Interval 90 of E1 on task 3 (stored 09:00-10:00 today) is saved with new codes;
// now is 17:45 today.
void TestWorkTime::overlapping_data()
{
    // The others are stored beside interval 90, value is what the editor wants to save as start
    // date, start time, end date, end time, and found lists the keys that must be reported, in
    // order.
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QList<int>>("value");
    QTest::addColumn<QList<int>>("found");
    const QList<int> day{kToday, 800, kToday, 1630};
    const int yesterday = 20261215;
    const int tomorrow = 20261217;
    QTest::newRow("08:00-16:30 over 10:00-12:00 on another task")
        << QStringList{rcp(91, 5, "E1", kToday, 1000, kToday, 1200)} << day << QList<int>{91};
    QTest::newRow("the same task counts too")
        << QStringList{rcp(91, 3, "E1", kToday, 1600, kToday, 1700)} << day << QList<int>{91};
    // The end is not part of an interval: 06:00-08:00 and 16:30-18:00 both touch 08:00-16:30 and
    // share no minute with it.
    QTest::newRow("ends that only touch share no time")
        << QStringList{rcp(91, 5, "E1", kToday, 600, kToday, 800),
                       rcp(92, 5, "E1", kToday, 1630, kToday, 1800)}
        << day << QList<int>{};
    QTest::newRow("another employee's time is his own")
        << QStringList{rcp(91, 5, "E2", kToday, 1000, kToday, 1200)} << day << QList<int>{};
    QTest::newRow("the same hours of another day")
        << QStringList{rcp(91, 5, "E1", yesterday, 1000, yesterday, 1200)} << day << QList<int>{};
    // The stored 09:00-10:00 of interval 90 lies inside the new 08:00-16:30, so it would be found
    // if its own key were not left out.
    QTest::newRow("the edited interval is not compared with its old self")
        << QStringList{} << day << QList<int>{};
    // By times alone the stored end 600 is before its start 2200. With the date compared first,
    // the night reaches 06:00 today and meets the interval that starts at 05:00.
    QTest::newRow("a night across midnight, date before time")
        << QStringList{rcp(91, 5, "E1", yesterday, 2200, kToday, 600)} << QList<int>{kToday, 500, kToday, 700}
        << QList<int>{91};
    QTest::newRow("a night ending before the morning")
        << QStringList{rcp(91, 5, "E1", yesterday, 2200, kToday, 600)} << QList<int>{kToday, 600, kToday, 700}
        << QList<int>{};
    QTest::newRow("an interval of several days around the edited one")
        << QStringList{rcp(91, 5, "E1", yesterday, 2300, tomorrow, 100)} << day << QList<int>{91};
    // Compared by times only, 09:00-23:00 would seem to meet an interval starting at 08:00. The
    // whole stored interval lies on the day before, so nothing is shared.
    QTest::newRow("a later time of an earlier day is no later")
        << QStringList{rcp(91, 5, "E1", yesterday, 900, yesterday, 2300)}
        << QList<int>{kToday, 800, tomorrow, 100} << QList<int>{};
    // The new interval 08:30-12:00 shares half an hour with 91 and only touches 92 at 12:00, so 91
    // alone is reported. Dates after today make no difference.
    QTest::newRow("intervals dated after today compare as any other")
        << QStringList{rcp(91, 5, "E1", 20261220, 800, 20261220, 900),
                       rcp(92, 5, "E1", 20261220, 1200, 20261220, 1300)}
        << QList<int>{20261220, 830, 20261220, 1200} << QList<int>{91};
    // The result follows the start and not the key: 92 begins at 07:00 and comes before 91 at
    // 15:00. Task 13 belongs to an archived project, and its time counts all the same.
    QTest::newRow("several, in start order") << QStringList{rcp(91, 5, "E1", kToday, 1500, kToday, 1700),
                                                            rcp(92, 13, "E1", kToday, 700, kToday, 900)}
                                             << day << QList<int>{92, 91};
    // The open interval is taken as 16:00-17:45, so it shares 16:00-16:30 with the day being
    // saved.
    QTest::newRow("an open interval lasts until now")
        << QStringList{rcp(91, 5, "E1", kToday, 1600, 0, 0)} << day << QList<int>{91};
    QTest::newRow("an open interval has not reached a later one")
        << QStringList{rcp(91, 5, "E1", kToday, 1600, 0, 0)} << QList<int>{kToday, 1800, kToday, 1900}
        << QList<int>{};
    QTest::newRow("an open interval started later shares nothing with an earlier one")
        << QStringList{rcp(91, 5, "E1", kToday, 1700, 0, 0)} << day << QList<int>{};
    // The same rule holds for the edited interval: reopened at 08:00 it runs until 17:45 and
    // covers the stored 17:00-17:30. In the next row the other work begins at 18:00 and is not
    // reached.
    QTest::newRow("the edited interval reopened lasts until now")
        << QStringList{rcp(91, 5, "E1", kToday, 1700, kToday, 1730)} << QList<int>{kToday, 800, 0, 0}
        << QList<int>{91};
    QTest::newRow("the edited interval reopened has not reached a later one")
        << QStringList{rcp(91, 5, "E1", kToday, 1800, kToday, 1900)} << QList<int>{kToday, 800, 0, 0}
        << QList<int>{};
    // The stored row is reversed, 12:00 to 10:00, and both moments lie within the day; it still
    // covers no time and must not be reported.
    QTest::newRow("a stored end before its start shares nothing")
        << QStringList{rcp(91, 5, "E1", kToday, 1200, kToday, 1000)} << day << QList<int>{};
    // A start equal to its end covers no minute, even in the middle of another interval.
    QTest::newRow("an edited interval of no length shares nothing")
        << QStringList{rcp(91, 5, "E1", kToday, 1000, kToday, 1200)} << QList<int>{kToday, 1100, kToday, 1100}
        << QList<int>{};
}

void TestWorkTime::overlapping()
{
    QFETCH(QStringList, others);
    QFETCH(QList<int>, value);
    QFETCH(QList<int>, found);
    ScriptedMessenger msg;
    Office o;
    QVERIFY(o.open(QStringList{rcp(90, 3, "E1", kToday, 900, kToday, 1000)} + others));
    // The time must be fixed before the call, because open intervals are measured up to the
    // clock's present moment.
    at(1745);
    const auto r = o.work->Overlapping("E1", 90, {value[0], value[1], value[2], value[3]});
    // An empty optional would mean that the query gave no answer; an empty list is a valid answer
    // with no overlap. The two are checked apart.
    QVERIFY(r.has_value());
    QList<int> ids;
    for (const TRcpOverlap& x : *r)
        ids << x.idRcp;
    QCOMPARE(ids, found);
    QVERIFY(msg.calls.isEmpty());
}

void TestWorkTime::overlapQuestion_data()
{
    QTest::addColumn<int>("count"); // of the intervals below, from the first
    QTest::addColumn<QString>("text");
    auto d = [](const char* t) { return ReplaceChar(QString::fromUtf8(t), u'-', DateSeparator()); };
    QTest::newRow("one day")
        << 1
        << d("Ten czas pracy nakłada się na czas pracy nad zadaniem „B” z dnia 16-12-2026, "
             "10:00 - 12:00. Czy zapisać mimo to?");
    // Each interval shows another form of the text: one on a single day, one across midnight with
    // a date at both ends, and an open one. The third has no task name, so the task's number 44 is
    // given instead.
    QTest::newRow("across midnight, and open")
        << 3
        << d("Ten czas pracy nakłada się na czas pracy nad zadaniem „B” z dnia 16-12-2026, 10:00 - 12:00, na "
             "czas pracy nad zadaniem „A” od 15-12-2026 22:00 do 16-12-2026 06:00, na czas pracy nad "
             "zadaniem nr 44 z dnia 16-12-2026, od 00:00 (praca trwa). Czy zapisać mimo to?");
    // Three intervals are described in full, and from the fourth on they are only counted. The
    // number in brackets is the total, 4, not the one left over.
    QTest::newRow("more than three are counted")
        << 4
        << d("Ten czas pracy nakłada się na czas pracy nad zadaniem „B” z dnia 16-12-2026, 10:00 - 12:00, na "
             "czas pracy nad zadaniem „A” od 15-12-2026 22:00 do 16-12-2026 06:00, na czas pracy nad "
             "zadaniem nr 44 z dnia 16-12-2026, od 00:00 (praca trwa) oraz na inne okresy pracy tego "
             "pracownika (razem 4). Czy zapisać mimo to?");
}

void TestWorkTime::overlapQuestion()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    // The second name ends in a blank, while the expected text has the quotation mark right after
    // the letter, so the name must be trimmed. Midnight as the start of the third is shown as
    // 00:00.
    const QVector<TRcpOverlap> all{{91, 5, "B", {kToday, 1000, kToday, 1200}},
                                   {92, 3, "A ", {20261215, 2200, kToday, 600}},
                                   {93, 44, "", {kToday, 0, 0, 0}},
                                   {94, 5, "B", {kToday, 1300, kToday, 1400}}};
    QCOMPARE(RcpOverlapQuestion(all.mid(0, count)), text);
}

// The save asks once about an overlap; "no" keeps the interval as stored.
void TestWorkTime::maySaveOverlapping()
{
    ScriptedMessenger msg;
    Office o;
    QVERIFY(
        o.open({rcp(90, 3, "E1", kToday, 900, kToday, 1000), rcp(91, 5, "E1", kToday, 1000, kToday, 1200)}));
    at(1745);
    const TRcpInterval day{kToday, 800, kToday, 1630};
    // Answers are queued before the call that asks. The same interval is tried with no and with
    // yes, and the method returns what the user chose.
    msg.answerAsk(false);
    QVERIFY(!o.work->MaySaveOverlapping("E1", 90, day));
    msg.answerAsk(true);
    QVERIFY(o.work->MaySaveOverlapping("E1", 90, day));
    QCOMPARE(msg.calls.size(), 2);
    QCOMPARE(msg.calls[0].kind, QString("ask"));
    QCOMPARE(msg.calls[0].caption, QString("Pytanie"));
    QVERIFY(msg.calls[0].text.contains(QString("„B” z dnia %1, 10:00 - 12:00").arg(DateCodeToText(kToday))));
    // no overlap: no question
    QVERIFY(o.work->MaySaveOverlapping("E1", 90, {kToday, 800, kToday, 1000}));
    QCOMPARE(msg.calls.size(), 2);
    // Even after a yes the stored start is still 09:00: this method only decides, and writing is
    // left to a separate call.
    QCOMPARE(o.tdb.scalar("SELECT TIMESTART FROM RCP WHERE IDRCP=90").toInt(), 900);
    // a database error is reported and nothing is saved unchecked
    o.db->CloseDatabase();
    // No answer is queued for this call. With the database closed the overlaps cannot be
    // determined, so the method refuses the save instead of assuming that there are none.
    QVERIFY(!o.work->MaySaveOverlapping("E1", 90, day));
    QCOMPARE(msg.calls.size(), 3);
    QCOMPARE(msg.calls[2].kind, QString("info")); // the report, no question
    // The log entry carries the number of the edit site, which shows where the failure was caught.
    QVERIFY(ReadAll(ErrorLogPath()).contains(QByteArray::number(TWorkTimeSite::Edit)));
}

void TestWorkTime::selectorSeesOnlyOneself_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("employees");
    // The rights decide how many employees are offered: the administrator and the manager see all
    // three, an ordinary user only himself.
    QTest::newRow("built-in administrator")
        << "admin" << InitialAdminPassword() << QStringList{"E1", "E2", "E3"};
    QTest::newRow("manager") << "ewa"
                             << "h2" << QStringList{"E1", "E2", "E3"};
    QTest::newRow("ordinary user") << "jan"
                                   << "h1" << QStringList{"E1"};
}

void TestWorkTime::selectorSeesOnlyOneself()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QStringList, employees);
    ScriptedMessenger msg;
    Office o;
    QVERIFY(o.open({}, login, password));
    QVERIFY(o.work->LoadEmployees());
    QStringList seen;
    TDataSet* ds = o.work->employees();
    for (int i = 0; i < ds->RecordCount(); ++i)
        seen << ds->value(i, "IDEMPLOYEE").toString().trimmed();
    // The order comes from the surnames Kowal, Nowak and Zych. The keys are trimmed so that
    // padding blanks do not matter in the comparison.
    QCOMPARE(seen, employees); // ordered by surname and name
    // The displayed name puts the surname first, which matches the sort order.
    QCOMPARE(ds->value(0, "NAME_O").toString(), QString("Kowal Jan"));
}

void TestWorkTime::taskBeingWorkedOn_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("task");
    // The answer 0 means that no task is being worked on, so a closed interval gives 0.
    QTest::newRow("none") << QStringList{rcp(90, 3, "E1", kToday, 800, kToday, 900)} << 0;
    QTest::newRow("archived project only") << QStringList{rcp(90, 13, "E1", kToday, 800, 0, 0)} << 0;
    // Three intervals are open, but 90 lies on an archived project and 92 belongs to E2. Only 91
    // is left, so the answer is its task, 5.
    QTest::newRow("found") << QStringList{rcp(90, 13, "E1", kToday, 800, 0, 0),
                                          rcp(91, 5, "E1", kToday, 800, 0, 0),
                                          rcp(92, 3, "E2", kToday, 800, 0, 0)}
                           << 5;
}

void TestWorkTime::taskBeingWorkedOn()
{
    QFETCH(QStringList, before);
    QFETCH(int, task);
    ScriptedMessenger msg;
    Office o;
    QVERIFY(o.open(before));
    QCOMPARE(o.work->TaskBeingWorkedOn("E1"), task);
}

void TestWorkTime::closeOnExit_data()
{
    // The mode is the value stored as GLOBALPARAM1: 0 leaves open work alone, 1 asks, 2 ends it
    // without asking.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("login"); // admin, ewa (manager), jan (ordinary)
    QTest::addColumn<int>("answer");    // -1 no question expected, 0 no, 1 yes
    QTest::addColumn<bool>("archived"); // the open interval lies on an archived project
    QTest::addColumn<bool>("closed");
    const QStringList logins{"admin", "ewa", "jan"};
    for (const QString& l : logins) {
        // The built-in administrator is neither asked nor has anything closed, whatever the mode.
        // The other two logins behave alike, so for them the result depends on mode and answer
        // only.
        const bool admin = l == "admin";
        QTest::addRow("0, %s", qPrintable(l)) << 0 << l << -1 << false << false;
        QTest::addRow("1 yes, %s", qPrintable(l)) << 1 << l << (admin ? -1 : 1) << false << !admin;
        QTest::addRow("1 no, %s", qPrintable(l)) << 1 << l << (admin ? -1 : 0) << false << false;
        QTest::addRow("2, %s", qPrintable(l)) << 2 << l << -1 << false << !admin;
    }
    // Open work on an archived project is left out before the mode matters: it is not closed in
    // mode 2 and raises no question in mode 1.
    QTest::newRow("2, archived project") << 2 << "jan" << -1 << true << false;
    QTest::newRow("1, archived project") << 1 << "jan" << -1 << true << false;
}

void TestWorkTime::closeOnExit()
{
    QFETCH(int, mode);
    QFETCH(QString, login);
    QFETCH(int, answer);
    QFETCH(bool, archived);
    QFETCH(bool, closed);
    ScriptedMessenger msg;
    // An answer is queued only where a question is expected. The number of calls is checked at the
    // end, so an unexpected or a missing question fails the row.
    if (answer >= 0)
        msg.answerAsk(answer == 1);
    Office o;
    // The interval belongs to the employee behind the login; for admin it is given to E1, whose
    // work must stay open.
    const QString employee = login == "ewa" ? "E2" : "E1";
    const QString password = login == "admin" ? InitialAdminPassword() : login == "ewa" ? "h2" : "h1";
    // The interval was opened on the evening before, so the program ends with work running past
    // midnight.
    QVERIFY(o.open({rcp(90, archived ? 13 : 3, employee, 20261215, 2200, 0, 0),
                    QString("INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM1', %1)").arg(mode)},
                   login, password));
    // a tenth of a second before midnight: date and time come from one reading
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 900)));
    CloseOpenWorkOnExit(*o.db, *o.rights);
    // The end must be 20261216 with 2359. Reading the clock twice could pair today's date with 0
    // or tomorrow's date with 2359.
    QCOMPARE(o.tdb.scalar("SELECT DATEEND FROM RCP WHERE IDRCP=90").toInt(), closed ? kToday : 0);
    QCOMPARE(o.tdb.scalar("SELECT TIMEEND FROM RCP WHERE IDRCP=90").toInt(), closed ? 2359 : 0);
    QCOMPARE(msg.calls.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QCOMPARE(msg.calls[0].caption, QString("Pytanie"));
        QCOMPARE(msg.calls[0].text,
                 QString("Obecnie pracujesz na jednym z zadań. Czy zakończyć pracę z tym zadaniem?"));
    }
    // nothing is left open for the next operation
    QVERIFY(!o.db->DBFTransaction.isActive());
}

void TestWorkTime::closeOnExitUnattended_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("logged"); // the log says a question was skipped
    // These rows repeat the modes with nobody to ask. Only mode 1 differs from the attended case:
    // the work is ended as if the answer had been yes, and the log says so. Mode 2 never asks, so
    // it has nothing to log.
    QTest::newRow("0 leaves it") << 0 << "jan" << false << false;
    QTest::newRow("1 ends it instead of asking") << 1 << "jan" << true << true;
    QTest::newRow("2 ends it") << 2 << "jan" << true << false;
    QTest::newRow("1, administrator: nothing") << 1 << "admin" << false << false;
}

// Nobody is there to answer (a signal, a lost display): no question, the safe choice.
void TestWorkTime::closeOnExitUnattended()
{
    QFETCH(int, mode);
    QFETCH(QString, login);
    QFETCH(bool, closed);
    QFETCH(bool, logged);
    ScriptedMessenger msg;
    Office o;
    QVERIFY(o.open({rcp(90, 3, "E1", 20261215, 2200, 0, 0),
                    QString("INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM1', %1)").arg(mode)},
                   login, login == "admin" ? InitialAdminPassword() : "h1"));
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(17, 5)));
    // The third argument marks the exit as unattended. No answer is queued, and the messenger must
    // stay unused even in mode 1.
    CloseOpenWorkOnExit(*o.db, *o.rights, true);
    QCOMPARE(o.tdb.scalar("SELECT DATEEND FROM RCP WHERE IDRCP=90").toInt(), closed ? kToday : 0);
    QCOMPARE(o.tdb.scalar("SELECT TIMEEND FROM RCP WHERE IDRCP=90").toInt(), closed ? 1705 : 0);
    QVERIFY(msg.calls.isEmpty());
    const QString log = QString::fromUtf8(ReadAll(ErrorLogPath()));
    // The entry must name the employee and the setting, and it must be absent where no question
    // was skipped.
    QCOMPARE(log.contains("pracownika E1 zostaje zakończony bez pytania (RCPONCLOSE = 1)"), logged);
    QVERIFY(!o.db->DBFTransaction.isActive());
}

void TestWorkTime::intervalMinutes_data()
{
    QTest::addColumn<QList<int>>("codes"); // start date, time, end date, time
    QTest::addColumn<int>("minutes");
    const QDateTime now(QDate(2026, 12, 16), QTime(17, 45, 30)); // the fixed "now" of open intervals
    Q_UNUSED(now);
    QTest::newRow("08:00-16:30") << QList<int>{20261216, 800, 20261216, 1630} << 510;
    QTest::newRow("22:00-06:00 next day") << QList<int>{20261215, 2200, 20261216, 600} << 480;
    // From 17:00 to 17:45:30 are 45.5 minutes, and the even neighbour of that half is 46.
    QTest::newRow("open to now 17:45:30, half-way to even") << QList<int>{20261216, 1700, 0, 0} << 46;
    QTest::newRow("from midnight") << QList<int>{20261216, 0, 20261216, 130} << 90;
    // The end time is 0 but the end date is set, so this is a real midnight, 30 minutes after
    // 23:30, and not an open interval.
    QTest::newRow("to midnight") << QList<int>{20261215, 2330, 20261216, 0} << 30;
    // A reversed interval is not cut to 0: 09:30 minus 10:00 gives -30.
    QTest::newRow("end before start stays negative") << QList<int>{20261216, 1000, 20261216, 930} << -30;
    // Codes that name no real moment make the whole interval count 0 minutes. This row and the
    // ones after it cover a day that does not exist, a date of 0, 75 minutes and hour 24.
    QTest::newRow("impossible start date") << QList<int>{20240231, 800, 20240301, 800} << 0;
    QTest::newRow("impossible end date") << QList<int>{20240228, 800, 20240231, 800} << 0;
    QTest::newRow("start date 0") << QList<int>{0, 800, 20261216, 900} << 0;
    QTest::newRow("time 12:75") << QList<int>{20261216, 1275, 20261216, 1300} << 0;
    QTest::newRow("time 24:10") << QList<int>{20261216, 800, 20261216, 2410} << 0;
}

void TestWorkTime::intervalMinutes()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, minutes);
    const QDateTime now(QDate(2026, 12, 16), QTime(17, 45, 30));
    QCOMPARE(IntervalMinutes(codes[0], codes[1], codes[2], codes[3], now), minutes);
}

void TestWorkTime::springNightUnderWarsawTime()
{
    // The old value is kept so that the tests after this one run in the zone they started with.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Warsaw");
    // The C library reads TZ again only on this call, so it is needed after each change of the
    // variable.
    tzset();
    // 31 March 2024: clocks go from 02:00 to 03:00 in Warsaw; 29 October the other way
    QCOMPARE(IntervalMinutes(20240330, 2200, 20240331, 600, QDateTime()), 480);
    // In the night of 26 to 27 October 2024 Warsaw clocks go back, so nine hours really pass
    // between 22:00 and 06:00. The result follows the clock on the wall, 8 * 60 = 480, just as in
    // the spring night, when only seven pass.
    QCOMPARE(IntervalMinutes(20241026, 2200, 20241027, 600, QDateTime()), 480);
    const QDateTime evening(QDate(2024, 3, 30), QTime(22, 0));
    const QDateTime morning(QDate(2024, 3, 31), QTime(6, 0));
    // The later moment comes first in this call. Both are local times, so the difference must not
    // lose the hour skipped in spring.
    QCOMPARE(MinutesBetween(morning, evening), 480);
    QCOMPARE(IntervalMinutes(20240330, 2200, 0, 0, morning), 480); // open, to a local "now"
    // A null value means that the variable was not set before, which is not the same as set to an
    // empty text, so it is removed again rather than written back.
    oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz);
    tzset();
}

void TestWorkTime::calculatorGroupsAndFilters()
{
    ScriptedMessenger msg;
    Office o;
    // E9 has no employee row: the join drops his interval
    QVERIFY(o.open({
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) VALUES (7, 2, 1, 'D', "
        "2, "
        "'E1')",
        rcp(90, 3, "E1", kToday, 800, kToday, 1630),   // 510
        rcp(91, 3, "E1", 20261215, 2200, kToday, 600), // 480
        rcp(92, 3, "E2", kToday, 900, kToday, 1000),   // 60
        rcp(93, 5, "E1", kToday, 1700, 0, 0),          // open to 17:45:30 -> 46
        rcp(94, 7, "E1", kToday, 800, kToday, 900),    // filtered out
        rcp(95, 13, "E1", kToday, 800, kToday, 815),   // 15, project 10
        rcp(96, 3, "E9", kToday, 800, kToday, 900),    // no employee
        rcp(97, 5, "E2", 20240231, 800, kToday, 900),  // impossible date: 0
    }));
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(17, 45, 30)));
    TRCPCalculator calc(*o.db);
    // The filter is asked with a task's key, and tasks for which it returns false are left out.
    // Task 7 then counts neither for itself nor in its project.
    calc.setTaskFilter([](int task) { return task != 7; });
    calc.Calculate();
    QStringList tasks;
    for (const auto& t : calc.taskTimes())
        tasks << QString("%1/%2/%3=%4").arg(t.project).arg(t.task).arg(t.employee.trimmed()).arg(t.minutes);
    // Rows are ordered by project, task and employee, and intervals of one pair are added up: 510
    // + 480 = 990. The impossible date of interval 97 adds 0 minutes but still leaves a row for E2
    // on task 5.
    QCOMPARE(tasks, (QStringList{"1/3/E1=990", "1/3/E2=60", "1/5/E1=46", "1/5/E2=0", "10/13/E1=15"}));
    QStringList projects;
    for (const auto& p : calc.projectTimes())
        projects << QString("%1/%2=%3").arg(p.project).arg(p.employee.trimmed()).arg(p.minutes);
    // A project's sum is made of its tasks: 990 + 46 = 1036 for E1. The 60 minutes on the filtered
    // task 7 are not in it.
    QCOMPARE(projects, (QStringList{"1/E1=1036", "1/E2=60", "10/E1=15"}));
    QCOMPARE(calc.GetTaskTime(3, "E1"), 990);
    // A pair that is not in the table gives 0, whether it was filtered out, dropped by the join or
    // never existed.
    QCOMPARE(calc.GetTaskTime(7, "E1"), 0);
    QCOMPARE(calc.GetTaskTime(3, "E9"), 0);
    QCOMPARE(calc.GetProjectTime(1, "E1"), 1036);
    QCOMPARE(calc.GetProjectTime(1, "E3"), 0);
    QCOMPARE(MinutesToText(calc.GetTaskTime(3, "E3")), QString("0h 00m"));
    // a second run rebuilds, and "now" is read again
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
    calc.Calculate();
    // The open interval now lasts from 17:00 to 18:00, 60 minutes instead of 46, and the project
    // goes to 990 + 60 = 1050. Sums that were added to the first run's would come out far larger.
    QCOMPARE(calc.GetTaskTime(5, "E1"), 60);
    QCOMPARE(calc.GetProjectTime(1, "E1"), 1050);
    QCOMPARE(calc.taskTimes().size(), 5);
    QVERIFY(msg.calls.isEmpty());
}

// Overlapping intervals saved after the editor's question each count in full: the
// employee registered both, and the totals show what was registered.
void TestWorkTime::calculatorCountsOverlapsInFull()
{
    ScriptedMessenger msg;
    Office o;
    QVERIFY(
        o.open({rcp(90, 3, "E1", kToday, 800, kToday, 1630), rcp(91, 5, "E1", kToday, 1000, kToday, 1200)}));
    TRCPCalculator calc(*o.db);
    calc.Calculate();
    // The hours from 10:00 to 12:00 lie in both intervals and count twice: 510 + 120 = 630,
    // although only 510 minutes passed on the clock.
    QCOMPARE(calc.GetTaskTime(3, "E1"), 510);
    QCOMPARE(calc.GetTaskTime(5, "E1"), 120);
    QCOMPARE(calc.GetProjectTime(1, "E1"), 630);
}

void TestWorkTime::calculatorDatabaseError()
{
    ScriptedMessenger msg;
    Office o;
    QVERIFY(o.open({rcp(90, 3, "E1", kToday, 800, kToday, 900)}));
    TRCPCalculator calc(*o.db);
    calc.Calculate();
    // A good run comes first, so the 0 read after the failure shows that the old sums were cleared
    // and not merely never computed.
    QCOMPARE(calc.GetTaskTime(3, "E1"), 60);
    o.db->CloseDatabase();
    calc.Calculate(); // reported, the tables empty, no crash
    QCOMPARE(calc.GetTaskTime(3, "E1"), 0);
    QVERIFY(calc.projectTimes().isEmpty());
    // The failure must also leave an entry with this number in the error log.
    QVERIFY(ReadAll(ErrorLogPath()).contains("541908"));
}

namespace
{
// Stands for the window running a long operation: counts its ticks and the threads
// they came from, and asks to stop at a given tick.
class CountingJob : public TJobControl
{
public:
    int ticks = 0;
    // Ticks are counted from 1, so -1 is never reached and the job does not ask to stop.
    int stopAt = -1;
    bool otherThread = false;
    bool tick() override
    {
        // Once a tick has come from another thread the flag stays set, so a single one among many
        // is enough to fail the test.
        otherThread = otherThread || QThread::currentThread() != qApp->thread();
        // The count goes up before the comparison, so stopAt = 1 asks to stop on the very first
        // tick.
        return ++ticks == stopAt;
    }
    void setStep(const QString&) override {}
    void setProgress(qint64, qint64) override {}
};
} // namespace

// The intervals are read on an attachment of the calculator's own in a worker thread:
// the window's thread goes on answering (only it ticks), the sums are the same, and a
// stop ends the read with the data module still usable.
void TestWorkTime::calculatorReadsAsideWhileTheWindowAnswers()
{
    ScriptedMessenger msg;
    Office o;
    QVERIFY(
        o.open({rcp(90, 3, "E1", kToday, 800, kToday, 900), rcp(91, 5, "E1", kToday, 1000, kToday, 1200)}));
    TRCPCalculator calc(*o.db);
    CountingJob job;
    // The job is a local object known to the program by its address, so it is withdrawn right
    // after the run, before it can go out of scope.
    SetCurrentJob(&job);
    calc.Calculate();
    SetCurrentJob(nullptr);
    // At least one tick proves that the calculation gave the window a turn. The flag checked next
    // proves that the ticks came from the application's own thread.
    QVERIFY(job.ticks > 0);
    QVERIFY(!job.otherThread);
    QCOMPARE(calc.GetTaskTime(3, "E1"), 60);
    // Both tasks belong to project 1: 60 + 120 = 180, the same sums as without a job.
    QCOMPARE(calc.GetProjectTime(1, "E1"), 180);

    CountingJob stopping;
    stopping.stopAt = 1;
    SetCurrentJob(&stopping);
    bool stopped = false;
    // A stop leaves Calculate as an exception, not as a return value, so a caller running it
    // inside a job must be ready for TJobStopped.
    try {
        calc.Calculate();
    } catch (const TJobStopped&) {
        stopped = true;
    }
    // This stands after the catch so that the job is withdrawn whether or not the exception came;
    // otherwise the next run would still report to it.
    SetCurrentJob(nullptr);
    QVERIFY(stopped);
    calc.Calculate(); // the data module's attachment is untouched by the stopped read
    QCOMPARE(calc.GetTaskTime(5, "E1"), 120);
    QVERIFY(msg.calls.isEmpty());
}

void TestWorkTime::durationText_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    // Hours are the whole part of minutes / 60, and the remaining minutes always take two digits:
    // 125 is 2 * 60 + 5, written 2h 05m.
    QTest::newRow("125") << 125 << "2h 05m";
    QTest::newRow("0") << 0 << "0h 00m";
    QTest::newRow("600") << 600 << "10h 00m";
    // The sign stands once, in front of the hours; the remainder -5 must not show a second one.
    QTest::newRow("negative") << -125 << "-2h 05m";
}

void TestWorkTime::durationText()
{
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QCOMPARE(MinutesToText(minutes), text);
}

// The tests need no window, so they run under a plain core application; it also supplies the qApp
// whose thread CountingJob compares with.
QTEST_GUILESS_MAIN(TestWorkTime)
#include "tst_worktime.moc"
