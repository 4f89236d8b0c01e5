// The dictionaries and the personnel file on a real embedded database.
#include "BottomEditPanel.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "Dictionaries.h"
#include "GridStorage.h"
#include "GridWidgets.h"
#include "ModalDriver.h"
#include "Options.h"
#include "PersonnelFile.h"
#include "PersonnelPage.h"
#include "QBExportToCSV.h"
#include "ScriptedMessenger.h"
#include "TablePageDispatcher.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfBiblioteka.h"
#include "TfOsobowa.h"
#include "TfSelectEmployee.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// Plays the user of the entry dialog: each step edits the text and says whether
// "&Zapisz" closed it.
class ScriptedEntry : public TDictionaryEntryDialog
{
public:
    // One step is used up per opening of the dialog, taken from the front. With no step left,
    // Execute returns false, which the caller sees as a cancelled dialog.
    QList<std::function<bool(QString*)>> steps;
    // Filled in parallel, one element per opening, so the sizes tell how often the dialog was
    // opened and last() belongs to the latest opening.
    QStringList captions, labels, prefills;
    bool Execute(const QString& caption, const QString& label, QString* description) override
    {
        captions << caption;
        labels << label;
        // The text is copied before the step runs, because the step may overwrite *description.
        prefills << *description;
        return steps.isEmpty() ? false : steps.takeFirst()(description);
    }
};
// Makes a step that replaces the whole prefilled text and accepts it. The text is captured by
// value, so the step may outlive the argument.
std::function<bool(QString*)> typeText(const QString& text)
{
    return [text](QString* d) {
        *d = text;
        return true;
    };
}

// Plays the user of the employee dialog. Execute gives true only when the step accepts and
// CheckEmployee passes the record, so a scripted save obeys the same checks and the same trimming
// of the number as CheckEmployee gives elsewhere.
class ScriptedEmployee : public TEmployeeDialog
{
public:
    QList<std::function<bool(TEmployeeRecord*)>> steps;
    // A snapshot of the record at every opening, taken before the step changes it. It shows what
    // TPersonnelFile prefilled, and its size shows how often the dialog came back after a refused
    // write.
    QList<TEmployeeRecord> shown;
    bool Execute(TEmployeeRecord* rec) override
    {
        shown << *rec;
        if (steps.isEmpty())
            return false;
        auto step = steps.takeFirst();
        if (!step(rec))
            return false;
        // what the real dialog does on "&Zapisz"
        return CheckEmployee(rec).ok;
    }
};
// Makes a step that sets four fields and leaves the rest of the record as the dialog received it.
// That lets personnelEdit see ISFOREIGN survive an edit. The default unit -1 stands for no
// dictionary entry.
std::function<bool(TEmployeeRecord*)> person(const QString& number, const QString& surname,
                                             const QString& name, int unit = -1)
{
    return [=](TEmployeeRecord* r) {
        r->IDEMPLOYEE = number;
        r->SURNAME = surname;
        r->NAME = name;
        r->UNIT = unit;
        return true;
    };
}
// Makes a step that closes the dialog without saving. It is queued after a step expected to fail,
// to end the loop that shows the dialog again.
std::function<bool(TEmployeeRecord*)> cancel()
{
    return [](TEmployeeRecord*) { return false; };
}

// Qt Test runs the private slots as cases, with init and cleanup around each data row too. The
// helpers above the slots section are not slots, so they are not run on their own.
class TestPeople : public QObject
{
    Q_OBJECT

    TestEnv* m_env = nullptr;
    // Lives for the whole run, while m_env and m_db are made anew in init. The cases read and
    // change rows through it to check the stored data apart from the lists of the classes under
    // test.
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;
    ProgramOptions m_options;

    int count(const QString& sql) { return m_tdb->scalar(sql).toInt(); }
    // Adds one entry to the chosen dictionary and returns its key, or -1 when Add fails. The key
    // is read from the list's current row, so this relies on Add leaving the list on the new
    // entry. QVERIFY cannot be used here, as it expands to a plain return and the function returns
    // int.
    int addEntry(TDictionaryBook& book, int position, const QString& text)
    {
        book.Choose(position);
        ScriptedEntry dlg;
        dlg.steps << typeText(text);
        if (!book.Add(dlg, false))
            return -1;
        return book.list()->FieldByName("IDDICTIONARY").toInt();
    }
    void addPerson(TPersonnelFile& file, const TEmployeeRecord& rec)
    {
        ScriptedEmployee dlg;
        // Unlike person(), this step replaces the whole record, so the prefilled values are lost
        // and the record of the caller is stored in full.
        dlg.steps << [rec](TEmployeeRecord* r) {
            *r = rec;
            return true;
        };
        // A failed QVERIFY marks the running case as failed but returns only from this helper; the
        // calling code goes on.
        QVERIFY(file.Add(dlg, false));
    }
    // Three people, two dictionaries' entries, one character Windows-1250 lacks.
    void fillSmallList(TPersonnelFile& file)
    {
        TDictionaryBook book(*m_db);
        // The semicolon is also the separator of the CSV export, so this entry shows that a cell
        // holding one stays a single cell. The keys are taken from the database, not fixed,
        // because the records below must point at the rows just added.
        const int sales = addEntry(book, DictionaryPos::Units, "Sprzedaż; eksport");
        const int books = addEntry(book, DictionaryPos::Units, "Księgowość");
        const int boss = addEntry(book, DictionaryPos::Positions, "Kierownik");
        const int chief = addEntry(book, DictionaryPos::Positions, "Główny księgowy");
        // Ø is the character without a place in Windows-1250, the encoding of the exported file.
        const int oster = addEntry(book, DictionaryPos::Locations, "Øster Łódź");
        const int krakow = addEntry(book, DictionaryPos::Locations, "Kraków");
        TEmployeeRecord a;
        a.IDEMPLOYEE = "001";
        // Quotation marks are allowed in the surname; CheckEmployee refuses them in the number
        // only. In the export they test the quoting of a cell.
        a.SURNAME = "Nowak \"Mały\"";
        a.NAME = "Jan";
        a.NIP = "123-456-78-90";
        a.UNIT = books;
        a.WORKPOS = chief;
        a.LOCALIZATION = krakow;
        TEmployeeRecord b;
        b.IDEMPLOYEE = "002";
        b.SURNAME = "Kowalska";
        b.NAME = "Łucja";
        b.UNIT = sales;
        b.WORKPOS = boss;
        b.LOCALIZATION = oster;
        // The third person gets no dictionary keys and no NIP, so the row must still appear in the
        // joined list, with empty cells.
        TEmployeeRecord c;
        c.IDEMPLOYEE = "003";
        c.SURNAME = "Zięba";
        c.NAME = "Paweł";
        addPerson(file, a);
        addPerson(file, b);
        addPerson(file, c);
    }

private slots:
    // One database for the whole run; every case starts from empty tables.
    void initTestCase()
    {
        m_tdb = new TestDatabase;
        // When this check fails, Qt Test runs none of the cases, so none of them meets a database
        // that did not open.
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    }
    void cleanupTestCase()
    {
        // Runs after the last cleanup(), when m_db has already been deleted and no longer uses
        // this database.
        delete m_tdb;
        m_tdb = nullptr;
    }
    void init()
    {
        m_env = new TestEnv;
        SetDateSeparator(u'-');
        // The 'VATST' entries stay, all other kinds of dictionary are emptied. Tables beyond these
        // two are not touched here, so a case that fills others has to empty them itself, as
        // personnelDeleteWithReferences does.
        QVERIFY(m_tdb->exec({"DELETE FROM EMPLOYEES", "DELETE FROM DICTIONARY WHERE IDTYPE<>'VATST'"}));
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // The lists are registered on each new database object before a page or a personnel file
        // is built on it. personnelEditNumberCheckFails does the same for its second connection.
        TPersonnelPage::RegisterLists(*m_db);
        m_db->ResetSortDefaults();
        // dictionaryDeleteQuestions switches an option, so the defaults are restored before every
        // case.
        m_options = ProgramOptions();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the database object goes before the
        // environment it was opened in.
        delete m_db;
        m_db = nullptr;
        delete m_env;
        m_env = nullptr;
    }

