// Benchmark (not a test): the project tree over 2,000 projects, 20,000 groups and
// 200,000 tasks. Compares the tree query alone (its rows fetched into the list)
// with Rebuild, and times filling the tree widget.
//   build/tests/bench_projecttree [projects]
#include "DataBase.h"
#include "InstallationSettings.h"
#include "ProjectTree.h"
#include "ProjectTreePanel.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace
{
qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int projects = argc > 1 ? atoi(argv[1]) : 2000;
    if (qEnvironmentVariableIsEmpty("PLENMARK_BIN_DIR"))
        qputenv("PLENMARK_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath() + "/../bin"));
    TestEnv env;
    TestDatabase tdb;
    if (!tdb.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(tdb.error()));
        return 1;
    }
    // 10 groups per project, 10 tasks per group, tasks spread over 50 employees
    const QString fill =
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE P INTEGER = 1; DECLARE G INTEGER; DECLARE T INTEGER; DECLARE K INTEGER "
            "= 100000; "
            "BEGIN "
            "  WHILE (P <= 50) DO BEGIN INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) "
            "    VALUES ('E' || :P, 'Imię' || :P, 'Nazwisko' || :P, 'N'); P = P + 1; END "
            "  P = 1; "
            "  WHILE (P <= %1) DO BEGIN "
            "    INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) "
            "      VALUES (:P, 'Projekt numer ' || :P, MOD(:P, 4) + 1, 20200101 + MOD(:P, 28), 0, 0); "
            "    G = 0; "
            "    WHILE (G < 10) DO BEGIN "
            "      K = K + 1; "
            "      INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) "
            "        VALUES (:K, :P, 'Grupa zadań ' || :G, MOD(:G, 4) + 1); "
            "      T = 0; "
            "      WHILE (T < 10) DO BEGIN "
            "        INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, "
            "FINISHNOTIFY, "
            "          DEATHLINE, IDEMPLOYEE) VALUES (:K * 100 + :T, :K, :P, 'Zadanie do wykonania ' || :T, "
            "          MOD(:T, 4) + 1, 0, 0, 0, 'E' || (MOD(:K * 100 + :T, 50) + 1)); "
            "        T = T + 1; "
            "      END "
            "      G = G + 1; "
            "    END "
            "    P = P + 1; "
            "  END "
            "END")
            .arg(projects);
    QElapsedTimer fillTimer;
    fillTimer.start();
    QString err;
    if (!tdb.exec({fill}, &err)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(err));
        return 1;
    }
    std::printf("filled %d projects in %lld ms\n", projects, fillTimer.elapsed());

    TmyDataBase db;
    if (!db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()))
        return 1;
    TUserRightsFactory rights(db);
    if (!rights.LogIn(QStringLiteral("admin"), InitialAdminPassword()))
        return 1;
    RegisterProjectQueries(db);

    const int runs = 5;
    QList<qint64> query, rebuild, widget;
    int rows = 0, nodes = 0;
    TProjectTree tree(db, rights);
    TfProjectTreePanel panel(db, rights, QStringLiteral("Tree"));
    panel.resize(400, 800);
    panel.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        db.OpenSlottedList(QStringLiteral("DBFProjectsTree"), 0);
        query << t.elapsed();
        rows = db.dataSet(QStringLiteral("DBFProjectsTree"))->RecordCount();
        db.dataSet(QStringLiteral("DBFProjectsTree"))->Close();

        t.restart();
        tree.Rebuild();
        rebuild << t.elapsed();
        nodes = tree.nodeCount();

        t.restart();
        panel.Rebuild();
        QCoreApplication::processEvents(); // the view lays out and paints
        widget << t.elapsed();
    }
    const qint64 q = median(query), r = median(rebuild), w = median(widget);
    std::printf("rows %d, nodes %d\n", rows, nodes);
    std::printf("tree query alone: %lld ms (median of %d)\n", q, runs);
    std::printf("Rebuild:          %lld ms, ratio %.2f\n", r, q > 0 ? double(r) / double(q) : 0.0);
    std::printf("tree widget fill: %lld ms (query, build, model reset and first paint)\n", w);
    // expanding everything, for the record
    QElapsedTimer t;
    t.start();
    panel.ExpandCollapseClick();
    QCoreApplication::processEvents();
    std::printf("expand all:       %lld ms\n", t.elapsed());
    return 0;
}
