/*
 * Checks the commands of the table pages without a database. FakePage keeps its rows in an
 * in-memory model and writes the calls it receives into a list; a test gives it to a
 * TTablePageDispatcher, triggers commands through slots, buttons or keys, then compares that list,
 * the cursor's row and the messages ScriptedMessenger recorded. Tests with several cases read them
 * from the slot of the same name ending in _data. Sort toggling, the CSV files, the button bar,
 * the find dialog and the view mode of dialogs are checked here too.
 */
#include "BottomEditPanel.h"
#include "Options.h"
#include "ScriptedMessenger.h"
#include "SortState.h"
#include "TablePageDispatcher.h"
#include "TestEnv.h"
#include "ui/LongOperationWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// An in-memory list with the end mark of a dataset.
class ListCursor : public TRowCursor
{
public:
    // The model is not owned and must outlive the cursor. First() already asks it for its row
    // count, so it must be constructed by now.
    explicit ListCursor(QStandardItemModel* m) : m_model(m) { First(); }
    bool IsEmpty() const override { return m_model->rowCount() == 0; }
    bool Eof() const override { return m_eof; }
    int RecNo() const override { return m_row; }
    void First() override { SetRecNo(0); }
    void Next() override
    {
        // Stepping beyond the last row sets the end mark but keeps the row. With three rows
        // RecNo() goes 0, 1, 2, and the third Next() leaves 2 and turns Eof() on. On an empty list
        // -1 >= -1 holds, so the mark stays set.
        if (m_row >= m_model->rowCount() - 1)
            m_eof = true;
        else
            ++m_row;
    }
    // Clamps instead of failing: with three rows, 7 gives row 2 and -4 gives row 0. The empty list
    // is handled first because qBound() needs a lower bound that is not above the upper one, and 0
    // to -1 is not such a range. Clearing the end mark lets First() start a new pass after a
    // finished one.
    void SetRecNo(int row) override
    {
        if (IsEmpty()) {
            m_row = -1;
            m_eof = true;
        } else {
            m_row = qBound(0, row, m_model->rowCount() - 1);
            m_eof = false;
        }
    }

private:
    QStandardItemModel* m_model;
    int m_row = -1;
    bool m_eof = true;
};

// A page that records what the dispatcher asked of it.
class FakePage : public TTablePage
{
public:
    FakePage(const QString& key, const QList<QStringList>& rows, bool allowScheduler = true)
        : m_key(key), m_allowScheduler(allowScheduler), cursorImpl(&model)
    {
        model.setHorizontalHeaderLabels({"Nr ewid.", "Nazwisko"});
        for (const QStringList& r : rows) {
            QList<QStandardItem*> items;
            for (const QString& c : r)
                items << new QStandardItem(c);
            model.appendRow(items);
        }
        // The cursor was built while the model had no rows and so stands at -1 with the end mark
        // set; this moves it to the first row now that the rows are in.
        cursorImpl.First();
    }
    QString pageKey() const override { return m_key; }
    QString pageCaption() const override { return m_key; }
    // The layout comes from the program's own rules for this key, so the key a test picks decides
    // which commands are enabled and visible.
    TBarLayout barLayout() const override { return TBarLayout::ForPage(m_key, m_allowScheduler); }
    TRowCursor* cursor() override { return &cursorImpl; }
    QAbstractItemModel* gridModel() override { return &model; }
    void Refresh() override { calls << "refresh"; }
    void View() override { calls << "view"; }
    void Add(bool copy) override { calls << (copy ? "copy" : "add"); }
    void Edit() override { calls << "edit"; }
    void DeleteCurrent() override { calls << "delete"; }
    TDeleteQuestion deleteQuestion() const override
    {
        // The default-constructed question leaves the wording to the dispatcher; deleteQuestions()
        // expects the usual "Pytanie" text for such a page and this one for the archive.
        if (m_key == "archiwum")
            return {QStringLiteral("Potwierdź"),
                    QStringLiteral("Czy na pewno usunąć definitywnie wskazany projekt?"),
                    TDeleteOption::AskBeforeDeleteInTree};
        return {};
    }
    void Filter() override
    {
        // Setting the flag makes filterActive() true, which commandBar() relies on to see the
        // filter button change.
        calls << "filter";
        filtered = true;
    }
    bool filterActive() const override { return filtered; }

