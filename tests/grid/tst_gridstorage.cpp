/*
 * Checks how grid column widths travel between table views and the DBGRID section of an ini file,
 * and how the helpers for list grids behave. A test builds a small grid with known widths,
 * registers its columns with a store under a grid name, then loads, saves or restores defaults and
 * compares both the view and the file. Registration comes before the other store calls, because
 * the store reaches a view only through the columns it was given. The last tests need no file:
 * they cover the fixed list of grid names, column dragging and the mouse wheel.
 */
#include "GridStorage.h"
#include "GridWidgets.h"
#include "IniFile.h"
#include "TestEnv.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for its
// namesake, so the names and types in addColumn must match those in QFETCH.
class TestGridStorage : public QObject
{
    Q_OBJECT

    struct Grid {
        // Declared before the view so that it is destroyed after it; the view never outlives its
        // model.
        QStandardItemModel model;
        QTableView view;
        explicit Grid(int columns, int rows = 0) : model(rows, columns)
        {
            // The model must be set first, since without it the header has no sections to resize.
            // Column c then gets 50 + 10 * c, so four columns are 50, 60, 70, 80 and a mixed-up
            // column shows at once.
            view.setModel(&model);
            for (int c = 0; c < columns; ++c)
                view.setColumnWidth(c, 50 + 10 * c);
        }
        // These are the widths on screen, so for a filled name column this is the stretched width,
        // not its own.
        QList<int> widths() const
        {
            QList<int> w;
            for (int c = 0; c < model.columnCount(); ++c)
                w << view.columnWidth(c);
            return w;
        }
    };

private slots:

