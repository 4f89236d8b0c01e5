/*
 * Checks the conversions between the text of date and time fields and the integers they are kept
 * as, along with a few text helpers. A date is year * 10000 + month * 100 + day and a time is hour
 * * 100 + minute, with 0 standing for none. Separator and clock are shared state that the
 * conversions read, so init() sets both before every test and each table row.
 */
#include "Clock.h"
#include "DateUtils.h"
#include "QBUtilities.h"

#include <QtTest>

class TestDateUtils : public QObject
{
    Q_OBJECT
private slots:
    // The frozen clock gives the fallbacks fixed values: today is 20261216 and now is 907. Setting
    // the separator again matters because masksFollowSeparator() changes it to a dot.
    void init()
    {
        SetDateSeparator(u'-');
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 7, 30)));
    }
    void cleanup() { Clock::reset(); }

    void dateCodeToText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("emptyWhenZero");
        QTest::addColumn<QString>("text");
        QTest::newRow("normal") << 20240315 << true << "15-03-2024";
        QTest::newRow("zero empty") << 0 << true << "";
        QTest::newRow("zero today") << 0 << false << "16-12-2026";
        // A code that does not have eight digits is treated like 0: the flag then chooses between
        // empty text and today.
        QTest::newRow("seven digits") << 1231999 << true << "";
        QTest::newRow("nine digits") << 202403150 << false << "16-12-2026";
    }
    void dateCodeToText()
    {
        QFETCH(int, code);
        QFETCH(bool, emptyWhenZero);
        QFETCH(QString, text);
        QCOMPARE(DateCodeToText(code, emptyWhenZero), text);
    }

    // Looser than CalendarDateTextToCode(): 31 February passes here as 20240231 but gives 0 there.
    void textToDateCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("zeroWhenInvalid");
        QTest::addColumn<int>("code");
        QTest::newRow("normal") << "15-03-2024" << true << 20240315;
        QTest::newRow("separator not tested, day not tested") << "31.02.2024" << true << 20240231;
        QTest::newRow("blank mask") << "  -  -    " << true << 0;
        QTest::newRow("blank mask, today") << "  -  -    " << false << 20261216;
        // The parts are read at fixed places, so a day without its leading zero is refused.
        QTest::newRow("too short") << "1-03-2024" << true << 0;
        QTest::newRow("letters") << "ab-03-2024" << false << 20261216;
    }
    void textToDateCode()
    {
        QFETCH(QString, text);
        QFETCH(bool, zeroWhenInvalid);
        QFETCH(int, code);
        QCOMPARE(TextToDateCode(text, zeroWhenInvalid), code);
    }

    void isValidDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ok") << "15-03-2024" << true;
        // Day and month are held to 1-31 and 1-12 separately, so a day that this month lacks still
        // passes.
        QTest::newRow("day vs month not tested") << "31-02-2024" << true;
        QTest::newRow("year below 1000") << "15-03-0999" << false;
        QTest::newRow("month 13") << "15-13-2024" << false;
        QTest::newRow("month 0") << "15-00-2024" << false;
        QTest::newRow("day 32") << "32-01-2024" << false;
        QTest::newRow("day 0") << "00-01-2024" << false;
        QTest::newRow("9 chars") << "1-01-2024" << false;
        QTest::newRow("blank") << "  -  -    " << false;
    }
    void isValidDateText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidDateText(text), valid);
        // Both entry points must give the same answer.
        QCOMPARE(TQBUtilities::IsValidDateText(text), valid);
    }

    // What a date field stores: a real calendar day or 0, never a code the
    // conversions back cannot read.
    void calendarDateTextToCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("ordinary") << "15-03-2024" << 20240315;
        // The lowest year whose code still has eight digits; 01-01-0001 would shrink to 10101.
        QTest::newRow("first year allowed") << "01-01-1000" << 10000101;
        QTest::newRow("leap day") << "29-02-2024" << 20240229;
        QTest::newRow("no leap day") << "29-02-2023" << 0;
        QTest::newRow("31 February") << "31-02-2024" << 0;
        QTest::newRow("31 April") << "31-04-2024" << 0;
        QTest::newRow("day 32, month 13") << "32-13-2027" << 0;
        QTest::newRow("year 1") << "01-01-0001" << 0;
        QTest::newRow("day 0") << "00-05-2024" << 0;
        QTest::newRow("half typed") << "12-0 -    " << 0;
        QTest::newRow("blank mask") << "  -  -    " << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("other separator") << "15.03.2024" << 20240315;
    }
    void calendarDateTextToCode()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QCOMPARE(CalendarDateTextToCode(text), code);
    }

    // The same rule for a value that is already a number: a real day comes back unchanged,
    // anything else becomes 0.
    void calendarDateCodeOrZero_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("stored");
        QTest::newRow("no date") << 0 << 0;
        QTest::newRow("real day") << 20240229 << 20240229;
        QTest::newRow("month 13") << 20271332 << 0;
        QTest::newRow("year 1") << 10101 << 0;
        QTest::newRow("30 February") << 20240230 << 0;
        QTest::newRow("negative") << -20240101 << 0;
        QTest::newRow("nine digits") << 202403150 << 0;
    }
    void calendarDateCodeOrZero()
    {
        QFETCH(int, code);
        QFETCH(int, stored);
        QCOMPARE(CalendarDateCodeOrZero(code), stored);
    }

    void dateTextToDate()
    {
        QCOMPARE(DateTextToDate("15-03-2024"), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        // Text that cannot be read falls back to the frozen moment with its time of 09:07:30,
        // while a real date gets midnight.
        QCOMPARE(DateTextToDate("xx"), Clock::now());
        QCOMPARE(DateTextToDate("31-02-2024"), Clock::now()); // no such calendar day
        QCOMPARE(DateToText(QDate(2024, 1, 2)), QString("02-01-2024"));
    }

    void addDays_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("result");
        // 2024 is a leap year, so two days on from 28 February pass the 29th and reach 1 March.
        // Adding 2 to the bare code would give 20240230.
        QTest::newRow("plus") << 20240228 << 2 << 20240301;
        QTest::newRow("minus over year") << 20240101 << -1 << 20231231;
        QTest::newRow("no date stays") << 0 << 5 << 0;
    }
    void addDays()
    {
        QFETCH(int, code);
        QFETCH(int, days);
        QFETCH(int, result);
        QCOMPARE(AddDays(code, days), result);
    }

    void timeCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("07:05") << "07:05" << 705;
        QTest::newRow("23:59") << "23:59" << 2359;
        QTest::newRow("24:00 invalid") << "24:00" << 0;
        QTest::newRow("12:60 invalid") << "12:60" << 0;
        QTest::newRow("blank") << "  :  " << 0;
        QTest::newRow("short") << "7:05" << 0;
    }
    void timeCodes()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QCOMPARE(TextToTimeCode(text), code);
        // Works because no row holds 00:00: midnight would be code 0 as well, the same as a
        // refused text.
        QCOMPARE(IsValidTimeText(text), code != 0);
    }

    void timeCodeToText()
    {
        QCOMPARE(TimeCodeToText(705), QString("07:05"));
        // Code 0 shows as a blank mask unless the flag asks for 00:00; with no argument the
        // current time is shown.
        QCOMPARE(TimeCodeToText(0), QString("  :  "));
        QCOMPARE(TimeCodeToText(0, false), QString("00:00"));
        QCOMPARE(TimeCodeToText(), QString("09:07"));
        QCOMPARE(TextToTimeCode("99:99", false), 907);
    }

    void dateTimeAndMinutes()
    {
        const QDateTime a = DateTextTimeTextToDateTime("15-03-2024", "08:00");
        const QDateTime b = DateTextTimeTextToDateTime("16-03-2024", "09:05");
        QCOMPARE(a, QDateTime(QDate(2024, 3, 15), QTime(8, 0)));
        QVERIFY(!DateTextTimeTextToDateTime("15-03-2024", "25:00").isValid());
        // From 08:00 to 09:05 the next day is 1440 + 65 = 1505 minutes.
        QCOMPARE(MinutesBetween(b, a), 24 * 60 + 65);
        QCOMPARE(MinutesBetween(b, QDateTime()), 0);
        // Seconds are rounded to the nearest minute: 89 s gives 1, and 90 s, exactly one and a
        // half, goes up to 2.
        QCOMPARE(MinutesBetween(a.addSecs(89), a), 1);
        QCOMPARE(MinutesBetween(a.addSecs(90), a), 2);
    }

    void minutesToText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("59") << 59 << "0h 59m";
        QTest::newRow("125") << 125 << "2h 05m";
        QTest::newRow("0") << 0 << "0h 00m";
        // Hours do not roll over into days: 6000 / 60 = 100.
        QTest::newRow("6000") << 6000 << "100h 00m";
    }
    void minutesToText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(MinutesToText(minutes), text);
    }

    void textHelpers()
    {
        QCOMPARE(ReplaceChar("a.b.c", u'.', u'-'), QString("a-b-c"));
        QCOMPARE(ReplaceFirst("ab ab", "ab", "x"), QString("x ab"));
        QCOMPARE(ReplaceFirst("ab", "zz", "x"), QString("ab"));
        // Only the outer blanks are left out; the one inside "ab c" counts.
        QCOMPARE(TrimmedLength("  ab c  "), 4);
        QCOMPARE(TrimmedLength("   "), 0);
        // An empty part in the middle is kept, but a separator at the end adds none, and empty
        // text gives no parts at all.
        QCOMPARE(TQBUtilities::Split("a;b;;c;", u';'), QStringList({"a", "b", "", "c"}));
        QCOMPARE(TQBUtilities::Split("", u';'), QStringList());
        QCOMPARE(TQBUtilities::Blanks(3), QString("   "));
        QCOMPARE(TQBUtilities::Blanks(0), QString());
    }

    void masksFollowSeparator()
    {
        QCOMPARE(BlankDateMask(), QString("  -  -    "));
        QCOMPARE(DisplayDateFormat(), QString("dd-mm-YYYY"));
        // The new separator takes effect at once, in the mask and in the converted text alike.
        SetDateSeparator(u'.');
        QCOMPARE(BlankDateMask(), QString("  .  .    "));
        QCOMPARE(DateCodeToText(20240315), QString("15.03.2024"));
        QCOMPARE(TQBUtilities::MonthNames().size(), 12);
        // Counted from zero, so 9 is October; the digit list starts at zero too, with five at
        // index 5.
        QCOMPARE(TQBUtilities::MonthNames().at(9), QString("Październik"));
        QCOMPARE(TQBUtilities::DigitAbbreviations().at(5), QString("PIĘ"));
    }
};

// No widget is used here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestDateUtils)
#include "tst_dateutils.moc"
