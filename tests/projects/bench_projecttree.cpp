// Benchmark: the project tree over the office's projects (2,000 projects, 20,000 groups
// and 200,000 tasks at full scale). Compares Rebuild and filling the tree widget with
// the tree query alone (its rows fetched into the list).
//   build/tests/bench_projecttree [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "DataBase.h"
#include "InstallationSettings.h"
#include "ProjectTree.h"
#include "ProjectTreePanel.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{
// Building the nodes from the fetched rows may add half of the query's time.
constexpr double kRebuildLimit = 1.5;
// The widget: query, build, model reset and first paint.
constexpr double kWidgetLimit = 2.0;
constexpr int kRuns = 5;
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int scale = Bench::ScaleArgument(argc, argv);
    if (scale < 0)
        return 2;
    Bench::UseBuildBinDir();
    TestEnv env;
    QString error;
    const QString cached = BenchOffice::Prepare(scale, &error);
    // the login writes (its switches, its password's form): work on a copy
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, env.root(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const BenchOffice::Shape shape = BenchOffice::Shape::at(scale);

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    TUserRightsFactory rights(db);
    if (!rights.LogIn(QStringLiteral("admin"), InitialAdminPassword())) {
        std::fprintf(stderr, "the administrator cannot log in\n");
        return 1;
    }
    RegisterProjectQueries(db);

    QList<qint64> query, rebuild, widget;
    int rows = 0, nodes = 0;
    TProjectTree tree(db, rights);
    TfProjectTreePanel panel(db, rights, QStringLiteral("Tree"));
    panel.resize(400, 800);
    panel.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        db.OpenSlottedList(QStringLiteral("DBFProjectsTree"), 0);
        query << t.nsecsElapsed();
        rows = db.dataSet(QStringLiteral("DBFProjectsTree"))->RecordCount();
        db.dataSet(QStringLiteral("DBFProjectsTree"))->Close();

        t.restart();
        tree.Rebuild();
        rebuild << t.nsecsElapsed();
        nodes = tree.nodeCount();

        t.restart();
        panel.Rebuild();
        QCoreApplication::processEvents(); // the view lays out and paints
        widget << t.nsecsElapsed();
    }
    // one row per task (every group has tasks, every project groups); the administrator
    // sees every element
    const int elements = shape.projects + shape.groups + shape.tasks;
    if (rows != shape.tasks || nodes != elements) {
        std::fprintf(stderr, "the tree has %d rows and %d nodes, not %d and %d\n", rows, nodes, shape.tasks,
                     elements);
        return 1;
    }
    const double q = Bench::MedianMs(query), r = Bench::MedianMs(rebuild), w = Bench::MedianMs(widget);
    std::printf("rows %d, nodes %d, median of %d runs\n", rows, nodes, kRuns);
    std::printf("tree query alone: %.1f ms\n", q);
    std::printf("Rebuild:          %.1f ms\n", r);
    std::printf("tree widget fill: %.1f ms (query, build, model reset and first paint)\n", w);
    QElapsedTimer t;
    t.start();
    panel.ExpandCollapseClick();
    QCoreApplication::processEvents();
    std::printf("expand all:       %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    Bench::Report("tree_rebuild", r, q, kRebuildLimit);
    Bench::Report("tree_widget", w, q, kWidgetLimit);
    return 0;
}
