// The reports page: the catalogue's preconditions and messages, the settings a run
// is given, the lists, filters and tree settings of other pages put back after every
// report (also when it fails), and the page itself in the real main window.
#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "DbError.h"
#include "FindItem.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "Orders.h"
#include "Organizer.h"
#include "PersonnelFile.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ReportCatalogue.h"
#include "ReportPreview.h"
#include "ReportsData.h"
#include "ReportsModule.h"
#include "ReportsPage.h"
#include "Reservations.h"
#include "ScriptedMessenger.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"
#include "ui/DateFields.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace reports;

// Exercises report generation at two depths over one fixture database. Generator cases use a fake
// environment that records what the build step was asked and can lay a page, fail or throw; they
// compare the other pages' state before, during and after Generate. Window cases click the real
// page inside a complete main window. Both rest on the rows, fixed clock and scripted messenger
// created in initTestCase and freed in cleanupTestCase. Generator cases begin with resetFake;
// window cases share one lazily built organizer, so changes to its data, options or filters are
// undone for the cases that follow.
Q_DECLARE_METATYPE(reports::TReportKind)

namespace
{
// Rows shared by the cases: two people, three orders (one number with a quote),
// two reservations, two projects (one finished) with a group and a task.
const QStringList kRows{
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowalski','N')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2','Anna','Nowak','N')",
    "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E3','Ewa','Lis','N')",
    "INSERT INTO DICTIONARY VALUES (701, 'ORDER', 'Serwis', '', '')",
    "INSERT INTO DICTIONARY VALUES (702, 'ORDER', 'Dostawa', '', '')",
    "INSERT INTO DICTIONARY VALUES (801, 'USRGR', 'Zespół A', '', '')",
    "INSERT INTO DICTIONARY VALUES (802, 'ZASOB', 'Sala', '', '')",
    "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NAME, IDDICORDER, NETTO, VAT, BRUTTO) "
    "VALUES (1, 'Z/3', 20240301, 'Pierwsze', 701, 100, 23, 123)",
    "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NAME, IDDICORDER, NETTO, VAT, BRUTTO) "
    "VALUES (2, 'Z\"1', 20240302, 'Drugie', 701, 200, 46, 246)",
    "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NAME, IDDICORDER, NETTO, VAT, BRUTTO) "
    "VALUES (3, 'Z/2', 20240303, 'Trzecie', 702, 300, 69, 369)",
    "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NAME, IDDICORDER, NETTO, VAT, BRUTTO) "
    "VALUES (4, 'Z/4', 20240304, 'Czwarte', 701, 400, 92, 492)",
    "INSERT INTO RESERVATIONS (IDRESERVATION, IDDICSTUFF, DATESINCE, TIMESINCE, DATETO, TIMETO, WHO) "
    "VALUES (1, 802, 20240310, 900, 20240310, 1000, 'E1')",
    "INSERT INTO RESERVATIONS (IDRESERVATION, IDDICSTUFF, DATESINCE, TIMESINCE, DATETO, TIMETO, WHO) "
    "VALUES (2, 802, 20240311, 900, 20240311, 1000, 'E2')",
    "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
    "VALUES (100, 'Budowa', 2, 0, 0, 20240315, '')",
    "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
    "VALUES (200, 'Remont', 3, 0, 0, 0, '')",
    "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'Etap', 2)",
    "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE) "
    "VALUES (111, 110, 100, 'Fundamenty', 2, 0)",
    "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) "
    "VALUES (112, 110, 100, 'Dach', 2, 20240305, 'E1')",
    "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (801, 'E2')",
    "INSERT INTO RCP (IDRCP, IDTASK, IDEMPLOYEE, DATESTART, TIMESTART, DATEEND, TIMEEND) "
    "VALUES (1, 112, 'E1', 20240304, 800, 20240304, 1030)",
    "INSERT INTO DICTIONARY VALUES (503, 'TERMT', 'Odbiór', '', '')",
    "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, ASSIGNEDTO) "
    "VALUES (1, 100, 'Odbiór końcowy', 20240320, 503, '', 'T', 0)",
};

// A report tree of keys with their level and status, filtered like the real one.
class FakeTree : public TReportTree
{
public:
    // Levels follow the fixture: 0 is a project (100, 200), 1 a group (110) and 2 a task (111).
    struct Node {
        int level, status;
    };
    // Status 3 occurs once, on project 200, so hiding status 3 on level 0 removes that node and
    // leaves the others in place. Cases use 200 as the probe for whether a filter is in force.
    QHash<int, Node> nodes{{100, {0, 2}}, {200, {0, 3}}, {110, {1, 2}}, {111, {2, 2}}};
    // Public so that a case can set the page's own filter directly, without counting as a rebuild.
    TTreeStatusFilter filter;
    // Lets a refused run prove that the tree was not touched at all, not merely touched and put
    // back.
    int rebuilds = 0;
    // A key belongs to the tree when it is known and the current filter does not hide it. After
    // filter.set(0, 3, true), 200 gives false and 100 still gives true; an unknown key gives false
    // whatever the filter.
    bool Contains(int key) override
    {
        const auto it = nodes.constFind(key);
        // The end check has to stand first, because the iterator may not be dereferenced for an
        // unknown key. The filter is evaluated at the time of the call, so a change shows at once.
        return it != nodes.constEnd() && !filter.hidden(it->level, it->status);
    }
    // Returned by value, so a caller can hold the old filter while RebuildWith installs another
    // and hand it back later.
    TTreeStatusFilter statusFilter() const override { return filter; }
    // Nothing is really rebuilt, since Contains applies the filter on the fly; taking the new
    // filter and counting the call is enough.
    void RebuildWith(const TTreeStatusFilter& f) override
    {
        filter = f;
        ++rebuilds;
    }
};

// The three ways a build can end: a document (the report is shown), no document, or a TDbError
// that leaves through Generate. The pages must be restored in all three.
enum class BuildMode { Laid, Fails, Throws };

// One blank page is enough for a build to count as successful; the content does not matter where
// the fake preview notes just the title.
ReportDocument smallDocument()
{
    ReportDocument doc;
    doc.pages.append(ReportPage{});
    return doc;
}

