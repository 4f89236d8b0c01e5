// The reservation and order windows driven with key clicks on a real embedded database.
#include "DataBase.h"
#include "DateUtils.h"
#include "DecimalSeparator.h"
#include "ModalDriver.h"
#include "Options.h"
#include "OrdersPage.h"
#include "ReservationsPage.h"
#include "ScriptedMessenger.h"
#include "TablePageDispatcher.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfFilters.h"
#include "ui/DateFields.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace
{
// Types into a masked field from its start, as a user does.
void typeInto(QLineEdit* e, const QString& digits)
{
    // The callers pass bare digits because the mask supplies the separators: typing "16032024"
    // reads back as "16-03-2024". Clearing first keeps digits of an earlier value from staying
    // behind when the new text is shorter.
    e->setFocus();
    e->setCursorPosition(0);
    e->clear();
    QTest::keyClicks(e, digits);
}
} // namespace

// One test database serves the whole run, while the environment, the rows and the connection under
// test are made anew for each test. A modal window blocks its caller, so a test queues what the
// user does as driver steps (or a timer), then makes the call that opens the window. The steps
// mostly copy what they see into locals, and the test compares these after the call returns.
class TestResourceWindows : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    // Lives from initTestCase to cleanupTestCase. The tests seed and count through it, while the
    // pages work on m_db.
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    ProgramOptions m_options;

    // Asks the test database and not the page's list, so a row that only the list shows is not
    // counted. A result that is no number comes back as 0.
    int count(const QString& sql) { return m_tdb->scalar(sql).toInt(); }