    QStringList calls;
    bool filtered = false;
    QStandardItemModel model;

private:
    QString m_key;
    bool m_allowScheduler;

public:
    // Declared after model, and members are constructed in order of declaration: ListCursor's
    // constructor already calls the model.
    ListCursor cursorImpl;
};

using Cmd = void (TTablePageDispatcher::*)();

// Qt Test runs the private slots as tests. Each builds its own page and dispatcher where it needs
// them, so the order does not matter; settings that are static, as in TLongOperation, have to be
// put back by the test that changes them.
class TestTablePage : public QObject
{
    Q_OBJECT

    static QList<QStringList> threeRows()
    {
        return {{"001", "Kowalska Ala"}, {"002", "Nowak Bartosz"}, {"003", "Łoś Łucja"}};
    }
    // Turns the command name of a data row into the dispatcher's slot. A name that is not in the
    // map gives a null member pointer, which must not be called, so a new name in a _data slot
    // needs an entry here first.
    static Cmd command(const QString& name)
    {
        using D = TTablePageDispatcher;
        static const QHash<QString, Cmd> map{{"view", &D::SBPodgladClick}, {"add", &D::SBAddClick},
                                             {"edit", &D::SBEdytujClick},  {"delete", &D::SBUsunClick},
                                             {"copy", &D::SBKopiujClick},  {"filter", &D::sbFilterClick}};
        return map.value(name);
    }

private slots:
    void dispatch_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected"); // the page's call, empty: nothing
        // These four pages accept all five commands listed below. The archive and the scheduler in
        // the next loop take neither add nor copy, so an empty call list is expected there. With
        // the five filter rows this makes 4*5 + 2*5 + 5 = 35 cases.
        const QStringList withAdd{"osobowa", "reservations", "orders", "todo"};
        for (const QString& p : withAdd) {
            QTest::addRow("%s view", qPrintable(p)) << p << "view"
                                                    << "view";
            QTest::addRow("%s add", qPrintable(p)) << p << "add"
                                                   << "add";
            QTest::addRow("%s edit", qPrintable(p)) << p << "edit"
                                                    << "edit";
            QTest::addRow("%s delete", qPrintable(p)) << p << "delete"
                                                      << "delete";
            QTest::addRow("%s copy", qPrintable(p)) << p << "copy"
                                                    << "copy";
        }
        for (const QString p : {"archiwum", "terminarz"}) {
            QTest::addRow("%s view", qPrintable(p)) << p << "view"
                                                    << "view";
            QTest::addRow("%s add", qPrintable(p)) << p << "add"
                                                   << "";
            QTest::addRow("%s edit", qPrintable(p)) << p << "edit"
                                                    << "edit";
            QTest::addRow("%s delete", qPrintable(p)) << p << "delete"
                                                      << "delete";
            QTest::addRow("%s copy", qPrintable(p)) << p << "copy"
                                                    << "";
        }
        QTest::newRow("osobowa filter") << "osobowa"
                                        << "filter"
                                        << "";
        QTest::newRow("todo filter") << "todo"
                                     << "filter"
                                     << "";
        QTest::newRow("orders filter") << "orders"
                                       << "filter"
                                       << "filter";
        QTest::newRow("archiwum filter") << "archiwum"
                                         << "filter"
                                         << "filter";
        QTest::newRow("terminarz filter") << "terminarz"
                                          << "filter"
                                          << "filter";
    }
    void dispatch()
    {
        QFETCH(QString, page);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        ScriptedMessenger msg;
        // Deleting may ask first; the scripted yes lets the call get through to the page.
        msg.answerAsk(true);
        FakePage p(page, threeRows());
        TTablePageDispatcher d(nullptr);
        d.setCurrentPage(&p);
        (d.*TestTablePage::command(command))();
        QCOMPARE(p.calls, expected.isEmpty() ? QStringList() : QStringList{expected});
        QVERIFY(!d.copyMode());
    }

    void noPageDoesNothing()
    {
        // No page has been set, so the slots must return without using one, and the layout must
        // report Add as not visible.
        TTablePageDispatcher d(nullptr);
        d.SBAddClick();
        d.SBEdytujClick();
        d.SBUsunClick();
        d.FindTextFind("x");
        QCOMPARE(d.barLayout().isVisible(TCommand::Add), false);
    }

    void emptyListDoesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("view") << "view";
        QTest::newRow("edit") << "edit";
        QTest::newRow("delete") << "delete";
    }
    void emptyListDoesNothing()
    {
        QFETCH(QString, command);
        ScriptedMessenger msg;
        // A yes is ready on purpose: if delete went ahead on an empty list, the call would show in
        // p.calls. The last check demands that the question is not even asked.
        msg.answerAsk(true);
        FakePage p("todo", {});
        TTablePageDispatcher d(nullptr);
        d.setCurrentPage(&p);
        (d.*TestTablePage::command(command))();
        QVERIFY(p.calls.isEmpty());
        QVERIFY(msg.calls.isEmpty());
    }

    void copyOnEmptyListOpensAdd()
    {
        FakePage p("todo", {});
        TTablePageDispatcher d(nullptr);
        d.setCurrentPage(&p);
        // Unlike view, edit and delete, copy needs no current row: the page still gets Add(true),
        // which FakePage records as "copy".
        d.SBKopiujClick();
        QCOMPARE(p.calls, QStringList{"copy"});
    }

    void editWithoutRightRunsView()
    {
        // With the default true the same page gets "edit", as dispatch() checks. Without the
        // right, Edit is disabled in the layout, yet its slot falls back to View(), while the
        // delete slot does nothing; hence the single "view".
        FakePage p("terminarz", threeRows(), /*allowScheduler*/ false);
        TTablePageDispatcher d(nullptr);
        d.setCurrentPage(&p);
        QVERIFY(!d.barLayout().isEnabled(TCommand::Edit));
        d.SBEdytujClick();
        d.SBUsunClick(); // disabled: nothing
        QCOMPARE(p.calls, QStringList{"view"});
    }

    void deleteQuestions_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("askOption");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question"); // empty: not asked
        QTest::addColumn<bool>("deleted");
        const QString usual = "Pytanie|Czy na pewno usunąć zaznaczoną pozycję?";
        const QString tree = "Potwierdź|Czy na pewno usunąć definitywnie wskazany projekt?";
        QTest::newRow("asked, yes") << "osobowa" << true << true << usual << true;
        QTest::newRow("asked, no") << "osobowa" << true << false << usual << false;
        QTest::newRow("option off") << "osobowa" << false << false << "" << true;
        QTest::newRow("archive asked, yes") << "archiwum" << true << true << tree << true;
        QTest::newRow("archive asked, no") << "archiwum" << true << false << tree << false;
        QTest::newRow("archive option off") << "archiwum" << false << false << "" << true;
    }
    void deleteQuestions()
    {
        QFETCH(QString, page);
        QFETCH(bool, askOption);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(bool, deleted);
        ScriptedMessenger msg;
        msg.answerAsk(answer);
        ProgramOptions o;
        // each page follows its own option; the other one is set the opposite way
        o.pytajPrzedKasowaniem = page == "archiwum" ? !askOption : askOption;
        // For archiwum with askOption true this sets the tree option to true and the general one
        // to false; a dispatcher that read the wrong option would then not ask, and the test would
        // fail.
        o.pytajPrzedKasowaniemWDrzewie = page == "archiwum" ? askOption : !askOption;
        FakePage p(page, threeRows());
        TTablePageDispatcher d(&o);
        d.setCurrentPage(&p);
        d.SBUsunClick();
        QCOMPARE(p.calls, deleted ? QStringList{"delete"} : QStringList{});
        if (question.isEmpty()) {
            QVERIFY(msg.calls.isEmpty());
        } else {
            QCOMPARE(msg.calls.size(), 1);
            QCOMPARE(msg.calls[0].kind, QString("ask"));
            // Caption and text are joined with '|' to match the single string in the table, so
            // both are checked at once.
            QCOMPARE(msg.calls[0].caption + "|" + msg.calls[0].text, question);
        }
    }

    void search_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("foundRow"); // -1: the not-found message, first row current
        // The cells of a row are searched as one string without a separator: "xa" and "by" form
        // "xaby", which contains "ab", so the first case stops at row 0. For "abc" neither "xaby"
        // nor "abdq" matches, and the hit is "ABC" in row 3.
        const QList<QStringList> rows{{"xa", "by"}, {"abd", "q"}, {"Łucja", "ŁOŚ"}, {"ABC", "z"}};
        QTest::newRow("spans two columns") << rows << "ab" << 0;
        QTest::newRow("lower finds upper") << rows << "abc" << 3;
        QTest::newRow("upper finds lower") << QList<QStringList>{{"1", "abc"}} << "ABC" << 0;
        QTest::newRow("ł finds Ł") << QList<QStringList>{{"1", "ŁOŚ"}} << "łoś" << 0;
        QTest::newRow("łódź finds Łódź")
            << QList<QStringList>{{"1", "Warszawa"}, {"2", "Łódź Bałuty"}} << "łódź" << 1;
        // The "zolc" row comes first to show that it is passed over: case is ignored, but Polish
        // letters are not reduced to plain ones. The next case shows the same from the other side,
        // with no match at all.
        QTest::newRow("ŻÓŁĆ finds żółć") << QList<QStringList>{{"1", "zolc"}, {"2", "żółć"}} << "ŻÓŁĆ" << 1;
        QTest::newRow("ł is not l") << QList<QStringList>{{"1", "Lodz"}} << "łódź" << -1;
        QTest::newRow("Ł finds Ł") << rows << "ŁUC" << 2;
        QTest::newRow("only in last row") << rows << "Z" << 3;
        QTest::newRow("nowhere") << rows << "qq" << -1;
    }
    void search()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, text);
        QFETCH(int, foundRow);
        ScriptedMessenger msg;
        FakePage p("osobowa", rows);
        TTablePageDispatcher d(nullptr);
        int dialogs = 0;
        // The hook stands in for the dialog, so nothing opens and the test counts the requests.
        d.setFindDialogHook([&] { ++dialogs; });
        d.setCurrentPage(&p);
        // Starting on the last row proves that SBSzukajClick() moves the cursor back to the first
        // one; from there FindTextFind() must be able to find a match in row 0 itself.
        p.cursorImpl.SetRecNo(rows.size() - 1);
        d.SBSzukajClick();
        QCOMPARE(dialogs, 1);
        QCOMPARE(p.cursorImpl.RecNo(), 0);
        d.FindTextFind(text);
        if (foundRow < 0) {
            QCOMPARE(msg.texts(), QStringList{TTableSearch::NotFoundText()});
            QCOMPARE(msg.calls[0].caption, QString("Informacja"));
            QCOMPARE(p.cursorImpl.RecNo(), 0);
        } else {
            QVERIFY(msg.calls.isEmpty());
            QCOMPARE(p.cursorImpl.RecNo(), foundRow);
        }
    }

    void findNextWrapsAround()
    {
        ScriptedMessenger msg;
        FakePage p("osobowa", {{"1", "abc"}, {"2", "x"}, {"3", "abd"}});
        TTablePageDispatcher d(nullptr);
        d.setCurrentPage(&p);
        d.SBSzukajClick();
        d.FindTextFind("ab");
        QCOMPARE(p.cursorImpl.RecNo(), 0); // the first row itself is tried first
        // The second call starts after the row found before, so "abc" in row 0 is not hit again;
        // row 1 has no match and row 2, "abd", has.
        d.FindTextFind("ab");
        QCOMPARE(p.cursorImpl.RecNo(), 2);
        QVERIFY(msg.calls.isEmpty());
        // Nothing follows row 2. The call does not jump to the match in row 0 by itself: it shows
        // the not-found message and puts the cursor on the first row.
        d.FindTextFind("ab");
        QCOMPARE(msg.texts(), QStringList{TTableSearch::NotFoundText()});
        QCOMPARE(p.cursorImpl.RecNo(), 0);
        d.FindTextFind("ab"); // no longer the search start: begins after the first row
        QCOMPARE(p.cursorImpl.RecNo(), 2);
    }

    // Covers the nine Polish letters with marks; capitals, the spaces and the digits must come out
    // unchanged.
    void searchUpper() { QCOMPARE(SearchUpper("abcxyz ąćęłńóśźż ĄŁ 09"), QString("ABCXYZ ĄĆĘŁŃÓŚŹŻ ĄŁ 09")); }

    void sortToggling_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("initial") << QStringList{} << "ORDERDATE" << true;
        QTest::newRow("other column") << QStringList{"NUMBER"} << "NUMBER" << true;
        QTest::newRow("same column twice") << QStringList{"NUMBER", "NUMBER"} << "NUMBER" << false;
        // The initial column counts as already clicked, so the first click on it reverses the
        // order.
        QTest::newRow("same as initial") << QStringList{"ORDERDATE"} << "ORDERDATE" << false;
        // The direction belongs to the state, not to a column: NUMBER sorts ascending, the second
        // click makes it descending, and FIRM then takes over the column with descending still
        // set.
        QTest::newRow("descending kept for another")
            << QStringList{"NUMBER", "NUMBER", "FIRM"} << "FIRM" << false;
        QTest::newRow("three times") << QStringList{"NUMBER", "NUMBER", "NUMBER"} << "NUMBER" << true;
    }
    void sortToggling()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, column);
        QFETCH(bool, ascending);
        TSortState s{"ORDERDATE", true};
        for (const QString& c : clicks)
            s.ClickTitle(c);
        QCOMPARE(s.column, column);
        QCOMPARE(s.ascending, ascending);
        QCOMPARE(s.Direction(), ascending ? QString("ASC") : QString("DESC"));
    }

    // The export runs under the window's progress: "Przerwij" leaves the earlier file
    // byte for byte and says nothing; run to its end it replaces the file.
    void csvExportUnderProgressWindow_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("run to its end") << false;
    }
    void csvExportUnderProgressWindow()
    {
        QFETCH(bool, stop);
        TestEnv env;
        ScriptedMessenger msg;
        QList<QStringList> rows;
        for (int i = 0; i < 500; ++i)
            rows.append({QString::number(i), "Kowalska Łucja"});
        FakePage p("osobowa", rows);
        const QString out = env.root() + "/osobowa.csv";
        // Holds a byte above 0x7F, and the comparison is made on raw bytes, so a file that was
        // read and written again in another encoding would not pass as untouched.
        const QByteArray before("\"Nr ewid.\"\r\n\"wcze\x9Cniejszy\"\r\n");
        QVERIFY(WriteAll(out, before));
        TTablePageDispatcher d(nullptr);
        d.setCsvFileNameHook([&](const QString&) { return out; });
        QStringList captions;
        // Runs the job through the real TLongOperation and hands its result back to the
        // dispatcher. The recorded captions also show that the export was started exactly once.
        d.setLongOperationHook([&](const QString& caption, const std::function<void()>& job) {
            captions << caption;
            return TLongOperation::Run(nullptr, caption, true, job);
        });
        // the progress window shows at the first checkpoint; "Przerwij" is pressed as it shows
        TLongOperation::setShowAfterMs(0);
        int shown = 0;
        QString step;
        // Called when the progress window shows. The step text is copied here, while the box
        // surely exists, and the stop button is pressed from inside the running job.
        TLongOperation::setShownHook([&](TProgressBox* box) {
            ++shown;
            step = box->text();
            if (stop)
                box->stopButton()->click();
        });
        d.setCurrentPage(&p);
        d.SBCsvClick();
        // Put back before the first check: these settings are static, and a failing QCOMPARE
        // returns from the slot at once. The hook would otherwise stay set with references to
        // local variables that are gone.
        TLongOperation::setShownHook({});
        TLongOperation::setShowAfterMs(TLongOperation::kShowAfterMs);
        QCOMPARE(captions, QStringList{"Eksportuj dane do arkusza .CSV"});
        QCOMPARE(shown, 1);
        QCOMPARE(step, QString("Eksportuję dane do arkusza .CSV…"));
        // Hidden files are listed as well, so any temporary file left beside the target fails the
        // test, after a stopped run as after a finished one.
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"osobowa.csv"});
        if (stop) {
            QVERIFY(msg.calls.isEmpty());
            QCOMPARE(ReadAll(out), before);
        } else {
            QCOMPARE(msg.texts(), QStringList{"Eksport zakończony poprawnie"});
            const QByteArray bytes = ReadAll(out);
            // One header line and 500 rows, each ending in CR LF. The rows are numbered from 0, so
            // the last one is 499.
            QCOMPARE(bytes.count("\r\n"), 501);
            QVERIFY(bytes.endsWith("\"499\";\"Kowalska \xA3ucja\"\r\n"));
        }
    }

    void csvExport_data()
    {
        QTest::addColumn<QString>("target"); // relative to the test folder; empty: cancelled
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << "osobowa.csv"
                                 << "Eksport zakończony poprawnie";
        // The folder "missing" is not created, so the file cannot be opened for writing.
        QTest::newRow("cannot be written") << "missing/osobowa.csv"
                                           << "Nie udało się wyeksportować danych";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void csvExport()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        TestEnv env;
        ScriptedMessenger msg;
        // The numbers are out of order to show that the export follows the list and does not sort,
        // and the quotes in the second name test the escaping.
        FakePage p("osobowa", {{"002", "Kowalska Łucja"}, {"001", "Nowak \"Mały\" Jan"}});
        TTablePageDispatcher d(nullptr);
        QString proposed;
        d.setCsvFileNameHook([&](const QString& name) {
            proposed = name;
            return target.isEmpty() ? QString() : env.root() + "/" + target;
        });
        d.setCurrentPage(&p);
        // The cursor stands on the second row before the export and must be there again
        // afterwards, although the rows are written from the first.
        p.cursorImpl.SetRecNo(1);
        d.SBCsvClick();
        QCOMPARE(proposed, QString("osobowa.csv"));
        QCOMPARE(p.cursorImpl.RecNo(), 1);
        // A cancelled file choice, an empty name from the hook, ends without a message and without
        // a file.
        if (message.isEmpty()) {
            QVERIFY(msg.calls.isEmpty());
            QVERIFY(QDir(env.root()).entryList(QDir::Files).isEmpty());
            return;
        }
        QCOMPARE(msg.texts(), QStringList{message});
        QCOMPARE(msg.calls[0].caption, QString("Informacja"));
        // Picks the successful case, as the failure text starts with another word. Cells are
        // quoted and parted by ';', and a quote inside a cell is doubled. Ł and ł are the single
        // bytes 0xA3 and 0xB3. When changing these literals, mind that a \x escape takes in any
        // hex digits that follow it; a name going on with a to f would need the string split
        // there.
        if (message.startsWith("Eksport"))
            QCOMPARE(ReadAll(env.root() + "/" + target),
                     QByteArray("\"Nr ewid.\";\"Nazwisko\"\r\n\"002\";\"Kowalska \xA3ucja\"\r\n"
                                "\"001\";\"Nowak \"\"Ma\xB3y\"\" Jan\"\r\n"));
    }

    void commandBar()
    {
        TbottomEditPanel bar;
        // The three lists are indexed by the number of the TCommand, so their order must match the
        // enum and a new command needs an entry in each. The empty first hint means that the
        // filter button has no tooltip.
        const QStringList names{"sbFilter", "SBPodglad", "SBAdd",    "SBEdytuj",
                                "SBUsun",   "SBKopiuj",  "SBSzukaj", "SBcsv"};
        const QStringList captions{"Filtr", "Podgląd", "Dodaj",  "Edytuj",
                                   "Usuń",  "Kopiuj",  "Szukaj", "do CSV"};
        const QStringList hints{"",
                                "Podgląd danych",
                                "Dodaj nową pozycję",
                                "Edytuj wskazaną pozycję",
                                "Usuń wskazaną pozycję",
                                "Stwórz kopię zaznaczonej pozycji",
                                "Szukaj informacji w powyższej tabeli",
                                "Zapisz tabelę do arkusza CSV"};
        for (int i = 0; i < kCommandCount; ++i) {
            QToolButton* b = bar.button(TCommand(i));
            QCOMPARE(b->objectName(), names[i]);
            QCOMPARE(b->text(), captions[i]);
            QCOMPARE(b->toolTip(), hints[i]);
        }

        FakePage orders("orders", threeRows());
        FakePage osobowa("osobowa", threeRows());
        TTablePageDispatcher d(nullptr);
        bar.connectTo(&d);
        // The bar is hidden as long as the dispatcher has no current page; setting a page shows
        // it, and setting null at the end hides it again.
        QVERIFY(bar.isHidden());
        d.setCurrentPage(&osobowa);
        QVERIFY(!bar.isHidden());
        QVERIFY(bar.button(TCommand::Filter)->isHidden());
        QVERIFY(!bar.button(TCommand::Add)->isHidden());
        d.setCurrentPage(&orders);
        QVERIFY(!bar.button(TCommand::Filter)->isHidden());
        QCOMPARE(bar.button(TCommand::Filter)->text(), QString("Filtr"));
        // The whole round trip: the click goes through the dispatcher to Filter(), which sets the
        // page's flag, and the bar must then mark its button without being told by the test.
        QTest::mouseClick(bar.button(TCommand::Filter), Qt::LeftButton);
        QCOMPARE(orders.calls, QStringList{"filter"});
        QCOMPARE(bar.button(TCommand::Filter)->text(), QString("Filtr *"));
        QCOMPARE(bar.button(TCommand::Filter)->palette().color(QPalette::ButtonText), QColor(Qt::white));
        QTest::mouseClick(bar.button(TCommand::Add), Qt::LeftButton);
        QCOMPARE(orders.calls.last(), QString("add"));
        d.setCurrentPage(nullptr);
        QVERIFY(bar.isHidden());
    }

    void gridBindings()
    {
        ScriptedMessenger msg;
        msg.answerAsk(true);
        // The page and the dispatcher are declared before the window, so they outlive the grid
        // that uses the model and the menu that triggers the slots.
        FakePage p("todo", threeRows());
        TTablePageDispatcher d(nullptr);
        d.setCurrentPage(&p);
        QWidget w;
        auto* grid = new QTableView(&w);
        grid->setModel(&p.model);
        QMenu* menu = CreatePopupMenu1(&w, &d);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text() + "|" + a->shortcut().toString();
        QCOMPARE(texts, (QStringList{"Podgląd|Ctrl+O", "Dodaj pozycję|Ins", "Edytuj pozycję|F2",
                                     "Usuń pozycję|Del", "Kopiuj pozycję|Ctrl+C"}));
        AttachTablePageGrid(grid, menu, &d);
        new QVBoxLayout(&w);
        w.layout()->addWidget(grid);
        // The keys are sent to a grid that is shown and has the focus, since shortcuts work only
        // in an active window.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_F2);
        // Return has no menu entry in the list above; it comes from the grid's own binding and
        // edits like F2, which is why "edit" is expected twice.
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Delete);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(p.calls, (QStringList{"add", "edit", "edit", "delete", "copy", "view"}));
    }

    void viewMode()
    {
        QDialog dlg;
        auto* edit = new QLineEdit(&dlg);
        auto* combo = new QComboBox(&dlg);
        auto* check = new QCheckBox(&dlg);
        auto* save = new QPushButton("&Zapisz", &dlg);
        auto* cancel = new QPushButton("&Anuluj", &dlg);
        auto* dots = new QToolButton(&dlg);
        dots->setText("[...]");
        // The dialog is not shown, so isVisible() would be false for all of its children;
        // isHidden() tells whether a widget was itself hidden. In view mode the cancel button
        // stays as the one way out, renamed to OK.
        SetViewMode(&dlg, true);
        QVERIFY(edit->isReadOnly());
        QVERIFY(!combo->isEnabled());
        QVERIFY(!check->isEnabled());
        QVERIFY(save->isHidden());
        QVERIFY(dots->isHidden());
        QVERIFY(!cancel->isHidden());
        QCOMPARE(cancel->text(), QString("&OK"));
        QCOMPARE(cancel->toolTip(), QString("Zamknij"));
        // The same dialog is switched back, so the changes must be fully undone. The tooltip
        // "Anuluj zmiany" was not set in this test: SetViewMode() supplies it.
        SetViewMode(&dlg, false);
        QVERIFY(!edit->isReadOnly());
        QVERIFY(combo->isEnabled());
        QVERIFY(check->isEnabled());
        QVERIFY(!save->isHidden());
        QVERIFY(!dots->isHidden());
        QCOMPARE(cancel->text(), QString("&Anuluj"));
        QCOMPARE(cancel->toolTip(), QString("Anuluj zmiany"));
    }

    void findDialog()
    {
        TFindTextDialog dlg;
        QStringList found;
        connect(&dlg, &TFindTextDialog::findNext, this, [&](const QString& t) { found << t; });
        // There is nothing to search for while the field is empty; typing must enable the button,
        // or the clicks below would have no effect.
        QVERIFY(!dlg.findButton()->isEnabled());
        QTest::keyClicks(dlg.textEdit(), "ab");
        QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
        // The second click shows that the dialog keeps its text and can search on with it.
        QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
        QCOMPARE(found, (QStringList{"ab", "ab"}));
    }
};

// Supplies main() with the QApplication the widgets need. The .moc include belongs to it, because
// the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestTablePage)
#include "tst_tablepage.moc"
