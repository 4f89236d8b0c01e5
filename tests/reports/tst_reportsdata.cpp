// The report data module on a small real database with the clock fixed: what each
// report object's variables print, row by row, through small templates of one line
// per row; tree-checked skipping, the holder sections, the sums and their marks.
#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "GridColumnsModel.h"
#include "Options.h"
#include "ReportsData.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QStandardItemModel>
#include <QtTest>

using namespace reports;

namespace
{
// A template of one band per source, nested as given: "dsA(dsB)" style is written by
// the caller as XML groups; each band prints its line of variables.
QByteArray group(const QString& source, const QString& line, const QByteArray& children = {},
                 const QString& footer = {})
{
    // The line and the footer are plain text and get escaped, so they may hold characters such as
    // & or quotes. The children are XML already and go in unescaped, and the source name is
    // inserted as given. The children sit inside the same data element, after the band, so they
    // are run through again for each row of this source.
    QByteArray xml = "<data source=\"" + source.toUtf8() +
                     "\"><band height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">" +
                     line.toHtmlEscaped().toUtf8() + "</text></band>" + children;
    // The footer prints after the last row of its source. A source without rows prints no footer:
    // in projects_data() task T4 has no work records and so no "TS:" line follows it.
    if (!footer.isEmpty())
        xml += "<footer height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">" +
               footer.toHtmlEscaped().toUtf8() + "</text></footer>";
    return xml + "</data>";
}

// The body must be finished XML, mostly from group(). The summary is plain text, gets escaped here
// and prints once at the end, which makes it the place to read sums and single values.
QByteArray report(const QByteArray& body, const QString& summary = {})
{
    QByteArray xml = "<report>" + body;
    if (!summary.isEmpty())
        xml += "<summary height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">" +
               summary.toHtmlEscaped().toUtf8() + "</text></summary>";
    return xml + "</report>";
}
} // namespace

// The test database is filled once in initTestCase() and shared, while the connection, rights,
// options and messenger are made afresh around each test function and each of its data rows. A
// test that adds rows to shared tables must therefore take them out again, or the expected texts
// of later tests change.
class TestReportsData : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    // Lives from initTestCase() to cleanupTestCase(); the tests reach it through m_db, their own
    // connection to it.
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    TUserRightsFactory* m_rights = nullptr;
    // Set back to defaults in init(), so what company() and scheduler() switch does not reach the
    // next test.
    ProgramOptions m_options;
    ScriptedMessenger* m_messenger = nullptr;

    // Runs statements on the test database directly, not through m_db. QVERIFY2 returns from this
    // helper only: a failing statement marks the test as failed, but the caller goes on.
    void exec(const QStringList& sql)
    {
        QString err;
        QVERIFY2(m_tdb->exec(sql, &err), qPrintable(err));
    }

    // Lays out the object with the template xml; the pages' text, lines joined by "|".
    QString build(const QString& object, const QByteArray& xml, const TReportRun& run = TReportRun(),
                  TDMRaporty* module = nullptr)
    {
        // The same file is overwritten by each call, so a template is only valid for the Build()
        // that follows.
        const QString path = m_env->root() + QStringLiteral("/t.frf");
        WriteAll(path, xml);
        // This module serves callers that pass none. A caller passes its own when it wants to read
        // lastStatementCount() afterwards or to show what happens to a module's state over two
        // runs.
        TDMRaporty own(*m_db, m_options, *m_rights);
        TDMRaporty& dm = module ? *module : own;
        const auto doc = dm.Build(object, path, run);
        if (!doc)
            return QStringLiteral("<none>");
        // Lines are joined by one bar and pages by two, so an expected text without a double bar
        // also says that the whole report fitted on one page.
        QStringList pages;
        for (int p = 0; p < doc->pageCount(); ++p)
            pages << doc->pageText(p, QStringLiteral("|"));
        return pages.join(QStringLiteral("||"));
    }

