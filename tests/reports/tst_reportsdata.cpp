// The report data module on a small real database with the clock fixed: what each
// report object's variables print, row by row, through small templates of one line
// per row; tree-checked skipping, the holder sections, the sums and their marks.
#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "DateUtils.h"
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
    QByteArray xml = "<data source=\"" + source.toUtf8() +
                     "\"><band height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">" +
                     line.toHtmlEscaped().toUtf8() + "</text></band>" + children;
    if (!footer.isEmpty())
        xml += "<footer height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">" +
               footer.toHtmlEscaped().toUtf8() + "</text></footer>";
    return xml + "</data>";
}

QByteArray report(const QByteArray& body, const QString& summary = {})
{
    QByteArray xml = "<report>" + body;
    if (!summary.isEmpty())
        xml += "<summary height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">" +
               summary.toHtmlEscaped().toUtf8() + "</text></summary>";
    return xml + "</report>";
}
} // namespace

class TestReportsData : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    TUserRightsFactory* m_rights = nullptr;
    ProgramOptions m_options;
    ScriptedMessenger* m_messenger = nullptr;

    void exec(const QStringList& sql)
    {
        QString err;
        QVERIFY2(m_tdb->exec(sql, &err), qPrintable(err));
    }

    // Lays out the object with the template xml; the pages' text, lines joined by "|".
    QString build(const QString& object, const QByteArray& xml, const TReportRun& run = TReportRun(),
                  TDMRaporty* module = nullptr)
    {
        const QString path = m_env->root() + QStringLiteral("/t.frf");
        WriteAll(path, xml);
        TDMRaporty own(*m_db, m_options, *m_rights);
        TDMRaporty& dm = module ? *module : own;
        const auto doc = dm.Build(object, path, run);
        if (!doc)
            return QStringLiteral("<none>");
        QStringList pages;
        for (int p = 0; p < doc->pageCount(); ++p)
            pages << doc->pageText(p, QStringLiteral("|"));
        return pages.join(QStringLiteral("||"));
    }

private slots:
    void initTestCase()
    {
        SetDateSeparator(u'-');
        m_env = new TestEnv;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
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
        });
    }
    void cleanupTestCase()
    {
        delete m_tdb;
        delete m_env;
    }
    void init()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        m_options = ProgramOptions();
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        m_rights = new TUserRightsFactory(*m_db);
        m_rights->LoadGlobalParams();
        m_messenger = new ScriptedMessenger;
    }
    void cleanup()
    {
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
        QStandardItemModel grid(0, 7);
        TReportRun run;
        run.grid = &grid;
        QCOMPARE(build("fTodo", report({}, "[COMPANY]|[REPORTDATE][UNKNOWNNAME]"), run), text);
    }

    void todoGrid()
    {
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
        run.employeeDisplayName = QStringLiteral("Kowalski Jan (E1)");
        run.overdueOnly = overdue;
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
        exec({"DELETE FROM ORDERS",
              "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, IDDICORDER, NETTO, VAT, BRUTTO) VALUES "
              "(1, 'ZL/1', 20240301, 1001, 100.50, 23.12, 123.62)",
              "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NETTO, VAT, BRUTTO) VALUES "
              "(2, 'ZL\"2', 0, 10, 0, 10)"});
        TDataSet ds(&m_db->DataBase, &m_db->FBTransaction, QStringLiteral("DBFOrders"));
        ds.setSQLText(QStringLiteral("SELECT O.*, D.DESCRIPTION AS ORDER_O FROM ORDERS O LEFT OUTER JOIN "
                                     "DICTIONARY D ON D.IDDICTIONARY=O.IDDICORDER ORDER BY O.IDORDER"));
        TmyDataBase::AttachDisplayConversions(ds);
        ds.Open();
        // the grid shows fewer columns than the report prints
        TGridColumnsModel grid(&ds, {{QStringLiteral("NUMBER"), QStringLiteral("Numer")}});
        TReportRun run;
        run.grid = &grid;
        TDMRaporty dm(*m_db, m_options, *m_rights);
        const QByteArray xml = report(group("dsOrders", line), "[SNETTO]/[SVAT]/[SBRUTTO]");
        QCOMPARE(build("fOrders", xml, run, &dm), text);
        QCOMPARE(build("fOrders", xml, run, &dm), text); // a second run starts from 0
    }

    void reservations()
    {
        QStandardItemModel grid(0, 8);
        QList<QStandardItem*> items;
        for (const QString& t :
             {"Sala", "05-03-2024", "10:00", "05-03-2024", "12:00", "Kowalski Jan", "opis", "inne"})
            items << new QStandardItem(t);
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
        run.employee = employee;
        QCOMPARE(build("rEmployees",
                       report(group("dsEmployees", "[IDEMPLOYEE];[SURNAME];[UNIT];[EMAIL];[PHONE];[NIP]")),
                       run),
                 text);
    }

    void missingTemplate()
    {
        TDMRaporty dm(*m_db, m_options, *m_rights);
        TReportRun run;
        const QString path = m_env->root() + QStringLiteral("/none.frf");
        QVERIFY(!dm.Build(QStringLiteral("fTodo"), path, run));
        QCOMPARE(m_messenger->texts(),
                 QStringList{QStringLiteral("Nie można wczytać szablonu raportu: ") + path});
    }

    // Every shipped template lays out against its object without a message.
    void shippedTemplates_data()
    {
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
    }
    void shippedTemplates()
    {
        QFETCH(QString, object);
        QFETCH(QString, file);
        QStandardItemModel grid(1, 12);
        TReportRun run;
        run.grid = &grid;
        run.employee = QStringLiteral("E1");
        TDMRaporty dm(*m_db, m_options, *m_rights);
        const auto doc = dm.Build(object, TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, run);
        QVERIFY(doc);
        QVERIFY(doc->pageCount() >= 1);
        QVERIFY(doc->pageText(0).contains(TDMRaporty::Title(object)) || object == u"fOrders");
        QCOMPARE(m_messenger->texts(), QStringList());
    }
};

QTEST_MAIN(TestReportsData)
#include "tst_reportsdata.moc"
