// The benchmarks' office generator: the rows it promises, their links, and the cache.
#include "BenchOffice.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace BenchOffice;

// Generates one tiny office database in initTestCase and lets the later tests examine that same
// file. The expected numbers come mostly from a Shape of the same scale, so the generator is
// measured against its own promises by plain SQL counts. Tests that would take keys from the
// database work on a copy, and the last one asks for the office again to see that the cached file
// is handed back. Qt Test runs initTestCase first and skips the rest when it fails, so the others
// may rely on the file being there.
class TestBenchOffice : public QObject
{
    Q_OBJECT
private:
    TestEnv m_env;
    QTemporaryDir m_cache;
    QString m_file;
    // Has to be the scale that initTestCase generates, or the counts expected in rows_data no
    // longer fit the file.
    Shape m_shape = Shape::at(kTinyScale);

    // 64 bits wide because the rows also fetch keys with MIN and MAX, not only counts.
    qlonglong count(const QString& sql) const { return TestDatabase::scalarAt(m_file, sql).toLongLong(); }

private slots:
    void initTestCase()
    {
        // Set before Prepare is called, so the office lands in this test's own temporary folder;
        // cacheReused checks that it did.
        qputenv("PLENMARK_BENCH_CACHE", QFile::encodeName(m_cache.path()));
        QString error;
        m_file = Prepare(kTinyScale, &error);
        QVERIFY2(!m_file.isEmpty(), qPrintable(error));
    }

