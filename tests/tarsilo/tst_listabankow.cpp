/*
 * Drives the bank-list window as a user would: loading stored lists, refreshing them from a local
 * HTTP server, searching, copying, exporting, scrolling and selecting. A test builds a program
 * folder with an ini file and a download folder, opens the window on it, and then presses buttons
 * found by object name or calls the handler directly. Results are read from the grid models, the
 * status label, the clipboard and the files on disk. Message boxes are caught by a
 * ScriptedMessenger that records them, except in the last test, which opens the real notice
 * window. Modal dialogs block the click that opens them, so their handling is queued beforehand
 * with onNextModal.
 */
#include "uInfoForm.h"
#include "uMainForm.h"

#include "LocalHttpServer.h"
#include "ScriptedMessenger.h"
#include "TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

namespace
{
QString fixture(const char* name)
{
    return TestEnv::fixture(QStringLiteral("banki/") + QLatin1String(name));
}

// A program folder as the add-on's package lays it out.
QString programFolder(const TestEnv& env, const QString& url, bool withLists)
{
    const QString folder = env.root() + QStringLiteral("/tarsilo");
    // The download folder is made even when no lists are wanted, because a download into a missing
    // folder fails before the first request.
    QDir().mkpath(folder + QStringLiteral("/download"));
    // Section and key are capitalised differently here than in the ini text of the other test
    // program; reading the address has to work with both.
    WriteAll(folder + QStringLiteral("/banki.ini"), "[DOWNLOAD]\r\nDownloadUrl=" + url.toUtf8() + "\r\n");
    if (withLists) {
        // QFile::copy does not overwrite an existing file, so a TestEnv can be given its lists
        // this way once.
        QFile::copy(fixture("plbanki.xml"), folder + QStringLiteral("/download/plbanki.xml"));
        QFile::copy(fixture("ploddzialy.xml"), folder + QStringLiteral("/download/ploddzialy.xml"));
    }
    return folder;
}

// The name must be the object name of a QLabel somewhere below w, since the pointer found is used
// straight away.
QString label(QWidget* w, const char* name)
{
    return w->findChild<QLabel*>(QLatin1String(name))->text();
}

// Gives zero-based row numbers in ascending order. Qt lists the selected rows in no promised
// order, so they are sorted before a test compares them or takes the first and last.
QList<int> selectedRows(QTableView* grid)
{
    QList<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Must be called before the action that opens the dialog: that action does not return until the
// dialog is closed, and its nested event loop is what lets this timer fire. It looks for a modal
// window every 10 ms and handles the first one it meets. Whatever act captures by reference has to
// live until then.
void onNextModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // The timer stops before act runs, because act may itself process events, and a
            // further tick would then handle the same dialog a second time.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}
} // namespace

// The tests share no state: each builds its own folder and window, so they can be run singly or in
// another order.
class TestListaBankow : public QObject
{
    Q_OBJECT
private slots:
    void startLoadsLists();
    void startWithoutLists();
    void refreshDownloadsAndReloads();
    void failedRefreshKeepsGrids();
    void emptyAnswersKeepListsAndGrids();
    void closingEndsTheWait();
    void closeButtonStopsTheDownload();
    void search();
    void copyAndSelectAll();
    void exportCurrentTab();
    void wheelMovesTopRow();
    void selectionIsOneRange();
    void noticeWindow_data();
    void noticeWindow();
};

// Opening the window is enough to load both lists. Dates, row counts, headers and widths are
// checked on both grids, so lists or formats that got swapped between the tabs are noticed.
void TestListaBankow::startLoadsLists()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfListaBankow w(programFolder(env, QStringLiteral("http://127.0.0.1:9/"), true));
    w.show();
    // Keyboard focus is settled once the window is really on screen, and the check of the focused
    // grid further down depends on that.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tarsilo       www.quillbyte.pl"));
    QCOMPARE(w.size(), QSize(567, 410));
    QCOMPARE(w.downloadUrl(), QStringLiteral("http://127.0.0.1:9/"));
    QCOMPARE(label(&w, "data_bank"), QStringLiteral("2024-03-15"));
    QCOMPARE(label(&w, "data_oddzial"), QStringLiteral("2024-03-18"));
    QCOMPARE(w.bankiModel()->rowCount(), 15);
    QCOMPARE(w.oddzialyModel()->rowCount(), 3000);
    QCOMPARE(w.banki()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr Banku"));
    QCOMPARE(w.oddzialy()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr Oddziału"));
    QCOMPARE(w.banki()->columnWidth(3), 234);
    QCOMPARE(w.oddzialy()->columnWidth(0), 85);
    QCOMPARE(w.zakladki()->tabText(0), QStringLiteral("Lista Centrali"));
    QCOMPARE(w.zakladki()->tabText(1), QStringLiteral("Lista Oddziałów"));
    QCOMPARE(QApplication::focusWidget(), w.banki());
    QVERIFY(w.uwagi().isEmpty());
    QVERIFY(msg.calls.isEmpty());
}

// FormShow is called directly, which loads the lists without putting the window on screen. With no
// file there the date label keeps its text "data", the grid has one row instead of none, and the
// problem goes to the status label.
void TestListaBankow::startWithoutLists()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfListaBankow w(programFolder(env, QString(), false));
    w.FormShow();
    QCOMPARE(w.uwagi(), QStringLiteral("Nie znaleziono pliku XML zawierającego listę banków (3)"));
    QCOMPARE(label(&w, "data_bank"), QStringLiteral("data"));
    QCOMPARE(w.bankiModel()->rowCount(), 1);
}

// Starts from an empty download folder, so the 15 and 3000 rows at the end can have come from the
// server alone.
void TestListaBankow::refreshDownloadsAndReloads()
{
    TestEnv env;
    ScriptedMessenger msg;
    LocalHttpServer server;
    server.route("/listy/plbanki.xml", ReadAll(fixture("plbanki.xml")));
    server.route("/listy/ploddzialy.xml", ReadAll(fixture("ploddzialy.xml")));
    TfListaBankow w(programFolder(env, server.base() + QStringLiteral("listy/"), false));
    w.FormShow();
    QCOMPARE(w.bankiModel()->rowCount(), 1);
    // The branch tab is chosen first so that the return to tab 0 after a good refresh can be seen.
    w.zakladki()->setCurrentIndex(1);
    // The click returns when the download is over, the message given and the grids reloaded, so
    // the checks can follow without waiting.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Informacja"));
    QCOMPARE(msg.calls[0].text, QStringLiteral("Pobieranie zakończyło się sukcesem"));
    QCOMPARE(w.uwagi(), QStringLiteral("Pobieranie zakończyło się sukcesem"));
    QCOMPARE(w.bankiModel()->rowCount(), 15);
    QCOMPARE(w.oddzialyModel()->rowCount(), 3000);
    QCOMPARE(w.zakladki()->currentIndex(), 0);
    QVERIFY(w.isEnabled());
}

void TestListaBankow::failedRefreshKeepsGrids()
{
    TestEnv env;
    ScriptedMessenger msg;
    LocalHttpServer server;
    // only the branch list is there: the refresh fails and nothing is reloaded,
    // though the branch file was replaced
    server.route("/ploddzialy.xml", ReadAll(fixture("plbanki_pusta.xml")));
    const QString folder = programFolder(env, server.base(), true);
    TfListaBankow w(folder);
    w.FormShow();
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    // One box sums up the refresh, while the numbered message of the step that failed stands in
    // the status label.
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Uwaga"));
    QCOMPARE(msg.calls[0].text, QStringLiteral("Wystąpił błąd podczas pobierania danych"));
    QCOMPARE(w.uwagi(), QStringLiteral("Nastąpił błąd podczas pobierania listy banków z Internetu (5)"));
    // The file now on disk holds no records and would give one row if it were loaded. The count of
    // 3000 therefore proves that the grid still shows the old list.
    QCOMPARE(w.oddzialyModel()->rowCount(), 3000);
    QCOMPARE(ReadAll(folder + QStringLiteral("/download/ploddzialy.xml")),
             ReadAll(fixture("plbanki_pusta.xml")));
    QVERIFY(w.isEnabled());
}

// The bank server answers both lists with nothing: a failed download, the lists and
// the grids stay, and the next start shows them again.
void TestListaBankow::emptyAnswersKeepListsAndGrids()
{
    TestEnv env;
    ScriptedMessenger msg;
    LocalHttpServer server;
    server.route("/plbanki.xml", QByteArray());
    server.route("/ploddzialy.xml", QByteArray());
    const QString folder = programFolder(env, server.base(), true);
    TfListaBankow w(folder);
    w.FormShow();
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    // Two fetches failed, but the user gets one box.
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Uwaga"));
    QCOMPARE(msg.calls[0].text, QStringLiteral("Wystąpił błąd podczas pobierania danych"));
    // The messages come in the order 5 and then 9, and the label keeps the last one.
    QCOMPARE(w.uwagi(), BankStatusMessage(9));
    QCOMPARE(w.bankiModel()->rowCount(), 15);
    QCOMPARE(w.oddzialyModel()->rowCount(), 3000);
    QCOMPARE(label(&w, "data_bank"), QStringLiteral("2024-03-15"));
    QCOMPARE(ReadAll(folder + QStringLiteral("/download/plbanki.xml")), ReadAll(fixture("plbanki.xml")));
    QCOMPARE(ReadAll(folder + QStringLiteral("/download/ploddzialy.xml")),
             ReadAll(fixture("ploddzialy.xml")));
    QCOMPARE(QDir(folder + QStringLiteral("/download")).entryList(QDir::Files),
             QStringList({"plbanki.xml", "ploddzialy.xml"}));

    // A second window on the same folder reads the files afresh, which shows that they are still
    // complete lists and not just that the first window kept its rows in memory.
    TfListaBankow again(folder);
    again.FormShow();
    QCOMPARE(again.bankiModel()->rowCount(), 15);
    QCOMPARE(again.oddzialyModel()->rowCount(), 3000);
    QVERIFY(again.uwagi().isEmpty());
}

// Closing the window during a fetch must end the wait, skip the second list and give no message,
// as the user no longer wants the result.
void TestListaBankow::closingEndsTheWait()
{
    TestEnv env;
    ScriptedMessenger msg;
    LocalHttpServer server;
    LocalHttpServer::Route silent;
    silent.mode = LocalHttpServer::Silent;
    server.route("/plbanki.xml", silent);
    TfListaBankow w(programFolder(env, server.base(), true));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Has to be scheduled before the refresh starts, because downloadListClick holds the test
    // until the fetch has ended. The close then arrives through the event loop running inside that
    // call.
    QTimer::singleShot(200, &w, &QWidget::close);
    QElapsedTimer clock;
    clock.start();
    w.downloadListClick();
    // A loose upper bound: it tells a wait that was given up from one that hangs, and does not
    // measure the 200 ms.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(server.paths(), QList<QByteArray>({"/plbanki.xml"})); // the branch list was not started
    QVERIFY(msg.calls.isEmpty());
    QCOMPARE(w.bankiModel()->rowCount(), 15);
}

// While a list is fetched "Zamknij" is the one control in use: pressing it gives
// the download up and closes the window; the stored lists stay as they were.
void TestListaBankow::closeButtonStopsTheDownload()
{
    TestEnv env;
    ScriptedMessenger msg;
    LocalHttpServer server;
    LocalHttpServer::Route silent;
    silent.mode = LocalHttpServer::Silent;
    server.route("/plbanki.xml", silent);
    const QString folder = programFolder(env, server.base(), true);
    TfListaBankow w(folder);
    w.setDownloadTimeout(60000); // only the button ends the wait
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QPushButton* zamknij = w.closeButton();
    QCOMPARE(zamknij->text(), QStringLiteral("Zamknij"));
    auto* pobierz = w.findChild<QPushButton*>(QStringLiteral("Button2"));
    QStringList meanwhile;
    // Runs while the server handles the request, in the middle of the download. The seven digits
    // are, in order, the window, "Zamknij", the refresh button, the export button, the search
    // button, the bank grid and the tabs, 1 meaning enabled.
    server.onRequest = [&](const QByteArray&) {
        meanwhile << QString::number(w.isEnabled()) + QString::number(zamknij->isEnabled()) +
                         QString::number(pobierz->isEnabled()) +
                         QString::number(w.findChild<QPushButton*>(QStringLiteral("Image4"))->isEnabled()) +
                         QString::number(
                             w.findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->isEnabled()) +
                         QString::number(w.banki()->isEnabled()) + QString::number(w.zakladki()->isEnabled());
        // Queued so that the press comes after this handler has returned to the event loop.
        // Pressed at once, it would tear down the download from inside the handling of its own
        // request.
        QMetaObject::invokeMethod(
            &w, [zamknij] { QTest::mouseClick(zamknij, Qt::LeftButton); }, Qt::QueuedConnection);
    };
    QTest::mouseClick(pobierz, Qt::LeftButton);
    // The window itself must stay enabled, since a disabled parent would disable "Zamknij" as
    // well; the five other controls are off. A single entry also means a single request.
    QCOMPARE(meanwhile, QStringList({"1100000"}));
    QVERIFY(!w.isVisible());
    QCOMPARE(server.paths(), QList<QByteArray>({"/plbanki.xml"})); // the branch list was not started
    QVERIFY(msg.calls.isEmpty());
    QCOMPARE(w.bankiModel()->rowCount(), 15);
    QCOMPARE(ReadAll(folder + QStringLiteral("/download/plbanki.xml")), ReadAll(fixture("plbanki.xml")));
    QCOMPARE(QDir(folder + QStringLiteral("/download")).entryList(QDir::Files),
             QStringList({"plbanki.xml", "ploddzialy.xml"}));
    // The controls are given back on this path too, so a window that is shown again after an
    // interrupted download can be used.
    QVERIFY(pobierz->isEnabled());
    QVERIFY(w.banki()->isEnabled());
}

void TestListaBankow::search()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfListaBankow w(programFolder(env, QString(), true));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    // The search button shows one dialog that belongs to the window. The same pointer is used
    // again further down, after the button is pressed on the other tab.
    TFindText* find = w.findDialog();
    QVERIFY(find->isVisible());
    // Being modeless, the dialog lets the click return while it is open, so the test can go on
    // without onNextModal.
    QVERIFY(!find->isModal());
    // Row 0 is already selected when the dialog opens. A search that simply began below the
    // selection would miss it, so the first search after opening has to begin at the selected row
    // itself.
    QCOMPARE(selectedRows(w.banki()), QList<int>({0}));