// What the lists and filters of the other pages look like.
struct PagesState {
    // Compared as a whole, so any criterion changed by a report shows up, not just the kind that
    // setUpPages sets.
    TOrderFilter ordersFilter;
    // The raw text of slot 4 of DBFOrders, held beside the filter object so that a number left
    // behind in the list's own slots is noticed too.
    QString numberSlot;
    // Row positions count from zero: setUpPages makes position 1, the second row, current. The
    // current row is recorded apart from the row count because rereading a list can keep the count
    // and still lose the user's place.
    int ordersRows = 0, ordersRow = -1;
    QString personnelSlot;
    int personnelRows = 0, personnelRow = -1;
    int reservationsRows = 0, reservationsRow = -1;
    // A copy, not a reference to the tree, so it still holds the earlier settings after the
    // generator has changed the tree.
    TTreeStatusFilter tree;
    bool operator==(const PagesState&) const = default;
};
} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once per row of
// its _data partner. The fake-environment cases come first and work on m_db; the window cases
// follow and work on the organizer's own connection to the same database.
class TestReportsPage : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    // Owns the database that both m_db and the organizer open. Rows changed through its exec are
    // seen by the window when it next reads its lists.
    TestDatabase* m_tdb = nullptr;
    // Records message boxes in its calls instead of showing them, so a refusal can be checked by
    // caption and text and does not block the run.
    ScriptedMessenger* m_msg = nullptr;
    // The connection of the fake-environment cases. The lists and filters of the other pages hang
    // on it, which is why short-lived register objects made over it see each other's settings.
    TmyDataBase* m_db = nullptr;

    // the fake data module: what it was asked and what it answers
    int m_builds = 0;
    // Filled before the build's result is decided, so they are valid for failed and throwing
    // builds as well.
    QString m_builtObject, m_builtTemplate;
    TReportRun m_lastRun;
    // Titles in the order shown. It grows only when the fake preview is called, so its size tells
    // whether a report got as far as being displayed.
    QStringList m_previews;
    BuildMode m_mode = BuildMode::Laid;
    // Runs inside the build, after the request is recorded and before the outcome is chosen. It
    // lets a case look at the lists and the tree at the moment the report would read them.
    std::function<void()> m_duringBuild;

    // Stays null until a window case asks for it, then lives to the end of the run; cases that use
    // the fake environment do not need it.
    TOrganizer* m_organizer = nullptr;

    // The organizer as the program builds it, logged in as the administrator, on the
    // fixture database (built at its first use).
    TOrganizer* organizer()
    {
        // Building the main window again for each case would also lose the page state that a case
        // has deliberately left in order, so the first instance is reused.
        if (m_organizer)
            return m_organizer;
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        // Login is tried only after the database has opened, because || stops at the first
        // failure. The callers check the returned pointer before they touch the window.
        if (!m_organizer->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()) ||
            !m_organizer->rights().LogIn(QStringLiteral("admin"), InitialAdminPassword()))
            return nullptr;
        m_organizer->rights().LoadGlobalParams();
        m_organizer->main().resize(1000, 700);
        // The window has to be shown, since isVisible is false for a child of a hidden window and
        // the cases check visibility, focus and mouse clicks.
        m_organizer->main().show();
        m_organizer->projects()->BuildTrees();
        // Handles the events queued by showing and building, so that a case starts from a settled
        // window.
        QCoreApplication::processEvents();
        return m_organizer;
    }

    // Builds an environment whose build and preview steps write into this object. They read m_mode
    // and m_duringBuild when called, not when created, so a case may set both after constructing
    // its generator. The tree is borrowed and must outlive the generator.
    TReportsEnvironment fakeEnvironment(FakeTree* tree)
    {
        TReportsEnvironment env;
        env.db = m_db;
        env.tree = tree;
        // The order inside matters: record the request, run the hook, then end as m_mode says. A
        // hook can therefore read m_lastRun, and it runs even when the build is about to fail or
        // throw.
        env.build = [this](const QString& object, const QString& file,
                           const TReportRun& run) -> std::optional<ReportDocument> {
            ++m_builds;
            m_builtObject = object;
            m_builtTemplate = file;
            m_lastRun = run;
            if (m_duringBuild)
                m_duringBuild();
            // The exception passes out of the build step, so the caller's restoring has to work
            // during stack unwinding and not just on a normal return.
            if (m_mode == BuildMode::Throws)
                throw TDbError(QStringLiteral("connection lost"), -902, 335544721);
            // An empty optional reports failure without an exception; no preview may follow it.
            if (m_mode == BuildMode::Fails)
                return std::nullopt;
            return smallDocument();
        };
        // Takes the place of the modal preview, which would otherwise wait for a user.
        env.preview = [this](const ReportDocument&, const QString& title) { m_previews << title; };
        return env;
    }
    // Returns the fake to a successful build with nothing recorded. It has to run at the start of
    // a case, because members outlive the slot that set them.
    void resetFake()
    {
        m_builds = 0;
        m_builtObject.clear();
        m_builtTemplate.clear();
        // Also drops the callbacks that the last run carried, such as inTree.
        m_lastRun = TReportRun();
        m_previews.clear();
        m_mode = BuildMode::Laid;
        // Hooks capture the locals of their case by reference, so one left from an earlier case
        // must not be called again.
        m_duringBuild = nullptr;
        m_msg->clear();
    }

    // The other pages as a user left them: orders filtered by kind, the second row
    // current; the personnel list and the reservations open on their second row.
    void setUpPages()
    {
        // The register is a temporary object over m_db; the filter and the list it sets are found
        // again later by other registers made over the same connection.
        TOrdersRegister orders(*m_db);
        TOrderFilter f;
        // Kind 701 covers orders 1, 2 and 4 and leaves out order 3, which is 702. The list
        // therefore has 3 rows of 4, and an order outside the filter exists for the order print
        // case.
        f.kind = 701;
        orders.setFilter(f);
        QVERIFY(orders.Refresh());
        // The row is moved after Refresh, because the position belongs to the rows just read.
        orders.list()->SetRecNo(1);
        TPersonnelFile people(*m_db);
        // Clears the first filter slot so that all three people are listed, whatever an earlier
        // case left in it.
        m_db->SetFilterLine(QStringLiteral("DBFEmployees"), 0, QString());
        QVERIFY(people.Refresh());
        people.list()->SetRecNo(1);
        TReservationBook book(*m_db);
        QVERIFY(book.Refresh());
        book.list()->SetRecNo(1);
    }
    // Reads the state without refreshing anything: a list that a report left with other rows or
    // another position is seen as it is, not repaired by the reading.
    PagesState pagesState(const FakeTree& tree)
    {
        PagesState s;
        TOrdersRegister orders(*m_db);
        s.ordersFilter = orders.filter();
        // Taken straight from the list's slots and not through the register, so both views of the
        // filter are checked.
        s.numberSlot = m_db->slottedList(QStringLiteral("DBFOrders"))->filters.value(4);
        s.ordersRows = orders.list()->RecordCount();
        s.ordersRow = orders.list()->RecNo();
        TPersonnelFile people(*m_db);
        s.personnelSlot = m_db->slottedList(QStringLiteral("DBFEmployees"))->filters.value(0);
        s.personnelRows = people.list()->RecordCount();
        s.personnelRow = people.list()->RecNo();
        TReservationBook book(*m_db);
        s.reservationsRows = book.list()->RecordCount();
        s.reservationsRow = book.list()->RecNo();
        // The other pages live on m_db, but the tree is a local of the case and has to be handed
        // in.
        s.tree = tree.filter;
        return s;
    }

