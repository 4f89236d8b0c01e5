/*
 * Checks the texts, sums and templates from which printed reports are made. The helper functions
 * are compared with literal strings under a fixed clock and date separator, which are set again
 * before each test. BuildReport is tried with a good call and two failing ones, whose messages a
 * scripted messenger collects. The last test takes each template through the whole path: load the
 * file, attach one-row sources, answer the value callback, run, then read the text of the finished
 * page.
 */
#include "Clock.h"
#include "DateUtils.h"
#include "ReportEngine.h"
#include "ReportValues.h"
#include "ScriptedMessenger.h"
#include "TestEnv.h"

#include <QDir>
#include <QTest>

using namespace reports;

class TestReportValues : public QObject
{
    Q_OBJECT

private slots:
    // Both settings outlive a single test, so they are made afresh before each one. The fixed day
    // 2024-03-05 with '-' is what turns ReportDateText(true) into "05-03-2024"; cleanup puts back
    // the clock but leaves the separator.
    void init()
    {
        SetDateSeparator(u'-');
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    }
    void cleanup() { Clock::reset(); }

    // The rows pin down how the parts are joined. "Firma" is followed by ", ", while an empty, a
    // blank and a one-letter name are not, so "A" and "123" meet as "A123".
    void company_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("all parts") << true << "Firma"
                                   << "123"
                                   << "Długa 1"
                                   << "Firma, 123, Długa 1";
        // The flag wins over the content: three filled parts still give an empty text.
        QTest::newRow("off") << false << "Firma"
                             << "123"
                             << "Długa 1"
                             << "";
        QTest::newRow("no name") << true << ""
                                 << "123"
                                 << "Długa 1"
                                 << "123, Długa 1";
        // The two spaces are kept in the result, yet they earn no comma, so a blank name is
        // neither trimmed away nor treated like "Firma".
        QTest::newRow("blank name") << true << "  "
                                    << "123"
                                    << "Długa 1"
                                    << "  123, Długa 1";
        QTest::newRow("one letter name") << true << "A"
                                         << "123"
                                         << "Długa 1"
                                         << "A123, Długa 1";
        // An empty number keeps its own separator, which leaves ", , " between name and address.
        QTest::newRow("no tax number") << true << "Firma"
                                       << ""
                                       << "Długa 1"
                                       << "Firma, , Długa 1";
        // With no part filled the text must be empty, without a stray comma from the number.
        QTest::newRow("nothing") << true << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void company()
    {
        QFETCH(bool, on);
        QFETCH(QString, name);
        QFETCH(QString, nip);
        QFETCH(QString, address);
        QFETCH(QString, text);
        QCOMPARE(CompanyText(on, name, nip, address), text);
    }

    // Amounts get two decimals and a point, with no grouping of thousands. For ElementDisplayName
    // the number picks the depth and the last flag asks for the path, so depth 2 gives "P -> G ->
    // T" with it and "T" without.
    void texts()
    {
        QCOMPARE(ReportDateText(true), QStringLiteral("05-03-2024"));
        QCOMPARE(ReportDateText(false), QString());
        QCOMPARE(AmountText(1234.5), QStringLiteral("1234.50"));
        QCOMPARE(AmountText(0), QStringLiteral("0.00"));
        QCOMPARE(ElementDisplayName(2, "P", "G", "T", true), QStringLiteral("P -> G -> T"));
        QCOMPARE(ElementDisplayName(2, "P", "G", "T", false), QStringLiteral("T"));
        // At depth 1 the path ends with the second name, so the empty third one adds no trailing
        // arrow.
        QCOMPARE(ElementDisplayName(1, "P", "G", "", true), QStringLiteral("P -> G"));
        QCOMPARE(AssignedText(0, "P"), QStringLiteral("Projekt: P"));
        QCOMPARE(AssignedText(1, "P -> G"), QStringLiteral("Grupa zadań: P -> G"));
        QCOMPARE(AssignedText(2, "T"), QStringLiteral("Zadanie: T"));
        // Stored dates that are no real dates never break a conversion.
        QCOMPARE(DateCodeToText(20240231).size(), 10);
        // Zero means no date and gives an empty text. For 31 February above just the length of ten
        // characters is fixed, not which day comes out.
        QCOMPARE(DateCodeToText(0), QString());
    }

    // A value is skipped when its key equals the key added just before it. Here 60 counts once,
    // then 5, then 10 because "2" came in between: 60 + 5 + 10 = 75.
    void markedSum()
    {
        MarkedSum sum;
        sum.add("1", 60);
        sum.add("1", 60); // the same member asked again
        sum.add("2", 5);
        sum.add("1", 10); // another row of member 1 after member 2
        QCOMPARE(sum.total(), 75);
        // The last key before this was "1" and the next one is "1" again. The 7 is still counted,
        // so reset must forget the key as well as the sum.
        sum.reset();
        sum.add("1", 7);
        QCOMPARE(sum.total(), 7);
    }