    // a fresh search includes the first row
    find->edit()->setText(QStringLiteral("narodowy"));
    QTest::mouseClick(find->findButton(), Qt::LeftButton);
    QCOMPARE(selectedRows(w.banki()), QList<int>({0}));
    // the next ones go on below the selection
    find->edit()->setText(QStringLiteral("spółdzielczy w"));
    QTest::mouseClick(find->findButton(), Qt::LeftButton);
    // Row 0 was selected, so the search goes on from row 1 and meets the first match at 12. The
    // next presses start at 13 and 14; after row 14, the last of 15, nothing is left and the
    // selection is cleared.
    QCOMPARE(selectedRows(w.banki()), QList<int>({12}));
    QTest::mouseClick(find->findButton(), Qt::LeftButton);
    QCOMPARE(selectedRows(w.banki()), QList<int>({13}));
    QTest::mouseClick(find->findButton(), Qt::LeftButton);
    QCOMPARE(selectedRows(w.banki()), QList<int>({14}));
    // past the last match no row stays selected, and the search starts again at the top
    QTest::mouseClick(find->findButton(), Qt::LeftButton);
    QVERIFY(selectedRows(w.banki()).isEmpty());
    QTest::mouseClick(find->findButton(), Qt::LeftButton);
    // With no row selected the search starts from the top again, and 12 comes back as the first
    // match.
    QCOMPARE(selectedRows(w.banki()), QList<int>({12}));

