/*
 * Makes the C locale the default, opens the calendar of a date field with its button, and checks
 * the language, the first weekday and the preselected day.
 */
#include "ui/DateFields.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestDateFields : public QObject
{
    Q_OBJECT
private slots:
    // Under a system locale that is not Polish (C.UTF-8 gives English names) the
    // calendar of a date field still speaks Polish and starts its weeks on Monday.
    void calendarIsPolishWhateverTheLocale()
    {
        QLocale::setDefault(QLocale::c());
        TDateField field(QStringLiteral("eData"));
        field.setDateCode(20270104);
        QString month;
        QString weekday;
        Qt::DayOfWeek first = Qt::Sunday;
        QDate selected;
        // The click below opens a modal dialog and returns only when it closes, so this step is
        // queued beforehand and runs inside the dialog's own event loop. It copies the values out,
        // and reject() lets the click return.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
            QVERIFY(cal);
            if (auto* b = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
                month = b->text();
            weekday = cal->locale().dayName(1, QLocale::ShortFormat);
            first = cal->firstDayOfWeek();
            selected = cal->selectedDate();
            d->reject();
        });
        field.calendarButton()->click();
        QCOMPARE(selected, QDate(2027, 1, 4));
        QCOMPARE(month, QString("styczeń"));
        QCOMPARE(weekday, QString("pon."));
        QCOMPARE(first, Qt::Monday);
    }
};

QTEST_MAIN(TestDateFields)
#include "tst_datefields.moc"