    void buildReportFailures()
    {
        // The messenger is not handed to BuildReport, yet the messages arrive in it, so it has to
        // exist before the first call.
        ScriptedMessenger messenger;
        ReportListSource one(1);
        const QString path = TestEnv::sourceDir() + QStringLiteral("/raporty/teammembers.frf");
        auto doc =
            BuildReport(path, QStringLiteral("Członkowie zespołu"), {{QStringLiteral("dsTeamMembers"), &one}},
                        [](const QString&) { return QString(); });
        QVERIFY(doc);
        QCOMPARE(doc->title, QStringLiteral("Członkowie zespołu"));
        // Success must be silent. This also makes the count of 2 further down belong to the two
        // failing calls alone.
        QVERIFY(messenger.calls.isEmpty());

        // The template file exists here, but without dsTeamMembers the result is null, with the
        // same message as for a file that can't be found.
        QVERIFY(!BuildReport(path, QString(), {}, {})); // its source is not given
        const QString missing = TestEnv::sourceDir() + QStringLiteral("/raporty/brak.frf");
        QVERIFY(!BuildReport(missing, QString(), {}, {}));
        QCOMPARE(messenger.calls.size(), 2);
        QCOMPARE(messenger.calls[0].text, QStringLiteral("Nie można wczytać szablonu raportu: ") + path);
        QCOMPARE(messenger.calls[1].text, QStringLiteral("Nie można wczytać szablonu raportu: ") + missing);
    }

    // Every template beside the program loads and lays out with one row in each of
    // its sources: the firm, the date and the title on top, "Strona 1" at the foot.
    void templates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("sources");
        // The names stand in the order in which the template reports them, because the test
        // compares whole lists; swapping two names fails the row.
        const QString s = QStringLiteral("dsScheduler,dsScheduler1,dsScheduler2,dsScheduler3,dsScheduler4,"
                                         "dsScheduler5,dsScheduler6");
        const QString d = QStringLiteral("dsItemsDetails,dsItemsDetails3,dsItemsDetails4,dsItemsDetails5,"
                                         "dsItemsDetails6,dsItemsDetails7");
        const QString p = QStringLiteral("dsProjects,dsMembers,dsMTasks,dsTasks,dsRcp");
        const QList<std::pair<const char*, QString>> rows = {
            {"scheduler", s},
            {"itemsdetails", d},
            {"teammembers", "dsTeamMembers"},
            {"rcp", "dsEmployees,dsRepRcp"},
            {"employees", "dsEmployees"},
            {"freeemployees", "dsFreeEmployees"},
            {"projects", p},
            {"projectstime", p},
            {"oldtasks", "dsOldTasks"},
            {"notassigned", "dsNotAssigned"},
            {"orders", "dsOrders"},
            {"order", "dsOrders"},
            {"reservations", "dsReservations"},
            {"todo", "dsTodo"},
            {"employeetasks", "dsEmployeeTasks"},
        };
        // The row name is also the file name: "rcp" becomes "rcp.frf" with the sources dsEmployees
        // and dsRepRcp.
        for (const auto& [name, sources] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) + QStringLiteral(".frf") << sources.split(u',');
    }

    void templates()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, sources);
        Report report;
        QString error;
        QVERIFY2(report.load(TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, &error),
                 qPrintable(error));
        QCOMPARE(report.reportTemplate()->sourceNames(), sources);
        // The report is given raw pointers, so this list has to keep the sources alive until run
        // has finished.
        QList<std::shared_ptr<ReportListSource>> lists;
        for (const QString& name : sources) {
            lists.append(std::make_shared<ReportListSource>(1));
            report.setSource(name, lists.last().get());
        }
        QStringList asked;
        // Each value is answered with its own name in angle brackets, so the page text shows which
        // value was printed where. The list of asked names is checked at the end.
        report.setValues([&](const QString& name) {
            asked.append(name);
            return QStringLiteral("<%1>").arg(name);
        });
        auto doc = report.run(&error);
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->pageCount(), 1);
        const QStringList lines = doc->pageText(0).split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("<COMPANY>"));
        QCOMPARE(lines.value(1), QStringLiteral("<REPORTDATE>"));
        QCOMPARE(lines.last(), QStringLiteral("Strona 1"));
        // The page number is printed at the foot without going through the callback, so PAGE must
        // not turn up among the asked names.
        QVERIFY(!asked.contains(QStringLiteral("PAGE")));
        // Each amount of an order is asked once a row, so the sums stay true.
        QVERIFY(asked.count(QStringLiteral("NETTO")) <= 1);
    }
};

QTEST_MAIN(TestReportValues)
#include "tst_reportvalues.moc"