    // ---------------------------------------------------------------- dictionaries

    void dictionaryTable()
    {
        // Pins the order of the table as well as its content. A dictionary's index here is its
        // position in the combo box of TfBiblioteka and the value used through DictionaryPos; for
        // example 'LOCAL' stands at index 3, and so does DictionaryPos::Locations.
        const auto& defs = DictionaryDefs();
        QCOMPARE(defs.size(), 18);
        QStringList kinds;
        for (const auto& d : defs)
            kinds << d.kind;
        QCOMPARE(kinds, (QStringList{"UNITN", "POSIT", "USRGR", "LOCAL", "NOTET", "TERMT", "MEETT", "PROBK",
                                     "MILES", "PRIOR", "RIGGR", "EMAIL", "ZASOB", "ORDER", "FIRMS", "VATST",
                                     "NARCH", "TODOT"}));
        // Index 12 is the 'ZASOB' entry of the list above, counted from 0.
        QCOMPARE(defs[12].caption, QString("Rejestr zasobów"));
        QCOMPARE(defs[12].label, QString("Nazwa lub identyfikator"));
        QCOMPARE(defs[12].gridTitle, QString("Lista zasobów"));
        // Index 10 is 'RIGGR', the one kind with a warning of its own. The loop below proves that
        // the others have none, which is why deleting from them asks one question at most.
        QVERIFY(defs[10].warning.startsWith("Uwaga! Jeśli usuwana grupa uprawnień"));
        for (int i = 0; i < defs.size(); ++i)
            if (i != 10)
                QVERIFY(defs[i].warning.isEmpty());
    }

    // Follows one entry through its life. The order matters: the copy is made from the first
    // entry, the edit goes back to the first entry, and the deletion at the end must leave just
    // the copy.
    void dictionaryAddCopyEditDelete()
    {
        ScriptedMessenger msg;
        TDictionaryBook book(*m_db);
        QVERIFY(book.Choose(DictionaryPos::Units));
        ScriptedEntry dlg;
        // The outer spaces are there on purpose: a dictionary text is stored as typed, unlike an
        // employee's number, which CheckEmployee trims.
        dlg.steps << typeText("  Dział handlowy ");
        QVERIFY(book.Add(dlg, false));
        QCOMPARE(dlg.captions, QStringList{"Wydziały"});
        QCOMPARE(dlg.labels, QStringList{"Nazwa wydziału"});
        QCOMPARE(dlg.prefills, QStringList{""});
        const int key = book.list()->FieldByName("IDDICTIONARY").toInt();
        QVERIFY(key > 0);
        QCOMPARE(m_tdb->scalar(QString("SELECT DESCRIPTION FROM DICTIONARY WHERE IDDICTIONARY=%1").arg(key))
                     .toString(),
                 QString("  Dział handlowy ")); // as typed
        QCOMPARE(
            m_tdb->scalar(QString("SELECT IDTYPE FROM DICTIONARY WHERE IDDICTIONARY=%1").arg(key)).toString(),
            QString("UNITN"));

        // ADDITIONAL1 is kept through a copy and an edit.
        QVERIFY(m_tdb->exec(
            {QString("UPDATE DICTIONARY SET ADDITIONAL1='X1', ADDITIONAL2='Y' WHERE IDDICTIONARY=%1")
                 .arg(key)}));
        // The row was changed past the list, so the list must be read again before the copy can
        // pick up ADDITIONAL1.
        book.Reload();
        // Appending instead of replacing makes the result depend on the prefilled text: "  Dział
        // handlowy " becomes "  Dział handlowy 2".
        dlg.steps << [](QString* d) {
            *d += "2";
            return true;
        };
        QVERIFY(book.Add(dlg, true));
        QCOMPARE(dlg.prefills.last(), QString("  Dział handlowy "));
        const int copyKey = book.list()->FieldByName("IDDICTIONARY").toInt();
        // The copy is a row of its own with a new key. It takes over ADDITIONAL1 from its source,
        // while ADDITIONAL2, which held 'Y' there, is null in the copy.
        QVERIFY(copyKey != key);
        QCOMPARE(book.list()->FieldByName("DESCRIPTION").toString(), QString("  Dział handlowy 2"));
        QCOMPARE(book.list()->FieldByName("ADDITIONAL1").toString(), QString("X1"));
        QVERIFY(book.list()->FieldByName("ADDITIONAL2").isNull());

        // After Add the list stands on the copy, so the original has to be found again before the
        // edit.
        QVERIFY(book.list()->Locate("IDDICTIONARY", key));
        dlg.steps << typeText("Handel");
        QVERIFY(book.Edit(dlg));
        QCOMPARE(book.list()->FieldByName("IDDICTIONARY").toInt(), key);
        QCOMPARE(book.list()->FieldByName("DESCRIPTION").toString(), QString("Handel"));
        QCOMPARE(book.list()->FieldByName("ADDITIONAL1").toString(), QString("X1"));
        // The row held 'Y' here before the edit. Saving keeps ADDITIONAL1 but leaves ADDITIONAL2
        // null.
        QVERIFY(book.list()->FieldByName("ADDITIONAL2").isNull());

        // cancelled edit writes nothing
        dlg.steps << [](QString* d) {
            *d = "zmiana";
            return false;
        };
        QVERIFY(!book.Edit(dlg));
        QCOMPARE(count("SELECT COUNT(*) FROM DICTIONARY WHERE DESCRIPTION='zmiana'"), 0);

        // The answer is queued before Delete asks. One is enough, since departments carry no
        // warning and the default options ask the ordinary question.
        msg.answerAsk(true);
        QVERIFY(book.list()->Locate("IDDICTIONARY", key));
        QVERIFY(book.Delete(&m_options));
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Pytanie"));
        QCOMPARE(msg.calls[0].text, QString("Czy na pewno usunąć zaznaczoną pozycję?"));
        QCOMPARE(count(QString("SELECT COUNT(*) FROM DICTIONARY WHERE IDDICTIONARY=%1").arg(key)), 0);
        // RecNo counts from 0. Of the two rows only the copy is left, and the list stands on it.
        QCOMPARE(book.list()->RecNo(), 0);
    }

    // Copying, editing and deleting need a current row. Without one they return false before the
    // dialog opens or a question is asked.
    void dictionaryEmptyListDoesNothing()
    {
        ScriptedMessenger msg;
        TDictionaryBook book(*m_db);
        QVERIFY(book.Choose(DictionaryPos::TodoTypes));
        QVERIFY(book.list()->IsEmpty());
        ScriptedEntry dlg;
        // The queued steps would accept, so a dialog opened by mistake would show up in captions
        // and as a true result.
        dlg.steps << typeText("x") << typeText("x");
        QVERIFY(!book.Add(dlg, true));
        QVERIFY(!book.Edit(dlg));
        QVERIFY(!book.Delete(&m_options));
        QVERIFY(dlg.captions.isEmpty());
        QVERIFY(msg.calls.isEmpty());
    }

