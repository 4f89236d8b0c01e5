// Every shipped template laid out on an office whose every text is as long as its
// column allows (20-character employee numbers, 13-digit amounts, 254-character
// contacts, 200-character names, 1000-character memos): no date, amount or other
// text may be cut at its object's edges; long texts wrap instead.
//
// PLENMARK_REPORTFIT_PDF (a folder) keeps the PDF of each case there, to look at.
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "Options.h"
#include "ReportsData.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QDir>
#include <QStandardItemModel>
#include <QtTest>

using namespace reports;

namespace
{

// Polish words up to exactly length characters (the last word cut), so the text wraps
// at blanks as real text does.
QString words(int length, const QString& seed = QStringLiteral("Zażółć gęślą jaźń, pójdźże kiń tę chmurność"))
{
    // Whole seeds are added until the text is long enough, so it can overshoot and is then cut
    // back. With length 0 the loop never runs and the result is empty.
    QString text;
    while (text.size() < length)
        text += seed + u' ';
    text.truncate(length);
    // A blank at the very end could be dropped in layout or storage and make the text shorter than
    // asked, so it becomes an x and the length stays exact.
    if (text.endsWith(u' '))
        text[length - 1] = u'x';
    return text;
}

// One word of length characters: an e-mail address, a number of an order.
QString word(int length, const QString& seed)
{
    // No separator goes between the repeats, so a seed without blanks gives a text with no blank
    // to wrap at.
    QString text;
    while (text.size() < length)
        text += seed;
    return text.left(length);
}

// Makes an SQL string literal by doubling the quotes inside, so O'Neil becomes 'O''Neil'. It works
// on a copy because replace() edits in place. The result already has its outer quotes, so
// statements must not quote the marker again.
QString sql(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

const QString kEmployee = QStringLiteral("12345678901234567890"); // DEMPLOYEE, 20
// The second employee. He gets a row in EMPLOYEES but no group, project, task or time entry.
const QString kFree = QStringLiteral("98765432109876543210");
const QString kNip = QStringLiteral("123-456-78-90");           // 13
const QString kAmount = QStringLiteral("9999999999999.99");     // NUMERIC(15,2): 13 digits
// 9999999999999.99 + 9999999999999.99 = 19999999999999.98, one digit wider than any single amount.
// It holds only while the orders grid has exactly two rows.
const QString kAmountSum = QStringLiteral("19999999999999.98"); // two rows of them
// The printed form of 20261231, the date most of the inserted rows carry. It matches only with the
// separator set in initTestCase().
const QString kDate = QStringLiteral("31-12-2026");
// The same day as the fixed clock in init(), so a match may come from a grid cell or from a
// printed current date.
const QString kDate2 = QStringLiteral("04-01-2027");
const QString kTime = QStringLiteral("23:59");

// The employee as the lists show him: surname (50), first name (30), number in parentheses.
QString surname()
{
    return word(50, QStringLiteral("Brzęczyszczykiewicz-"));
}
QString firstName()
{
    return word(30, QStringLiteral("Maksymiliana-"));
}
// Length with a 20-character number: 50 + 1 + 30 + 2 + 20 + 1 = 104 characters.
QString shownEmployee(const QString& number)
{
    return surname() + u' ' + firstName() + QStringLiteral(" (") + number + u')';
}

// A grid of the given rows, every cell as its page shows it.
void fill(QStandardItemModel& grid, const QList<QStringList>& rows)
{
    // Cells are placed by position, so each row must list its texts in the column order of the
    // page. appendRow() hands the items to the grid, which deletes them.
    for (const QStringList& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& t : r)
            items << new QStandardItem(t);
        grid.appendRow(items);
    }
}

} // namespace

// One office is built once in initTestCase() and shared by all cases. Each case then opens its own
// connection, lays out one template through TDMRaporty, and checks first that nothing overflowed
// and then that the short values stand whole on one line.
class TestReportFit : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    // Both are owned here: created in initTestCase(), deleted in cleanupTestCase().
    TestDatabase* m_tdb = nullptr;

    // QVERIFY2 leaves only this helper on failure, not its caller, so statements placed after a
    // call to exec() would still run. In initTestCase() the call comes last, and a failure there
    // stops the test functions from running.
    void exec(const QStringList& statements)
    {
        QString err;
        QVERIFY2(m_tdb->exec(statements, &err), qPrintable(err));
    }