private slots:
    void initTestCase()
    {
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    }
    void cleanupTestCase()
    {
        delete m_tdb;
        m_tdb = nullptr;
    }
    // Brings each test to the same start: one resource, one employee and one reservation, on 15
    // March 2024 from 9:00 to 10:00. Dates are stored as yyyymmdd and times as hhmm numbers, so
    // 900 means 9:00.
    void init()
    {
        m_env = new TestEnv;
        // The expected texts, such as "16-03-2024" and "100,00", depend on these two separators,
        // so they are set here and not left to the machine's locale.
        SetDateSeparator(u'-');
        SetSystemDecimalSeparator(u',');
        QString error;
        // Reservations go before the employees and dictionary entries they refer to, and the new
        // rows are inserted in the opposite order. The VATST entries are kept and never inserted
        // again here, so a test that removed them would take them from the tests after it.
        QVERIFY2(m_tdb->exec({"DELETE FROM RESERVATIONS", "DELETE FROM ORDERS", "DELETE FROM EMPLOYEES",
                              "DELETE FROM DICTIONARY WHERE IDTYPE<>'VATST'",
                              "INSERT INTO DICTIONARY VALUES (101, 'ZASOB', 'Sala A', '', '')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, ISADMIN) VALUES "
                              "('E1', 'Nowak', 'Jan', 'N')",
                              "INSERT INTO RESERVATIONS (IDRESERVATION, IDDICSTUFF, DATESINCE, TIMESINCE, "
                              "DATETO, TIMETO, WHO, DESCRIPTION, OTHER) VALUES "
                              "(1, 101, 20240315, 900, 20240315, 1000, 'E1', '', '')"},
                             &error),
                 qPrintable(error));
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // The connection is new for each test, so the lists have to be registered on it again
        // before a page is built over it.
        TReservationsPage::RegisterLists(*m_db);
        TOrdersPage::RegisterLists(*m_db);
        m_db->ResetSortDefaults();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init. The pointers are set to null so that a later
        // init that stops halfway leaves nothing to be deleted twice.
        delete m_db;
        m_db = nullptr;
        delete m_env;
        m_env = nullptr;
        SetSystemDecimalSeparator(QChar());
    }

    // The first try, 09:30 to 10:30, runs into the stored 9:00 to 10:00 and is refused. The editor
    // then opens again with the values typed before, and a start at 10:00 is accepted: a
    // reservation may begin at the very minute another ends.
    void addReservationWarnsAndOpensAgain()
    {
        ScriptedMessenger msg;
        TTablePageDispatcher d(&m_options);
        TReservationsPage page(m_db, nullptr, &d, nullptr);
        page.OpenPage();
        d.setCurrentPage(&page);
        TfReservations* ed = page.editor();
        QCOMPARE(ed->windowTitle(), QStringLiteral("Rezerwacja"));
        // A label's shortcut key leads to its buddy, so a label without one cannot take the user
        // to a field. The format hint is left out because it names no field.
        for (QLabel* l : ed->findChildren<QLabel*>())
            if (l->text() != "DD-MM-RRRR  HH:MM")
                QVERIFY2(l->buddy(), qPrintable(l->text()));
        ModalDriver driver;
        QString secondStart;
        driver.steps << [&](QWidget*) {
            ed->fIDDICSTUFF()->setCurrentIndex(0);
            typeInto(ed->interval().startDate->edit(), "15032024");
            typeInto(ed->interval().startTime->edit(), "0930");
            typeInto(ed->interval().endDate->edit(), "15032024");
            typeInto(ed->interval().endTime->edit(), "1030");
            QTest::keyClicks(ed->fOTHER(), "Inne; \"x\"");
            QTest::keyClick(ed->fOTHER(), Qt::Key_Return);
        };
        // Answers the second showing. The start time is read before it is overwritten, as it
        // proves that the refused values were kept.
        driver.steps << [&](QWidget*) {
            secondStart = ed->interval().startTime->text();
            typeInto(ed->interval().startTime->edit(), "1000");
            QTest::keyClick(ed->interval().startTime->edit(), Qt::Key_Return);
        };
        // Returns only after the second showing is saved, so both steps have run by the time the
        // results are compared.
        d.SBAddClick();
        // Exactly one message also shows that the second save raised no warning.
        QCOMPARE(msg.texts(), QStringList{"Podany zasób jest już zarezerwowany w danym czasie."});
        QCOMPARE(secondStart, QStringLiteral("09:30"));
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS"), 2);
        // The new record, not the seeded one, must be current after saving, with the grid's cursor
        // on the same row.
        QCOMPARE(page.book().CurrentRecord().TIMESINCE, 1000);
        QCOMPARE(page.book().CurrentRecord().OTHER, QStringLiteral("Inne; \"x\""));
        QCOMPARE(page.grid()->currentIndex().row(), page.book().list()->RecNo());
        // a title click never sorts
        msg.clear();
        page.reservationGridTitleClick(1);
        QCOMPARE(msg.texts(),
                 QStringList{"Ta tabela jest automatycznie sortowana wg zasobu oraz daty rezerwacji"});
    }

    // Two refused saves in one showing of the editor: each must give its message, put the focus on
    // the field at fault and leave the window open for the next try.
    void editorChecksFocusTheField()
    {
        ScriptedMessenger msg;
        TReservationsPage page(m_db, nullptr, nullptr, nullptr);
        TfReservations* ed = page.editor();
        // OpenPage is not called in this test, so the lookups are loaded by hand before the first
        // resource is picked.
        page.book().ReloadLookups();
        TReservationRecord rec;
        QList<QWidget*> focused;
        // Execute blocks until the window closes. The timer can only fire in the event loop that
        // Execute runs, which is when the window is ready for input.
        QTimer::singleShot(0, ed, [&] {
            ed->fIDDICSTUFF()->setCurrentIndex(0);
            typeInto(ed->interval().startDate->edit(), "15032024");
            // The mask lets 24:00 through as digits, so it is the check on saving that refuses it.
            // The end is still blank here, yet the message concerns the start, which is therefore
            // checked first.
            typeInto(ed->interval().startTime->edit(), "2400");
            QTest::mouseClick(ed->saveButton(), Qt::LeftButton);
            // Asks the window for its own focus child, which is known even when the window is not
            // the active one on the desktop.
            focused << ed->focusWidget();
            typeInto(ed->interval().startTime->edit(), "1000");
            // The start is now valid, 15 March at 10:00, but the end lies a day earlier.
            typeInto(ed->interval().endDate->edit(), "14032024");
            QTest::mouseClick(ed->saveButton(), Qt::LeftButton);
            focused << ed->focusWidget();
            QTest::mouseClick(ed->cancelButton(), Qt::LeftButton);
        });
        // Cancel closes the editor, so Execute returns false.
        QVERIFY(!ed->Execute(&rec, {"E1"}));
        QCOMPARE(msg.texts(),
                 (QStringList{"Niepoprawny format godziny od. Popraw pole",
                              "Koniec rezerwacji musi być późniejszy niż jej początek. Popraw pole"}));
        QCOMPARE(focused,
                 (QList<QWidget*>{ed->interval().startTime->edit(), ed->interval().endDate->edit()}));
        // for that showing only the user himself, without the clear button
        QCOMPARE(ed->fWHO()->count(), 1);
        QVERIFY(ed->clearWhoButton()->isHidden());
    }

    // Runs the way from checking a time to booking it. Adding is allowed only for the exact values
    // last found free, so any change calls for another check.
    void checkerPrefillsTheEditor()
    {
        ScriptedMessenger msg;
        TTablePageDispatcher d(&m_options);
        TReservationsPage page(m_db, nullptr, &d, nullptr);
        page.OpenPage();
        TfFindReservation* ch = page.checker();
        QCOMPARE(ch->windowTitle(), QStringLiteral("Sprawdź rezerwację"));
        ModalDriver driver;
        // Each flag starts with the value that fails its check below, so a step that never ran
        // cannot pass.
        bool addEnabledAfterBusy = true, addEnabledAfterFree = false, addDisabledAfterChange = false;
        driver.steps << [&](QWidget*) {
            ch->fIDDICSTUFF()->setCurrentIndex(0);
            // No times are typed, so the check covers all of 15 March and finds the seeded
            // reservation, which fills the one row of the grid.
            typeInto(ch->interval().startDate->edit(), "15032024");
            typeInto(ch->interval().endDate->edit(), "15032024");
            QTest::mouseClick(ch->checkButton(), Qt::LeftButton); // the whole day: busy
            addEnabledAfterBusy = ch->addButton()->isEnabled();
            QCOMPARE(ch->grid()->model()->rowCount(), 1);
            typeInto(ch->interval().startDate->edit(), "16032024");
            typeInto(ch->interval().endDate->edit(), "16032024");
            typeInto(ch->interval().startTime->edit(), "0800");
            typeInto(ch->interval().endTime->edit(), "0900");
            QTest::mouseClick(ch->checkButton(), Qt::LeftButton);
            addEnabledAfterFree = ch->addButton()->isEnabled();
            // Moving the end from 09:00 to 09:30 makes the last answer stale, and the button must
            // go grey until the next check.
            typeInto(ch->interval().endTime->edit(), "0930");
            addDisabledAfterChange = !ch->addButton()->isEnabled();
            QTest::mouseClick(ch->checkButton(), Qt::LeftButton);
            QTest::mouseClick(ch->addButton(), Qt::LeftButton);
        };
        TReservationRecord checked;
        QVERIFY(ch->Execute(&checked));
        QVERIFY(!addEnabledAfterBusy);
        QVERIFY(addEnabledAfterFree);
        QVERIFY(addDisabledAfterChange);
        // Two messages for three checks: the busy one reports through the grid alone.
        QCOMPARE(msg.texts(), (QStringList{"Wskazany zasób nie jest zarezewowany we wskazanym czasie.",
                                           "Wskazany zasób nie jest zarezewowany we wskazanym czasie."}));
        QCOMPARE(checked.IDDICSTUFF, 101);
        // The record carries the end from the last check, 930, and not the 900 checked before it.
        QCOMPARE(checked.TIMETO, 930);
        // "&Dodaj": the editor shows the checked values; saving books them
        TfReservations* ed = page.editor();
        QStringList shown;
        driver.steps << [&](QWidget*) {
            shown << ed->fIDDICSTUFF()->currentText() << ed->interval().startDate->text()
                  << ed->interval().startTime->text() << ed->interval().endTime->text();
            QTest::keyClick(ed->fOTHER(), Qt::Key_Return);
        };
        page.AddChecked(checked);
        QCOMPARE(shown, (QStringList{"Sala A", "16-03-2024", "08:00", "09:30"}));
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS WHERE DATESINCE=20240316 AND TIMETO=930"), 1);
    }

    // Follows an order through adding, copying and filtering. The second half relies on the two
    // undated orders that the first half leaves behind.
    void orderWithRate()
    {
        ScriptedMessenger msg;
        TTablePageDispatcher d(&m_options);
        TOrdersPage page(m_db, &d, nullptr);
        page.OpenPage();
        d.setCurrentPage(&page);
        TfOrder* ed = page.editor();
        QCOMPARE(ed->windowTitle(), QStringLiteral("Zlecenie"));
        QCOMPARE(ed->fNUMBER()->maxLength(), 50);
        QCOMPARE(ed->amount(TOrderField::Netto)->maxLength(), 18);
        ModalDriver driver;
        QStringList seen;
        driver.steps << [&](QWidget*) {
            // The entries go into one list in the order they are seen: focus, net amount and rate
            // on opening, then the three amounts after the rate is chosen, then the rate after a
            // key press.
            seen << QString::number(QApplication::focusWidget() == ed->fNUMBER())
                 << ed->amount(TOrderField::Netto)->text() << ed->stawkaVAT()->currentText();
            QTest::keyClicks(ed->fNUMBER(), "Z/7");
            QLineEdit* net = ed->amount(TOrderField::Netto);
            net->setFocus();
            // Selecting everything makes the typed amount replace the initial "0,00" instead of
            // joining it.
            net->selectAll();
            QTest::keyClicks(net, "100.00"); // "." becomes the system separator
            ed->stawkaVAT()->setCurrentIndex(ed->stawkaVAT()->findText("23"));
            seen << net->text() << ed->amount(TOrderField::Vat)->text()
                 << ed->amount(TOrderField::Brutto)->text();
            // typing an amount returns the rate to its blank item
            QTest::keyClick(net, Qt::Key_End);
            seen << ed->stawkaVAT()->currentText();
            QTest::keyClick(net, Qt::Key_Return);
        };
        d.SBAddClick();
        QCOMPARE(seen, (QStringList{"1", "0,00", " ", "100,00", "23,00", "123,00", " "}));
        QVERIFY(msg.calls.isEmpty());
        // Amounts are kept as whole hundredths: 100,00 is 10000, 23 percent of it is 2300, and the
        // sum is 12300. They outlive the rate going back to blank.
        const TOrderRecord cur = page.orders().CurrentRecord();
        QCOMPARE(cur.NUMBER, QStringLiteral("Z/7"));
        QCOMPARE(cur.NETTO, qint64(10000));
        QCOMPARE(cur.VAT, qint64(2300));
        QCOMPARE(cur.BRUTTO, qint64(12300));
        // The grid writes a point even though the editor shows a comma.
        QCOMPARE(page.gridModel()->data(page.gridModel()->index(0, 10)).toString(), QStringLiteral("123.00"));

        // copy keeps the number
        driver.steps << [&](QWidget*) {
            // The copied number arrives fully selected, so typing would replace it; Return saves
            // it unchanged.
            seen << ed->fNUMBER()->selectedText();
            QTest::keyClick(ed->fNUMBER(), Qt::Key_Return);
        };
        d.SBKopiujClick();
        QCOMPARE(seen.last(), QStringLiteral("Z/7"));
        QCOMPARE(count("SELECT COUNT(*) FROM ORDERS WHERE NUMBER='Z/7'"), 2);

        // the filter: a "Do" date marks the button
        QVERIFY(!d.barLayout().filterActive);
        driver.steps << [&](QWidget*) {
            // Day 45 of month 13 is refused and the window stays open, so the same step can go on
            // to type a valid date.
            typeInto(page.filterPage()->dateTo()->edit(), "45132024");
            QTest::mouseClick(page.filters()->applyButton(), Qt::LeftButton); // refused
            typeInto(page.filterPage()->dateTo()->edit(), "01012024");
            QTest::mouseClick(page.filters()->applyButton(), Qt::LeftButton);
        };
        d.sbFilterClick();
        QCOMPARE(msg.texts(), QStringList{"Niepoprawny format daty zlecenia. Popraw pole"});
        QVERIFY(d.barLayout().filterActive);
        QCOMPARE(page.orders().filter().dateTo, 20240101);
        QCOMPARE(page.gridModel()->rowCount(), 2); // the undated orders are listed too
        // closed with Escape: taken as it is
        driver.steps << [&](QWidget* w) {
            // typeInto clears the field and the blanks add no digits, so the filter ends up with
            // no date and the button loses its mark.
            typeInto(page.filterPage()->dateTo()->edit(), "  ");
            QTest::keyClick(w, Qt::Key_Escape);
        };
        d.sbFilterClick();
        QVERIFY(!d.barLayout().filterActive);
        QCOMPARE(page.gridModel()->rowCount(), 2);
    }
};

QTEST_MAIN(TestResourceWindows)
#include "tst_resourcewindows.moc"