private slots:
    void initTestCase()
    {
        // Date texts depend on the separator, so it is fixed before anything formats or parses a
        // date.
        SetDateSeparator(u'-');
        m_env = new TestEnv;
        m_msg = new ScriptedMessenger;
        // Day 20240310 is the "today" of the fixture: task 'Dach', due 20240305, is past its date,
        // while project 'Budowa', due 20240315, is not. The overdue report would otherwise depend
        // on the day of the run.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QString err;
        // The rows go in before any connection reads, and they are inserted in an order where
        // dictionary entries and people precede what refers to them.
        QVERIFY2(m_tdb->exec(kRows, &err), qPrintable(err));
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // The three lists must be registered on the connection before setUpPages and pagesState
        // look them up by name or through their registers.
        TPersonnelFile::RegisterLists(*m_db);
        TOrdersRegister::RegisterLists(*m_db);
        TReservationBook::RegisterLists(*m_db);
    }
    // Takes things down in the opposite direction to their use: both connections close before the
    // test database goes, and the messenger stays until nothing can report through it. The
    // organizer is null if no window case ran, and deleting null does nothing.
    void cleanupTestCase()
    {
        delete m_organizer;
        delete m_db;
        delete m_tdb;
        delete m_msg;
        Clock::reset();
        delete m_env;
    }

    // ------------------------------------------------------------ catalogue

    void preconditions_data()
    {
        // The metatype declared at the top of the file is what allows the enumeration to be a
        // table column.
        QTest::addColumn<TReportKind>("kind");
        QTest::addColumn<int>("dateFrom");
        QTest::addColumn<int>("dateTo");
        QTest::addColumn<bool>("chosenElement");
        // -1 means that no node is selected; otherwise the level of the selected node, which the
        // test turns into a matching key.
        QTest::addColumn<int>("elementLevel");
        QTest::addColumn<int>("team");
        QTest::addColumn<QString>("message"); // empty: the report is built and shown
        using K = TReportKind;
        const QString dates = QStringLiteral("Nie podano zakresu dat. Popraw pola.");
        const QString team = QStringLiteral("Nie wybrano żadnego zespołu z listy.");
        const QString project = QStringLiteral("Zaznacz właściwy projekt na drzewie projektów.");
        // One end of the range is enough: the message comes when both codes are 0, and the next
        // two rows pass with just "from" or just "to" filled.
        QTest::newRow("terms without dates") << K::Scheduler << 0 << 0 << false << -1 << -1 << dates;
        QTest::newRow("terms, only from") << K::Scheduler << 20240301 << 0 << false << -1 << -1 << QString();
        QTest::newRow("terms, only to") << K::Scheduler << 0 << 20240331 << false << -1 << -1 << QString();
        QTest::newRow("work time without dates") << K::WorkTime << 0 << 0 << false << -1 << -1 << dates;
        // Shows that the date check belongs to certain kinds and is not made for the whole
        // catalogue.
        QTest::newRow("personnel file needs no date")
            << K::Employees << 0 << 0 << false << -1 << -1 << QString();
        QTest::newRow("team members without a team") << K::TeamMembers << 0 << 0 << false << -1 << -1 << team;
        QTest::newRow("team members with a team")
            << K::TeamMembers << 0 << 0 << false << -1 << 801 << QString();
        // The three project reports accept a level 0 node when the element option is chosen. Level
        // 2 (a task) and level 1 (a group) are both refused.
        QTest::newRow("summary, task chosen") << K::ProjectSummary << 0 << 0 << true << 2 << -1 << project;
        QTest::newRow("work on projects, group chosen")
            << K::ProjectTime << 0 << 0 << true << 1 << -1 << project;
        QTest::newRow("list of projects, task chosen")
            << K::ProjectList << 0 << 0 << true << 2 << -1 << project;
        QTest::newRow("summary, project chosen")
            << K::ProjectSummary << 0 << 0 << true << 0 << -1 << QString();
        // The same task is selected as in the refused case, but the option stands at all elements,
        // so the selection is ignored and the report is built.
        QTest::newRow("summary, task selected, all elements")
            << K::ProjectSummary << 0 << 0 << false << 2 << -1 << QString();
        QTest::newRow("overdue tasks") << K::OldTasks << 0 << 0 << false << -1 << -1 << QString();
        // A missing order number is no reason to refuse: the print goes ahead with an empty field.
        QTest::newRow("order print, no number") << K::OrderPrint << 0 << 0 << false << -1 << -1 << QString();
    }
    // An empty message column means the report must be shown with exactly one build and one
    // preview; otherwise it must be refused with one message before any build. The expected names
    // come from the catalogue row, so the test checks that Generate uses that row and does not
    // repeat its contents.
    void preconditions()
    {
        QFETCH(TReportKind, kind);
        QFETCH(int, dateFrom);
        QFETCH(int, dateTo);
        QFETCH(bool, chosenElement);
        QFETCH(int, elementLevel);
        QFETCH(int, team);
        QFETCH(QString, message);
        resetFake();
        // The generator works on the lists of the other pages even here, so they are first put
        // into a known, readable state.
        setUpPages();
        FakeTree tree;
        TReportGenerator gen(fakeEnvironment(&tree));
        TReportsPageInput in;
        in.dateFrom = dateFrom;
        in.dateTo = dateTo;
        in.chosenElementOption = chosenElement;
        in.elementLevel = elementLevel;
        // Gives a key that exists in FakeTree for the level: 0 gives 100, 1 gives 110, 2 gives
        // 111, and a negative level gives -1, as with nothing selected.
        in.elementKey = elementLevel < 0 ? -1 : (elementLevel == 0 ? 100 : elementLevel == 1 ? 110 : 111);
        in.team = team;
        const TReportOutcome r = gen.Generate(kind, in);
        const TCatalogueRow& row = CatalogueRow(kind);
        if (message.isEmpty()) {
            QCOMPARE(r, TReportOutcome::Shown);
            QVERIFY(m_msg->calls.isEmpty());
            QCOMPARE(m_builds, 1);
            QCOMPARE(m_builtObject, row.object);
            QCOMPARE(m_builtTemplate, row.templateFile);
            QCOMPARE(m_previews, QStringList{PreviewTitle(row)});
        } else {
            QCOMPARE(r, TReportOutcome::Refused);
            QCOMPARE(m_msg->calls.size(), 1);
            QCOMPARE(m_msg->calls[0].caption, QStringLiteral("Informacja"));
            QCOMPARE(m_msg->calls[0].text, message);
            QCOMPARE(m_builds, 0);
            QVERIFY(m_previews.isEmpty());
            QCOMPARE(tree.rebuilds, 0); // nothing to put back
        }
    }

    // Captions and messages are compared character by character, so a change of wording in the
    // catalogue has to be made here as well. The orders and reservations texts differ from the
    // rest because those reports follow the filters of their own pages.
    void informationMessages_data()
    {
        QTest::addColumn<TReportKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("info");
        using K = TReportKind;
        const QString tree =
            QStringLiteral("Podczas budowy raportu wykorzystane zostaną filtry: element(-y) drzewa.");
        const QString none = QStringLiteral("Podczas budowy raportu nie zostaną wykorzystane żadne filtry.");
        QTest::newRow("terms")
            << K::Scheduler << "Zestawienie terminów zaplanowanych w zadanym czasie"
            << "Podczas budowy raportu wykorzystane zostaną filtry: data od-od, element(-y) "
               "drzewa.";
        QTest::newRow("team") << K::TeamMembers << "Pracownicy będący członkami wskazanego zespołu"
                              << "Podczas budowy raportu wykorzystane zostanie filtr: wskazany zespół.";
        QTest::newRow("work time") << K::WorkTime << "Czas pracy pracowników"
                                   << "Podczas budowy raportu wykorzystane zostaną filtry: data od-od, "
                                      "pracownik(-cy), element(-y) drzewa.";
        QTest::newRow("personnel") << K::Employees << "Wydruk kartoteki osobowej"
                                   << "Podczas budowy raportu wykorzystane zostaną filtry: pracownik(-cy).";
        QTest::newRow("free") << K::FreeEmployees << "Pracownicy wolni (bez przypisanych zadań)"
                              << "Podczas budowy raportu nie są wykorzystane filtry.";
        QTest::newRow("summary") << K::ProjectSummary << "Podsumowanie informacji o projekcie (-ach)" << tree;
        QTest::newRow("time") << K::ProjectTime << "Łączny czas pracy nad projektem (-ami)" << tree;
        QTest::newRow("list") << K::ProjectList << "Zestawienie projektów" << tree;
        QTest::newRow("details") << K::ItemsDetails << "Zestawienie szczegółowe projektów / grup / zadań"
                                 << tree;
        QTest::newRow("overdue") << K::OldTasks
                                 << "Zadania przeterminowane, którym upłynął termin zakończenia" << none;
        QTest::newRow("unassigned") << K::NotAssigned
                                    << "Zadania niezakończone, nie przypisane żadnemu pracownik." << none;
        QTest::newRow("orders")
            << K::Orders << "Zestawienie zleceń"
            << "Podczas budowy raportu wykorzystane zostaną jedynie filtry z zakładki "
               "\"Zlecenia\". Filtr na datę znajdujący się powyżej nie będzie brany pod uwagę.";
        QTest::newRow("order")
            << K::OrderPrint << "Druk zlecenia"
            << "Druk zlecenia zostanie przygotowany dla zlecenia o numerze podanym powyżej.";
        QTest::newRow("reservations")
            << K::Reservations << "Zestawienie rezerwacji"
            << "Podczas budowy raportu wykorzystane zostaną jedynie filtry z zakładki "
               "\"Rezerwacje\". Filtry znajdujące się powyżej nie będzią brane pod "
               "uwagę.";
    }
    void informationMessages()
    {
        QFETCH(TReportKind, kind);
        QFETCH(QString, caption);
        QFETCH(QString, info);
        QCOMPARE(CatalogueRow(kind).caption, caption);
        m_msg->clear();
        // A static call: the explanation depends on the kind alone and needs no environment, input
        // or database.
        TReportGenerator::ShowInformation(kind);
        QCOMPARE(m_msg->calls.size(), 1);
        QCOMPARE(m_msg->calls[0].caption, QStringLiteral("Informacja"));
        QCOMPARE(m_msg->calls[0].text, info);
    }

    // What the data module is told: the employee and the element only with their
    // option chosen, the sections as ticked, the order number exactly as typed.
    void runSettings()
    {
        // RunFor needs no generator or database, so the mapping from page input to run can be
        // checked by itself. Both options start unchosen, although a person and an element are
        // filled in.
        TReportsPageInput in;
        in.dateFrom = 20240301;
        in.dateTo = 20240331;
        in.employee = QStringLiteral("E2");
        in.elementKey = 110;
        in.elementLevel = 1;
        in.team = 801;
        in.teamName = QStringLiteral("Zespół A");
        // One section in each group is switched off; the neighbour checked below was not touched,
        // which also shows that sections start ticked.
        in.scheduler[2] = false;
        in.details[4] = false;
        in.orderNumber = QStringLiteral("Z\"1");
        TReportRun run = RunFor(in);
        QCOMPARE(run.dateFrom, 20240301);
        QCOMPARE(run.dateTo, 20240331);
        QCOMPARE(run.employee, QString()); // "Dla wszystkich pracowników"
        QCOMPARE(run.elementKey, -1);      // "Dla wszystkich elementrów"
        // The team has no option button of its own, so it passes through as it is, while the
        // person and the element are held back at this point.
        QCOMPARE(run.team, 801);
        QCOMPARE(run.teamName, QStringLiteral("Zespół A"));
        QVERIFY(run.schedulerSections[1] && !run.schedulerSections[2]);
        QVERIFY(run.detailsSections[3] && !run.detailsSections[4]);
        // Nothing else in the input changes, so the difference in the second run comes from the
        // two options alone.
        in.chosenEmployeeOption = true;
        in.chosenElementOption = true;
        run = RunFor(in);
        QCOMPARE(run.employee, QStringLiteral("E2"));
        QCOMPARE(run.elementKey, 110);
        // The element's level travels with its key: 110 is a group, hence 1.
        QCOMPARE(run.elementKind, 1);
        // "Dla wskazanego" with nobody chosen, or the element option with no node: everything
        in.employee.clear();
        // With the options still chosen, an empty person and key -1 must not become a filter that
        // matches nothing; they give the same run as the "all" options.
        in.elementKey = -1;
        run = RunFor(in);
        QCOMPARE(run.employee, QString());
        QCOMPARE(run.elementKey, -1);
    }

    // ------------------------------------------------------------ restores

    void otherPagesUnchanged_data()
    {
        // The kinds include those that narrow a list or tree for themselves and those that do not,
        // because neither sort may leave a trace.
        QTest::addColumn<TReportKind>("kind");
        // The build mode goes into the table as an int and is cast back to BuildMode in the test.
        QTest::addColumn<int>("mode");
        const std::pair<const char*, TReportKind> kinds[] = {
            {"personnel file", TReportKind::Employees},
            {"orders", TReportKind::Orders},
            {"order print", TReportKind::OrderPrint},
            {"reservations", TReportKind::Reservations},
            {"list of projects", TReportKind::ProjectList},
            {"summary", TReportKind::ProjectSummary},
            {"terms", TReportKind::Scheduler},
        };
        const std::pair<const char*, BuildMode> modes[] = {{"shown", BuildMode::Laid},
                                                           {"data failed", BuildMode::Fails},
                                                           {"connection lost", BuildMode::Throws}};
        // Seven kinds by three outcomes give 21 rows, named like "orders, data failed", so a
        // failure tells both at once.
        for (const auto& [kn, k] : kinds)
            for (const auto& [mn, m] : modes)
                QTest::addRow("%s, %s", kn, mn) << k << int(m);
    }
    // Takes a snapshot, runs one report, looks at the pages from inside the build, and takes a
    // second snapshot. The middle look matters: without it, a generator that changed nothing at
    // all would also pass.
    void otherPagesUnchanged()
    {
        QFETCH(TReportKind, kind);
        QFETCH(int, mode);
        resetFake();
        setUpPages();
        FakeTree tree;
        // Level 0 with status 3 hides project 200. It is set before the snapshot, so this is the
        // user's own setting that must come back.
        tree.filter.set(0, 3, true); // finished projects hidden
        const PagesState before = pagesState(tree);
        // Makes sure the starting point is really filtered (3 orders of 4); equal snapshots of an
        // unfiltered list would prove little.
        QCOMPARE(before.ordersRows, 3);
        QCOMPARE(before.personnelRows, 3);

        TReportGenerator gen(fakeEnvironment(&tree));
        // One input serves all seven kinds: a "from" date satisfies the terms report, the element
        // option stays off so the project reports are not refused, and the person and number
        // concern just the kinds that use them.
        TReportsPageInput in;
        in.dateFrom = 20240301;
        in.chosenEmployeeOption = true;
        in.employee = QStringLiteral("E2");
        in.orderNumber = QStringLiteral("Z\"1");
        m_mode = BuildMode(mode);
        bool inTreeDuring = false;
        int personnelDuring = -1;
        // inTree is tested before the call because an empty std::function throws when called. The
        // personnel list is read through a new register over m_db, as the report's data would find
        // it.
        m_duringBuild = [&] {
            inTreeDuring = m_lastRun.inTree && m_lastRun.inTree(200);
            personnelDuring = TPersonnelFile(*m_db).list()->RecordCount();
        };
        bool threw = false;
        // Caught here so that the restored pages can be examined after the exception; other
        // exception types still fail the case.
        try {
            gen.Generate(kind, in);
        } catch (const TDbError&) {
            threw = true;
        }
        QCOMPARE(threw, m_mode == BuildMode::Throws);
        QCOMPARE(m_builds, 1);
        // A build that failed or threw must not leave an empty preview on the screen.
        QCOMPARE(m_previews.size(), m_mode == BuildMode::Laid ? 1 : 0);
        // while the report was prepared: the finished project only for the list of
        // every status, the chosen person only for the personnel file
        QCOMPARE(inTreeDuring, kind == TReportKind::ProjectList);
        // For the personnel file the list is narrowed to E2, which is 1 row; the other kinds see
        // all 3, although the same person is chosen in the input.
        QCOMPARE(personnelDuring, kind == TReportKind::Employees ? 1 : 3);
        // afterwards every page as before
        const PagesState after = pagesState(tree);
        // The fields are compared one by one so that a failure names the page and value that was
        // not restored.
        QCOMPARE(after.ordersFilter, before.ordersFilter);
        QCOMPARE(after.numberSlot, before.numberSlot);
        QCOMPARE(after.ordersRows, before.ordersRows);
        QCOMPARE(after.ordersRow, before.ordersRow);
        QCOMPARE(after.personnelSlot, before.personnelSlot);
        QCOMPARE(after.personnelRows, before.personnelRows);
        QCOMPARE(after.personnelRow, before.personnelRow);
        QCOMPARE(after.reservationsRows, before.reservationsRows);
        QCOMPARE(after.reservationsRow, before.reservationsRow);
        QVERIFY(after.tree == before.tree);
        // Asks the tree itself as well as comparing filters: project 200 must be hidden again.
        QVERIFY(!tree.Contains(200));
    }

    // "Druk zlecenia" reads the one order whose number is the field's text as typed
    // (quotes stay: the number is a parameter), whatever the page's filter; an
    // unknown number gives an empty report.
    void orderPrintSearchesTheNumberAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // The quote is part of the stored number of order 2, so a search that replaced or doubled
        // it would find nothing.
        QTest::newRow("with a quote") << "Z\"1" << QStringList{"Z\"1"};
        // Guards against quotes being turned into blanks: if they were, "Z 1" could match the
        // number with the quote.
        QTest::newRow("quote as a blank") << "Z 1" << QStringList{};
        // Order 3 is of kind 702 while the page shows kind 701, so it is found only if the print
        // sets the page's filter aside.
        QTest::newRow("outside the page's filter") << "Z/2" << QStringList{"Z/2"};
        QTest::newRow("unknown") << "X/1" << QStringList{};
    }
    void orderPrintSearchesTheNumberAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        resetFake();
        setUpPages();
        FakeTree tree;
        QStringList numbers;
        // The numbers have to be collected during the build, since the page's own list is back in
        // place once Generate returns.
        m_duringBuild = [&] {
            // The data set is used after its temporary register is gone; this relies on the list
            // belonging to m_db.
            TDataSet* ds = TOrdersRegister(*m_db).list();
            for (int r = 0; r < ds->RecordCount(); ++r)
                numbers << ds->value(r, QStringLiteral("NUMBER")).toString();
        };
        TReportGenerator gen(fakeEnvironment(&tree));
        TReportsPageInput in;
        in.orderNumber = typed;
        // No match still counts as Shown, so the unknown number must give the same outcome as a
        // found one.
        QCOMPARE(gen.Generate(TReportKind::OrderPrint, in), TReportOutcome::Shown);
        QCOMPARE(numbers, found);
        QCOMPARE(m_builtTemplate, QStringLiteral("order.frf"));
        // Back to the three orders of kind 701, whether the search had found one row or none.
        QCOMPARE(TOrdersRegister(*m_db).list()->RecordCount(), 3);
    }

    // A list of another page that cannot be read stops the report before its data
    // and leaves that page's filter as it was.
    void failedListStopsAndRestores()
    {
        resetFake();
        setUpPages();
        FakeTree tree;
        const PagesState before = pagesState(tree);
        // The same data set the generator will refresh, so damaging its SQL here makes that
        // refresh fail.
        TDataSet* list = TPersonnelFile(*m_db).list();
        const QStringList sql = list->SQL;
        // Replaces just the first line of the query with a column that does not exist. The rest,
        // including the filter slots, stays in working order, so the later slot check is
        // meaningful.
        list->setLine(0, QStringLiteral("SELECT NO_SUCH_COLUMN AS IDEMPLOYEE,"));
        TReportGenerator gen(fakeEnvironment(&tree));
        TReportsPageInput in;
        in.chosenEmployeeOption = true;
        in.employee = QStringLiteral("E2");
        // A list that cannot be read ends as a result, not as an exception, unlike a build that
        // throws.
        QCOMPARE(gen.Generate(TReportKind::Employees, in), TReportOutcome::Failed);
        QCOMPARE(m_builds, 0);
        QVERIFY(!m_msg->calls.isEmpty()); // the database error was reported
        // The test undoes its own damage to the query, but not the filter slot: that one is
        // checked next as the generator left it.
        list->SQL = sql;
        QCOMPARE(m_db->slottedList(QStringLiteral("DBFEmployees"))->filters.value(0), before.personnelSlot);
        // A fresh read shows that the restored slot is usable and that no narrowing to E2 remains.
        QVERIFY(TPersonnelFile(*m_db).Refresh());
        QCOMPARE(list->RecordCount(), 3);
    }

    // The grids the data module reads are the pages' grids as shown.
    void gridsOfThePages()
    {
        resetFake();
        setUpPages();
        FakeTree tree;
        TReportsEnvironment env = fakeEnvironment(&tree);
        // Empty models will do, because the addresses are compared and the contents are not read.
        QStandardItemModel orders, reservations, people;
        env.ordersGrid = &orders;
        env.reservationsGrid = &reservations;
        env.personnelGrid = &people;
        TReportGenerator gen(env);
        const std::pair<TReportKind, const QAbstractItemModel*> cases[] = {
            {TReportKind::Orders, &orders},
            {TReportKind::Reservations, &reservations},
            {TReportKind::Employees, &people},
            {TReportKind::OldTasks, nullptr}};
        // The last case has no page behind it and must get a null grid, not the grid left from the
        // run before it.
        for (const auto& [kind, grid] : cases) {
            QCOMPARE(gen.Generate(kind, TReportsPageInput{}), TReportOutcome::Shown);
            QCOMPARE(m_lastRun.grid, grid);
        }
    }

    // "Zestawienie projektów" refused at the project check leaves the tree as it was.
    void refusedProjectListKeepsTreeSettings()
    {
        resetFake();
        FakeTree tree;
        // No list of another page is involved in a refusal, so the tree is the only state set up
        // here.
        tree.filter.set(0, 3, true);
        const TTreeStatusFilter own = tree.filter;
        TReportGenerator gen(fakeEnvironment(&tree));
        TReportsPageInput in;
        in.chosenElementOption = true;
        in.elementKey = 111;
        // Key 111 is a task. The report that widens the tree to every status must check this
        // before it widens anything.
        in.elementLevel = 2;
        QCOMPARE(gen.Generate(TReportKind::ProjectList, in), TReportOutcome::Refused);
        // Checked on the filter and again through Contains, so both the setting and its effect are
        // covered.
        QVERIFY(tree.filter == own);
        QVERIFY(!tree.Contains(200));
        QCOMPARE(m_msg->texts(), QStringList{"Zaznacz właściwy projekt na drzewie projektów."});
    }

    // ------------------------------------------------------------ the page in the main window

    void pageInTheMainWindow()
    {
        // The checks on visibility and focus need the real window, so no fake environment is used
        // here.
        TOrganizer* o = organizer();
        QVERIFY(o);
        TShell& shell = o->context().shell;
        TReportsModule* module = o->reports();
        QVERIFY(module);
        TfReportsPage* page = module->page();
        m_msg->clear();
        shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        QCOMPARE(o->main().zakladki()->currentWidget()->objectName(), QStringLiteral("reports"));
        // no command bar here
        QVERIFY(!shell.place(QStringLiteral("bottomEditPanel"))->isVisible());
        // The reports page has no table behind it, so the dispatcher must not hold a page on which
        // table commands could act.
        QVERIFY(!o->context().dispatcher.currentPage());

        QTabWidget* tabs = page->tabs();
        QCOMPARE(tabs->count(), 5);
        const QStringList captions{"Terminy", "Pracownicy", "Projekt", "Zestawienia", "  Inne  "};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(tabs->tabText(i), captions[i]);
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("repTerms"));
        // Driven by the catalogue, so a report added there without a button, a matching
        // information button or the right tab fails here. The information button's name is the
        // report button's name with "Info" appended.
        for (const TCatalogueRow& r : ReportCatalogue()) {
            QPushButton* b = page->findChild<QPushButton*>(r.button);
            QVERIFY2(b, qPrintable(r.button));
            QCOMPARE(b->text(), r.caption);
            QVERIFY(tabs->widget(r.tab)->isAncestorOf(b));
            auto* info = page->findChild<QToolButton*>(r.button + "Info");
            QVERIFY(info);
            QCOMPARE(info->toolTip(),
                     QStringLiteral("Zobacz które firtry zostaną użyte przy budowie raportu"));
        }
        page->infoButton(TReportKind::OrderPrint)->click();
        QCOMPARE(m_msg->calls.last().caption, QStringLiteral("Informacja"));
        QCOMPARE(
            m_msg->calls.last().text,
            QStringLiteral("Druk zlecenia zostanie przygotowany dla zlecenia o numerze podanym powyżej."));
        // The sections start ticked, in agreement with the defaults of the input that runSettings
        // relies on.
        for (const char* name :
             {"cbProjects", "cbTasks", "cbNotes", "cbScheduler", "cbMeetings", "cbProgress", "cbzProblems",
              "cbzMeetings", "cbzScheduler", "cbzProgress", "cbzNotes"}) {
            auto* box = page->findChild<QCheckBox*>(name);
            QVERIFY2(box && box->isChecked(), name);
        }
        QCOMPARE(page->findChild<QLabel*>("filterDataNote")->text(), QStringLiteral("DD-MM-RRRR"));
        QVERIFY(page->findChild<QLineEdit*>("filterDataOd"));
        QVERIFY(page->findChild<QLineEdit*>("filterDataDo"));
        QCOMPARE(page->allElements()->text(), QStringLiteral("Dla wszystkich elementrów"));
        QVERIFY(page->allElements()->isChecked());
        QVERIFY(page->allEmployees()->isChecked());

        // the lookups as opening read them: numbers ascending, the typed one kept
        QComboBox* numbers = page->orderNumber();
        QCOMPARE(numbers->objectName(), QStringLiteral("RapNrOrder"));
        QCOMPARE(numbers->count(), 4);
        // The quote sorts before the slash, so Z"1 comes ahead of Z/2, Z/3 and Z/4.
        QCOMPARE(numbers->itemText(0), QStringLiteral("Z\"1"));
        QCOMPARE(numbers->itemText(3), QStringLiteral("Z/4"));
        // A number that is not in the list, so keeping it after the list is read again cannot be
        // the result of an item staying selected.
        numbers->setEditText(QStringLiteral("Z/9"));
        QVERIFY(m_tdb->exec({"INSERT INTO ORDERS (IDORDER, NUMBER) VALUES (5, 'Z/0')"}));
        shell.showPage(QStringLiteral("start"));
        // The page has to be left and opened again, as the numbers are read on opening. The fifth
        // row proves that the reading took place.
        shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        QCOMPARE(numbers->count(), 5);
        QCOMPARE(numbers->currentText(), QStringLiteral("Z/9"));
        // Removes the extra order so that later cases see the fixture's four; the combo still
        // shows five until the page is next opened.
        QVERIFY(m_tdb->exec({"DELETE FROM ORDERS WHERE IDORDER = 5"}));
        QCOMPARE(page->teams()->count(), 1);
        QCOMPARE(page->teams()->itemText(0), QStringLiteral("Zespół A"));

        // typing into the closed employee list picks "Dla wskazanego"
        // (the list is read at its first use, not by the opening)
        TEmployeeLookup* who = page->employeeLookup();
        QVERIFY(who->stale());
        who->setFocus();
        // One key press has three effects to check: the list is filled, 'Nowak' (E2) is picked by
        // its first letter, and the option moves to the chosen person.
        QTest::keyClick(who, Qt::Key_N);
        QCOMPARE(who->count(), 3);
        QVERIFY(page->chosenEmployee()->isChecked());
        QCOMPARE(page->input().employee, QStringLiteral("E2"));
        // Puts the option back so that opening the popup, without picking anything in it, can be
        // seen to move it again.
        page->allEmployees()->setChecked(true);
        who->showPopup();
        who->hidePopup();
        QVERIFY(page->chosenEmployee()->isChecked());
        // a person added meanwhile is there after the next opening; the chosen one stays
        QVERIFY(
            m_tdb->exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME) VALUES ('E4','Olga','Zych')"}));
        shell.showPage(QStringLiteral("start"));
        shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        // Still 3: opening the page marks the list for reading but does not read it. The popup
        // below does, and then there are 4.
        QCOMPARE(who->count(), 3);
        who->showPopup();
        who->hidePopup();
        QCOMPARE(who->count(), 4);
        QCOMPARE(page->input().employee, QStringLiteral("E2"));
        // The person would otherwise have no tasks and appear in later reports such as the one on
        // free employees.
        QVERIFY(m_tdb->exec({"DELETE FROM EMPLOYEES WHERE IDEMPLOYEE = 'E4'"}));

        // a node chosen on the report tree picks the element option
        TfProjectTreePanel* tree = page->treePanel();
        QCOMPARE(tree->view()->objectName(), QStringLiteral("TreeSelect"));
        QVERIFY(page->isAncestorOf(tree));
        QVERIFY(!tree->filterLabel()->isVisible());
        // Selecting from code switches the option just as a click does, which is why later cases
        // set the "all" option after calling SelectByKey.
        QVERIFY(tree->SelectByKey(111));
        QVERIFY(page->chosenElement()->isChecked());
        page->allElements()->setChecked(true);
        const QRect node = tree->view()->visualRect(tree->view()->currentIndex());
        // A click on the current node changes no selection, so a page that listened to selection
        // changes alone would miss it.
        QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, node.center());
        QVERIFY(page->chosenElement()->isChecked()); // the node already selected, clicked again
        QCOMPARE(page->input().elementKey, 111);
        QCOMPARE(page->input().elementLevel, 2);
        const QList<QAction*> menu = page->treeMenu()->actions();
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0]->text(), QStringLiteral("Szukaj ..."));
        QCOMPARE(menu[0]->shortcut(), QKeySequence("Ctrl+F"));
        // it searches the report tree; opening the page again closes the search
        menu[0]->trigger();
        TfFindItem* find = o->projects()->findItem();
        QVERIFY(find->isVisible());
        QCOMPARE(find->panel(), tree);
        // With the search already open, the tree's own search button must keep it on the report
        // tree and not hand it to the main one.
        tree->searchButton()->click();
        QCOMPARE(find->panel(), tree);
        shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        QVERIFY(!find->isVisible());
        QVERIFY(page->chosenElement()->isChecked()); // the chosen node stays chosen
        QCOMPARE(page->input().elementKey, 111);

        // the precondition messages of the real buttons; nothing is previewed
        m_msg->clear();
        // The three refusals follow from the state so far: task 111 is chosen instead of a
        // project, both dates are empty, and the team list has an entry but none is selected.
        page->reportButton(TReportKind::ProjectSummary)->click();
        page->reportButton(TReportKind::Scheduler)->click();
        page->reportButton(TReportKind::TeamMembers)->click();
        QCOMPARE(m_msg->texts(), (QStringList{"Zaznacz właściwy projekt na drzewie projektów.",
                                              "Nie podano zakresu dat. Popraw pola.",
                                              "Nie wybrano żadnego zespołu z listy."}));
        // the start hooks: the first tab, no order number
        tabs->setCurrentIndex(kTabOther);
        shell.runHook(TStartHook::ReportsPageDefaults);
        shell.runHook(TStartHook::ClearOrderNumber);
        QCOMPARE(tabs->currentIndex(), int(kTabTerms));
        QCOMPARE(numbers->currentText(), QString());
        // Leaves both options at "all" for the cases that follow.
        page->allElements()->setChecked(true);
        page->allEmployees()->setChecked(true);

        // the keyboard walks the filters in reading order, then the tree side
        o->main().activateWindow();
        // Keyboard focus reaches widgets only in an active window, and activation may take time,
        // so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&o->main()));
        page->teams()->setFocus();
        QTest::keyClick(page->teams(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->allElements());
        page->dateFrom()->edit()->setFocus();
        QTest::keyClick(page->dateFrom()->edit(), Qt::Key_Tab);
        // Sent to whatever has the focus after the first Tab: one stop lies between the two date
        // edits.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->dateTo()->edit());
    }

    // The report tree is built from the main tree's reading: after its first showing
    // it has the same nodes, and opening it right after "Zadania" reads nothing again.
    void reportTreeHasTheMainTreesNodes()
    {
        TOrganizer* o = organizer();
        QVERIFY(o);
        TShell& shell = o->context().shell;
        TDataSet* query = o->db().dataSet(QStringLiteral("DBFProjectsTree"));
        shell.showPage(QStringLiteral("Zadania"), QStringLiteral("SBZadania"));
        TfProjectTreePanel* mainTree = o->projects()->treePanel();
        // Keeps processing events until the tree has nodes, so the counter below is read after the
        // query has run.
        QTRY_VERIFY(mainTree->tree().nodeCount() > 0);
        // Taken after the main tree is filled and before the reports page opens, so any further
        // run is due to the report tree.
        const int runs = query->Executions();
        shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        TfProjectTreePanel* reportTree = o->reports()->page()->treePanel();
        QVERIFY(reportTree->isVisible());
        // Collects the keys in display order, which lets one comparison cover both the set of
        // nodes and their arrangement.
        auto keys = [](TfProjectTreePanel* p) {
            QList<int> k;
            for (int n : p->tree().treeOrder())
                k << p->tree().node(n).data.key;
            return k;
        };
        QCOMPARE(keys(reportTree), keys(mainTree));
        // Depth first: project 100, its group 110, the tasks 111 and 112, then project 200. The
        // check against fixed keys rules out two trees that are equal but wrong.
        QCOMPARE(keys(reportTree), (QList<int>{100, 110, 111, 112, 200}));
        QCOMPARE(query->Executions(), runs);
    }

    // "Zestawienie projektów" shows elements of every status while it is built and
    // gives the report tree back its own filter afterwards, with the chosen element.
    void projectListOnTheRealTree()
    {
        TOrganizer* o = organizer();
        QVERIFY(o);
        TShell& shell = o->context().shell;
        shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        TReportsModule* module = o->reports();
        TfProjectTreePanel* tree = module->page()->treePanel();
        TTreeStatusFilter hideFinished;
        hideFinished.set(0, 3, true);
        tree->treeAsIs().setStatusFilter(hideFinished);
        // Setting the filter does not by itself rebuild the nodes; the missing key 200 is checked
        // after this call.
        QVERIFY(tree->BuildFromSource());
        QVERIFY(!tree->ContainsKey(200));
        QVERIFY(tree->SelectByKey(100));
        // SelectByKey has just switched the option to the chosen element, so it is set back to
        // "all" while node 100 stays selected.
        module->page()->allElements()->setChecked(true);
        TReportsEnvironment& env = module->generator().environment();
        // The environment belongs to the module and outlives this case, so the real steps are kept
        // aside to be put back.
        const auto build = env.build;
        const auto preview = env.preview;
        bool finishedIn = false;
        bool summaryHasFinished = true;
        env.build = [&](const QString&, const QString&, const TReportRun& run) {
            // Asks during the build, the one moment when the finished project should be visible in
            // the list of projects.
            finishedIn = run.inTree(200);
            return std::optional<ReportDocument>(smallDocument());
        };
        env.preview = [](const ReportDocument&, const QString&) {};
        // Both the widening and the restoring rebuild fall between this reading and the comparison
        // after the click.
        const int runs = o->db().dataSet(QStringLiteral("DBFProjectsTree"))->Executions();
        module->page()->reportButton(TReportKind::ProjectList)->click();
        QVERIFY(finishedIn);
        // both rebuilds take the rows read before: the tree query does not run again
        QCOMPARE(o->db().dataSet(QStringLiteral("DBFProjectsTree"))->Executions(), runs);
        module->page()->reportButton(TReportKind::ProjectSummary)->click();
        // The summary must have turned the flag to false. Had its click not reached the build,
        // true would remain from the first report and the check would fail.
        summaryHasFinished = finishedIn;
        env.build = build;
        env.preview = preview;
        QVERIFY(!summaryHasFinished);
        QVERIFY(tree->treeAsIs().statusFilter() == hideFinished);
        QVERIFY(!tree->ContainsKey(200));
        // The rebuilds made the nodes anew, so the selection has to be found again by key; 100 is
        // a project that the filter does not hide.
        QCOMPARE(tree->currentNodeData()->data.key, 100);
        QVERIFY(module->page()->allElements()->isChecked()); // restoring the selection chose nothing
        // An empty filter shows every status again; later cases look for 'Remont' on this same
        // tree.
        tree->treeAsIs().setStatusFilter(TTreeStatusFilter{});
        QVERIFY(tree->BuildFromSource());
    }

    // One report of each tab through its button in the real main window: the data
    // module prepares it from the templates of the program, the preview pages, finds
    // and saves it as a PDF.
    void reportOfEachTab_data()
    {
        // Titles are those of the preview window and can differ from the button's caption. The
        // text to find shows that data reached the page, and the absent one that the report's
        // filter was applied.
        QTest::addColumn<TReportKind>("kind");
        QTest::addColumn<QString>("employee"); // chosen in the lookup, empty for everybody
        QTest::addColumn<int>("element");      // chosen on the report tree, -1 for all
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("absent"); // a text no page may hold
        using K = TReportKind;
        // 'Budowa' falls due on 20240315, inside the range set by the test; 'Remont' has date 0
        // and stays out.
        QTest::newRow("Terminy") << K::Scheduler << "" << -1 << "Sprawdzanie terminów"
                                 << "Budowa"
                                 << "Remont";
        QTest::newRow("Pracownicy") << K::Employees << "" << -1 << "Kartoteka osobowa"
                                    << "Kowalski"
                                    << "";
        // The same report as the row before, narrowed to one person: E2 is 'Nowak', so 'Kowalski'
        // must be gone.
        QTest::newRow("Pracownicy, one") << K::Employees << "E2" << -1 << "Kartoteka osobowa"
                                         << "Nowak"
                                         << "Kowalski";
        QTest::newRow("Projekt") << K::ProjectSummary << "" << -1
                                 << "Podsumowanie informacji o projekcie (-ach)"
                                 << "Fundamenty"
                                 << "";
        QTest::newRow("Projekt, one")
            << K::ProjectSummary << "" << 100 << "Podsumowanie informacji o projekcie (-ach)"
            << "Budowa"
            << "Remont";
        // Team 801 has E2 as its one member.
        QTest::newRow("Pracownicy, team") << K::TeamMembers << "" << -1 << "Członkowie zespołu"
                                          << "Nowak"
                                          << "Kowalski";
        // The one time entry is E1's on task 112, 'Dach', within the range; 'Fundamenty' has none.
        QTest::newRow("Pracownicy, work time") << K::WorkTime << "" << -1 << "Czas pracy pracowników"
                                               << "Dach"
                                               << "Fundamenty";
        // E1 holds task 112 and is not free, while E3, 'Lis', has nothing assigned.
        QTest::newRow("Pracownicy, free") << K::FreeEmployees << "" << -1 << "Wolni pracownicy"
                                          << "Lis"
                                          << "Kowalski";
        QTest::newRow("Projekt, work time")
            << K::ProjectTime << "" << -1 << "Łączny czas pracy nad projektem (-ami)"
            << "Budowa"
            << "";
        // 'Remont' is finished, and this is the report that lists projects of every status.
        QTest::newRow("Projekt, list") << K::ProjectList << "" << -1 << "Zestawienie projektów"
                                       << "Remont"
                                       << "";
        // Against the fixed day 20240310, 'Dach' with 20240305 is late; 'Fundamenty' has date 0,
        // which means no deadline and not a very old one.
        QTest::newRow("Zestawienia, overdue") << K::OldTasks << "" << -1 << "Zadania przeterminowane"
                                              << "Dach"
                                              << "Fundamenty";
        // The reverse of the overdue row: task 111 has nobody, task 112 has E1.
        QTest::newRow("Zestawienia, unassigned") << K::NotAssigned << "" << -1 << "Zadania nieprzypisane"
                                                 << "Fundamenty"
                                                 << "Dach";
        QTest::newRow("Zestawienia") << K::ItemsDetails << "" << -1 << "Zestawienie szczegółów"
                                     << "Odbiór końcowy"
                                     << "";
        // The number typed by the test belongs to order 2, named 'Drugie'.
        QTest::newRow("Inne, order print") << K::OrderPrint << "" << -1 << "Druk zlecenia"
                                           << "Drugie"
                                           << "Pierwsze";
        QTest::newRow("Inne, orders") << K::Orders << "" << -1 << "Zestawienie zleceń"
                                      << "Czwarte"
                                      << "";
        QTest::newRow("Inne, reservations") << K::Reservations << "" << -1 << "Zestawienie rezerwacji"
                                            << "Sala"
                                            << "";
    }
    // Sets the page's filters to the same values for every kind, presses the real button, and
    // examines the modal preview from a step queued beforehand. The kind alone decides which of
    // those filters count.
    void reportOfEachTab()
    {
        QFETCH(TReportKind, kind);
        QFETCH(QString, employee);
        QFETCH(int, element);
        QFETCH(QString, title);
        QFETCH(QString, find);
        QFETCH(QString, absent);
        TOrganizer* o = organizer();
        QVERIFY(o);
        o->context().shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        TReportsModule* module = o->reports();
        TfReportsPage* page = module->page();
        // the templates of the source tree: the test program does not lie beside them
        TReportsEnvironment& env = module->generator().environment();
        const auto build = env.build;
        TDMRaporty* data = &module->data();
        // Calls the real data module and changes just the template's path. The pointer is captured
        // by value, so the function does not depend on this case's locals.
        env.build = [data](const QString& object, const QString& file, const TReportRun& run) {
            return data->Build(object, TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, run);
        };
        page->dateFrom()->setDateCode(20240301);
        page->dateTo()->setDateCode(20240331);
        page->allEmployees()->setChecked(true);
        page->allElements()->setChecked(true);
        if (!employee.isEmpty()) {
            // The person list is read on first use; without this, findData could search an empty
            // list and give -1.
            page->employeeLookup()->EnsureFilled();
            page->employeeLookup()->setCurrentIndex(page->employeeLookup()->findData(employee));
            page->chosenEmployee()->setChecked(true);
        }
        if (element >= 0) {
            QVERIFY(page->treePanel()->SelectByKey(element));
            // Set explicitly, so the case does not lean on the selection switching the option by
            // itself.
            page->chosenElement()->setChecked(true);
        }
        page->teams()->setCurrentIndex(page->teams()->findData(801));
        page->orderNumber()->setEditText(QStringLiteral("Z\"1"));
        // Brings the button's tab to the front, as the button is clicked on the page the user
        // would see.
        page->tabs()->setCurrentIndex(CatalogueRow(kind).tab);
        const QString pdf = m_env->root() + QStringLiteral("/raport.pdf");
        // An old file would let the later check of the PDF pass even if this run had saved
        // nothing.
        QFile::remove(pdf);
        m_msg->clear();
        ModalDriver driver;
        QString shownTitle;
        int pages = 0;
        bool found = false;
        bool saved = false;
        QString text;
        // Queued before the click, because click() does not return while the modal preview is
        // open. The results go into locals that are checked once it has closed.
        driver.steps << [&](QWidget* w) {
            auto* preview = qobject_cast<TfReportPreview*>(w);
            // Any other dialog is closed at once, so the case fails on the empty title instead of
            // hanging.
            if (!preview) {
                w->close();
                return;
            }
            shownTitle = preview->windowTitle();
            pages = preview->document().pageCount();
            for (int p = 0; p < pages; ++p)
                text += preview->document().pageText(p);
            // Pages to the end and back, so that paging is exercised and the search starts from
            // the first page.
            preview->goToPage(pages - 1);
            preview->goToPage(0);
            preview->findChild<QLineEdit*>(QStringLiteral("findText"))->setText(find);
            found = preview->findNext();
            saved = preview->savePdfTo(pdf);
            // Closes the preview and lets the button's click return.
            preview->reject();
        };
        page->reportButton(kind)->click();
        env.build = build;
        QVERIFY2(m_msg->calls.isEmpty(), qPrintable(m_msg->texts().join(u'|')));
        // An emptied queue proves that a dialog appeared; otherwise the results would still hold
        // their initial values.
        QVERIFY(driver.steps.isEmpty());
        QCOMPARE(shownTitle, title);
        QVERIFY(pages >= 1);
        QVERIFY2(found, qPrintable(find));
        QVERIFY(saved);
        // A PDF file begins with these four characters, so this tells a real document from an
        // empty or foreign file.
        QVERIFY(ReadAll(pdf).startsWith("%PDF"));
        // An empty text is contained in any string, so rows without an absent text have to skip
        // this check.
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(absent));
        // Later cases on the shared page expect the "all" options.
        page->allEmployees()->setChecked(true);
        page->allElements()->setChecked(true);
    }

    // A project the report tree's filter hides is missing from the summary and present
    // in "Zestawienie projektów"; the tree keeps its filter.
    void hiddenProjectOnlyInTheListOfProjects()
    {
        TOrganizer* o = organizer();
        QVERIFY(o);
        o->context().shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        TReportsModule* module = o->reports();
        TfReportsPage* page = module->page();
        TfProjectTreePanel* tree = page->treePanel();
        TTreeStatusFilter hideFinished;
        hideFinished.set(0, 3, true);
        // Hides project 200 on the real tree, the counterpart of what otherPagesUnchanged does
        // with the fake one.
        tree->treeAsIs().setStatusFilter(hideFinished);
        QVERIFY(tree->BuildFromSource());
        page->allElements()->setChecked(true);
        TReportsEnvironment& env = module->generator().environment();
        const auto build = env.build;
        const auto preview = env.preview;
        TDMRaporty* data = &module->data();
        // Unlike projectListOnTheRealTree, the real data module builds here, so the texts on the
        // pages are tested and not just the filter.
        env.build = [data](const QString& object, const QString& file, const TReportRun& run) {
            return data->Build(object, TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, run);
        };
        QString text;
        // Collects the page texts instead of opening a window. The text is emptied first, so each
        // report replaces the one before it.
        env.preview = [&text](const ReportDocument& doc, const QString&) {
            text.clear();
            for (int p = 0; p < doc.pageCount(); ++p)
                text += doc.pageText(p);
        };
        page->reportButton(TReportKind::ProjectSummary)->click();
        // Copied before the next click overwrites the shared text.
        const QString summary = text;
        page->reportButton(TReportKind::ProjectList)->click();
        const QString list = text;
        // Both steps go back before the checks, because a failed check leaves the case at once and
        // the preview function refers to a local.
        env.build = build;
        env.preview = preview;
        QVERIFY(summary.contains(QStringLiteral("Budowa")));
        // The two reports must differ on 'Remont' and agree on 'Budowa', with the same filter on
        // the tree.
        QVERIFY(!summary.contains(QStringLiteral("Remont")));
        QVERIFY(list.contains(QStringLiteral("Budowa")));
        QVERIFY(list.contains(QStringLiteral("Remont")));
        QVERIFY(tree->treeAsIs().statusFilter() == hideFinished);
        QVERIFY(!tree->ContainsKey(200));
        // Shows all statuses again for whatever uses the shared tree next.
        tree->treeAsIs().setStatusFilter(TTreeStatusFilter{});
        QVERIFY(tree->BuildFromSource());
    }

    // The terms report with only "Data od" filled compares with an empty "to" (code 0):
    // it is shown, and no section has a row.
    void termsWithOnlyTheFromDateAreEmpty()
    {
        TOrganizer* o = organizer();
        QVERIFY(o);
        o->context().shell.showPage(QStringLiteral("reports"), QStringLiteral("SBRaporty"));
        TReportsModule* module = o->reports();
        TfReportsPage* page = module->page();
        TReportsEnvironment& env = module->generator().environment();
        const auto build = env.build;
        const auto preview = env.preview;
        TDMRaporty* data = &module->data();
        env.build = [data](const QString& object, const QString& file, const TReportRun& run) {
            return data->Build(object, TestEnv::sourceDir() + QStringLiteral("/raporty/") + file, run);
        };
        QStringList texts;
        // Adds one entry per report, so the number of entries also tells whether the second report
        // was shown at all.
        env.preview = [&texts](const ReportDocument& doc, const QString&) {
            QString text;
            for (int p = 0; p < doc.pageCount(); ++p)
                text += doc.pageText(p);
            texts << text;
        };
        page->allElements()->setChecked(true);
        // The first run uses the full range and serves as the control: the texts must appear here,
        // or their absence in the second run would mean nothing.
        page->dateFrom()->setDateCode(20240301);
        page->dateTo()->setDateCode(20240331);
        page->reportButton(TReportKind::Scheduler)->click();
        // Emptying the field makes its code 0. The report is not refused, since one date is
        // enough, but no date can be from 20240301 on and also not later than 0.
        page->dateTo()->setText(QString());
        m_msg->clear();
        page->reportButton(TReportKind::Scheduler)->click();
        // Put back before the first check, as the preview function writes into a local list that
        // ends with this case.
        env.build = build;
        env.preview = preview;
        QVERIFY(m_msg->calls.isEmpty());
        QCOMPARE(texts.size(), 2);
        // 'Budowa' is due on 20240315 and the term 'Odbiór końcowy' lies on 20240320, both within
        // the range of the first run.
        QVERIFY(texts[0].contains(QStringLiteral("Budowa")));
        QVERIFY(texts[0].contains(QStringLiteral("Odbiór końcowy")));
        QVERIFY(!texts[1].contains(QStringLiteral("Budowa")));
        QVERIFY(!texts[1].contains(QStringLiteral("Odbiór końcowy")));
    }
};

QTEST_MAIN(TestReportsPage)
#include "tst_reportspage.moc"