    // The name column takes the free width of the grid; the store keeps its own width.
    void nameColumnTakesTheSpareWidth_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("nameWidth"); // expected, with the others at 50, 70, 80
        // -1 means the expected width is worked out in the test, because the viewport's width is
        // known only once the grid is shown.
        QTest::newRow("wide grid: the rest") << 600 << -1;
        // The other columns need 200, more than the grid's 150, so nothing is spare and the name
        // falls back to its own 60.
        QTest::newRow("narrow grid: its own width") << 150 << 60;
    }
    void nameColumnTakesTheSpareWidth()
    {
        QFETCH(int, gridWidth);
        QFETCH(int, nameWidth);
        TestEnv env;
        Grid g(4); // widths 50, 60, 70, 80
        SetupListGrid(&g.view, 1);
        g.view.resize(gridWidth, 200);
        g.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        const int viewport = g.view.viewport()->width();
        const int expected = nameWidth < 0 ? viewport - 50 - 70 - 80 : nameWidth;
        QCOMPARE(g.widths(), (QList<int>{50, expected, 70, 80}));
        // another column made narrower gives its width to the name
        g.view.setColumnWidth(3, 40);
        // In the wide grid the name gains the 40 that column 3 gave up. In the narrow one the
        // difference is negative and 60 is the floor.
        QCOMPARE(g.view.columnWidth(1), std::max(60, viewport - 50 - 70 - 40));
        // the store writes and reads the name column's own width, not the filled one
        const QString ini = env.root() + "/plenmark.ini";
        {
            TQBGridStorage store(ini);
            store.Register("notesGrid", GridColumnsOf(&g.view));
            QVERIFY(store.Save());
        }
        QCOMPARE(IniFile(ini).readString("DBGRID", "notesGrid"), QString("50,60,70,40"));
        // Only the name's own width changes, 60 to 90, so the checks after loading can tell it
        // from the filled width.
        IniFile(ini).writeString("DBGRID", "notesGrid", "50,90,70,40");
        TQBGridStorage store(ini);
        store.Register("notesGrid", GridColumnsOf(&g.view));
        store.Load();
        QCOMPARE(g.view.columnWidth(1), std::max(90, viewport - 50 - 70 - 40));
        // Holds in both rows: the wide grid shows more than 90, yet the column's own width is what
        // was stored.
        QCOMPARE(GridColumnsOf(&g.view)->columnWidth(1), 90);
    }
    void savedWidthsComeBack()
    {
        TestEnv env;
        const QString ini = env.root() + "/plenmark.ini";
        {
            Grid a(3), b(2);
            TQBGridStorage store(ini);
            store.Register("osobowaGrid", GridColumnsOf(&a.view));
            store.Register("todoGrid", GridColumnsOf(&b.view));
            // Changed after registration, so Save has to read the widths as they are when it is
            // called.
            a.view.setColumnWidth(1, 222);
            b.view.setColumnWidth(0, 37);
            QVERIFY(store.Save());
        }
        IniFile file(ini);
        QCOMPARE(file.readString("DBGRID", "osobowaGrid"), QString("50,222,70"));
        QCOMPARE(file.readString("DBGRID", "todoGrid"), QString("37,60"));

        // New grids start at the design widths again, so 222 and 37 can only have come from the
        // file.
        Grid a(3), b(2);
        TQBGridStorage store(ini);
        store.Register("osobowaGrid", GridColumnsOf(&a.view));
        store.Register("todoGrid", GridColumnsOf(&b.view));
        store.Load();
        QCOMPARE(a.widths(), (QList<int>{50, 222, 70}));
        QCOMPARE(b.widths(), (QList<int>{37, 60}));
    }

    void storedValueIgnored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("one width fewer") << "90,91";
        QTest::newRow("one width more") << "90,91,92,93";
        // One bad number rejects the whole list: the first column stays at 50 and does not take
        // the valid 90.
        QTest::newRow("not a whole number") << "90,abc,92";
        QTest::newRow("trailing comma") << "90,91,92,";
        QTest::newRow("empty") << "";
    }
    void storedValueIgnored()
    {
        QFETCH(QString, stored);
        TestEnv env;
        const QString ini = env.root() + "/plenmark.ini";
        IniFile(ini).writeString("DBGRID", "ordersGrid", stored);
        Grid g(3);
        TQBGridStorage store(ini);
        store.Register("ordersGrid", GridColumnsOf(&g.view));
        store.Load();
        QCOMPARE(g.widths(), (QList<int>{50, 60, 70}));
        // The next save replaces it.
        QVERIFY(store.Save());
        QCOMPARE(IniFile(ini).readString("DBGRID", "ordersGrid"), QString("50,60,70"));
    }

    void missingFileKeepsDesignWidths()
    {
        TestEnv env;
        Grid g(2);
        // The folder "none" is not created, so Load finds no file and has to leave the widths
        // alone.
        TQBGridStorage store(env.root() + "/none/plenmark.ini");
        store.Register("todoGrid", GridColumnsOf(&g.view));
        store.Load();
        QCOMPARE(g.widths(), (QList<int>{50, 60}));
    }

    void restoreDefaultsThenSaveOrNot()
    {
        TestEnv env;
        const QString ini = env.root() + "/plenmark.ini";
        IniFile(ini).writeString("DBGRID", "archiwumGrid", "35,36");
        {
            Grid g(2);
            TQBGridStorage store(ini);
            store.Register("archiwumGrid", GridColumnsOf(&g.view));
            store.Load();
            QCOMPARE(g.widths(), (QList<int>{35, 36}));
            store.RestoreDefaults();
            // The defaults are the widths the grid had when it was registered, not the 35 and 36
            // loaded later. The store then goes out of scope without Save, and the file must keep
            // its old value.
            QCOMPARE(g.widths(), (QList<int>{50, 60}));
            // no normal close: nothing written
        }
        QCOMPARE(IniFile(ini).readString("DBGRID", "archiwumGrid"), QString("35,36"));
        Grid g(2);
        TQBGridStorage store(ini);
        store.Register("archiwumGrid", GridColumnsOf(&g.view));
        store.Load();
        store.RestoreDefaults();
        QVERIFY(store.Save());
        QCOMPARE(IniFile(ini).readString("DBGRID", "archiwumGrid"), QString("50,60"));
    }

    // RestoreDefaults covers the first forty columns, indexes 0 to 39; those beyond keep their
    // current width.
    void restoreKeepsColumnsBeyondFortieth()
    {
        TestEnv env;
        Grid g(42);
        TQBGridStorage store(env.root() + "/plenmark.ini");
        store.Register("ordersGrid", GridColumnsOf(&g.view));
        // 31 is no column's design width, so a restored column can be told from an untouched one.
        for (int c = 0; c < 42; ++c)
            g.view.setColumnWidth(c, 31);
        store.RestoreDefaults();
        // Index 39 is the last one restored: 50 + 10 * 39 = 440.
        QCOMPARE(g.view.columnWidth(39), 50 + 390);
        QCOMPARE(g.view.columnWidth(40), 31);
        QCOMPARE(g.view.columnWidth(41), 31);
    }

    void otherSectionsSurvive()
    {
        TestEnv env;
        const QString ini = env.root() + "/plenmark.ini";
        IniFile(ini).writeString("OPTIONS", "pytajPrzedKasowaniem", "0");
        Grid g(1);
        TQBGridStorage store(ini);
        store.Register("todoGrid", GridColumnsOf(&g.view));
        QVERIFY(store.Save());
        QCOMPARE(IniFile(ini).readString("OPTIONS", "pytajPrzedKasowaniem"), QString("0"));
    }

    void registrationOrder()
    {
        const QStringList order = TQBGridStorage::RegistrationOrder();
        QCOMPARE(order.size(), 14);
        QCOMPARE(order.first(), QString("reservationGridfFindReservation"));
        QCOMPARE(order.at(1), QString("osobowaGrid"));
        QCOMPARE(order.last(), QString("todoGrid"));
    }

    void draggedColumnGoesBack()
    {
        Grid g(4);
        KeepColumnOrder(&g.view);
        // Without the guard the visual order would become 2, 0, 1, 3. No events are processed
        // before the check, so the move must be undone within this call.
        g.view.horizontalHeader()->moveSection(2, 0);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(g.view.horizontalHeader()->visualIndex(c), c);
    }

    void wheelMovesByWholeRows_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("expectedRow");
        // A notch is 120 units and a negative delta moves down. From row 3, -120 gives 4 and -240
        // gives 5, while -100 is short of a notch and moves nothing.
        QTest::newRow("one notch towards the user") << -120 << true << 4;
        QTest::newRow("one notch away") << 120 << true << 2;
        QTest::newRow("two notches towards") << -240 << true << 5;
        QTest::newRow("below one notch") << -100 << true << 3;
        QTest::newRow("outside the grid") << -120 << false << 3;
    }
    void wheelMovesByWholeRows()
    {
        QFETCH(int, delta);
        QFETCH(bool, inside);
        QFETCH(int, expectedRow);
        Grid g(2, 10);
        g.view.resize(300, 200);
        InstallGridWheel(&g.view);
        g.view.setCurrentIndex(g.model.index(3, 0));
        // The event goes to the viewport either way, so only this position tells inside from
        // outside; the second point lies beyond the 300 by 200 grid on both axes.
        const QPointF pos = inside ? QPointF(10, 10) : QPointF(-5, 1000);
        QWheelEvent ev(pos, g.view.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the current row can be read straight away and
        // the event can live on the stack.
        QCoreApplication::sendEvent(g.view.viewport(), &ev);
        QCOMPARE(g.view.currentIndex().row(), expectedRow);
    }
};

// The views are real widgets, so this needs the main that creates a GUI application, not the
// guiless one.
QTEST_MAIN(TestGridStorage)
#include "tst_gridstorage.moc"