    // the branch tab searches its own grid; the match becomes the top visible row
    w.zakladki()->setCurrentIndex(1);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    // The bar marks the end of the name cell. Branch number 2500 stands in the zero-based row
    // 2499.
    find->edit()->setText(QStringLiteral("nr 2500|"));
    // Enter in the text field has to do the same as the find button.
    QTest::keyClick(find->edit(), Qt::Key_Return);
    QCOMPARE(selectedRows(w.oddzialy()), QList<int>({2499}));
    // rowAt(0) is the row at the upper edge of the visible area. Some 500 rows follow the match,
    // so the grid can scroll far enough to bring it to the top.
    QCOMPARE(w.oddzialy()->rowAt(0), 2499);
    find->close();
}

void TestListaBankow::copyAndSelectAll()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfListaBankow w(programFolder(env, QString(), true));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Shortcuts and focus go to the active window, and being on screen does not by itself make
    // this one active.
    QApplication::setActiveWindow(&w);

    // bank grid: rows 2..4 selected, Ctrl+C
    w.banki()->setFocus();
    // Columns 0 to 7 are selected over rows 1 to 3, because only fully selected rows count as
    // selected rows in Qt.
    w.banki()->selectionModel()->select(
        QItemSelection(w.bankiModel()->index(1, 0), w.bankiModel()->index(3, 7)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(w.banki(), Qt::Key_C, Qt::ControlModifier);
    const QString text = QApplication::clipboard()->text();
    // Three line feeds for three rows, since the last row ends in one as well.
    QCOMPARE(text.count(u'\n'), 3);
    QVERIFY(text.startsWith(
        QStringLiteral("1020\t10200003\t2\tPowszechna Kasa Oszczędności Bank Polski S.A.\t")));
    // The clipboard gets the rows as HTML too, beside the tab-separated text.
    QVERIFY(QApplication::clipboard()->mimeData()->hasHtml());
    QCOMPARE(w.uwagi(), QStringLiteral("Dane skopiowano do schowka systemowego"));

    // branch grid: Ctrl+A, then copy of all 3000 rows with the running count
    w.zakladki()->setCurrentIndex(1);
    w.oddzialy()->setFocus();
    QTest::keyClick(w.oddzialy(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedRows(w.oddzialy()).size(), 3000);
    QStringList seen;
    QLabel* uwagi = w.findChild<QLabel*>(QStringLiteral("uwagi"));
    // A timer with interval 0 fires whenever the event loop gets a turn. It can tick during the
    // copy only if the copy lets events through, so samples taken then show what a user would see.
    QTimer probe;
    // the window is disabled while the copy runs and the count is shown as it goes
    connect(&probe, &QTimer::timeout, [&] { seen << QString::number(w.isEnabled()) + u'|' + uwagi->text(); });
    probe.start(0);
    // Called directly, so that the samples are taken within this one call, which returns with the
    // clipboard filled.
    w.copyRowsClick();
    probe.stop();
    // The line feed after the last row would otherwise add an empty entry and make 3001 parts.
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3000);
    QCOMPARE(lines.last().split(u'\t').value(3), QStringLiteral("V Oddział w mieście Suwałki nr 3000"));
    QCOMPARE(w.uwagi(), QStringLiteral("Dane skopiowano do schowka systemowego"));
    QVERIFY(w.isEnabled());
    QVERIFY(!seen.isEmpty());
    // A sample is the enabled flag, a bar and the status text, for example 0|Skopiowano: ... z
    // 3000. The last one is checked because earlier ticks may come before the first count is
    // shown.
    QVERIFY2(seen.constLast().startsWith(QStringLiteral("0|Skopiowano: ")), qPrintable(seen.join(u',')));
    QVERIFY(seen.constLast().endsWith(QStringLiteral(" z 3000")));
}

void TestListaBankow::exportCurrentTab()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfListaBankow w(programFolder(env, QString(), true));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The name has no extension on purpose: the export has to add .csv itself, in the file it
    // writes as well as in the message.
    const QString target = env.root() + QStringLiteral("/eksport/centrale");
    QDir().mkpath(env.root() + QStringLiteral("/eksport"));
    QString title, proposed;
    // Queued before the click, which does not return until the file dialog is closed.
    onNextModal([&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        if (!dialog) {
            // A modal window of another kind is closed so that the click can return. The title
            // then stays empty and the test fails at the check below instead of hanging.
            d->close();
            return;
        }
        title = dialog->windowTitle();
        // The proposed name is read before the field is overwritten with the target.
        proposed = dialog->selectedFiles().value(0);
        // typed into the name field without the extension
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(target);
        (void)QTest::qWaitFor([&] { return dialog->selectedFiles().value(0).startsWith(target); }, 5000);
        // the name as typed, without the dialog's own file checks
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Image4")), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Eksportuj listę centrali do Microsoft Excel (CSV)"));
    QVERIFY2(proposed.endsWith(QStringLiteral("/lista_centrali.csv")), qPrintable(proposed));
    const QByteArray csv = ReadAll(target + QStringLiteral(".csv"));
    // Fifteen line ends for fifteen banks: the file has no header line, and the next check shows
    // the first bank at its very start.
    QCOMPARE(csv.count("\r\n"), 15);
    QVERIFY(csv.startsWith("\"1010\",\"10100000\",\"1\",\"Narodowy Bank Polski\","));
    QCOMPARE(msg.calls.size(), 1);
    QCOMPARE(msg.calls[0].caption, QStringLiteral("Eksport danych do Microsoft Excel"));
    QCOMPARE(msg.calls[0].text, QStringLiteral("Operacja zakończona. Lista została zapisana pod nazwą ") +
                                    target + QStringLiteral(".csv"));

    // cancelling does nothing
    msg.clear();
    // The second pass is made on the branch tab, so it also shows that the dialog title follows
    // the current tab.
    w.zakladki()->setCurrentIndex(1);
    onNextModal([&](QWidget* d) {
        title = d->windowTitle();
        qobject_cast<QDialog*>(d)->reject();
    });
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Image4")), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Eksportuj listę oddziałów do Microsoft Excel (CSV)"));
    QVERIFY(msg.calls.isEmpty());
}

