// Benchmark: the rights window on the office's employees (100,000 at full scale, 5,000
// at scale 5). Compares
//   - every employee list loaded into its widget with its query alone (rows fetched),
//   - ">>" adding 2,000 people to a team with the same inserts in one bare transaction,
//   - the 44 action boxes of a rights group filled with the one query they read.
//   build/tests/bench_rights_admin [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "DataBase.h"
#include "RightsAdmin.h"
#include "TestEnv.h"
#include "TfUprawnienia.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QTabWidget>

#include <cstdio>

namespace
{
// Each limit is passed to Bench::Report together with the window's median time and the bare median
// it is held against.
constexpr double kListLimit = 1.5;
constexpr double kPressLimit = 1.5;
constexpr double kBoxesLimit = 1.5;
constexpr int kRuns = 5;
constexpr int kPressPeople = 2000;
constexpr int kTeams = 50; // the office's ten and forty more
// The forty added teams take the keys 3900001 to 3900040. The first two also serve as the empty
// teams of the insert comparison.
constexpr int kFirstExtraTeam = 3900001;

// The list's query alone: every row fetched, nothing kept.
qint64 bareQuery(TmyDataBase& db, const QString& list, const QVariantMap& params, int* rows)
{
    QElapsedTimer t;
    t.start();
    // The clock is already running, so the bare time includes starting and committing the
    // transaction as well as the query.
    TDbTransaction tr(&db.DataBase, Tpb::readCommittedRead());
    tr.start();
    {
        // The inner block destroys the statement before the transaction is committed.
        TDbStatement q(&db.DataBase, &tr);
        q.setSQL(db.dataSet(list)->SQLText());
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q.setParam(it.key(), it.value());
        q.execute();
        *rows = 0;
        // Each column of each row is read and dropped, so the time covers taking the values and
        // not just stepping through rows. The count goes back to the caller, who compares it with
        // the window's list.
        while (q.fetch()) {
            for (int c = 0; c < q.columnCount(); ++c)
                (void)q.value(c);
            ++*rows;
        }
    }
    tr.commit();
    return t.nsecsElapsed();
}

// Runs one statement in a transaction of its own and commits it at once, so that other
// transactions can see the change. Database errors leave as exceptions; main catches them around
// the inserts of teams.
bool exec(TmyDataBase& db, const QString& sql)
{
    TDbTransaction tr(&db.DataBase, Tpb::readCommittedWrite(30));
    tr.start();
    db.DataBase.executeImmediate(tr, sql);
    tr.commit();
    return true;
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
    QString error;
    // The run inserts and deletes rows, so it works on a copy and the prepared file stays as it
    // was. When preparing fails no copy is tried, and error still holds the first reason.
    const QString cached = BenchOffice::Prepare(scale, &error);
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, env.root(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int employees = BenchOffice::Shape::at(scale).employees;
    // At most half of the employees are added: 5,000 employees allow 2,500, so the press stays at
    // 2,000, while 1,000 employees would cut it to 500.
    const int pressPeople = qMin(kPressPeople, employees / 2);

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    TRightsAdmin::RegisterLists(db);
    try {
        // kTeams - 10 gives forty rows. The number in the name is padded to two digits, so t = 7
        // becomes "Zespół dodatkowy 07" with key 3900008.
        for (int t = 0; t < kTeams - 10; ++t)
            exec(db, QStringLiteral("INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION) VALUES "
                                    "(%1, 'USRGR', 'Zespół dodatkowy %2')")
                         .arg(kFirstExtraTeam + t)
                         .arg(t, 2, 10, QLatin1Char('0')));
    } catch (const TDbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    TfUprawnienia window(db, nullptr);
    window.resize(900, 700);
    window.Prepare();
    window.show();
    TRightsAdmin& admin = window.admin();
    // The same key is selected in the window and bound in the bare query of the Teams page, so
    // both sides read the same team.
    const int team = BenchOffice::DictionaryKey("USRGR", 0);
    window.fTeams()->setCurrentIndex(window.fTeams()->findData(team));

    // --- lists: each page loaded into its widgets against its two bare queries
    struct PageLists {
        int page;
        const char* left;
        // Null on a page with a single list; the loop over the two names skips it.
        const char* right;
        // Values bound in the bare query. They must describe the same choice as the window shows,
        // or the row counts differ and the program stops.
        QVariantMap params;
    };
    const QList<PageLists> pages{
        {TfUprawnienia::Managers, "DBFNoAdmins", "DBFAdmins", {}},
        {TfUprawnienia::Teams, "DBFNoTeam", "DBFTeam", {{QStringLiteral("IDDICUSERGROUP"), team}}},
        {TfUprawnienia::ProgramRights,
         "DBFNoUserRights",
         "DBFUserRights",
         {{QStringLiteral("IDRIGHT"), static_cast<int>(TUserRight::OrdersRegister)}}},
        {TfUprawnienia::Accounts, "DBFUsers", nullptr, {}},
    };
    QList<qint64> loaded, bare;
    for (int run = 0; run < kRuns; ++run) {
        qint64 l = 0, b = 0;
        for (const PageLists& p : pages) {
            // With signals blocked the change of page is not announced to the window, so the page
            // is filled by the timed LoadPage call below and not before the timer starts.
            window.pages()->blockSignals(true);
            window.pages()->setCurrentIndex(p.page);
            window.pages()->blockSignals(false);
            QElapsedTimer t;
            t.start();
            window.LoadPage(p.page);
            // A list view normally puts its layout off until later. Forcing it here brings that
            // work inside the timing; null and hidden lists are passed over.
            for (QListView* v : {window.leftList(TfUprawnienia::Page(p.page)),
                                 window.rightList(TfUprawnienia::Page(p.page)), window.usersList()})
                if (v && v->isVisible())
                    v->doItemsLayout();
            l += t.nsecsElapsed();
            QCoreApplication::processEvents(); // the paint is not part of filling
            int rows = 0, total = 0;
            for (const char* name : {p.left, p.right}) {
                if (!name)
                    continue;
                b += bareQuery(db, QLatin1String(name), p.params, &rows);
                total += rows;
                // The times can be compared only if both sides handled the same rows, so a
                // different count ends the run with code 1.
                if (admin.list(name)->RecordCount() != rows) {
                    std::fprintf(stderr, "%s shows %d rows, its query gives %d\n", name,
                                 admin.list(name)->RecordCount(), rows);
                    return 1;
                }
            }
            if (run == 0)
                std::printf("page %d: %d rows\n", p.page, total);
        }
        // One sample is the sum over the four pages, which gives five samples a side for the
        // median.
        loaded << l;
        bare << b;
    }
    const double listMs = Bench::MedianMs(loaded), bareListMs = Bench::MedianMs(bare);

    // --- ">>" on a team against the same inserts, bare
    QStringList keys;
    for (int e = 1; e <= pressPeople; ++e)
        keys << BenchOffice::EmployeeId(e);
    // Two separate teams with no members, so neither side meets rows the other has inserted.
    const int emptyTeam = kFirstExtraTeam, bareTeam = kFirstExtraTeam + 1;
    QList<qint64> press, inserts;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        if (!admin.AddToTeam(emptyTeam, keys))
            return 1;
        press << t.nsecsElapsed();

        t.restart();
        {
            // The bare side does the same inserts in one transaction with one statement. The team
            // is bound once and just the employee changes between executions.
            TDbTransaction tr(&db.DataBase, Tpb::serverDefaults(30));
            tr.start();
            TDbStatement q(&db.DataBase, &tr);
            q.setSQL(QStringLiteral("INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (:G, :E)"));
            q.setInteger(QStringLiteral("G"), bareTeam);
            for (const QString& k : keys) {
                q.setString(QStringLiteral("E"), k);
                q.execute();
            }
            q.close();
            tr.commit();
        }
        inserts << t.nsecsElapsed();
        // Runs after both times are taken. Emptying both teams lets the next run insert the same
        // pairs again under equal conditions.
        exec(db, QStringLiteral("DELETE FROM USERSGROUPS WHERE IDDICUSERGROUP IN (%1, %2)")
                     .arg(emptyTeam)
                     .arg(bareTeam));
    }
    const double pressMs = Bench::MedianMs(press), insertsMs = Bench::MedianMs(inserts);

    // --- the 44 boxes of a rights group against their one query
    window.pages()->blockSignals(true);
    window.pages()->setCurrentIndex(TfUprawnienia::ProjectRights);
    window.pages()->blockSignals(false);
    const int group = BenchOffice::DictionaryKey("RIGGR", 0); // grants all 44
    // As with the page, the choice of group is made silently, so that filling the boxes happens
    // under the timer.
    window.fRightGroups()->blockSignals(true);
    window.fRightGroups()->setCurrentIndex(window.fRightGroups()->findData(group));
    window.fRightGroups()->blockSignals(false);
    QList<qint64> boxes, boxQuery;
    for (int run = 0; run < kRuns * 4; ++run) {
        QElapsedTimer t;
        t.start();
        window.LoadPage(TfUprawnienia::ProjectRights);
        boxes << t.nsecsElapsed();
        int rows = 0;
        boxQuery << bareQuery(db, QStringLiteral("DBFTeamRights"),
                              {{QStringLiteral("IDDICRIGHTSGROUPS"), group}}, &rows);
        // Ends the run unless the query gave a row for each action and the box with the highest
        // number is ticked. A page that loaded nothing therefore can't pass as a fast one.
        if (rows != kProjectActionCount || !window.actionBox(kProjectActionCount)->isChecked())
            return 1;
    }
    const double boxesMs = Bench::MedianMs(boxes), boxQueryMs = Bench::MedianMs(boxQuery);

    std::printf("employees %d, teams %d, press of %d people, median of %d runs\n", employees, kTeams,
                pressPeople, kRuns);
    std::printf("lists into widgets %.1f ms, their queries %.1f ms\n", listMs, bareListMs);
    std::printf("team >> %.1f ms, bare inserts %.1f ms\n", pressMs, insertsMs);
    std::printf("44 boxes %.2f ms, their query %.2f ms\n", boxesMs, boxQueryMs);
    // In each call the window's median comes first and the bare median second.
    Bench::Report("rights_lists", listMs, bareListMs, kListLimit);
    Bench::Report("rights_team_press", pressMs, insertsMs, kPressLimit);
    Bench::Report("rights_boxes", boxesMs, boxQueryMs, kBoxesLimit);
    return 0;
}