private slots:
    void initTestCase()
    {
        // A setting for the whole program. The expected texts such as 31-12-2026 are written with
        // this separator.
        SetDateSeparator(u'-');
        m_env = new TestEnv;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        const QString name = sql(words(200));
        const QString memo = sql(words(1000));
        const QString dict = sql(words(100, QStringLiteral("Słownikowa wartość pozycji")));
        QStringList s;
        // These are the dictionary numbers the rows below refer to: 1001 to 1003 for the
        // employees, 601 for the project member, 502 to 508 for the records on the task, and 701
        // for the user group. All get the same 100-character text.
        for (int key : {1001, 1002, 1003, 601, 504, 502, 505, 507, 508, 701})
            s << QStringLiteral("INSERT INTO DICTIONARY VALUES (%1, 'X', %2, '', '')").arg(key).arg(dict);
        // There is no WHERE, so every status gets the long name, including status 2 used by the
        // project, the group and the tasks.
        s << QStringLiteral("UPDATE STATUSES SET NAME=%1").arg(sql(words(50)));
        // arg() fills the lowest markers still left: the first call takes its nine texts into %1
        // to %9, the second puts its four into %10 to %13. Moving a text between the calls shifts
        // every later column.
        for (const QString& number : {kEmployee, kFree})
            s << QStringLiteral(
                     "INSERT INTO EMPLOYEES (IDEMPLOYEE, NIP, SURNAME, NAME, UNIT, WORKPOS, "
                     "LOCALIZATION, ADDRESS, NUMBER, POSTCODE, CITY, COUNTRY, PHONE, CONTACT, OTHER, "
                     "EMAIL) VALUES (%1, %2, %3, %4, 1001, 1002, 1003, %5, %6, %7, %8, %9, %10, %11, "
                     "%12, %13)")
                     .arg(sql(number), sql(kNip), sql(surname()), sql(firstName()), sql(words(50)),
                          sql(word(10, QStringLiteral("1234/"))), sql(word(10, QStringLiteral("99-999 "))),
                          sql(words(50)), sql(words(30)))
                     .arg(sql(words(100, QStringLiteral("+48 600 100 200,"))), sql(words(254)),
                          sql(words(254)), sql(word(100, QStringLiteral("bardzo.dlugi.adres@"))));
        s << QStringLiteral("INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (701, %1)")
                 .arg(sql(kEmployee));
        // one project of the employee with a group, a task of his and one of nobody
        s << QStringLiteral("INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, "
                            "DESCRIPTION) VALUES (1, %1, 2, 20261231, 20261231, 20261231, %2)")
                 .arg(name, memo);
        s << QStringLiteral("INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS, DESCRIPTION) "
                            "VALUES (11, 1, %1, 2, %2)")
                 .arg(name, memo);
        // The second half of each pair is a finished SQL value: a quoted number for task 111, a
        // bare NULL for task 112. Quoting it again in the statement would turn NULL into a text.
        for (const auto& [task, who] :
             {std::pair{111, sql(kEmployee)}, std::pair{112, QStringLiteral("NULL")}})
            s << QStringLiteral(
                     "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, "
                     "FINISHNOTIFY, DEATHLINE, DESCRIPTION, IDEMPLOYEE) VALUES (%1, 11, 1, %2, 2, "
                     "20261231, 20261231, 20261231, %3, %4)")
                     .arg(task)
                     .arg(name, memo, who);
        s << QStringLiteral(
                 "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (1, %1, "
                 "601)")
                 .arg(sql(kEmployee));
        // From 30 December 0:00 to 31 December 23:59 is 24h + 23h 59m = 47h 59m, the text the
        // "projects time" case looks for. The end gives "31-12-2026 23:59" for "work time". Change
        // these figures and those two cases together.
        s << QStringLiteral("INSERT INTO RCP VALUES (1, 111, %1, 20261230, 0, 20261231, 2359)")
                 .arg(sql(kEmployee));
        // a record of each kind on the task, pending in the range
        s << QStringLiteral(
                 "INSERT INTO NOTES (IDNOTE, IDPROJECT, ASSIGNEDTO, NOTEDATE, NAME, IDDICNOTETYPE, "
                 "BODY, DONE) VALUES (1, 111, 2, 20261231, %1, 504, %2, 'N')")
                 .arg(name, memo);
        // As in the other records here, IDPROJECT holds the task number 111, not project 1, and
        // goes with ASSIGNEDTO 2.
        s << QStringLiteral("INSERT INTO SCHEDULER (IDTERM, IDPROJECT, ASSIGNEDTO, TERMDATE, NAME, "
                            "IDDICTERMTYPE, BODY, DONE) VALUES (1, 111, 2, 20261231, %1, 502, %2, 'T')")
                 .arg(name, memo);
        s << QStringLiteral(
                 "INSERT INTO MEETINGS (IDMEETING, IDPROJECT, ASSIGNEDTO, MEETINGDATE, MEETINGTIME, "
                 "PLANNEDDURATION, NAME, IDDICMEETTYPE, BODY, DONE) VALUES (1, 111, 2, 20261231, "
                 "2359, %1, %2, 505, %3, 'N')")
                 .arg(sql(words(100)), name, memo);
        s << QStringLiteral("INSERT INTO PROGRESSREPORTS (IDPROGRESS, IDPROJECT, ASSIGNEDTO, MILESTONETERM, "
                            "MILESTONEDATE, MILESTONE, BODY, REACHED) VALUES (1, 111, 2, 20261231, 20261231, "
                            "%1, %2, 'N')")
                 .arg(sql(words(100)), memo);
        s << QStringLiteral("INSERT INTO PROBLEMREPORTS (IDPROBLEM, IDPROJECT, ASSIGNEDTO, REPORTDATE, NAME, "
                            "IDDICPROBLEMKIND, BODY, IDDICPRIORITY, SOLVED) VALUES (1, 111, 2, 20261231, %1, "
                            "508, %2, 507, 'N')")
                 .arg(name, memo);
        // The list runs in order, and each row comes after the rows whose numbers it uses:
        // dictionary and employees, then project, group, tasks, and last the records on task 111.
        exec(s);
    }
    void cleanupTestCase()
    {
        // Deleted in the reverse order of creation, so the environment outlives the database.
        delete m_tdb;
        delete m_env;
    }
    // Runs before every data row. The date is four days after the deadline 20261231, so the tasks
    // are past it whatever day the test is run.
    void init() { Clock::setFixed(QDateTime(QDate(2027, 1, 4), QTime(14, 30))); }
    void cleanup() { Clock::reset(); }

    // Qt Test runs shippedTemplatesFit() once for each row added here. The column names and types
    // must match the QFETCH lines there.
    void shippedTemplatesFit_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown"); // texts that must print whole on one line
        const QStringList dates{kDate};
        QTest::newRow("todo") << "fTodo"
                              << "todo.frf"
                              << QStringList{kDate, QStringLiteral("Gotowe"), QStringLiteral("Nakład")};
        QTest::newRow("my tasks") << "fEmployeeTasks"
                                  << "employeetasks.frf" << QStringList{kDate, QStringLiteral("Przypomn.")};
        // The sum is expected only here. The "order" case uses the same object and grid with
        // another template, and looks for single amounts only.
        QTest::newRow("orders") << "fOrders"
                                << "orders.frf" << QStringList{kDate, kDate2, kAmount, kAmountSum};
        QTest::newRow("order") << "fOrders"
                               << "order.frf" << QStringList{kDate, kDate2, kAmount};
        QTest::newRow("reservations") << "fReservations"
                                      << "reservations.frf" << QStringList{kDate, kDate2, kTime};
        QTest::newRow("scheduler") << "rScheduler"
                                   << "scheduler.frf" << dates;
        QTest::newRow("details") << "fItemsDetails"
                                 << "itemsdetails.frf" << dates;
        // The label and the date are one text, so the case fails if the date wraps to the line
        // below its label.
        QTest::newRow("projects") << "rProjects"
                                  << "projects.frf" << QStringList{QStringLiteral("Termin: ") + kDate};
        QTest::newRow("projects time") << "rProjects"
                                       << "projectstime.frf" << QStringList{QStringLiteral("47h 59m")};
        QTest::newRow("work time") << "fRepRcp"
                                   << "rcp.frf" << QStringList{QStringLiteral("31-12-2026 23:59")};
        QTest::newRow("personnel") << "rEmployees"
                                   << "employees.frf" << QStringList{kEmployee, kNip};
        QTest::newRow("team") << "rTeamMembers"
                              << "teammembers.frf" << QStringList{kNip};
        // An empty list skips the search for short values; this case checks only that nothing is
        // cut.
        QTest::newRow("free") << "fFreeEmployees"
                              << "freeemployees.frf" << QStringList{};
        QTest::newRow("overdue") << "fOldTasks"
                                 << "oldtasks.frf" << dates;
        QTest::newRow("not assigned") << "fNotAssigned"
                                      << "notassigned.frf" << dates;
    }
    void shippedTemplatesFit()
    {
        QFETCH(QString, object);
        QFETCH(QString, file);
        QFETCH(QStringList, shown);

        TmyDataBase db;
        QVERIFY(db.OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        TUserRightsFactory rights(db);
        rights.LoadGlobalParams();
        // The company texts are also set to full length, since a report may print them beside its
        // own rows.
        QVERIFY(rights.SetGlobalStringParam(TGlobalText::CompanyName, words(200)));
        QVERIFY(rights.SetGlobalStringParam(TGlobalText::Nip, kNip));
        QVERIFY(rights.SetGlobalStringParam(TGlobalText::Address, words(200)));
        ProgramOptions options;
        ScriptedMessenger messenger;

        // the grids of the pages as they show their rows
        const QString name = words(200), memo = words(1000), dict = words(100);
        // Stays empty for the objects not named below. The run keeps only a pointer to it, so it
        // is declared first and outlives the run.
        QStandardItemModel grid;
        if (object == u"fOrders") {
            const QStringList row{word(50, QStringLiteral("ZL/2026/")),
                                  kDate,
                                  name,
                                  dict,
                                  dict,
                                  kDate2,
                                  kDate,
                                  kDate,
                                  kAmount,
                                  kAmount,
                                  kAmount,
                                  memo};
            // The same row goes in twice so that the amounts add up to kAmountSum.
            fill(grid, {row, row});
        } else if (object == u"fReservations") {
            fill(grid, {{dict, kDate2, kTime, kDate, kTime, shownEmployee(kEmployee), memo, words(254)}});
        } else if (object == u"fTodo") {
            // 2147483647 is the largest 32-bit signed integer, ten digits wide.
            fill(grid,
                 {{QStringLiteral("2147483647"), QStringLiteral("T"), dict, memo, kDate, dict, words(50)}});
        }
        TReportRun run;
        run.grid = &grid;
        // Dates are whole numbers in the form yyyymmdd. The rows dated 20261231 fall on the last
        // day of this range.
        run.dateFrom = 20260101;
        run.dateTo = 20261231;
        run.team = 701;
        run.teamName = dict;
        run.employee = object == u"rEmployees" ? QString() : kEmployee;
        // Unlike shownEmployee(), the first name comes first. The whole is 30 + 1 + 50 + 11 + 20 +
        // 1 = 113 characters.
        run.employeeDisplayName =
            firstName() + u' ' + surname() + QStringLiteral(" (nr ewid. ") + kEmployee + u')';

        TDMRaporty dm(db, options, rights);
        const auto doc = dm.Build(object, TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, run);
        QVERIFY(doc);
        // Compared with an empty list, so a message raised on the way fails the case and its text
        // appears in the output.
        QCOMPARE(messenger.texts(), QStringList());

        const QString pdfFolder = qEnvironmentVariable("PLENMARK_REPORTFIT_PDF");
        // Saved before the overflow checks, so a case that fails them still leaves its PDF to look
        // at. The name comes from the template, which differs in every case.
        if (!pdfFolder.isEmpty()) {
            QString error;
            QVERIFY2(doc->savePdf(QDir(pdfFolder).filePath(
                                      QString(file).replace(QStringLiteral(".frf"), QStringLiteral(".pdf"))),
                                  &error),
                     qPrintable(error));
        }

        // All overflows are gathered before the check, so one failure lists every cut text. Pages
        // count from 0 in the document and from 1 in the message, and each text is shortened to 60
        // characters.
        QStringList cut;
        for (const ReportOverflow& o : doc->overflows)
            cut << QStringLiteral("page %1, %2 %3: %4")
                       .arg(o.page + 1)
                       .arg(o.object, o.across ? QStringLiteral("across") : QStringLiteral("below"),
                            o.text.left(60));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        // Checked besides the list, so an overflow that was counted but not listed fails too.
        QCOMPARE(doc->overflowCount, 0);

        // the rows are there, and the short values print whole on a line
        QStringList lines;
        for (const ReportPage& page : doc->pages)
            for (const ReportItem& item : page.items)
                lines += item.lines;
        // Each line is searched on its own, so a value broken over two lines is not found.
        // contains() lets other text stand around the value.
        for (const QString& text : shown)
            QVERIFY2(
                std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(text); }),
                qPrintable(text));
    }
};

// Supplies main(). The moc file is included below because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_MAIN(TestReportFit)
#include "tst_reportfit.moc"