// The wheel scrolls the rows under a range that stays selected: the top row moves,
// the current row and the selection do not.
void TestListaBankow::wheelMovesTopRow()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfListaBankow w(programFolder(env, QString(), true));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    w.zakladki()->setCurrentIndex(1);
    QTableView* grid = w.oddzialy();
    grid->setFocus(); // entering the grid hands its wheel to the helper
    // A click on row 3 and a Shift click on row 5 select rows 3 to 5 and make 5 the current row.
    // Both must survive all the scrolling that follows.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(3, 0)).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid->visualRect(grid->model()->index(5, 0)).center());
    QCOMPARE(selectedRows(grid), QList<int>({3, 4, 5}));
    QCOMPARE(grid->currentIndex().row(), 5);
    QCOMPARE(grid->rowAt(0), 0);
    // One notch of a wheel is 120 units, negative when turned towards the user. The position is in
    // viewport coordinates, and the event is sent directly, so its effect is there when the call
    // returns.
    auto wheel = [&](int delta, QPointF at = QPointF(20, 20)) {
        QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    // Two notches down move the top row from 0 to 2, one row for each notch.
    wheel(-240);
    QCOMPARE(grid->rowAt(0), 2);
    wheel(120);
    QCOMPARE(grid->rowAt(0), 1);
    wheel(360); // would pass the first row: stays
    // Three notches up from row 1 would end at -2. Such a turn is dropped as a whole, not
    // shortened to stop at row 0.
    QCOMPARE(grid->rowAt(0), 1);
    wheel(-60); // less than a notch
    QCOMPARE(grid->rowAt(0), 1);
    // With x at -5 the pointer is left of the viewport, and the grid leaves the turn alone though
    // the event reached it.
    wheel(-120, QPointF(-5, 20)); // outside the grid
    QCOMPARE(grid->rowAt(0), 1);
    QCOMPARE(grid->currentIndex().row(), 5);
    QCOMPARE(selectedRows(grid), QList<int>({3, 4, 5}));
}

