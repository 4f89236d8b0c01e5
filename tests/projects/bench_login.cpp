// Benchmark: the organizer on the large office (2,000 projects, 20,000 groups and
// 200,000 tasks at full scale), as a user meets it: from "OK" in the login window to
// an idle main window, and from the "Zadania" button to an idle project tree (with a
// reading of its own, past the time a fresh reading is reused). Both against the
// fetch of the tree rows through the client library alone, in the same run; and the
// organizer's peak memory with both trees built.
//   build/tests/bench_login [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "Clock.h"
#include "ConnectionConfig.h"
#include "DataBase.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "Options.h"
#include "Organizer.h"
#include "ProjectTreePanel.h"
#include "ProjectTreeRows.h"
#include "ProjectsPage.h"
#include "SqlScript.h"
#include "TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace
{
// The log-in reads no tree rows and nothing else that grows with the office: on the
// full office it takes less than one bare reading of the rows (about a second here).
constexpr double kLoginLimit = 1.0;
// Opening the module: one reading, the nodes built from it and the first paint.
constexpr double kModuleLimit = 1.2;
// Opening the reports page: one reading, the report tree built from it, and its three
// short lookups.
constexpr double kReportsLimit = 1.3;
constexpr double kPeakMemoryMb = 250;
constexpr int kRuns = 5;

QElapsedTimer g_clock;
qint64 g_okPressed = 0;

// Types the administrator's login into the login window when it shows and notes the
// moment "OK" is pressed.
void loginWhenAsked(QTimer* t)
{
    QObject::connect(t, &QTimer::timeout, t, [t] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "fLogin" || !w->isVisible())
            return;
        t->stop();
        w->findChild<QLineEdit*>("eLogin")->setText(QStringLiteral("admin"));
        auto* p = w->findChild<QLineEdit*>("eHaslo");
        p->setText(InitialAdminPassword());
        g_okPressed = g_clock.nsecsElapsed();
        QTest::keyClick(p, Qt::Key_Return);
    });
    t->start(5);
}

// The deadline check's window, each time a log-in shows it: its lines counted, closed.
int g_checkLines = -1;
void closeCheckWindow(QTimer* t)
{
    QObject::connect(t, &QTimer::timeout, t, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "fSprawdzenieDat" || !w->isVisible())
            return;
        if (auto* out = w->findChild<QPlainTextEdit*>("output"))
            g_checkLines = out->document()->blockCount();
        w->close();
    });
    t->start(5);
}

// Runs the event loop until nothing is left to do: the posted events (layouts, paints,
// the first-paint work) are handled and a zero timer comes round twice.
void waitUntilIdle()
{
    for (int round = 0; round < 2; ++round) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents();
    }
}

double fetchRowsMs(TmyDataBase& db)
{
    const QString sql = PrepareTreeQuery(db, true);
    QElapsedTimer t;
    t.start();
    TDbStatement st(&db.DataBase, &db.FBTransaction);
    if (!db.FBTransaction.isActive())
        db.FBTransaction.start();
    st.setSQL(sql);
    st.execute();
    int rows = 0;
    while (st.fetch())
        ++rows;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("bare fetch: %d rows in %.1f ms\n", rows, ms);
    return ms;
}

double peakMemoryMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int scale = Bench::ScaleArgument(argc, argv);
    if (scale < 0)
        return 2;
    Bench::UseBuildBinDir();
    TestEnv env;
    SetProgramFolder(TestEnv::binDir());
    QString error;
    const QString cached = BenchOffice::Prepare(scale, &error);
    // the login writes (its switches, its password's form): work on a copy
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, env.root(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const BenchOffice::Shape shape = BenchOffice::Shape::at(scale);
    {
        IniFile ini(PlenmarkIniPath());
        SaveConnectionConfig(ini, {file, QStringLiteral("SYSDBA"), QStringLiteral("x")});
        ini.writeBool("OPTIONS", "pokazujPoradeDnia", false);
        // The first-paint deadline check runs at every log-in, with its window closed as
        // soon as it shows. The office's dates lie years back: a lower bound of three days
        // keeps the due items to what an office keeps open (without one every undone
        // record of four years would be due).
        ini.writeBool("OPTIONS", "sprawdzajTerminy", true);
        ini.writeInteger("OPTIONS", "dataWstecznaMin", 3);
        ini.writeInteger("OPTIONS", "mainWinWidth", 1000);
        ini.writeInteger("OPTIONS", "mainWinHeight", 700);
    }
    SetNoMoreSettingsWrites(false);
    g_clock.start();
    const double startMb = peakMemoryMb();

    TOrganizer organizer(QStringLiteral("/opt/plenmark"));
    TfMain& main = organizer.main();
    TProjectsPage* page = organizer.projects();
    const TDataSet* query = organizer.db().dataSet(QStringLiteral("DBFProjectsTree"));

    // log-in: "OK" to an idle main window, the first one and after log-outs
    QList<qint64> login;
    // a day inside the office's dates, so that the check finds items due
    Clock::setFixed(QDateTime(QDate(2023, 3, 15), QTime(9, 0)));
    QTimer checkCloser;
    closeCheckWindow(&checkCloser);
    for (int i = 0; i < kRuns; ++i) {
        QTimer script;
        loginWhenAsked(&script);
        if (i == 0) {
            if (!main.FormShow())
                return 1;
            main.show();
        } else {
            main.logOutClick();
            if (!main.startSucceeded())
                return 1;
        }
        waitUntilIdle();
        if (main.firstPaintPending()) {
            std::fprintf(stderr, "the first paint did not come\n");
            return 1;
        }
        login << g_clock.nsecsElapsed() - g_okPressed;
    }
    const int loginRuns = query->Executions();
    checkCloser.stop();

    // "Zadania": the first opening reads the rows, so does every later one past the
    // time a reading is reused; one more right away takes the reading before.
    auto openModule = [&] {
        main.showStartClick();
        waitUntilIdle();
        QSignalSpy rebuilt(page, &TProjectsPage::mainTreeRebuilt);
        QElapsedTimer t;
        t.start();
        main.moduleButton("SBZadania")->click();
        while (rebuilt.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        waitUntilIdle();
        return t.nsecsElapsed();
    };
    QDateTime now = QDateTime::currentDateTime();
    Clock::setFixed(now);
    const double firstMs = double(openModule()) / 1e6;
    // each opening next to a bare reading, so that both meet the same load of the machine
    QList<qint64> module, fetch, convert;
    for (int i = 0; i < kRuns; ++i) {
        now = now.addSecs(TProjectTreeRowSource::kFreshSeconds + 60);
        Clock::setFixed(now);
        module << openModule();
        fetch << qint64(fetchRowsMs(organizer.db()) * 1e6);
        QElapsedTimer c;
        c.start();
        TProjectTreeRows rows;
        rows.Fetch(organizer.db(), true);
        convert << c.nsecsElapsed();
    }
    const int moduleRuns = query->Executions() - loginRuns - kRuns;
    const int beforeReuse = query->Executions();
    const double reusedMs = double(openModule()) / 1e6;
    const int reusedRuns = query->Executions() - beforeReuse;
    Clock::reset();
    const int nodes = page->treePanel()->tree().nodeCount();

    // the reports page's tree, from the same rows
    QElapsedTimer t;
    t.start();
    main.moduleButton("SBRaporty")->click();
    waitUntilIdle();
    const double reportsMs = double(t.nsecsElapsed()) / 1e6;
    const int reportNodes = page->treeSelectPanel()->tree().nodeCount();
    // opening it again later: the tree rows read anew (past the time a reading is
    // reused), the report tree built from them, the employees, teams and order numbers
    QList<qint64> reports;
    for (int i = 0; i < kRuns; ++i) {
        main.showStartClick();
        waitUntilIdle();
        now = now.addSecs(TProjectTreeRowSource::kFreshSeconds + 60);
        Clock::setFixed(now);
        QElapsedTimer r;
        r.start();
        main.moduleButton("SBRaporty")->click();
        waitUntilIdle();
        reports << r.nsecsElapsed();
    }
    Clock::reset();
    const double peakMb = peakMemoryMb();

    const int elements = shape.projects + shape.groups + shape.tasks;
    if (nodes != elements || reportNodes != elements) {
        std::fprintf(stderr, "the trees have %d and %d nodes, not %d\n", nodes, reportNodes, elements);
        return 1;
    }
    const double f = Bench::MedianMs(fetch), l = Bench::MedianMs(login), m = Bench::MedianMs(module);
    std::printf("elements %d, median of %d runs\n", elements, kRuns);
    std::printf("tree rows, bare fetch:       %.1f ms\n", f);
    std::printf("tree rows, fetched and converted: %.1f ms\n", Bench::MedianMs(convert));
    std::printf("log-in to idle main window:  %.1f ms (%d readings of the tree query in %d log-ins)\n", l,
                loginRuns, kRuns);
    std::printf("deadline check at log-in:    %d lines shown\n", g_checkLines);
    std::printf("Zadania, first opening:      %.1f ms\n", firstMs);
    std::printf("Zadania to idle tree:        %.1f ms (%d readings in %d openings)\n", m, moduleRuns,
                kRuns + 1);
    std::printf("Zadania again right away:    %.1f ms (%d readings)\n", reusedMs, reusedRuns);
    std::printf("reports page, first showing: %.1f ms\n", reportsMs);
    std::printf("reports page, opened later:  %.1f ms\n", Bench::MedianMs(reports));
    std::printf("peak memory: %.0f MB (%.0f MB before the organizer)\n", peakMb, startMb);
    main.close();
    Bench::Report("login", l, f, kLoginLimit);
    Bench::Report("zadania_open", m, f, kModuleLimit);
    Bench::Report("reports_open", Bench::MedianMs(reports), f, kReportsLimit);
    Bench::Report("organizer_peak_mb", peakMb, kPeakMemoryMb, 1.0);
    return 0;
}