private slots:
    void initTestCase()
    {
        // The expected texts write dates as 05-03-2024, so the separator must not depend on the
        // machine's settings.
        SetDateSeparator(u'-');
        m_env = new TestEnv;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // Dates are stored as numbers, 20240304 for 4 March 2024, with 0 for no date, and times as
        // 930 for 09:30. ASSIGNEDTO tells what IDPROJECT points to: 0 a project, 1 a task group, 2
        // a task; note 2 with 111 and 2 thus belongs to task T1. Projects, groups and tasks use
        // different numbers throughout, so one key names one element in the inTree checks. The
        // date 20240231 is deliberate: it is a number that is no calendar day. Changing a row here
        // shifts the expected texts of many tests.
        exec({
            "INSERT INTO DICTIONARY VALUES (1001, 'UNITN', 'Dział A', '', '')",
            "INSERT INTO DICTIONARY VALUES (601, 'RIGGR', 'Pełne', '', '')",
            "INSERT INTO DICTIONARY VALUES (504, 'NOTET', 'Telefon', '', '')",
            "INSERT INTO DICTIONARY VALUES (502, 'TERMT', 'Odbiór', '', '')",
            "INSERT INTO DICTIONARY VALUES (505, 'MEETT', 'Narada', '', '')",
            "INSERT INTO DICTIONARY VALUES (507, 'PRIOR', 'Pilne', '', '')",
            "INSERT INTO DICTIONARY VALUES (508, 'PROBK', 'Awaria', '', '')",
            "INSERT INTO DICTIONARY VALUES (701, 'USRGR', 'Zespół 1', '', '')",
            "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, UNIT, EMAIL, PHONE, NIP) VALUES "
            "('E1', 'Jan', 'Kowalski', 1001, 'jan@x.pl', '111', '123')",
            "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, UNIT) VALUES ('E2', 'Anna', 'Nowak', 1001)",
            "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME) VALUES ('E3', 'Ewa', 'Wolna')",
            "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (701, 'E2')",
            "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (701, 'E1')",
            // Alfa: two groups; Beta archived
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, DEATHLINE, DESCRIPTION) VALUES "
            "(1, 'Alfa', 2, 20240101, 20240310, 'opis A')",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, DEATHLINE, ISARCHIVED) VALUES (2, 'Beta', 2, "
            "20240320, 'T')",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (11, 1, 'G1', 2)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (12, 1, 'G2', 1)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (21, 2, 'H1', 2)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, DEATHLINE, "
            "IDEMPLOYEE, DESCRIPTION) VALUES (111, 11, 1, 'T1', 2, 20240201, 20240304, 'E1', 'd1')",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) VALUES "
            "(112, 11, 1, 'T2', 2, 20240306, 'E2')",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) VALUES "
            "(121, 12, 1, 'T3', 1, 0, NULL)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) VALUES "
            "(122, 12, 1, 'T4', 1, 20240231, '')",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) VALUES "
            "(123, 12, 1, 'T5', 3, 20240101, 'E9')",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) VALUES "
            "(211, 21, 2, 'U1', 2, 20240301, 'E1')",
            "INSERT INTO NOTES (IDNOTE, IDPROJECT, ASSIGNEDTO, NOTEDATE, NAME, IDDICNOTETYPE, BODY, DONE) "
            "VALUES "
            "(1, 1, 0, 20240305, 'Notatka P', 504, 'nb', 'N')",
            "INSERT INTO NOTES (IDNOTE, IDPROJECT, ASSIGNEDTO, NOTEDATE, NAME, BODY, DONE) VALUES "
            "(2, 111, 2, 20240306, 'Notatka T', 'a & b <c>', 'N')",
            "INSERT INTO NOTES (IDNOTE, IDPROJECT, ASSIGNEDTO, NOTEDATE, NAME, DONE) VALUES "
            "(3, 11, 1, 20240307, 'Przeczytana', 'T')",
            "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, ASSIGNEDTO, TERMDATE, NAME, IDDICTERMTYPE, DONE) "
            "VALUES "
            "(1, 12, 1, 20240308, 'Termin G', 502, 'T')",
            "INSERT INTO MEETINGS (IDMEETING, IDPROJECT, ASSIGNEDTO, MEETINGDATE, MEETINGTIME, "
            "PLANNEDDURATION, "
            "NAME, IDDICMEETTYPE, DONE) VALUES (1, 1, 0, 20240309, 930, '1h', 'Spotkanie', 505, 'N')",
            "INSERT INTO PROGRESSREPORTS (IDPROGRESS, IDPROJECT, ASSIGNEDTO, MILESTONETERM, MILESTONEDATE, "
            "MILESTONE, REACHED) VALUES (1, 11, 1, 20240310, 0, 'Etap', 'N')",
            "INSERT INTO PROBLEMREPORTS (IDPROBLEM, IDPROJECT, ASSIGNEDTO, REPORTDATE, NAME, "
            "IDDICPROBLEMKIND, "
            "IDDICPRIORITY, SOLVED) VALUES (1, 211, 2, 20240301, 'Awaria X', 508, 507, 'N')",
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (1, 'E2', 601)",
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (1, 'E1', 601)",
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (2, 'E1', NULL)",
            // E1 on two tasks of Alfa and on Beta; E2's open record runs until "now" (14:30)
            "INSERT INTO RCP VALUES (1, 111, 'E1', 20240304, 800, 20240304, 1000)",
            "INSERT INTO RCP VALUES (2, 112, 'E1', 20240304, 1000, 20240304, 1030)",
            "INSERT INTO RCP VALUES (3, 111, 'E2', 20240305, 900, 0, 0)",
            "INSERT INTO RCP VALUES (4, 211, 'E1', 20240301, 800, 20240301, 900)",
            "INSERT INTO RCP VALUES (5, 121, 'E2', 20240231, 800, 20240302, 900)",
        });
    }
    void cleanupTestCase()
    {
        // The last test's cleanup() has already closed its connection, so the database can go, and
        // the environment made before it goes last.
        delete m_tdb;
        delete m_env;
    }
    void init()
    {
        // The expected texts depend on this moment: the report date is 05-03-2024, a deadline of 4
        // March is overdue and one of 6 March is not, and the work record left open since 09:00
        // lasts 5h 30m.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        m_options = ProgramOptions();
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // The factory works on the open connection, so it is made after OpenDatabase() and deleted
        // before m_db.
        m_rights = new TUserRightsFactory(*m_db);
        m_rights->LoadGlobalParams();
        // Made last, so the calls it records come from the test itself and not from opening the
        // database.
        m_messenger = new ScriptedMessenger;
    }
    void cleanup()
    {
        // Undoes init() in reverse order; the rights refer to the connection and have to go before
        // it.
        delete m_messenger;
        delete m_rights;
        delete m_db;
        Clock::reset();
    }

    void titles_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("master");
        QTest::newRow("scheduler") << "rScheduler"
                                   << "Sprawdzanie terminów"
                                   << "dsScheduler";
        QTest::newRow("reservations") << "fReservations"
                                      << "Zestawienie rezerwacji"
                                      << "dsReservations";
        QTest::newRow("todo") << "fTodo"
                              << "Sprawy do załatwienia"
                              << "dsTodo";
        QTest::newRow("orders") << "fOrders"
                                << "Zestawienie zleceń"
                                << "dsOrders";
        QTest::newRow("work time") << "fRepRcp"
                                   << "Czas pracy pracowników"
                                   << "dsEmployees";
        // An unknown object gives empty texts for both title and source.
        QTest::newRow("unknown") << "rNothing"
                                 << ""
                                 << "";
    }
    void titles()
    {
        QFETCH(QString, object);
        QFETCH(QString, title);
        QFETCH(QString, master);
        QCOMPARE(TDMRaporty::Title(object), title);
        QCOMPARE(TDMRaporty::MasterSource(object), master);
    }

    // The firm switch empties only the company part and the date switch only the date. An empty
    // name is left out together with its separator, so "555, Długa 1" has no leading comma.
    void company_data()
    {
        QTest::addColumn<bool>("firm");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << true << true << "Firma"
                             << "555"
                             << "Firma, 555, Długa 1|05-03-2024";
        QTest::newRow("no name") << true << true << ""
                                 << "555"
                                 << "555, Długa 1|05-03-2024";
        QTest::newRow("firm off, date on") << false << true << "Firma"
                                           << "555"
                                           << "|05-03-2024";
        QTest::newRow("date off") << true << false << "F"
                                  << ""
                                  << "FDługa 1|"; // one letter takes no ", "
    }
    void company()
    {
        QFETCH(bool, firm);
        QFETCH(bool, date);
        QFETCH(QString, name);
        QFETCH(QString, nip);
        QFETCH(QString, text);
        QVERIFY(m_rights->SetGlobalStringParam(TGlobalText::CompanyName, name));
        QVERIFY(m_rights->SetGlobalStringParam(TGlobalText::Nip, nip));
        QVERIFY(m_rights->SetGlobalStringParam(TGlobalText::Address, QStringLiteral("Długa 1")));
        m_options.cbRapFirma = firm;
        m_options.cbRapData = date;
        // The to-do report takes its rows from a grid. This one has no rows and the template has
        // no data band, so only the summary line is printed.
        QStandardItemModel grid(0, 7);
        TReportRun run;
        run.grid = &grid;
        // The bar here is part of the template line and not a line break added by build(). A name
        // that the report does not know prints as nothing, which is why the text ends right after
        // the date.
        QCOMPARE(build("fTodo", report({}, "[COMPANY]|[REPORTDATE][UNKNOWNNAME]"), run), text);
    }

    void todoGrid()
    {
        // The seven columns stand in the order in which the template asks for its variables. The
        // second row leaves cells empty to show that they print as nothing and do not shift the
        // others, and its "&" must come out as a plain character after passing through the
        // template engine.
        QStandardItemModel grid(0, 7);
        for (const QStringList& r : {QStringList{"1", "T", "Zakupy", "Papier", "06-03-2024", "Pilne", "2"},
                                     QStringList{"2", "N", "", "Toner & tusz", "", "", ""}}) {
            QList<QStandardItem*> items;
            for (const QString& t : r)
                items << new QStandardItem(t);
            grid.appendRow(items);
        }
        TReportRun run;
        run.grid = &grid;
        QCOMPARE(
            build("fTodo",
                  report(group("dsTodo", "[LP];[GOTOWE];[RODZAJ];[SPRAWA];[TERMIN];[PRIORYTET];[EFFORT]")),
                  run),
            QStringLiteral("1;T;Zakupy;Papier;06-03-2024;Pilne;2|2;N;;Toner & tusz;;;"));
    }

    // Both cases list the same single row. T1 is active and its deadline, 20240304, is before the
    // fixed 20240305, so it counts as current and as overdue; what tells the cases apart is the
    // report name in the title. E1's other task is U1.
    void employeeTasks_data()
    {
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<QString>("text");
        // T5 is finished, U1 belongs to an archived project
        QTest::newRow("overdue")
            << true << "Z jakimi zadaniami zalegam; Kowalski Jan (E1)|Alfa/G1/T1/01-02-2024/04-03-2024/d1";
        QTest::newRow("current")
            << false
            << "Nad jakimi zadaniami teraz pracuję; Kowalski Jan (E1)|Alfa/G1/T1/01-02-2024/04-03-2024/d1";
    }
    void employeeTasks()
    {
        QFETCH(bool, overdue);
        QFETCH(QString, text);
        TReportRun run;
        run.employee = QStringLiteral("E1");
        // The title prints this text as given, while the tasks are chosen by the bare key in
        // run.employee.
        run.employeeDisplayName = QStringLiteral("Kowalski Jan (E1)");
        run.overdueOnly = overdue;
        // Written out by hand because report() offers a summary but no title band.
        const QByteArray xml =
            "<report><title height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">[REPORTNAME]; "
            "[EMPLOYEE]</text></title>" +
            group("dsEmployeeTasks", "[PNAME]/[MNAME]/[NAME]/[STARTNOTIFY]/[DEATHLINE]/[DESCRIPTION]") +
            "</report>";
        QCOMPARE(build("fEmployeeTasks", xml, run), text);
    }

    // The orders grid of the orders page: each amount asked adds to its sum, so a
    // template asking NETTO twice a row doubles SNETTO; the sums start again at each run.
    void orders_data()
    {
        // In the first case the sums are 100.50 + 10.00 = 110.50, 23.12 + 0.00 = 23.12 and 123.62
        // + 10.00 = 133.62. In the second NETTO is asked twice in each row, giving 2 x 100.50 + 2
        // x 10.00 = 221.00, while VAT and BRUTTO are not asked in the rows and stay at 0.00. The
        // second order has a quote in its number and neither date nor kind, which print as
        // nothing.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("once") << "[NUMBER];[ORDERDATE];[IDDICORDER];[NETTO];[VAT];[BRUTTO]"
                              << "ZL/1;01-03-2024;Dział A;100.50;23.12;123.62|ZL\"2;;;10.00;0.00;10.00|"
                                 "110.50/23.12/133.62";
        QTest::newRow("netto twice") << "[NETTO] [NETTO]"
                                     << "100.50 100.50|10.00 10.00|221.00/0.00/0.00";
    }
    void orders()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        // The function runs once for each data row and its orders stay in the table, so the table
        // is emptied before they are inserted again.
        exec({"DELETE FROM ORDERS",
              "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, IDDICORDER, NETTO, VAT, BRUTTO) VALUES "
              "(1, 'ZL/1', 20240301, 1001, 100.50, 23.12, 123.62)",
              "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NETTO, VAT, BRUTTO) VALUES "
              "(2, 'ZL\"2', 0, 10, 0, 10)"});
        TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("DBFOrders"));
        // The report prints the kind's description, "Dział A" for 1001, and not the number. The
        // outer join keeps the second order, which has no kind.
        ds.setSQLText(QStringLiteral("SELECT O.*, D.DESCRIPTION AS ORDER_O FROM ORDERS O LEFT OUTER JOIN "
                                     "DICTIONARY D ON D.IDDICTIONARY=O.IDDICORDER ORDER BY O.IDORDER"));
        TmyDataBase::AttachDisplayConversions(ds);
        ds.Open();
        // the grid shows fewer columns than the report prints
        TGridColumnsModel grid(&ds, {{QStringLiteral("NUMBER"), QStringLiteral("Numer")}});
        TReportRun run;
        run.grid = &grid;
        // One module serves both builds on purpose: with a new one for each, sums left over from
        // the first run would go unnoticed.
        TDMRaporty dm(*m_db, m_options, *m_rights);
        const QByteArray xml = report(group("dsOrders", line), "[SNETTO]/[SVAT]/[SBRUTTO]");
        QCOMPARE(build("fOrders", xml, run, &dm), text);
        QCOMPARE(build("fOrders", xml, run, &dm), text); // a second run starts from 0
    }

    void reservations()
    {
        // One cell for each of the eight variables; the template puts each date and its time side
        // by side, so a swapped column would show in the text.
        QStandardItemModel grid(0, 8);
        QList<QStandardItem*> items;
        for (const char* t :
             {"Sala", "05-03-2024", "10:00", "05-03-2024", "12:00", "Kowalski Jan", "opis", "inne"})
            items << new QStandardItem(QString::fromUtf8(t));
        grid.appendRow(items);
        TReportRun run;
        run.grid = &grid;
        QCOMPARE(
            build(
                "fReservations",
                report(group(
                    "dsReservations",
                    "[STUFF];[DATESINCE] [TIMESINCE];[DATETO] [TIMETO];[EMPLOYEE];[RDESCRIPTION];[ROTHER]")),
                run),
            QStringLiteral("Sala;05-03-2024 10:00;05-03-2024 12:00;Kowalski Jan;opis;inne"));
    }

    // SURNAME prints the surname followed by the name. E3 has no unit and no contact data, so only
    // the separators follow her name.
    void employees_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("text");
        QTest::newRow("all")
            << ""
            << "E1;Kowalski Jan;Dział A;jan@x.pl;111;123|E2;Nowak Anna;Dział A;;;|E3;Wolna Ewa;;;;";
        QTest::newRow("chosen") << "E2"
                                << "E2;Nowak Anna;Dział A;;;";
    }
    void employees()
    {
        QFETCH(QString, employee);
        QFETCH(QString, text);
        TReportRun run;
        // An empty key stands for all employees, a given one limits the list to that person.
        run.employee = employee;
        QCOMPARE(build("rEmployees",
                       report(group("dsEmployees", "[IDEMPLOYEE];[SURNAME];[UNIT];[EMAIL];[PHONE];[NIP]")),
                       run),
                 text);
    }

    // With the personnel page's grid, its list as filtered and sorted there is printed,
    // with the fields the grid does not show.
    void employeesFromGrid()
    {
        TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("DBFEmployees"));
        // The filter and the falling order are the opposite of what the module does by itself: E3
        // has no unit and drops out, and Nowak comes before Kowalski. The two NULL columns supply
        // their field names without further joins.
        ds.setSQLText(
            QStringLiteral("SELECT E.*, U.DESCRIPTION AS UNIT_O, NULL AS WORKPOS_O, NULL AS LOCALIZATION_O "
                           "FROM EMPLOYEES E LEFT OUTER JOIN DICTIONARY U ON U.IDDICTIONARY=E.UNIT "
                           "WHERE E.UNIT=1001 ORDER BY E.SURNAME DESC"));
        ds.Open();
        TGridColumnsModel grid(&ds, {{QStringLiteral("SURNAME"), QStringLiteral("Nazwisko")}});
        TReportRun run;
        run.grid = &grid;
        run.employee = QStringLiteral("E1"); // the page's list decides
        TDMRaporty dm(*m_db, m_options, *m_rights);
        // EMAIL and UNIT are not among the grid's columns, so they have to come from the dataset
        // behind it. Neither employee was given an address, and ADDRESS then prints as five
        // blanks.
        QCOMPARE(build("rEmployees",
                       report(group("dsEmployees", "[IDEMPLOYEE];[SURNAME];[UNIT];[EMAIL];[ADDRESS]")), run,
                       &dm),
                 QStringLiteral("E2;Nowak Anna;Dział A;;     |E1;Kowalski Jan;Dział A;jan@x.pl;     "));
        // The rows come from the dataset that is already open, so the module sends no query of its
        // own.
        QCOMPARE(dm.lastStatementCount(), 0);
    }

    // The outer source only holds the six sections together and prints "H". The sections are
    // siblings inside it, so they print one after the other, and the digit at the start of each
    // line tells which one it came from.
    static QByteArray schedulerXml()
    {
        return "<report>" +
               group("dsScheduler", "H",
                     group("dsScheduler1", "1:[PROJECT];[DEATHLINE]") +
                         group("dsScheduler2", "2:[TNAME];[TDEATHLINE];[TENAME]") +
                         group("dsScheduler3",
                               "3:[NOTEDATE];[NOTESNAME];[NOTETYPE];[NOTEDONE];[NOTEASSIGNED];[NOTEBODY]") +
                         group("dsScheduler4",
                               "4:[TERMDATE];[TERMSNAME];[TERMTYPE];[TERMDONE];[TERMASSIGNED]") +
                         group("dsScheduler5", "5:[MEETINGDATE] "
                                               "[MEETINGTIME];[PLANNEDDURATION];[MEETSNAME];[MEETTYPE];["
                                               "MEETDONE];[MEETASSIGNED]") +
                         group("dsScheduler6", "6:[MILESTONETERM];[MILESTONEDATE];[MILESTONE];[PROGRESSDONE];"
                                               "[PROGRESSASSIGNED]")) +
               "</report>";
    }

    // An element of -1 means no chosen element and a clearSection of -1 means that no section is
    // switched off.
    void scheduler_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("hideBeta");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("clearSection");
        QTest::addColumn<QString>("text");
        // March holds both project deadlines, and the tasks come in date order: U1 on the 1st, T1
        // on the 4th, T2 on the 6th. T3 has no deadline, while T4 with 20240231 and T5 with
        // 20240101 lie before the range. The note marked "T" is left out, but the term marked "T"
        // is printed, because for a term that mark means active.
        const QString all =
            "H|1:Alfa;10-03-2024|1:Beta;20-03-2024|2:Beta -> H1 -> U1;01-03-2024;Kowalski Jan (E1)|"
            "2:Alfa -> G1 -> T1;04-03-2024;Kowalski Jan (E1)|2:Alfa -> G1 -> T2;06-03-2024;Nowak Anna (E2)|"
            "3:05-03-2024;Notatka P;Telefon;N;Projekt: Alfa;nb|"
            "3:06-03-2024;Notatka T;;N;Zadanie: Alfa -> G1 -> T1;a & b <c>|"
            "4:08-03-2024;Termin G;Odbiór;T;Grupa zadań: Alfa -> G2|"
            "5:09-03-2024 09:30;1h;Spotkanie;Narada;N;Projekt: Alfa|"
            "6:10-03-2024;;Etap;N;Grupa zadań: Alfa -> G1";
        QTest::newRow("all") << 20240301 << 20240331 << true << false << -1 << -1 << all;
        // Without full names a task prints as "T1" and not as "Alfa -> G1 -> T1". Beta is missing
        // from the projects and its task U1 from the tasks, since the tree check rejects keys 2,
        // 21 and 211.
        QTest::newRow("bare names, Beta not in the tree")
            << 20240301 << 20240331 << false << true << -1 << -1
            << "H|1:Alfa;10-03-2024|2:T1;04-03-2024;Kowalski Jan (E1)|2:T2;06-03-2024;Nowak Anna (E2)|"
               "3:05-03-2024;Notatka P;Telefon;N;Projekt: Alfa;nb|3:06-03-2024;Notatka T;;N;Zadanie: T1;a & "
               "b <c>|"
               "4:08-03-2024;Termin G;Odbiór;T;Grupa zadań: G2|5:09-03-2024 "
               "09:30;1h;Spotkanie;Narada;N;Projekt: Alfa|"
               "6:10-03-2024;;Etap;N;Grupa zadań: G1";
        // A chosen task keeps itself and the note attached to it. Its project and group, and what
        // is attached to those, are left out.
        QTest::newRow("chosen task") << 20240301 << 20240331 << true << false << 111 << -1
                                     << "H|2:Alfa -> G1 -> T1;04-03-2024;Kowalski Jan (E1)|"
                                        "3:06-03-2024;Notatka T;;N;Zadanie: Alfa -> G1 -> T1;a & b <c>";
        // An end date of 0 does not mean "open end" here: no row fits and only the holder line
        // remains.
        QTest::newRow("from only") << 20240301 << 0 << true << false << -1 << -1 << "H";
        // Both ends belong to the range, so a note dated on the single day is found.
        QTest::newRow("range of one day") << 20240305 << 20240305 << true << false << -1 << -1
                                          << "H|3:05-03-2024;Notatka P;Telefon;N;Projekt: Alfa;nb";
        // Section numbers count from 0, so 1 switches off dsScheduler2. T2 is due on that day and
        // disappears, while the note of the same day stays.
        QTest::newRow("tasks box clear") << 20240306 << 20240306 << true << false << -1 << 1
                                         << "H|3:06-03-2024;Notatka T;;N;Zadanie: Alfa -> G1 -> T1;a & b <c>";
    }
    void scheduler()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, full);
        QFETCH(bool, hideBeta);
        QFETCH(int, element);
        QFETCH(int, clearSection);
        QFETCH(QString, text);
        m_options.pelnaNazwaElementuTerminu = full;
        TReportRun run;
        run.dateFrom = from;
        run.dateTo = to;
        run.elementKey = element;
        // The check is asked with the key of a project, group or task alike, which works because
        // their numbers do not overlap.
        if (hideBeta)
            run.inTree = [](int key) { return key != 2 && key != 21 && key != 211; };
        if (clearSection >= 0)
            run.schedulerSections[clearSection] = false;
        TDMRaporty dm(*m_db, m_options, *m_rights);
        QCOMPARE(build("rScheduler", schedulerXml(), run, &dm), text);
        // one statement per section asked for, however many rows
        QCOMPARE(dm.lastStatementCount(), clearSection >= 0 ? 5 : 6);
    }

    // The holder row ends once the sections the template uses were asked; sections it
    // leaves out do not keep it going.
    void schedulerHolder()
    {
        TReportRun run;
        run.dateFrom = 20240301;
        run.dateTo = 20240331;
        // dsItemsDetails belongs to the report object fItemsDetails, so for rScheduler this
        // template names a source that is not there.
        const QByteArray xml = "<report>" +
                               group("dsScheduler", "H[PAGE]", group("dsScheduler1", "1:[PROJECT]")) +
                               group("dsItemsDetails", "never") + "</report>";
        TDMRaporty dm(*m_db, m_options, *m_rights);
        // The holder prints once, with 1 from PAGE. Were it to go on until all six sections had
        // been asked, a template using one of them would never finish or would repeat "H".
        QCOMPARE(build("rScheduler",
                       "<report>" + group("dsScheduler", "H[PAGE]", group("dsScheduler1", "1:[PROJECT]")) +
                           "</report>",
                       run, &dm),
                 QStringLiteral("H1|1:Alfa|1:Beta"));
        // Only dsScheduler1 is in the template, so the other five sections cost no query.
        QCOMPARE(dm.lastStatementCount(), 1);
        // a source of another report object is not bound
        QCOMPARE(build("rScheduler", xml, run), QStringLiteral("<none>"));
    }

    // Unlike the scheduler, this report also prints the note marked "T" and has a section for
    // problems. The "notes" text ends with a bar, so it can be put in front of the rest or dropped
    // as a whole.
    void details_data()
    {
        QTest::addColumn<int>("clearSection");
        QTest::addColumn<QString>("text");
        const QString notes =
            "3:05-03-2024;Notatka P;N;Projekt: Alfa|3:06-03-2024;Notatka T;N;Zadanie: Alfa -> G1 -> T1|"
            "3:07-03-2024;Przeczytana;T;Grupa zadań: Alfa -> G1|";
        const QString rest = "4:08-03-2024;Termin G;T|5:09-03-2024;Spotkanie;N|6:10-03-2024;Etap;N|"
                             "7:01-03-2024;Awaria X;Awaria;Pilne;N;Zadanie: Beta -> H1 -> U1";
        QTest::newRow("all") << -1 << "D|" + notes + rest;
        // The inner sources are numbered from 3, but the switches from 0: switch 0 belongs to
        // dsItemsDetails3.
        QTest::newRow("notes box clear") << 0 << "D|" + rest;
    }
    void details()
    {
        QFETCH(int, clearSection);
        QFETCH(QString, text);
        TReportRun run; // no dates: every date counts
        if (clearSection >= 0)
            run.detailsSections[clearSection] = false;
        // Each section prints its own variables behind its own number, so a row landing in the
        // wrong section would be seen.
        const QByteArray xml =
            "<report>" +
            group("dsItemsDetails", "D",
                  group("dsItemsDetails3", "3:[NOTEDATE];[NOTESNAME];[NOTEDONE];[NOTEASSIGNED]") +
                      group("dsItemsDetails4", "4:[TERMDATE];[TERMSNAME];[TERMDONE]") +
                      group("dsItemsDetails5", "5:[MEETINGDATE];[MEETSNAME];[MEETDONE]") +
                      group("dsItemsDetails6", "6:[MILESTONETERM];[MILESTONE];[PROGRESSDONE]") +
                      group("dsItemsDetails7", "7:[PROBLEMREPORT];[PROBLEMSNAME];[PROBLEMTYPE];["
                                               "PROBLEMPRIORITY];[PROBLEMDONE];[PROBLEMASSIGNED]")) +
            "</report>";
        QCOMPARE(build("fItemsDetails", xml, run), text);
    }

    // Members and task groups are siblings under a project, so the members with their total come
    // before the first group. Tasks are nested in groups and work records in tasks. The "PS:"
    // footer closes the members of one project and the "TS:" footer the employees of one task, so
    // each sum starts again with its parent row.
    static QByteArray projectsXml()
    {
        return report(
            group("dsProjects", "P:[NAME];[STATUS_O];[DEATHLINE]",
                  group("dsMembers", "M:[NAME_O];[RIGHTSGROUPS_O];[PRCPTIME]", {}, "PS:[PRCPSUMMARY]") +
                      group("dsMTasks", "G:[MNAME];[MSTATUS_O]",
                            group("dsTasks", "T:[TNAME];[TIDEMPLOYEE];[TDEATHLINE]",
                                  group("dsRcp", "R:[RCPEMPLOYEE];[RCPTIME]", {}, "TS:[TRCPSUMMARY]")))));
    }

    void projects_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<bool>("hideT2");
        QTest::addColumn<QString>("text");
        // Kowalski worked 2h 00m on T1 and 0h 30m on T2, which makes 2h 30m. Nowak's open record
        // on T1 runs from 09:00 to the fixed 14:30, which makes 5h 30m, and her record on T3 adds
        // nothing. Together that is 8h 00m. The members come out by name, although E2 was inserted
        // first.
        const QString alfaMembers = "P:Alfa;Aktywna;10-03-2024|M:Kowalski Jan (E1);Pełne;2h 30m|"
                                    "M:Nowak Anna (E2);Pełne;5h 30m|PS:8h 00m|";
        // The records are gathered per employee within the task: 2h 00m + 5h 30m = 7h 30m.
        const QString g1 = "G:G1;Aktywna|T:T1;Kowalski Jan (E1);04-03-2024|R:Kowalski Jan (E1);2h 00m|"
                           "R:Nowak Anna (E2);5h 30m|TS:7h 30m|";
        // The time belongs to whoever recorded it: T2 is assigned to Nowak, but the half hour on
        // it is Kowalski's.
        const QString t2 = "T:T2;Nowak Anna (E2);06-03-2024|R:Kowalski Jan (E1);0h 30m|TS:0h 30m|";
        // The record on T3 starts on 20240231, which is no calendar day, and counts as 0h 00m, yet
        // its line and sum are printed. T4 and T5 have no records and so no such lines. E9 is not
        // in EMPLOYEES, so the bare key is printed in place of a name.
        const QString g2 = "G:G2;W przygotowaniu|T:T3;;|R:Nowak Anna (E2);0h 00m|TS:0h 00m|T:T4;;31-02-2024|"
                           "T:T5;E9;01-01-2024";
        const QString beta = "P:Beta;Aktywna;20-03-2024|M:Kowalski Jan (E1);;1h 00m|PS:1h 00m|G:H1;Aktywna|"
                             "T:U1;Kowalski Jan (E1);01-03-2024|R:Kowalski Jan (E1);1h 00m|TS:1h 00m";
        QTest::newRow("all") << -1 << false << alfaMembers + g1 + t2 + g2 + "|" + beta;
        QTest::newRow("chosen project") << 2 << false << beta;
        // Hiding T2 also takes its half hour out of the member's time: 2h 30m becomes 2h 00m and
        // the project's total falls from 8h 00m to 7h 30m.
        QTest::newRow("T2 not in the tree")
            << 1 << true
            << "P:Alfa;Aktywna;10-03-2024|M:Kowalski Jan (E1);Pełne;2h 00m|M:Nowak Anna (E2);Pełne;5h 30m|"
               "PS:7h 30m|" +
                   g1 + g2;
    }
    // Work time per member and per task from the calculator, each member and employee
    // added to the sums once; pages break per row only where the template says so.
    void projects()
    {
        QFETCH(int, element);
        QFETCH(bool, hideT2);
        QFETCH(QString, text);
        TReportRun run;
        run.elementKey = element;
        // Only T2's key is refused; its group and project stay in the tree.
        if (hideT2)
            run.inTree = [](int key) { return key != 112; };
        TDMRaporty dm(*m_db, m_options, *m_rights);
        QCOMPARE(build("rProjects", projectsXml(), run, &dm), text);
        QCOMPARE(m_messenger->texts(), QStringList());
        QCOMPARE(dm.lastStatementCount(), 6); // five levels and the calculator
    }

    // A value asked twice in a row adds once to the work-time sums.
    void projectSumsMarks()
    {
        TReportRun run;
        run.elementKey = 2;
        // Beta has a single record of one hour, so adding it twice would give 2h 00m in either
        // footer. This differs from the orders report, where asking NETTO twice does double the
        // sum.
        const QByteArray xml =
            report(group("dsProjects", "P:[NAME]",
                         group("dsMembers", "M:[PRCPTIME] [PRCPTIME]", {}, "PS:[PRCPSUMMARY]") +
                             group("dsMTasks", "G",
                                   group("dsTasks", "T",
                                         group("dsRcp", "R:[RCPTIME] [RCPTIME]", {}, "TS:[TRCPSUMMARY]")))));
        QCOMPARE(build("rProjects", xml, run),
                 QStringLiteral("P:Beta|M:1h 00m 1h 00m|PS:1h 00m|G|T|R:1h 00m 1h 00m|TS:1h 00m"));
    }

    // The statements of a run do not grow with the tasks.
    void statementsIndependentOfTasks()
    {
        TReportRun run;
        TDMRaporty dm(*m_db, m_options, *m_rights);
        // The first run gives the count to compare with, and must succeed for that count to mean
        // anything.
        QVERIFY(build("rProjects", projectsXml(), run, &dm) != u"<none>");
        const int before = dm.lastStatementCount();
        QStringList more;
        // Forty more tasks in group G2, with keys 5000 to 5039. The single arg() fills both places
        // marked %1, so the key and the name agree.
        for (int i = 0; i < 40; ++i)
            more
                << QStringLiteral(
                       "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (%1, 12, 1, "
                       "'X%1', 1)")
                       .arg(5000 + i);
        exec(more);
        const QString text = build("rProjects", projectsXml(), run, &dm);
        // Deleted before the checks, because a failing check returns at once and would leave the
        // tasks to the tests that follow.
        exec({"DELETE FROM TASKS WHERE IDTASK>=5000"});
        // Finding the last of the new tasks shows that they were really printed, so an unchanged
        // count is not due to rows being skipped.
        QVERIFY(text.contains(QStringLiteral("T:X5039")));
        QCOMPARE(dm.lastStatementCount(), before);
    }

    // The element kind says what the key refers to: 0 a project, 1 a task group, 2 a task.
    void workTime_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hideT2");
        QTest::addColumn<QString>("text");
        // The records come in order of their start and add up to 1h 00m + 2h 00m + 0h 30m = 3h
        // 30m. The template asks HHMM twice in a row, so the sum also shows that each record is
        // added once.
        const QString e1 =
            "E:Kowalski Jan;Dział A|R:01-03-2024 08:00-01-03-2024 09:00;Beta/H1/U1;1h 00m 1h 00m|"
            "R:04-03-2024 08:00-04-03-2024 10:00;Alfa/G1/T1;2h 00m 2h 00m|"
            "R:04-03-2024 10:00-04-03-2024 10:30;Alfa/G1/T2;0h 30m 0h 30m|S:3h 30m|";
        // the unfinished record counts up to the clock's now; the one of 31-02 starts
        // before the range
        const QString e2 =
            "E:Nowak Anna;Dział A|R:05-03-2024 09:00-   :  ;Alfa/G1/T1;5h 30m 5h 30m|S:5h 30m|";
        // Wolna has no records: her own line is printed, but neither a record nor a sum follows.
        QTest::newRow("all") << "" << -1 << 0 << false << e1 + e2 + "E:Wolna Ewa;|01-03-2024-06-03-2024";
        QTest::newRow("chosen employee, project")
            << "E1" << 1 << 0 << false
            << "E:Kowalski Jan;Dział A|R:04-03-2024 08:00-04-03-2024 10:00;Alfa/G1/T1;2h 00m 2h 00m|"
               "R:04-03-2024 10:00-04-03-2024 10:30;Alfa/G1/T2;0h 30m 0h 30m|S:2h 30m|01-03-2024-06-03-2024";
        // Group G1 holds T1 and T2. With T2 refused by the tree check, its half hour is gone from
        // both the lines and the sum.
        QTest::newRow("group, T2 not in the tree")
            << "E1" << 11 << 1 << true
            << "E:Kowalski Jan;Dział A|R:04-03-2024 08:00-04-03-2024 10:00;Alfa/G1/T1;2h 00m 2h 00m|S:2h 00m|"
               "01-03-2024-06-03-2024";
        QTest::newRow("task")
            << "E1" << 211 << 2 << false
            << "E:Kowalski Jan;Dział A|R:01-03-2024 08:00-01-03-2024 09:00;Beta/H1/U1;1h 00m 1h 00m|"
               "S:1h 00m|01-03-2024-06-03-2024";
    }
    void workTime()
    {
        QFETCH(QString, employee);
        QFETCH(int, element);
        QFETCH(int, kind);
        QFETCH(bool, hideT2);
        QFETCH(QString, text);
        TReportRun run;
        // The range runs to 6 March, past the fixed "now", and the summary prints both ends
        // through DTOD and DTDO.
        run.dateFrom = 20240301;
        run.dateTo = 20240306;
        run.employee = employee;
        run.elementKey = element;
        run.elementKind = kind;
        if (hideT2)
            run.inTree = [](int key) { return key != 112; };
        const QByteArray xml = report(
            group("dsEmployees", "E:[SURNAME];[UNIT]",
                  group("dsRepRcp",
                        "R:[DATESTART] [TIMESTART]-[DATEEND] [TIMEEND];[PNAME]/[MNAME]/[TNAME];[HHMM] [HHMM]",
                        {}, "S:[SUMMARY]")),
            "[DTOD]-[DTDO]");
        TDMRaporty dm(*m_db, m_options, *m_rights);
        QCOMPARE(build("fRepRcp", xml, run, &dm), text);
        // One statement for the employees and one for their records, whether one person or three
        // are printed.
        QCOMPARE(dm.lastStatementCount(), 2);
    }

    // In the overdue list T4 comes before T1 because 20240231 is the smaller number. T2 is due
    // only on 6 March, T3 has no deadline, T5 is finished and U1 belongs to the archived Beta, so
    // none of them is listed. The team list is sorted by name, although E2 was put into the team
    // first.
    void lists_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("team")
            << "rTeamMembers"
            << "dsTeamMembers"
            << "[TEAM]: [IDEMPLOYEE];[SURNAME];[UNIT];[EMAIL];[PHONE];[NIP]"
            << "Zespół 1: E1;Kowalski Jan;Dział A;jan@x.pl;111;123|Zespół 1: E2;Nowak Anna;Dział A;;;";
        // Kowalski and Nowak both have active tasks, which leaves Wolna. DATEFROM repeats the
        // start date given to the run.
        QTest::newRow("free") << "fFreeEmployees"
                              << "dsFreeEmployees"
                              << "[EMPLOYEE];[UNIT_O];[DATEFROM]"
                              << "Wolna Ewa (E3);;01-03-2024";
        // T4's deadline 31-02 is no day, yet it is a number not later than today
        QTest::newRow("overdue")
            << "fOldTasks"
            << "dsOldTasks"
            << "[PNAME]/[MNAME]/[NAME];[EMPLOYEE];[STARTNOTIFY];[DEATHLINE];[DESCRIPTION]"
            << "Alfa/G2/T4;;;31-02-2024;|Alfa/G1/T1;Kowalski Jan (E1);01-02-2024;04-03-2024;d1";
        // a null and an empty employee both count; E9 is no person but T5 is finished
        QTest::newRow("not assigned") << "fNotAssigned"
                                      << "dsNotAssigned"
                                      << "[PNAME]/[MNAME]/[NAME];[EMPLOYEE];[DEATHLINE]"
                                      << "Alfa/G2/T3;;|Alfa/G2/T4;;31-02-2024";
    }
    void lists()
    {
        QFETCH(QString, object);
        QFETCH(QString, source);
        QFETCH(QString, line);
        QFETCH(QString, text);
        // The fields are filled for all four objects at once, so each data row needs only its
        // object, source, line and text.
        TReportRun run;
        run.team = 701;
        run.teamName = QStringLiteral("Zespół 1");
        run.dateFrom = 20240301;
        TDMRaporty dm(*m_db, m_options, *m_rights);
        QCOMPARE(build(object, report(group(source, line)), run, &dm), text);
        QCOMPARE(dm.lastStatementCount(), 1);
    }

    void unassignedNotLeftOut()
    {
        // T6 is unfinished and assigned to E9, who is not in EMPLOYEES. A task given to a person
        // who does not exist has to be listed as not assigned.
        exec({"INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) VALUES "
              "(124, 12, 1, 'T6', 2, 'E9')"});
        const QString text = build("fNotAssigned", report(group("dsNotAssigned", "[NAME]")));
        // Taken out before the comparison, so a failure does not leave T6 behind for later tests.
        exec({"DELETE FROM TASKS WHERE IDTASK=124"});
        QCOMPARE(text, QStringLiteral("T3|T4|T6"));
    }

    // PAGE counts the pages of the whole run: the details' firsts do not restart it; the
    // laid-out document keeps its sums however often it is painted or saved.
    void pagesAndPaintedSums()
    {
        TReportRun run;
        // Written by hand because group() has no way to set newpage, which here puts each project
        // on a page of its own. The member rows and their footer stay on the page of their
        // project.
        const QByteArray xml =
            "<report><data source=\"dsProjects\" newpage=\"true\"><band height=\"5\"><text x=\"0\" y=\"0\" "
            "w=\"190\" h=\"5\">[NAME]</text></band>" +
            group("dsMembers", "[NAME_O] [PRCPTIME]", {}, "[PRCPSUMMARY]") +
            "</data><pagefooter height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">Strona "
            "[PAGE]</text></pagefooter></report>";
        const QString path = m_env->root() + QStringLiteral("/p.frf");
        WriteAll(path, xml);
        TDMRaporty dm(*m_db, m_options, *m_rights);
        // Build() is called directly, not through build(), because the document itself is needed
        // for saving and for reading its pages again.
        const auto doc = dm.Build(QStringLiteral("rProjects"), path, run);
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 2);
        // Kept so that the text can be compared after saving. The sums are part of the laid-out
        // text, 2h 30m + 5h 30m = 8h 00m, and painting the pages into the PDF must not add to them
        // again.
        const QString first = doc->pageText(0, QStringLiteral("|"));
        QCOMPARE(first,
                 QStringLiteral("Alfa|Kowalski Jan (E1) 2h 30m|Nowak Anna (E2) 5h 30m|8h 00m|Strona 1"));
        QCOMPARE(doc->pageText(1, QStringLiteral("|")),
                 QStringLiteral("Beta|Kowalski Jan (E1) 1h 00m|1h 00m|Strona 2"));
        QString error;
        QVERIFY2(doc->savePdf(m_env->root() + QStringLiteral("/p.pdf"), &error), qPrintable(error));
        QCOMPARE(doc->pageText(0, QStringLiteral("|")), first);
    }

    // A query that fails is reported under its site code and gives no document.
    void databaseError_data()
    {
        // Each case renames a column that one query reads, so that query fails while those of its
        // parent sources still work. The template holds just the failing source and its parents,
        // and the code is the one expected in the error log for that query.
        QTest::addColumn<QString>("object");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("drop"); // an ALTER TABLE that breaks the query
        QTest::addColumn<QString>("code");
        QTest::newRow("members") << "rProjects"
                                 << report(group("dsProjects", "[NAME]", group("dsMembers", "[NAME_O]")))
                                 << "PROJMEMBERS ALTER COLUMN IDDICRIGHTSGROUPS TO X"
                                 << "791727";
        QTest::newRow("work records")
            << "fRepRcp" << report(group("dsEmployees", "[SURNAME]", group("dsRepRcp", "[HHMM]")))
            << "RCP ALTER COLUMN TIMEEND TO X"
            << "731920";
        QTest::newRow("problems") << "fItemsDetails"
                                  << report(group("dsItemsDetails", "H",
                                                  group("dsItemsDetails7", "[PROBLEMSNAME]")))
                                  << "PROBLEMREPORTS ALTER COLUMN SOLVED TO X"
                                  << "112043";
        QTest::newRow("milestones") << "rScheduler"
                                    << report(group("dsScheduler", "H", group("dsScheduler6", "[MILESTONE]")))
                                    << "PROGRESSREPORTS ALTER COLUMN REACHED TO X"
                                    << "812110";
    }
    void databaseError()
    {
        QFETCH(QString, object);
        QFETCH(QByteArray, xml);
        QFETCH(QString, drop);
        QFETCH(QString, code);
        // The renamed column would spoil the shared database for the other tests, so each case
        // gets its own. The database, the connection and the module are declared in this order so
        // that they are destroyed in reverse, the module first.
        TestDatabase broken;
        QVERIFY2(broken.ok(), qPrintable(broken.error()));
        QString err;
        QVERIFY2(broken.exec({QStringLiteral("ALTER TABLE ") + drop}, &err), qPrintable(err));
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(broken.location(), broken.user(), broken.password()));
        TDMRaporty dm(db, m_options, *m_rights);
        const QString path = m_env->root() + QStringLiteral("/e.frf");
        WriteAll(path, xml);
        TReportRun run;
        run.dateFrom = 20240301;
        run.dateTo = 20240331;
        QVERIFY(!dm.Build(object, path, run));
        // The user sees one message for the failed run, not one for each row or section.
        QCOMPARE(m_messenger->calls.size(), 1);
        QCOMPARE(m_messenger->calls[0].caption, QStringLiteral("Błąd bazy danych"));
        // The four codes differ, so an entry left in the log by an earlier case cannot satisfy
        // this check.
        QVERIFY(ReadAll(ErrorLogPath()).contains(code.toUtf8()));
    }

    void missingTemplate()
    {
        TDMRaporty dm(*m_db, m_options, *m_rights);
        TReportRun run;
        // No test writes this file, so reading the template fails before there is anything to lay
        // out. The message has to name the full path.
        const QString path = m_env->root() + QStringLiteral("/none.frf");
        QVERIFY(!dm.Build(QStringLiteral("fTodo"), path, run));
        QCOMPARE(m_messenger->texts(),
                 QStringList{QStringLiteral("Nie można wczytać szablonu raportu: ") + path});
    }

    // Every shipped template lays out against its object without a message.
    void shippedTemplates_data()
    {
        // fOrders and rProjects stand here twice because each has two templates.
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("file");
        QTest::newRow("todo") << "fTodo"
                              << "todo.frf";
        QTest::newRow("employee tasks") << "fEmployeeTasks"
                                        << "employeetasks.frf";
        QTest::newRow("orders") << "fOrders"
                                << "orders.frf";
        QTest::newRow("order") << "fOrders"
                               << "order.frf";
        QTest::newRow("reservations") << "fReservations"
                                      << "reservations.frf";
        QTest::newRow("scheduler") << "rScheduler"
                                   << "scheduler.frf";
        QTest::newRow("details") << "fItemsDetails"
                                 << "itemsdetails.frf";
        QTest::newRow("projects") << "rProjects"
                                  << "projects.frf";
        QTest::newRow("projects time") << "rProjects"
                                       << "projectstime.frf";
        QTest::newRow("work time") << "fRepRcp"
                                   << "rcp.frf";
        QTest::newRow("personnel") << "rEmployees"
                                   << "employees.frf";
        QTest::newRow("team") << "rTeamMembers"
                              << "teammembers.frf";
        QTest::newRow("free") << "fFreeEmployees"
                              << "freeemployees.frf";
        QTest::newRow("overdue") << "fOldTasks"
                                 << "oldtasks.frf";
        QTest::newRow("not assigned") << "fNotAssigned"
                                      << "notassigned.frf";
    }
    void shippedTemplates()
    {
        QFETCH(QString, object);
        QFETCH(QString, file);
        // A single row of blank cells, with more columns than the grids in the tests above, serves
        // the reports that read from a grid. What is checked is that the template and its object
        // fit together, not the values.
        QStandardItemModel grid(1, 12);
        // Filled with everything the various objects may ask for, so one run description serves
        // all templates.
        TReportRun run;
        run.grid = &grid;
        run.employee = QStringLiteral("E1");
        run.dateFrom = 20240301;
        run.dateTo = 20240331;
        run.team = 701;
        TDMRaporty dm(*m_db, m_options, *m_rights);
        const auto doc = dm.Build(object, TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, run);
        QVERIFY(doc);
        QVERIFY(doc->pageCount() >= 1);
        // The first page must carry the object's title. Both order templates and projectstime.frf
        // are exempt from this.
        QVERIFY(doc->pageText(0).contains(TDMRaporty::Title(object)) || object == u"fOrders" ||
                file == u"projectstime.frf");
        // An empty list of messages shows that the template was read and the queries ran without
        // an error being reported.
        QCOMPARE(m_messenger->texts(), QStringList());
    }

    // A schedule term's "T" means that the term is active, and the two reports that
    // print it say so.
    void termMarkSaysActive_data()
    {
        // The same term is printed by two report objects, each with its own template, so both
        // wordings are checked.
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("file");
        QTest::newRow("scheduler") << "rScheduler"
                                   << "scheduler.frf";
        QTest::newRow("details") << "fItemsDetails"
                                 << "itemsdetails.frf";
    }
    void termMarkSaysActive()
    {
        QFETCH(QString, object);
        QFETCH(QString, file);
        QStandardItemModel grid(1, 12);
        TReportRun run;
        run.grid = &grid;
        // The term "Termin G" is dated 20240308 and marked "T", so this range brings it into both
        // reports.
        run.dateFrom = 20240301;
        run.dateTo = 20240331;
        TDMRaporty dm(*m_db, m_options, *m_rights);
        const auto doc = dm.Build(object, TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, run);
        QVERIFY(doc);
        QString text;
        // The term may fall on a later page, so the text of the whole document is gathered first.
        for (int p = 0; p < doc->pageCount(); ++p)
            text += doc->pageText(p);
        QVERIFY2(text.contains("Termin G") && text.contains("Aktywny: T"), qPrintable(text));
        // The word must not appear anywhere in the document, so no other section of these two
        // templates may use it either.
        QVERIFY(!text.contains("Wykonany"));
    }
};

// As the class is defined in this .cpp file, the generated moc code is included below it.
QTEST_MAIN(TestReportsData)
#include "tst_reportsdata.moc"