// Whatever the clicks (Ctrl or Shift held), the selection stays one range and the
// copy holds exactly the selected rows.
void TestListaBankow::selectionIsOneRange()
{
    TestEnv env;
    ScriptedMessenger msg;
    TfListaBankow w(programFolder(env, QString(), true));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    QTableView* grid = w.banki();
    grid->setFocus();
    QTRY_VERIFY(grid->visualRect(grid->model()->index(9, 0)).isValid()); // the rows are laid out
    // Copies with Ctrl+C and translates the clipboard back into row numbers, so the copied rows
    // can be compared with the selected ones.
    auto copiedRows = [&] {
        // Emptied first, so that a copy which did nothing gives no rows instead of those of the
        // click before.
        QApplication::clipboard()->clear();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QList<int> rows;
        for (const QString& line : QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts))
            for (int r = 0; r < w.bankiModel()->rowCount(); ++r)
                if (line.startsWith(w.bankiModel()->index(r, 0).data().toString() + u'\t') &&
                    line.contains(w.bankiModel()->index(r, 3).data().toString()))
                    rows << r;
        return rows;
    };
    // The clicks build on each other: each starts from the selection left by the one before, so
    // their order is part of the test.
    const QList<QPair<int, Qt::KeyboardModifiers>> clicks{{1, Qt::NoModifier},
                                                          {4, Qt::ControlModifier},
                                                          {7, Qt::ShiftModifier},
                                                          {2, Qt::ControlModifier},
                                                          {9, Qt::ControlModifier | Qt::ShiftModifier},
                                                          {5, Qt::NoModifier},
                                                          {3, Qt::ShiftModifier}};
    for (const auto& [row, mods] : clicks) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods,
                          grid->visualRect(grid->model()->index(row, 0)).center());
        const QList<int> selected = selectedRows(grid);
        // Also makes sure that the list is not empty before its first and last elements are read.
        QVERIFY(selected.contains(row));
        // For sorted rows without repeats the span equals the count only if there is no gap: 3, 4,
        // 5 give 5 - 3 + 1 = 3, while 3 and 5 alone would give 3 against 2.
        QCOMPARE(selected.last() - selected.first() + 1, selected.size()); // no gap
        QCOMPARE(copiedRows(), selected);
    }
    // The last two clicks are a plain one on 5 and a Shift click on 3, and the range upwards comes
    // out as 3 to 5.
    QCOMPARE(selectedRows(grid), QList<int>({3, 4, 5}));
}