    // Two questions are independent: the warning comes from the dictionary's definition, the
    // ordinary question from the option. Each row queues just the answers it expects to be used,
    // and the captions list the questions in the order they must appear.
    void dictionaryDeleteQuestions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("askOption");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("deleted");
        // Kept as an int because Qt Test requires the streamed value to have exactly the type of
        // its column. The rows for departments cast for the same reason.
        const int rights = DictionaryPos::RightsGroups;
        QTest::newRow("rights group: both yes")
            << rights << true << QList<bool>{true, true} << QStringList{"Ostrzeżenie", "Pytanie"} << true;
        // A "no" to the warning ends the deletion, so the second question must not appear although
        // the option is on.
        QTest::newRow("rights group: warning no")
            << rights << true << QList<bool>{false} << QStringList{"Ostrzeżenie"} << false;
        QTest::newRow("rights group: second no")
            << rights << true << QList<bool>{true, false} << QStringList{"Ostrzeżenie", "Pytanie"} << false;
        // The option silences the ordinary question only; the warning is still asked and its "yes"
        // is enough to delete.
        QTest::newRow("rights group, option off")
            << rights << false << QList<bool>{true} << QStringList{"Ostrzeżenie"} << true;
        QTest::newRow("department") << int(DictionaryPos::Units) << true << QList<bool>{true}
                                    << QStringList{"Pytanie"} << true;
        // With neither a warning nor the option, the entry is deleted without any question.
        QTest::newRow("department, option off")
            << int(DictionaryPos::Units) << false << QList<bool>{} << QStringList{} << true;
    }
    void dictionaryDeleteQuestions()
    {
        QFETCH(int, position);
        QFETCH(bool, askOption);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, captions);
        QFETCH(bool, deleted);
        TDictionaryBook book(*m_db);
        QVERIFY(addEntry(book, position, "Grupa A") > 0);
        // Created after the entry was added, so its calls hold nothing but what Delete asks.
        ScriptedMessenger msg;
        for (bool a : answers)
            msg.answerAsk(a);
        m_options.pytajPrzedKasowaniem = askOption;
        QCOMPARE(book.Delete(&m_options), deleted);
        QStringList asked;
        for (const auto& c : msg.calls)
            asked << c.caption;
        QCOMPARE(asked, captions);
        // The warning box joins the text from the definition with its own closing question, so the
        // expected text is built from the same definition.
        if (!captions.isEmpty() && captions[0] == "Ostrzeżenie")
            QCOMPARE(msg.calls[0].text,
                     DictionaryDefs()[10].warning + " Czy mimo to chcesz usunąć zaznaczoną pozycję?");
        QCOMPARE(count("SELECT COUNT(*) FROM DICTIONARY WHERE DESCRIPTION='Grupa A'"), deleted ? 0 : 1);
    }

    // The same text may occur twice within one kind and again in another. Choose filters by kind,
    // so the counts are 2 for departments, 1 for locations and 0 for positions.
    void dictionaryKindsApartAndDuplicatesKept()
    {
        TDictionaryBook book(*m_db);
        addEntry(book, DictionaryPos::Units, "Wspólna");
        addEntry(book, DictionaryPos::Units, "Wspólna");
        addEntry(book, DictionaryPos::Locations, "Wspólna");
        QVERIFY(book.Choose(DictionaryPos::Units));
        QCOMPARE(book.list()->RecordCount(), 2);
        QVERIFY(book.Choose(DictionaryPos::Locations));
        QCOMPARE(book.list()->RecordCount(), 1);
        QVERIFY(book.Choose(DictionaryPos::Positions));
        QCOMPARE(book.list()->RecordCount(), 0);
    }

    void entryDialogRefusesBlanks()
    {
        ScriptedMessenger msg;
        TfEditBibliotekaAll dlg;
        // Spaces alone count as an empty field, although spaces around a real text are kept.
        QString text = "   ";
        // Execute blocks in its own event loop, so the user's actions are queued first and run
        // once that loop starts. The first click must leave the dialog open; Return in the field
        // then saves the corrected text.
        QTimer::singleShot(0, &dlg, [&] {
            QTest::mouseClick(dlg.saveButton(), Qt::LeftButton);
            QVERIFY(dlg.isVisible());
            dlg.FOpis()->setText("Nowy");
            QTest::keyClick(dlg.FOpis(), Qt::Key_Return);
        });
        QVERIFY(dlg.Execute("Wydziały", "Nazwa wydziału", &text));
        QCOMPARE(text, QString("Nowy"));
        QCOMPARE(dlg.windowTitle(), QString("Wydziały"));
        QCOMPARE(dlg.label()->text(), QString("Nazwa wydziału"));
        QCOMPARE(dlg.label()->buddy(), dlg.FOpis());
        QCOMPARE(dlg.FOpis()->maxLength(), 100);
        // One message proves that the blank text was refused once and that the second attempt
        // passed without a remark.
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Uwaga"));
        QCOMPARE(msg.calls[0].text, QString("Nie wypełniono pola"));
    }

    void bibliotekaWindowAndShortcut()
    {
        ScriptedMessenger msg;
        TfBiblioteka window(m_db, &m_options);
        QCOMPARE(window.CBSlownik()->count(), 18);
        QCOMPARE(window.CBSlownik()->itemText(0), QString("Wydziały"));
        QCOMPARE(window.CBSlownik()->itemText(17), QString("Typy spraw do realizacji"));

        // An editor's "[...]" opens the window on its dictionary; an entry added
        // there is in the editor's pick list as soon as the window closes.
        TfOsobowa editor(m_db, &window);
        TEmployeeRecord empty;
        // init() emptied the locations, so the pick list starts with no items and the later count
        // of 1 can only come from the entry added in the window.
        editor.Fill(empty);
        QCOMPARE(editor.fLOCALIZATION()->count(), 0);
        // Three loops are nested here. The click on the editor's button opens the window, whose
        // loop runs this block; SBAddClick then opens the entry dialog, whose loop runs the inner
        // block.
        QTimer::singleShot(0, &window, [&] {
            QCOMPARE(window.CBSlownik()->currentIndex(), int(DictionaryPos::Locations));
            QCOMPARE(window.grid()->model()->headerData(0, Qt::Horizontal).toString(),
                     QString("Lokalizacje"));
            // Armed before SBAddClick, because that call does not return until the entry dialog is
            // closed.
            QTimer::singleShot(0, window.entryDialog(), [&] {
                window.entryDialog()->FOpis()->setText("Gdańsk");
                QTest::mouseClick(window.entryDialog()->saveButton(), Qt::LeftButton);
            });
            window.SBAddClick();
            QCOMPARE(window.grid()->model()->rowCount(), 1);
            window.accept();
        });
        // The editor's buttons are numbered by its own fields: 0 is the department, 1 the
        // position, 2 the location. That differs from DictionaryPos, where locations stand at 3.
        // The click returns after the window has closed, so the pick list can be checked at once.
        QTest::mouseClick(editor.dictionaryButton(2), Qt::LeftButton);
        QCOMPARE(editor.fLOCALIZATION()->count(), 1);
        QCOMPARE(editor.fLOCALIZATION()->itemText(0), QString("Gdańsk"));
        QVERIFY(!window.book().list()->Active()); // closing the window closes the list

        editor.setDictionaryRight(false);
        // The editor was never shown, so isVisible() would be false for each button. isHidden()
        // tells whether the button itself was hidden. Losing the right removes "[...]" but keeps
        // the button that clears a choice.
        QVERIFY(editor.dictionaryButton(0)->isHidden());
        QVERIFY(!editor.clearButton(0)->isHidden());
    }

    // ---------------------------------------------------------------- personnel file

    void employeeChecks_data()
    {
        // An empty message means that the record is accepted; the last column is compared only
        // then.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quote") << "A\"1"
                               << "Nowak"
                               << "Numer ewidencyjny nie może zawierać znaku cudzysłowia: \". Popraw pole"
                               << "";
        // Two faults at once: the quotation mark in the number is reported, not the missing
        // surname, which fixes the order of the checks.
        QTest::newRow("quote and no surname")
            << "\""
            << ""
            << "Numer ewidencyjny nie może zawierać znaku cudzysłowia: \". Popraw pole"
            << "";
        QTest::newRow("empty number") << ""
                                      << "Nowak"
                                      << "Nie wprowadzono numeru ewidencyjnego. Popraw pole"
                                      << "";
        QTest::newRow("blank number") << "   "
                                      << "Nowak"
                                      << "Nie wprowadzono numeru ewidencyjnego. Popraw pole"
                                      << "";
        QTest::newRow("no surname") << "7"
                                    << "  "
                                    << "Nie wprowadzono nazwiska. Popraw pole"
                                    << "";
        // Only the outer spaces go: "  A 7  " becomes "A 7" with the inner space kept.
        QTest::newRow("trimmed") << "  A 7  "
                                 << "Nowak"
                                 << ""
                                 << "A 7";
    }
    void employeeChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, surname);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TEmployeeRecord r;
        r.IDEMPLOYEE = number;
        r.SURNAME = surname;
        // The record is passed by address because a successful check writes the trimmed number
        // back into it.
        const TEmployeeCheck c = CheckEmployee(&r);
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.message, message);
        if (c.ok)
            QCOMPARE(r.IDEMPLOYEE, stored);
    }

    void personnelAdd()
    {
        ScriptedMessenger msg;
        TPersonnelFile file(*m_db);
        QVERIFY(file.Refresh());
        ScriptedEmployee dlg;
        dlg.steps << person("  K 12  ", "Kowalski", "Jan");
        QVERIFY(file.Add(dlg, false));
        QCOMPARE(dlg.shown.size(), 1);
        // A new person starts from an empty record: no number, and -1 for the dictionary keys.
        QCOMPARE(dlg.shown[0].IDEMPLOYEE, QString());
        QCOMPARE(dlg.shown[0].UNIT, -1);
        QCOMPARE(file.list()->FieldByName("IDEMPLOYEE").toString(), QString("K 12"));
        // NAME_O is the surname, a space and the first name joined in one column.
        QCOMPARE(file.list()->FieldByName("NAME_O").toString(), QString("Kowalski Jan"));
        QCOMPARE(
            m_tdb
                ->scalar("SELECT UNIT || '/' || WORKPOS || '/' || LOCALIZATION || '/' || ISFOREIGN || '/' || "
                         "ISADMIN FROM EMPLOYEES WHERE IDEMPLOYEE='K 12'")
                .toString(),
            QString("-1/-1/-1/ /N"));
        QVERIFY(msg.calls.isEmpty());
        // the grid shows empty cells for the three dictionaries
        TPersonnelPage page(m_db, nullptr, nullptr);
        // Column 3 is the department. The stored -1 matches no entry, and the cell must be empty
        // instead of showing the number.
        page.Refresh();
        QCOMPARE(page.gridModel()->data(page.gridModel()->index(0, 3)).toString(), QString());
    }

    void personnelDuplicateNumber()
    {
        ScriptedMessenger msg;
        TPersonnelFile file(*m_db);
        file.Refresh();
        ScriptedEmployee dlg;
        // The first Add uses one step. The second uses two: the duplicate number is refused, the
        // dialog opens again, and the cancel ends it. Together that makes three openings.
        dlg.steps << person("1", "Nowak", "Anna") << person("1", "Kowalski", "Jan") << cancel();
        QVERIFY(file.Add(dlg, false));
        QVERIFY(!file.Add(dlg, false));
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Uwaga"));
        QCOMPARE(msg.calls[0].text, QString("Istnieje już osoba o podanym numerze ewidencyjnym"));
        // shown again with the typed values; cancelling writes nothing
        QCOMPARE(dlg.shown.size(), 3);
        QCOMPARE(dlg.shown[2].SURNAME, QString("Kowalski"));
        QCOMPARE(dlg.shown[2].IDEMPLOYEE, QString("1"));
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES"), 1);
        QCOMPARE(m_tdb->scalar("SELECT SURNAME FROM EMPLOYEES").toString(), QString("Nowak"));
    }

    void personnelTooLongValue()
    {
        ScriptedMessenger msg;
        TPersonnelFile file(*m_db);
        file.Refresh();
        ScriptedEmployee dlg;
        // The number and the surname satisfy CheckEmployee, so the record reaches the database,
        // and it is the database that refuses the 20 characters.
        dlg.steps << [](TEmployeeRecord* r) {
            r->IDEMPLOYEE = "9";
            r->SURNAME = "Nowak";
            r->NIP = QString(20, '1'); // the column holds 13
            return true;
        } << cancel();
        QVERIFY(!file.Add(dlg, false));
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd bazy danych"));
        QCOMPARE(dlg.shown.size(), 2);
        // The record shown after the failure still holds the rejected text, so the user can
        // correct it instead of typing everything again.
        QCOMPARE(dlg.shown[1].NIP, QString(20, '1'));
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES"), 0);
        QVERIFY(ReadAll(m_env->dataFolder() + "/debug/error.log").contains("[0000000009]"));
    }

    void personnelEdit()
    {
        ScriptedMessenger msg;
        TPersonnelFile file(*m_db);
        file.Refresh();
        ScriptedEmployee add;
        add.steps << person("1", "Nowak", "Anna") << person("2", "Kowalski", "Jan");
        QVERIFY(file.Add(add, false));
        QVERIFY(file.Add(add, false));
        // Sets values that no step of this case enters. They can be in the row after the edit only
        // if the edit leaves them alone or writes back what it read, hence the Refresh that
        // follows.
        QVERIFY(m_tdb->exec({"UPDATE EMPLOYEES SET ISFOREIGN='O', USERID='u2' WHERE IDEMPLOYEE='2'"}));
        file.Refresh();
        QVERIFY(file.list()->Locate("IDEMPLOYEE", "2"));

        // the number changed to another person's is refused, the dialog comes back
        ScriptedEmployee edit;
        // The first step takes the number of the other person and is refused. The second gives " 3
        // ", which is trimmed to "3" and accepted, so the row numbered 2 is renumbered and no row
        // 2 remains.
        edit.steps << person("1", "Kowalski", "Jan") << person(" 3 ", "Kowalski", "Janusz");
        QVERIFY(file.Edit(edit));
        QCOMPARE(msg.texts(), QStringList{"Istnieje już osoba o podanym numerze ewidencyjnym"});
        QCOMPARE(edit.shown.size(), 2);
        QCOMPARE(file.list()->FieldByName("IDEMPLOYEE").toString(), QString("3"));
        QCOMPARE(file.list()->FieldByName("NAME").toString(), QString("Janusz"));
        QCOMPARE(file.list()->FieldByName("ISFOREIGN").toString(), QString("O"));
        QCOMPARE(file.list()->FieldByName("USERID").toString(), QString("u2"));
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES WHERE IDEMPLOYEE='2'"), 0);

        // unchanged number: no question, written at once; cancel writes nothing
        msg.clear();
        // The number is the row's own. If the check for duplicates counted the edited row itself,
        // this step would be refused as taken.
        edit.steps << person("3", "Kowalski", "Jerzy") << cancel();
        QVERIFY(file.Edit(edit));
        QVERIFY(!file.Edit(edit));
        QVERIFY(msg.calls.isEmpty());
        QCOMPARE(m_tdb->scalar("SELECT NAME FROM EMPLOYEES WHERE IDEMPLOYEE='3'").toString(),
                 QString("Jerzy"));

        // an edit never writes USERID and PWD: another workstation's values stay
        QVERIFY(m_tdb->exec({"UPDATE EMPLOYEES SET USERID='z innego', PWD='p' WHERE IDEMPLOYEE='3'"}));
        // The list is deliberately not read again after the change above, so it still holds the
        // old USERID 'u2'. Writing that back would destroy 'z innego'.
        edit.steps << person("3", "Kowalski", "Jerzy Jan");
        QVERIFY(file.Edit(edit));
        QCOMPARE(m_tdb->scalar("SELECT USERID FROM EMPLOYEES WHERE IDEMPLOYEE='3'").toString(),
                 QString("z innego"));
        QCOMPARE(m_tdb->scalar("SELECT PWD FROM EMPLOYEES WHERE IDEMPLOYEE='3'").toString(), QString("p"));
        QCOMPARE(m_tdb->scalar("SELECT NAME FROM EMPLOYEES WHERE IDEMPLOYEE='3'").toString(),
                 QString("Jerzy Jan"));
    }

    // When the database cannot say whether the new number is taken, the error is
    // reported with the edit's code and the edit ends: no false "taken", no loop.
    void personnelEditNumberCheckFails()
    {
        ScriptedMessenger msg;
        QVERIFY(m_tdb->exec(
            {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('77', 'Ewa', 'Lis', 'N')"}));
        // A second connection, because this one is going to be cut. m_db and m_tdb must stay
        // usable for the checks and for cleanup().
        TmyDataBase own;
        QVERIFY(own.OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        own.DBFMySqlTransaction.start();
        // In Firebird, CURRENT_CONNECTION gives the identifier of the connection that runs the
        // query, so it has to be asked on this very connection. The query is closed before its
        // transaction is committed.
        own.mySQL.setSQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        own.mySQL.execute();
        QVERIFY(own.mySQL.fetch());
        const qint64 attachment = own.mySQL.value(0).toLongLong();
        own.mySQL.close();
        own.DBFMySqlTransaction.commit();
        TPersonnelFile::RegisterLists(own);
        TPersonnelFile file(own);
        QVERIFY(file.Refresh());
        QVERIFY(file.list()->Locate("IDEMPLOYEE", "77"));
        ScriptedEmployee edit;
        // The record is read while the connection still works, and the connection breaks only when
        // the dialog is open. Changing 77 to 78 then forces the check whether the number is free,
        // and that check is what fails.
        edit.steps << [this, attachment](TEmployeeRecord* r) {
            // the connection is dropped while the dialog is open
            m_tdb->exec(
                {QString("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(attachment)});
            r->IDEMPLOYEE = "78";
            return true;
        } << cancel();
        QVERIFY(!file.Edit(edit));
        // The queued cancel() would be used up only by a second opening; a single snapshot proves
        // that the edit ended by itself.
        QCOMPARE(edit.shown.size(), 1); // not shown again
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd bazy danych"));
        QVERIFY(!msg.texts().contains("Istnieje już osoba o podanym numerze ewidencyjnym"));
        QVERIFY(ReadAll(m_env->dataFolder() + "/debug/error.log").contains("[0000000015]"));
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES WHERE IDEMPLOYEE='78'"), 0);
        QVERIFY(m_tdb->exec({"DELETE FROM EMPLOYEES WHERE IDEMPLOYEE='77'"}));
        // The server has already dropped this connection, so closing it may throw. The case has
        // made its checks by then, and the exception is of no interest.
        try {
            own.CloseDatabase();
        } catch (...) {
        }
    }

    void personnelCopyAndDelete()
    {
        ScriptedMessenger msg;
        TPersonnelFile file(*m_db);
        file.Refresh();
        ScriptedEmployee dlg;
        dlg.steps << person("1", "Nowak", "Anna");
        QVERIFY(file.Add(dlg, false));
        // Changes the number alone, so a second "Nowak" in the table must have come from the
        // copied row.
        dlg.steps << [](TEmployeeRecord* r) {
            r->IDEMPLOYEE = "2";
            return true;
        };
        QVERIFY(file.Add(dlg, true));
        QCOMPARE(dlg.shown.last().SURNAME, QString("Nowak")); // prefilled from the row
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES WHERE SURNAME='Nowak'"), 2);
        QVERIFY(file.list()->Locate("IDEMPLOYEE", "1"));
        QVERIFY(file.DeleteCurrent());
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES"), 1);
        QCOMPARE(file.list()->RecNo(), 0);
    }

    void employeeDeleteQuestion_data()
    {
        // The order must match the members of TEmployeeReferences, which employeeDeleteQuestion
        // fills by position.
        QTest::addColumn<QList<int>>(
            "counts"); // reservations, tasks, work, to-dos, account, teams, rights, projects
        QTest::addColumn<QString>("question");
        // This sentence is expected whenever records of work exist. A row with access rights only
        // must not contain it, since nothing stays behind then.
        const QString kept = " Te wiersze pozostaną z numerem ewidencyjnym 001, ale bez danych pracownika.";
        // With all counts at zero the text is empty, which means that there is nothing to ask
        // about.
        QTest::newRow("nothing names him") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << QString();
        QTest::newRow("few") << QList<int>{3, 2, 0, 0, 0, 0, 0, 0}
                             << "Pracownik Nowak Anna (001) ma 3 rezerwacje i 2 zadania." + kept +
                                    " Czy usunąć pracownika?";
        QTest::newRow("one of each record")
            << QList<int>{1, 1, 1, 1, 0, 0, 0, 0}
            << "Pracownik Nowak Anna (001) ma 1 rezerwację, 1 zadanie, 1 wpis czasu pracy i 1 pozycję na "
               "liście do zrobienia." +
                   kept + " Czy usunąć pracownika?";
        // Covers the Polish plural forms. 22 ends in 2 and takes "wpisy", but 12 is a teen and
        // takes "zadań"; 21 takes "pozycji", because the singular belongs to 1 alone.
        QTest::newRow("many, teens, twenties")
            << QList<int>{5, 12, 22, 21, 0, 0, 0, 0}
            << "Pracownik Nowak Anna (001) ma 5 rezerwacji, 12 zadań, 22 wpisy czasu pracy i 21 pozycji na "
               "liście do zrobienia." +
                   kept + " Czy usunąć pracownika?";
        QTest::newRow("access only")
            << QList<int>{0, 0, 0, 0, 1, 2, 5, 1}
            << "Razem z pracownikiem Nowak Anna (001) zostanie usunięty jego dostęp do "
               "programu: konto użytkownika, 2 członkostwa w zespołach, 5 uprawnień w "
               "programie i 1 członkostwo w projekcie. Czy usunąć pracownika?";
        // 104 ends in 4 and is not a teen, so it takes "wpisy". Both sentences appear, first what
        // remains and then what is deleted, and kinds with a zero count are left out.
        QTest::newRow("records and access")
            << QList<int>{0, 0, 104, 0, 0, 1, 0, 0}
            << "Pracownik Nowak Anna (001) ma 104 wpisy czasu pracy." + kept +
                   " Razem z nim zostanie usunięty jego dostęp do programu: 1 "
                   "członkostwo w zespole. Czy usunąć pracownika?";
    }
    void employeeDeleteQuestion()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QString, question);
        const TEmployeeReferences refs{counts[0], counts[1], counts[2], counts[3],
                                       counts[4], counts[5], counts[6], counts[7]};
        QCOMPARE(EmployeeDeleteQuestion("Nowak Anna", "001", refs), question);
    }

    // Deleting an employee that other rows name asks with their counts; the records of
    // work keep the number, the access goes with the employee; another's rows stay.
    void personnelDeleteWithReferences()
    {
        const QStringList tables{"RESERVATIONS", "TASKS",       "RCP",        "TODO",
                                 "USERS",        "USERSGROUPS", "USERRIGHTS", "PROJMEMBERS"};
        // init() does not empty these tables, so the case does it before its inserts and again at
        // its end. Rows left by others would change the counts, and rows left here would add
        // questions to later deletions.
        auto clear = [&] {
            QStringList sql;
            for (const QString& t : tables)
                sql << "DELETE FROM " + t;
            return m_tdb->exec(sql);
        };
        QVERIFY(clear());
        ScriptedMessenger msg;
        TPersonnelFile file(*m_db);
        fillSmallList(file);
        QVERIFY(m_tdb->exec({
            "INSERT INTO RESERVATIONS (IDRESERVATION, WHO) VALUES (1, '001')",
            "INSERT INTO RESERVATIONS (IDRESERVATION, WHO) VALUES (2, '001')",
            "INSERT INTO RESERVATIONS (IDRESERVATION, WHO) VALUES (3, '001')",
            "INSERT INTO RESERVATIONS (IDRESERVATION, WHO) VALUES (4, '002')",
            "INSERT INTO TASKS (IDTASK, NAME, IDEMPLOYEE) VALUES (1, 'a', '001')",
            "INSERT INTO TASKS (IDTASK, NAME, IDEMPLOYEE) VALUES (2, 'b', '001')",
            "INSERT INTO RCP (IDRCP, IDTASK, IDEMPLOYEE) VALUES (1, 1, '001')",
            "INSERT INTO TODO (IDTODO, IDEMPLOYEE) VALUES (1, '001')",
            "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('anna', '001', 'x', 'T')",
            "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('lucja', '002', 'x', 'T')",
            "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (10, '001')",
            "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (11, '001')",
            "INSERT INTO USERRIGHTS (IDRIGHT, IDEMPLOYEE) VALUES (1, '001')",
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (7, '001')",
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (7, '002')",
        }));
        // The expected counts are those of 001 alone: of the four reservations the last belongs to
        // 002, so 3 are counted. Reservations name the person in WHO, the other tables in
        // IDEMPLOYEE.
        const std::optional<TEmployeeReferences> refs = file.CountReferences("001");
        QVERIFY(refs);
        QCOMPARE((QList<int>{refs->reservations, refs->tasks, refs->workTimes, refs->todos, refs->accounts,
                             refs->teams, refs->programRights, refs->projects}),
                 (QList<int>{3, 2, 1, 1, 1, 2, 1, 1}));

        QVERIFY(file.list()->Locate("IDEMPLOYEE", "001"));
        const QString who = file.CurrentRecord().SURNAME + ' ' + file.CurrentRecord().NAME;
        // No answer was queued, and the scripted messenger then counts as a "no".
        QVERIFY(!file.DeleteCurrent()); // answered "no": nothing is deleted
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].kind, QString("ask"));
        QCOMPARE(msg.calls[0].caption, QString("Uwaga"));
        QCOMPARE(msg.calls[0].text, EmployeeDeleteQuestion(who, "001", *refs));
        QVERIFY(msg.calls[0].text.contains("ma 3 rezerwacje, 2 zadania, 1 wpis czasu pracy i 1 pozycję"));
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES WHERE IDEMPLOYEE='001'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM USERS"), 2);

        msg.answerAsk(true);
        // The row is looked up again, so the second attempt does not depend on where the refused
        // one left the list.
        QVERIFY(file.list()->Locate("IDEMPLOYEE", "001"));
        QVERIFY(file.DeleteCurrent());
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES WHERE IDEMPLOYEE='001'"), 0);
        // The records of work are still there under the number 001, although the employee's row is
        // gone.
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS WHERE WHO='001'"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM TASKS WHERE IDEMPLOYEE='001'"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM RCP WHERE IDEMPLOYEE='001'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM TODO WHERE IDEMPLOYEE='001'"), 1);
        // The four tables of access lose the rows of 001; the checks after the loop show that
        // those of 002 and the reservation made by 002 are untouched.
        for (const char* t : {"USERS", "USERSGROUPS", "USERRIGHTS", "PROJMEMBERS"})
            QCOMPARE(count(QString("SELECT COUNT(*) FROM %1 WHERE IDEMPLOYEE='001'").arg(t)), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM USERS WHERE IDEMPLOYEE='002'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM PROJMEMBERS WHERE IDEMPLOYEE='002'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM RESERVATIONS WHERE WHO='002'"), 1);

        // nobody names 003: no question beyond the page's own confirmation
        msg.clear();
        QVERIFY(file.list()->Locate("IDEMPLOYEE", "003"));
        QVERIFY(file.DeleteCurrent());
        QVERIFY(msg.calls.isEmpty());
        QVERIFY(clear());
    }

    void personnelPageCommands()
    {
        ScriptedMessenger msg;
        TPersonnelFile seed(*m_db);
        fillSmallList(seed);
        TTablePageDispatcher d(&m_options);
        TPersonnelPage page(m_db, &d, nullptr);
        page.OpenPage();
        // Makes the page the target of the commands that the case sends through the dispatcher
        // below.
        d.setCurrentPage(&page);
        QCOMPARE(page.gridModel()->rowCount(), 3);
        QStringList titles;
        for (int c = 0; c < page.gridModel()->columnCount(); ++c)
            titles << page.gridModel()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Nr ewid.", "Nazwisko", "NIP", "Dział", "Stanowisko", "Lokalizacja"}));

        // search spans the joined columns
        d.SBSzukajClick();
        // The cells of a row are searched as one text without a separator, and letter case is
        // ignored. "002" and "Kowalska" therefore match as "002kowalska". Row 0 is right because
        // the list starts sorted by surname: Kowalska, Nowak, Zięba.
        d.FindTextFind("002kowalska");
        QCOMPARE(page.grid()->currentIndex().row(), 0);
        d.FindTextFind("paweł");
        QCOMPARE(page.grid()->currentIndex().row(), 2);
        QVERIFY(msg.calls.isEmpty());

        // the title sorts; twice turns the direction
        page.osobowaGridTitleClick(0);
        QCOMPARE(page.gridModel()->data(page.gridModel()->index(0, 0)).toString(), QString("001"));
        // The title of the sorted column is drawn white and the others black.
        QCOMPARE(page.gridModel()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::white));
        QCOMPARE(page.gridModel()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::black));
        page.osobowaGridTitleClick(0);
        QCOMPARE(page.gridModel()->data(page.gridModel()->index(0, 0)).toString(), QString("003"));
        // A new column takes over the current direction. After the descending sort by number, the
        // surnames also start from the end, so Zięba (003) comes first; the next click turns this
        // round and Kowalska (002) leads.
        page.osobowaGridTitleClick(1);
        QCOMPARE(page.gridModel()->data(page.gridModel()->index(0, 0)).toString(),
                 QString("003")); // still DESC
        page.osobowaGridTitleClick(1);
        QCOMPARE(page.gridModel()->data(page.gridModel()->index(0, 0)).toString(), QString("002"));

        // delete through the bar with the question answered "no", then "yes"
        page.grid()->setCurrentIndex(page.gridModel()->index(1, 0));
        QCOMPARE(page.file().list()->FieldByName("IDEMPLOYEE").toString(), QString("001"));
        d.SBUsunClick();
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES"), 3);
        // One "yes" is enough, since no other table names 001 in this case and the page's own
        // confirmation is the only question.
        msg.answerAsk(true);
        d.SBUsunClick();
        QCOMPARE(count("SELECT COUNT(*) FROM EMPLOYEES WHERE IDEMPLOYEE='001'"), 0);
        QCOMPARE(page.grid()->currentIndex().row(), 0);
    }

    void personnelCsvByteForByte()
    {
        ScriptedMessenger msg;
        TPersonnelFile seed(*m_db);
        fillSmallList(seed);
        TTablePageDispatcher d(&m_options);
        TPersonnelPage page(m_db, &d, nullptr);
        page.OpenPage();
        d.setCurrentPage(&page);
        // The middle row is chosen so that a jump to the first or the last row during the export
        // would be noticed.
        page.grid()->setCurrentIndex(page.gridModel()->index(1, 0));
        const QString out = m_env->root() + "/osobowa.csv";
        // Supplies the target file without a file dialog. The path is given only for the proposed
        // name "osobowa.csv", so a different proposal would make the export checks fail.
        d.setCsvFileNameHook(
            [&](const QString& proposed) { return proposed == "osobowa.csv" ? out : QString(); });
        int rowMoves = 0;
        connect(page.grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [&] { ++rowMoves; });
        d.SBCsvClick();
        QCOMPARE(rowMoves, 0); // the grid never moved while the rows were collected
        QCOMPARE(msg.texts(), QStringList{"Eksport zakończony poprawnie"});
        // The files are compared as bytes, which also covers the encoding, the line ends, the
        // quoting and the character that the encoding lacks.
        QCOMPARE(ReadAll(out), ReadAll(TestEnv::fixture("csv/osobowa.csv")));
        QCOMPARE(page.file().list()->RecNo(), 1);
        QCOMPARE(page.grid()->currentIndex().row(), 1);
    }

    // What a new user does: three dictionaries through "Biblioteka", two people
    // through the bar (the second a duplicate), the page to CSV, column widths
    // kept over a restart.
    void userSession()
    {
        ScriptedMessenger msg;
        const QString ini = m_env->dataFolder() + "/plenmark.ini";
        TfBiblioteka biblioteka(m_db, &m_options);
        // Plays one queued step for each modal window that becomes active and hands that window to
        // the step. The steps must be queued before the action that opens the window.
        ModalDriver driver;
        // Queues three steps: choose the dictionary and press add, type the text and confirm with
        // Return, close the window. Position and text are captured by value, so a step does not
        // depend on the call's arguments.
        auto addEntry = [&](int position, const QString& text) {
            driver.steps << [=, &biblioteka](QWidget* w) {
                QCOMPARE(w, &biblioteka);
                biblioteka.CBSlownik()->setCurrentIndex(position);
                QTest::mouseClick(biblioteka.findChild<QPushButton*>("SBAdd"), Qt::LeftButton);
            };
            driver.steps << [=, &biblioteka](QWidget* w) {
                QCOMPARE(w, biblioteka.entryDialog());
                biblioteka.entryDialog()->FOpis()->insert(text);
                QTest::keyClick(biblioteka.entryDialog()->FOpis(), Qt::Key_Return);
            };
            driver.steps << [&biblioteka](QWidget*) {
                QTest::mouseClick(biblioteka.findChild<QPushButton*>("SBZamknij"), Qt::LeftButton);
            };
            // The window opens on the first dictionary each time; the first step then moves to the
            // wanted one. The wait below lets all three steps finish before the next entry is
            // queued.
            biblioteka.ShowOn(0);
            QTRY_VERIFY(driver.steps.isEmpty());
        };
        addEntry(DictionaryPos::Units, "Handel");
        addEntry(DictionaryPos::Positions, "Kierownik");
        addEntry(DictionaryPos::Locations, "Kraków");
        QCOMPARE(count("SELECT COUNT(*) FROM DICTIONARY WHERE IDTYPE IN ('UNITN','POSIT','LOCAL')"), 3);

        QWidget host;
        TTablePageDispatcher d(&m_options);
        // The page and the bar are children of host, which deletes them, so they are not deleted
        // here.
        auto* page = new TPersonnelPage(m_db, &d, &biblioteka, &host);
        auto* bar = new TbottomEditPanel(&host);
        bar->connectTo(&d);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(page);
        layout->addWidget(bar);
        host.show();
        page->OpenPage();
        d.setCurrentPage(page);
        TfOsobowa* ed = page->editor();
        // Pictures are saved only when the variable names a folder; an ordinary run skips this
        // block.
        if (!qEnvironmentVariableIsEmpty("PLENMARK_SHOTS")) {
            host.resize(800, 400);
            host.grab().save(qEnvironmentVariable("PLENMARK_SHOTS") + "/page.png");
            ed->Fill(TEmployeeRecord());
            ed->grab().save(qEnvironmentVariable("PLENMARK_SHOTS") + "/osobowa.png");
            biblioteka.grab().save(qEnvironmentVariable("PLENMARK_SHOTS") + "/biblioteka.png");
        }
        // Fills the fields and presses save. Index -1 leaves the department unchosen, while 0
        // picks the single entry "Handel".
        auto fillPerson = [ed](const QString& number, const QString& surname, int unitIndex) {
            ed->field("fIDEMPLOYEE")->setText(number);
            ed->field("fSURNAME")->setText(surname);
            ed->fUNIT()->setCurrentIndex(unitIndex);
            QTest::mouseClick(ed->saveButton(), Qt::LeftButton);
        };
        driver.steps << [&](QWidget* w) {
            QCOMPARE(w, ed);
            fillPerson("10", "Nowak", 0);
        };
        QTest::mouseClick(bar->button(TCommand::Add), Qt::LeftButton);
        // The duplicate needs two steps for one click on the bar: the first is refused, and the
        // second finds the editor open again with the typed surname and cancels.
        driver.steps << [&](QWidget*) { fillPerson("10", "Kowalski", -1); };
        driver.steps << [&](QWidget*) {
            QCOMPARE(ed->field("fSURNAME")->text(), QString("Kowalski"));
            QTest::mouseClick(ed->cancelButton(), Qt::LeftButton);
        };
        QTest::mouseClick(bar->button(TCommand::Add), Qt::LeftButton);
        QVERIFY(driver.steps.isEmpty());
        QCOMPARE(msg.texts(), QStringList{"Istnieje już osoba o podanym numerze ewidencyjnym"});
        QCOMPARE(page->gridModel()->rowCount(), 1);
        QCOMPARE(page->gridModel()->data(page->gridModel()->index(0, 3)).toString(), QString("Handel"));

        // Podgląd: the editor read-only with "&OK" only; nothing written, edit mode back afterwards
        QList<bool> viewState;
        driver.steps << [&](QWidget* w) {
            viewState << (w == ed) << ed->field("fSURNAME")->isReadOnly() << ed->saveButton()->isHidden()
                      << (ed->cancelButton()->text() == "&OK") << !ed->fUNIT()->isEnabled()
                      << (ed->field("fSURNAME")->text() == "Nowak");
            QTest::mouseClick(ed->cancelButton(), Qt::LeftButton);
        };
        QTest::mouseClick(bar->button(TCommand::View), Qt::LeftButton);
        QCOMPARE(viewState, (QList<bool>{true, true, true, true, true, true}));
        QVERIFY(!ed->field("fSURNAME")->isReadOnly());
        QCOMPARE(ed->cancelButton()->text(), QString("&Anuluj"));
        QVERIFY(!ed->saveButton()->isHidden());

        msg.clear();
        const QString out = m_env->root() + "/osobowa.csv";
        d.setCsvFileNameHook([&](const QString&) { return out; });
        QTest::mouseClick(bar->button(TCommand::Csv), Qt::LeftButton);
        QCOMPARE(msg.texts(), QStringList{"Eksport zakończony poprawnie"});
        // The byte B3 is "ł" in Windows-1250. "Nowak " keeps a space at its end because the
        // surname and the first name are joined by one and the first name is empty.
        QCOMPARE(
            ReadAll(out),
            QByteArray("\"Nr ewid.\";\"Nazwisko\";\"NIP\";\"Dzia\xB3\";\"Stanowisko\";\"Lokalizacja\"\r\n"
                       "\"10\";\"Nowak \";\"\";\"Handel\";\"\";\"\"\r\n"));

        {
            TQBGridStorage store(ini);
            // The widths are stored under the registered name, so the restarted page has to
            // register its grid as "osobowaGrid" too.
            store.Register("osobowaGrid", GridColumnsOf(page->grid()));
            store.Load();
            page->grid()->setColumnWidth(1, 321);
            QVERIFY(store.Save());
        }
        TPersonnelPage restarted(m_db, &d, &biblioteka);
        // Shows that 321 is not the width of a new page, so the last comparison can only succeed
        // through the stored file.
        QVERIFY(restarted.grid()->columnWidth(1) != 321);
        TQBGridStorage store(ini);
        store.Register("osobowaGrid", GridColumnsOf(restarted.grid()));
        store.Load();
        QCOMPARE(restarted.grid()->columnWidth(1), 321);
    }

    void osobowaDialog()
    {
        ScriptedMessenger msg;
        TfOsobowa dlg(m_db, nullptr);
        TEmployeeRecord r;
        r.IDEMPLOYEE = "5";
        r.SURNAME = "Nowak";
        // The check box for this value is hidden, but the value must still pass through the dialog
        // unchanged, as the check after Execute shows.
        r.isForeign = true;
        // A key without an entry selects nothing (index -1), so saving writes -1 in place of
        // 12345.
        r.UNIT = 12345; // no longer in the dictionary
        dlg.Fill(r);
        QVERIFY(dlg.fISFOREIGN()->isHidden());
        QCOMPARE(dlg.fUNIT()->currentIndex(), -1);
        QCOMPARE(dlg.windowTitle(), QString("Kartoteka osobowa"));
        const QStringList names{"fIDEMPLOYEE", "fSURNAME",  "fNAME", "fNIP",     "fADDRESS",
                                "fNUMBER",     "fPOSTCODE", "fCITY", "fCOUNTRY", "fPHONE",
                                "fCONTACT",    "fEMAIL",    "fOTHER"};
        // Paired with the names by index. The 13 for fNIP is the width of the column that
        // personnelTooLongValue overruns by skipping this dialog.
        const QList<int> limits{20, 50, 30, 13, 50, 10, 10, 50, 30, 100, 254, 100, 254};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(dlg.field(names[i])->maxLength(), limits[i]);
        // Each label that does not wrap must have a buddy, the field that its keyboard shortcut
        // leads to. Wrapping labels are exempt.
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (!l->wordWrap())
                QVERIFY2(l->buddy(), qPrintable(l->text()));
        QCOMPARE(dlg.clearButton(1)->toolTip(), QString("Nie wskazuj żadnego stanowiska"));

        TEmployeeRecord out = r;
        QList<bool> stillOpen;
        QList<QWidget*> focused;
        // The results are stored during the dialog's loop and compared after Execute has returned.
        QTimer::singleShot(0, &dlg, [&] {
            dlg.field("fIDEMPLOYEE")->setText("5\"");
            // The focus is put on another field first, so that its move to the faulty number can
            // be seen.
            dlg.field("fNAME")->setFocus();
            QTest::keyClick(dlg.field("fNAME"), Qt::Key_Return);
            stillOpen << dlg.isVisible();
            focused << dlg.focusWidget();
            dlg.field("fIDEMPLOYEE")->setText(" 5 ");
            dlg.field("fSURNAME")->clear();
            QTest::mouseClick(dlg.saveButton(), Qt::LeftButton);
            stillOpen << dlg.isVisible();
            focused << dlg.focusWidget();
            dlg.field("fSURNAME")->setText("Nowacka");
            // Return in a field further down saves just as the button does. Now both the number
            // and the surname are valid, so the dialog closes, with " 5 " stored as "5".
            QTest::keyClick(dlg.field("fCITY"), Qt::Key_Return);
        });
        QVERIFY(dlg.Execute(&out));
        QCOMPARE(stillOpen, (QList<bool>{true, true}));
        QCOMPARE(focused, (QList<QWidget*>{dlg.field("fIDEMPLOYEE"), dlg.field("fSURNAME")}));
        QCOMPARE(msg.texts(),
                 (QStringList{"Numer ewidencyjny nie może zawierać znaku cudzysłowia: \". Popraw pole",
                              "Nie wprowadzono nazwiska. Popraw pole"}));
        QCOMPARE(out.IDEMPLOYEE, QString("5"));
        QCOMPARE(out.SURNAME, QString("Nowacka"));
        QVERIFY(out.isForeign);
        QCOMPARE(out.UNIT, -1);

        // view mode: read-only, only "&OK"; leaving it hides "[...]" without the right again
        dlg.setDictionaryRight(false);
        SetViewMode(&dlg, true);
        QVERIFY(dlg.field("fSURNAME")->isReadOnly());
        QCOMPARE(dlg.cancelButton()->text(), QString("&OK"));
        SetViewMode(&dlg, false);
        dlg.applyDictionaryRight();
        QVERIFY(dlg.dictionaryButton(0)->isHidden());
        QCOMPARE(dlg.cancelButton()->text(), QString("&Anuluj"));
    }

    void selectEmployee()
    {
        TPersonnelFile file(*m_db);
        ScriptedEmployee dlg;
        // Added in the order 7, 3, but the picker sorts by name: Kowalski Jan is item 0 and Nowak
        // Anna item 1.
        dlg.steps << person("7", "Nowak", "Anna") << person("3", "Kowalski", "Jan");
        QVERIFY(file.Add(dlg, false));
        QVERIFY(file.Add(dlg, false));
        TfSelectEmployee picker(m_db);
        QCOMPARE(picker.windowTitle(), QString("Wybierz pracownika"));
        // Starts with a text that is no number, so the empty result below proves that Choose wrote
        // to it.
        QString who = "x";
        QTimer::singleShot(0, &picker, [&] { QTest::mouseClick(picker.okButton(), Qt::LeftButton); });
        QVERIFY(picker.Choose(&who));
        QCOMPARE(who, QString()); // nothing chosen
        QCOMPARE(picker.fWHO()->itemText(0), QString("Kowalski Jan"));
        QTimer::singleShot(0, &picker, [&] {
            picker.fWHO()->setCurrentIndex(1);
            QTest::keyClick(picker.fWHO(), Qt::Key_Return);
        });
        QVERIFY(picker.Choose(&who));
        QCOMPARE(who, QString("7"));
        // Escape discards the choice although an item is selected: Choose returns false and
        // empties the text that held "7".
        QTimer::singleShot(0, &picker, [&] {
            picker.fWHO()->setCurrentIndex(0);
            QTest::keyClick(picker.fWHO(), Qt::Key_Escape);
        });
        QVERIFY(!picker.Choose(&who));
        QCOMPARE(who, QString());
    }
};

// Creates the application object that the widgets need and runs the class. The include after it
// brings in the generated meta-object code, required because a class with Q_OBJECT is defined in a
// source file.
QTEST_MAIN(TestPeople)
#include "tst_people.moc"
