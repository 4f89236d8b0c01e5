#include "ScriptedMessenger.h"
#include "ui/MessageForms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Runs `act` on the modal window once it is up.
template <typename F> static void whenShown(F act)
{
    // A timer of zero fires at the next turn of an event loop, which is the one the modal call
    // starts. whenShown must therefore come before that call; placed after it, nothing would close
    // the window.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        // If no modal window is up, act is skipped and the test's own checks have to notice it.
        if (!w)
            return;
        act(w);
        // A failed check inside act must not leave the test waiting on the window.
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    });
}

class TestMessageForms : public QObject
{
    Q_OBJECT
private slots:
    void infoCaptionButtonAndKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }
    void infoCaptionButtonAndKeys()
    {
        QFETCH(int, key);
        TinfoForm f;
        f.setup("Informacja", "Tekst");
        QCOMPARE(f.windowTitle(), QString("Informacja"));
        // The & marks the letter used with Alt, and the blanks around the text are part of the
        // caption, so both count in the comparison.
        QCOMPARE(f.okButton()->text(), QString("  &OK    "));
        whenShown([key](QWidget* w) { QTest::keyClick(w, Qt::Key(key)); });
        f.exec();
        QVERIFY(!f.isVisible());
    }

    // Inside a busy step a message has the ordinary cursor, and the wait cursor comes
    // back after it.
    void busyCursorAndMessages()
    {
        InstallQtMessenger();
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            // The guard sets the wait cursor when it is created and takes it back when the block
            // ends, hence the extra braces.
            const TBusyCursor busy;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // The start value is neither the arrow nor the wait cursor, so the check below fails
            // if the action never ran.
            Qt::CursorShape during = Qt::BlankCursor;
            whenShown([&during](QWidget* w) {
                during = QGuiApplication::overrideCursor()->shape();
                QTest::keyClick(w, Qt::Key_Return);
            });
            QVERIFY(Ask(QStringLiteral("Usunąć?")));
            QCOMPARE(during, Qt::ArrowCursor);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        // The messenger outlives the test function, so it is taken out here and does not reach
        // into the next test.
        SetMessenger(nullptr);
    }

    void questionAnswers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("enter is yes") << int(Qt::Key_Return) << true;
        QTest::newRow("escape is no") << int(Qt::Key_Escape) << false;
        QTest::newRow("button Nie") << int(Qt::Key_N) << false;
    }
    void questionAnswers()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        InstallQtMessenger();
        whenShown([key](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("Zdecyduj"));
            QCOMPARE(w->findChild<QPushButton*>("BitBtnTak")->text(), QString("  &Tak   "));
            QCOMPARE(w->findChild<QPushButton*>("BitBtnNie")->text(), QString("  &Nie   "));
            // Key_N serves as a mark for this row: no key is sent, the No button is clicked
            // instead.
            if (key == Qt::Key_N)
                w->findChild<QPushButton*>("BitBtnNie")->click();
            else
                QTest::keyClick(w, Qt::Key(key));
        });
        QCOMPARE(Ask("Usunąć?"), answer);
        SetMessenger(nullptr);
    }

    // A choice names both answers; Enter takes the rejecting one, the default, and
    // so does Escape.
    void choiceAnswers_data()
    {
        QTest::addColumn<QString>("act"); // enter, escape, accept
        QTest::addColumn<bool>("answer");
        QTest::newRow("enter rejects") << "enter" << false;
        QTest::newRow("escape rejects") << "escape" << false;
        QTest::newRow("accepting button") << "accept" << true;
    }
    void choiceAnswers()
    {
        QFETCH(QString, act);
        QFETCH(bool, answer);
        InstallQtMessenger();
        QString accept, reject, defaultButton;
        // The texts are copied out while the window exists and compared after it is gone.
        // Capturing locals by reference works because Choose does not return before the window has
        // closed.
        whenShown([&](QWidget* w) {
            accept = w->findChild<QPushButton*>("BitBtnTak")->text();
            reject = w->findChild<QPushButton*>("BitBtnNie")->text();
            // Enter goes to the default button, so the test also notes which one that is and not
            // just what Enter answered.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isDefault())
                    defaultButton = b->objectName();
            if (act == "accept")
                w->findChild<QPushButton*>("BitBtnTak")->click();
            else
                QTest::keyClick(w, act == "enter" ? Qt::Key_Return : Qt::Key_Escape);
        });
        QCOMPARE(Choose("Uwaga", "Zmieniono.", "Zapisz mimo to", "Wczytaj ponownie"), answer);
        QCOMPARE(accept, QString("Zapisz mimo to"));
        QCOMPARE(reject, QString("Wczytaj ponownie"));
        QCOMPARE(defaultButton, QString("BitBtnNie"));
        SetMessenger(nullptr);
    }

    void promptValueMaxLengthAndMaskReset()
    {
        InstallQtMessenger();
        whenShown([](QWidget* w) {
            // Prompt is called with an empty title below, and the window then falls back to this
            // one.
            QCOMPARE(w->windowTitle(), QString("Wprowadź"));
            auto* e = w->findChild<QLineEdit*>("wartosc");
            QCOMPARE(e->text(), QString("stare"));
            // The old text is fully selected, so the first typed character replaces it instead of
            // adding to it.
            QCOMPARE(e->selectedText(), QString("stare"));
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            QTest::keyClicks(e, "nowa nazwa zbyt dluga");
            QTest::keyClick(e, Qt::Key_Return);
        });
        QString value;
        // With a limit of 8 the field takes the first eight characters, blank included: nowa naz.
        // The last argument asks for the masked field checked above.
        QVERIFY(Prompt(QString(), "Nazwa:", "stare", &value, 8, true));
        QCOMPARE(value, QString("nowa naz"));

        TpromptForm form;
        form.setMasked(true);
        whenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QCOMPARE(form.edit()->echoMode(), QLineEdit::Normal); // masked mode lasts one use
        SetMessenger(nullptr);
    }

    void scriptedStandInRecords()
    {
        ScriptedMessenger m;
        // One answer is laid in for Ask. The first question uses it up and the second, with none
        // left, gets false.
        m.answerAsk(true);
        m.answerPrompt(true, "x");
        // No install call is needed here: creating the ScriptedMessenger was enough to route these
        // functions to it.
        ShowInfo("Informacja", "a");
        QVERIFY(Ask("b"));
        QVERIFY(!Ask("c"));
        QString v;
        QVERIFY(Prompt("P", "d", "", &v, 20, true));
        QCOMPARE(v, QString("x"));
        // Information, questions and prompts share one list in the order of the calls.
        QCOMPARE(m.texts(), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(m.lastMaxLength, 20);
    }
};

// Real windows need a full QApplication, so the guiless main of the non-visual tests would not do
// here.
QTEST_MAIN(TestMessageForms)
#include "tst_messageforms.moc"