    void scales_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::newRow("tiny") << "tiny" << 1;
        QTest::newRow("full") << "full" << 100;
        QTest::newRow("number") << "25" << 25;
        QTest::newRow("largest") << "1000" << 1000;
        // -1 stands for a refused text. 0 and 1001 lie just outside the accepted range, whose ends
        // 1 and 1000 are tested above.
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("too large") << "1001" << -1;
        QTest::newRow("word") << "huge" << -1;
    }
    void scales()
    {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QCOMPARE(ParseScale(text), scale);
    }

    void fullShape()
    {
        // Only the numbers are computed here; no office of full size is generated, so the test
        // stays quick. The worker count is expected to sit exactly at its cap.
        const Shape s = Shape::at(kFullScale);
        QCOMPARE(s.projects, 2000);
        QCOMPARE(s.groups, 20000);
        QCOMPARE(s.tasks, 200000);
        QCOMPARE(s.notes, 100000);
        QCOMPARE(s.employees, 100000);
        QCOMPARE(s.workers, kMaxWorkers);
    }

    // What the header promises, counted in the generated database.
    void rows_data()
    {
        const Shape& s = m_shape;
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qlonglong>("expected");
        // The parameter type turns the int counts of the shape into qlonglong, which the
        // "expected" column needs: Qt Test accepts only values of exactly the column's type.
        const auto row = [](const char* name, const char* sql, qlonglong n) {
            QTest::newRow(name) << QString::fromUtf8(sql) << n;
        };
        row("employees", "SELECT COUNT(*) FROM EMPLOYEES", s.employees);
        row("projects", "SELECT COUNT(*) FROM PROJECTS", s.projects);
        row("groups", "SELECT COUNT(*) FROM MASTERTASKS", s.groups);
        row("tasks", "SELECT COUNT(*) FROM TASKS", s.tasks);
        row("notes", "SELECT COUNT(*) FROM NOTES", s.notes);
        row("terms", "SELECT COUNT(*) FROM SCHEDULER", s.terms);
        row("meetings", "SELECT COUNT(*) FROM MEETINGS", s.meetings);
        row("problems", "SELECT COUNT(*) FROM PROBLEMREPORTS", s.problems);
        row("milestones", "SELECT COUNT(*) FROM PROGRESSREPORTS", s.milestones);
        row("members", "SELECT COUNT(*) FROM PROJMEMBERS", s.members);
        row("intervals", "SELECT COUNT(*) FROM RCP", s.intervals);
        row("reservations", "SELECT COUNT(*) FROM RESERVATIONS", s.reservations);
        row("orders", "SELECT COUNT(*) FROM ORDERS", s.orders);
        row("to-do items", "SELECT COUNT(*) FROM TODO", s.todos);
        row("switches", "SELECT COUNT(*) FROM SYSTEMPARAMS WHERE ID STARTING WITH 'GLOBAL'", 19 + 9);
        // An index whose flag is null counts as active, hence the COALESCE to 0. None may be left
        // switched off in the finished file.
        row("inactive indexes", "SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$INDEX_INACTIVE, 0) <> 0",
            0);
        // key ranges
        row("first group key", "SELECT MIN(IDMASTERTASK) FROM MASTERTASKS", GroupKey(0));
        // Positions count from 0, so the last of the tasks is at tasks - 1.
        row("last task key", "SELECT MAX(IDTASK) FROM TASKS", TaskKey(s.tasks - 1));
        // This key is written out for the tiny scale and does not follow m_shape; change it along
        // with the scale.
        row("last employee", "SELECT COUNT(*) FROM EMPLOYEES WHERE IDEMPLOYEE = 'E0001000'", 1);
        // statuses a quarter each, at every level
        row("active tasks", "SELECT COUNT(*) FROM TASKS WHERE STATUS = 2", s.tasks / 4);
        row("finished groups", "SELECT COUNT(*) FROM MASTERTASKS WHERE STATUS = 3", s.groups / 4);
        row("projects in preparation", "SELECT COUNT(*) FROM PROJECTS WHERE STATUS = 1", s.projects / 4);
        // One task in ten has no employee: 20000 of 200000 at full scale. The join on employees
        // below expects the other nine tenths, 180000, because a null never matches.
        row("tasks without employee", "SELECT COUNT(*) FROM TASKS WHERE IDEMPLOYEE IS NULL", s.tasks / 10);
        // links: every reference names a row that exists and agrees with it
        row("task in its group's project",
            "SELECT COUNT(*) FROM TASKS T JOIN MASTERTASKS M ON M.IDMASTERTASK = T.IDMASTERTASK "
            "AND M.IDPROJECT = T.IDPROJECT",
            s.tasks);
        row("task employees exist",
            "SELECT COUNT(*) FROM TASKS T JOIN EMPLOYEES E ON E.IDEMPLOYEE = T.IDEMPLOYEE", s.tasks / 10 * 9);
        // IDPROJECT holds the key of whichever table ASSIGNEDTO selects: 0 a project, 1 a group, 2
        // a task. The count reaches the number of notes only if each of them finds its row.
        row("notes on existing elements",
            "SELECT COUNT(*) FROM NOTES N WHERE (N.ASSIGNEDTO = 0 AND EXISTS (SELECT 1 FROM PROJECTS P "
            "WHERE P.IDPROJECT = N.IDPROJECT)) OR (N.ASSIGNEDTO = 1 AND EXISTS (SELECT 1 FROM MASTERTASKS M "
            "WHERE M.IDMASTERTASK = N.IDPROJECT)) OR (N.ASSIGNEDTO = 2 AND EXISTS (SELECT 1 FROM TASKS T "
            "WHERE T.IDTASK = N.IDPROJECT))",
            s.notes);
        row("note types from their dictionary",
            "SELECT COUNT(*) FROM NOTES N JOIN DICTIONARY D ON D.IDDICTIONARY = N.IDDICNOTETYPE "
            "AND D.IDTYPE = 'NOTET'",
            s.notes);
        // Comparing the employee as well catches an interval booked on somebody else's task, which
        // a join on the task alone would let through.
        row("intervals on the worker's own task",
            "SELECT COUNT(*) FROM RCP R JOIN TASKS T ON T.IDTASK = R.IDTASK AND T.IDEMPLOYEE = R.IDEMPLOYEE",
            s.intervals);
        row("open intervals", "SELECT COUNT(*) FROM RCP WHERE DATEEND = 0", 0);
        // Date and time are joined into one number so that they compare as a moment: date 20240506
        // with time 930 gives 202405060930. The strict comparison lets one reservation start at
        // the very moment another ends.
        row("overlapping reservations",
            "SELECT COUNT(*) FROM RESERVATIONS A JOIN RESERVATIONS B ON B.IDDICSTUFF = A.IDDICSTUFF "
            "AND B.IDRESERVATION <> A.IDRESERVATION AND B.DATESINCE * 10000 + B.TIMESINCE < "
            "A.DATETO * 10000 + A.TIMETO AND A.DATESINCE * 10000 + A.TIMESINCE < B.DATETO * 10000 + B.TIMETO",
            0);
        // dialect 1 keeps NUMERIC(15,2) as a double: equal to the cent
        row("orders gross = net + VAT", "SELECT COUNT(*) FROM ORDERS WHERE ABS(BRUTTO - NETTO - VAT) < 0.005",
            s.orders);
        // Net 100 and VAT 23; the row above then requires a gross amount of 123 for the same
        // order.
        row("first order's amounts",
            "SELECT COUNT(*) FROM ORDERS WHERE IDORDER = 1 AND ABS(NETTO - 100) < 0.005 AND ABS(VAT - 23) < "
            "0.005",
            1);
        // DISTINCT folds repeated numbers of one element into one row, so any duplicate makes the
        // count fall short.
        row("milestone numbers unique per element",
            "SELECT COUNT(*) FROM (SELECT DISTINCT IDPROJECT, ASSIGNEDTO, LP FROM PROGRESSREPORTS)",
            s.milestones);
        // The code is taken apart by digits: 20251231 gives day 31 from its last two digits and
        // month 12 from the two before them.
        row("valid date codes",
            "SELECT COUNT(*) FROM NOTES WHERE NOTEDATE BETWEEN 20210104 AND 20251231 "
            "AND MOD(NOTEDATE, 100) BETWEEN 1 AND 31 AND MOD(NOTEDATE / 100, 100) BETWEEN 1 AND 12",
            s.notes);
    }
    void rows()
    {
        QFETCH(QString, sql);
        QFETCH(qlonglong, expected);
        QCOMPARE(count(sql), expected);
    }

    // New keys come from above the generated ones, so a benchmark that adds rows never collides.
    void keysContinue_data()
    {
        const Shape& s = m_shape;
        QTest::addColumn<int>("family");
        QTest::addColumn<qlonglong>("next");
        QTest::newRow("dictionary") << 1 << qlonglong(15003 + 1);
        QTest::newRow("elements") << 2 << qlonglong(TaskKey(s.tasks - 1) + 1);
        // The notes are expected to be numbered from 1 without gaps, so the next key is their
        // count plus one; intervals and to-do items follow the same rule.
        QTest::newRow("notes") << 3 << qlonglong(s.notes + 1);
        QTest::newRow("work intervals") << 8 << qlonglong(s.intervals + 1);
        QTest::newRow("to-do items") << 11 << qlonglong(s.todos + 1);
    }
    void keysContinue()
    {
        QFETCH(int, family);
        QFETCH(qlonglong, next);
        // Each row gets a fresh copy, so a key handed out for one family cannot change the answer
        // for another, and the cached file stays as it was generated.
        QTemporaryDir dir;
        QString error;
        const QString copy = WorkingCopy(m_file, dir.path(), &error);
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        QCOMPARE(TestDatabase::scalarAt(copy, QStringLiteral("SELECT NEWKEY FROM GET_KEY(%1)").arg(family))
                     .toLongLong(),
                 next);
    }

    // Generated once: a second request gives the same file untouched, under the scale's name.
    void cacheReused()
    {
        // Noted before the second request, since generating the file again would move its
        // modification time even if the size came out equal.
        const QDateTime modified = QFileInfo(m_file).lastModified();
        const qint64 size = QFileInfo(m_file).size();
        QString error;
        QCOMPARE(Prepare(kTinyScale, &error), m_file);
        const QFileInfo after(m_file);
        QCOMPARE(after.lastModified(), modified);
        QCOMPARE(after.size(), size);
        QCOMPARE(after.absolutePath(), QFileInfo(m_cache.path()).absoluteFilePath());
        // The name starts with the scale, 1 for tiny, so offices of different scales can share a
        // cache folder.
        QVERIFY(after.fileName().startsWith(QLatin1String("1-")));
        QVERIFY(!QFileInfo::exists(m_file + QStringLiteral(".part")));
    }
};

QTEST_GUILESS_MAIN(TestBenchOffice)
#include "tst_benchoffice.moc"