// The notice window: black band with the icon and "Informacja", the text below it,
// closed by OK, Enter or Esc.
void TestListaBankow::noticeWindow_data()
{
    QTest::addColumn<int>("close"); // 0 OK, 1 Enter, 2 Esc
    QTest::newRow("OK") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Esc") << 2;
}

// Runs with the real message window in place of the recording one. A failed refresh is the way to
// bring it up, and it is then closed by the button or key of the data row.
void TestListaBankow::noticeWindow()
{
    QFETCH(int, close);
    TestEnv env;
    InstallBandInfoMessenger();
    LocalHttpServer server; // knows neither list: both downloads fail
    TfListaBankow w(programFolder(env, server.base(), true));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString caption, text, title;
    QColor bandColour, titleColour;
    bool iconShown = false, wraps = false, closed = false;
    QSize size;
    // The window exists only while the click below is running, so its looks are copied into local
    // variables here and compared afterwards. A failed QCOMPARE in the lambda would leave just the
    // lambda, not the test.
    onNextModal([&](QWidget* d) {
        auto* form = qobject_cast<TBandInfoForm*>(d);
        if (!form) {
            d->close();
            return;
        }
        caption = form->windowTitle();
        text = form->napis1()->text();
        wraps = form->napis1()->wordWrap();
        size = form->size();
        if (QWidget* band = form->findChild<QWidget*>(QStringLiteral("band"))) {
            bandColour = band->palette().color(band->backgroundRole());
            // The icon and the title are told apart by content: a label with a pixmap is the icon,
            // a label with text the title.
            for (QLabel* l : band->findChildren<QLabel*>()) {
                if (!l->pixmap().isNull())
                    iconShown = true;
                if (!l->text().isEmpty()) {
                    title = l->text();
                    titleColour = l->palette().color(l->foregroundRole());
                }
            }
        }
        if (close == 0)
            QTest::mouseClick(form->okButton(), Qt::LeftButton);
        else
            QTest::keyClick(form, close == 1 ? Qt::Key_Return : Qt::Key_Escape);
        // Noted right after the press, before the fallback below can close the window for another
        // reason.
        closed = !form->isVisible();
        // If the button or key had no effect the window is closed anyway, or the click that opened
        // it would not return.
        if (!closed)
            form->reject();
    });
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    // Taken out before the checks: a failed check leaves the function at once, and the messenger
    // would otherwise stay installed for the tests after it.
    SetMessenger(nullptr);
    QCOMPARE(caption, QStringLiteral("Uwaga"));
    QCOMPARE(text, QStringLiteral("Wystąpił błąd podczas pobierania danych"));
    QVERIFY(wraps);
    QCOMPARE(size, QSize(341, 129));
    QCOMPARE(bandColour, QColor(Qt::black));
    QVERIFY(iconShown);
    // The band reads "Informacja" even though the window caption of this failure is "Uwaga"; the
    // two texts are independent.
    QCOMPARE(title, QStringLiteral("Informacja"));
    QCOMPARE(titleColour, QColor(Qt::white));
    QVERIFY(closed);
}

// Creates a full QApplication, which widgets, focus and the clipboard need.
QTEST_MAIN(TestListaBankow)
#include "tst_listabankow.moc"
